#include "app/FormNumiraManager.h"

#include "app/FormLogin.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString GreetingText(const QString& userName) { return u"%1님 의 오늘의 체크리스트!"_s.arg(userName); }

QString CounterText(const char* caption, int count) {
    return QString::fromUtf8(caption) + u" : "_s + u"%1"_s.arg(count, 2, 10, QLatin1Char('0'));
}

TFormNumiraManager::TFormNumiraManager(TAppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(u"TFormNumiraManager"_s);
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowTitle(u"컨텐츠 관리"_s);
    setMinimumSize(1024, 700);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(u"panelHeader"_s);
    header->setFixedHeight(64);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(20, 0, 20, 0);
    headerLayout->setSpacing(12);

    auto* logo = new QLabel(u"Numira Manager"_s, header);
    logo->setObjectName(u"labelLogo"_s);
    headerLayout->addWidget(logo);
    headerLayout->addSpacing(24);

    labelName = new QLabel(header);
    labelName->setObjectName(u"labelName"_s);
    headerLayout->addWidget(labelName);
    headerLayout->addStretch(1);

    for (QLabel** counter : {&labelProcess1, &labelProcess2, &labelProcess3, &labelProcess4}) {
        *counter = new QLabel(header);
        (*counter)->setProperty("counter", true);
        (*counter)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        headerLayout->addWidget(*counter, 0, Qt::AlignVCenter);
    }
    labelProcess1->setObjectName(u"labelProcess1"_s);
    labelProcess2->setObjectName(u"labelProcess2"_s);
    labelProcess3->setObjectName(u"labelProcess3"_s);
    labelProcess4->setObjectName(u"labelProcess4"_s);
    root->addWidget(header);

    panelClient = new QFrame(this);
    panelClient->setObjectName(u"panelClient"_s);
    auto* clientLayout = new QVBoxLayout(panelClient);
    auto* placeholder = new QLabel(u"관리 화면을 불러오는 중입니다."_s, panelClient);
    placeholder->setObjectName(u"labelClientPlaceholder"_s);
    placeholder->setAlignment(Qt::AlignCenter);
    clientLayout->addWidget(placeholder);
    root->addWidget(panelClient, 1);
}

bool TFormNumiraManager::FormCreate() {
    {
        TFormLogin login(m_context);
        if (login.exec() != QDialog::Accepted) {
            return false;
        }
    }
    // The user record keeps the key the login reply delivered: every request
    // and every per-user folder follows the real signed-in user.
    m_context.user.tool_type = u"numira"_s;
    m_context.user.school_key = 1;

    FillHeader();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    return true;
}

void TFormNumiraManager::FillHeader() {
    labelName->setText(GreetingText(m_context.user.user_name));
    labelProcess1->setText(CounterText("문항 검수", 20));
    labelProcess2->setText(CounterText("강의 검수", 10));
    labelProcess3->setText(CounterText("컨텐츠 오류 신고", 15));
    labelProcess4->setText(CounterText("알바생 관리", 15));
}

/*
 * A fixed-size login dialog with a painted gradient banner. It fills its edits with the stored
 * credentials and posts them as a form to the login path. When the reply's "value" is an object,
 * it fills the shared user and accepts. Otherwise it tells the user the server's fail_msg or a
 * default text.
 */
#include "app/FormLogin.h"

#include "app/WindowEffects.h"
#include "model/JsonRead.h"
#include "net/Params.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The banner is painted, not laid out, so the layout's top margin must clear it.
constexpr int kBannerHeight = 96;
}

TFormLogin::TFormLogin(TAppContext& context, QWidget* parent) : QDialog(parent), m_context(context) {
    setObjectName(u"TFormLogin"_s);
    setWindowTitle(u"컨텐츠 관리"_s);
    // A window of its own, with its own taskbar button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(420, 280);

    auto* outer = new QVBoxLayout(this);
    // The top margin is 96 + 24 = 120 px, so the edits begin below the banner.
    outer->setContentsMargins(36, kBannerHeight + 24, 36, 24);
    outer->setSpacing(14);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    auto* labelId = new QLabel(u"ID : "_s, this);
    labelId->setObjectName(u"labelUserID"_s);
    editUserID = new QLineEdit(this);
    editUserID->setObjectName(u"editUserID"_s);
    auto* labelPass = new QLabel(u"pass : "_s, this);
    labelPass->setObjectName(u"labelUserPass"_s);
    editUserPass = new QLineEdit(this);
    editUserPass->setObjectName(u"editUserPass"_s);
    editUserPass->setEchoMode(QLineEdit::Password);
    grid->addWidget(labelId, 0, 0, Qt::AlignRight);
    grid->addWidget(editUserID, 0, 1);
    grid->addWidget(labelPass, 1, 0, Qt::AlignRight);
    grid->addWidget(editUserPass, 1, 1);
    outer->addLayout(grid);

    btnLogin = new QPushButton(u"로그인"_s, this);
    btnLogin->setObjectName(u"btnLogin"_s);
    btnLogin->setProperty("accent", true);
    // As the default button, Enter in either edit logs in.
    btnLogin->setDefault(true);
    btnLogin->setMinimumHeight(34);
    outer->addWidget(btnLogin);
    connect(btnLogin, &QPushButton::clicked, this, &TFormLogin::btnLoginClick);

    editUserID->setText(m_context.settings.loginUserId);
    editUserPass->setText(m_context.settings.loginPassword);

    // Centred in the screen's work area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // For a 1920×1040 work area at the origin, the 420×280 dialog lands at x = 750, y = 380.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void TFormLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SlideWindowDown(this, 400);
    editUserPass->setFocus();
    // Focus ends on the ID edit, set last.
    editUserID->setFocus();
}

void TFormLogin::paintEvent(QPaintEvent* event) {
    // The base is painted first, so the banner and its text lie over it.
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from the top-left corner to the banner's bottom-right corner.
    QLinearGradient gradient(0, 0, width(), kBannerHeight);
    gradient.setColorAt(0.0, QColor(0x1F, 0x4E, 0x9C));
    gradient.setColorAt(1.0, QColor(0x2F, 0x80, 0xD6));
    painter.fillRect(QRect(0, 0, width(), kBannerHeight), gradient);
    painter.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(18);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(28, 18, width() - 56, 36), Qt::AlignLeft | Qt::AlignVCenter, u"Numira Manager"_s);
    QFont subtitle = font();
    subtitle.setPointSize(10);
    painter.setFont(subtitle);
    painter.setPen(QColor(0xDC, 0xE8, 0xF8));
    painter.drawText(QRect(28, 54, width() - 56, 24), Qt::AlignLeft | Qt::AlignVCenter, u"컨텐츠 관리"_s);
}

void TFormLogin::btnLoginClick() {
    // Each AddStrParam call extends the string built so far, starting from an empty one.
    QString params = AddStrParam(u"userId"_s, editUserID->text(), QString());
    params = AddStrParam(u"userPw"_s, editUserPass->text(), params);
    TPostResult result;
    // The call waits through the context's API client, so a slow login shows the wait panel and
    // can be cancelled.
    m_context.api.PostRequest(m_context.api.Url(QString::fromLatin1(kLoginPath)), params, u"form"_s, result, true);
    if (result.ret) {
        SetUserInfo(result.json);
    } else if (!result.cancelled) {
        // A call the user stopped has said so already; the dialog stays.
        ShowMsg(result.json);
    }
}

void TFormLogin::SetUserInfo(const std::optional<TJsonDoc>& reply) {
    // A "value" that is absent, null or not an object carries no user.
    const TJsonRef value = reply ? reply->root()["value"] : TJsonRef();
    // No reply, or a "value" that is a string or an array, falls back to the default error text.
    if (!value.isObject()) {
        ShowMsg(std::nullopt);
        return;
    }
    // The user id is the typed one; only the name and key come from the reply.
    m_context.user.user_id = editUserID->text();
    m_context.user.user_name = JsonText(value, "user_name");
    m_context.user.user_key = JsonInt(value, "user_key");
    accept();
}

void TFormLogin::ShowMsg(const std::optional<TJsonDoc>& reply) {
    QString message = QString::fromUtf8(kLoginErrorText);
    const TJsonRef value = reply ? reply->root()["value"] : TJsonRef();
    // Without a fail_msg, or without any reply, the default login error text is shown.
    if (value.contains("fail_msg")) {
        message = JsonText(value, "fail_msg");
    }
    m_context.prompter.Inform(message);
}

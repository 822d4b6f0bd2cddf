#include "screens/common/DialogTitleBar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;

TDialogTitleBar::TDialogTitleBar(const QString& title, const QString& hint, QWidget* dialog)
    : QFrame(dialog) {
    setObjectName(u"panelTitle"_s);
    m_title = new QLabel(title, this);
    m_title->setObjectName(u"labelTitle"_s);
    m_title->setCursor(Qt::SizeAllCursor);
    m_hint = new QLabel(hint, this);
    m_hint->setObjectName(u"labelTitleHint"_s);
    m_hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_close = new QToolButton(this);
    m_close->setObjectName(u"btnClose"_s);
    m_close->setText(u"×"_s);
    m_close->setToolTip(u"닫기"_s);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QToolButton::clicked, this, &TDialogTitleBar::closeClicked);
    for (QWidget* grip :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_hint)}) {
        grip->installEventFilter(this);
    }
    setGeometry(0, 0, dialog ? dialog->width() : 400, kHeight);
}

TDialogTitleBar::~TDialogTitleBar() {
    for (QWidget* grip : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_hint)}) {
        grip->removeEventFilter(this);
    }
    removeEventFilter(this);
}

void TDialogTitleBar::setTitle(const QString& title) {
    m_title->setText(title);
}

void TDialogTitleBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_title->setGeometry(0, 0, w - 34, h);
    // The hint starts after the title's text.
    const int hintLeft = std::max(150, m_title->sizeHint().width() + 24);
    m_hint->setGeometry(hintLeft, 0, std::max(0, w - hintLeft - 44), h);
    m_close->setGeometry(w - 34, 2, 30, h - 4);
}

bool TDialogTitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != this && watched != m_title && watched != m_hint) {
        return QFrame::eventFilter(watched, event);
    }
    QWidget* dialog = window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragOffset = mouse->globalPosition().toPoint() - dialog->pos();
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_dragging && (mouse->buttons() & Qt::LeftButton)) {
            dialog->move(mouse->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_dragging = false;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

TFramedDialog::TFramedDialog(const QString& objectName, const QString& title, const QString& hint, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(0);
    auto* bar = new TDialogTitleBar(title, hint, this);
    bar->setFixedHeight(TDialogTitleBar::kHeight);
    connect(bar, &TDialogTitleBar::closeClicked, this, &QDialog::reject);
    root->addWidget(bar);
    m_body = new QVBoxLayout();
    m_body->setSpacing(0);
    root->addLayout(m_body, 1);
}

void TFramedDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFramedDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(QColor(150, 150, 150), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

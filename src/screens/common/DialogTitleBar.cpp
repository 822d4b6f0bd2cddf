/*
 * Lays out the title bar's label, hint and close button by hand. The whole window moves while the
 * bar, its labels or any added grip is dragged with the left button; one event filter, installed
 * on each of them, does this. TFramedDialog puts the bar into a frameless modal dialog, sends
 * Escape and the close button through Leave with results the dialog can set, and paints a square
 * grey border in the margins it leaves.
 */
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
    // The bar filters its own events too, so dragging its bare background moves the dialog just as
    // dragging the labels does.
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
    // Extra grips are held through QPointer, so any grip already destroyed is skipped.
    for (const QPointer<QWidget>& grip : m_grips) {
        if (grip) {
            grip->removeEventFilter(this);
        }
    }
    removeEventFilter(this);
}

void TDialogTitleBar::addGrip(QWidget* grip) {
    // Null grips and grips already added are ignored, so no grip gets the filter twice.
    if (!grip || m_grips.contains(grip)) {
        return;
    }
    m_grips << grip;
    grip->setCursor(Qt::SizeAllCursor);
    grip->installEventFilter(this);
}

void TDialogTitleBar::setTitle(const QString& title) {
    m_title->setText(title);
}

void TDialogTitleBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const int w = width();
    const int h = height();
    // Example for w = 400 and height 30: the title spans 0-366. The hint starts at 150, or at the
    // title's text width + 24 if that is more, and is 400 - 150 - 44 = 206 wide. The close button
    // sits at x 366 and is 30 by 26.
    m_title->setGeometry(0, 0, w - 34, h);
    // The hint starts after the title's text.
    const int hintLeft = std::max(150, m_title->sizeHint().width() + 24);
    m_hint->setGeometry(hintLeft, 0, std::max(0, w - hintLeft - 44), h);
    m_close->setGeometry(w - 34, 2, 30, h - 4);
}

bool TDialogTitleBar::eventFilter(QObject* watched, QEvent* event) {
    const bool grip = watched == this || watched == m_title || watched == m_hint ||
                      std::any_of(m_grips.cbegin(), m_grips.cend(),
                                  [watched](const QPointer<QWidget>& extra) { return extra == watched; });
    if (!grip) {
        return QFrame::eventFilter(watched, event);
    }
    QWidget* dialog = window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            // The offset is the cursor's distance from the window's corner. Pressing at (500, 300)
            // on a window at (400, 250) gives (100, 50), and moving the cursor to (520, 310) then
            // puts the window at (420, 260).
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
    // The margins leave the border's width free on every side for the frame that paintEvent draws.
    root->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    root->setSpacing(0);
    m_bar = new TDialogTitleBar(title, hint, this);
    m_bar->setFixedHeight(TDialogTitleBar::kHeight);
    // m_closeResult is read at click time, so a setLeaveResults call made after construction still
    // applies.
    connect(m_bar, &TDialogTitleBar::closeClicked, this, [this] { Leave(m_closeResult); });
    connect(this, &QWidget::windowTitleChanged, m_bar, &TDialogTitleBar::setTitle);
    // At the top also when the dialog places its controls itself and
    // leaves the body empty.
    root->addWidget(m_bar, 0, Qt::AlignTop);
    m_body = new QVBoxLayout();
    m_body->setSpacing(0);
    root->addLayout(m_body, 1);
}

void TFramedDialog::setLeaveResults(DialogCode escape, DialogCode closeButton) {
    m_escapeResult = escape;
    m_closeResult = closeButton;
}

void TFramedDialog::addDragGrip(QWidget* grip) { m_bar->addGrip(grip); }

void TFramedDialog::Leave(DialogCode result) {
    if (result == Accepted) {
        accept();
    } else {
        reject();
    }
}

void TFramedDialog::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked out, so Escape counts with that flag but not with Shift, Ctrl or
    // Alt; those presses go on to QDialog.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Leave(m_escapeResult);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFramedDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    // Square corners: the border is whole up to the dialog's corner pixels.
    QPen pen(QColor(150, 150, 150), kBorder);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // A 2-pixel pen centred on a rectangle inset by 1 covers the outer two pixels on each side,
    // which is exactly the root layout's margin.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

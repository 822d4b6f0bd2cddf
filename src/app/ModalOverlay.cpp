/*
 * Darkens the main window while any modal window is open. TModalOverlay installs itself as an
 * event filter on the whole application and adds each modal top-level widget other than the main
 * window to a set when it is shown. It removes the widget again when it is hidden or destroyed,
 * and after each change Update shows or hides the TFormGray cover, sized to the main window.
 */
#include "app/ModalOverlay.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

TFormGray::TFormGray(QWidget* mainWindow) : QWidget(mainWindow) {
    setObjectName(QStringLiteral("TFormGray"));
    // The cover takes mouse events itself instead of passing them through to the main window's
    // widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void TFormGray::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Gray at half strength (alpha 128 of 255).
    painter.fillRect(rect(), QColor(64, 64, 64, 128));
}

TModalOverlay::TModalOverlay(QWidget* mainWindow)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_overlay(new TFormGray(mainWindow)) {
    qApp->installEventFilter(this);
}

TModalOverlay::~TModalOverlay() { qApp->removeEventFilter(this); }

bool TModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == m_mainWindow) {
        // The cover follows the window while it is shown.
        m_overlay->setGeometry(m_mainWindow->rect());
        return false;
    }
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Destroy) {
        return false;
    }
    if (type == QEvent::Destroy || type == QEvent::Hide) {
        // remove is true only for a widget that was in the set, so an unrelated widget hiding
        // causes no Update.
        if (m_openModals.remove(watched)) {
            Update();
        }
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget != m_mainWindow && widget->isWindow() && widget->isModal()) {
        m_openModals.insert(widget);
        Update();
    }
    return false;
}

void TModalOverlay::Update() {
    if (m_openModals.isEmpty()) {
        m_overlay->hide();
        return;
    }
    m_overlay->setGeometry(m_mainWindow->rect());
    // Raising on every show keeps the cover above children the main window has gained since it was
    // last shown.
    m_overlay->raise();
    m_overlay->show();
}

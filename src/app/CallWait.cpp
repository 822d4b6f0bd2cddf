#include "app/CallWait.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Swallows the user's input while it lives, except for the allowed widget
// (the panel) and windows that were not shown when it began. Input is
// judged where it reaches a widget: a window passes it on to its widgets,
// through this filter again.
class TInputBlocker : public QObject {
public:
    TInputBlocker() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) {
                m_before.append(window);
            }
        }
        qApp->installEventFilter(this);
    }
    ~TInputBlocker() override { qApp->removeEventFilter(this); }
    TInputBlocker(const TInputBlocker&) = delete;
    TInputBlocker& operator=(const TInputBlocker&) = delete;

    void Allow(QWidget* widget) { m_allowed = widget; }
    // What Escape pressed in a blocked window does (the panel's cancel).
    void OnEscape(std::function<void()> escape) { m_escape = std::move(escape); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!IsUserInput(type) || (type == QEvent::Close && !event->spontaneous())) {
            return false;
        }
        QWidget* target = qobject_cast<QWidget*>(watched);
        if (auto* shortcut = qobject_cast<QShortcut*>(watched)) {
            target = qobject_cast<QWidget*>(shortcut->parent());
        }
        if (!target) {
            // A window hands its input on to a widget; a shortcut of an
            // action has no widget to judge by.
            return type == QEvent::Shortcut;
        }
        if (Allowed(target)) {
            return false;
        }
        if (type == QEvent::KeyPress && m_escape && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_escape();
            return true;
        }
        if (type == QEvent::Close) {
            event->ignore(); // the window stays open
        }
        return true;
    }

private:
    bool Allowed(const QWidget* target) const {
        if (m_allowed && (target == m_allowed || m_allowed->isAncestorOf(target))) {
            return true;
        }
        return !m_before.contains(target->window());
    }

    QList<QPointer<QWidget>> m_before;
    QPointer<QWidget> m_allowed;
    std::function<void()> m_escape;
};

// The window the panel goes over: the active one, else the open modal one,
// else any shown window; none when nothing is shown.
QWidget* PanelParent() {
    if (QWidget* window = QApplication::activeWindow()) {
        return window;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !(window->windowFlags() & Qt::Popup)) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

TCallWaitPanel::TCallWaitPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(u"panelCallWait"_s);
    if (!parent) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    setStyleSheet(
        u"#panelCallWait { background: #ffffff; border: 1px solid #8a93a3; border-radius: 6px; }"_s);
    labelWait = new QLabel(QString::fromUtf8(kCallWaitText), this);
    labelWait->setObjectName(u"labelCallWait"_s);
    btnCancel = new QPushButton(u"취소"_s, this);
    btnCancel->setObjectName(u"btnCallWaitCancel"_s);
    btnCancel->setCursor(Qt::ArrowCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 12, 14, 12);
    layout->setSpacing(16);
    layout->addWidget(labelWait);
    layout->addWidget(btnCancel);
    adjustSize();
    const QRect area = parent ? parent->rect() : QGuiApplication::primaryScreen()->availableGeometry();
    move(area.center() - rect().center());
}

void TCallWaitPanel::ShowCancelling() {
    labelWait->setText(u"요청을 취소하는 중입니다…"_s);
    btnCancel->setEnabled(false);
}

void TWindowCallWaiter::Wait(TCallInProgress& call) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<const QApplication*>(app) || QThread::currentThread() != app->thread()) {
        call.WaitFinished();
        return;
    }
    std::optional<TInputBlocker> blocker;
    blocker.emplace();
    QEventLoop loop;
    bool busyCursor = false;
    QPointer<TCallWaitPanel> panel;
    QTimer cursorTimer;
    QTimer panelTimer;
    // Everything the wait shows goes as soon as the call has ended, even
    // when a window opened meanwhile still keeps this loop from returning.
    const auto end = [&] {
        cursorTimer.stop();
        panelTimer.stop();
        if (busyCursor) {
            QGuiApplication::restoreOverrideCursor();
            busyCursor = false;
        }
        delete panel;
        blocker.reset();
        loop.quit();
    };
    cursorTimer.setSingleShot(true);
    QObject::connect(&cursorTimer, &QTimer::timeout, &loop, [&] {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        busyCursor = true;
    });
    panelTimer.setSingleShot(true);
    QObject::connect(&panelTimer, &QTimer::timeout, &loop, [&] {
        panel = new TCallWaitPanel(PanelParent());
        QObject::connect(panel->btnCancel, &QPushButton::clicked, panel, [&] {
            call.Cancel();
            panel->ShowCancelling();
        });
        if (blocker) {
            blocker->Allow(panel);
            // Escape anywhere in the blocked windows is the panel's "취소".
            blocker->OnEscape([&] {
                if (panel && panel->btnCancel->isEnabled()) {
                    panel->btnCancel->click();
                }
            });
        }
        panel->show();
        panel->raise();
    });
    QObject::connect(&call, &TCallInProgress::finished, &loop, end, Qt::QueuedConnection);
    cursorTimer.start(m_timings.cursor);
    panelTimer.start(m_timings.panel);
    if (!call.isFinished()) {
        loop.exec();
    }
    if (!call.isFinished()) {
        // The loop was ended from outside (the program is quitting): the
        // call is not waited for any longer than it takes to stop.
        call.Cancel();
        call.WaitFinished();
    }
    end();
}

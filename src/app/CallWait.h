#pragma once

#include "net/CallWaiter.h"

#include <QFrame>
#include <chrono>

class QLabel;
class QPushButton;

// The small panel over the active window while an API call has waited a
// while: "서버 응답을 기다리는 중입니다…" and "취소".
class TCallWaitPanel : public QFrame {
    Q_OBJECT
public:
    explicit TCallWaitPanel(QWidget* parent);

    // The cancel was pressed: the panel says so until the call has ended.
    void ShowCancelling();

    QLabel* labelWait = nullptr;
    QPushButton* btnCancel = nullptr;
};

inline constexpr char kCallWaitText[] = "서버 응답을 기다리는 중입니다…";

// How the program waits for an API call: the windows keep painting and
// timers and queued work keep running, but user input (mouse, keys, wheel,
// shortcuts, drops, closing a window) is swallowed, not kept for later. Only
// the panel's own controls and windows that open during the wait (a message
// box shown by queued work) take input. After a short while the mouse shows
// a busy cursor; after a longer one the panel appears over the active
// window, and its "취소" cancels the call (the caller sees a failed
// transport). Off the GUI thread, or without an application object, it
// waits plainly.
class TWindowCallWaiter : public ICallWaiter {
public:
    struct TTimings {
        std::chrono::milliseconds cursor{500};
        std::chrono::milliseconds panel{3000};
    };
    TWindowCallWaiter() = default;
    explicit TWindowCallWaiter(TTimings timings) : m_timings(timings) {}

    void Wait(TCallInProgress& call) override;

private:
    TTimings m_timings;
};

/*
 * A finished flag shared by the worker and the waiting thread: a mutex-guarded bool, a condition
 * variable, then a signal.
 */
#include "net/CallWaiter.h"

bool TCallInProgress::isFinished() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void TCallInProgress::WaitFinished() const {
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_finished; });
}

void TCallInProgress::MarkFinished() {
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_ended.notify_all();
    }
    Q_EMIT finished();
}

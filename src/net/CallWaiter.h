#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <mutex>

// One API exchange running on the API client's worker thread, as the thread
// that made the call sees it while it waits. Every member may be used from
// any thread.
class TCallInProgress : public QObject {
    Q_OBJECT
public:
    bool isFinished() const;
    // Asks the exchange to stop. It ends within a few milliseconds as a
    // cancelled call: the caller sees the outcome of a failed transport.
    void Cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel; }
    // Blocks the calling thread until the exchange has ended.
    void WaitFinished() const;

    // The worker's side: the flag the transfer watches, and the end.
    const std::atomic<bool>* cancelFlag() const { return &m_cancel; }
    void MarkFinished();

Q_SIGNALS:
    // Emitted once, on the worker thread, when the exchange has ended:
    // connect to it with a queued connection.
    void finished();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_ended;
    bool m_finished = false;
    std::atomic<bool> m_cancel{false};
};

// How the thread that made an API call spends the time the exchange takes.
// The API client calls Wait once per exchange, on the calling thread, after
// the exchange has started on the client's worker thread; Wait returns only
// once call.isFinished() is true. It may cancel the call meanwhile.
class ICallWaiter {
public:
    virtual ~ICallWaiter() = default;
    virtual void Wait(TCallInProgress& call) = 0;
};

// Waits by blocking the calling thread; what the client does unless the
// program installs a waiter of its own.
class TPlainCallWaiter : public ICallWaiter {
public:
    void Wait(TCallInProgress& call) override { call.WaitFinished(); }
};

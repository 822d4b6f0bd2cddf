#pragma once

#include "platform/PosixName.h"

#include <QString>
#include <chrono>
#include <memory>
#include <semaphore.h>

// A named auto-reset event between processes: one side waits, the other sets
// it; a successful wait consumes the signal, and setting an event that is
// already set leaves it set once. Built on a named semaphore. The creator owns
// the name and removes it when its object is destroyed.
class TNamedEvent {
public:
    // Creates the event, not set. An event left under the same name by an
    // earlier run is removed first, so an old signal cannot end a new wait.
    // Only the current user may open it.
    static std::unique_ptr<TNamedEvent> Create(const QString& name, QString* error = nullptr);
    // Opens an existing event (the side that sets it).
    static std::unique_ptr<TNamedEvent> Open(const QString& name, QString* error = nullptr);

    ~TNamedEvent();
    TNamedEvent(const TNamedEvent&) = delete;
    TNamedEvent& operator=(const TNamedEvent&) = delete;

    bool set();
    // Consumes the signal when the event is set; does not block.
    bool tryWait();
    // Waits until the event is set (consuming the signal) or the time is up.
    bool wait(std::chrono::milliseconds timeout);

    const QByteArray& name() const { return m_name; }

private:
    TNamedEvent(QByteArray name, sem_t* sem, bool owner)
        : m_name(std::move(name)), m_sem(sem), m_owner(owner) {}

    QByteArray m_name;
    sem_t* m_sem;
    bool m_owner;
};

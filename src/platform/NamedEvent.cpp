/*
 * Implements the cross-process event on a POSIX named semaphore whose count stands for the signal.
 * Create makes it at zero under a per-user name, and Open attaches to it. set raises the count to
 * one at most, and the waits take it back to zero. Failures come back as null or false, with the
 * reason written into error when one is given.
 */
#include "platform/NamedEvent.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Always returns false; it only fills error, when given, with the action, the event name and the
// system's text for code.
bool Fail(QString* error, const QString& what, const QString& name, int code) {
    if (error) {
        *error = QStringLiteral("%1 (%2): %3").arg(what, name, QString::fromLocal8Bit(std::strerror(code)));
    }
    return false;
}

} // namespace

std::unique_ptr<TNamedEvent> TNamedEvent::Create(const QString& name, QString* error) {
    const QByteArray posixName = PosixObjectName(name);
    // An unusable name (empty, or with a slash past the first character) is reported as EINVAL
    // without touching the system.
    if (posixName.isEmpty()) {
        Fail(error, QStringLiteral("이벤트 이름을 쓸 수 없습니다"), name, EINVAL);
        return nullptr;
    }
    // Removing first lets O_EXCL below succeed. If another process creates the name between the
    // two calls, sem_open fails with EEXIST instead of sharing that semaphore.
    sem_unlink(posixName.constData());
    sem_t* sem = sem_open(posixName.constData(), O_CREAT | O_EXCL, S_IRUSR | S_IWUSR, 0u);
    if (sem == SEM_FAILED) {
        Fail(error, QStringLiteral("이벤트를 만들 수 없습니다"), name, errno);
        return nullptr;
    }
    return std::unique_ptr<TNamedEvent>(new TNamedEvent(posixName, sem, true));
}

std::unique_ptr<TNamedEvent> TNamedEvent::Open(const QString& name, QString* error) {
    const QByteArray posixName = PosixObjectName(name);
    if (posixName.isEmpty()) {
        Fail(error, QStringLiteral("이벤트 이름을 쓸 수 없습니다"), name, EINVAL);
        return nullptr;
    }
    // Without O_CREAT this fails with ENOENT until the waiting side has called Create.
    sem_t* sem = sem_open(posixName.constData(), 0);
    if (sem == SEM_FAILED) {
        Fail(error, QStringLiteral("이벤트를 열 수 없습니다"), name, errno);
        return nullptr;
    }
    return std::unique_ptr<TNamedEvent>(new TNamedEvent(posixName, sem, false));
}

TNamedEvent::~TNamedEvent() {
    // Closing releases only this process's handle. The creator also unlinks the name, after which
    // processes that have it open keep their handles but a new Open fails.
    sem_close(m_sem);
    if (m_owner) {
        sem_unlink(m_name.constData());
    }
}

bool TNamedEvent::set() {
    // An event is either set or not: a second set before the wait must not
    // leave a second signal behind. Two processes setting at the same moment
    // can still post twice; the waiter then sees one extra, harmless wake-up.
    int value = 0;
    // If the value cannot be read, the post still goes ahead.
    if (sem_getvalue(m_sem, &value) == 0 && value > 0) {
        return true;
    }
    return sem_post(m_sem) == 0;
}

bool TNamedEvent::tryWait() {
    // An interrupted call is retried; EAGAIN means the event is not set, so the result is false.
    while (sem_trywait(m_sem) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool TNamedEvent::wait(std::chrono::milliseconds timeout) {
    // Zero or negative timeouts become a single poll.
    if (timeout.count() <= 0) {
        return tryWait();
    }
    timespec deadline{};
    // A monotonic deadline does not move when the wall clock changes. Example: 2500 ms from 10 s
    // 700000000 ns gives 12 s 1200000000 ns, which is carried to 13 s 200000000 ns.
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const auto ms = timeout.count();
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>((ms % 1000) * 1000000);
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    // Interruptions retry against the same absolute deadline, so they do not lengthen the wait;
    // ETIMEDOUT gives false.
    while (sem_clockwait(m_sem, CLOCK_MONOTONIC, &deadline) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

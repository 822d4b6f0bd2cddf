/*
 * Keeps a process-wide fixed time behind a mutex; an atomic flag lets Now skip the lock and read
 * the system clock while nothing is fixed.
 */
#include "platform/Clock.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex g_mutex;
QDateTime g_fixed;
std::atomic<bool> g_isFixed{false};
} // namespace

namespace Clock {

QDateTime Now() {
    if (!g_isFixed.load()) {
        return QDateTime::currentDateTime();
    }
    std::lock_guard lock(g_mutex);
    return g_fixed;
}

QDate Today() { return Now().date(); }

void SetFixed(const QDateTime& when) {
    std::lock_guard lock(g_mutex);
    g_fixed = when;
    g_isFixed = true;
}

void Reset() {
    std::lock_guard lock(g_mutex);
    g_isFixed = false;
    g_fixed = QDateTime();
}

} // namespace Clock

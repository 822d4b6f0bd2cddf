#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

// A program started by this one. It is started directly, never through a
// shell, so nothing in a path or an argument is interpreted. Destroying the
// object does not stop the program: it runs on, and is reaped in the
// background once it ends.
class TProcess {
public:
    // Starts program with the given arguments, in the current folder and
    // environment. Fails at once when the file cannot be executed.
    static std::unique_ptr<TProcess> Start(const QString& program, const QStringList& arguments,
                                           QString* error = nullptr);

    ~TProcess();
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    qint64 pid() const { return m_pid; }
    // Looks whether the program has ended, without blocking.
    bool hasExited();
    // Waits until the program has ended or the time is up.
    bool waitForExit(std::chrono::milliseconds timeout);
    // The program has ended through a signal (a crash, an abort, a kill)
    // rather than by returning from its main function.
    bool crashed() const { return m_crashed; }

private:
    explicit TProcess(qint64 pid) : m_pid(pid) {}

    qint64 m_pid;
    bool m_exited = false;
    bool m_crashed = false;
};

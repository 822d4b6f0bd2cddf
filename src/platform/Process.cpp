#include "platform/Process.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

std::unique_ptr<TProcess> TProcess::Start(const QString& program, const QStringList& arguments,
                                          QString* error) {
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> args;
    args.reserve(static_cast<size_t>(arguments.size()) + 1);
    args.push_back(path);
    for (const QString& argument : arguments) {
        args.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // The new program starts with default signal handling and nothing
    // blocked, whatever this program has set up for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.constData(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        if (error) {
            *error = QStringLiteral("프로그램을 실행할 수 없습니다 (%1): %2")
                         .arg(program, QString::fromLocal8Bit(std::strerror(rc)));
        }
        return nullptr;
    }
    return std::unique_ptr<TProcess>(new TProcess(pid));
}

TProcess::~TProcess() {
    if (hasExited()) {
        return;
    }
    // The program outlives its handle; someone has to collect its exit
    // status or it stays behind as a zombie until this program ends.
    const auto pid = static_cast<pid_t>(m_pid);
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool TProcess::hasExited() {
    if (m_exited) {
        return true;
    }
    pid_t rc;
    int status = 0;
    do {
        rc = waitpid(static_cast<pid_t>(m_pid), &status, WNOHANG);
    } while (rc < 0 && errno == EINTR);
    // Anything but "still running" means there is nothing left to wait for.
    m_exited = rc != 0;
    m_crashed = rc > 0 && WIFSIGNALED(status);
    return m_exited;
}

bool TProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!hasExited()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

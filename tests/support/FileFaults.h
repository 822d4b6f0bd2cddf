#pragma once

#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

// File system calls that fail with the error: every write, or (atRename)
// the renames whose target passes `which` (every rename when it is empty;
// the others go through).
inline TFileSystemCalls FailingCalls(int error, bool atRename, std::function<bool(const char* to)> which = {}) {
    TFileSystemCalls calls;
    if (atRename) {
        calls.rename = [error, which](const char* from, const char* to) {
            if (!which || which(to)) {
                errno = error;
                return -1;
            }
            return ::rename(from, to);
        };
    } else {
        calls.write = [error](int, const void*, size_t) {
            errno = error;
            return ssize_t(-1);
        };
    }
    return calls;
}

// While it lives, records the order in which written files reach the disk:
// "flush data" (a file's data), "rename to <name>", "flush the folder" (the
// folder given) or "flush another folder".
class TDiskEvents {
public:
    explicit TDiskEvents(const QString& folder) : m_override(Watch(folder)) {}

    const std::vector<std::string>& events() const { return m_events; }

private:
    TFileSystemCalls Watch(const QString& folder) {
        struct stat folderStat {};
        ::stat(QFile::encodeName(folder).constData(), &folderStat);
        TFileSystemCalls watch;
        watch.rename = [this](const char* from, const char* to) {
            const int result = ::rename(from, to);
            m_events.push_back("rename to " + QFileInfo(QFile::decodeName(to)).fileName().toStdString());
            return result;
        };
        watch.sync = [this, folderStat](int fd) {
            struct stat synced {};
            ::fstat(fd, &synced);
            if (!S_ISDIR(synced.st_mode)) {
                m_events.push_back("flush data");
            } else if (synced.st_ino == folderStat.st_ino && synced.st_dev == folderStat.st_dev) {
                m_events.push_back("flush the folder");
            } else {
                m_events.push_back("flush another folder");
            }
            return ::fsync(fd);
        };
        return watch;
    }

    std::vector<std::string> m_events;
    TFileSystemCallsOverride m_override;
};

#pragma once

#include "platform/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <functional>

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

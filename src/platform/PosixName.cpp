/*
 * Builds the per-user kernel object name from the program's own name and a user id, using the
 * current user's id by default.
 */
#include "platform/PosixName.h"

#include <unistd.h>

QByteArray PosixObjectName(const QString& name) { return PosixObjectNameOf(name, getuid()); }

QByteArray PosixObjectNameOf(const QString& name, quint32 userId) {
    QByteArray bytes = name.toUtf8();
    if (bytes.startsWith('/')) {
        bytes.remove(0, 1);
    }
    if (bytes.isEmpty() || bytes.contains('/') || bytes.contains('\0')) {
        return {};
    }
    // Example: "/chan" for user 1000 becomes "/chan.u1000". Only one leading slash is dropped, so
    // "//chan" is refused.
    return '/' + bytes + ".u" + QByteArray::number(userId);
}

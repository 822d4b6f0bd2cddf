#include "platform/PosixName.h"

QByteArray PosixObjectName(const QString& name) {
    QByteArray bytes = name.toUtf8();
    if (!bytes.startsWith('/')) {
        bytes.prepend('/');
    }
    if (bytes.size() < 2 || bytes.indexOf('/', 1) >= 0 || bytes.contains('\0')) {
        return {};
    }
    return bytes;
}

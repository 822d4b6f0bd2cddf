#pragma once

#include <QByteArray>
#include <QString>

// Named kernel objects (shared memory, semaphores) are addressed by a name
// that starts with "/" and holds no other "/". The program's own names carry
// no slash; this gives them the leading one. Returns an empty array for a name
// that cannot be used (empty, or with a "/" after the first character).
QByteArray PosixObjectName(const QString& name);

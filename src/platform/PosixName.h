#pragma once

#include <QByteArray>
#include <QString>

// Named kernel objects (shared memory, semaphores) are addressed by a name
// that starts with "/" and holds no other "/". The program's own names carry
// no slash; this gives them the leading one, and a part of the user's own
// (".u" and the user id), so that the objects of users sharing a machine
// never meet: one user's running tool or crashed run leaves every other
// user's channels alone. The tools compute the name the same way. Returns an
// empty array for a name that cannot be used (empty, or with a "/" after the
// first character).
QByteArray PosixObjectName(const QString& name);
// The name as the user with that id sees it.
QByteArray PosixObjectNameOf(const QString& name, quint32 userId);

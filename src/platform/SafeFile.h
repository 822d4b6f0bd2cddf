#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file's content in one step: the data goes to a temporary file
// in the same folder, which is renamed over the target once it is complete, so
// a crash never leaves a half-written file. Creates missing parent folders.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

#pragma once

#include "platform/Settings.h"

#include <QString>
#include <QStringList>

// Content packages: ZIP archives with classic (PKWARE) password encryption and
// stored folder names.

// The password of a package kind from the settings: content type "exam",
// "examtext" or "concept", source or print package, or "lecture" (no print
// form). Empty for a combination that has none (the concept print package is
// opened without a password).
QString GetPackagePassword(const TSettings& settings, const QString& contentType, bool print);
// The password of lecture packages ("e.ryx", "c.ryx") and of the viewer hand-off.
QString GetLecturePassword(const TSettings& settings);

// The largest unpacked size of one archive the settings allow, in bytes.
qint64 MaxUnpackedBytes(const TSettings& settings);

// Extracts every entry into the archive's own folder, keeping stored folder
// names and replacing existing files; uses the password when it is not
// empty. All or nothing: an archive is refused as a whole, before any file in
// the folder is replaced, when an entry would land outside the folder
// (absolute or ".." paths, links), when two entries would land on one name,
// when an entry would take the archive's own place, or when it unpacks to
// more than maxUnpackedBytes or 100 times its own size (the bytes that come
// out are counted, whatever the archive declares). Nothing half-written is
// ever left under a final name. Deletes the archive afterwards when
// deleteArchive is set (after a failure too). False when the archive is
// missing, refused or cannot be extracted; error then says why.
bool UnzipPackage(const QString& zipPath, const QString& password, bool deleteArchive,
                  QString* error = nullptr,
                  qint64 maxUnpackedBytes = qint64(kDefaultMaxUnpackedMegabytes) << 20);

// Creates "<folder>/<archiveName>" holding the listed paths (relative to the
// folder, folders recursed into) under their relative names, every entry
// encrypted with the password when it is not empty. Afterwards deletes every
// listed path when deleteFiles is set. The archive appears only when it is
// complete.
bool ZipFiles(const QString& folder, const QString& archiveName, const QString& password, bool deleteFiles,
              const QStringList& files, QString* error = nullptr);

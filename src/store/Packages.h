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

// Extracts every entry into the archive's own folder, keeping stored folder
// names and replacing existing files; uses the password when it is not
// empty. An archive with an entry that would land outside the folder
// (absolute or ".." paths, links) is refused as a whole. Nothing half-written
// is ever left under a final name. Deletes the archive afterwards when
// deleteArchive is set (after a failure too). False when the archive is
// missing or cannot be extracted; error then says why.
bool UnzipPackage(const QString& zipPath, const QString& password, bool deleteArchive,
                  QString* error = nullptr);

// Creates "<folder>/<archiveName>" holding the listed paths (relative to the
// folder, folders recursed into) under their relative names, every entry
// encrypted with the password when it is not empty. Afterwards deletes every
// listed path when deleteFiles is set. The archive appears only when it is
// complete.
bool ZipFiles(const QString& folder, const QString& archiveName, const QString& password, bool deleteFiles,
              const QStringList& files, QString* error = nullptr);

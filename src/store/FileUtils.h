#pragma once

#include <QString>
#include <QStringList>

// Creates the folder and every missing parent; false when it cannot.
bool ForceFolder(const QString& path);
// Creates the file, or truncates it to 0 bytes.
bool CreateEmptyFile(const QString& path);
// Deletes every file and subfolder below the folder, and the folder itself
// when removeFolder is set. Symbolic links are removed, never followed: a
// folder given as a link loses only the link (with removeFolder; without it
// nothing is emptied and false comes back), and a link below the folder is
// removed as a link, whatever it leads to.
bool DeleteFolderTree(const QString& folder, bool removeFolder);
// Removes the files (a link as a link), then the folder once nothing else is
// left in it: what the program wrote or sent goes, anything else stays. False
// when a file that is there could not be removed.
bool DeleteFilesThenEmptyFolder(const QStringList& files, const QString& folder);
// The path leads to something inside the folder (at any depth) once every
// symbolic link on the way is followed. A folder that is itself a link holds
// nothing this way, and a path that does not exist is not inside. Files the
// program reads or sends from a folder of its own are checked with this, so
// that a link never takes it out of that folder.
bool ResolvesInside(const QString& path, const QString& folder);
// Creates the destination folder, then copies only when the source exists
// and the destination does not (or is an empty file while the source is
// not: what a copy cut short leaves). The copy reaches the disk before it
// takes the destination's name.
bool CopyFileTo(const QString& source, const QString& destination, const QString& destinationFolder);
// The most a one-line description file (an item's "<key>.dat", a version
// file) holds: real ones take a few hundred bytes, their longest texts a few
// KB. Longer first lines are not read.
inline constexpr qint64 kMaxFirstLineBytes = 64 * 1024;
// The first line of the file, or empty text when it is missing. At most
// kMaxFirstLineBytes are read: a longer first line (a file of another kind,
// or no line break in a huge file) reads as empty text with tooLong set.
QString ReadFirstLine(const QString& path, bool* tooLong = nullptr);
// The text refusing a file longer than such a file can be, naming it.
QString FileTooLargeText(const QString& path);
// Writes the text as the file's only line (with a line break), replacing the
// file in one step and durably (WriteFileAtomically); creates the file's
// folder. error says why it failed.
bool WriteTextFile(const QString& path, const QString& text, QString* error = nullptr);
// "a/b/c.txt" -> "a/b/c"; "c.tar.gz" -> "c.tar".
QString StripExtension(const QString& fileName);
// Every file below the folder (subfolders too) whose name matches the
// wildcard pattern ("*.dat"), in natural order of the paths.
QStringList FindFilesNatural(const QString& folder, const QString& pattern);
// Digit-aware, case-insensitive ordering ("a2" before "a10"): negative, 0 or
// positive.
int CompareNatural(const QString& a, const QString& b);

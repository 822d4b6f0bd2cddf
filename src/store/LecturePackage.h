#pragma once

#include "platform/Settings.h"
#include "store/FolderLayout.h"

#include <QSize>
#include <QString>

// Lecture packages: a new lecture starts as a password-protected archive
// ("e.ryx" for an exam, "c.ryx" for a concept) holding "lectureinfo.xml" and
// one page folder, named by a fresh GUID, with "pageinfo.xml", the page's
// background picture "bgimg.png" and three empty data files.

// The pixel size stored in a PNG file's header (the low 16 bits of width and
// height); 0 x 0 for anything that is not a PNG.
QSize PngSize(const QString& path);

// Writes "<folder>/lectureinfo.xml" for a lecture of one new page and returns
// the page's GUID in registry form ("{8-4-4-4-12}", upper case); empty text
// when nothing could be written.
QString WriteLectureInfo(const QString& folder);
// Writes "<folder>/pageinfo.xml" with the picture's pixel size.
bool WritePageInfo(const QString& folder, const QString& picturePath);

// Assembles a new lecture package in the layout's lecture work folder from
// the background picture and returns the archive's path; afterwards only the
// archive is left of the assembled files. Empty text on failure (and for a
// content type other than "exam" or "concept").
QString MakeLecturePackage(const TFolderLayout& layout, const TSettings& settings, const QString& contentType,
                           const QString& backgroundPicturePath);

// The lecture's description file beside the lecture file: the file name with
// "ryx" replaced by "dat" ("A000000042.ryx" -> "A000000042.dat").
QString LectureDatPath(const QString& lectureFilePath);
// Replaces the description file with four lines: the lecture name (line
// breaks in it written as spaces), "2" for a concept and "1" for anything
// else, the play seconds, and "2".
bool WriteLectureDat(const QString& lectureFilePath, const QString& lectureName, const QString& contentType,
                     qint32 playSeconds);
// The most a lecture's description file holds: four short lines; real ones
// take well under a KB.
inline constexpr qint64 kMaxLectureDatBytes = 64 * 1024;
// "lecture_name" gives the first line, "play_seconds" the third; empty text
// for another item or a missing file. A file larger than kMaxLectureDatBytes
// is not read: empty text, with tooLarge set.
QString ReadLectureDat(const QString& dataFilePath, const QString& itemName, bool* tooLarge = nullptr);

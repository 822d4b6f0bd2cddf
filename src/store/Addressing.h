#pragma once

#include "model/Records.h"

#include <QString>

// How content is addressed, on the server and in the local store alike: the
// content kind, three bucket folders computed from the numeric key, and a
// folder named after the key.

struct TBuckets {
    qint32 d6 = 0;
    qint32 d4 = 0;
    qint32 d2 = 0;
};

// Exams, concepts and lectures: d6 = k / 1000000, d4 = (k % 1000000) / 10000,
// d2 = (k % 10000) / 100.
TBuckets BucketsOf(qint32 key);
// Passages use two levels: d4 = k / 10000 (it grows past two digits for keys
// of a million and more), d2 = (k % 10000) / 100.
TBuckets PassageBucketsOf(qint32 key);

// The path of a content folder below the content kind's root, with "/" as
// separator: "exam/d6-001/d4-23/d2-45/ek-1234567",
// "examtext/d4-123/d2-45/etk-1234567", "concept/.../ck-7". Empty for an
// unknown content type.
QString ContentFolderPath(qint32 key, const QString& contentType);
QString LectureFolderPath(qint32 lectureKey);

// File names.
QString GetPackageFileName(qint32 key, const QString& contentType);  // "%d-exam.zip", ...
QString GetPrintPackageFileName(qint32 key);                        // "%d-print.zip"
// "A%.9d.ryx" for a concept (content type "concept" or "c.ryx"), else "B%.9d.ryx".
QString GetLectureFileName(const QString& contentType, qint32 lectureKey);
// "%d-%s.%s": lecture key, content type, extension.
QString GetLectureServerFileName(qint32 lectureKey, const QString& contentType, const QString& extension);
// "<part1>_<part2>_<yyyyMMddhhmmss>" with the clock's current time.
QString MakeStampedName(const QString& part1, const QString& part2);

// A name from outside (a server reply, a user's input) made safe to use as a
// single path component: separators become "_", and ".", ".." or an empty
// name become "_".
QString SafePathComponent(const QString& name);

// Server URLs. base is the content server's base URL without a trailing "/".
QString GetPackageUrl(const QString& base, qint32 key, const QString& contentType);
QString GetPrintPackageUrl(const QString& base, qint32 key, const QString& contentType);
// imageKind: "zoom", "card" or "web"; answerKind only for exams.
QString GetPreviewUrl(const QString& base, qint32 key, const QString& contentType, const QString& imageKind,
                      const QString& answerKind);
QString GetLectureFileUrl(const QString& base, qint32 lectureKey, const QString& contentType,
                          const QString& extension);
QString GetFormatFilePreviewUrl(const QString& base, const QString& stage, const QString& chapterType,
                                qint32 fileKey);

// A lecture file to fetch into the given folder, under its local file name.
std::unique_ptr<TLectureDownInfo> NewLectureDownInfo(qint32 lectureKey, const QString& contentType,
                                                     const QString& folder);

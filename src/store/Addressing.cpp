/*
 * Builds the relative folder paths, file names and server URLs for exams, concepts, passages and
 * lectures from a numeric key and a content-type string. A key is split into bucket folders by
 * BucketsOf or PassageBucketsOf, BucketedPath zero-pads them, and the URL functions join
 * ContentFolderPath with a file name below a fixed file area under the base URL. An unknown
 * content type gives an empty folder, and the URL functions then return empty text too. Only
 * MakeStampedName depends on anything outside its arguments: it reads the clock.
 */
#include "store/Addressing.h"

#include "platform/Clock.h"

using namespace Qt::StringLiterals;

namespace {

// QString::arg pads on the left and never cuts, so Padded(7, 3) gives "007" and Padded(1234, 2)
// gives "1234".
QString Padded(qint32 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// The three-argument arg fills %1 to %5, and the trailing arg(key) then fills the lowest marker
// left, %6. Key 1234567 of kind "exam" gives "exam/d6-001/d4-23/d2-45/ek-1234567".
QString BucketedPath(const QString& kind, qint32 key, const QString& keyPrefix) {
    const TBuckets b = BucketsOf(key);
    return QStringLiteral("%1/d6-%2/d4-%3/d2-%4/%5-%6")
        .arg(kind, Padded(b.d6, 3), Padded(b.d4, 2), Padded(b.d2, 2), keyPrefix)
        .arg(key);
}

// The exam form joins content type and image kind: key 12 with "zoom" gives
// "12-examzoom-<answerKind>.png". answerKind is ignored for the other two types.
QString PreviewFileName(qint32 key, const QString& contentType, const QString& imageKind,
                        const QString& answerKind) {
    if (contentType == "exam"_L1) {
        return QStringLiteral("%1-%2%3-%4.png").arg(key).arg(contentType, imageKind, answerKind);
    }
    if (contentType == "concept"_L1) {
        return QStringLiteral("%1-%2-concept.png").arg(key).arg(imageKind);
    }
    if (contentType == "examtext"_L1) {
        return QStringLiteral("%1-%2-text.png").arg(key).arg(imageKind);
    }
    return {};
}

// base must not end with "/" and relative must not start with one; the parts are joined as they
// are.
QString FileAreaUrl(const QString& base, const QString& relative) {
    return base + QStringLiteral("/websvr/contents/common/") + relative;
}

} // namespace

// Integer division drops the last two digits, so up to 100 keys share one d2 folder: 1234567 gives
// {1, 23, 45}.
TBuckets BucketsOf(qint32 key) { return {key / 1000000, (key % 1000000) / 10000, (key % 10000) / 100}; }

// d6 stays 0 and is not used by the passage path: 1234567 gives d4 = 123, d2 = 45.
TBuckets PassageBucketsOf(qint32 key) { return {0, key / 10000, (key % 10000) / 100}; }

// Matching is exact and case-sensitive. Exam and concept differ only in the key prefix.
QString ContentFolderPath(qint32 key, const QString& contentType) {
    if (contentType == "exam"_L1) {
        return BucketedPath(contentType, key, u"ek"_s);
    }
    if (contentType == "concept"_L1) {
        return BucketedPath(contentType, key, u"ck"_s);
    }
    if (contentType == "examtext"_L1) {
        const TBuckets b = PassageBucketsOf(key);
        // Padded pads to at least two digits, so d4 = 123 is printed whole; the trailing arg(key)
        // fills %3.
        return QStringLiteral("examtext/d4-%1/d2-%2/etk-%3").arg(Padded(b.d4, 2), Padded(b.d2, 2)).arg(key);
    }
    return {};
}

// Lectures always use the three-level layout; there is no type to reject, so this path is never
// empty.
QString LectureFolderPath(qint32 lectureKey) { return BucketedPath(u"lecture"_s, lectureKey, u"lk"_s); }

QString GetPackageFileName(qint32 key, const QString& contentType) {
    if (contentType == "exam"_L1) {
        return QStringLiteral("%1-exam.zip").arg(key);
    }
    if (contentType == "concept"_L1) {
        return QStringLiteral("%1-concept.zip").arg(key);
    }
    if (contentType == "examtext"_L1) {
        return QStringLiteral("%1-text.zip").arg(key);
    }
    return {};
}

QString GetPrintPackageFileName(qint32 key) { return QStringLiteral("%1-print.zip").arg(key); }

// Lecture 42 as a concept gives "A000000042.ryx"; any other type, including empty, gives the "B"
// form.
QString GetLectureFileName(const QString& contentType, qint32 lectureKey) {
    const bool isConcept = contentType == "concept"_L1 || contentType == "c.ryx"_L1;
    return QStringLiteral("%1%2.ryx").arg(QChar(isConcept ? u'A' : u'B')).arg(Padded(lectureKey, 9));
}

// 42, "exam", "ryx" gives "42-exam.ryx". The parts are not sanitised here; ReadSyncItem passes the
// content type through SafePathComponent first.
QString GetLectureServerFileName(qint32 lectureKey, const QString& contentType, const QString& extension) {
    return QStringLiteral("%1-%2.%3").arg(lectureKey).arg(contentType, extension);
}

// The timestamp has one-second resolution, so two calls in the same second with the same parts
// return the same name.
QString MakeStampedName(const QString& part1, const QString& part2) {
    return QStringLiteral("%1_%2_%3").arg(part1, part2, Clock::Now().toString(u"yyyyMMddhhmmss"_s));
}

// Separators are replaced before NUL characters are removed, and the check for "", "." and ".."
// comes last. So "../x" becomes ".._x", and a name made only of NULs becomes "_".
QString SafePathComponent(const QString& name) {
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    safe.remove(QChar(0));
    if (safe.isEmpty() || safe == "."_L1 || safe == ".."_L1) {
        return u"_"_s;
    }
    return safe;
}

// For key 1234567 of type exam this gives base +
// "/websvr/contents/common/exam/d6-001/d4-23/d2-45/ek-1234567/1234567-exam.zip".
QString GetPackageUrl(const QString& base, qint32 key, const QString& contentType) {
    const QString folder = ContentFolderPath(key, contentType);
    return folder.isEmpty() ? QString() : FileAreaUrl(base, folder + u'/' + GetPackageFileName(key, contentType));
}

// The content type only chooses the folder; the print file name is the same for every type.
QString GetPrintPackageUrl(const QString& base, qint32 key, const QString& contentType) {
    const QString folder = ContentFolderPath(key, contentType);
    return folder.isEmpty() ? QString() : FileAreaUrl(base, folder + u'/' + GetPrintPackageFileName(key));
}

QString GetPreviewUrl(const QString& base, qint32 key, const QString& contentType, const QString& imageKind,
                      const QString& answerKind) {
    const QString folder = ContentFolderPath(key, contentType);
    if (folder.isEmpty()) {
        return {};
    }
    return FileAreaUrl(base, folder + u'/' + PreviewFileName(key, contentType, imageKind, answerKind));
}

// No empty check is needed because LectureFolderPath always returns a path. The content type goes
// into the file name unchanged.
QString GetLectureFileUrl(const QString& base, qint32 lectureKey, const QString& contentType,
                          const QString& extension) {
    return FileAreaUrl(base, LectureFolderPath(lectureKey) + u'/' +
                                 GetLectureServerFileName(lectureKey, contentType, extension));
}

// These files are not bucketed; stage and chapterType are inserted as given.
QString GetFormatFilePreviewUrl(const QString& base, const QString& stage, const QString& chapterType,
                                qint32 fileKey) {
    return FileAreaUrl(base, QStringLiteral("studybookformatfile/%1/%2/%3.png").arg(stage, chapterType).arg(fileKey));
}

// The local name (A/B plus nine digits) differs from the server name that GetLectureServerFileName
// builds. The caller owns the returned record.
std::unique_ptr<TLectureDownInfo> NewLectureDownInfo(qint32 lectureKey, const QString& contentType,
                                                     const QString& folder) {
    auto r = std::make_unique<TLectureDownInfo>();
    r->lecture_key = lectureKey;
    r->content_type = contentType;
    r->download_path = folder + u'/' + GetLectureFileName(contentType, lectureKey);
    return r;
}

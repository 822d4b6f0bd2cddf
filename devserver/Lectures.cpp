/*
 * Ties lectures to exam and concept content through lecture_matches and keeps the exam row's
 * lecture columns in step with those matches. LevelCodeOf turns a content type and block order
 * into a level code. MatchLecture records one match and, for exams, refreshes base_lecture,
 * detail_lecture and hint_lecture through SyncExamLectureSlots.
 */
#include "Lectures.h"

#include "routes/Uploads.h"

namespace devserver {

QString LectureCode(qint64 lectureKey) {
    // The key is zero-padded to six digits, so 42 becomes L000042. Longer keys keep all their
    // digits.
    return QStringLiteral("L%1").arg(lectureKey, 6, 10, QLatin1Char('0'));
}

// Block 10 means lechint for exams but lecsum for concepts, while 11 and 12 mean the same for
// both. Any other content type or block order gives no level.
std::optional<QString> LevelCodeOf(const QString& contentType, qint64 blockOrder) {
    const bool exam = contentType == QLatin1String("exam");
    if (!exam && contentType != QLatin1String("concept")) {
        return std::nullopt;
    }
    switch (blockOrder) {
    case 11:
        return QStringLiteral("lecdef");
    case 12:
        return QStringLiteral("lecdet");
    case 10:
        return exam ? QStringLiteral("lechint") : QStringLiteral("lecsum");
    default:
        return std::nullopt;
    }
}

bool ContentExists(Database& db, const QString& contentType, qint64 key) {
    if (contentType == QLatin1String("exam")) {
        return !db.Query("SELECT 1 FROM exams WHERE exam_key = ?", {std::int64_t{key}}).empty();
    }
    if (contentType == QLatin1String("concept")) {
        return !db.Query("SELECT 1 FROM concepts WHERE concept_key = ?", {std::int64_t{key}}).empty();
    }
    return false;
}

void MatchLecture(Database& db, const QString& contentType, qint64 contentKey, const QString& level,
                  qint64 lectureKey, qint64 blockOrder) {
    const bool exam = contentType == QLatin1String("exam");
    const std::string type = contentType.toStdString();
    const std::string levelCode = level.toStdString();
    // A concept level, and an exam's lecdef, keeps one lecture, so the level's other lectures are
    // removed first. An exam's other levels keep every match.
    if (!exam || level == QLatin1String("lecdef")) {
        db.Exec(
            "DELETE FROM lecture_matches WHERE content_type = ? AND content_key = ? AND lecture_level = ? "
            "AND lecture_key <> ?",
            {type, std::int64_t{contentKey}, levelCode, std::int64_t{lectureKey}});
    }
    db.Exec("INSERT OR IGNORE INTO lecture_matches (content_key, content_type, lecture_level, lecture_key, "
            "block_order) VALUES (?, ?, ?, ?, ?)",
            {std::int64_t{contentKey}, type, levelCode, std::int64_t{lectureKey}, std::int64_t{blockOrder}});
    if (exam) {
        // base_lecture is set at once for lecdef. The sync below keeps it, since the new lecture
        // is now among the exam's lecdef matches.
        if (level == QLatin1String("lecdef")) {
            db.Exec("UPDATE exams SET base_lecture = ? WHERE exam_key = ?",
                    {std::int64_t{lectureKey}, std::int64_t{contentKey}});
        }
        SyncExamLectureSlots(db, contentKey);
    }
}

void SyncExamLectureSlots(Database& db, qint64 examKey) {
    static const char* const kMatched =
        "FROM lecture_matches m WHERE m.content_type = 'exam' AND m.content_key = exams.exam_key AND "
        "m.lecture_level = ";
    // base_lecture stays if it is still one of the exam's lecdef matches. Otherwise it becomes the
    // smallest matched lecdef key, or 0 when there is none. detail_lecture and hint_lecture are
    // set to the counts of lecdet and lechint matches, not to lecture keys.
    db.Exec(std::string("UPDATE exams SET base_lecture = CASE WHEN EXISTS (SELECT 1 ") + kMatched +
                "'lecdef' AND m.lecture_key = exams.base_lecture) THEN base_lecture ELSE COALESCE((SELECT "
                "MIN(m.lecture_key) " +
                kMatched + "'lecdef'), 0) END, detail_lecture = (SELECT COUNT(*) " + kMatched +
                "'lecdet'), hint_lecture = (SELECT COUNT(*) " + kMatched + "'lechint') WHERE exam_key = ?",
            {std::int64_t{examKey}});
}

std::string LectureFileFolder(qint64 lectureKey) {
    return ContentFolder(lectureKey, "lecture");
}

} // namespace devserver

#pragma once

#include "Database.h"

#include <QString>
#include <optional>
#include <string>

namespace devserver {

// Lectures as the lecture routes and the demo share them: their codes,
// levels, and the lecture slots of the exams they are matched to.

// "L" and the key in at least six digits: 42 -> "L000042". The lecture
// screen's search sends what the user typed without the leading "L".
QString LectureCode(qint64 lectureKey);

// The lecture level an item of the content type ("exam" or "concept") has
// at the level number the add-lecture dialog sends as block_order: 11 "lecdef",
// 12 "lecdet", 10 "lechint" for an exam and "lecsum" for a concept. nullopt
// for any other pair.
std::optional<QString> LevelCodeOf(const QString& contentType, qint64 blockOrder);

// Whether the content of that type and key is there to get a lecture: an
// exam or a concept of this server.
bool ContentExists(Database& db, const QString& contentType, qint64 key);

// Matches the lecture to the item's slot. An exam's base slot and every slot
// of a concept hold one lecture, so the match replaces the one there; an
// exam's detailed and hint slots hold any number. The exam's lecture marks
// follow (SyncExamLectureSlots); a concept's lecture keys are read from the
// matches (Concepts.h). Call inside a transaction.
void MatchLecture(Database& db, const QString& contentType, qint64 contentKey, const QString& level,
                  qint64 lectureKey, qint64 blockOrder);

// Brings the exam's lecture marks in line with its matches: base_lecture
// names a matched base lecture (the one it named while that is still
// matched), detail_lecture and hint_lecture count the detailed and hint
// lectures.
void SyncExamLectureSlots(Database& db, qint64 examKey);

// The lecture's folder below the file area's "websvr/contents/common/"
// ("lecture/d6-000/d4-00/d2-30/lk-3021").
std::string LectureFileFolder(qint64 lectureKey);

} // namespace devserver

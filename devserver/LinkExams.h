#pragma once

#include "Database.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

// Link exams and patterns as the API hands them out, and the checks the
// routes of both share.

// "SELECT <every member of a link-exam object> FROM link_exams l LEFT JOIN
// patterns p ..." without a WHERE clause; LinkExamObject reads its rows.
extern const char kLinkExamSelect[];
// Link exams grouped by pattern (patterns in unit order), then in their order
// within the pattern.
extern const char kLinkExamOrder[];
QJsonObject LinkExamObject(const Row& row);
// The rows as a JSON array of such objects, written as text (for long lists).
std::string LinkExamArrayJson(const std::vector<Row>& rows);

// The link-exam folder of that key, or the reason (in Korean) why there is none.
bool IsLinkExamFolder(Database& db, qint64 key, QString& problem);

struct PatternRef {
    qint64 key = 0;
    QString name;
    QString status;
};
// The pattern of that key, or nullopt with the reason.
std::optional<PatternRef> FindPattern(Database& db, qint64 key, QString& problem);
// A pattern that link exams may be put under: it exists and is not deleted.
std::optional<PatternRef> LivePattern(Database& db, qint64 key, QString& problem);

// Whether the keys name a unit of the pattern tree that can hold patterns: a
// minor unit (munit, sunit, 0) or a pattern group (munit, sunit, punit).
bool IsPatternUnit(Database& db, qint64 munit, qint64 sunit, qint64 punit);

// A pattern no longer names the link exam as its leader; exceptPattern keeps
// it for that pattern (0: for none).
void DropLeader(Database& db, qint64 linkExamKey, qint64 exceptPattern = 0);

// Places an exam (a row of kExamColumns) in a link-exam folder under a
// pattern; the link exam takes the exam's members and comes after the
// pattern's link exams there. Returns its key; the code is "N" and the key in
// eight digits.
qint64 InsertLinkExam(Database& db, const Row& exam, qint64 folder, qint64 pattern, qint64 user);

// Whether the link-exam folder already holds that exam.
bool IsPlaced(Database& db, qint64 folder, qint64 examKey);

} // namespace devserver

#pragma once

#include "Database.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace devserver {

// Exam keys and passage keys never meet: passages are numbered from 30001 up
// and stay below kPassageKeyLimit, exams from 1204001 up. The passage screen
// sends its passage keys under "exam_key", so a key alone has to tell what
// it names. The demo content, its local store and every key this server
// hands out keep to it, and the schema refuses a row outside its range.
inline constexpr qint64 kPassageKeyLimit = 1000000;

inline bool IsPassageKey(qint64 key) {
    return key > 0 && key < kPassageKeyLimit;
}

// The columns of an exam row, in the order ExamObject reads them.
extern const char kExamColumns[];

// An exam as the API hands it out: every member of an exam object, with
// "examtext_local" and "make_user_key". row holds kExamColumns.
QJsonObject ExamObject(const Row& row);

// The exam row of that key (kExamColumns), or nullopt.
std::optional<Row> FindExam(Database& db, qint64 examKey);

// The keys of a JSON array of objects such as "examArray": [{"exam_key": 7}, ...].
// nullopt with problem set (in Korean) when the member is missing, not an
// array, empty, or holds an element that is not an object with an integer
// key above 0. The keys keep their order; repeated keys are dropped.
std::optional<std::vector<qint32>> ReadKeyList(const QJsonObject& body, const char* arrayName,
                                               const char* keyName, QString* problem);

// "yyyy-MM-dd hh:mm:ss" of now.
std::string NowText();

// The keys of a folder and of the folders above it, the top one first.
std::vector<qint32> FolderKeyPath(Database& db, qint64 key);

} // namespace devserver

#pragma once

#include "Database.h"
#include "Replies.h"

#include <optional>

namespace devserver {

// The key in pClKey when it names a folder of the exam family; otherwise the
// request is answered with a failure (wrongFamilyText, %1: the key, for a
// folder of another family) and nothing is returned.
std::optional<qint32> RequireExamFolder(Database& db, RequestParams& p, httplib::Response& res,
                                        const QString& wrongFamilyText);

// Whether the key names a folder of the exam family.
bool IsExamFolder(Database& db, qint64 key);

// Whether a text to be stored holds a character no name has: NUL and the
// other control characters, the line and paragraph separators, and the
// invisible format characters that change how a text reads or compares
// without showing (zero-width spaces and joiners, direction marks,
// embeddings, overrides and isolates, the byte order mark). Line breaks and
// tabs pass in a multi-line text. The content server and the sister-service
// stand-ins check their names with it.
enum class TextLines { One, Many };
bool HasControlCharacters(const QString& text, TextLines lines = TextLines::One);

// Replies with the parameters' first problem; true when there was one.
bool Refused(const RequestParams& p, httplib::Response& res);

// Runs fn(problem, value) in one transaction: a problem it sets (before it
// writes anything) is the reply, otherwise an ok reply with the value it
// leaves.
template <typename Fn> void Change(Database& db, httplib::Response& res, Fn&& fn) {
    QString problem;
    QJsonValue value = QJsonValue::Undefined;
    db.Transaction([&] { fn(problem, value); });
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res, value);
}

// The number the user typed into a search: digits only, 1 to 2^31 - 1.
std::optional<qint64> TypedKey(const QString& typed);

// What one kind of same-content group is recorded in: the request's list
// member and key member, the group table, the member table and its key
// column, and the texts of the refusals.
struct SameGroupKind {
    const char* listMember;    // "exam_list"
    const char* keyMember;     // "exam_key"
    const char* groupTable;    // "same_groups"
    const char* memberTable;   // "same_group_exams"
    const char* memberColumn;  // "exam_key"
    QString tooFewText;
    // Whether a key names an item of the kind, and the refusal's text (%1:
    // the key) when it does not.
    std::function<bool(Database&, qint64 key)> exists;
    QString missingText;
};

// Records items the user declares to be one and the same: "user_key" and a
// list of at least two keys that all exist, written all or nothing. The
// reply's value holds the new "group_key".
void AddSameGroup(Database& db, RequestParams& p, httplib::Response& res, const SameGroupKind& kind);

} // namespace devserver

/*
 * Shared checks for API route handlers. Folder checks look up the family column of categories and
 * accept only "exam". Text and key checks work on the typed value alone. AddSameGroup checks every
 * key before writing anything, then adds one group row and one member row per key in a single
 * transaction. Functions that take a Response write the failure reply themselves, so callers only
 * need to stop on a failed result.
 */
#include "RouteHelpers.h"

#include "Content.h"

#include <QRegularExpression>

namespace devserver {

std::optional<qint32> RequireExamFolder(Database& db, RequestParams& p, httplib::Response& res,
                                        const QString& wrongFamilyText) {
    // A missing or non-integer pClKey is recorded as the parameters' problem, and that is what
    // gets replied.
    const qint32 folder = p.requireInt("pClKey");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return std::nullopt;
    }
    const auto found = db.Query("SELECT family FROM categories WHERE cl_key = ?", {std::int64_t{folder}});
    // A key of zero or below is refused as missing, the same as a key with no row; the lookup
    // still runs first.
    if (folder <= 0 || found.empty()) {
        ReplyFail(res, QStringLiteral("없는 폴더입니다: %1").arg(folder));
        return std::nullopt;
    }
    if (AsText(found[0][0]) != "exam") {
        ReplyFail(res, wrongFamilyText.arg(folder));
        return std::nullopt;
    }
    return folder;
}

bool IsExamFolder(Database& db, qint64 key) {
    const auto found = db.Query("SELECT family FROM categories WHERE cl_key = ?", {std::int64_t{key}});
    // The key > 0 test comes after the query, so a non-positive key is never reported as an exam
    // folder.
    return key > 0 && !found.empty() && AsText(found[0][0]) == "exam";
}

namespace {

// U+200B-U+200F, U+202A-U+202E, U+2066-U+2069 and U+FEFF.
bool IsInvisibleFormat(char16_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xFEFF;
}

} // namespace

bool HasControlCharacters(const QString& text, TextLines lines) {
    for (const QChar c : text) {
        // In a multi-line text, newline, carriage return and tab are skipped before the category
        // test, which would otherwise refuse them as Other_Control.
        if (lines == TextLines::Many && (c == u'\n' || c == u'\r' || c == u'\t')) {
            continue;
        }
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            IsInvisibleFormat(c.unicode())) {
            return true;
        }
    }
    return false;
}

std::optional<qint64> TypedKey(const QString& typed) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    // At most ten digits keeps toLongLong from overflowing; "2147483648" passes the pattern but
    // exceeds INT32_MAX, and "0" fails key < 1.
    bool ok = digits.match(typed).hasMatch();
    const qint64 key = ok ? typed.toLongLong(&ok) : 0;
    if (!ok || key < 1 || key > INT32_MAX) {
        return std::nullopt;
    }
    return key;
}

void AddSameGroup(Database& db, RequestParams& p, httplib::Response& res, const SameGroupKind& kind) {
    const qint32 user = p.requireInt("user_key");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    QString problem;
    const std::optional<std::vector<qint32>> keys = ReadKeyList(p.json(), kind.listMember, kind.keyMember, &problem);
    qint64 groupKey = 0;
    // A one-key list gets tooFewText. With no list, neither branch runs, and the problem stays as
    // ReadKeyList left it.
    if (keys && keys->size() < 2) {
        problem = kind.tooFewText;
    } else if (keys) {
        db.Transaction([&] {
            for (const qint32 key : *keys) {
                // Every key is checked before any insert, so returning here leaves the transaction
                // with nothing written.
                if (!kind.exists(db, key)) {
                    problem = kind.missingText.arg(key);
                    return;
                }
            }
            db.Exec(std::string("INSERT INTO ") + kind.groupTable + " (user_key, create_datetime) VALUES (?, ?)",
                    {std::int64_t{user}, NowText()});
            // Read before the member inserts, so it is the new group row's key.
            groupKey = db.LastInsertId();
            for (const qint32 key : *keys) {
                db.Exec(std::string("INSERT INTO ") + kind.memberTable + " (group_key, " + kind.memberColumn +
                            ") VALUES (?, ?)",
                        {std::int64_t{groupKey}, std::int64_t{key}});
            }
        });
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res, QJsonObject{{"group_key", groupKey}});
}

// True means the failure reply is written and the handler must stop.
bool Refused(const RequestParams& p, httplib::Response& res) {
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return true;
    }
    return false;
}

} // namespace devserver

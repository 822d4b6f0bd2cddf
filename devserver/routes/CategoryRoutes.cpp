// The folder trees of the five families (exam, link exam, pattern, exam set,
// study book): listing one level, creating, renaming and reordering,
// deleting, and moving exams into a folder. All families live in one table
// with one key sequence; siblings are ordered by block_order, then key.

#include "Content.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "routes/Routes.h"

#include <QJsonArray>
#include <array>
#include <optional>

namespace devserver {

namespace {

// Column order that FolderNode relies on, since it reads rows by index: key, parent, name, depth,
// state, block_order, the three unit keys, outline, then comment. A change here must be mirrored
// there.
constexpr char kFolderColumns[] =
    "cl_key, parent_key, cl_name, depth, state, block_order, munit_key, sunit_key, "
    "punit_key, outline, comment";

// Counted in Unicode code points (toUcs4 in CheckName), so a character outside the basic plane
// counts once, not twice.
constexpr int kMaxNameLength = 100;

// Where the folders of one family are visible: the selectors a screen sends
// with its requests. An empty text (or a company key of 0) stands for "any".
struct Scope {
    // Matched by exact text in ListChildren and merged with the parent's values in MergeScope.
    QString solution;
    QString stage;
    QString grade;
    QString revise;
    QString semester;
    qint64 company = 0;
    // Stored with a new folder, but never used to filter a listing or in MergeScope.
    qint64 user = 0;
};

// A folder row as FindFolder reads it. In CreateFolder a default Folder (key 0, depth 0, empty
// scope) stands for the root when there is no parent.
struct Folder {
    qint64 key = 0;
    std::string family;
    qint64 parent = 0;
    qint64 depth = 0;
    qint64 munit = 0;
    qint64 sunit = 0;
    qint64 punit = 0;
    Scope scope;
};

// Turns a row selected with kFolderColumns into the tree node the screens take: keys become
// strings, a top-level parent (0) becomes an empty string, and depth is nested under "data".
QJsonObject FolderNode(const Row& r) {
    const qint64 parent = AsInt(r[1]);
    return QJsonObject{
        {"id", QString::number(AsInt(r[0]))},
        {"parent", parent > 0 ? QString::number(parent) : QString()},
        {"text", QString::fromStdString(AsText(r[2]))},
        {"data", QJsonObject{{"depth", static_cast<qint64>(AsInt(r[3]))}}},
        {"state", QString::fromStdString(AsText(r[4]))},
        {"block_order", static_cast<qint64>(AsInt(r[5]))},
        {"munit_key", static_cast<qint64>(AsInt(r[6]))},
        {"sunit_key", static_cast<qint64>(AsInt(r[7]))},
        {"punit_key", static_cast<qint64>(AsInt(r[8]))},
        {"outline", QString::fromStdString(AsText(r[9]))},
        {"comment", QString::fromStdString(AsText(r[10]))},
    };
}

std::optional<Folder> FindFolder(Database& db, qint64 key) {
    // Looks the folder up by key alone, in any family; FolderOfFamily adds the family check. The
    // column indexes below follow this SELECT.
    const auto rows =
        db.Query("SELECT cl_key, family, parent_key, depth, munit_key, sunit_key, punit_key, "
                 "solution_id, stage_id, grade_id, revise_id, semester_id, company_key, user_key "
                 "FROM categories WHERE cl_key = ?",
                 {std::int64_t{key}});
    if (rows.empty()) {
        return std::nullopt;
    }
    const Row& r = rows.front();
    Folder f;
    f.key = AsInt(r[0]);
    f.family = AsText(r[1]);
    f.parent = AsInt(r[2]);
    f.depth = AsInt(r[3]);
    f.munit = AsInt(r[4]);
    f.sunit = AsInt(r[5]);
    f.punit = AsInt(r[6]);
    const auto text = [&r](size_t i) { return QString::fromStdString(AsText(r[i])); };
    f.scope = Scope{text(7), text(8), text(9), text(10), text(11), AsInt(r[12]), AsInt(r[13])};
    return f;
}

// The folder of that key in that family, or the reason there is none.
std::optional<Folder> FolderOfFamily(Database& db, qint64 key, const char* family, QString& problem) {
    // Zero and negative keys are refused, so the root (0) cannot be fetched as a folder; callers
    // that accept the root test for it before calling.
    if (key <= 0) {
        problem = QStringLiteral("폴더 번호가 올바르지 않습니다: %1").arg(key);
        return std::nullopt;
    }
    std::optional<Folder> folder = FindFolder(db, key);
    if (!folder) {
        problem = QStringLiteral("없는 폴더입니다: %1").arg(key);
        return std::nullopt;
    }
    // All families share one key sequence, so a key from another family's tree can exist and still
    // be refused here.
    if (folder->family != family) {
        problem = QStringLiteral("다른 목록의 폴더입니다: %1").arg(key);
        return std::nullopt;
    }
    return folder;
}

// The name as it is stored is checked: blanks around it are dropped.
QString CheckName(const QString& name) {
    // The name is trimmed first, so "  " counts as empty and surrounding blanks do not count
    // toward the length; CreateFolder and EditFolder store the trimmed text.
    const QString stored = name.trimmed();
    if (stored.isEmpty()) {
        return QStringLiteral("폴더 이름을 입력하세요.");
    }
    if (stored.toUcs4().size() > kMaxNameLength) {
        return QStringLiteral("폴더 이름은 %1자까지 쓸 수 있습니다.").arg(kMaxNameLength);
    }
    if (HasControlCharacters(stored)) {
        return QStringLiteral("폴더 이름에 쓸 수 없는 문자(제어 문자나 보이지 않는 서식 문자)가 있습니다.");
    }
    return {};
}

// The other texts a folder keeps: the outline and comment of a unit folder
// may span lines; the scope selectors are single words.
QString CheckTexts(const std::optional<QString>& outline, const std::optional<QString>& comment,
                   const std::vector<QString>& selectors = {}) {
    // The outline and comment may span lines (TextLines::Many), while selectors get the
    // single-line check. The first offender decides the message.
    const QString refusal = QStringLiteral("%1에 쓸 수 없는 문자(제어 문자나 보이지 않는 서식 문자)가 있습니다.");
    if (outline && HasControlCharacters(*outline, TextLines::Many)) {
        return refusal.arg(QStringLiteral("개요"));
    }
    if (comment && HasControlCharacters(*comment, TextLines::Many)) {
        return refusal.arg(QStringLiteral("설명"));
    }
    for (const QString& selector : selectors) {
        if (HasControlCharacters(selector)) {
            return refusal.arg(QStringLiteral("선택 항목"));
        }
    }
    return {};
}

// An integer parameter that may be left out; one that is there must be an
// integer.
std::optional<qint32> OptionalInt(const RequestParams& params, const char* name, QString& problem) {
    // Absent gives nullopt with no problem. Present but not an integer, or outside the 32-bit
    // range, gives nullopt and sets problem, unless a problem is already set, so the first bad
    // parameter is the one reported.
    if (!params.has(name)) {
        return std::nullopt;
    }
    const std::optional<qint64> value = params.integer(name);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
        if (problem.isEmpty()) {
            problem = QStringLiteral("정수가 아닙니다: %1").arg(QLatin1String(name));
        }
        return std::nullopt;
    }
    return static_cast<qint32>(*value);
}

std::optional<QString> OptionalText(const RequestParams& params, const char* name) {
    // Tells absent (nullopt, leave the stored text) apart from present but empty (clear the stored
    // text).
    return params.has(name) ? std::optional<QString>(params.text(name)) : std::nullopt;
}

// ---------------------------------------------------------------- listing

void ListChildren(Database& db, httplib::Response& res, const char* family, qint64 parentKey,
                  const Scope& scope) {
    // Parent 0 lists the family's top level; any other parent must be a folder of the same family.
    if (parentKey < 0) {
        ReplyFail(res, QStringLiteral("폴더 번호가 올바르지 않습니다: %1").arg(parentKey));
        return;
    }
    if (parentKey > 0) {
        QString problem;
        if (!FolderOfFamily(db, parentKey, family, problem)) {
            ReplyFail(res, problem);
            return;
        }
    }
    std::string sql =
        std::string("SELECT ") + kFolderColumns + " FROM categories WHERE family = ? AND parent_key = ?";
    std::vector<Value> values{std::string(family), std::int64_t{parentKey}};
    // Each non-empty selector adds an equality test and each empty one adds nothing. The exam
    // family sends no selectors, so it sees every folder under the parent.
    const auto filter = [&](const char* column, const QString& value) {
        if (!value.isEmpty()) {
            sql += std::string(" AND ") + column + " = ?";
            values.emplace_back(value.toStdString());
        }
    };
    filter("solution_id", scope.solution);
    filter("stage_id", scope.stage);
    filter("grade_id", scope.grade);
    filter("revise_id", scope.revise);
    filter("semester_id", scope.semester);
    // A company of 0 or less does not filter.
    if (scope.company > 0) {
        sql += " AND company_key = ?";
        values.emplace_back(std::int64_t{scope.company});
    }
    // block_order comes first, and cl_key breaks ties: orders 1, 1, 2 with keys 40, 35, 50 list as
    // 35, 40, 50.
    sql += " ORDER BY block_order, cl_key";
    QJsonArray nodes;
    for (const Row& row : db.Query(sql, values)) {
        nodes.append(FolderNode(row));
    }
    ReplyOk(res, nodes);
}

// ---------------------------------------------------------------- creating

struct NewFolder {
    const char* family = "";
    qint64 parent = 0;
    std::optional<qint64> depth; // checked against the parent's when given
    QString name;
    std::optional<qint64> order; // 0 or none: after the last sibling
    Scope scope;
    QString outline;
    QString comment;
};

// The scope a new folder gets: what the request names, else its parent's. A
// request that names another scope than the parent's is refused.
QString MergeScope(const Scope& parent, Scope& given) {
    // Member pointers let one loop treat the five text selectors alike. Company is handled after
    // the loop because for it 0, not empty text, means unset.
    struct Field {
        QString Scope::*member;
        const char* label;
    };
    const Field fields[] = {{&Scope::solution, "solution"},
                            {&Scope::stage, "stage"},
                            {&Scope::grade, "grade"},
                            {&Scope::revise, "revise"},
                            {&Scope::semester, "semester"}};
    for (const Field& f : fields) {
        QString& mine = given.*(f.member);
        const QString& theirs = parent.*(f.member);
        // With parent grade "A": an empty request value gets "A", "A" is kept, and "B" is refused.
        // With an empty parent grade, a request for "B" is kept as "B".
        if (mine.isEmpty()) {
            mine = theirs;
        } else if (!theirs.isEmpty() && mine != theirs) {
            return QStringLiteral("상위 폴더와 %1 값이 다릅니다: %2 / %3")
                .arg(QLatin1String(f.label), mine, theirs);
        }
    }
    if (given.company == 0) {
        given.company = parent.company;
    } else if (parent.company != 0 && given.company != parent.company) {
        return QStringLiteral("상위 폴더와 company 값이 다릅니다: %1 / %2")
            .arg(given.company)
            .arg(parent.company);
    }
    return {};
}

void CreateFolder(Database& db, httplib::Response& res, NewFolder f) {
    // The text checks run before the transaction, so a bad name or selector never reaches the
    // database.
    QString problem = CheckName(f.name);
    if (problem.isEmpty()) {
        problem = CheckTexts(f.outline, f.comment,
                             {f.scope.solution, f.scope.stage, f.scope.grade, f.scope.revise, f.scope.semester});
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    QJsonObject node;
    // Every refusal inside returns before the INSERT, so a refused request writes nothing; the
    // problem text carries the outcome out of the lambda.
    db.Transaction([&] {
        Folder parent;
        // A parent of 0 leaves parent as the default root Folder, which gives depth 1 and an empty
        // scope to merge with.
        if (f.parent < 0) {
            problem = QStringLiteral("상위 폴더 번호가 올바르지 않습니다: %1").arg(f.parent);
            return;
        }
        if (f.parent > 0) {
            const std::optional<Folder> found = FolderOfFamily(db, f.parent, f.family, problem);
            if (!found) {
                problem = QStringLiteral("상위 폴더를 찾을 수 없습니다. ") + problem;
                return;
            }
            parent = *found;
        }
        // Under a depth-2 parent the new folder has depth 3, and a request that sends depth 2
        // there is refused.
        const qint64 depth = parent.depth + 1;
        if (f.depth && *f.depth != depth) {
            problem = QStringLiteral("폴더 깊이가 상위 폴더와 맞지 않습니다: %1 (%2이어야 합니다)")
                          .arg(*f.depth)
                          .arg(depth);
            return;
        }
        problem = MergeScope(parent.scope, f.scope);
        if (!problem.isEmpty()) {
            return;
        }
        // Unit folders of the pattern tree: a major unit at the top, minor
        // units below it, pattern groups below those; the keys place every
        // node under its major unit, minor unit and pattern group.
        const bool unitTree = std::string(f.family) == "pat";
        // A parent with a punit key sits at depth 3, so pattern-tree folders go no deeper than
        // that.
        if (unitTree && parent.punit > 0) {
            problem = QStringLiteral("유형그룹 하위로 목록을 생성할수 없습니다.");
            return;
        }
        qint64 order = f.order.value_or(0);
        // Zero or no order places the folder after the last sibling: siblings at orders 1 and 4
        // give 5, and no siblings give 1. Siblings are matched by family and parent, so each
        // family orders its top level on its own.
        if (order == 0) {
            order = AsInt(db.Query("SELECT COALESCE(MAX(block_order), 0) + 1 FROM categories "
                                   "WHERE family = ? AND parent_key = ?",
                                   {std::string(f.family), std::int64_t{f.parent}})
                              .at(0)
                              .at(0));
        }
        db.Exec("INSERT INTO categories (family, parent_key, cl_name, depth, block_order, outline, comment, "
                "solution_id, stage_id, company_key, user_key, grade_id, revise_id, semester_id) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {std::string(f.family), std::int64_t{f.parent}, f.name.trimmed().toStdString(),
                 std::int64_t{depth}, std::int64_t{order}, f.outline.toStdString(), f.comment.toStdString(),
                 f.scope.solution.toStdString(), f.scope.stage.toStdString(), std::int64_t{f.scope.company},
                 std::int64_t{f.scope.user}, f.scope.grade.toStdString(), f.scope.revise.toStdString(),
                 f.scope.semester.toStdString()});
        const std::int64_t key = db.LastInsertId();
        // Pattern-tree unit keys. A depth-1 folder keeps all three at 0; at depth 2, munit is the
        // parent and sunit is the folder itself; at depth 3, munit and sunit come from the parent
        // and punit is the folder. So top folder 5 has child 9 with (5, 9, 0), whose child 12 gets
        // (5, 9, 12).
        if (unitTree && depth >= 2) {
            const qint64 munit = depth == 2 ? parent.key : parent.munit;
            const qint64 sunit = depth == 2 ? key : parent.sunit;
            const qint64 punit = depth == 2 ? 0 : key;
            db.Exec("UPDATE categories SET munit_key = ?, sunit_key = ?, punit_key = ? WHERE cl_key = ?",
                    {std::int64_t{munit}, std::int64_t{sunit}, std::int64_t{punit}, key});
        }
        // Read back after the writes so the reply shows the stored row, including the trimmed name
        // and the unit keys.
        node = FolderNode(
            db.Query(std::string("SELECT ") + kFolderColumns + " FROM categories WHERE cl_key = ?", {key})
                .at(0));
    });
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res, node);
}

// ---------------------------------------------------------------- renaming

struct FolderChange {
    const char* family = "";
    qint64 key = 0;
    QString name;
    std::optional<qint64> order; // 0 or none: the order stays
    std::optional<QString> outline;
    std::optional<QString> comment;
};

void EditFolder(Database& db, httplib::Response& res, const FolderChange& c) {
    // The same name and text checks as for creation; the scope selectors cannot be changed here.
    QString problem = CheckName(c.name);
    if (problem.isEmpty()) {
        problem = CheckTexts(c.outline, c.comment);
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    db.Transaction([&] {
        // The folder check is the only refusal inside the transaction, and it comes before any
        // update.
        if (!FolderOfFamily(db, c.key, c.family, problem)) {
            return;
        }
        // The name is always replaced. Block order changes only when a non-zero order is given;
        // outline and comment change only when present, even if present but empty.
        db.Exec("UPDATE categories SET cl_name = ? WHERE cl_key = ?",
                {c.name.trimmed().toStdString(), std::int64_t{c.key}});
        if (c.order && *c.order != 0) {
            db.Exec("UPDATE categories SET block_order = ? WHERE cl_key = ?",
                    {std::int64_t{*c.order}, std::int64_t{c.key}});
        }
        if (c.outline) {
            db.Exec("UPDATE categories SET outline = ? WHERE cl_key = ?",
                    {c.outline->toStdString(), std::int64_t{c.key}});
        }
        if (c.comment) {
            db.Exec("UPDATE categories SET comment = ? WHERE cl_key = ?",
                    {c.comment->toStdString(), std::int64_t{c.key}});
        }
    });
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res);
}

// ---------------------------------------------------------------- deleting

// What a folder of each family may hold besides subfolders: a folder that
// still holds any of it is not deleted.
struct Holding {
    const char* table;
    const char* what;
};

// Only exam and link exam folders have content rows checked by cl_key here. Other families return
// nothing, and pattern units are checked by their unit keys in DeleteFolder.
std::vector<Holding> HoldingsOf(const std::string& family) {
    if (family == "exam") {
        return {{"exams", "문항"}, {"passages", "지문"}, {"concepts", "개념"}};
    }
    if (family == "linkexam") {
        return {{"link_exams", "링크문항"}};
    }
    return {};
}

// Only the pattern route passes unitKeys. They must equal the folder's stored munit, sunit and
// punit, so a screen holding stale keys is refused.
void DeleteFolder(Database& db, httplib::Response& res, const char* family, qint64 key,
                  const std::optional<std::array<qint64, 3>>& unitKeys = std::nullopt) {
    QString problem;
    db.Transaction([&] {
        const std::optional<Folder> folder = FolderOfFamily(db, key, family, problem);
        if (!folder) {
            return;
        }
        if (unitKeys && *unitKeys != std::array<qint64, 3>{folder->munit, folder->sunit, folder->punit}) {
            problem = QStringLiteral("폴더의 단원 키가 맞지 않습니다: %1").arg(key);
            return;
        }
        // Subfolders are counted by parent key in any family; since all families share one key
        // sequence, only this folder's children match. Deletion never cascades: children and
        // content must be gone first.
        const qint64 children =
            AsInt(db.Query("SELECT COUNT(*) FROM categories WHERE parent_key = ?", {std::int64_t{key}})
                      .at(0)
                      .at(0));
        if (children > 0) {
            problem = QStringLiteral("하위 폴더가 %1개 있어 삭제할 수 없습니다. 하위 폴더를 먼저 삭제하세요.")
                          .arg(children);
            return;
        }
        // Content rows still filed under the folder block the deletion. Tables are counted one by
        // one, and the first table with rows decides the message.
        for (const Holding& h : HoldingsOf(folder->family)) {
            const qint64 count =
                AsInt(db.Query(std::string("SELECT COUNT(*) FROM ") + h.table + " WHERE cl_key = ?",
                               {std::int64_t{key}})
                          .at(0)
                          .at(0));
            if (count > 0) {
                problem =
                    QStringLiteral("폴더에 %1이(가) %2개 있어 삭제할 수 없습니다. 먼저 다른 폴더로 옮기거나 "
                                   "삭제하세요.")
                        .arg(QString::fromUtf8(h.what))
                        .arg(count);
                return;
            }
        }
        // A unit of the pattern tree keeps its patterns and its linked
        // concepts under its unit keys.
        if (folder->family == "pat" && folder->munit > 0) {
            // Only folders with a munit key (depth 2 and 3) reach these counts; a depth-1 pattern
            // folder has all keys 0 and skips them. Patterns marked deleted do not block.
            const qint64 patterns =
                AsInt(db.Query("SELECT COUNT(*) FROM patterns WHERE munit_key = ? AND sunit_key = ? AND "
                               "punit_key = ? AND status <> 'deleted'",
                               {std::int64_t{folder->munit}, std::int64_t{folder->sunit}, std::int64_t{folder->punit}})
                          .at(0)
                          .at(0));
            if (patterns > 0) {
                problem = QStringLiteral("폴더에 유형이 %1개 있어 삭제할 수 없습니다. 먼저 다른 폴더로 옮기거나 "
                                         "삭제하세요.")
                              .arg(patterns);
                return;
            }
            // Concepts linked to the same three keys also block, in any state.
            const qint64 concepts =
                AsInt(db.Query("SELECT COUNT(*) FROM unit_concepts WHERE munit_key = ? AND sunit_key = ? AND "
                               "punit_key = ?",
                               {std::int64_t{folder->munit}, std::int64_t{folder->sunit}, std::int64_t{folder->punit}})
                          .at(0)
                          .at(0));
            if (concepts > 0) {
                problem = QStringLiteral("폴더에 연결된 개념이 %1개 있어 삭제할 수 없습니다.").arg(concepts);
                return;
            }
        }
        // Reached only when every count was zero and the unit keys, if given, matched.
        db.Exec("DELETE FROM categories WHERE cl_key = ?", {std::int64_t{key}});
    });
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res);
}

// ---------------------------------------------------------------- moving

// Exams into a folder of the exam tree. The passage screen moves its
// passages through the same address, with their keys under "exam_key". The
// two kinds of keys lie in ranges that never meet (IsPassageKey, Content.h),
// so a key's range tells which it names; one that names neither an exam nor a
// passage refuses the whole request, and nothing moves.
void MoveExams(Database& db, httplib::Response& res, const RequestParams& params, qint64 folderKey) {
    QString problem;
    // When the key list cannot be read, its problem is replied before any lookup, and the database
    // is not touched.
    const std::optional<std::vector<qint32>> keys =
        ReadKeyList(params.json(), "examArray", "exam_key", &problem);
    if (!keys) {
        ReplyFail(res, problem);
        return;
    }
    db.Transaction([&] {
        if (!FolderOfFamily(db, folderKey, "exam", problem)) {
            problem = QStringLiteral("옮길 폴더를 찾을 수 없습니다. ") + problem;
            return;
        }
        // The updates are collected while the keys are checked and run only after the last key is
        // found.
        std::vector<std::pair<const char*, qint32>> moves;
        for (const qint32 key : *keys) {
            const bool passage = IsPassageKey(key);
            const char* const find = passage ? "SELECT 1 FROM passages WHERE examtext_key = ?"
                                             : "SELECT 1 FROM exams WHERE exam_key = ?";
            if (db.Query(find, {std::int64_t{key}}).empty()) {
                problem = passage ? QStringLiteral("없는 지문입니다: %1").arg(key)
                                  : QStringLiteral("없는 문항입니다: %1").arg(key);
                return;
            }
            moves.emplace_back(passage ? "UPDATE passages SET cl_key = ? WHERE examtext_key = ?"
                                       : "UPDATE exams SET cl_key = ? WHERE exam_key = ?",
                               key);
        }
        for (const auto& [sql, key] : moves) {
            db.Exec(sql, {std::int64_t{folderKey}, std::int64_t{key}});
        }
    });
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res);
}

// ---------------------------------------------------------------- routes

void Route(httplib::Server& server, const std::string& path, ParamsHandler handler) {
    // Every route in this file is a POST whose handler receives parsed RequestParams.
    RegisterParamsPost(server, path, std::move(handler));
}

// Replies with the first problem of the request's parameters; true when there
// was one.
bool RefuseBadParams(const RequestParams& params, const QString& problem, httplib::Response& res) {
    // The parameter parser's own problem is reported before the caller's, so a missing required
    // parameter wins over a bad optional one.
    if (!params.ok()) {
        ReplyFail(res, params.problem());
        return true;
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return true;
    }
    return false;
}

// Renaming (pId, pText; pOrder only from the folder dialog) and deleting
// (pId), alike in the families that take these parameters.
void RegisterRenameAndDelete(httplib::Server& server, Database& db, const std::string& base, const char* family) {
    // Shared by the exam, link exam, exam set and study book families; the pattern family
    // registers its own, with other parameter names and unit keys.
    Route(server, base + "editCategItem.json", [&db, family](RequestParams& p, httplib::Response& res) {
        FolderChange c;
        c.family = family;
        c.key = p.requireInt("pId");
        c.name = p.requireText("pText");
        QString problem;
        c.order = OptionalInt(p, "pOrder", problem);
        if (!RefuseBadParams(p, problem, res)) {
            EditFolder(db, res, c);
        }
    });
    Route(server, base + "deleteCategItem.json", [&db, family](RequestParams& p, httplib::Response& res) {
        const qint32 key = p.requireInt("pId");
        if (!RefuseBadParams(p, {}, res)) {
            DeleteFolder(db, res, family, key);
        }
    });
}

void RegisterExamFamily(httplib::Server& server, Database& db) {
    const std::string base = std::string(kApiRoot) + "/contents_manage/exam_manage/exam_manage/";
    Route(server, base + "categChildList.json", [&db](RequestParams& p, httplib::Response& res) {
        const qint32 parent = p.requireInt("pId");
        if (!RefuseBadParams(p, {}, res)) {
            // The exam tree is listed with an empty scope, so no selector filters it.
            ListChildren(db, res, "exam", parent, {});
        }
    });
    // The dialog sends pOrder as well; in-place creation leaves it out.
    Route(server, base + "createCategItem.json", [&db](RequestParams& p, httplib::Response& res) {
        NewFolder f;
        f.family = "exam";
        f.parent = p.requireInt("pParentId");
        f.depth = p.requireInt("pDepth");
        f.name = p.requireText("pText");
        QString problem;
        f.order = OptionalInt(p, "pOrder", problem);
        if (!RefuseBadParams(p, problem, res)) {
            CreateFolder(db, res, f);
        }
    });
    RegisterRenameAndDelete(server, db, base, "exam");
    Route(server, base + "moveExamCateg.json", [&db](RequestParams& p, httplib::Response& res) {
        const qint32 folder = p.requireInt("clKey");
        if (!RefuseBadParams(p, {}, res)) {
            MoveExams(db, res, p, folder);
        }
    });
}

void RegisterLinkExamFamily(httplib::Server& server, Database& db) {
    const std::string base = std::string(kApiRoot) + "/contents_manage/linkexam_manage/linkexam_manage/";
    // Link exam folders are filtered by solution and stage.
    Route(server, base + "getHOCategChildList.json", [&db](RequestParams& p, httplib::Response& res) {
        const qint32 parent = p.requireInt("pId");
        Scope scope;
        scope.solution = p.requireText("pSolutionId");
        scope.stage = p.requireText("pStageId");
        if (!RefuseBadParams(p, {}, res)) {
            ListChildren(db, res, "linkexam", parent, scope);
        }
    });
    Route(server, base + "createCategItem.json", [&db](RequestParams& p, httplib::Response& res) {
        NewFolder f;
        f.family = "linkexam";
        f.parent = p.requireInt("pParentId");
        f.name = p.requireText("pText");
        f.depth = p.requireInt("pDepth");
        f.scope.solution = p.requireText("pSolutionId");
        f.scope.stage = p.requireText("pStageId");
        QString problem;
        f.order = OptionalInt(p, "pOrder", problem);
        if (!RefuseBadParams(p, problem, res)) {
            CreateFolder(db, res, f);
        }
    });
    // Renamed in place (pId, pText) or through the folder dialog, which also
    // sends pOrder.
    RegisterRenameAndDelete(server, db, base, "linkexam");
}

void RegisterPatternFamily(httplib::Server& server, Database& db) {
    const std::string base = std::string(kApiRoot) + "/contents_manage/pat_manage/pat_manage/";
    Route(server, base + "categChildList.json", [&db](RequestParams& p, httplib::Response& res) {
        const qint32 parent = p.requireInt("pId");
        Scope scope;
        scope.grade = p.requireText("pGradeId");
        scope.revise = p.requireText("pReviseId");
        scope.semester = p.requireText("pSemesterId");
        if (!RefuseBadParams(p, {}, res)) {
            ListChildren(db, res, "pat", parent, scope);
        }
    });
    // A JSON body: from the folder dialog "parent_id", "text", "order" (and
    // in its fuller mode "outline", "comment"); in place "cl_key" (the
    // parent) and "cl_name". Both carry the three selectors.
    Route(server, base + "createCategItem.json", [&db](RequestParams& p, httplib::Response& res) {
        NewFolder f;
        f.family = "pat";
        f.scope.grade = p.requireText("grade_id");
        f.scope.revise = p.requireText("revise_id");
        f.scope.semester = p.requireText("semester_id");
        QString problem;
        // The dialog form is chosen when parent_id is present or cl_key is absent, so a body with
        // neither is refused for a missing parent_id. The dialog's order is required, but 0 still
        // places the folder last.
        if (p.has("parent_id") || !p.has("cl_key")) {
            f.parent = p.requireInt("parent_id");
            f.name = p.requireText("text");
            f.order = p.requireInt("order");
            f.outline = p.text("outline");
            f.comment = p.text("comment");
        } else {
            // In place the parent arrives as cl_key and no order is sent, so the folder goes after
            // its last sibling.
            f.parent = p.requireInt("cl_key");
            f.name = p.requireText("cl_name");
        }
        if (!RefuseBadParams(p, problem, res)) {
            CreateFolder(db, res, f);
        }
    });
    // The folder dialog sends a JSON body ("id", "text", "order", and in its
    // fuller mode "outline" and "comment"); the in-place rename a form with
    // pClKey and pText.
    Route(server, base + "editCategItem.json", [&db](RequestParams& p, httplib::Response& res) {
        FolderChange c;
        c.family = "pat";
        QString problem;
        // The same choice as for creation: a body with neither id nor pClKey is refused for a
        // missing id.
        if (p.has("id") || !p.has("pClKey")) {
            c.key = p.requireInt("id");
            c.name = p.requireText("text");
            // An order of 0 keeps the folder's current position.
            c.order = p.requireInt("order");
            // Optional here, unlike in creation, so leaving outline or comment out keeps the
            // stored text.
            c.outline = OptionalText(p, "outline");
            c.comment = OptionalText(p, "comment");
        } else {
            c.key = p.requireInt("pClKey");
            c.name = p.requireText("pText");
        }
        if (!RefuseBadParams(p, problem, res)) {
            EditFolder(db, res, c);
        }
    });
    Route(server, base + "deleteCategItem.json", [&db](RequestParams& p, httplib::Response& res) {
        const qint32 key = p.requireInt("pClKey");
        // All three unit keys are required; DeleteFolder refuses unless they match the folder's
        // stored keys.
        const std::array<qint64, 3> units{p.requireInt("pMunitKey"), p.requireInt("pSunitKey"),
                                          p.requireInt("pPunitKey")};
        if (!RefuseBadParams(p, {}, res)) {
            DeleteFolder(db, res, "pat", key, units);
        }
    });
}

void RegisterExamSetFamily(httplib::Server& server, Database& db) {
    const std::string base = std::string(kApiRoot) + "/contents_manage/examset_manage/examset_manage/";
    Route(server, base + "categHOChildList.json", [&db](RequestParams& p, httplib::Response& res) {
        const qint32 parent = p.requireInt("pId");
        Scope scope;
        scope.solution = p.requireText("pSolutionId");
        // The company key filters the listing; at creation it must agree with the parent's company
        // when both are set.
        scope.company = p.requireInt("pCompanyKey");
        scope.stage = p.requireText("pStageId");
        if (!RefuseBadParams(p, {}, res)) {
            ListChildren(db, res, "examset", parent, scope);
        }
    });
    Route(server, base + "createHOCategItem.json", [&db](RequestParams& p, httplib::Response& res) {
        NewFolder f;
        f.family = "examset";
        f.scope.solution = p.requireText("pSolutionId");
        f.parent = p.requireInt("pParentId");
        f.name = p.requireText("pText");
        f.depth = p.requireInt("pDepth");
        f.scope.company = p.requireInt("pCompanyKey");
        f.scope.stage = p.requireText("pStageId");
        // The user key is stored with the folder but plays no part in listing.
        f.scope.user = p.requireInt("pUserKey");
        // Required here, though 0 still places the folder after its last sibling.
        f.order = p.requireInt("pOrder");
        if (!RefuseBadParams(p, {}, res)) {
            CreateFolder(db, res, f);
        }
    });
    RegisterRenameAndDelete(server, db, base, "examset");
}

void RegisterStudyBookFamily(httplib::Server& server, Database& db) {
    const std::string base = std::string(kApiRoot) + "/study_contents/studybook/studybook_manage/";
    Route(server, base + "categChildList.json", [&db](RequestParams& p, httplib::Response& res) {
        const qint32 parent = p.requireInt("pId");
        Scope scope;
        // Study book folders are listed by stage only, although creation also stores a solution.
        scope.stage = p.requireText("pStageId");
        if (!RefuseBadParams(p, {}, res)) {
            ListChildren(db, res, "studybook", parent, scope);
        }
    });
    Route(server, base + "createCategItem.json", [&db](RequestParams& p, httplib::Response& res) {
        NewFolder f;
        f.family = "studybook";
        f.parent = p.requireInt("pParentId");
        f.name = p.requireText("pText");
        f.depth = p.requireInt("pDepth");
        f.order = p.requireInt("pOrder");
        f.scope.solution = p.requireText("pSolutionId");
        f.scope.stage = p.requireText("pStageId");
        if (!RefuseBadParams(p, {}, res)) {
            CreateFolder(db, res, f);
        }
    });
    RegisterRenameAndDelete(server, db, base, "studybook");
}

} // namespace

// The handlers keep a reference to context.db, so the database must outlive the server's handling
// of requests.
void RegisterCategoryRoutes(httplib::Server& server, ServerContext& context) {
    RegisterExamFamily(server, context.db);
    RegisterLinkExamFamily(server, context.db);
    RegisterPatternFamily(server, context.db);
    RegisterExamSetFamily(server, context.db);
    RegisterStudyBookFamily(server, context.db);
}

} // namespace devserver

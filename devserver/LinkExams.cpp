/*
 * Gives link exams their JSON shape and checks the link-exam routes share. kLinkExamSelect,
 * kLinkExamOrder and kLinkExamNames go together: routes build the query from the select text, a
 * WHERE clause and the order text, and LinkExamObject or LinkExamArrayJson name each column by its
 * position. The validators take a key and report why it fails through the problem string, in
 * Korean. InsertLinkExam writes the row, then derives its code from the new key in a second
 * statement.
 */
#include "LinkExams.h"

#include "Content.h"
#include "Replies.h"

#include <iterator>

namespace devserver {

// The columns line up one for one with kLinkExamNames. The LEFT JOIN keeps link exams whose
// pattern row is missing, and COALESCE then gives an empty pat_name instead of NULL. The trailing
// space lets a WHERE clause follow directly.
const char kLinkExamSelect[] =
    "SELECT l.exam_key, l.examtext_key, l.linkexam_key, l.linkexam_code, l.linkexam_name, l.difficulty, "
    "l.obj_option, l.sbj_option, l.des_option, l.pat_key, COALESCE(p.pat_name, ''), l.activity_section_id, "
    "l.content_section_id, l.exam_level, l.stage_id, l.obj_answer, l.sbj_answer, l.vx_lecture_key, l.cl_key, "
    "l.block_order FROM link_exams l LEFT JOIN patterns p ON p.pat_key = l.pat_key ";

// The leading space lets this follow a WHERE clause; linkexam_key comes last so that link exams
// with equal block_order still come out in a fixed order.
const char kLinkExamOrder[] =
    " ORDER BY p.munit_key, p.sunit_key, p.punit_key, p.block_order, l.pat_key, l.block_order, l.linkexam_key";

namespace {
// Must keep the order and count of kLinkExamSelect's columns: RowObject stops at the shorter of
// row and names, so a column added there without a name here is dropped.
const char* const kLinkExamNames[] = {
    "exam_key",   "examtext_key",        "linkexam_key",       "linkexam_code", "linkexam_name",
    "difficulty", "obj_option",          "sbj_option",         "des_option",    "pat_key",
    "pat_name",   "activity_section_id", "content_section_id", "exam_level",    "stage_id",
    "obj_answer", "sbj_answer",          "vx_lecture_key",     "cl_key",        "block_order",
};
} // namespace

QJsonObject LinkExamObject(const Row& row) { return RowObject(row, kLinkExamNames); }

std::string LinkExamArrayJson(const std::vector<Row>& rows) { return RowArrayJson(rows, kLinkExamNames); }

bool IsLinkExamFolder(Database& db, qint64 key, QString& problem) {
    // Zero and negative keys are reported as a bad number before any query, not as a missing
    // folder.
    if (key <= 0) {
        problem = QStringLiteral("링크문항 폴더 번호가 올바르지 않습니다: %1").arg(key);
        return false;
    }
    const auto found = db.Query("SELECT family FROM categories WHERE cl_key = ?", {std::int64_t{key}});
    if (found.empty()) {
        problem = QStringLiteral("없는 폴더입니다: %1").arg(key);
        return false;
    }
    // The category row exists, but only the family "linkexam" counts; categories of other
    // families, such as the 'pat' units IsPatternUnit looks for, are refused.
    if (AsText(found[0][0]) != "linkexam") {
        problem = QStringLiteral("링크문항 폴더가 아닙니다: %1").arg(key);
        return false;
    }
    return true;
}

std::optional<PatternRef> FindPattern(Database& db, qint64 key, QString& problem) {
    // A non-positive key skips the query and gets the same "없는 유형" message as a key with no row.
    const auto rows =
        key > 0 ? db.Query("SELECT pat_key, pat_name, status FROM patterns WHERE pat_key = ?", {std::int64_t{key}})
                : std::vector<Row>{};
    if (rows.empty()) {
        problem = QStringLiteral("없는 유형입니다: %1").arg(key);
        return std::nullopt;
    }
    return PatternRef{AsInt(rows[0][0]), QString::fromStdString(AsText(rows[0][1])),
                      QString::fromStdString(AsText(rows[0][2]))};
}

std::optional<PatternRef> LivePattern(Database& db, qint64 key, QString& problem) {
    std::optional<PatternRef> pattern = FindPattern(db, key, problem);
    // Only the status "deleted" is refused; any other status, including an empty one, passes.
    if (pattern && pattern->status == QLatin1String("deleted")) {
        problem = QStringLiteral("삭제된 유형입니다: %1").arg(key);
        return std::nullopt;
    }
    return pattern;
}

bool IsPatternUnit(Database& db, qint64 munit, qint64 sunit, qint64 punit) {
    // punit may be 0 (a minor unit), but munit and sunit must be positive: (3, 2, 0) is looked up,
    // (3, 0, 0) is refused without a query.
    if (munit <= 0 || sunit <= 0 || punit < 0) {
        return false;
    }
    return !db.Query("SELECT 1 FROM categories WHERE family = 'pat' AND munit_key = ? AND sunit_key = ? AND "
                     "punit_key = ?",
                     {std::int64_t{munit}, std::int64_t{sunit}, std::int64_t{punit}})
                .empty();
}

void DropLeader(Database& db, qint64 linkExamKey, qint64 exceptPattern) {
    // The link exam may be named in any of the four columns; each is cleared on its own. The
    // default exceptPattern 0 spares only a pattern whose key is 0.
    for (const char* column : {"d1_linkexam_key", "d2_linkexam_key", "d3_linkexam_key", "d4_linkexam_key"}) {
        db.Exec(std::string("UPDATE patterns SET ") + column + " = 0 WHERE " + column + " = ? AND pat_key <> ?",
                {std::int64_t{linkExamKey}, std::int64_t{exceptPattern}});
    }
}

qint64 InsertLinkExam(Database& db, const Row& e, qint64 folder, qint64 pattern, qint64 user) {
    // The next order within the same folder and pattern: orders 1, 2, 5 give 6; none gives 1. The
    // aggregate always returns one row.
    const std::int64_t order =
        AsInt(db.Query("SELECT COALESCE(MAX(block_order), 0) + 1 FROM link_exams WHERE cl_key = ? AND pat_key = ?",
                       {std::int64_t{folder}, std::int64_t{pattern}})
                  .at(0)
                  .at(0));
    // kExamColumns: 0 exam_key, 1 examtext_key, 2 exam_name, 3 difficulty,
    // 4-6 options, 10 obj_answer, 11 sbj_answer, 14 activity, 15 content,
    // 16 level, 17 stage.
    db.Exec("INSERT INTO link_exams (linkexam_name, exam_key, examtext_key, cl_key, pat_key, difficulty, "
            "obj_option, sbj_option, des_option, activity_section_id, content_section_id, exam_level, stage_id, "
            "obj_answer, sbj_answer, block_order, user_key, create_datetime) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {e.at(2), e.at(0), e.at(1), std::int64_t{folder}, std::int64_t{pattern}, e.at(3), e.at(4), e.at(5),
             e.at(6), e.at(14), e.at(15), e.at(16), e.at(17), e.at(10), e.at(11), order, std::int64_t{user},
             NowText()});
    const std::int64_t key = db.LastInsertId();
    // The code needs the new key, so it is set after the insert: key 42 gives "N00000042".
    db.Exec("UPDATE link_exams SET linkexam_code = printf('N%08d', linkexam_key) WHERE linkexam_key = ?", {key});
    return key;
}

bool IsPlaced(Database& db, qint64 folder, qint64 examKey) {
    // Any placement in the folder counts, whatever pattern the exam is under.
    return !db.Query("SELECT 1 FROM link_exams WHERE cl_key = ? AND exam_key = ?",
                     {std::int64_t{folder}, std::int64_t{examKey}})
                .empty();
}

} // namespace devserver

#include "DemoHostile.h"

#include "Seed.h"

#include <cstdint>
#include <string>

namespace devserver {

namespace {

// What a rich-text view would act on, around every text: a picture of this
// computer's, a link to a local file, an endless picture; then a direction
// override that turns round whatever follows on the same line.
struct Wrap {
    std::string before;
    std::string after;
};

Wrap MarkupWrap(const std::string& marker) {
    return {"<img src=\"" + marker + "\"><a href=\"file:///etc/passwd\"><b>",
            "</b></a><img src=\"/dev/zero\">\xE2\x80\xAE" "gpj.exe"};
}

// A text of about the given size in bytes, markup and Korean in it, without
// a line break: the worst case for a view that lays out a whole paragraph.
std::string LongText(qint64 bytes, const std::string& head) {
    static const std::string kPiece = "수학 <b>굵은 글씨</b> &lt;x&gt; 0123456789 ";
    std::string text = head;
    text.reserve(static_cast<size_t>(bytes) + kPiece.size());
    while (static_cast<qint64>(text.size()) < bytes) {
        text += kPiece;
    }
    return text;
}

// A text of exactly the given number of characters (ASCII, so bytes too).
std::string LongAsciiText(qint64 chars) {
    static const std::string kPiece = "report <i>text</i> <img src=\"/dev/zero\"> ";
    std::string text;
    text.reserve(static_cast<size_t>(chars));
    while (static_cast<qint64>(text.size()) < chars) {
        text += kPiece;
    }
    text.resize(static_cast<size_t>(chars));
    return text;
}

void WrapColumn(Database& db, const char* table, const char* column, const Wrap& wrap, const std::string& where = {}) {
    db.Exec(std::string("UPDATE ") + table + " SET " + column + " = ? || " + column + " || ?" +
                (where.empty() ? std::string() : " WHERE " + where),
            {wrap.before, wrap.after});
}

qint64 FirstKey(Database& db, const std::string& sql, const std::vector<Value>& params = {}) {
    const auto rows = db.Query(sql, params);
    return rows.empty() ? 0 : AsInt(rows[0][0]);
}

} // namespace

HostileLandmarks MakeDemoHostile(Database& db, const HostileOptions& options) {
    HostileLandmarks marks;
    const Wrap wrap = MarkupWrap(options.markerPicture);
    db.Transaction([&] {
        // Every text of the three screens. The demo user keeps the ID it logs
        // in with.
        WrapColumn(db, "users", "user_name", wrap);
        WrapColumn(db, "users", "user_id", wrap, "user_key <> " + std::to_string(kDemoUserKey));
        WrapColumn(db, "categories", "cl_name", wrap, "family = 'exam'");
        WrapColumn(db, "lectures", "lecture_name", wrap);
        WrapColumn(db, "lectures", "manager_name", wrap);
        WrapColumn(db, "lectures", "lecture_code", wrap);
        WrapColumn(db, "concepts", "concept_name", wrap);
        WrapColumn(db, "content_reports", "write_user_name", wrap);
        WrapColumn(db, "content_reports", "write_user_type", wrap);
        WrapColumn(db, "content_reports", "cs_content", wrap);
        WrapColumn(db, "content_reports", "proc_content", wrap);
        WrapColumn(db, "report_comments", "user_name", wrap);
        WrapColumn(db, "report_comments", "comment_content", wrap);

        // One folder with a lecture of each of many makers; every one of
        // them processes error reports too. The makers' names carry the
        // markup; their lectures' texts are short, so that the folder's list
        // stays within what the program takes from the server.
        db.Exec("INSERT INTO categories (family, parent_key, cl_name, depth, state, block_order) "
                "SELECT 'exam', cl_key, ?, depth + 1, 'close', 999 FROM categories WHERE cl_key = ?",
                {std::string(kHostileMakersFolderName), std::int64_t{kDemoInnerFolder}});
        marks.makersFolder = db.LastInsertId();
        const qint64 exam = FirstKey(db, "SELECT exam_key FROM exams ORDER BY exam_key LIMIT 1");
        const std::int64_t firstMaker = FirstKey(db, "SELECT MAX(user_key) FROM users") + 1000;
        // In two statements: 100,000 one by one take a minute.
        db.Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                "INSERT INTO users (user_key, user_id, user_name, password, report_staff) "
                "SELECT ? + i, 'maker' || (? + i) || ?, ? || '제작자 ' || (? + i) || ?, '', 1 FROM n",
                {std::int64_t{options.makers}, firstMaker, firstMaker, wrap.before, wrap.before, firstMaker,
                 wrap.after});
        db.Exec("INSERT INTO lectures (lecture_code, lecture_type, lecture_name, status, content_key, content_type, "
                "manager_name, make_user_key, cl_key, request_datetime, update_datetime) "
                "SELECT 'L' || user_key, 'e-mp4', '강의 ' || user_key, 'active', ?, 'exam', '', user_key, ?, "
                "'2026-01-05', '2026-01-06' FROM users WHERE user_key >= ? ORDER BY user_key",
                {exam, marks.makersFolder, firstMaker});

        // The long texts.
        marks.longLectureFolder = kDemoLectureMixFolder;
        marks.longLecture = FirstKey(db, "SELECT lecture_key FROM lectures WHERE cl_key = ? ORDER BY lecture_key",
                                     {std::int64_t{kDemoLectureMixFolder}});
        db.Exec("UPDATE lectures SET lecture_name = ? WHERE lecture_key = ?",
                {LongText(options.longNameBytes, wrap.before), marks.longLecture});
        marks.longConceptFolder = kDemoConceptBenchFolder;
        marks.longConcept = FirstKey(db, "SELECT concept_key FROM concepts WHERE cl_key = ? "
                                         "ORDER BY block_order, concept_key",
                                     {std::int64_t{kDemoConceptBenchFolder}});
        db.Exec("UPDATE concepts SET concept_name = ? WHERE concept_key = ?",
                {LongText(options.longNameBytes, wrap.before), marks.longConcept});
        // The newest open report of the demo user: the first row of "처리할 CS".
        marks.longReport = FirstKey(db,
                                    "SELECT cs_key FROM content_reports WHERE proc_user_key = ? "
                                    "AND cs_status IN ('writed', 'inprocess', 'hold') "
                                    "ORDER BY cs_datetime DESC, cs_key DESC LIMIT 1",
                                    {std::int64_t{kDemoUserKey}});
        db.Exec("UPDATE content_reports SET cs_content = ? WHERE cs_key = ?",
                {LongAsciiText(options.longReportChars), marks.longReport});
        db.Exec("INSERT INTO report_comments (cs_key, user_key, user_name, comment_datetime, comment_content) "
                "VALUES (?, ?, ?, '2026-01-07 10:00:00', ?)",
                {marks.longReport, std::int64_t{kDemoUserKey}, wrap.before + "댓글" + wrap.after,
                 LongAsciiText(options.longCommentChars)});
        // Many reporters of the same content: done reports with its code.
        for (int i = 0; i < options.reporters; ++i) {
            db.Exec("INSERT INTO content_reports (cs_type, solution_id, write_user_key, write_user_type, "
                    "write_user_name, cs_datetime, cs_code, cs_options, cs_content, cs_status, proc_user_key, "
                    "proc_datetime, proc_content) "
                    "SELECT cs_type, solution_id, ?, write_user_type, ?, '2025-03-01 09:00:00', cs_code, "
                    "'exerr.typerr', ?, 'complete', proc_user_key, '2025-03-02 09:00:00', ? "
                    "FROM content_reports WHERE cs_key = ?",
                    {std::int64_t{300001 + i}, wrap.before + "신고자 " + std::to_string(i + 1) + wrap.after,
                     wrap.before + "같은 문항의 신고" + wrap.after, wrap.before, marks.longReport});
        }
    });
    return marks;
}

} // namespace devserver

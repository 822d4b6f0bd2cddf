// What the exam info dialog reads and changes: an exam's tags, link exams and
// lectures, its metadata, its twin link, its lecture matches and its
// subjective answer, and the answer editor page that a browser shows.

#include "Content.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "routes/Routes.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

namespace devserver {

namespace {

using Handler = void (*)(Database&, RequestParams&, httplib::Response&);

// Upper bounds in QString length (UTF-16 code units), checked by EditExam and SaveAnswerPage; a
// name of 201 units or an answer of 20001 units is refused.
constexpr int kMaxNameLength = 200;
constexpr int kMaxAnswerLength = 20000;

// An exam key from the request, or a failure reply and nothing.
std::optional<qint64> RequireExam(Database& db, RequestParams& p, const char* name, httplib::Response& res) {
    const qint32 key = p.requireInt(name);
    // requireInt records a problem in p instead of returning a failure, so ok() has to be checked
    // before the key is used or looked up.
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return std::nullopt;
    }
    // A parsed key that matches no exam row is also refused here, so callers can take the first
    // row of a follow-up query on the same exam without checking for an empty result.
    if (!FindExam(db, key)) {
        ReplyFail(res, QStringLiteral("없는 문항입니다: %1").arg(key));
        return std::nullopt;
    }
    return key;
}

// The lecture members of a matched lecture; level and order come from the match.
QJsonObject LectureObject(const Row& row) {
    // Columns are read by position, so this order must match the SELECT list in
    // GetExamConnectInfo: 0 to 5 and 9 to 14 come from the lecture and its maker's name, while 6
    // to 8 and 15 come from the match row.
    return QJsonObject{
        {"lecture_key", static_cast<qint64>(AsInt(row[0]))},
        {"lecture_code", QString::fromStdString(AsText(row[1]))},
        {"lecture_type", QString::fromStdString(AsText(row[2]))},
        {"lecture_name", QString::fromStdString(AsText(row[3]))},
        {"play_seconds", static_cast<qint64>(AsInt(row[4]))},
        {"status", QString::fromStdString(AsText(row[5]))},
        {"lecture_level", QString::fromStdString(AsText(row[6]))},
        {"content_key", static_cast<qint64>(AsInt(row[7]))},
        {"content_type", QString::fromStdString(AsText(row[8]))},
        {"manager_name", QString::fromStdString(AsText(row[9]))},
        {"make_user_key", static_cast<qint64>(AsInt(row[10]))},
        {"make_user_name", QString::fromStdString(AsText(row[11]))},
        {"request_datetime", QString::fromStdString(AsText(row[12]))},
        {"update_datetime", QString::fromStdString(AsText(row[13]))},
        {"order_no", static_cast<qint64>(AsInt(row[14]))},
        {"block_order", static_cast<qint64>(AsInt(row[15]))},
    };
}

void GetExamConnectInfo(Database& db, RequestParams& p, httplib::Response& res) {
    // When pExamKey is missing or names no exam, the failure reply has already been written and
    // nothing more is done.
    const std::optional<qint64> exam = RequireExam(db, p, "pExamKey", res);
    if (!exam) {
        return;
    }
    QJsonArray parts;
    // Tags are sorted by the number after their first character, so F10 comes after F9 rather than
    // right after F1 as text order would place it.
    for (const Row& row : db.Query("SELECT part_id FROM exam_parts WHERE exam_key = ? "
                                   "ORDER BY CAST(substr(part_id, 2) AS INTEGER)",
                                   {*exam})) {
        parts.append(QJsonObject{{"part_id", QString::fromStdString(AsText(row[0]))}});
    }
    QJsonArray lectures;
    // The LEFT JOIN keeps lectures whose maker has no users row, giving an empty maker name
    // through COALESCE. Matches with block_order 11 come first, then 12, then every other value,
    // each run ordered by lecture key.
    for (const Row& row : db.Query(
             "SELECT l.lecture_key, l.lecture_code, l.lecture_type, l.lecture_name, l.play_seconds, "
             "l.status, "
             "m.lecture_level, m.content_key, m.content_type, l.manager_name, l.make_user_key, "
             "COALESCE(u.user_name, ''), l.request_datetime, l.update_datetime, l.order_no, m.block_order "
             "FROM lecture_matches m JOIN lectures l ON l.lecture_key = m.lecture_key "
             "LEFT JOIN users u ON u.user_key = l.make_user_key "
             "WHERE m.content_type = 'exam' AND m.content_key = ? "
             "ORDER BY CASE m.block_order WHEN 11 THEN 0 WHEN 12 THEN 1 ELSE 2 END, l.lecture_key",
             {*exam})) {
        lectures.append(LectureObject(row));
    }
    // Where the exam is placed: the link-exam folder's path from the top.
    QJsonArray linkExams;
    // The seed rows are the folders that hold a link exam of this exam. Each step climbs to the
    // parent and puts its name in front with ' > ', so folder B under top folder A reaches the row
    // whose parent_key is 0 as 'A > B'. The start column carries the first folder, so each link
    // exam picks its own path. The exam key is bound twice: once for the seed and once for the
    // outer WHERE.
    for (const Row& row : db.Query(
             "WITH RECURSIVE path (start, cl_key, parent_key, names) AS ("
             " SELECT c.cl_key, c.cl_key, c.parent_key, c.cl_name FROM categories c"
             " WHERE c.cl_key IN (SELECT cl_key FROM link_exams WHERE exam_key = ?)"
             " UNION ALL SELECT path.start, c.cl_key, c.parent_key, c.cl_name || ' > ' || path.names"
             " FROM categories c JOIN path ON c.cl_key = path.parent_key)"
             "SELECT (SELECT names FROM path WHERE path.start = l.cl_key AND path.parent_key = 0), l.linkexam_code, "
             "l.difficulty, COALESCE(p.pat_name, '') FROM link_exams l LEFT JOIN patterns p ON p.pat_key = l.pat_key "
             "WHERE l.exam_key = ? ORDER BY l.linkexam_key",
             {*exam, *exam})) {
        linkExams.append(QJsonObject{{"cl_path", QString::fromStdString(AsText(row[0]))},
                                     {"linkexam_code", QString::fromStdString(AsText(row[1]))},
                                     {"difficulty", QString::fromStdString(AsText(row[2]))},
                                     {"pat_name", QString::fromStdString(AsText(row[3]))}});
    }
    // Each array is sent empty, not left out, when the exam has no tags, link exams or lectures.
    ReplyOk(res, QJsonObject{{"partArray", parts}, {"linkExamArray", linkExams}, {"lectureArray", lectures}});
}

// Values the dialog's panels send ("-": none pressed). Grades are Q1 ... Q7;
// the level codes that older exams carry are kept as they are.
const QStringList& ActivityIds() {
    // Function-local statics build each list once, on first call; EditExam tests membership with
    // contains, so matching is exact and case-sensitive.
    static const QStringList ids = {"gyesan", "ihe", "chulon", "munje", "-"};
    return ids;
}
const QStringList& ContentIds() {
    static const QStringList ids = {"yonsan", "hwaglyul", "dohyung", "gyuchig", "cheugjeong",
                                    "giha",   "munja",    "hamsu",   "-"};
    return ids;
}
const QStringList& ExamLevels() {
    static const QStringList levels = {"Q1", "Q2", "Q3", "Q4", "Q5", "Q6", "Q7", "hh",
                                       "hl", "mh", "mm", "ml", "lh", "ll", "-"};
    return levels;
}

// Accepts "-", empty text, or digits 1 to 5 joined by single commas with no spaces: "3" and "1,4"
// pass, while "0", "1,,2" and "1, 2" fail. Repeats such as "2,2" also pass.
bool IsObjAnswer(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([1-5](,[1-5])*)?$"));
    return text == QLatin1String("-") || pattern.match(text).hasMatch();
}

// The tags of part_list, or a problem.
std::optional<QStringList> ReadParts(const QJsonObject& body, QString& problem) {
    const QJsonValue list = body.value(QLatin1String("part_list"));
    // A missing part_list reads as undefined rather than an array, so it fails the same way a
    // wrong type does.
    if (!list.isArray()) {
        problem = QStringLiteral("part_list 가 배열이 아닙니다.");
        return std::nullopt;
    }
    // Only F1 through F14 match; F0, F15 and f1 fail. An element that is not an object, or that
    // has no string part_id, reads as empty text and fails the pattern.
    static const QRegularExpression tag(QStringLiteral("^F([1-9]|1[0-4])$"));
    QStringList parts;
    for (const QJsonValue element : list.toArray()) {
        const QString part = element.toObject().value(QLatin1String("part_id")).toString();
        if (!tag.match(part).hasMatch()) {
            problem = QStringLiteral("알 수 없는 문제 태그입니다: %1").arg(part);
            return std::nullopt;
        }
        // Repeats are dropped and the first occurrence keeps its place, so F2, F1, F2 gives F2,
        // F1, and the inserts in EditExam never add the same pair twice.
        if (!parts.contains(part)) {
            parts << part;
        }
    }
    return parts;
}

void EditExam(Database& db, RequestParams& p, httplib::Response& res) {
    // Every field comes from the JSON body, so a body that is not a valid JSON object is refused
    // before any field is required. The generic message is used only when p holds no problem of
    // its own.
    if (!p.bodyIsJson() || !p.jsonValid()) {
        ReplyFail(res, p.ok() ? QStringLiteral("요청 본문이 JSON 객체가 아닙니다.") : p.problem());
        return;
    }
    p.requireInt("make_user_key");
    const qint32 examKey = p.requireInt("exam_key");
    const QString name = p.requireText("exam_name").trimmed();
    const QString difficulty = p.requireText("difficulty");
    const QString activity = p.requireText("activity_id");
    const QString content = p.requireText("content_id");
    const QString level = p.requireText("exam_level");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    // Either answer may be empty text.
    const QString objAnswer = p.text("obj_answer");
    const QString sbjAnswer = p.text("sbj_answer");
    // The checks run in order and stop at the first failure, so only one message is returned. The
    // name was trimmed first, so a name of only spaces counts as empty.
    QString problem;
    if (name.isEmpty()) {
        problem = QStringLiteral("문항명을 입력하세요.");
    } else if (name.size() > kMaxNameLength || HasControlCharacters(name)) {
        problem = QStringLiteral("문항명이 올바르지 않습니다.");
    } else if (!QStringList{"d1", "d2", "d3", "d4"}.contains(difficulty)) {
        problem = QStringLiteral("난이도가 올바르지 않습니다: %1").arg(difficulty);
    } else if (!IsObjAnswer(objAnswer)) {
        problem = QStringLiteral("객관식 정답이 올바르지 않습니다: %1").arg(objAnswer);
    } else if (sbjAnswer.size() > kMaxAnswerLength || HasControlCharacters(sbjAnswer, TextLines::Many)) {
        problem = QStringLiteral("주관식 정답이 올바르지 않습니다.");
    } else if (!ActivityIds().contains(activity)) {
        problem = QStringLiteral("행동 영역이 올바르지 않습니다: %1").arg(activity);
    } else if (!ContentIds().contains(content)) {
        problem = QStringLiteral("내용 영역이 올바르지 않습니다: %1").arg(content);
    } else if (!ExamLevels().contains(level)) {
        problem = QStringLiteral("문제 등급이 올바르지 않습니다: %1").arg(level);
    }
    // ReadParts runs only when the scalar fields passed, and it sets problem itself when it fails.
    // So parts holds a value exactly when problem is still empty after this line, and the
    // transaction below depends on that when it dereferences parts.
    const std::optional<QStringList> parts = problem.isEmpty() ? ReadParts(p.json(), problem) : std::nullopt;
    if (problem.isEmpty()) {
        // The existence check, the update and the tag replacement run in one transaction. Tags are
        // replaced as a whole, delete then insert, so an empty part_list clears all of the exam's
        // tags.
        db.Transaction([&] {
            if (!FindExam(db, examKey)) {
                problem = QStringLiteral("없는 문항입니다: %1").arg(examKey);
                return;
            }
            db.Exec("UPDATE exams SET exam_name = ?, difficulty = ?, obj_answer = ?, sbj_answer = ?, "
                    "activity_section_id = ?, content_section_id = ?, exam_level = ? WHERE exam_key = ?",
                    {name.toStdString(), difficulty.toStdString(), objAnswer.toStdString(),
                     sbjAnswer.toStdString(), activity.toStdString(), content.toStdString(),
                     level.toStdString(), std::int64_t{examKey}});
            db.Exec("DELETE FROM exam_parts WHERE exam_key = ?", {std::int64_t{examKey}});
            for (const QString& part : *parts) {
                db.Exec("INSERT INTO exam_parts (exam_key, part_id) VALUES (?, ?)",
                        {std::int64_t{examKey}, part.toStdString()});
            }
        });
    }
    // problem may have been set by validation, by ReadParts or inside the transaction, so this one
    // check covers all three.
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res);
}

void DelTwinsExam(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 examKey = p.requireInt("pExamKey");
    const qint32 twinsKey = p.requireInt("pTwinsKey");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    QString problem;
    db.Transaction([&] {
        // The sent twins key has to be positive and equal the exam's stored twins_key. With stored
        // key 7, pTwinsKey 7 sets it to 0, while 0 or 8 is refused and nothing changes.
        const auto rows = db.Query("SELECT twins_key FROM exams WHERE exam_key = ?", {std::int64_t{examKey}});
        if (rows.empty()) {
            problem = QStringLiteral("없는 문항입니다: %1").arg(examKey);
        } else if (twinsKey <= 0 || AsInt(rows[0][0]) != twinsKey) {
            problem = QStringLiteral("이 문항은 쌍둥이 번호 %1 에 속하지 않습니다.").arg(twinsKey);
        } else {
            db.Exec("UPDATE exams SET twins_key = 0 WHERE exam_key = ?", {std::int64_t{examKey}});
        }
    });
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res);
}

void DelMatchLecture(Database& db, RequestParams& p, httplib::Response& res) {
    // pContentKey is taken as the exam key; matches of other content types are never touched,
    // because every query here fixes content_type to 'exam'.
    const qint32 lectureKey = p.requireInt("pLectureKey");
    const qint32 examKey = p.requireInt("pContentKey");
    const QString level = p.requireText("pLectureLevel");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    QString problem;
    db.Transaction([&] {
        // Looking the match up first lets a missing match be reported as a failure, instead of the
        // delete quietly removing nothing.
        const auto rows =
            db.Query("SELECT 1 FROM lecture_matches WHERE content_type = 'exam' AND content_key = ? "
                     "AND lecture_key = ? AND lecture_level = ?",
                     {std::int64_t{examKey}, std::int64_t{lectureKey}, level.toStdString()});
        if (rows.empty()) {
            problem = QStringLiteral("문항 %1 에 연결된 강의가 아닙니다: %2").arg(examKey).arg(lectureKey);
            return;
        }
        db.Exec(
            "DELETE FROM lecture_matches WHERE content_type = 'exam' AND content_key = ? AND lecture_key = ? "
            "AND lecture_level = ?",
            {std::int64_t{examKey}, std::int64_t{lectureKey}, level.toStdString()});
        // The exam's lecture marks follow its matches.
        if (level == QLatin1String("lecdef")) {
            // base_lecture holds one lecture key, and it is cleared only while it still names the
            // removed lecture.
            db.Exec("UPDATE exams SET base_lecture = 0 WHERE exam_key = ? AND base_lecture = ?",
                    {std::int64_t{examKey}, std::int64_t{lectureKey}});
        } else if (level == QLatin1String("lecdet")) {
            // detail_lecture acts as a count; MAX with 0 keeps it from going negative, so 3
            // becomes 2 and 0 stays 0.
            db.Exec("UPDATE exams SET detail_lecture = MAX(detail_lecture - 1, 0) WHERE exam_key = ?",
                    {std::int64_t{examKey}});
        } else if (level == QLatin1String("lechint")) {
            // hint_lecture is lowered the same way; a level other than these three changes no exam
            // column.
            db.Exec("UPDATE exams SET hint_lecture = MAX(hint_lecture - 1, 0) WHERE exam_key = ?",
                    {std::int64_t{examKey}});
        }
    });
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res);
}

void GetExamSbjAnswer(Database& db, RequestParams& p, httplib::Response& res) {
    const std::optional<qint64> exam = RequireExam(db, p, "pExamKey", res);
    if (!exam) {
        return;
    }
    const auto rows = db.Query("SELECT sbj_answer FROM exams WHERE exam_key = ?", {*exam});
    // RequireExam has already found this exam, so at(0) expects the row to be there.
    ReplyOk(res, QJsonObject{{"sbj_answer", QString::fromStdString(AsText(rows.at(0)[0]))}});
}

// ---- the answer editor page ------------------------------------------------------------

QString Html(const QString& text) {
    // Escapes <, >, & and double quotes, so stored text and messages show as text rather than
    // markup, including inside attribute values.
    return text.toHtmlEscaped();
}

void ReplyPage(httplib::Response& res, int status, const QString& body) {
    // body is inserted as it is, so callers must escape any stored or sent text before passing it,
    // as ReplyPageError and ReplyAnswerPage do.
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\">"
            "<title>주관식 정답 입력</title><style>"
            "body{font-family:'Noto Sans CJK KR',sans-serif;background:#F4F6FA;color:#1F2A37;margin:0}"
            "header{background:linear-gradient(90deg,#1F3A68,#2C5597);color:#fff;padding:12px "
            "20px;font-weight:bold}"
            "main{padding:16px 20px;max-width:720px}"
            ".current{background:#fff;border:1px solid "
            "#C3CCDA;border-radius:4px;padding:8px;white-space:pre-wrap;"
            "min-height:1.5em}"
            "textarea{width:100%;box-sizing:border-box;height:12em;font-size:11pt}"
            "button{background:#2F6FD6;color:#fff;border:0;border-radius:4px;padding:6px 22px;font-size:11pt}"
            ".saved{color:#1E7B34;font-weight:bold}.error{color:#C0392B;font-weight:bold}"
            ".hint{color:#8A96A8;font-size:9pt}"
            "</style></head><body>%1</body></html>\n")
            .arg(body);
    res.status = status;
    // toStdString gives UTF-8, which matches the charset named in both the header and the meta
    // tag.
    res.set_content(page.toStdString(), "text/html; charset=utf-8");
}

void ReplyPageError(httplib::Response& res, int status, const QString& message) {
    ReplyPage(res, status,
              QStringLiteral("<header>주관식 정답 입력</header><main><p class=\"error\">%1</p></main>")
                  .arg(Html(message)));
}

// The page of one exam: its current answer and a form that saves a new one.
void ReplyAnswerPage(httplib::Response& res, qint64 examKey, const QString& stageId, const QString& answer,
                     const QString& notice) {
    // %1 is the exam key in the header and the hidden field. %3 fills both the current-answer box
    // and the textarea, so the editor opens with the saved answer. The form has no action, so it
    // posts back to this same address. The multi-argument arg fills %2, %3 and %4 in one pass, so
    // a % marker inside the answer is not replaced again.
    ReplyPage(
        res, 200,
        QStringLiteral("<header>주관식 정답 입력 - 문항 %1</header><main>%2"
                       "<h4>현재 정답</h4><div class=\"current\" id=\"currentAnswer\">%3</div>"
                       "<form method=\"post\" accept-charset=\"utf-8\">"
                       "<input type=\"hidden\" name=\"pExamKey\" value=\"%1\">"
                       "<input type=\"hidden\" name=\"pStageId\" value=\"%4\">"
                       "<h4><label for=\"sbj_answer\">새 정답</label></h4>"
                       "<textarea id=\"sbj_answer\" name=\"sbj_answer\">%3</textarea>"
                       "<p><button type=\"submit\" id=\"btnSave\">저장</button></p>"
                       "<p class=\"hint\">저장한 뒤 이 창을 닫으면 문제정보 창에 새 정답이 나타납니다.</p>"
                       "</form></main>")
            .arg(examKey)
            .arg(notice, Html(answer), Html(stageId)));
}

std::optional<qint64> PageExam(Database& db, const RequestParams& p, httplib::Response& res) {
    // An absent key or one of 0 or less gets a 400 error page, and a key that names no exam gets
    // 404; both are HTML rather than the JSON failures used by the other routes.
    const std::optional<qint64> key = p.integer("pExamKey");
    if (!key || *key <= 0) {
        ReplyPageError(res, 400, QStringLiteral("문항번호가 올바르지 않습니다."));
        return std::nullopt;
    }
    if (!FindExam(db, *key)) {
        ReplyPageError(res, 404, QStringLiteral("없는 문항입니다: %1").arg(*key));
        return std::nullopt;
    }
    return key;
}

void ShowAnswerPage(Database& db, const httplib::Request& req, httplib::Response& res) {
    // A GET carries no body; pStageId is read only to be carried into the form's hidden field.
    const RequestParams p(req, std::string());
    const std::optional<qint64> exam = PageExam(db, p, res);
    if (!exam) {
        return;
    }
    const auto rows = db.Query("SELECT sbj_answer FROM exams WHERE exam_key = ?", {*exam});
    ReplyAnswerPage(res, *exam, p.text("pStageId"), QString::fromStdString(AsText(rows.at(0)[0])), QString());
}

void SaveAnswerPage(Database& db, const httplib::Request& req, const std::string& body,
                    httplib::Response& res) {
    const RequestParams p(req, body);
    const std::optional<qint64> exam = PageExam(db, p, res);
    if (!exam) {
        return;
    }
    // Browsers send line breaks in a text area as CR LF.
    const QString answer = p.text("sbj_answer").trimmed();
    // has() is tested on its own because an absent field and an empty one both read as empty text.
    // An empty submitted answer is accepted and clears the stored answer; trimming also removes a
    // trailing line break.
    if (!p.has("sbj_answer") || answer.size() > kMaxAnswerLength ||
        HasControlCharacters(answer, TextLines::Many)) {
        ReplyPageError(res, 400, QStringLiteral("정답이 올바르지 않습니다. 다시 입력하세요."));
        return;
    }
    // The page is rebuilt from the text just saved rather than read back, with a saved notice on
    // top, and pStageId is echoed so that later saves keep it.
    db.Transaction([&] {
        db.Exec("UPDATE exams SET sbj_answer = ? WHERE exam_key = ?", {answer.toStdString(), *exam});
    });
    ReplyAnswerPage(res, *exam, p.text("pStageId"), answer,
                    QStringLiteral("<p class=\"saved\" id=\"saved\">저장되었습니다.</p>"));
}

void Register(httplib::Server& server, Database& db, const std::string& path, Handler handler) {
    // handler is copied into the lambda and db is held by reference, so the Database must outlive
    // the server; each request gets a fresh RequestParams built from the body that RegisterPost
    // passes.
    RegisterPost(
        server, path,
        [&db, handler](const httplib::Request& req, const std::string& body, httplib::Response& res) {
            RequestParams params(req, body);
            handler(db, params, res);
        });
}

} // namespace

void RegisterExamInfoRoutes(httplib::Server& server, ServerContext& context) {
    // Every JSON route shares this prefix, so the tag route becomes kApiRoot followed by
    // /contents_manage/exam_manage/exam_manage/getExamConnectInfo.json.
    const std::string base = std::string(kApiRoot) + "/contents_manage/";
    Database& db = context.db;
    const std::pair<const char*, Handler> routes[] = {
        {"exam_manage/exam_manage/getExamConnectInfo.json", GetExamConnectInfo},
        {"exam_manage/exam_manage/editExam.json", EditExam},
        {"exam_manage/exam_manage/delTwinsExam.json", DelTwinsExam},
        {"exam_manage/exam_manage/getExamSbjAnswer.json", GetExamSbjAnswer},
        {"lecture_manage/lecture_manage/delMatchLecture.json", DelMatchLecture},
    };
    for (const auto& [name, handler] : routes) {
        Register(server, db, base + name, handler);
    }
    // The page is an address, not a pattern: its dots are escaped.
    const std::string page = base + "exam_manage/exam_manage/sbjAnswerSavingEditor.page";
    std::string pattern;
    // server.Get matches its path as a regular expression, in which a bare dot matches any
    // character; after this loop, "sbjAnswerSavingEditor.page" is written with a backslash before
    // its dot.
    for (const char c : page) {
        if (c == '.') {
            pattern += '\\';
        }
        pattern += c;
    }
    server.Get(pattern, [&db](const httplib::Request& req, httplib::Response& res) {
        // Exceptions from the lookup become a 500 HTML page with the message escaped, so the
        // browser shows a page instead of nothing.
        try {
            ShowAnswerPage(db, req, res);
        } catch (const std::exception& e) {
            ReplyPageError(res, 500, QString::fromStdString(e.what()));
        }
    });
    // Saving uses the same address as the page, which is where the action-less form posts.
    RegisterPost(server, page,
                 [&db](const httplib::Request& req, const std::string& body, httplib::Response& res) {
                     SaveAnswerPage(db, req, body, res);
                 });
}

} // namespace devserver

// Content error reports: the report screen's lists (a period or the open
// reports) with the staff who process them, the hand-over of reports to
// another staff member, and the report dialog's reports of one code, their
// comments and their processing.

#include "Content.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "routes/Routes.h"

#include <QDate>
#include <QJsonArray>
#include <array>
#include <map>

namespace devserver {

namespace {

// The order matters: GetReportList counts each status at its index here and writes the counts out
// as writed_cnt through complete_cnt in the same order.
const QStringList kReportStatuses = {QStringLiteral("writed"), QStringLiteral("inprocess"),
                                     QStringLiteral("hold"), QStringLiteral("sendback"),
                                     QStringLiteral("complete")};

// Counted in UTF-16 units by CheckMemoText's text.size().
constexpr int kMaxCommentLength = 2000;
// Same unit as kMaxCommentLength; answers may be twice as long as comments.
constexpr int kMaxAnswerLength = 4000;

// Seventeen columns in the order ReportObject names them. The assignee name is '' for a report
// with no matching user, and the last column counts the report's comments. The text ends with a
// space so callers can append WHERE directly.
constexpr char kReportSelect[] =
    "SELECT r.cs_key, r.cs_type, r.solution_id, r.company_key, r.write_user_key, r.write_user_type, "
    "r.write_user_name, r.cs_datetime, r.cs_code, r.cs_options, r.cs_content, r.cs_status, r.proc_user_key, "
    "COALESCE(u.user_name, ''), r.proc_datetime, r.proc_content, "
    "(SELECT COUNT(*) FROM report_comments c WHERE c.cs_key = r.cs_key) "
    "FROM content_reports r LEFT JOIN users u ON u.user_key = r.proc_user_key ";

// Newest first.
constexpr char kReportOrder[] = " ORDER BY r.cs_datetime DESC, r.cs_key DESC";

// Integer cells become JSON numbers and other cells become text. Cells beyond the seventeen names
// are dropped.
QJsonObject ReportObject(const Row& row) {
    static const char* const kNames[] = {
        "cs_key",          "cs_type",         "solution_id",   "company_key",    "write_user_key",
        "write_user_type", "write_user_name", "cs_datetime",   "cs_code",        "cs_options",
        "cs_content",      "cs_status",       "proc_user_key", "proc_user_name", "proc_datetime",
        "proc_content",    "comment_cnt"};
    QJsonObject o;
    for (size_t i = 0; i < std::size(kNames) && i < row.size(); ++i) {
        if (std::holds_alternative<std::int64_t>(row[i])) {
            o.insert(QLatin1String(kNames[i]), static_cast<qint64>(AsInt(row[i])));
        } else {
            o.insert(QLatin1String(kNames[i]), QString::fromStdString(AsText(row[i])));
        }
    }
    return o;
}

// A comment is shown on the right when staff wrote it, on the left when the
// reporter did.
constexpr char kCommentSelect[] =
    "SELECT c.comment_key, c.user_key, c.user_name, c.comment_datetime, c.comment_content, "
    "CASE WHEN EXISTS (SELECT 1 FROM users u WHERE u.user_key = c.user_key AND u.report_staff = 1) "
    "THEN 'right' ELSE 'left' END FROM report_comments c ";

// Reads the six kCommentSelect columns by position; pos is 'right' or 'left'.
QJsonObject CommentObject(const Row& row) {
    return QJsonObject{{"comment_key", static_cast<qint64>(AsInt(row[0]))},
                       {"user_key", static_cast<qint64>(AsInt(row[1]))},
                       {"user_name", QString::fromStdString(AsText(row[2]))},
                       {"comment_datetime", QString::fromStdString(AsText(row[3]))},
                       {"comment_content", QString::fromStdString(AsText(row[4]))},
                       {"pos", QString::fromStdString(AsText(row[5]))}};
}

bool ReportExists(Database& db, qint64 key) {
    return !db.Query("SELECT 1 FROM content_reports WHERE cs_key = ?", {std::int64_t{key}}).empty();
}

// A user counts as staff only while report_staff is 1.
bool IsStaff(Database& db, qint64 user) {
    return !db.Query("SELECT 1 FROM users WHERE user_key = ? AND report_staff = 1", {std::int64_t{user}})
                .empty();
}

// The requests carry a user key and nothing that proves it: what is checked
// is that the key is one that has logged in here (at any time before).
bool HasLoggedIn(Database& db, qint64 user) {
    return !db.Query("SELECT 1 FROM users WHERE user_key = ? AND login_datetime <> ''", {std::int64_t{user}})
                .empty();
}

// The staff member the report is assigned to (0: nobody).
qint64 AssigneeOf(Database& db, qint64 report) {
    // at(0) throws std::out_of_range for an unknown report, so callers check ReportExists first.
    return AsInt(
        db.Query("SELECT proc_user_key FROM content_reports WHERE cs_key = ?", {std::int64_t{report}})
            .at(0)
            .at(0));
}

// The period of the request: "yyyy-mm-dd" texts, both days included.
bool ReadPeriod(const QJsonObject& body, QString& from, QString& until, QString& problem) {
    QDate days[2];
    const char* const names[] = {"start_date", "end_date"};
    for (int i = 0; i < 2; ++i) {
        const QJsonValue value = body.value(QLatin1String(names[i]));
        if (!value.isString()) {
            problem = QStringLiteral("필수 항목이 없습니다: %1").arg(QLatin1String(names[i]));
            return false;
        }
        // Both dates must parse strictly as yyyy-MM-dd. A missing or non-string key fails before
        // the other key is read.
        days[i] = QDate::fromString(value.toString(), QStringLiteral("yyyy-MM-dd"));
        if (!days[i].isValid()) {
            problem = QStringLiteral("날짜가 올바르지 않습니다: %1").arg(value.toString());
            return false;
        }
    }
    // Equal days are allowed and select one day.
    if (days[1] < days[0]) {
        problem = QStringLiteral("기간이 올바르지 않습니다: %1 ~ %2")
                      .arg(days[0].toString(Qt::ISODate), days[1].toString(Qt::ISODate));
        return false;
    }
    from = days[0].toString(Qt::ISODate);
    // until is the day after the end day and is used with < in GetReportList. With texts compared
    // as text, a cs_datetime starting with the end day sorts below the next day's text, so every
    // time on the end day is included.
    until = days[1].addDays(1).toString(Qt::ISODate);
    return true;
}

// Each array item must be an object whose cs_status is one of the five. An item that is not an
// object reads as an empty status and is refused. Duplicates are kept.
bool ReadStatusList(const QJsonObject& body, QStringList& statuses, QString& problem) {
    const QJsonValue list = body.value(QLatin1String("cs_status_list"));
    if (!list.isArray() || list.toArray().isEmpty()) {
        problem = QStringLiteral("상태 목록(cs_status_list)이 비어 있거나 목록이 아닙니다.");
        return false;
    }
    for (const QJsonValue& item : list.toArray()) {
        const QString status = item.toObject().value(QLatin1String("cs_status")).toString();
        if (!kReportStatuses.contains(status)) {
            problem = QStringLiteral("알 수 없는 처리 상태입니다: %1").arg(status);
            return false;
        }
        statuses << status;
    }
    return true;
}

// The reports of a period (over the day each was reported) or of the given
// statuses, newest first, and every staff member with the numbers of those
// reports they process, per status.
void GetReportList(Database& db, RequestParams& p, httplib::Response& res) {
    if (!p.jsonValid()) {
        ReplyFail(res, QStringLiteral("요청 본문이 JSON 객체가 아닙니다."));
        return;
    }
    const QJsonObject& body = p.json();
    QString problem;
    std::vector<Row> reports;
    // A period wins when either date key is present, even if a status list is also sent; both
    // dates then become required.
    if (body.contains(QLatin1String("start_date")) || body.contains(QLatin1String("end_date"))) {
        QString from;
        QString until;
        if (ReadPeriod(body, from, until, problem)) {
            reports = db.Query(std::string(kReportSelect) + "WHERE r.cs_datetime >= ? AND r.cs_datetime < ?" +
                                   kReportOrder,
                               {from.toStdString(), until.toStdString()});
        }
    } else if (body.contains(QLatin1String("cs_status_list"))) {
        QStringList statuses;
        if (ReadStatusList(body, statuses, problem)) {
            // One ? per status keeps the statuses as bound values: three statuses give "IN
            // (?,?,?)".
            std::vector<Value> params;
            QStringList marks;
            for (const QString& status : statuses) {
                params.emplace_back(status.toStdString());
                marks << QStringLiteral("?");
            }
            reports = db.Query(std::string(kReportSelect) + "WHERE r.cs_status IN (" +
                                   marks.join(QLatin1Char(',')).toStdString() + ")" + kReportOrder,
                               params);
        }
    } else {
        problem = QStringLiteral("기간(start_date, end_date)이나 상태 목록(cs_status_list)이 필요합니다.");
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }

    // Counts per assignee key, with one slot per kReportStatuses index.
    std::map<qint64, std::array<qint64, 5>> counts;
    QJsonArray reportArray;
    for (const Row& row : reports) {
        const QJsonObject report = ReportObject(row);
        const qsizetype status = kReportStatuses.indexOf(report.value("cs_status").toString());
        // The map entry is created even when the status is unknown, so that assignee is still
        // listed. A proc_user_key that is not a JSON number counts under key 0.
        auto& staffCounts = counts[report.value("proc_user_key").toInteger()];
        if (status >= 0) {
            ++staffCounts[static_cast<size_t>(status)];
        }
        reportArray.append(report);
    }
    QJsonArray staffArray;
    // Users come in key order. A user is listed when they process one of the listed reports or are
    // staff, so an assignee who is no longer staff still shows.
    for (const Row& row : db.Query("SELECT user_key, user_name, user_id FROM users ORDER BY user_key")) {
        const qint64 user = AsInt(row[0]);
        const auto found = counts.find(user);
        if (found == counts.end() && !IsStaff(db, user)) {
            continue;
        }
        // Staff with no listed reports get all-zero counts.
        const std::array<qint64, 5> n = found == counts.end() ? std::array<qint64, 5>{} : found->second;
        staffArray.append(QJsonObject{{"user_key", user},
                                      {"user_name", QString::fromStdString(AsText(row[1]))},
                                      {"user_id", QString::fromStdString(AsText(row[2]))},
                                      {"writed_cnt", n[0]},
                                      {"inprocess_cnt", n[1]},
                                      {"hold_cnt", n[2]},
                                      {"sendback_cnt", n[3]},
                                      {"complete_cnt", n[4]}});
    }
    ReplyOk(res, QJsonObject{{"procUserArray", staffArray}, {"contentReportArray", reportArray}});
}

// Hands the reports over to another staff member. The request names no
// sender; the program hands over only reports of its own user's cart, so
// the reports must all be assigned to one staff member who has logged in.
void DelegateReports(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 staff = p.requireInt("proc_user_key");
    if (Refused(p, res)) {
        return;
    }
    Change(db, res, [&](QString& problem, QJsonValue&) {
        if (!IsStaff(db, staff)) {
            problem = QStringLiteral("신고를 처리하는 담당자가 아닙니다: %1").arg(staff);
            return;
        }
        // The key list is read inside Change, so a bad list is refused through the same problem as
        // the other checks.
        const std::optional<std::vector<qint32>> keys = ReadKeyList(p.json(), "cs_list", "cs_key", &problem);
        if (!keys) {
            return;
        }
        // Existence is checked for every key first, because AssigneeOf throws on an unknown
        // report.
        for (const qint32 key : *keys) {
            if (!ReportExists(db, key)) {
                problem = QStringLiteral("없는 신고입니다: %1").arg(key);
                return;
            }
        }
        // The first report fixes the owner. Any report with another assignee refuses the whole
        // hand-over: one report of staff 3 among reports of staff 5 means none move.
        const qint64 owner = AssigneeOf(db, keys->front());
        for (const qint32 key : *keys) {
            if (AssigneeOf(db, key) != owner) {
                problem = QStringLiteral("한 담당자에게 배정된 신고만 함께 넘길 수 있습니다: %1").arg(key);
                return;
            }
        }
        // An owner of 0 (unassigned) fails here unless user 0 is a staff member who has logged in.
        if (!IsStaff(db, owner) || !HasLoggedIn(db, owner)) {
            problem =
                QStringLiteral("로그인한 담당자에게 배정된 신고만 넘길 수 있습니다: %1").arg(keys->front());
            return;
        }
        // Only the assignee changes; status and answer stay as they were.
        for (const qint32 key : *keys) {
            db.Exec("UPDATE content_reports SET proc_user_key = ? WHERE cs_key = ?",
                    {std::int64_t{staff}, std::int64_t{key}});
        }
    });
}

// Every report about the same content (the same code), oldest first, with
// the number of its comments.
void GetReportsOfCode(Database& db, RequestParams& p, httplib::Response& res) {
    const QString code = p.requireText("pCsCode").trimmed();
    if (Refused(p, res)) {
        return;
    }
    // Checked after trimming, so a code of only spaces is refused.
    if (code.isEmpty()) {
        ReplyFail(res, QStringLiteral("CS 코드가 비어 있습니다."));
        return;
    }
    // Oldest first, unlike the report lists, which are newest first.
    const auto rows =
        db.Query(std::string(kReportSelect) + "WHERE r.cs_code = ? ORDER BY r.cs_datetime, r.cs_key",
                 {code.toStdString()});
    if (rows.empty()) {
        ReplyFail(res, QStringLiteral("그 코드의 신고가 없습니다: %1").arg(code));
        return;
    }
    QJsonArray reports;
    for (const Row& row : rows) {
        reports.append(ReportObject(row));
    }
    ReplyOk(res, QJsonObject{{"contentReportArray", reports}});
}

// Reads pCsKey, checks it and looks the report up. On any failure the reply is already written,
// and nullopt tells the caller to return at once.
std::optional<qint32> RequireReport(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 key = p.requireInt("pCsKey");
    if (Refused(p, res)) {
        return std::nullopt;
    }
    if (!ReportExists(db, key)) {
        ReplyFail(res, QStringLiteral("없는 신고입니다: %1").arg(key));
        return std::nullopt;
    }
    return key;
}

// The report's comments in the order they were written.
void GetComments(Database& db, RequestParams& p, httplib::Response& res) {
    const std::optional<qint32> report = RequireReport(db, p, res);
    if (!report) {
        return;
    }
    QJsonArray comments;
    // comment_key breaks ties between comments with the same datetime.
    for (const Row& row : db.Query(std::string(kCommentSelect) +
                                       "WHERE c.cs_key = ? ORDER BY c.comment_datetime, c.comment_key",
                                   {std::int64_t{*report}})) {
        comments.append(CommentObject(row));
    }
    ReplyOk(res, comments);
}

// A text the dialog sends from a memo: lines joined, not empty, of a length
// the screen can show and without invisible characters.
bool CheckMemoText(const QString& text, int maxLength, bool mayBeEmpty, QString& problem) {
    // Checks stop at the first problem: emptiness (whitespace alone counts as empty), then length,
    // then characters. The text itself is kept untrimmed.
    if (!mayBeEmpty && text.trimmed().isEmpty()) {
        problem = QStringLiteral("내용이 비어 있습니다.");
    } else if (text.size() > maxLength) {
        problem = QStringLiteral("내용이 너무 깁니다 (최대 %1자).").arg(maxLength);
    } else if (HasControlCharacters(text, TextLines::Many)) {
        problem = QStringLiteral("내용에 쓸 수 없는 문자가 있습니다.");
    }
    return problem.isEmpty();
}

void AddComment(Database& db, RequestParams& p, httplib::Response& res) {
    const std::optional<qint32> report = RequireReport(db, p, res);
    if (!report) {
        return;
    }
    // Read after RequireReport has passed its own Refused check, so Refused is asked again for
    // these two parameters.
    const qint32 user = p.requireInt("pUserKey");
    const QString text = p.requireText("pComment");
    if (Refused(p, res)) {
        return;
    }
    QString problem;
    if (!CheckMemoText(text, kMaxCommentLength, false, problem)) {
        ReplyFail(res, problem);
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue& value) {
        // The author's name is copied from users into the comment row at write time.
        const auto users = db.Query("SELECT user_name FROM users WHERE user_key = ?", {std::int64_t{user}});
        if (users.empty()) {
            why = QStringLiteral("없는 사용자입니다: %1").arg(user);
            return;
        }
        if (!HasLoggedIn(db, user)) {
            why = QStringLiteral("로그인한 사용자만 댓글을 남길 수 있습니다: %1").arg(user);
            return;
        }
        db.Exec(
            "INSERT INTO report_comments (cs_key, user_key, user_name, comment_datetime, comment_content) "
            "VALUES (?, ?, ?, ?, ?)",
            {std::int64_t{*report}, std::int64_t{user}, AsText(users[0][0]), NowText(), text.toStdString()});
        // Read back through kCommentSelect so the reply has the same fields as GetComments, pos
        // included.
        value = CommentObject(
            db.Query(std::string(kCommentSelect) + "WHERE c.comment_key = ?", {db.LastInsertId()}).at(0));
    });
}

// The staff member's answer and the report's new status, for a report
// assigned to that member. The answer is kept as it came: the dialog joins
// its lines with the six characters "#13#10". Answers to one report replace
// each other: the last one stays.
void ProcessReport(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 user = p.requireInt("pUserKey");
    const qint32 report = p.requireInt("pCsKey");
    const QString status = p.requireText("pCsStatus");
    const QString answer = p.requireText("pProcContent");
    if (Refused(p, res)) {
        return;
    }
    QString problem;
    // Exact match, with no trimming.
    if (!kReportStatuses.contains(status)) {
        ReplyFail(res, QStringLiteral("알 수 없는 처리 상태입니다: %1").arg(status));
        return;
    }
    // The answer may be empty, unlike a comment.
    if (!CheckMemoText(answer, kMaxAnswerLength, true, problem)) {
        ReplyFail(res, problem);
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue&) {
        // The three checks run in this order, so a non-staff user is refused before the report is
        // even looked up.
        if (!IsStaff(db, user)) {
            why = QStringLiteral("신고를 처리하는 담당자가 아닙니다: %1").arg(user);
            return;
        }
        if (!ReportExists(db, report)) {
            why = QStringLiteral("없는 신고입니다: %1").arg(report);
            return;
        }
        // Only the assignee may process a report. A report assigned to nobody (0) or to another
        // staff member is refused.
        if (AssigneeOf(db, report) != user) {
            why = QStringLiteral("나에게 배정된 CS가 아닙니다: %1").arg(report);
            return;
        }
        // proc_user_key is set to the user, who already equals the assignee. proc_datetime becomes
        // the time of this answer, overwriting any earlier answer and time.
        db.Exec("UPDATE content_reports SET cs_status = ?, proc_content = ?, proc_user_key = ?, "
                "proc_datetime = ? "
                "WHERE cs_key = ?",
                {status.toStdString(), answer.toStdString(), std::int64_t{user}, NowText(),
                 std::int64_t{report}});
    });
}

} // namespace

void RegisterReportRoutes(httplib::Server& server, ServerContext& context) {
    const std::string reports = std::string(kApiRoot) + "/contents_manage/report_center/content_report/";
    Database& db = context.db;
    // post captures server, reports and db by reference and is used only during registration. Each
    // route lambda copies the handler pointer and keeps a reference to db.
    const auto post = [&](const char* name, void (*handler)(Database&, RequestParams&, httplib::Response&)) {
        RegisterParamsPost(
            server, reports + name,
            [&db, handler](RequestParams& params, httplib::Response& res) { handler(db, params, res); });
    };
    post("getHOContentsReportList.json", GetReportList);
    post("delegateHOContentsReportList.json", DelegateReports);
    post("getHOContentsReportInfo.json", GetReportsOfCode);
    post("getHOCsCommentList.json", GetComments);
    post("addHOCsComment.json", AddComment);
    post("updateHOContentsReportInfo.json", ProcessReport);
}

} // namespace devserver

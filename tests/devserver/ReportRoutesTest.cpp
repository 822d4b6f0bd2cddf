/*
 * Drives the content-report routes of the development server over its API: listing by open
 * statuses or by period, looking reports up by code, listing and adding comments, answering
 * reports and handing them to another staff member. The fixture wraps each route and reads the
 * harness database directly, so replies are checked against SQL counts and seeded demo constants.
 * Tests that change data log the acting user in first. Tests of refusals record the affected rows
 * or counts beforehand and compare afterwards. A last test reuses a data folder across two servers
 * to show that changes and logins persist.
 */
#include "ApiCalls.h"
#include "Seed.h"
#include "platform/Clock.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Every report route is this prefix plus its own name, such as getHOContentsReportList.json.
const QString kReports = u"/application/ruzozuvaz_member/contents_manage/report_center/content_report/"_s;

// The position of a status here is its index into the counts of ExpectCountsOfTheList, and each
// name plus "_cnt" names a staff entry's count, so adding a status means widening that five-slot
// array as well.
const QStringList kStatuses = {u"writed"_s, u"inprocess"_s, u"hold"_s, u"sendback"_s, u"complete"_s};
// The kinds that may make up cs_options, whose value joins several kinds with dots, as in
// "exerr.typerr".
const QStringList kKinds = {u"lecerr"_s, u"exerr"_s,  u"anserr"_s, u"typerr"_s, u"unierr"_s,
                            u"paterr"_s, u"diferr"_s, u"duerr"_s,  u"corerr"_s, u"etcerr"_s};

// Form routes take keys as text.
QString N(qint64 value) {
    return QString::number(value);
}

// The open statuses are the first three of kStatuses; the body is
// {"cs_status_list":[{"cs_status":"writed"},{"cs_status":"inprocess"},{"cs_status":"hold"}]}.
QJsonObject OpenReportsRequest() {
    QJsonArray statuses;
    for (const char* status : {"writed", "inprocess", "hold"}) {
        statuses.append(QJsonObject{{"cs_status", QLatin1String(status)}});
    }
    return {{"cs_status_list", statuses}};
}

// Dates go as yyyy-MM-dd, and the SQL checks below include both ends.
QJsonObject PeriodRequest(const QDate& from, const QDate& until) {
    return {{"start_date", from.toString(Qt::ISODate)}, {"end_date", until.toString(Qt::ISODate)}};
}

class ReportRoutes : public ::testing::Test {
protected:
    // Posts a JSON list request, expects success and returns the "value" object, which carries
    // both contentReportArray and procUserArray.
    QJsonObject List(const QJsonObject& request) {
        const QJsonObject reply = api.Json(kReports + u"getHOContentsReportList.json"_s, request);
        EXPECT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        return reply.value("value").toObject();
    }
    static QJsonArray Reports(const QJsonObject& list) { return list.value("contentReportArray").toArray(); }
    // Reports of the list assigned to one staff member, in list order.
    static QList<QJsonObject> ReportsOf(const QJsonObject& list, qint64 staff) {
        QList<QJsonObject> found;
        for (const QJsonValue& value : Reports(list)) {
            if (value.toObject().value("proc_user_key").toInteger() == staff) {
                found << value.toObject();
            }
        }
        return found;
    }
    // An absent staff member yields an empty object, whose counts then read as 0.
    static QJsonObject StaffEntry(const QJsonObject& list, qint64 staff) {
        for (const QJsonValue& value : list.value("procUserArray").toArray()) {
            if (value.toObject().value("user_key").toInteger() == staff) {
                return value.toObject();
            }
        }
        return {};
    }
    // The info route looks reports up by code, not key, so the code is read from the database
    // first. Several reports can share a code, so the matching cs_key is picked out; an empty
    // object means the route did not return it.
    QJsonObject Report(qint64 key) {
        const std::string code = devserver::AsText(harness.server().db().Query(
            "SELECT cs_code FROM content_reports WHERE cs_key = ?", {std::int64_t{key}})[0][0]);
        const QJsonObject reply = api.Form(kReports + u"getHOContentsReportInfo.json"_s,
                                           {{"pCsCode", QString::fromStdString(code)}});
        for (const QJsonValue& value :
             reply.value("value").toObject().value("contentReportArray").toArray()) {
            if (value.toObject().value("cs_key").toInteger() == key) {
                return value.toObject();
            }
        }
        return {};
    }
    QJsonArray Comments(qint64 report) {
        const QJsonObject reply = api.Form(kReports + u"getHOCsCommentList.json"_s, {{"pCsKey", N(report)}});
        EXPECT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        return Values(reply);
    }
    // First column of the first row as an integer; at() throws when the query returns no row.
    qint64 Scalar(const std::string& sql, const std::vector<devserver::Value>& params = {}) {
        return devserver::AsInt(harness.server().db().Query(sql, params).at(0).at(0));
    }
    // A report of the staff member in the status.
    qint64 ReportIn(qint64 staff, const char* status) {
        // The lowest key gives every test the same report on a freshly seeded server.
        return Scalar("SELECT MIN(cs_key) FROM content_reports WHERE proc_user_key = ? AND cs_status = ?",
                      {std::int64_t{staff}, std::string(status)});
    }

    TDevServerHarness harness;
    TApiCaller api{harness};
};

// Every staff entry counts the reports of the list it came with.
void ExpectCountsOfTheList(const QJsonObject& list) {
    // Keyed by staff, one count per position in kStatuses; reading a staff member who has no
    // report default-inserts zeros, so such an entry must show all counts as 0.
    std::map<qint64, std::array<qint64, 5>> counted;
    for (const QJsonValue& value : list.value("contentReportArray").toArray()) {
        const QJsonObject report = value.toObject();
        const qsizetype status = kStatuses.indexOf(report.value("cs_status").toString());
        // An ASSERT in this void helper ends only the helper, and the test goes on.
        ASSERT_GE(status, 0);
        ++counted[report.value("proc_user_key").toInteger()][static_cast<size_t>(status)];
    }
    QSet<qint64> staff;
    for (const QJsonValue& value : list.value("procUserArray").toArray()) {
        const QJsonObject entry = value.toObject();
        const qint64 key = entry.value("user_key").toInteger();
        staff << key;
        SCOPED_TRACE(key);
        EXPECT_FALSE(entry.value("user_name").toString().isEmpty());
        EXPECT_FALSE(entry.value("user_id").toString().isEmpty());
        for (qsizetype s = 0; s < kStatuses.size(); ++s) {
            // For example "hold_cnt" is compared with counted[key][2].
            EXPECT_EQ(entry.value(kStatuses[s] + u"_cnt"_s).toInteger(), counted[key][static_cast<size_t>(s)])
                << kStatuses[s].toStdString();
        }
    }
    // The staff list must be exactly the demo user plus the seeded report staff, whether or not
    // each has a report in this list.
    QSet<qint64> expected{devserver::kDemoUserKey};
    for (const int key : devserver::kDemoReportStaffKeys) {
        expected << key;
    }
    EXPECT_EQ(staff, expected);
}

} // namespace

TEST_F(ReportRoutes, TheOpenReportsListTheDemoUsersThreePagesWithTheStaffsCounts) {
    const QJsonObject open = List(OpenReportsRequest());
    ExpectCountsOfTheList(open);
    // The list must hold every open report in the database, none dropped and none from other
    // statuses.
    EXPECT_EQ(
        Reports(open).size(),
        Scalar("SELECT COUNT(*) FROM content_reports WHERE cs_status IN ('writed', 'inprocess', 'hold')"));
    EXPECT_EQ(ReportsOf(open, devserver::kDemoUserKey).size(), devserver::kDemoOpenReportsOfDemoUser);
    // "9999" sorts after any date text starting with a year, so the first report passes; the
    // datetimes share one format, so text order is time order.
    QString previous = u"9999"_s;
    for (const QJsonValue& value : Reports(open)) {
        const QJsonObject report = value.toObject();
        SCOPED_TRACE(QJsonDocument(report).toJson().toStdString());
        EXPECT_TRUE(QStringList({u"writed"_s, u"inprocess"_s, u"hold"_s})
                        .contains(report.value("cs_status").toString()));
        for (const char* member :
             {"cs_key", "company_key", "write_user_key", "proc_user_key", "comment_cnt"}) {
            EXPECT_TRUE(report.value(member).isDouble()) << member;
        }
        for (const char* member :
             {"cs_type", "solution_id", "write_user_type", "write_user_name", "cs_datetime", "cs_code",
              "cs_content", "proc_user_name", "proc_datetime", "proc_content"}) {
            EXPECT_TRUE(report.value(member).isString()) << member;
        }
        // Splitting on dots gives one part per kind; an empty cs_options would give one empty part
        // and fail, since kKinds has no empty entry.
        for (const QString& kind : report.value("cs_options").toString().split(u'.')) {
            EXPECT_TRUE(kKinds.contains(kind)) << kind.toStdString();
        }
        // Newest first.
        EXPECT_LE(report.value("cs_datetime").toString(), previous);
        previous = report.value("cs_datetime").toString();
    }

    // Over the whole demo, every staff member has reports in every status.
    const QDate today = Clock::Today();
    // Four years back to today covers the whole demo, as the count against kDemoReportCount
    // confirms.
    const QJsonObject all = List(PeriodRequest(today.addYears(-4), today));
    EXPECT_EQ(Reports(all).size(), devserver::kDemoReportCount);
    ExpectCountsOfTheList(all);
    for (const QJsonValue& value : all.value("procUserArray").toArray()) {
        for (const QString& status : kStatuses) {
            EXPECT_GT(value.toObject().value(status + u"_cnt"_s).toInteger(), 0)
                << value.toObject().value("user_key").toInteger() << " " << status.toStdString();
        }
    }
    // Makes sure the seed holds a report with two kinds, so the split above meets a dot.
    EXPECT_GT(Scalar("SELECT COUNT(*) FROM content_reports WHERE cs_options = 'exerr.typerr'"), 0);
}

TEST_F(ReportRoutes, APeriodListsTheReportsOfItsDaysBothEndsIncluded) {
    const QDate today = Clock::Today();
    qsizetype previous = 0;
    // Each wider window must list strictly more reports than the last, and exactly the database's
    // count for the same dates.
    for (const int months : {1, 3, 6}) {
        SCOPED_TRACE(months);
        const QDate from = today.addMonths(-months);
        const QJsonObject list = List(PeriodRequest(from, today));
        ExpectCountsOfTheList(list);
        EXPECT_GT(Reports(list).size(), previous);
        previous = Reports(list).size();
        EXPECT_EQ(
            previous,
            Scalar("SELECT COUNT(*) FROM content_reports WHERE date(cs_datetime) BETWEEN ? AND ?",
                   {from.toString(Qt::ISODate).toStdString(), today.toString(Qt::ISODate).toStdString()}));
    }
    // One day: the reports of that day.
    const QDate day = QDate::fromString(QString::fromStdString(devserver::AsText(harness.server().db().Query(
                                            "SELECT date(MIN(cs_datetime)) FROM content_reports")[0][0])),
                                        Qt::ISODate);
    // A period of one day, set to the earliest report's date, so that day is known to have
    // reports.
    const QJsonArray ofDay = Reports(List(PeriodRequest(day, day)));
    ASSERT_FALSE(ofDay.isEmpty());
    for (const QJsonValue& value : ofDay) {
        EXPECT_TRUE(value.toObject().value("cs_datetime").toString().startsWith(day.toString(Qt::ISODate)));
    }
    // No report is older than the earliest one, so the three days before it list nothing.
    EXPECT_TRUE(Reports(List(PeriodRequest(day.addDays(-3), day.addDays(-1)))).isEmpty());
}

// Every report under the shared code belongs to the demo user and has a comment count equal to its
// rows in report_comments.
TEST_F(ReportRoutes, ReportsOfOneCodeComeFromSeveralReportersWithTheirCommentCounts) {
    const QJsonObject reply = api.Form(kReports + u"getHOContentsReportInfo.json"_s,
                                       {{"pCsCode", QString::fromLatin1(devserver::kDemoSharedReportCode)}});
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    const QJsonArray reports = reply.value("value").toObject().value("contentReportArray").toArray();
    ASSERT_EQ(reports.size(), devserver::kDemoSharedReportCodeCount);
    QSet<QString> types, names;
    for (const QJsonValue& value : reports) {
        const QJsonObject report = value.toObject();
        EXPECT_EQ(report.value("cs_code").toString(), QLatin1String(devserver::kDemoSharedReportCode));
        EXPECT_EQ(report.value("proc_user_key").toInteger(), devserver::kDemoUserKey);
        EXPECT_EQ(report.value("comment_cnt").toInteger(),
                  Scalar("SELECT COUNT(*) FROM report_comments WHERE cs_key = ?",
                         {std::int64_t{report.value("cs_key").toInteger()}}));
        types << report.value("write_user_type").toString();
        names << report.value("write_user_name").toString();
    }
    // At least three kinds of writer, and as many distinct writer names as reports, so each report
    // comes from a different reporter.
    EXPECT_GE(types.size(), 3);
    EXPECT_EQ(names.size(), devserver::kDemoSharedReportCodeCount);
    EXPECT_EQ(Report(devserver::kDemoCommentedReport).value("comment_cnt").toInteger(),
              Comments(devserver::kDemoCommentedReport).size());
}

TEST_F(ReportRoutes, CommentsOfStaffShowOnTheRightAndTheReportersOnTheLeft) {
    const qint64 report = devserver::kDemoCommentedReport;
    const qint64 reporter =
        Scalar("SELECT write_user_key FROM content_reports WHERE cs_key = ?", {std::int64_t{report}});
    const QJsonArray before = Comments(report);
    QSet<QString> sides;
    for (const QJsonValue& value : before) {
        const QJsonObject comment = value.toObject();
        // A comment is on the left when its author wrote the report, and on the right otherwise;
        // the demo report must already have both.
        const bool byReporter = comment.value("user_key").toInteger() == reporter;
        EXPECT_EQ(comment.value("pos").toString(), byReporter ? "left" : "right");
        EXPECT_FALSE(comment.value("user_name").toString().isEmpty());
        EXPECT_FALSE(comment.value("comment_datetime").toString().isEmpty());
        EXPECT_FALSE(comment.value("comment_content").toString().isEmpty());
        sides << comment.value("pos").toString();
    }
    EXPECT_EQ(sides, (QSet<QString>{u"left"_s, u"right"_s}));

    const QString text = u"확인했습니다.\r\n다음 주에 고칩니다."_s;
    // Adding a comment needs a logged-in user.
    ASSERT_TRUE(LogIn(harness, devserver::kDemoUserKey));
    const QJsonObject added =
        api.Form(kReports + u"addHOCsComment.json"_s,
                 {{"pCsKey", N(report)}, {"pUserKey", N(devserver::kDemoUserKey)}, {"pComment", text}});
    ASSERT_TRUE(IsOk(added)) << FailMsg(added).toStdString();
    const QJsonObject comment = added.value("value").toObject();
    // The text comes back exactly as sent, line break included.
    EXPECT_EQ(comment.value("comment_content").toString(), text);
    EXPECT_EQ(comment.value("user_name").toString(), QString::fromUtf8(devserver::kDemoUserName));
    EXPECT_EQ(comment.value("pos").toString(), "right");
    EXPECT_TRUE(
        comment.value("comment_datetime").toString().startsWith(Clock::Today().toString(Qt::ISODate)));
    const QJsonArray after = Comments(report);
    ASSERT_EQ(after.size(), before.size() + 1);
    // The new comment is appended last and matches what the add route returned, and the report's
    // comment count follows.
    EXPECT_EQ(after.last().toObject(), comment);
    EXPECT_EQ(Report(report).value("comment_cnt").toInteger(), after.size());
}

TEST_F(ReportRoutes, ProcessingKeepsTheAnswerAsItCameAndHandOverMovesReports) {
    ASSERT_TRUE(LogIn(harness, devserver::kDemoUserKey));
    const qint64 report = ReportIn(devserver::kDemoUserKey, "writed");
    // The #13#10 marks must be kept as sent, not turned into a line break.
    const QString answer =
        u"해당 오류로 인해 불편을 드려 죄송합니다.#13#10클릭한 라디오버튼으로 신고를 처리하였습니다."_s;
    const QJsonObject processed =
        api.Form(kReports + u"updateHOContentsReportInfo.json"_s, {{"pUserKey", N(devserver::kDemoUserKey)},
                                                                   {"pCsKey", N(report)},
                                                                   {"pCsStatus", u"complete"_s},
                                                                   {"pProcContent", answer}});
    ASSERT_TRUE(IsOk(processed)) << FailMsg(processed).toStdString();
    const QJsonObject shown = Report(report);
    EXPECT_EQ(shown.value("cs_status").toString(), "complete");
    EXPECT_EQ(shown.value("proc_content").toString(), answer);
    EXPECT_EQ(shown.value("proc_user_key").toInteger(), devserver::kDemoUserKey);
    EXPECT_EQ(shown.value("proc_user_name").toString(), QString::fromUtf8(devserver::kDemoUserName));
    EXPECT_TRUE(shown.value("proc_datetime").toString().startsWith(Clock::Today().toString(Qt::ISODate)));

    // Two of the demo user's other open reports go to another staff member.
    const qint64 to = devserver::kDemoReportStaffKeys[0];
    // The answered report is complete, no longer open, so mine holds only other open reports; the
    // test needs at least two of them.
    const QList<QJsonObject> mine = ReportsOf(List(OpenReportsRequest()), devserver::kDemoUserKey);
    const qint64 first = mine[0].value("cs_key").toInteger();
    const qint64 second = mine[1].value("cs_key").toInteger();
    // The receiving member's counts are read before the hand-over so the change can be measured.
    const QJsonObject theirsBefore = StaffEntry(List(OpenReportsRequest()), to);
    const QJsonObject handed =
        api.Json(kReports + u"delegateHOContentsReportList.json"_s,
                 {{"proc_user_key", to}, {"cs_list", KeyObjects("cs_key", {first, second})}});
    ASSERT_TRUE(IsOk(handed)) << FailMsg(handed).toStdString();
    const QJsonObject open = List(OpenReportsRequest());
    ExpectCountsOfTheList(open);
    // One was answered as complete, two were handed over.
    EXPECT_EQ(ReportsOf(open, devserver::kDemoUserKey).size(), devserver::kDemoOpenReportsOfDemoUser - 3);
    qint64 moved = 0;
    for (const QString& status : kStatuses) {
        // Summed over all statuses, the receiver's counts grow by exactly the two reports handed
        // over.
        moved += StaffEntry(open, to).value(status + u"_cnt"_s).toInteger() -
                 theirsBefore.value(status + u"_cnt"_s).toInteger();
    }
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(Report(first).value("proc_user_key").toInteger(), to);
}

TEST_F(ReportRoutes, RefusesWhatItCannotTakeAndChangesNothing) {
    const qint64 report = ReportIn(devserver::kDemoUserKey, "writed");
    // Every refusal below is followed by a comparison with this snapshot.
    const QJsonObject before = Report(report);
    const qint64 maker = devserver::kDemoMakerKeys[0]; // makes lectures, processes no reports
    const struct {
        const char* what;
        QJsonObject body;
    } lists[] = {
        {"neither a period nor statuses", {}},
        {"a day that does not exist", {{"start_date", "2025-02-30"}, {"end_date", "2025-03-01"}}},
        {"an end before the start", {{"start_date", "2025-03-01"}, {"end_date", "2025-02-01"}}},
        {"no end", {{"start_date", "2025-03-01"}}},
        {"no statuses", {{"cs_status_list", QJsonArray()}}},
        {"an unknown status", {{"cs_status_list", QJsonArray{QJsonObject{{"cs_status", "done"}}}}}},
    };
    for (const auto& c : lists) {
        // Period and status lists refused: missing or invalid dates, an end before its start, no
        // statuses and unknown statuses.
        EXPECT_TRUE(IsRefused(api.Json(kReports + u"getHOContentsReportList.json"_s, c.body))) << c.what;
    }
    const struct {
        const char* what;
        QJsonObject body;
    } handOvers[] = {
        {"to someone who processes no reports",
         {{"proc_user_key", maker}, {"cs_list", KeyObjects("cs_key", {report})}}},
        {"an unknown report", {{"proc_user_key", 21}, {"cs_list", KeyObjects("cs_key", {report, 999999})}}},
        {"no reports", {{"proc_user_key", 21}, {"cs_list", QJsonArray()}}},
    };
    for (const auto& c : handOvers) {
        EXPECT_TRUE(IsRefused(api.Json(kReports + u"delegateHOContentsReportList.json"_s, c.body))) << c.what;
    }
    // Form values reused by the comment and answer cases below.
    const QString r = N(report);
    const QString me = N(devserver::kDemoUserKey);
    const struct {
        const char* what;
        const char* address;
        QList<std::pair<QString, QString>> fields;
    } forms[] = {
        {"a list sent as a form", "getHOContentsReportList.json", {{"start_date", u"2025-01-01"_s}}},
        {"an empty code", "getHOContentsReportInfo.json", {{"pCsCode", u" "_s}}},
        {"an unknown code", "getHOContentsReportInfo.json", {{"pCsCode", u"N99999999"_s}}},
        {"comments of an unknown report", "getHOCsCommentList.json", {{"pCsKey", u"999999"_s}}},
        {"an empty comment",
         "addHOCsComment.json",
         {{"pCsKey", r}, {"pUserKey", me}, {"pComment", u"\r\n "_s}}},
        {"a comment with a control character",
         "addHOCsComment.json",
         {{"pCsKey", r}, {"pUserKey", me}, {"pComment", u"a\u0001b"_s}}},
        {"a comment too long",
         "addHOCsComment.json",
         {{"pCsKey", r}, {"pUserKey", me}, {"pComment", QString(2001, u'가')}}},
        {"a comment of an unknown user",
         "addHOCsComment.json",
         {{"pCsKey", r}, {"pUserKey", u"999"_s}, {"pComment", u"글"_s}}},
        {"a comment on an unknown report",
         "addHOCsComment.json",
         {{"pCsKey", u"999999"_s}, {"pUserKey", me}, {"pComment", u"글"_s}}},
        {"an unknown status",
         "updateHOContentsReportInfo.json",
         {{"pUserKey", me}, {"pCsKey", r}, {"pCsStatus", u"done"_s}, {"pProcContent", u"답"_s}}},
        {"processed by someone who processes no reports",
         "updateHOContentsReportInfo.json",
         {{"pUserKey", N(maker)}, {"pCsKey", r}, {"pCsStatus", u"complete"_s}, {"pProcContent", u"답"_s}}},
        {"an unknown report processed",
         "updateHOContentsReportInfo.json",
         {{"pUserKey", me},
          {"pCsKey", u"999999"_s},
          {"pCsStatus", u"complete"_s},
          {"pProcContent", u"답"_s}}},
        {"an answer with an invisible character",
         "updateHOContentsReportInfo.json",
         {{"pUserKey", me}, {"pCsKey", r}, {"pCsStatus", u"complete"_s}, {"pProcContent", u"답\u202E"_s}}},
        {"no answer",
         "updateHOContentsReportInfo.json",
         {{"pUserKey", me}, {"pCsKey", r}, {"pCsStatus", u"complete"_s}}},
    };
    for (const auto& c : forms) {
        // Each case goes to its own route as a form; the list route expects JSON, so the first
        // case is refused by the way it is sent.
        EXPECT_TRUE(IsRefused(api.Form(kReports + QLatin1String(c.address), c.fields))) << c.what;
    }
    // None of the refused calls changed the report.
    EXPECT_EQ(Report(report), before);
}

// The requests name a user key and nothing proves it: a report is answered
// only with the key of the staff member it is assigned to, handed over only
// with reports of one staff member who has logged in, and a comment is kept
// only for a user who has logged in.
TEST_F(ReportRoutes, ReportsAreAnsweredAndHandedOverOnlyForTheirStaffAndCommentsNeedALogin) {
    // Both me and the colleague log in, so refusals of their requests come from the assignment
    // rule, not from a missing login.
    const qint64 me = devserver::kDemoUserKey;
    const qint64 colleague = devserver::kDemoReportStaffKeys[0];
    const qint64 absent = devserver::kDemoReportStaffKeys[1]; // never logs in here
    ASSERT_TRUE(LogIn(harness, me));
    ASSERT_TRUE(LogIn(harness, colleague));
    const qint64 mine = ReportIn(me, "writed");
    const qint64 theirs = ReportIn(colleague, "writed");
    const qint64 absents = ReportIn(absent, "writed");
    const QJsonObject before[] = {Report(mine), Report(theirs), Report(absents)};
    const qint64 comments = Scalar("SELECT COUNT(*) FROM report_comments");

    // Builds the form that answers a report as complete in the name of the given user.
    const auto answer = [](qint64 user, qint64 report) {
        return QList<std::pair<QString, QString>>{{"pUserKey", N(user)},
                                                  {"pCsKey", N(report)},
                                                  {"pCsStatus", u"complete"_s},
                                                  {"pProcContent", u"답"_s}};
    };
    const struct {
        const char* what;
        const char* address;
        QList<std::pair<QString, QString>> fields;
        QString refusal;
    } forms[] = {
        {"my answer to a colleague's report", "updateHOContentsReportInfo.json", answer(me, theirs),
         u"나에게 배정된 CS가 아닙니다: %1"_s.arg(theirs)},
        {"a colleague's answer to my report", "updateHOContentsReportInfo.json", answer(colleague, mine),
         u"나에게 배정된 CS가 아닙니다: %1"_s.arg(mine)},
        {"a comment of a user who never logged in",
         "addHOCsComment.json",
         {{"pCsKey", N(absents)}, {"pUserKey", N(absent)}, {"pComment", u"글"_s}},
         u"로그인한 사용자만 댓글을 남길 수 있습니다: %1"_s.arg(absent)},
    };
    for (const auto& c : forms) {
        // The exact refusal text is compared, and it names the key that caused it.
        EXPECT_EQ(FailMsg(api.Form(kReports + QLatin1String(c.address), c.fields)), c.refusal) << c.what;
    }
    const struct {
        const char* what;
        QJsonArray reports;
        QString refusal;
    } handOvers[] = {
        {"reports of two staff members", KeyObjects("cs_key", {mine, theirs}),
         u"한 담당자에게 배정된 신고만 함께 넘길 수 있습니다: %1"_s.arg(theirs)},
        {"reports of a member who never logged in", KeyObjects("cs_key", {absents}),
         u"로그인한 담당자에게 배정된 신고만 넘길 수 있습니다: %1"_s.arg(absents)},
    };
    for (const auto& c : handOvers) {
        const QJsonObject reply = api.Json(kReports + u"delegateHOContentsReportList.json"_s,
                                           {{"proc_user_key", colleague}, {"cs_list", c.reports}});
        EXPECT_EQ(FailMsg(reply), c.refusal) << c.what;
    }
    // Neither a refused answer nor a refused hand-over touched any of the three reports, and no
    // refused comment was stored.
    EXPECT_EQ(Report(mine), before[0]);
    EXPECT_EQ(Report(theirs), before[1]);
    EXPECT_EQ(Report(absents), before[2]);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM report_comments"), comments);

    // Each with its own key, and after the login, is taken.
    EXPECT_TRUE(IsOk(api.Form(kReports + u"updateHOContentsReportInfo.json"_s, answer(colleague, theirs))));
    EXPECT_EQ(Report(theirs).value("cs_status").toString(), u"complete"_s);
    ASSERT_TRUE(LogIn(harness, absent));
    EXPECT_TRUE(IsOk(api.Form(kReports + u"addHOCsComment.json"_s,
                              {{"pCsKey", N(absents)}, {"pUserKey", N(absent)}, {"pComment", u"글"_s}})));
    // The hand-over succeeds once every report in it belongs to one logged-in member.
    EXPECT_TRUE(IsOk(api.Json(kReports + u"delegateHOContentsReportList.json"_s,
                              {{"proc_user_key", colleague}, {"cs_list", KeyObjects("cs_key", {mine})}})));
    EXPECT_EQ(Report(mine).value("proc_user_key").toInteger(), colleague);
}

TEST(ReportRoutesRestart, CommentsAnswersAndHandOversOutliveARestart) {
    // The temporary folder outlives both servers, so the second one opens the data the first left
    // behind.
    QTemporaryDir temp;
    const auto options = [&](devserver::DevServerOptions& o) { o.dataDir = temp.path().toStdString(); };
    const QString answer = u"보류합니다.#13#10추가 확인이 필요합니다."_s;
    qint64 processed = 0, handed = 0;
    {
        // The inner scope ends the first server before the second starts on the same folder.
        TDevServerHarness harness(options);
        TApiCaller api(harness);
        ASSERT_TRUE(LogIn(harness, devserver::kDemoUserKey));
        devserver::Database& db = harness.server().db();
        processed = devserver::AsInt(db.Query(
            "SELECT MIN(cs_key) FROM content_reports WHERE cs_status = 'writed' AND proc_user_key = 12")[0]
                                                                                                        [0]);
        handed = devserver::AsInt(db.Query(
            "SELECT MAX(cs_key) FROM content_reports WHERE cs_status = 'hold' AND proc_user_key = 12")[0][0]);
        ASSERT_TRUE(
            IsOk(api.Form(kReports + u"updateHOContentsReportInfo.json"_s, {{"pUserKey", u"12"_s},
                                                                            {"pCsKey", N(processed)},
                                                                            {"pCsStatus", u"hold"_s},
                                                                            {"pProcContent", answer}})));
        ASSERT_TRUE(
            IsOk(api.Form(kReports + u"addHOCsComment.json"_s,
                          {{"pCsKey", N(processed)}, {"pUserKey", u"12"_s}, {"pComment", u"남긴 댓글"_s}})));
        ASSERT_TRUE(IsOk(api.Json(kReports + u"delegateHOContentsReportList.json"_s,
                                  {{"proc_user_key", 23}, {"cs_list", KeyObjects("cs_key", {handed})}})));
    }
    TDevServerHarness again(options);
    devserver::Database& db = again.server().db();
    const auto text = [&](const std::string& sql, qint64 key) {
        return QString::fromStdString(devserver::AsText(db.Query(sql, {std::int64_t{key}}).at(0).at(0)));
    };
    // Status and answer are joined by | so one comparison checks both.
    EXPECT_EQ(
        text("SELECT cs_status || '|' || proc_content FROM content_reports WHERE cs_key = ?", processed),
        u"hold|"_s + answer);
    EXPECT_EQ(text("SELECT group_concat(comment_content) FROM report_comments WHERE cs_key = ?", processed),
              u"남긴 댓글"_s);
    EXPECT_EQ(text("SELECT proc_user_key FROM content_reports WHERE cs_key = ?", handed), u"23"_s);
    // The demo was not added a second time.
    EXPECT_EQ(devserver::AsInt(db.Query("SELECT COUNT(*) FROM content_reports")[0][0]),
              devserver::kDemoReportCount);
    // Who has logged in is kept too: the user comments without logging in again.
    EXPECT_TRUE(IsOk(TApiCaller(again).Form(
        kReports + u"addHOCsComment.json"_s,
        {{"pCsKey", N(processed)}, {"pUserKey", u"12"_s}, {"pComment", u"다시 남긴 댓글"_s}})));
}

// Every report route gets an empty form, a form with unreadable values, text that is not JSON, a
// JSON array and an object whose members have the wrong types. Every reply must be a refusal, and
// neither comments nor processed reports may change.
TEST_F(ReportRoutes, EveryReportAddressAnswersGarbageWithAFailureReply) {
    const char* const addresses[] = {"getHOContentsReportList.json", "delegateHOContentsReportList.json",
                                     "getHOContentsReportInfo.json", "getHOCsCommentList.json",
                                     "addHOCsComment.json",          "updateHOContentsReportInfo.json"};
    const QByteArray jsonBodies[] = {
        "not json", "[1,2]", R"({"cs_list":"x","proc_user_key":1e300,"start_date":5,"cs_status_list":{}})"};
    const qint64 comments = Scalar("SELECT COUNT(*) FROM report_comments");
    // A report counts as processed once its proc_datetime is not empty.
    const qint64 processed = Scalar("SELECT COUNT(*) FROM content_reports WHERE proc_datetime <> ''");
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        const QString path = kReports + QLatin1String(address);
        EXPECT_TRUE(IsRefused(api.Form(path, {})));
        EXPECT_TRUE(IsRefused(api.Form(path, {{"pCsKey", u"%%%&&&"_s}, {"pUserKey", u"-"_s}})));
        for (const QByteArray& body : jsonBodies) {
            EXPECT_TRUE(IsRefused(api.RawJson(path, body))) << body.toStdString();
        }
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM report_comments"), comments);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM content_reports WHERE proc_datetime <> ''"), processed);
}

/*
 * Exercises a dev server's exam-information routes through a fixture that owns a TDevServerHarness
 * and a TApiCaller bound to it, writing rows into the database directly and reading them back
 * after each call. The covered routes read an exam's tags, link exams and matched lectures; edit
 * an exam together with its tags; release an exam from its twin group; unlink a matched lecture;
 * and show and save the subjective answer through an HTML page. TWebDriver starts chromedriver and
 * talks to it over HTTP with JSON, so one test can drive the answer page in headless Chromium. The
 * last test posts malformed bodies to every route and compares a snapshot of the exams table taken
 * before and after.
 */
#include "ApiCalls.h"
#include "Seed.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Route prefix, joined with each route's file name in the tests.
const QString kExams = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;
const QString kDelMatch =
    u"/application/ruzozuvaz_member/contents_manage/lecture_manage/lecture_manage/delMatchLecture.json"_s;
// The HTML answer page, reached by both GET and POST.
const QString kPage = kExams + u"sbjAnswerSavingEditor.page"_s;

// Fixture giving each test a fresh harness, helpers that read and write its database directly, and
// the fixed exam that every test works on.
class ExamInfoRoutes : public ::testing::Test {
protected:
    // The demo matches lectures to some exams; these tests match their own.
    void SetUp() override {
        // Clears lecture matches for the test exam and for exam + 1, which one test uses as a
        // second exam whose matches must not show up in the first's reply.
        harness.server().db().Exec(
            "DELETE FROM lecture_matches WHERE content_type = 'exam' AND content_key IN (?, ?)",
            {exam, exam + 1});
    }
    std::string Text(const char* sql, qint64 key) {
        const auto rows = harness.server().db().Query(sql, {key});
        return rows.empty() ? std::string("<none>") : devserver::AsText(rows[0][0]);
    }
    // Returns the exam's tag ids ordered by the number after their first character, so F2 sorts
    // before F14; plain text order would put F14 first.
    QStringList Parts(qint64 exam) {
        QStringList parts;
        for (const auto& row : harness.server().db().Query("SELECT part_id FROM exam_parts WHERE exam_key = "
                                                           "? ORDER BY CAST(substr(part_id, 2) AS INTEGER)",
                                                           {exam})) {
            parts << QString::fromStdString(devserver::AsText(row[0]));
        }
        return parts;
    }
    // A lecture matched to the exam at a level; its key.
    qint64 MatchLecture(qint64 exam, const char* level, qint64 blockOrder, const char* code) {
        auto& db = harness.server().db();
        db.Exec("INSERT INTO lectures (lecture_code, lecture_type, lecture_name, play_seconds, status, "
                "lecture_level, content_key, content_type, update_datetime) "
                "VALUES (?, 'e-ryx', '연결 강의', 75, 'active', ?, ?, 'exam', '2026-11-02 10:00:00')",
                {std::string(code), std::string(level), exam});
        // Read right after the lectures insert, before the match insert replaces the last inserted
        // id.
        const qint64 key = db.LastInsertId();
        db.Exec("INSERT INTO lecture_matches (content_key, content_type, lecture_level, lecture_key, "
                "block_order) "
                "VALUES (?, 'exam', ?, ?, ?)",
                {exam, std::string(level), key, blockOrder});
        return key;
    }
    // A complete, valid editExam body with no tags; tests overwrite one member at a time to make
    // exactly one thing wrong.
    QJsonObject EditBody(qint64 exam) {
        return QJsonObject{
            {"make_user_key", 12},      {"exam_key", exam},     {"exam_name", u"바뀐 문항명"_s},
            {"difficulty", "d3"},       {"obj_answer", "1,3"},  {"sbj_answer", u"x=2\r\ny=3"_s},
            {"activity_id", "chulon"},  {"content_id", "giha"}, {"exam_level", "Q4"},
            {"part_list", QJsonArray()}};
    }
    // Turns tag ids into the [{part_id: ...}] form used both in requests and in the connect-info
    // reply.
    static QJsonArray PartList(const QStringList& parts) {
        QJsonArray list;
        for (const QString& part : parts) {
            list.append(QJsonObject{{"part_id", part}});
        }
        return list;
    }

    TDevServerHarness harness;
    TApiCaller api{harness};
    // Eight past the first demo exam; SetUp also clears exam + 1.
    const qint64 exam = devserver::kDemoFirstExamKey + 8;
};

} // namespace

TEST_F(ExamInfoRoutes, ConnectInfoListsTheTagsAndTheMatchedLecturesInLevelOrder) {
    // Some demo exams come with tags.
    EXPECT_GT(devserver::AsInt(harness.server().db().Query("SELECT COUNT(*) FROM exam_parts").at(0).at(0)),
              10);
    // Replaces the exam's demo tags; F12 is inserted before F2, so the F2, F12 order the reply
    // must have comes from the route's own sorting.
    harness.server().db().Exec("DELETE FROM exam_parts WHERE exam_key = ?", {exam});
    for (const char* part : {"F12", "F2"}) {
        harness.server().db().Exec("INSERT INTO exam_parts (exam_key, part_id) VALUES (?, ?)",
                                   {exam, std::string(part)});
    }
    // The hint match has the lower block order (10 against 11) yet is expected after the lecdef
    // match, so block order alone does not decide the order.
    const qint64 hint = MatchLecture(exam, "lechint", 10, "L-HINT");
    const qint64 base = MatchLecture(exam, "lecdef", 11, "L-BASE");
    // A match on exam + 1 that must not appear in this exam's lectureArray, which is why exactly
    // two are expected.
    MatchLecture(exam + 1, "lecdef", 11, "L-OTHER");

    const QJsonObject reply =
        api.Form(kExams + "getExamConnectInfo.json", {{"pExamKey", QString::number(exam)}});
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    const QJsonObject value = reply.value("value").toObject();
    EXPECT_EQ(value.value("partArray").toArray(), PartList({u"F2"_s, u"F12"_s}));
    // The exam's link exams, each with the path of its folder.
    const QJsonArray linkExams = value.value("linkExamArray").toArray();
    // The link exams are checked against what searchLinkExam returns for the same exam: the same
    // count, and each code among its codes.
    const QJsonObject search =
        api.Form(u"/application/ruzozuvaz_member/contents_manage/linkexam_manage/linkexam_manage/searchLinkExam.json"_s,
                 {{"pLinkExamCodes", u""_s}, {"pExamKey", QString::number(exam)}});
    const QJsonArray placed = search.value("value").toObject().value("linkExamArray").toArray();
    ASSERT_FALSE(placed.isEmpty());
    ASSERT_EQ(linkExams.size(), placed.size());
    QStringList codes;
    for (const QJsonValue& v : placed) {
        codes << v.toObject().value("linkexam_code").toString();
    }
    for (const QJsonValue& v : linkExams) {
        const QJsonObject l = v.toObject();
        EXPECT_TRUE(codes.contains(l.value("linkexam_code").toString()));
        EXPECT_FALSE(l.value("pat_name").toString().isEmpty());
        // Each folder path must contain the " > " separator, so it names more than one level.
        EXPECT_TRUE(l.value("cl_path").toString().contains(u" > "_s)) << l.value("cl_path").toString().toStdString();
    }
    const QJsonArray lectures = value.value("lectureArray").toArray();
    ASSERT_EQ(lectures.size(), 2);
    EXPECT_EQ(lectures[0].toObject().value("lecture_key").toInteger(), base);
    EXPECT_EQ(lectures[0].toObject().value("block_order").toInteger(), 11);
    EXPECT_EQ(lectures[1].toObject().value("lecture_key").toInteger(), hint);
    EXPECT_EQ(lectures[1].toObject().value("lecture_level").toString(), "lechint");
    EXPECT_EQ(lectures[1].toObject().value("play_seconds").toInteger(), 75);

    // An unknown exam key and a request with no pExamKey are both refused.
    EXPECT_TRUE(IsRefused(api.Form(kExams + "getExamConnectInfo.json", {{"pExamKey", "77"}})));
    EXPECT_TRUE(IsRefused(api.Form(kExams + "getExamConnectInfo.json", {})));
}

TEST_F(ExamInfoRoutes, EditExamWritesEveryFieldAndTheTagsOrNothing) {
    QJsonObject body = EditBody(exam);
    // Tags are sent as F3 then F14; Parts sorts numerically, so the expected list keeps that
    // order.
    body["part_list"] = PartList({u"F3"_s, u"F14"_s});
    const QJsonObject saved = api.Json(kExams + "editExam.json", body);
    ASSERT_TRUE(IsOk(saved)) << FailMsg(saved).toStdString();
    EXPECT_EQ(Text("SELECT exam_name FROM exams WHERE exam_key = ?", exam), "바뀐 문항명");
    // Six columns are joined with '|' into one string, so a single comparison checks them all,
    // including the CRLF kept inside sbj_answer.
    EXPECT_EQ(Text("SELECT difficulty || '|' || obj_answer || '|' || sbj_answer || '|' || "
                   "activity_section_id || '|' "
                   "|| content_section_id || '|' || exam_level FROM exams WHERE exam_key = ?",
                   exam),
              "d3|1,3|x=2\r\ny=3|chulon|giha|Q4");
    EXPECT_EQ(Parts(exam), (QStringList{u"F3"_s, u"F14"_s}));

    // Each bad value is refused with a Korean reason, and nothing changes.
    struct Case {
        const char* name;
        const char* member;
        QJsonValue value;
    } cases[] = {
        {"empty name", "exam_name", u"  "_s},
        {"unknown difficulty", "difficulty", "d5"},
        {"objective answer beyond 5", "obj_answer", "1,6"},
        {"unknown behaviour area", "activity_id", "gyesan; DROP TABLE exams"},
        {"unknown content area", "content_id", "zz"},
        {"unknown grade", "exam_level", "Q8"},
        {"unknown tag", "part_list", PartList({u"F1"_s, u"F15"_s})},
        {"tags not a list", "part_list", "F1"},
        {"no such exam", "exam_key", 77},
        {"missing user", "make_user_key", QJsonValue()},
    };
    for (const Case& c : cases) {
        QJsonObject bad = EditBody(exam);
        // Every bad request also carries a new name and tag F1, so if the route wrote anything
        // before refusing, the name or tag checks below would see it.
        bad["exam_name"] = u"거절될 이름"_s;
        bad["part_list"] = PartList({u"F1"_s});
        // A null value marks a member to remove rather than set, as in the missing make_user_key
        // case.
        if (c.value.isNull()) {
            bad.remove(QLatin1String(c.member));
        } else {
            bad[QLatin1String(c.member)] = c.value;
        }
        EXPECT_TRUE(IsRefused(api.Json(kExams + "editExam.json", bad))) << c.name;
        EXPECT_EQ(Text("SELECT exam_name FROM exams WHERE exam_key = ?", exam), "바뀐 문항명") << c.name;
        EXPECT_EQ(Parts(exam), (QStringList{u"F3"_s, u"F14"_s})) << c.name;
    }
}

TEST_F(ExamInfoRoutes, TwinReleaseAndLectureUnlinkTouchOnlyWhatTheyName) {
    auto& db = harness.server().db();
    // Takes the lowest-keyed exam that belongs to a twin group, meaning its twins_key is above 0.
    const auto twin =
        db.Query("SELECT exam_key, twins_key FROM exams WHERE twins_key > 0 ORDER BY exam_key LIMIT 1");
    ASSERT_FALSE(twin.empty());
    const qint64 twinExam = devserver::AsInt(twin[0][0]);
    const qint64 twinsKey = devserver::AsInt(twin[0][1]);
    const auto release = [&](qint64 key, qint64 group) {
        return api.Form(kExams + "delTwinsExam.json",
                        {{"pExamKey", QString::number(key)}, {"pTwinsKey", QString::number(group)}});
    };
    // A twins key that does not match the exam's group is refused; the matching one sets the
    // exam's twins_key to 0.
    EXPECT_TRUE(IsRefused(release(twinExam, twinsKey + 1)));
    EXPECT_TRUE(IsOk(release(twinExam, twinsKey)));
    EXPECT_EQ(Text("SELECT twins_key FROM exams WHERE exam_key = ?", twinExam), "0");
    // The other members keep their group.
    EXPECT_GT(
        devserver::AsInt(db.Query("SELECT COUNT(*) FROM exams WHERE twins_key = ?", {twinsKey}).at(0).at(0)),
        0);
    // Releasing again is refused because the exam is no longer in that group.
    EXPECT_TRUE(IsRefused(release(twinExam, twinsKey)));

    // Two detail-level matches with detail_lecture set to 2; once one is unlinked, the test
    // expects detail_lecture to read 1.
    db.Exec("UPDATE exams SET detail_lecture = 2 WHERE exam_key = ?", {exam});
    const qint64 detail = MatchLecture(exam, "lecdet", 12, "L-DET");
    const qint64 kept = MatchLecture(exam, "lecdet", 12, "L-DET2");
    const auto unlink = [&](qint64 lecture, const QString& level) {
        return api.Form(kDelMatch, {{"pLectureKey", QString::number(lecture)},
                                    {"pContentKey", QString::number(exam)},
                                    {"pLectureLevel", level}});
    };
    // An unlink must name the match's level: the lecture under lecdef is refused, under lecdet it
    // goes, and a second unlink of it is refused.
    EXPECT_TRUE(IsRefused(unlink(detail, u"lecdef"_s)));
    EXPECT_TRUE(IsOk(unlink(detail, u"lecdet"_s)));
    EXPECT_TRUE(IsRefused(unlink(detail, u"lecdet"_s)));
    const QJsonArray left =
        api.Form(kExams + "getExamConnectInfo.json", {{"pExamKey", QString::number(exam)}})
            .value("value")
            .toObject()
            .value("lectureArray")
            .toArray();
    // Only the L-DET2 match is left among the exam's lectures.
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].toObject().value("lecture_key").toInteger(), kept);
    EXPECT_EQ(Text("SELECT detail_lecture FROM exams WHERE exam_key = ?", exam), "1");
    // The lecture itself stays.
    EXPECT_EQ(Text("SELECT lecture_code FROM lectures WHERE lecture_key = ?", detail), "L-DET");
}

TEST_F(ExamInfoRoutes, TheAnswerPageShowsTheAnswerEscapedAndSavesAPostedOne) {
    // Markup, an ampersand and quotes in the stored answer, to check that each is escaped in the
    // HTML.
    harness.server().db().Exec("UPDATE exams SET sbj_answer = ? WHERE exam_key = ?",
                               {std::string("<script>alert(1)</script> & \"x\""), exam});
    // pStageId is a percent-encoded <mid>; it may reach the page only escaped, never as a raw tag.
    const THttpResponse page = api.Get(kPage + u"?pExamKey=%1&pStageId=%3Cmid%3E"_s.arg(exam));
    ASSERT_EQ(page.status, 200) << page.body.toStdString();
    const QString html = QString::fromUtf8(page.body);
    EXPECT_TRUE(html.contains(u"&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;"_s))
        << html.toStdString();
    EXPECT_FALSE(html.contains(u"<script>"_s));
    EXPECT_FALSE(html.contains(u"<mid>"_s));
    EXPECT_TRUE(html.contains(u"<textarea"_s));
    EXPECT_TRUE(html.contains(u"저장"_s));

    THttpRequest post;
    post.method = "POST";
    post.url = api.base() + kPage;
    post.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // The inner call's result is the base the outer call adds to, building a two-field form body
    // of pExamKey and sbj_answer.
    post.body = AddStrParam(u"sbj_answer"_s, u"2개\r\n<b>3</b>"_s,
                            AddStrParam(u"pExamKey"_s, QString::number(exam), {}))
                    .toUtf8();
    THttpOptions options{QString::fromStdString(harness.server().caFile()), 5, 10};
    const THttpResponse saved = PerformHttp(post, options);
    ASSERT_EQ(saved.status, 200);
    EXPECT_TRUE(QString::fromUtf8(saved.body).contains(u"저장되었습니다"_s));
    // The save reply echoes the answer escaped, while getExamSbjAnswer returns it unchanged, with
    // its CRLF and tags.
    EXPECT_TRUE(QString::fromUtf8(saved.body).contains(u"&lt;b&gt;3&lt;/b&gt;"_s));
    const QJsonObject answer =
        api.Form(kExams + "getExamSbjAnswer.json", {{"pExamKey", QString::number(exam)}});
    EXPECT_EQ(answer.value("value").toObject().value("sbj_answer").toString(), u"2개\r\n<b>3</b>"_s);

    // For the page, an unknown exam gives 404 and a non-numeric key 400, while the JSON route
    // refuses an unknown key inside a normal reply.
    EXPECT_EQ(api.Get(kPage + u"?pExamKey=77"_s).status, 404);
    EXPECT_EQ(api.Get(kPage + u"?pExamKey=abc"_s).status, 400);
    EXPECT_TRUE(IsRefused(api.Form(kExams + "getExamSbjAnswer.json", {{"pExamKey", "77"}})));
}

// Debian's chromedriver driving a headless Chromium over the WebDriver
// protocol, so that a test types into a page and presses its buttons as a
// user does.
class TWebDriver {
public:
    // Ends the browser session if Start made one, then stops chromedriver and waits up to five
    // seconds for it to exit.
    ~TWebDriver() {
        if (!m_session.isEmpty()) {
            // With a session set, Call's empty path addresses the session itself, so this DELETE
            // ends it.
            Call("DELETE", QString());
        }
        m_driver.kill();
        m_driver.waitForFinished(5000);
    }

    // Starts the driver on a free port and a browser session; empty when all
    // went well, otherwise what did not.
    QString Start(const QString& driver, const QString& browser, const QString& profile) {
        // Merging the channels lets the port line be found whichever output stream chromedriver
        // writes it to.
        m_driver.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 leaves the choice of port to chromedriver, which reports the port in its startup
        // line.
        m_driver.start(driver, {u"--port=0"_s});
        QByteArray said;
        static const QRegularExpression port(u"started successfully on port (\\d+)"_s);
        QRegularExpressionMatch match;
        QElapsedTimer clock;
        clock.start();
        // Output is added up and matched again on each pass, since the line may arrive in pieces.
        while (!(match = port.match(QString::fromUtf8(said))).hasMatch()) {
            // Gives up after 20 seconds in all, or when a one-second wait brings no output and the
            // process has stopped.
            if (clock.elapsed() > 20000 || (!m_driver.waitForReadyRead(1000) && m_driver.state() != QProcess::Running)) {
                return u"chromedriver did not start: "_s + QString::fromUtf8(said);
            }
            said += m_driver.readAll();
        }
        // Every later call builds on this base; while no session exists, a POST to it with an
        // empty path creates one.
        m_base = u"http://127.0.0.1:%1/session"_s.arg(match.captured(1));
        // The stand-in's certificate is not in the browser's trust store:
        // the test (never the program) tells it to go on.
        const QJsonObject options{
            {"binary", browser},
            {"args", QJsonArray{u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
                                u"--disable-dev-shm-usage"_s, u"--user-data-dir="_s + profile}}};
        // The Chromium binary, its flags and acceptInsecureCerts go in the alwaysMatch
        // capabilities; the profile directory keeps the browser's data inside the test's temporary
        // directory.
        const QJsonObject reply = Call(
            "POST", QString(),
            QJsonObject{{"capabilities",
                         QJsonObject{{"alwaysMatch", QJsonObject{{"acceptInsecureCerts", true},
                                                                 {"goog:chromeOptions", options}}}}}});
        // A missing sessionId means session creation failed, and the driver's whole reply is
        // returned as the reason.
        m_session = reply.value("value").toObject().value("sessionId").toString();
        if (m_session.isEmpty()) {
            return u"no browser session: "_s + QString::fromUtf8(QJsonDocument(reply).toJson());
        }
        // Elements that come with the next page are waited for.
        Call("POST", u"/timeouts"_s, QJsonObject{{"implicit", 10000}, {"pageLoad", 30000}});
        return {};
    }

    void Open(const QString& url) { Call("POST", u"/url"_s, QJsonObject{{"url", url}}); }

    // The element the CSS selector finds; empty when none.
    QString Find(const QString& css) {
        // The element reference sits under the W3C WebDriver element key; an error reply has no
        // such key, so the result is then empty.
        const QJsonObject value =
            Call("POST", u"/element"_s, QJsonObject{{"using", "css selector"}, {"value", css}})
                .value("value")
                .toObject();
        return value.value("element-6066-11e4-a52e-4f735466cecf").toString();
    }
    void Clear(const QString& element) { Call("POST", u"/element/%1/clear"_s.arg(element), QJsonObject{}); }
    void Type(const QString& element, const QString& text) {
        Call("POST", u"/element/%1/value"_s.arg(element), QJsonObject{{"text", text}});
    }
    void Click(const QString& element) { Call("POST", u"/element/%1/click"_s.arg(element), QJsonObject{}); }
    QString Text(const QString& element) {
        return Call("GET", u"/element/%1/text"_s.arg(element)).value("value").toString();
    }

    // The driver's last reply, for a failure's message.
    std::string last() const { return m_last.toStdString(); }

private:
    // Addresses the base plus path until a session exists, and base/session plus path after that.
    // Only a POST carries a compact JSON body, and each reply is kept in m_last, cut to 2000
    // bytes, together with any transport error text.
    QJsonObject Call(const QByteArray& method, const QString& path, const QJsonObject& body = {}) {
        THttpRequest request;
        request.method = method;
        request.url = m_session.isEmpty() ? m_base + path : m_base + u"/"_s + m_session + path;
        if (method == "POST") {
            request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        // No CA file is passed, since chromedriver is reached over plain http.
        const THttpResponse response = PerformHttp(request, THttpOptions{{}, 10, 60});
        m_last = QString::fromUtf8(response.body.left(2000)) + response.errorText;
        return QJsonDocument::fromJson(response.body).object();
    }

    QProcess m_driver;
    QString m_last;
    QString m_base;
    // Empty until Start gets a session; Call chooses its URL form from it and the destructor
    // decides from it whether to end a session.
    QString m_session;
};

// The page in a real browser: headless Chromium loads it, the test types an
// answer into its box and presses "저장", and the server has the answer.
TEST_F(ExamInfoRoutes, AHeadlessChromiumSavesTheAnswerThroughThePage) {
    const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
    const QString driver = QStandardPaths::findExecutable(u"chromedriver"_s);
    // Skips rather than fails when either program is not on the PATH.
    if (chromium.isEmpty() || driver.isEmpty()) {
        GTEST_SKIP() << "chromium or chromedriver is not installed";
    }
    // The browser profile lives in this temporary directory, so each run starts from an empty
    // profile.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    TWebDriver browser;
    const QString started = browser.Start(driver, chromium, temp.filePath(u"profile"_s));
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();

    browser.Open(api.base() + kPage + u"?pExamKey=%1&pStageId=mid"_s.arg(exam));
    const QString box = browser.Find(u"#sbj_answer"_s);
    // An empty reference means the box did not appear within the implicit wait; the driver's last
    // reply goes into the message.
    ASSERT_FALSE(box.isEmpty()) << browser.last();
    const QString answer = u"x = 3 또는 x = -1"_s;
    browser.Clear(box);
    browser.Type(box, answer);
    browser.Click(browser.Find(u"#btnSave"_s));
    // Looked up with the implicit wait, so #saved is found only once the page answering the save
    // has loaded.
    const QString saved = browser.Find(u"#saved"_s);
    ASSERT_FALSE(saved.isEmpty()) << browser.last();
    EXPECT_EQ(browser.Text(saved), u"저장되었습니다."_s);

    // Read back through the JSON route, so the answer is shown to have reached the database and
    // not just the page.
    const QJsonObject reply =
        api.Form(kExams + "getExamSbjAnswer.json", {{"pExamKey", QString::number(exam)}});
    EXPECT_EQ(reply.value("value").toObject().value("sbj_answer").toString(), answer);
}

TEST_F(ExamInfoRoutes, GarbageIsRefusedWithAReasonAndChangesNothing) {
    const QStringList paths = {kExams + u"getExamConnectInfo.json"_s, kExams + u"editExam.json"_s,
                               kExams + u"delTwinsExam.json"_s, kExams + u"getExamSbjAnswer.json"_s,
                               kDelMatch};
    // An empty form, an overflowing number with odd values, raw bytes with a nul (length 5 given
    // explicitly), non-JSON, a JSON array, and a JSON object whose members all have the wrong
    // type.
    const std::pair<QByteArray, QByteArray> bodies[] = {
        {"", "application/x-www-form-urlencoded"},
        {"pExamKey=99999999999999999999&pTwinsKey=-&pLectureKey=1e3", "application/x-www-form-urlencoded"},
        {QByteArray("\x00\xff\xfe=\x01", 5), "application/x-www-form-urlencoded"},
        {"not json", "application/json"},
        {"[1,2]", "application/json"},
        {R"({"make_user_key":"x","exam_key":1e300,"exam_name":["a"],"part_list":{"part_id":"F1"}})",
         "application/json"},
    };
    auto& db = harness.server().db();
    // One string of every exam's name, answer and twin key; comparing it after all the requests
    // shows that none of them changed an exam.
    const auto before =
        db.Query("SELECT group_concat(exam_name || sbj_answer || twins_key) FROM exams").at(0).at(0);
    for (const QString& path : paths) {
        for (const auto& [body, type] : bodies) {
            THttpRequest request;
            request.method = "POST";
            request.url = api.base() + path;
            request.headers = {{"Content-Type", type}};
            request.body = body;
            const THttpResponse response =
                PerformHttp(request, THttpOptions{QString::fromStdString(harness.server().caFile()), 5, 10});
            // Each combination must still get status 200 with a refusal in its JSON body, not an
            // error status.
            EXPECT_EQ(response.status, 200) << path.toStdString();
            EXPECT_TRUE(IsRefused(QJsonDocument::fromJson(response.body).object()))
                << path.toStdString() << " " << body.left(40).toStdString() << " -> "
                << response.body.toStdString();
        }
    }
    EXPECT_EQ(db.Query("SELECT group_concat(exam_name || sbj_answer || twins_key) FROM exams").at(0).at(0),
              before);
}

/*
 * Tests the exam-manage routes of the dev server against its seeded demo data. Each test starts
 * its own `TDevServerHarness` and talks to it through a `TApiCaller`, using the small helpers
 * below to list a folder, search one exam and collect exam keys. Together the tests cover listing,
 * search, deletion, twin and same groups, moving exams between folders, and a sweep of malformed
 * bodies over many folder and exam addresses. Refused requests are checked both by their failure
 * reply and by reading the data back afterwards, so a refusal that still changed something fails
 * the test.
 */
#include "ApiCalls.h"
#include "Seed.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

const QString kExams = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;

// Posts the folder key as the form field `pClKey` and returns the whole reply, whether it
// succeeded or failed.
QJsonObject List(TApiCaller& api, qint64 folder) {
    return api.Form(kExams + "getExamList.json", {{"pClKey", QString::number(folder)}});
}

// Sends the text exactly as given, so callers can pass malformed keys on purpose.
QJsonObject Search(TApiCaller& api, const QString& typed) {
    return api.Form(kExams + "searchExam.json", {{"pExamKey", typed}});
}

// Reads `exam_key` from every element of the reply's value list, in reply order, so the result can
// be compared for ordering as well as for content.
QList<qint64> ExamKeys(const QJsonObject& reply) {
    QList<qint64> keys;
    for (const QJsonValue& exam : Values(reply)) {
        keys << exam.toObject().value("exam_key").toInteger();
    }
    return keys;
}

// Returns only the found exam object; on a refused search `value` is not an object and the result
// is empty, so its members read as 0 or empty strings.
QJsonObject Exam(TApiCaller& api, qint64 key) {
    return Search(api, QString::number(key)).value("value").toObject();
}

// Keys of demo exams of the folder by difficulty.
std::map<QString, QList<qint64>> ByDifficulty(TApiCaller& api, qint64 folder) {
    // `operator[]` creates the difficulty entry on first use, and keys keep the folder's listing
    // order within each difficulty.
    std::map<QString, QList<qint64>> keys;
    for (const QJsonValue& exam : Values(List(api, folder))) {
        keys[exam.toObject().value("difficulty").toString()] << exam.toObject().value("exam_key").toInteger();
    }
    return keys;
}

} // namespace

TEST(ExamRoutes, ListsTheExamsOfAFolderInKeyOrderWithEveryMember) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // Lists the folder that holds the demo's many exams.
    const QJsonObject many = List(api, devserver::kDemoManyExamsFolder);
    ASSERT_TRUE(IsOk(many)) << FailMsg(many).toStdString();
    const QList<qint64> keys = ExamKeys(many);
    // The exact count shows the listing is not cut short or paged.
    ASSERT_EQ(keys.size(), devserver::kDemoManyExamsCount);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // A set as large as the list shows that no key is repeated.
    EXPECT_EQ(std::set<qint64>(keys.begin(), keys.end()).size(), keys.size());
    // Listing a second time must give the same keys in the same order.
    EXPECT_EQ(ExamKeys(List(api, devserver::kDemoManyExamsFolder)), keys);

    // Every exam object must carry each of these 20 members, even when its value is empty.
    const char* const members[] = {
        "exam_key",           "examtext_key", "exam_name",       "difficulty",   "obj_option",
        "sbj_option",         "des_option",   "base_lecture",    "hint_lecture", "detail_lecture",
        "obj_answer",         "sbj_answer",   "create_datetime", "twins_key",    "activity_section_id",
        "content_section_id", "exam_level",   "stage_id",        "cl_key",       "examtext_local",
    };
    for (const QJsonValue& value : Values(many)) {
        const QJsonObject exam = value.toObject();
        for (const char* member : members) {
            EXPECT_TRUE(exam.contains(member)) << member;
        }
        EXPECT_EQ(exam.value("cl_key").toInteger(), devserver::kDemoManyExamsFolder);
        // Exams are seeded as local exams, yet the reply reports `examtext_local` as "examtext".
        EXPECT_EQ(exam.value("examtext_local").toString(), "examtext");
        // Across the three option fields exactly one 'D' must appear. For example, "Y" + "D" + "N"
        // gives "YDN", which counts one 'D'.
        const QString options = exam.value("obj_option").toString() + exam.value("sbj_option").toString() +
                                exam.value("des_option").toString();
        EXPECT_EQ(options.count(u'D'), 1) << options.toStdString();
    }

    // An empty folder still succeeds and gives an empty array rather than a missing value.
    const QJsonObject empty = List(api, devserver::kDemoEmptyFolder);
    EXPECT_TRUE(IsOk(empty));
    EXPECT_TRUE(empty.value("value").isArray());
    EXPECT_TRUE(Values(empty).isEmpty());

    // Covers the root, an unknown key, folder 701, a negative key and a non-number. All must be
    // refused, as must a body with no `pClKey` at all.
    for (const QString& folder : {u"0"_s, u"987654"_s, u"701"_s, u"-1"_s, u"abc"_s}) {
        EXPECT_TRUE(IsRefused(api.Form(kExams + "getExamList.json", {{"pClKey", folder}})))
            << folder.toStdString();
    }
    EXPECT_TRUE(IsRefused(api.Form(kExams + "getExamList.json", {})));
}

TEST(ExamRoutes, SearchTakesOnlyTheDigitsOfAKnownExam) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // The screen removes blanks before it sends; what arrives is digits.
    const QJsonObject found = Search(api, QString::number(devserver::kDemoFirstExamKey + 60));
    ASSERT_TRUE(IsOk(found)) << FailMsg(found).toStdString();
    EXPECT_EQ(found.value("value").toObject().value("exam_key").toInteger(),
              devserver::kDemoFirstExamKey + 60);
    EXPECT_EQ(found.value("value").toObject().value("examtext_local").toString(), "examtext");

    // Refused inputs include letters, inner blanks, signs, empty text, 0, 1, eleven digits, a
    // decimal and full-width digits, so only plain digits naming an existing exam are found.
    for (const QString& typed : {u"12o4001"_s, u"1204 001"_s, u"-1204001"_s, u"+1204001"_s, u""_s, u"0"_s,
                                 u"1"_s, u"99999999999"_s, u"1204001.0"_s, u"１２０４００１"_s}) {
        EXPECT_TRUE(IsRefused(Search(api, typed))) << typed.toStdString();
    }
}

TEST(ExamRoutes, DeletesAllOfAListOrNothing) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const qint64 folder = devserver::kDemoManyExamsFolder;
    const QList<qint64> keys = ExamKeys(List(api, folder));
    // Sends a JSON body with the demo user key and the given array of exam objects.
    const auto remove = [&](QJsonArray exams) {
        return api.Json(kExams + "deleteExam.json",
                        {{"userKey", devserver::kDemoUserKey}, {"examArray", exams}});
    };

    // One unknown key among known ones refuses the whole list.
    EXPECT_TRUE(IsRefused(remove(KeyObjects("exam_key", {keys[0], 987654}))));
    EXPECT_TRUE(IsRefused(remove({})));
    // An object without `exam_key`, a body without `userKey`, and a form body instead of JSON are
    // each refused.
    EXPECT_TRUE(IsRefused(remove(QJsonArray{QJsonObject{{"key", keys[0]}}})));
    EXPECT_TRUE(
        IsRefused(api.Json(kExams + "deleteExam.json", {{"examArray", KeyObjects("exam_key", {keys[0]})}})));
    EXPECT_TRUE(IsRefused(
        api.Form(kExams + "deleteExam.json", {{"userKey", "12"}, {"examArray", QString::number(keys[0])}})));
    // An unchanged listing proves none of the refused calls deleted anything, including the known
    // key sent alongside the unknown one.
    EXPECT_EQ(ExamKeys(List(api, folder)), keys);

    // Needs at least six exams in the folder. Deleting two keys that are not next to each other
    // shows every listed key is removed, not just the first.
    ASSERT_TRUE(IsOk(remove(KeyObjects("exam_key", {keys[0], keys[5]}))));
    const QList<qint64> left = ExamKeys(List(api, folder));
    EXPECT_EQ(left.size(), keys.size() - 2);
    EXPECT_FALSE(left.contains(keys[0]) || left.contains(keys[5]));
    // A deleted exam can no longer be found by search.
    EXPECT_TRUE(IsRefused(Search(api, QString::number(keys[5]))));
}

TEST(ExamRoutes, TwinGroupsHoldExamsOfOneDifficulty) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const auto twins = [&](qint64 twinsKey, QJsonArray exams) {
        return api.Json(kExams + "addTwinsExam.json", {{"twins_key", twinsKey}, {"exam_list", exams}});
    };
    // Groups the folder's exams by difficulty. The steps below need four d2 exams and one d3 exam.
    std::map<QString, QList<qint64>> keys = ByDifficulty(api, devserver::kDemoManyExamsFolder);
    ASSERT_GE(keys[u"d2"_s].size(), 4);
    ASSERT_GE(keys[u"d3"_s].size(), 1);
    const QList<qint64>& d2 = keys[u"d2"_s];

    // 0 opens a new group.
    const QJsonObject opened = twins(0, KeyObjects("exam_key", {d2[0], d2[1]}));
    ASSERT_TRUE(IsOk(opened)) << FailMsg(opened).toStdString();
    // The new group key is read from the reply, because with a request key of 0 the server picks
    // it.
    const qint64 group = opened.value("value").toObject().value("twins_key").toInteger();
    EXPECT_GT(group, 0);
    EXPECT_EQ(Exam(api, d2[0]).value("twins_key").toInteger(), group);
    EXPECT_EQ(Exam(api, d2[1]).value("twins_key").toInteger(), group);

    // An existing key takes more exams of its difficulty.
    ASSERT_TRUE(IsOk(twins(group, KeyObjects("exam_key", {d2[0], d2[2]}))));
    EXPECT_EQ(Exam(api, d2[2]).value("twins_key").toInteger(), group);

    // `d2[3]` is used in every refused case below; its twin key is saved to prove none of them
    // changed it.
    const qint64 before = Exam(api, d2[3]).value("twins_key").toInteger();
    const struct {
        const char* what;
        QJsonObject reply;
    } refused[] = {
        {"mixed difficulties", twins(0, KeyObjects("exam_key", {d2[3], keys[u"d3"_s][0]}))},
        {"a d3 exam into a d2 group", twins(group, KeyObjects("exam_key", {keys[u"d3"_s][0], d2[3]}))},
        {"one exam", twins(0, KeyObjects("exam_key", {d2[3]}))},
        {"the same exam twice", twins(0, KeyObjects("exam_key", {d2[3], d2[3]}))},
        {"unknown group", twins(987654, KeyObjects("exam_key", {d2[3], d2[1]}))},
        {"unknown exam", twins(0, KeyObjects("exam_key", {d2[3], 987654}))},
        {"negative group", twins(-2, KeyObjects("exam_key", {d2[3], d2[1]}))},
    };
    for (const auto& c : refused) {
        EXPECT_TRUE(IsRefused(c.reply)) << c.what;
    }
    // Since every refused case includes `d2[3]`, an unchanged twin key shows that no partial
    // assignment happened.
    EXPECT_EQ(Exam(api, d2[3]).value("twins_key").toInteger(), before);
    // The mixed-difficulty refusal must carry this exact failure text.
    EXPECT_EQ(FailMsg(refused[0].reply), u"같은 난이도의 문제만 쌍둥이 문제로 설정할수 있습니다."_s);
}

TEST(ExamRoutes, SameExamGroupsAreKeptForTheirExams) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // Uses the exams of folder 124 and needs at least three of them.
    const QList<qint64> keys = ExamKeys(List(api, 124));
    const auto same = [&](QJsonArray exams) {
        return api.Json(kExams + "addSameExam.json",
                        {{"user_key", devserver::kDemoUserKey}, {"exam_list", exams}});
    };
    const QJsonObject reply = same(KeyObjects("exam_key", {keys[0], keys[1], keys[2]}));
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    // Reads the stored group rows straight from the database, ordered by exam key. Because the
    // listed keys are in key order, row 2 must be `keys[2]`.
    const auto rows = harness.server().db().Query("SELECT g.user_key, e.exam_key FROM same_groups g JOIN "
                                                  "same_group_exams e ON e.group_key = g.group_key "
                                                  "ORDER BY e.exam_key");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(devserver::AsInt(rows[0][0]), devserver::kDemoUserKey);
    EXPECT_EQ(devserver::AsInt(rows[2][1]), keys[2]);

    // A single exam, an unknown exam and a missing `user_key` are each refused. The row count
    // stays at 3, so nothing was added.
    EXPECT_TRUE(IsRefused(same(KeyObjects("exam_key", {keys[0]}))));
    EXPECT_TRUE(IsRefused(same(KeyObjects("exam_key", {keys[0], 987654}))));
    EXPECT_TRUE(IsRefused(
        api.Json(kExams + "addSameExam.json", {{"exam_list", KeyObjects("exam_key", {keys[0], keys[1]})}})));
    EXPECT_EQ(harness.server().db().Query("SELECT COUNT(*) FROM same_group_exams").at(0).at(0),
              devserver::Value(std::int64_t{3}));

    // A deleted exam leaves its group.
    ASSERT_TRUE(
        IsOk(api.Json(kExams + "deleteExam.json", {{"userKey", devserver::kDemoUserKey},
                                                   {"examArray", KeyObjects("exam_key", {keys[1]})}})));
    EXPECT_EQ(harness.server().db().Query("SELECT COUNT(*) FROM same_group_exams").at(0).at(0),
              devserver::Value(std::int64_t{2}));
}

TEST(ExamRoutes, MovesExamsIntoAnotherExamFolderAllOrNothing) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // The moves below need at least four exams in folder 124.
    const QList<qint64> from = ExamKeys(List(api, 124));
    const auto move = [&](qint64 folder, QJsonArray exams) {
        // Sends the target folder as `clKey` with a JSON array of exam objects.
        return api.Json(kExams + "moveExamCateg.json", {{"clKey", folder}, {"examArray", exams}});
    };
    const struct {
        const char* what;
        QJsonObject reply;
    } refused[] = {
        {"folder of another family", move(701, KeyObjects("exam_key", {from[0]}))},
        {"unknown folder", move(987654, KeyObjects("exam_key", {from[0]}))},
        {"the root", move(0, KeyObjects("exam_key", {from[0]}))},
        {"unknown exam among them",
         move(devserver::kDemoEmptyFolder, KeyObjects("exam_key", {from[0], 987654}))},
        {"empty list", move(devserver::kDemoEmptyFolder, {})},
        {"key that is no number",
         move(devserver::kDemoEmptyFolder, QJsonArray{QJsonObject{{"exam_key", "x"}}})},
        {"form body", api.Form(kExams + "moveExamCateg.json", {{"clKey", "172"}, {"examArray", "1"}})},
    };
    for (const auto& c : refused) {
        EXPECT_TRUE(IsRefused(c.reply)) << c.what;
    }
    // The source folder must keep every exam, so no refused move took effect even in part.
    EXPECT_EQ(ExamKeys(List(api, 124)), from);

    // The keys are sent out of order, yet the target folder lists them in key order. The source
    // folder loses exactly those two exams.
    ASSERT_TRUE(IsOk(move(devserver::kDemoEmptyFolder, KeyObjects("exam_key", {from[3], from[1]}))));
    EXPECT_EQ(ExamKeys(List(api, devserver::kDemoEmptyFolder)), (QList<qint64>{from[1], from[3]}));
    EXPECT_EQ(ExamKeys(List(api, 124)).size(), from.size() - 2);
    EXPECT_EQ(Exam(api, from[3]).value("cl_key").toInteger(), devserver::kDemoEmptyFolder);
}

// Posts malformed bodies straight over HTTP to 31 addresses: the exam routes, the passage,
// link-exam, pattern and exam-set routes, and the study-book folder routes.
TEST(ExamRoutes, EveryFolderAndExamAddressAnswersGarbageWithAFailureReply) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const QString content = u"/application/ruzozuvaz_member/contents_manage/"_s;
    const QString studyBook = u"/application/ruzozuvaz_member/study_contents/studybook/studybook_manage/"_s;
    QStringList paths;
    for (const char* name :
         {"categChildList", "createCategItem", "editCategItem", "deleteCategItem", "moveExamCateg",
          "getExamList", "searchExam", "deleteExam", "addTwinsExam", "addSameExam", "disconnectExamText"}) {
        paths << kExams + QLatin1String(name) + u".json"_s;
    }
    for (const char* name :
         {"exam_manage/examtext_manage/getExamtextList", "exam_manage/examtext_manage/searchExamText",
          "exam_manage/examtext_manage/addSameExamText", "exam_manage/examtext_manage/getTextGroupExamList",
          "linkexam_manage/linkexam_manage/getHOCategChildList",
          "linkexam_manage/linkexam_manage/createCategItem", "linkexam_manage/linkexam_manage/editCategItem",
          "linkexam_manage/linkexam_manage/deleteCategItem", "pat_manage/pat_manage/categChildList",
          "pat_manage/pat_manage/createCategItem", "pat_manage/pat_manage/editCategItem",
          "pat_manage/pat_manage/deleteCategItem", "examset_manage/examset_manage/categHOChildList",
          "examset_manage/examset_manage/createHOCategItem", "examset_manage/examset_manage/editCategItem",
          "examset_manage/examset_manage/deleteCategItem"}) {
        paths << content + QLatin1String(name) + u".json"_s;
    }
    for (const char* name : {"categChildList", "createCategItem", "editCategItem", "deleteCategItem"}) {
        paths << studyBook + QLatin1String(name) + u".json"_s;
    }
    // Each address gets these ten bodies: empty, broken and out-of-range form data, raw control
    // bytes, and JSON that is invalid, an array, empty, or has members of the wrong types.
    const std::pair<QByteArray, QByteArray> bodies[] = {
        {"", "application/x-www-form-urlencoded"},
        {"%%%&&&===", "application/x-www-form-urlencoded"},
        {"pId=99999999999999999999&pClKey=1e3&pExamKey=&pParentId=-&pText=",
         "application/x-www-form-urlencoded"},
        {QByteArray("\x00\xff\xfe=\x01", 5), "application/x-www-form-urlencoded"},
        {"not json", "application/json"},
        {"[1,2]", "application/json"},
        {"{}", "application/json"},
        {R"({"clKey":"x","examArray":5,"pId":1e300,"id":-1e300,"userKey":null})", "application/json"},
        {R"({"clKey":123,"examArray":[1,"a",null,{"exam_key":-1}],"userKey":12,"twins_key":1.5})",
         "application/json"},
        {R"({"parent_id":{"a":1},"text":["x"],"order":null,"grade_id":1,"user_key":"12","exam_list":{}})",
         "application/json"},
    };
    devserver::Database& db = harness.server().db();
    // Counts folders and passage-linked exams before the sweep, so any create, delete or link it
    // caused would show afterwards.
    const auto folders = db.Query("SELECT COUNT(*) FROM categories").at(0).at(0);
    const auto linked = db.Query("SELECT COUNT(*) FROM exams WHERE examtext_key > 0").at(0).at(0);
    for (const QString& path : paths) {
        for (const auto& [body, type] : bodies) {
            THttpRequest request;
            request.method = "POST";
            request.url = api.base() + path;
            request.headers = {{"Content-Type", type}};
            request.body = body;
            const THttpResponse response =
                PerformHttp(request, THttpOptions{QString::fromStdString(harness.server().caFile()), 5, 10});
            ASSERT_TRUE(response.transported()) << path.toStdString();
            // Bad input must still be answered with status 200 and a refusal in the JSON body, not
            // a transport error or another status. A failure message shows the first 60 body bytes
            // and the reply.
            EXPECT_EQ(response.status, 200) << path.toStdString();
            EXPECT_TRUE(IsRefused(QJsonDocument::fromJson(response.body).object()))
                << path.toStdString() << " " << body.left(60).toStdString() << " -> "
                << response.body.toStdString();
        }
    }
    // Nothing of it was taken, and the server still answers.
    EXPECT_EQ(Values(List(api, devserver::kDemoManyExamsFolder)).size(), devserver::kDemoManyExamsCount);
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM categories").at(0).at(0), folders);
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM exams WHERE examtext_key > 0").at(0).at(0), linked);
}

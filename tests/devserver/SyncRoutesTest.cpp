/*
 * Exercises the dev server's exam-sync routes through TApiCaller against a fresh TDevServerHarness
 * in each test, so every test starts from the seeded demo data. The helpers in the anonymous
 * namespace find link exams through the listing of the demo link-exam folder and post exam and
 * link-exam pairs to the sync-list route. One test checks what the sync list returns and that the
 * files it points to can be fetched. One sends malformed or mismatched pairs and expects refusal.
 * One records school lecture keys, then checks that a refused request leaves the values from an
 * earlier accepted request in place.
 */
#include "ApiCalls.h"
#include "Seed.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kExams = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;
const QString kLinkExams =
    u"/application/ruzozuvaz_member/contents_manage/linkexam_manage/linkexam_manage/"_s;

// Posts the pairs as the JSON member examArray; each element built by Pair is an object holding
// exam_key and linkexam_key.
QJsonObject SyncList(TApiCaller& api, const QJsonArray& pairs) {
    return api.Json(kExams + "getSyncExamList.json", {{"examArray", pairs}});
}

QJsonObject Pair(qint64 exam, qint64 linkExam) {
    return {{"exam_key", exam}, {"linkexam_key", linkExam}};
}

// The link exam as the folder list shows it.
QJsonObject LinkExam(TApiCaller& api, qint64 key) {
    // Lists the whole demo link-exam folder and scans it for the key, so only link exams seeded in
    // that folder are found. Any other key gives an empty object, and every value read from it is
    // then 0.
    const QJsonObject reply = api.Form(kLinkExams + "getHOLinkExamList.json",
                                       {{"pClKey", QString::number(devserver::kDemoLinkExamFolder)}});
    for (const QJsonValue& v : reply.value("value").toObject().value("linkExamArray").toArray()) {
        if (v.toObject().value("linkexam_key").toInteger() == key) {
            return v.toObject();
        }
    }
    return {};
}

// Takes the exam key that the listing pairs with the link exam, so requests built from it match
// the seed; a key not in the folder gives 0.
qint64 ExamOf(TApiCaller& api, qint64 linkExam) {
    return LinkExam(api, linkExam).value("exam_key").toInteger();
}

} // namespace

// The two demo link exams to publish: both unpublished, each sync object is
// the exam of the exam search plus its board lecture, and the files a
// synchronisation fetches are in the file area.
TEST(SyncRoutes, SyncListCarriesTheExamWithItsBoardLecture) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const qint64 with = devserver::kDemoSyncLinkExamWithLecture;
    const qint64 without = devserver::kDemoSyncLinkExamWithoutLecture;
    // Both link exams must start without a recorded school lecture key, so the test runs against
    // the untouched seed.
    ASSERT_EQ(LinkExam(api, with).value("vx_lecture_key").toInteger(), 0);
    ASSERT_EQ(LinkExam(api, without).value("vx_lecture_key").toInteger(), 0);

    // The pairs go in the order "without", then "with"; the loop below expects the reply items in
    // that same order.
    const QJsonObject reply =
        SyncList(api, {Pair(ExamOf(api, without), without), Pair(ExamOf(api, with), with)});
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    const QJsonArray items = Values(reply);
    ASSERT_EQ(items.size(), 2);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items[i].toObject();
        const qint64 linkExam = i == 0 ? without : with;
        SCOPED_TRACE(linkExam);
        EXPECT_EQ(item.value("linkexam_key").toInteger(), linkExam);
        EXPECT_EQ(item.value("content_type").toString(), "exam");
        const qint64 examKey = item.value("exam_key").toInteger();
        // The item is the exam record plus three added members. Removing them must leave exactly
        // what searchExam returns for the same exam key, so any other extra or changed member
        // fails the comparison.
        QJsonObject exam = item;
        for (const char* added : {"lecture_key", "content_type", "linkexam_key"}) {
            exam.remove(QLatin1String(added));
        }
        EXPECT_EQ(exam, api.Form(kExams + "searchExam.json", {{"pExamKey", QString::number(examKey)}})
                            .value("value")
                            .toObject());
        // Packages are sharded by the digits of the key. For exam key 12345678 the folders are
        // d6-012 (key / 1000000, padded to three digits), d4-34, d2-56 and ek-12345678, and the
        // file is 12345678-exam.zip.
        const QString package = u"/websvr/contents/common/exam/d6-%1/d4-%2/d2-%3/ek-%4/%4-exam.zip"_s
                                    .arg(examKey / 1000000, 3, 10, QChar('0'))
                                    .arg((examKey % 1000000) / 10000, 2, 10, QChar('0'))
                                    .arg((examKey % 10000) / 100, 2, 10, QChar('0'))
                                    .arg(examKey);
        EXPECT_EQ(api.Get(package).status, 200) << package.toStdString();
    }
    // Only the link exam with a board lecture gets a nonzero lecture_key, and that key must equal
    // its base_lecture.
    EXPECT_EQ(items[0].toObject().value("lecture_key").toInteger(), 0);
    const qint64 lecture = items[1].toObject().value("lecture_key").toInteger();
    ASSERT_GT(lecture, 0);
    EXPECT_EQ(lecture, items[1].toObject().value("base_lecture").toInteger());
    // The lecture file uses the same digit sharding as the exam package, under lecture/ with lk-
    // and an .ryx name.
    const QString ryx = u"/websvr/contents/common/lecture/d6-%1/d4-%2/d2-%3/lk-%4/%4-exam.ryx"_s
                            .arg(lecture / 1000000, 3, 10, QChar('0'))
                            .arg((lecture % 1000000) / 10000, 2, 10, QChar('0'))
                            .arg((lecture % 10000) / 100, 2, 10, QChar('0'))
                            .arg(lecture);
    const THttpResponse file = api.Get(ryx);
    EXPECT_EQ(file.status, 200) << ryx.toStdString();
    // The body must begin with the ZIP signature bytes, so the route serves the archive itself and
    // not some other reply with status 200.
    EXPECT_TRUE(file.body.startsWith("PK"));
}

TEST(SyncRoutes, SyncListRefusesWhatDoesNotMatch) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const qint64 linkExam = devserver::kDemoSyncLinkExamWithLecture;
    const qint64 exam = ExamOf(api, linkExam);
    // Each body breaks one rule. 99999999 stands for an unknown link exam, and exam + 1 stands for
    // an exam that the link exam is not paired with.
    const struct {
        const char* what;
        QJsonObject body;
    } cases[] = {
        {"no examArray", {}},
        {"empty examArray", {{"examArray", QJsonArray()}}},
        {"not a list", {{"examArray", Pair(exam, linkExam)}}},
        {"unknown link exam", {{"examArray", QJsonArray{Pair(exam, 99999999)}}}},
        {"link exam of another exam", {{"examArray", QJsonArray{Pair(exam + 1, linkExam)}}}},
        {"second pair wrong", {{"examArray", QJsonArray{Pair(exam, linkExam), Pair(exam, 99999999)}}}},
        {"key not a number",
         {{"examArray", QJsonArray{QJsonObject{{"exam_key", "x"}, {"linkexam_key", linkExam}}}}}},
        {"element not an object", {{"examArray", QJsonArray{linkExam}}}},
    };
    // The "second pair wrong" case shows that the request is judged as a whole: a valid first pair
    // does not get a reply that merely leaves the bad pair out.
    for (const auto& c : cases) {
        EXPECT_TRUE(IsRefused(api.Json(kExams + "getSyncExamList.json", c.body))) << c.what;
    }
}

TEST(SyncRoutes, LinkExamSyncRecordsTheSchoolKeyAllOrNothing) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const qint64 first = devserver::kDemoSyncLinkExamWithLecture;
    const qint64 second = devserver::kDemoSyncLinkExamWithoutLecture;
    // Sends exam_array as given, so both a single object and an array can be tried; user_key is
    // the seeded demo user.
    const auto record = [&](const QJsonValue& array) {
        return api.Json(kLinkExams + "addLinkExamSync.json",
                        {{"user_key", devserver::kDemoUserKey}, {"exam_array", array}});
    };
    // The bare object and the list of one are both taken.
    ASSERT_TRUE(IsOk(record(QJsonObject{{"linkexam_key", first}, {"vx_lecture_key", 1001}})));
    ASSERT_TRUE(IsOk(record(QJsonArray{QJsonObject{{"linkexam_key", second}, {"vx_lecture_key", 1002}}})));
    // The recorded school key shows up as the vx_lecture_key member of the link exam in the folder
    // listing.
    EXPECT_EQ(LinkExam(api, first).value("vx_lecture_key").toInteger(), 1001);
    EXPECT_EQ(LinkExam(api, second).value("vx_lecture_key").toInteger(), 1002);

    const struct {
        const char* what;
        QJsonValue array;
    } refused[] = {
        {"unknown link exam after a known one",
         QJsonArray{QJsonObject{{"linkexam_key", first}, {"vx_lecture_key", 7}},
                    QJsonObject{{"linkexam_key", 99999999}, {"vx_lecture_key", 7}}}},
        {"school key not a number", QJsonObject{{"linkexam_key", first}, {"vx_lecture_key", "abc"}}},
        {"negative school key", QJsonObject{{"linkexam_key", first}, {"vx_lecture_key", -1}}},
        {"empty list", QJsonArray()},
        {"missing", QJsonValue(QJsonValue::Undefined)},
    };
    for (const auto& c : refused) {
        QJsonObject body{{"user_key", devserver::kDemoUserKey}};
        // An undefined value marks the case where exam_array is left out of the body.
        if (!c.array.isUndefined()) {
            body.insert("exam_array", c.array);
        }
        EXPECT_TRUE(IsRefused(api.Json(kLinkExams + "addLinkExamSync.json", body))) << c.what;
    }
    EXPECT_TRUE(
        IsRefused(api.Json(kLinkExams + "addLinkExamSync.json",
                           {{"exam_array", QJsonObject{{"linkexam_key", first}, {"vx_lecture_key", 7}}}})))
        << "no user_key";
    // The first refused request began with a valid entry for this link exam, yet the value is
    // still 1001, so nothing from a refused array was stored.
    EXPECT_EQ(LinkExam(api, first).value("vx_lecture_key").toInteger(), 1001);
}

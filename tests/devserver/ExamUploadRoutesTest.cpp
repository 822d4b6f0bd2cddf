/*
 * Tests the routes that create and edit exams and passages by multipart upload, with a JSON
 * description and named files. The `ExamUploadRoutes` fixture owns a dev-server harness and an API
 * caller. Its helpers upload from a temporary folder, fetch a stored file, read one count from the
 * database, and look up an exam by search. `ExamFolder` and `PassageFolder` rebuild the server's
 * storage paths from a key, so each test can check that uploaded files landed under the key the
 * server assigned. The tests cover a successful create-then-edit path, many refused uploads that
 * must leave data and files unchanged, and the rules for changing an exam's answer types.
 */
#include "ApiCalls.h"
#include "Seed.h"
#include "SessionKit.h"
#include "net/Transfer.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kExams = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;
const QString kPassages = u"/application/ruzozuvaz_member/contents_manage/exam_manage/examtext_manage/"_s;

class ExamUploadRoutes : public ::testing::Test {
protected:
    // Uploads files (name → content) with the description; the reply object.
    QJsonObject Upload(const QString& path, TFileType kind, const QJsonObject& description,
                       const QList<std::pair<QString, QByteArray>>& files) {
        QStringList paths;
        QTemporaryDir folder;
        for (const auto& [name, content] : files) {
            EXPECT_TRUE(WriteBytes(folder.path() + u'/' + name, content));
            paths << folder.path() + u'/' + name;
        }
        const TUploadResult result = UploadMultipart(
            api.base() + path, kind, QJsonDocument(description).toJson(QJsonDocument::Compact), paths,
            THttpOptions{QString::fromStdString(harness.server().caFile()), 5, 10}, {});
        EXPECT_TRUE(result.ok) << result.errorText.toStdString();
        return QJsonDocument::fromJson(result.reply).object();
    }
    // Fetches a stored file by its path under the common contents address. Any status other than
    // 200 gives the text "(missing)", so a failed comparison shows which file was absent.
    QByteArray FileOf(const QString& relative) {
        const THttpResponse response = api.Get(u"/websvr/contents/common/"_s + relative);
        return response.status == 200 ? response.body : QByteArray("(missing)");
    }
    // Returns the first cell of the query's first row as an integer; the query must yield at least
    // one row.
    qint64 Count(const std::string& sql) {
        return devserver::AsInt(harness.server().db().Query(sql).at(0).at(0));
    }
    QJsonObject Exam(qint64 key) {
        return api.Form(kExams + u"searchExam.json"_s, {{u"pExamKey"_s, QString::number(key)}})
            .value("value")
            .toObject();
    }

    // The harness is declared before `api`, so it is built first and `api{harness}` receives a
    // constructed server.
    TDevServerHarness harness;
    TApiCaller api{harness};
    // Uploads go to the demo's empty exam folder unless a case overrides `cl_key`.
    const qint64 folder = devserver::kDemoEmptyFolder;
};

// Splits an exam key into zero-padded directory levels. For key 1204001: 1204001 / 1000000 = 1
// gives "001", 204001 / 10000 = 20 gives "20", and 4001 / 100 = 40 gives "40", making
// "exam/d6-001/d4-20/d2-40/ek-1204001".
QString ExamFolder(qint64 key) {
    return u"exam/d6-%1/d4-%2/d2-%3/ek-%4"_s.arg(key / 1000000, 3, 10, QChar('0'))
        .arg((key % 1000000) / 10000, 2, 10, QChar('0'))
        .arg((key % 10000) / 100, 2, 10, QChar('0'))
        .arg(key);
}

// Same split for passage keys with two levels. For key 123456 this gives
// "examtext/d4-12/d2-34/etk-123456". Keys are checked to stay below 1000000, so the first level
// has at most two digits.
QString PassageFolder(qint64 key) {
    return u"examtext/d4-%1/d2-%2/etk-%3"_s.arg(key / 10000, 2, 10, QChar('0'))
        .arg((key % 10000) / 100, 2, 10, QChar('0'))
        .arg(key);
}

} // namespace

TEST_F(ExamUploadRoutes, LocalItemsBecomeServerItemsWithTheirFilesUnderNewKeys) {
    // The passage is sent under the local key 900001, with files named after that key.
    const QJsonObject passage =
        Upload(kPassages + u"createExamText.json"_s, TFileType::alExamText,
               {{"examtext_key", 900001}, {"examtext_local", "local_examtext"}, {"cl_key", folder}},
               {{u"900001-zoom-text.png"_s, "passage zoom"}, {u"900001-text.zip"_s, "package"}});
    ASSERT_TRUE(IsOk(passage)) << QJsonDocument(passage).toJson().toStdString();
    const qint64 passageKey = passage.value("value").toObject().value("examTextKey").toInteger();
    // The server assigns a new key below 1000000, and the stored files are renamed from 900001 to
    // that key.
    ASSERT_TRUE(passageKey > 0 && passageKey < 1000000);
    EXPECT_EQ(FileOf(PassageFolder(passageKey) + u"/%1-zoom-text.png"_s.arg(passageKey)), "passage zoom");
    EXPECT_EQ(FileOf(PassageFolder(passageKey) + u"/%1-text.zip"_s.arg(passageKey)), "package");

    // The exam is sent under the local key 17 and refers to the passage by its new server key. Its
    // files are renamed to the exam key the server returns.
    const QJsonObject created =
        Upload(kExams + u"createExam.json"_s, TFileType::alExam,
               {{"exam_key", 17},
                {"exam_name", u"새 문항"_s},
                {"difficulty", "d3"},
                {"examtext_key", passageKey},
                {"examtext_local", "local_examtext"},
                {"obj_option", "Y"},
                {"sbj_option", "D"},
                {"des_option", "N"},
                {"stage_id", "mid"},
                {"cl_key", folder},
                {"make_user_key", 12}},
               {{u"17-examcard-sbj.png"_s, "card sbj"}, {u"17-web-obj-answer.png"_s, "web"}});
    ASSERT_TRUE(IsOk(created)) << QJsonDocument(created).toJson().toStdString();
    const qint64 key = created.value("value").toObject().value("exam_key").toInteger();
    EXPECT_EQ(FileOf(ExamFolder(key) + u"/%1-examcard-sbj.png"_s.arg(key)), "card sbj");
    EXPECT_EQ(FileOf(ExamFolder(key) + u"/%1-web-obj-answer.png"_s.arg(key)), "web");
    const QJsonObject exam = Exam(key);
    EXPECT_EQ(exam.value("cl_key").toInteger(), folder);
    EXPECT_EQ(exam.value("make_user_key").toInteger(), 12);
    EXPECT_EQ(exam.value("examtext_key").toInteger(), passageKey);
    // The local passage marker sent on upload is reported back as "examtext".
    EXPECT_EQ(exam.value("examtext_local").toString(), "examtext");
    EXPECT_EQ(exam.value("exam_name").toString(), u"새 문항"_s);
    EXPECT_EQ(exam.value("obj_option").toString() + exam.value("sbj_option").toString() +
                  exam.value("des_option").toString(),
              "YDN");

    // Editing replaces the files and takes the new options; a description
    // without the key names the exam by its files.
    const QJsonObject edited = Upload(kExams + u"editExamFile.json"_s, TFileType::alExam,
                                      {{"obj_option", "D"}, {"sbj_option", "Y"}, {"des_option", "Y"}},
                                      {{u"%1-examcard-sbj.png"_s.arg(key), "card sbj 2"}});
    ASSERT_TRUE(IsOk(edited)) << QJsonDocument(edited).toJson().toStdString();
    EXPECT_EQ(FileOf(ExamFolder(key) + u"/%1-examcard-sbj.png"_s.arg(key)), "card sbj 2");
    EXPECT_EQ(Exam(key).value("des_option").toString(), "Y");
    // Editing a passage keeps its key and overwrites the same stored file.
    const QJsonObject passageEdited =
        Upload(kPassages + u"editExamText.json"_s, TFileType::alExamText, {{"examtext_key", passageKey}},
               {{u"%1-zoom-text.png"_s.arg(passageKey), "passage zoom 2"}});
    EXPECT_EQ(passageEdited.value("value").toObject().value("examTextKey").toInteger(), passageKey);
    EXPECT_EQ(FileOf(PassageFolder(passageKey) + u"/%1-zoom-text.png"_s.arg(passageKey)), "passage zoom 2");
}

TEST_F(ExamUploadRoutes, BadUploadsAreRefusedAndChangeNothing) {
    // Takes any folder whose family is not "exam" as a target that exam uploads must refuse.
    const qint64 otherFamily =
        devserver::AsInt(harness.server()
                             .db()
                             .Query("SELECT cl_key FROM categories WHERE family <> 'exam' LIMIT 1")
                             .at(0)
                             .at(0));
    const qint64 demoExam = devserver::kDemoFirstExamKey;
    // Builds a description that would otherwise be a valid create, then applies one change, so
    // each case differs from a good upload in only one point.
    const auto exam = [&](const std::function<void(QJsonObject&)>& change) {
        QJsonObject description{{"exam_key", 17},     {"difficulty", "d2"}, {"obj_option", "D"},
                                {"sbj_option", "N"},  {"des_option", "N"},  {"cl_key", folder},
                                {"make_user_key", 12}};
        change(description);
        return description;
    };
    // The default file is named after the description's key 17, which makes "file of another exam"
    // differ only by its key 18.
    const QList<std::pair<QString, QByteArray>> card = {{u"17-examcard-obj.png"_s, "card"}};
    struct Case {
        const char* name;
        QString path;
        TFileType kind;
        QJsonObject description;
        QList<std::pair<QString, QByteArray>> files;
    } cases[] = {
        {"two base types", kExams + u"createExam.json"_s, TFileType::alExam,
         exam([](QJsonObject& d) { d["sbj_option"] = "D"; }), card},
        {"bad option", kExams + u"createExam.json"_s, TFileType::alExam,
         exam([](QJsonObject& d) { d["des_option"] = "X"; }), card},
        {"bad difficulty", kExams + u"createExam.json"_s, TFileType::alExam,
         exam([](QJsonObject& d) { d["difficulty"] = "d9"; }), card},
        {"no such passage", kExams + u"createExam.json"_s, TFileType::alExam,
         exam([](QJsonObject& d) { d["examtext_key"] = 900001; }), card},
        {"folder of another family", kExams + u"createExam.json"_s, TFileType::alExam,
         exam([&](QJsonObject& d) { d["cl_key"] = otherFamily; }), card},
        {"no maker", kExams + u"createExam.json"_s, TFileType::alExam,
         exam([](QJsonObject& d) { d.remove("make_user_key"); }), card},
        {"file of another exam",
         kExams + u"createExam.json"_s,
         TFileType::alExam,
         exam([](QJsonObject&) {}),
         {{u"18-examcard-obj.png"_s, "card"}}},
        {"file that is no exam file",
         kExams + u"createExam.json"_s,
         TFileType::alExam,
         exam([](QJsonObject&) {}),
         {{u"17-run.sh"_s, "echo"}}},
        {"edit of no exam",
         kExams + u"editExamFile.json"_s,
         TFileType::alExam,
         {{"exam_key", 1999999}, {"obj_option", "D"}},
         {}},
        {"edit to two base types",
         kExams + u"editExamFile.json"_s,
         TFileType::alExam,
         {{"exam_key", demoExam}, {"obj_option", "D"}, {"sbj_option", "D"}},
         {{u"%1-examcard-obj.png"_s.arg(demoExam), "card"}}},
        {"passage in no folder",
         kPassages + u"createExamText.json"_s,
         TFileType::alExamText,
         {{"examtext_key", 900001}, {"cl_key", 0}},
         {{u"900001-zoom-text.png"_s, "zoom"}}},
        {"edit of no passage",
         kPassages + u"editExamText.json"_s,
         TFileType::alExamText,
         {{"examtext_key", 999999}},
         {{u"999999-zoom-text.png"_s, "zoom"}}},
    };
    // Packs the two table sizes into one number so a single comparison covers both. For example,
    // 150 exams and 3 passages give 150000003, as long as there are fewer than 1000000 passages.
    const std::string counts =
        "SELECT (SELECT COUNT(*) FROM exams) * 1000000 + (SELECT COUNT(*) FROM passages)";
    const qint64 before = Count(counts);
    // Snapshots the demo exam, because "edit to two base types" targets it and must leave it
    // exactly as it was.
    const QJsonObject demo = Exam(demoExam);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsRefused(Upload(c.path, c.kind, c.description, c.files)));
    }
    EXPECT_EQ(Count(counts), before);
    EXPECT_EQ(Exam(demoExam), demo);
    // The refused edit of exam 1999999 must not have stored a file at that key's path either.
    EXPECT_EQ(FileOf(ExamFolder(1999999) + u"/1999999-examcard-obj.png"_s), "(missing)");
}

TEST_F(ExamUploadRoutes, AnswerTypeChangesAreChecked) {
    const qint64 key = devserver::kDemoFirstExamKey + 3;
    // Sets the exam directly in the database to 'D', 'Y', 'Y', so the starting options are known
    // as "DYY".
    harness.server().db().Exec(
        "UPDATE exams SET obj_option = 'D', sbj_option = 'Y', des_option = 'Y' WHERE exam_key = ?",
        {std::int64_t{key}});
    // Posts the three option values and the type named in `del_exam_type` as JSON to the type-edit
    // route.
    const auto send = [&](qint64 exam, const char* obj, const char* sbj, const char* des, const char* del) {
        return api.Json(kExams + u"editExamType.json"_s, {{"exam_key", exam},
                                                          {"obj_option", obj},
                                                          {"sbj_option", sbj},
                                                          {"des_option", des},
                                                          {"del_exam_type", del}});
    };
    // Re-reads the exam and joins its three options, for example "DYY".
    const auto options = [&] {
        const QJsonObject exam = Exam(key);
        return exam.value("obj_option").toString() + exam.value("sbj_option").toString() +
               exam.value("des_option").toString();
    };
    struct Refused {
        const char* name;
        qint64 exam;
        const char* obj;
        const char* sbj;
        const char* des;
        const char* del;
    } refused[] = {
        {"two base types", key, "D", "D", "Y", ""},
        {"unknown option", key, "D", "Y", "X", ""},
        {"removed type still there", key, "D", "Y", "Y", "des"},
        {"unknown type removed", key, "D", "Y", "N", "all"},
        {"no such exam", 1999999, "D", "N", "N", ""},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsRefused(send(c.exam, c.obj, c.sbj, c.des, c.del)));
        // The options are checked after every refused case, so any partial change is caught at the
        // case that caused it.
        EXPECT_EQ(options(), "DYY");
    }
    // Removing the obj type with its value "N", while 'D' moves to sbj, is accepted and gives
    // "NDY".
    EXPECT_TRUE(IsOk(send(key, "N", "D", "Y", "obj")));
    EXPECT_EQ(options(), "NDY");
    // Without any type left the exam has no base.
    EXPECT_TRUE(IsOk(send(key, "N", "N", "N", "sbj")));
    EXPECT_EQ(options(), "NNN");
}

/*
 * Sends names that hold each character from kForbiddenInNames through six server routes that store
 * names, and expects every route to refuse them while accepting a plain name. The routes are:
 * folder create and rename, exam edit, multipart exam upload, link exam edit and pattern create.
 * The route lambdas share one harness and TApiCaller, and rely on state prepared first: a folder
 * key for the rename, the first link exam in the demo folder, and a card file for the upload.
 * Afterwards the categories, exams, link_exams and patterns tables are queried to check that no
 * stored name holds a forbidden character or is longer than 200 characters.
 */
#include "ApiCalls.h"
#include "NameCharacters.h"
#include "Seed.h"
#include "net/Transfer.h"
#include "platform/SafeFile.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kExams = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;
const QString kLinkExams = u"/application/ruzozuvaz_member/contents_manage/linkexam_manage/linkexam_manage/"_s;
const QString kPatterns = u"/application/ruzozuvaz_member/contents_manage/pat_manage/pat_manage/"_s;

QString N(qint64 value) {
    return QString::number(value);
}

// A JSON body with the name's characters as \u escapes where the body's
// code page has none: what an encoder of any of them sends.
QByteArray ExamEdit(qint64 exam, const QString& name) {
    QByteArray escaped;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        escaped += u >= 0x20 && u < 0x7F && u != '"' && u != '\\'
                       ? QByteArray(1, static_cast<char>(u))
                       : "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
    }
    // Only exam_key and exam_name vary. The other fields are fixed values for a valid edit.
    return R"({"make_user_key":12,"exam_key":)" + QByteArray::number(exam) + R"(,"exam_name":")" + escaped +
           R"(","difficulty":"d3","obj_answer":"1,3","sbj_answer":"x","activity_id":"chulon",)"
           R"("content_id":"giha","exam_level":"Q4","part_list":[]})";
}

} // namespace

// Every way the program stores a name on the content server, with a
// character of each forbidden kind inside it (blanks around a name are
// dropped before it is checked).
TEST(NameCharacters, EveryNameTheServerStoresRefusesControlAndInvisibleFormatCharacters) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const QJsonObject folder = api.Form(kExams + "createCategItem.json",
                                        {{"pParentId", "0"}, {"pDepth", "1"}, {"pText", u"이름 폴더"_s}, {"pOrder", "0"}});
    ASSERT_TRUE(IsOk(folder)) << FailMsg(folder).toStdString();
    // The new folder's id is read as a string and used as pId by the rename route.
    const QString folderKey = folder.value("value").toObject().value("id").toString();
    const QJsonArray linkExams = api.Form(kLinkExams + "getHOLinkExamList.json", {{"pClKey", N(devserver::kDemoLinkExamFolder)}})
                                     .value("value")
                                     .toObject()
                                     .value("linkExamArray")
                                     .toArray();
    ASSERT_FALSE(linkExams.isEmpty());
    // The first link exam in the demo link exam folder is the one that the link exam route
    // renames.
    const qint64 linkExam = linkExams.at(0).toObject().value("linkexam_key").toInteger();
    QTemporaryDir files;
    const QString card = files.path() + u"/17-examcard-sbj.png"_s;
    // The multipart upload needs an existing file to attach. Its four bytes are placeholder
    // content.
    ASSERT_TRUE(WriteFileAtomically(card, "card"));

    const struct {
        const char* what;
        std::function<QJsonObject(const QString& name)> send;
    } routes[] = {
        {"new folder",
         [&](const QString& name) {
             return api.Form(kExams + "createCategItem.json",
                             {{"pParentId", "0"}, {"pDepth", "1"}, {"pText", name}, {"pOrder", "0"}});
         }},
        {"renamed folder",
         [&](const QString& name) {
             return api.Form(kExams + "editCategItem.json", {{"pId", folderKey}, {"pText", name}, {"pOrder", "0"}});
         }},
        {"edited exam",
         [&](const QString& name) {
             // Every edit goes to the ninth demo exam, the first key plus 8.
             return api.RawJson(kExams + "editExam.json", ExamEdit(devserver::kDemoFirstExamKey + 8, name));
         }},
        {"uploaded exam",
         [&](const QString& name) {
             // The description's exam_key 17 matches the "17-" prefix of the attached card file's
             // name.
             const QJsonObject description{{"exam_key", 17},   {"exam_name", name},  {"difficulty", "d3"},
                                           {"obj_option", "Y"}, {"sbj_option", "D"}, {"des_option", "N"},
                                           {"stage_id", "mid"}, {"cl_key", devserver::kDemoEmptyFolder},
                                           {"make_user_key", 12}};
             const TUploadResult result = UploadMultipart(
                 api.base() + kExams + u"createExam.json"_s, TFileType::alExam,
                 QJsonDocument(description).toJson(QJsonDocument::Compact), {card},
                 THttpOptions{QString::fromStdString(harness.server().caFile()), 5, 10}, {});
             return QJsonDocument::fromJson(result.reply).object();
         }},
        {"edited link exam",
         [&](const QString& name) {
             return api.Form(kLinkExams + "editLinkExam.json",
                             {{"pLinkExamKey", N(linkExam)}, {"pLinkExamName", name}, {"pBlockOrder", "1"}, {"pDifficulty", ""}});
         }},
        {"new pattern",
         [&](const QString& name) {
             return api.Form(kPatterns + "createPat.json", {{"pPatName", name},
                                                            {"pMunitKey", N(devserver::kDemoPatternMunit)},
                                                            {"pSunitKey", N(devserver::kDemoPatternSunit)},
                                                            {"pPunitKey", N(devserver::kDemoPatternPunit)},
                                                            {"pPatType", "base"}});
         }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.what);
        // The plain name must be accepted first, so any later refusal comes from the character and
        // not from a route that fails anyway.
        const QJsonObject plain = route.send(u"보이는 이름"_s);
        EXPECT_TRUE(IsOk(plain)) << FailMsg(plain).toStdString();
        for (const TForbiddenCharacter& f : kForbiddenInNames) {
            // The forbidden character goes in the middle of the name, where blank-trimming cannot
            // remove it before the check.
            EXPECT_TRUE(IsRefused(route.send(u"보이는"_s + QChar(f.c) + u"이름"_s))) << f.what;
        }
    }
    // The uploaded exam's name is as long as an edited one's at most.
    EXPECT_TRUE(IsRefused(routes[3].send(QString(201, u'가'))));

    // None of them was stored.
    for (const char* sql : {"SELECT cl_name FROM categories", "SELECT exam_name FROM exams",
                            "SELECT linkexam_name FROM link_exams", "SELECT pat_name FROM patterns"}) {
        // Every row of each table is checked, demo rows included, so no name with a forbidden
        // character or longer than 200 characters exists there at all.
        for (const devserver::Row& row : harness.server().db().Query(sql)) {
            const QString name = QString::fromStdString(devserver::AsText(row[0]));
            for (const TForbiddenCharacter& f : kForbiddenInNames) {
                EXPECT_FALSE(name.contains(QChar(f.c))) << sql << ": " << f.what;
            }
            EXPECT_LE(name.size(), 200) << sql;
        }
    }
}

// Every upload that stores pictures refuses one whose header promises more
// pixels than the program's readers decode (128 MB at 32 bits a pixel), as
// its header says, without decoding it; a picture at the limit is taken.

#include "ApiCalls.h"
#include "Seed.h"
#include "SessionKit.h"
#include "net/Transfer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Path prefix shared by every upload address below; each entry appends its own route to it.
const QString kApi = u"/application/ruzozuvaz_member/contents_manage/"_s;

// A PNG file's signature and header chunk: all the server reads of it.
QByteArray PngHeader(quint32 width, quint32 height) {
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    // Appends a value as four bytes, most significant first: 13 becomes 00 00 00 0D and 8192
    // (0x2000) becomes 00 00 20 00.
    const auto number = [&bytes](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.append(static_cast<char>((value >> shift) & 0xFF));
        }
    };
    number(13);
    bytes.append("IHDR");
    number(width);
    number(height);
    // The explicit length 5 keeps the embedded zero bytes, which would otherwise end the C string;
    // these five bytes plus the two four-byte sizes make the 13 bytes announced as the chunk
    // length.
    bytes.append("\x08\x06\x00\x00\x00", 5);
    // The four bytes after the chunk body are left zero and no image data follows, so the file
    // carries nothing but the announced size.
    number(0);
    return bytes;
}

// Each test gets its own harness, and the caller is built from it, so the member order matters:
// harness must be declared before api.
class PictureLimit : public ::testing::Test {
protected:
    // Writes the content into a fresh temporary folder and posts it as a multipart upload with the
    // compact JSON description; the folder and file are removed on return. The transfer itself
    // must succeed even for a refused picture, because the refusal comes back inside the JSON
    // reply that is returned here.
    QJsonObject Upload(const QString& path, TFileType kind, const QJsonObject& description,
                       const QString& name, const QByteArray& content) {
        QTemporaryDir folder;
        const QString file = folder.filePath(name);
        EXPECT_TRUE(WriteBytes(file, content));
        const TUploadResult result = UploadMultipart(
            api.base() + path, kind, QJsonDocument(description).toJson(QJsonDocument::Compact), {file},
            THttpOptions{QString::fromStdString(harness.server().caFile()), 5, 10}, {});
        EXPECT_TRUE(result.ok) << result.errorText.toStdString();
        return QJsonDocument::fromJson(result.reply).object();
    }
    // Row count read straight from the harness database, used to prove that a refused create added
    // nothing.
    qint64 Count(const char* table) {
        return devserver::AsInt(
            harness.server().db().Query(std::string("SELECT COUNT(*) FROM ") + table).at(0).at(0));
    }

    TDevServerHarness harness;
    TApiCaller api{harness};
};

} // namespace

TEST_F(PictureLimit, EveryUploadOfPicturesRefusesOneLargerThanTheProgramDecodes) {
    const qint64 exam = devserver::kDemoFirstExamKey;
    const qint64 passage = devserver::kDemoFirstPassageKey;
    // Each entry is one route that stores pictures: a create for each content kind and an edit for
    // exams and passages, with the fields its description needs and a file name built from its
    // key.
    const struct {
        const char* what;
        QString path;
        TFileType kind;
        QJsonObject description;
        QString fileName;
        // The table that a new item would add a row to (none for an edit).
        const char* table;
    } uploads[] = {
        {"a new exam",
         kApi + u"exam_manage/exam_manage/createExam.json"_s,
         TFileType::alExam,
         {{"exam_key", 17},
          {"difficulty", "d2"},
          {"obj_option", "D"},
          {"sbj_option", "N"},
          {"des_option", "N"},
          {"cl_key", devserver::kDemoEmptyFolder},
          {"make_user_key", 12}},
         u"17-examcard-obj.png"_s,
         "exams"},
        {"an exam's edit",
         kApi + u"exam_manage/exam_manage/editExamFile.json"_s,
         TFileType::alExam,
         {{"exam_key", exam}, {"obj_option", "D"}, {"sbj_option", "N"}, {"des_option", "N"}},
         u"%1-examzoom-obj.png"_s.arg(exam),
         nullptr},
        {"a new passage",
         kApi + u"exam_manage/examtext_manage/createExamText.json"_s,
         TFileType::alExamText,
         {{"examtext_key", 900001},
          {"examtext_local", "local_examtext"},
          {"cl_key", devserver::kDemoEmptyFolder}},
         u"900001-zoom-text.png"_s,
         "passages"},
        {"a passage's edit",
         kApi + u"exam_manage/examtext_manage/editExamText.json"_s,
         TFileType::alExamText,
         {{"examtext_key", passage}},
         u"%1-zoom-text.png"_s.arg(passage),
         nullptr},
        {"a new concept",
         kApi + u"concept_manage/concept_manage/createConcept.json"_s,
         TFileType::alConcept,
         {{"concept_key", 950007},
          {"concept_name", u"새 개념"_s},
          {"make_user_key", 31},
          {"create_datetime", "2024-03-02 10:00:00"},
          {"block_order", 0},
          {"image_cnt", 1},
          {"cl_key", devserver::kDemoConceptEmptyFolder}},
         u"950007-zoom-concept.png"_s,
         "concepts"},
        {"a new picture lecture",
         kApi + u"lecture_manage/lecture_manage/createLecture.json"_s,
         TFileType::alLecture,
         {{"content_key", devserver::kDemoFirstConceptKey},
          {"play_seconds", 0},
          {"lecture_level", "lecsum"},
          {"block_order", 10},
          {"content_type", "concept"},
          {"lecture_type", "c-img"},
          {"make_user_key", devserver::kDemoUserKey},
          {"lecture_name", u"판서"_s},
          {"cl_key", devserver::kDemoLectureMixFolder}},
         u"board.png"_s,
         "lectures"},
    };
    // At 32 bits a pixel, 128 MB holds 128 × 1024 × 1024 / 4 = 33,554,432 pixels, exactly 8192 ×
    // 4096, while 8192 × 4097 is 8192 pixels over. Both sides at 0x7FFFFFFF give a count near
    // 2^62. The accepted size is last, so each refused attempt at a new item runs before that
    // item's key is stored.
    const struct {
        quint32 width;
        quint32 height;
        bool taken;
    } sizes[] = {
        {9450, 9450, false}, // 357 MB decoded
        {8192, 4097, false}, // one row above the limit
        {0x7FFFFFFF, 0x7FFFFFFF, false},
        {8192, 4096, true}, // exactly 128 MB
    };
    for (const auto& upload : uploads) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(upload.what) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            // Edits add no row, so they record 0 and skip the later count check.
            const qint64 before = upload.table ? Count(upload.table) : 0;
            const QJsonObject reply = Upload(upload.path, upload.kind, upload.description, upload.fileName,
                                             PngHeader(size.width, size.height));
            if (size.taken) {
                EXPECT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
                // An accepted upload is only checked for success; the row it stores is not
                // counted.
                continue;
            }
            // The refusal names the file and echoes the width and height read from the header, for
            // example 8192 and 4097 for the size one row over the limit.
            EXPECT_EQ(FailMsg(reply),
                      u"그림이 너무 큽니다: %1 (%2×%3 화소, 최대 128MB)"_s.arg(upload.fileName)
                          .arg(size.width)
                          .arg(size.height));
            if (upload.table) {
                EXPECT_EQ(Count(upload.table), before);
            }
        }
    }
}

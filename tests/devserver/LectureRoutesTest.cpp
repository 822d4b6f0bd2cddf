#include "ApiCalls.h"
#include "Seed.h"
#include "SessionKit.h"
#include "store/Addressing.h"
#include "store/Packages.h"

#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kLectureInfo =
    u"/application/ruzozuvaz_member/contents_manage/lecture_manage/lecture_manage/getLectureInfo.json"_s;

class LectureRoutes : public ::testing::Test {
protected:
    QJsonObject Lookup(const QString& key, const QString& content, const QString& type, const QString& level) {
        return api.Form(kLectureInfo,
                        {{"pLectureKey", key}, {"pContentKey", content}, {"pContentType", type}, {"pLectureLevel", level}});
    }
    qint64 Scalar(const std::string& sql) { return devserver::AsInt(harness.server().db().Query(sql).at(0).at(0)); }
    // A demo exam with a base lecture of the type and at least one detailed lecture.
    qint64 ExamWith(const char* baseType) {
        return Scalar(std::string("SELECT e.exam_key FROM exams e JOIN lectures l ON l.lecture_key = e.base_lecture "
                                  "WHERE e.detail_lecture > 0 AND l.lecture_type = '") +
                      baseType + "' ORDER BY e.exam_key LIMIT 1");
    }
    QString FilePath(qint64 key, const char* extension) {
        return u"/websvr/contents/common/"_s + LectureFolderPath(static_cast<qint32>(key)) + u'/' +
               GetLectureServerFileName(static_cast<qint32>(key), u"exam"_s, QString::fromLatin1(extension));
    }

    TDevServerHarness harness;
    TApiCaller api{harness};
};

} // namespace

TEST_F(LectureRoutes, DemoExamsPointAtTheirOwnLecturesOfEveryType) {
    // Every base slot names a lecture of that exam at the base level, and the
    // counted slots have as many lectures.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM exams e WHERE e.base_lecture > 0 AND NOT EXISTS (SELECT 1 FROM "
                     "lecture_matches m WHERE m.lecture_key = e.base_lecture AND m.content_key = e.exam_key "
                     "AND m.lecture_level = 'lecdef')"),
              0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM exams e WHERE e.detail_lecture <> (SELECT COUNT(*) FROM "
                     "lecture_matches m WHERE m.content_key = e.exam_key AND m.lecture_level = 'lecdet')"),
              0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM exams e WHERE e.hint_lecture <> (SELECT COUNT(*) FROM "
                     "lecture_matches m WHERE m.content_key = e.exam_key AND m.lecture_level = 'lechint')"),
              0);
    for (const char* type : {"e-ryx", "e-img", "e-mp4"}) {
        EXPECT_GT(Scalar(std::string("SELECT COUNT(*) FROM lectures WHERE lecture_type = '") + type + "'"), 0)
            << type;
    }
}

TEST_F(LectureRoutes, FindsTheLectureOfTheSlotTheCardAsksFor) {
    const qint64 exam = ExamWith("e-ryx");
    ASSERT_GT(exam, 0);
    const qint64 base = Scalar("SELECT base_lecture FROM exams WHERE exam_key = " + std::to_string(exam));
    const qint64 detail = Scalar("SELECT lecture_key FROM lecture_matches WHERE lecture_level = 'lecdet' AND "
                                 "content_key = " + std::to_string(exam) + " ORDER BY lecture_key LIMIT 1");
    const QString e = QString::number(exam);
    struct Case {
        const char* what;
        QString key, content, level;
        qint64 expected;
    } cases[] = {
        {"base slot", QString::number(base), e, u"lecdef"_s, base},
        // The card sends its base key for every mark.
        {"detailed slot with the base key", QString::number(base), e, u"lecdet"_s, detail},
        {"detailed slot without a key", u"0"_s, e, u"lecdet"_s, detail},
        {"base slot with another lecture's key", QString::number(detail), e, u"lecdef"_s, base},
        {"a lecture by its key alone", QString::number(detail), u"0"_s, u""_s, detail},
    };
    for (const Case& c : cases) {
        const QJsonObject reply = Lookup(c.key, c.content, u"exam"_s, c.level);
        ASSERT_TRUE(IsOk(reply)) << c.what << " " << FailMsg(reply).toStdString();
        const QJsonObject lecture = reply.value("value").toObject();
        EXPECT_EQ(lecture.value("lecture_key").toInteger(), c.expected) << c.what;
        if (c.content != u"0"_s) {
            EXPECT_EQ(lecture.value("content_key").toInteger(), exam) << c.what;
            EXPECT_EQ(lecture.value("lecture_level").toString(), c.level) << c.what;
        }
    }
    const QJsonObject lecture = Lookup(QString::number(base), e, u"exam"_s, u"lecdef"_s).value("value").toObject();
    EXPECT_EQ(lecture.value("lecture_type").toString(), "e-ryx");
    EXPECT_EQ(lecture.value("content_type").toString(), "exam");
    EXPECT_EQ(lecture.value("block_order").toInteger(), 11);
    for (const char* member : {"lecture_code", "lecture_name", "status", "manager_name", "update_datetime"}) {
        EXPECT_FALSE(lecture.value(member).toString().isEmpty()) << member;
    }
}

TEST_F(LectureRoutes, RefusesWhatItCannotFind) {
    const QString exam = QString::number(ExamWith("e-ryx"));
    struct Case {
        const char* what;
        QList<std::pair<QString, QString>> fields;
    } cases[] = {
        {"no lecture at that level",
         {{"pLectureKey", "0"}, {"pContentKey", "1204001"}, {"pContentType", "exam"}, {"pLectureLevel", "nothing"}}},
        {"unknown key alone",
         {{"pLectureKey", "99999999"}, {"pContentKey", "0"}, {"pContentType", "exam"}, {"pLectureLevel", ""}}},
        {"unknown content type",
         {{"pLectureKey", "0"}, {"pContentKey", exam}, {"pContentType", "book"}, {"pLectureLevel", "lecdef"}}},
        {"key not a number",
         {{"pLectureKey", "x"}, {"pContentKey", exam}, {"pContentType", "exam"}, {"pLectureLevel", "lecdef"}}},
        {"level missing", {{"pLectureKey", "0"}, {"pContentKey", exam}, {"pContentType", "exam"}}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsRefused(api.Form(kLectureInfo, c.fields))) << c.what;
    }
}

TEST_F(LectureRoutes, ServesTheBoardPackageAndThePicturesOfTheirLectures) {
    const qint64 board =
        Scalar("SELECT lecture_key FROM lectures WHERE lecture_type = 'e-ryx' AND status = 'active' LIMIT 1");
    const qint64 picture =
        Scalar("SELECT lecture_key FROM lectures WHERE lecture_type = 'e-img' AND status = 'active' LIMIT 1");
    const qint64 video = Scalar("SELECT lecture_key FROM lectures WHERE lecture_type = 'e-mp4' LIMIT 1");

    const THttpResponse package = api.Get(FilePath(board, "ryx"));
    ASSERT_EQ(package.status, 200);
    QTemporaryDir temp;
    const QString path = temp.filePath(u"B.ryx"_s);
    ASSERT_TRUE(WriteBytes(path, package.body));
    QString error;
    ASSERT_TRUE(UnzipPackage(path, GetLecturePassword(DefaultSettings()), true, &error)) << error.toStdString();
    const QString info = QString::fromUtf8(ReadBytes(temp.filePath(u"lectureinfo.xml"_s)));
    EXPECT_EQ(info.count(u"<page "_s), 3);
    QStringList pages;
    for (QDirIterator it(temp.path(), {u"pageinfo.xml"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        pages << QFileInfo(it.next()).dir().dirName();
    }
    ASSERT_EQ(pages.size(), 3);
    for (const QString& page : pages) {
        EXPECT_TRUE(info.contains(page)) << page.toStdString();
        EXPECT_FALSE(QImage(temp.filePath(page + u"/bgimg.png"_s)).isNull());
        for (const char* data : {"packet.dat", "action.dat", "sound.dat"}) {
            EXPECT_TRUE(QFileInfo::exists(temp.filePath(page + u'/' + QLatin1String(data)))) << data;
        }
    }

    const THttpResponse image = api.Get(FilePath(picture, "png"));
    ASSERT_EQ(image.status, 200);
    EXPECT_FALSE(QImage::fromData(image.body, "PNG").isNull());

    // Each lecture has only the file of its kind.
    EXPECT_EQ(api.Get(FilePath(board, "png")).status, 404);
    EXPECT_EQ(api.Get(FilePath(picture, "ryx")).status, 404);
    EXPECT_EQ(api.Get(FilePath(video, "ryx")).status, 404);
    EXPECT_EQ(api.Get(u"/websvr/contents/common/lecture/d6-000/d4-00/d2-00/lk-%1/%1-exam.ryx"_s.arg(board)).status,
              404);
    // A lecture that is only requested has no file yet.
    const qint64 requested = Scalar("SELECT lecture_key FROM lectures WHERE lecture_type = 'e-ryx' AND "
                                    "status = 'request' LIMIT 1");
    EXPECT_EQ(api.Get(FilePath(requested, "ryx")).status, 404);
}

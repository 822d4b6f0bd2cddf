/*
 * Tests the lecture routes of the development server through its JSON API. They cover slot lookup,
 * folder listings with maker counts, search by code, year lists, requests made of a maker,
 * deletion, recording uploads, creating lectures with their files, and linking lectures to exam
 * slots. A last test restarts the server on the same data and checks that all these changes are
 * still there. The LectureRoutes fixture owns one harness and one API caller per test. Its helpers
 * query the harness's database directly, so route replies can be checked against the stored rows.
 * The seed constants name the folders, makers and lectures the assertions rely on.
 */
#include "ApiCalls.h"
#include "Seed.h"
#include "SessionKit.h"
#include "net/Transfer.h"
#include "platform/Clock.h"
#include "store/Addressing.h"
#include "store/Packages.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The path shared by every lecture route; each test appends a route name such as
// getLectureList.json.
const QString kLectures = u"/application/ruzozuvaz_member/contents_manage/lecture_manage/lecture_manage/"_s;
const QString kLectureInfo = kLectures + u"getLectureInfo.json"_s;

// Form fields travel as text, so keys are turned into decimal strings.
QString N(qint64 value) {
    return QString::number(value);
}

// Bytes of each kind of lecture file as the server tells them apart.
QByteArray Recording(const char* text) {
    // The four leading bytes are the ZIP local file header signature, followed by the marker text.
    return QByteArray("PK\x03\x04", 4) + text;
}
QByteArray Video(const char* text) {
    // The length 12 is given explicitly because the literal starts with zero bytes, which would
    // otherwise end it: 4 size bytes plus "ftypmp42".
    return QByteArray("\0\0\0\x18"
                      "ftypmp42",
                      12) +
           text;
}
// A real 8 by 8 PNG that decodes, unlike the prefix-only fakes above, for checks that open the
// image.
QByteArray Png() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Each test gets a fresh harness, so changes to the database or files do not carry over between
// tests.
class LectureRoutes : public ::testing::Test {
protected:
    // Calls getLectureInfo with all four fields as text, so callers can pass "0" or an empty level
    // to pick a lookup mode.
    QJsonObject Lookup(const QString& key, const QString& content, const QString& type,
                       const QString& level) {
        return api.Form(kLectureInfo, {{"pLectureKey", key},
                                       {"pContentKey", content},
                                       {"pContentType", type},
                                       {"pLectureLevel", level}});
    }
    // Returns the first column of the first row. at(0) throws when no row comes back, so callers
    // use aggregates or queries that surely match.
    qint64 Scalar(const std::string& sql, const std::vector<devserver::Value>& params = {}) {
        return devserver::AsInt(harness.server().db().Query(sql, params).at(0).at(0));
    }
    QString Text(const std::string& sql, const std::vector<devserver::Value>& params = {}) {
        return QString::fromStdString(
            devserver::AsText(harness.server().db().Query(sql, params).at(0).at(0)));
    }
    // A demo exam with a base lecture of the type and at least one detailed lecture.
    qint64 ExamWith(const char* baseType, qint64 folder = 0) {
        return Scalar(
            std::string("SELECT e.exam_key FROM exams e JOIN lectures l ON l.lecture_key = e.base_lecture "
                        "WHERE e.detail_lecture > 0 AND l.lecture_type = ? AND l.status = 'active' AND (? = "
                        "0 OR e.cl_key = ?) "
                        "ORDER BY e.exam_key LIMIT 1"),
            {std::string(baseType), std::int64_t{folder}, std::int64_t{folder}});
    }
    // Builds the area address from LectureFolderPath and GetLectureServerFileName. The key is
    // narrowed to qint32, and the content type defaults to exam.
    QString FilePath(qint64 key, const char* extension, const QString& contentType = u"exam"_s) {
        return u"/websvr/contents/common/"_s + LectureFolderPath(static_cast<qint32>(key)) + u'/' +
               GetLectureServerFileName(static_cast<qint32>(key), contentType,
                                        QString::fromLatin1(extension));
    }
    // An empty pStatus lists every status; "active" narrows the list to active lectures.
    QJsonObject List(qint64 folder, const QString& status = {}) {
        return api.Form(kLectures + u"getLectureList.json"_s, {{"pClKey", N(folder)}, {"pStatus", status}});
    }
    // Returns the lectureArray inside the reply's value object, or an empty array when the reply
    // has none.
    QJsonArray Lectures(qint64 folder, const QString& status = {}) {
        return List(folder, status).value("value").toObject().value("lectureArray").toArray();
    }
    // The lectures requested of the maker in the year.
    QJsonArray YearList(qint64 maker, int year) {
        // The range runs from January 1 of the year to January 1 of the next; the demo-user test
        // shows that the end day is excluded.
        const QJsonObject reply = api.Form(kLectures + u"getLectureListByMakeUser.json"_s,
                                           {{"pMakeUserKey", N(maker)},
                                            {"pStartDate", u"%1-01-01"_s.arg(year)},
                                            {"pEndDate", u"%1-01-01"_s.arg(year + 1)}});
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions that
        // return void.
        EXPECT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        return reply.value("value").toObject().value("lectureArray").toArray();
    }
    // Uploads the files (name → content) with the description.
    QJsonObject Upload(const char* address, const QJsonObject& description,
                       const QList<std::pair<QString, QByteArray>>& files) {
        // Each file is written into its own numbered subfolder, so two files with the same name,
        // as the "two files" cases send, can both exist on disk.
        QStringList paths;
        // The temporary folder lives until the function returns, after UploadMultipart has read
        // every file.
        QTemporaryDir folder;
        for (const auto& [name, content] : files) {
            const QString sub = folder.filePath(N(paths.size()));
            EXPECT_TRUE(WriteBytes(sub + u'/' + name, content));
            paths << sub + u'/' + name;
        }
        const TUploadResult result =
            UploadMultipart(api.base() + kLectures + QLatin1String(address), TFileType::alLecture,
                            QJsonDocument(description).toJson(QJsonDocument::Compact), paths,
                            THttpOptions{QString::fromStdString(harness.server().caFile()), 5, 10}, {});
        EXPECT_TRUE(result.ok) << result.errorText.toStdString();
        // An empty or unparseable reply turns into an empty object, which the callers then test
        // with IsOk or IsRefused.
        return QJsonDocument::fromJson(result.reply).object();
    }
    QString Status(qint64 lecture) {
        return Text("SELECT status FROM lectures WHERE lecture_key = ?", {std::int64_t{lecture}});
    }
    // The six counts of a maker, as the database has them.
    QJsonObject MakerCounts(qint64 maker) {
        QJsonObject counts;
        for (const char* type : {"concept", "exam"}) {
            for (const char* status : {"active", "created", "request"}) {
                counts.insert(
                    u"%1_%2"_s.arg(QLatin1String(type), QLatin1String(status)),
                    Scalar("SELECT COUNT(*) FROM lectures WHERE make_user_key = ? AND content_type = ? "
                           "AND status = ?",
                           {std::int64_t{maker}, std::string(type), std::string(status)}));
            }
        }
        return counts;
    }
    // Removes the three identity members, so only the six counts remain for comparison with
    // MakerCounts.
    static QJsonObject CountsOf(const QJsonObject& maker) {
        QJsonObject counts = maker;
        for (const char* name : {"user_key", "user_name", "user_id"}) {
            counts.remove(QLatin1String(name));
        }
        return counts;
    }

    // The harness is declared before api, so it is built first and is already running when api is
    // constructed with a reference to it.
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
    // detail_lecture is a count, not a key: it must equal the number of lecdet matches for the
    // exam.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM exams e WHERE e.detail_lecture <> (SELECT COUNT(*) FROM "
                     "lecture_matches m WHERE m.content_key = e.exam_key AND m.lecture_level = 'lecdet')"),
              0);
    // hint_lecture is counted in the same way, against the lechint matches.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM exams e WHERE e.hint_lecture <> (SELECT COUNT(*) FROM "
                     "lecture_matches m WHERE m.content_key = e.exam_key AND m.lecture_level = 'lechint')"),
              0);
    // The type goes straight into the SQL because only these fixed literals are used.
    for (const char* type : {"e-ryx", "e-img", "e-mp4"}) {
        EXPECT_GT(Scalar(std::string("SELECT COUNT(*) FROM lectures WHERE lecture_type = '") + type + "'"), 0)
            << type;
    }
}

TEST_F(LectureRoutes, FindsTheLectureOfTheSlotTheCardAsksFor) {
    const qint64 exam = ExamWith("e-ryx");
    ASSERT_GT(exam, 0);
    // The base lecture comes from the exam row, and the detail is the lowest-keyed lecdet match.
    const qint64 base = Scalar("SELECT base_lecture FROM exams WHERE exam_key = " + std::to_string(exam));
    const qint64 detail = Scalar("SELECT lecture_key FROM lecture_matches WHERE lecture_level = 'lecdet' AND "
                                 "content_key = " +
                                 std::to_string(exam) + " ORDER BY lecture_key LIMIT 1");
    const QString e = QString::number(exam);
    // With a content key, the level picks the slot and the lecture key is ignored; "base slot with
    // another lecture's key" still returns base. A content key of 0 with an empty level looks the
    // lecture up by its key alone.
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
        // When a content key is given, the reply also carries the slot's content key and level; a
        // lookup by key alone is not checked for these.
        if (c.content != u"0"_s) {
            EXPECT_EQ(lecture.value("content_key").toInteger(), exam) << c.what;
            EXPECT_EQ(lecture.value("lecture_level").toString(), c.level) << c.what;
        }
    }
    const QJsonObject lecture =
        Lookup(QString::number(base), e, u"exam"_s, u"lecdef"_s).value("value").toObject();
    EXPECT_EQ(lecture.value("lecture_type").toString(), "e-ryx");
    EXPECT_EQ(lecture.value("content_type").toString(), "exam");
    // Block order 11 is the base slot, as in the creation and linking tests, where lecdet goes
    // with 12 and lechint with 10.
    EXPECT_EQ(lecture.value("block_order").toInteger(), 11);
    // These members are read as strings, so a number or a missing member would read as empty and
    // fail.
    for (const char* member : {"lecture_code", "lecture_name", "status", "manager_name", "update_datetime"}) {
        EXPECT_FALSE(lecture.value(member).toString().isEmpty()) << member;
    }
}

TEST_F(LectureRoutes, RefusesWhatItCannotFind) {
    // The cases fail for a level that matches nothing, an unknown key, an unknown content type, a
    // key that is no number, and a level field that is absent instead of empty.
    const QString exam = QString::number(ExamWith("e-ryx"));
    struct Case {
        const char* what;
        QList<std::pair<QString, QString>> fields;
    } cases[] = {
        {"no lecture at that level",
         {{"pLectureKey", "0"},
          {"pContentKey", "1204001"},
          {"pContentType", "exam"},
          {"pLectureLevel", "nothing"}}},
        {"unknown key alone",
         {{"pLectureKey", "99999999"},
          {"pContentKey", "0"},
          {"pContentType", "exam"},
          {"pLectureLevel", ""}}},
        {"unknown content type",
         {{"pLectureKey", "0"},
          {"pContentKey", exam},
          {"pContentType", "book"},
          {"pLectureLevel", "lecdef"}}},
        {"key not a number",
         {{"pLectureKey", "x"},
          {"pContentKey", exam},
          {"pContentType", "exam"},
          {"pLectureLevel", "lecdef"}}},
        {"level missing", {{"pLectureKey", "0"}, {"pContentKey", exam}, {"pContentType", "exam"}}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsRefused(api.Form(kLectureInfo, c.fields))) << c.what;
    }
}

// Downloads an active recorded lecture's package and unpacks it with the password from
// DefaultSettings. The lecture info must list three pages, each with a decodable background image
// and three data files. The test then checks that each lecture has only the file of its own kind,
// and that a requested lecture has none.
TEST_F(LectureRoutes, ServesTheBoardPackageAndThePicturesOfTheirLectures) {
    const qint64 board =
        Scalar("SELECT lecture_key FROM lectures WHERE lecture_type = 'e-ryx' AND status = 'active' LIMIT 1");
    const qint64 picture =
        Scalar("SELECT lecture_key FROM lectures WHERE lecture_type = 'e-img' AND status = 'active' LIMIT 1");
    // Unlike the other two, the video lecture is chosen whatever its status; it is used only for a
    // lookup that must miss.
    const qint64 video = Scalar("SELECT lecture_key FROM lectures WHERE lecture_type = 'e-mp4' LIMIT 1");

    const THttpResponse package = api.Get(FilePath(board, "ryx"));
    ASSERT_EQ(package.status, 200);
    QTemporaryDir temp;
    const QString path = temp.filePath(u"B.ryx"_s);
    ASSERT_TRUE(WriteBytes(path, package.body));
    QString error;
    ASSERT_TRUE(UnzipPackage(path, GetLecturePassword(DefaultSettings()), true, &error))
        << error.toStdString();
    const QString info = QString::fromUtf8(ReadBytes(temp.filePath(u"lectureinfo.xml"_s)));
    // Three page entries in lectureinfo.xml must match the three page folders found below.
    EXPECT_EQ(info.count(u"<page "_s), 3);
    QStringList pages;
    // Collects the name of each folder that holds a pageinfo.xml, at any depth.
    for (QDirIterator it(temp.path(), {u"pageinfo.xml"_s}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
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
    // An address built by hand in the lecture bucketing, with the exam file name and
    // d6-000/d4-00/d2-00, must not reach the board's file.
    EXPECT_EQ(
        api.Get(u"/websvr/contents/common/lecture/d6-000/d4-00/d2-00/lk-%1/%1-exam.ryx"_s.arg(board)).status,
        404);
    // A lecture that is only requested has no file yet.
    const qint64 requested = Scalar("SELECT lecture_key FROM lectures WHERE lecture_type = 'e-ryx' AND "
                                    "status = 'request' LIMIT 1");
    EXPECT_EQ(api.Get(FilePath(requested, "ryx")).status, 404);
}

TEST_F(LectureRoutes, FoldersListTheirLecturesWithEveryMemberAndTheirMakers) {
    // The many-lectures folder must list exactly as many entries as its count member and the seed
    // constant say.
    const QJsonObject many = List(devserver::kDemoManyLecturesFolder).value("value").toObject();
    EXPECT_EQ(many.value("lecture_cnt").toInteger(), devserver::kDemoManyLecturesCount);
    EXPECT_EQ(many.value("lectureArray").toArray().size(), devserver::kDemoManyLecturesCount);
    const QJsonObject none = List(devserver::kDemoNoLecturesFolder).value("value").toObject();
    // The empty folder does hold exams, so a zero count shows the listing goes by lectures, not by
    // exams.
    EXPECT_GT(Scalar("SELECT COUNT(*) FROM exams WHERE cl_key = ?",
                     {std::int64_t{devserver::kDemoNoLecturesFolder}}),
              0);
    EXPECT_EQ(none.value("lecture_cnt").toInteger(), 0);
    EXPECT_TRUE(none.value("lectureArray").toArray().isEmpty());

    const QJsonArray all = Lectures(devserver::kDemoLectureMixFolder);
    QSet<QString> types, statuses, contentTypes;
    QSet<qint64> makers;
    int active = 0;
    for (const QJsonValue& value : all) {
        const QJsonObject lecture = value.toObject();
        SCOPED_TRACE(QJsonDocument(lecture).toJson().toStdString());
        for (const char* member :
             {"lecture_key", "play_seconds", "content_key", "make_user_key", "order_no"}) {
            // QJsonValue reports every JSON number as a double, so these checks mean the members
            // were written as numbers and not as quoted text.
            EXPECT_TRUE(lecture.value(member).isDouble()) << member;
        }
        for (const char* member :
             {"lecture_code", "lecture_type", "lecture_name", "status", "lecture_level", "content_type",
              "manager_name", "make_user_name", "request_datetime", "update_datetime"}) {
            EXPECT_TRUE(lecture.value(member).isString()) << member;
        }
        // The code is "L" followed by the key padded to six digits, so key 5001 reads "L005001".
        EXPECT_EQ(lecture.value("lecture_code").toString(),
                  u"L%1"_s.arg(lecture.value("lecture_key").toInteger(), 6, 10, QChar('0')));
        EXPECT_FALSE(lecture.value("make_user_name").toString().isEmpty());
        types << lecture.value("lecture_type").toString();
        statuses << lecture.value("status").toString();
        contentTypes << lecture.value("content_type").toString();
        makers << lecture.value("make_user_key").toInteger();
        // The comparison gives 1 or 0, so active ends up as the number of active entries.
        active += lecture.value("status").toString() == "active"_L1;
    }
    EXPECT_EQ(types, (QSet<QString>{u"e-mp4"_s, u"e-ryx"_s, u"e-img"_s, u"c-mp4"_s, u"c-ryx"_s, u"c-img"_s}));
    // The mix folder must hold all five statuses, including "-" and "inactive".
    EXPECT_EQ(statuses, (QSet<QString>{u"active"_s, u"created"_s, u"request"_s, u"-"_s, u"inactive"_s}));
    EXPECT_EQ(contentTypes.size(), 2);
    EXPECT_TRUE(makers.contains(devserver::kDemoUserKey));
    for (const int maker : devserver::kDemoMakerKeys) {
        EXPECT_TRUE(makers.contains(maker)) << maker;
    }
    // The selection dialog asks for the active ones only.
    const QJsonArray actives = Lectures(devserver::kDemoLectureMixFolder, u"active"_s);
    // The filtered list must have exactly as many entries as the active ones counted in the full
    // list, and only active ones.
    EXPECT_EQ(actives.size(), active);
    for (const QJsonValue& value : actives) {
        EXPECT_EQ(value.toObject().value("status").toString(), "active");
    }

    // The folder's makers, each counted over all their lectures.
    const QJsonObject reply = api.Form(kLectures + u"getLectureMakeUserList.json"_s,
                                       {{"pClKey", N(devserver::kDemoLectureMixFolder)}});
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    QSet<qint64> listed;
    for (const QJsonValue& value : Values(reply)) {
        const QJsonObject maker = value.toObject();
        const qint64 key = maker.value("user_key").toInteger();
        listed << key;
        EXPECT_FALSE(maker.value("user_name").toString().isEmpty());
        EXPECT_FALSE(maker.value("user_id").toString().isEmpty());
        // The count members must equal the database counts over all the maker's lectures, with no
        // member missing or extra.
        EXPECT_EQ(CountsOf(maker), MakerCounts(key)) << key;
    }
    // The route must list exactly the makers who appear in the folder's lectures.
    EXPECT_EQ(listed, makers);
}

TEST_F(LectureRoutes, TheCollectionHoldsAThousandLecturesOfEveryKindStatusAndMaker) {
    const qint64 folder = devserver::kDemoLectureBenchFolder;
    // A folder of the exam tree under 중학교 1학년, with lectures and no exams.
    bool listed = false;
    // The folder must appear among the children of category 121 in the exam tree.
    for (const QJsonValue& child :
         Values(api.Form(u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"
                         u"categChildList.json"_s,
                         {{"pId", u"121"_s}}))) {
        listed = listed || child.toObject().value("id").toString() == N(folder);
    }
    EXPECT_TRUE(listed);
    // The bench folder holds no exams, so its lectures point at exams and concepts in other
    // folders.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM exams WHERE cl_key = ?", {std::int64_t{folder}}), 0);

    const QJsonObject list = List(folder).value("value").toObject();
    ASSERT_EQ(list.value("lecture_cnt").toInteger(), devserver::kDemoLectureBenchCount);
    const QJsonArray lectures = list.value("lectureArray").toArray();
    ASSERT_EQ(lectures.size(), devserver::kDemoLectureBenchCount);
    // Every kind of each content type in every status, by every maker.
    QSet<QString> kindsByStatus;
    QSet<qint64> makers;
    for (const QJsonValue& value : lectures) {
        const QJsonObject lecture = value.toObject();
        // Each entry adds a "type status" pair, such as "e-ryx request", so that the loops below
        // can require all pairs.
        kindsByStatus << lecture.value("lecture_type").toString() + u' ' + lecture.value("status").toString();
        makers << lecture.value("make_user_key").toInteger();
        EXPECT_FALSE(lecture.value("lecture_name").toString().isEmpty());
    }
    // Six kinds times five statuses: all 30 pairs must occur in the folder.
    for (const char* type : {"e-ryx", "e-img", "e-mp4", "c-ryx", "c-img", "c-mp4"}) {
        for (const char* status : {"active", "created", "request", "-", "inactive"}) {
            EXPECT_TRUE(kindsByStatus.contains(QLatin1String(type) + u' ' + QLatin1String(status)))
                << type << " " << status;
        }
    }
    QSet<qint64> everyMaker{devserver::kDemoUserKey};
    for (const int maker : devserver::kDemoMakerKeys) {
        everyMaker << maker;
    }
    // Set equality: besides the demo user and the seed makers, no other maker may appear.
    EXPECT_EQ(makers, everyMaker);

    // Each is matched to an exam or demo concept that is there; nothing of
    // the collection is asked of the demo user (its production list stays).
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lectures l WHERE l.cl_key = ? AND NOT EXISTS (SELECT 1 FROM "
                     "lecture_matches m WHERE m.lecture_key = l.lecture_key AND m.content_key = l.content_key AND "
                     "m.content_type = l.content_type AND m.lecture_level = l.lecture_level)",
                     {std::int64_t{folder}}),
              0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lectures l WHERE l.cl_key = ? AND l.content_type = 'exam' AND NOT "
                     "EXISTS (SELECT 1 FROM exams e WHERE e.exam_key = l.content_key)",
                     {std::int64_t{folder}}),
              0);
    // Concept lectures must point inside the half-open range of demo concept keys, from
    // kDemoFirstConceptKey up to but not including kDemoFirstConceptKey plus kDemoConceptCount.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lectures WHERE cl_key = ? AND content_type = 'concept' AND "
                     "(content_key < ? OR content_key >= ?)",
                     {std::int64_t{folder}, std::int64_t{devserver::kDemoFirstConceptKey},
                      std::int64_t{devserver::kDemoFirstConceptKey + devserver::kDemoConceptCount}}),
              0);
    // Leaves the demo user's own year lists as the seed made them, since none of the bench
    // lectures carries a request.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lectures WHERE cl_key = ? AND make_user_key = ? AND "
                     "(request_datetime <> '' OR status = 'request')",
                     {std::int64_t{folder}, std::int64_t{devserver::kDemoUserKey}}),
              0);
}

TEST_F(LectureRoutes, ListingsRefuseWhatIsNoLectureFolder) {
    const struct {
        const char* what;
        const char* address;
        QList<std::pair<QString, QString>> fields;
    } cases[] = {
        {"a link-exam folder",
         "getLectureList.json",
         {{"pClKey", N(devserver::kDemoLinkExamFolder)}, {"pStatus", u""_s}}},
        {"an unknown folder", "getLectureList.json", {{"pClKey", u"999999"_s}, {"pStatus", u""_s}}},
        {"an unknown status",
         "getLectureList.json",
         {{"pClKey", N(devserver::kDemoLectureMixFolder)}, {"pStatus", u"done"_s}}},
        {"no status", "getLectureList.json", {{"pClKey", N(devserver::kDemoLectureMixFolder)}}},
        {"a folder key that is no number", "getLectureList.json", {{"pClKey", u"x"_s}, {"pStatus", u""_s}}},
        {"makers of an unknown folder", "getLectureMakeUserList.json", {{"pClKey", u"999999"_s}}},
        {"an unknown maker", "getLectureMakeUser.json", {{"pMakeUserKey", u"999"_s}}},
    };
    // Each case must be refused: a folder of another kind, unknown keys, an unknown or missing
    // status, and a key that is no number.
    for (const auto& c : cases) {
        EXPECT_TRUE(IsRefused(api.Form(kLectures + QLatin1String(c.address), c.fields))) << c.what;
    }
}

// The tree's root (key 0) is no folder: it lists no lectures, with either status.
TEST_F(LectureRoutes, TheRootListsNoLectures) {
    for (const QString& status : {QString(), u"active"_s}) {
        const QJsonObject reply = List(0, status);
        ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        // toInt(-1) makes a missing member read as -1, so only an explicit 0 passes.
        EXPECT_EQ(reply.value("value").toObject().value("lecture_cnt").toInt(-1), 0);
        EXPECT_TRUE(Lectures(0, status).isEmpty());
    }
    // An unknown status is refused even at the root, where the listing itself is empty.
    EXPECT_TRUE(IsRefused(List(0, u"done"_s)));
}

TEST_F(LectureRoutes, SearchFindsALectureByItsCodeWithoutTheL) {
    const QString name = Text("SELECT lecture_name FROM lectures WHERE lecture_key = 5001");
    const struct {
        QString typed;
        qint64 expected; // 0: refused
    } cases[] = {
        {u"005001"_s, 5001}, {u"5001"_s, 5001}, {u"L005001"_s, 5001}, {u" l0050 01"_s, 5001},
        {u"999999"_s, 0},    {u"ABC"_s, 0},     {u""_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QJsonObject reply = api.Form(kLectures + u"searchLecture.json"_s, {{"pLectureCode", c.typed}});
        if (c.expected == 0) {
            EXPECT_TRUE(IsRefused(reply));
            continue;
        }
        ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        EXPECT_EQ(reply.value("value").toObject().value("lecture_key").toInteger(), c.expected);
        EXPECT_EQ(reply.value("value").toObject().value("lecture_name").toString(), name);
    }
}

// The lists are written as text; each entry must read as the lookup of
// the same lecture does, whatever its texts hold.
TEST_F(LectureRoutes, ListedLecturesReadAsTheirLookupWhateverTheirTextsHold) {
    const qint64 mixed = Scalar("SELECT MIN(lecture_key) FROM lectures WHERE cl_key = ?",
                                {std::int64_t{devserver::kDemoLectureMixFolder}});
    const qint64 produced = devserver::kDemoFirstProductionLectureKey;
    // The name holds quotes, a backslash, a tab, a line break, the control character U+0001, and
    // the characters slash, angle brackets and ampersand, which a hand-written JSON writer must
    // each escape.
    const QString awkward = u"\"따옴표\" \\ 역슬래시\t탭\n줄\x01끝 /<>&"_s;
    // One lecture in the mix folder and the first production lecture are changed, so each list
    // below holds one of them and the total seen must be 2.
    for (const qint64 key : {mixed, produced}) {
        harness.server().db().Exec("UPDATE lectures SET lecture_name = ?, manager_name = ? WHERE lecture_key = ?",
                                   {awkward.toStdString(), u"관리자 \"A\""_s.toStdString(), std::int64_t{key}});
    }
    const QJsonArray lists[] = {Lectures(devserver::kDemoLectureMixFolder),
                                YearList(devserver::kDemoUserKey, Clock::Today().year())};
    int awkwardSeen = 0;
    for (const QJsonArray& list : lists) {
        ASSERT_FALSE(list.isEmpty());
        for (const QJsonValue& value : list) {
            const QJsonObject listed = value.toObject();
            // The code taken from the listed entry is fed back into the search, so the code
            // round-trips too.
            const QJsonObject found = api.Form(kLectures + u"searchLecture.json"_s,
                                               {{"pLectureCode", listed.value("lecture_code").toString()}});
            ASSERT_TRUE(IsOk(found)) << FailMsg(found).toStdString();
            // The whole objects must be equal: every member and value of the listed entry must
            // match the search reply.
            EXPECT_EQ(listed, found.value("value").toObject());
            awkwardSeen += listed.value("lecture_name").toString() == awkward;
        }
    }
    EXPECT_EQ(awkwardSeen, 2);
}

TEST_F(LectureRoutes, TheDemoUsersYearListsAndTheLecturesRequestedOfIt) {
    const int year = Clock::Today().year();
    const qint64 me = devserver::kDemoUserKey;
    // The demo user's production is split into this year, last year, and two years back, each with
    // a seeded count.
    const QJsonArray thisYear = YearList(me, year);
    EXPECT_EQ(thisYear.size(), devserver::kDemoProductionThisYearCount);
    EXPECT_EQ(YearList(me, year - 1).size(), devserver::kDemoProductionLastYearCount);
    EXPECT_EQ(YearList(me, year - 2).size(), devserver::kDemoProductionEarlierCount);
    QSet<QString> statuses;
    int recordedRequests = 0;
    for (const QJsonValue& value : thisYear) {
        const QJsonObject lecture = value.toObject();
        EXPECT_EQ(lecture.value("make_user_key").toInteger(), me);
        EXPECT_TRUE(lecture.value("request_datetime").toString().startsWith(N(year) + u'-'));
        statuses << lecture.value("status").toString();
        // Counts requested entries of the recorded kinds (types ending in -ryx); the sum of these
        // comparisons must be above 3.
        recordedRequests += lecture.value("status").toString() == "request"_L1 &&
                            lecture.value("lecture_type").toString().endsWith("-ryx"_L1);
    }
    // This year's lectures must show four statuses, with "inactive" not among them.
    EXPECT_EQ(statuses, (QSet<QString>{u"active"_s, u"created"_s, u"request"_s, u"-"_s}));
    EXPECT_GT(recordedRequests, 3);

    const QJsonObject makerReply =
        api.Form(kLectures + u"getLectureMakeUser.json"_s, {{"pMakeUserKey", N(me)}});
    // getLectureMakeUser returns a one-element list for the one maker asked for.
    ASSERT_EQ(Values(makerReply).size(), 1);
    EXPECT_EQ(Values(makerReply)[0].toObject().value("user_key").toInteger(), me);
    EXPECT_EQ(CountsOf(Values(makerReply)[0].toObject()), MakerCounts(me));

    // Two lectures of another maker are handed to the demo user by a staff member.
    const qint64 first =
        Scalar("SELECT MIN(lecture_key) FROM lectures WHERE cl_key = ? AND make_user_key = 15",
               {std::int64_t{devserver::kDemoLectureMixFolder}});
    const qint64 second =
        Scalar("SELECT MAX(lecture_key) FROM lectures WHERE cl_key = ? AND make_user_key = 7",
               {std::int64_t{devserver::kDemoLectureMixFolder}});
    const qint64 manager = devserver::kDemoReportStaffKeys[0];
    // client_user_key names the staff member who makes the request; user_key is the maker who
    // receives it.
    const QJsonObject requested = api.Json(kLectures + u"addRequestLecture.json"_s,
                                           {{"user_key", me},
                                            {"client_user_key", manager},
                                            {"lecture_array", KeyObjects("lecture_key", {first, second})}});
    ASSERT_TRUE(IsOk(requested)) << FailMsg(requested).toStdString();
    const QJsonArray after = YearList(me, year);
    // Both handed-over lectures now count in the demo user's year, so the list grows by exactly 2.
    EXPECT_EQ(after.size(), devserver::kDemoProductionThisYearCount + 2);
    const QString managerName =
        Text("SELECT user_name FROM users WHERE user_key = ?", {std::int64_t{manager}});
    for (const QJsonValue& value : after) {
        const QJsonObject lecture = value.toObject();
        const qint64 key = lecture.value("lecture_key").toInteger();
        if (key == first || key == second) {
            EXPECT_EQ(lecture.value("status").toString(), "request");
            // The request time is set to today, and the manager name is taken from the staff
            // member's user row.
            EXPECT_TRUE(lecture.value("request_datetime")
                            .toString()
                            .startsWith(Clock::Today().toString(Qt::ISODate)));
            EXPECT_EQ(lecture.value("manager_name").toString(), managerName);
        }
    }
    // The maker's counts must follow the change, so the route's counts and the database agree
    // again.
    EXPECT_EQ(
        CountsOf(Values(api.Form(kLectures + u"getLectureMakeUser.json"_s, {{"pMakeUserKey", N(me)}}))[0]
                     .toObject()),
        MakerCounts(me));

    // The end day is not part of the year: a lecture asked for at its first
    // moment belongs to the next year.
    harness.server().db().Exec("UPDATE lectures SET request_datetime = ? WHERE lecture_key = ?",
                               {u"%1-01-01 00:00:00"_s.arg(year + 1).toStdString(), std::int64_t{first}});
    // Midnight on January 1 of the next year falls outside this year's range and inside the next
    // one.
    EXPECT_EQ(YearList(me, year).size(), devserver::kDemoProductionThisYearCount + 1);
    EXPECT_EQ(YearList(me, year + 1).size(), 1);
}

TEST_F(LectureRoutes, ARequestIsRefusedWholeForAnythingUnknown) {
    // One real active lecture; the one refused request at a time may not touch it.
    const qint64 lecture = Scalar("SELECT MIN(lecture_key) FROM lectures WHERE status = 'active'");
    const QJsonArray good = KeyObjects("lecture_key", {lecture});
    // A known key next to an unknown one checks that the request is refused as a whole.
    const QJsonArray oneUnknown = KeyObjects("lecture_key", {lecture, 99999999});
    const struct {
        const char* what;
        QJsonObject body;
    } cases[] = {
        {"an unknown maker", {{"user_key", 999}, {"client_user_key", 12}, {"lecture_array", good}}},
        {"an unknown client", {{"user_key", 12}, {"client_user_key", 999}, {"lecture_array", good}}},
        {"an unknown lecture", {{"user_key", 12}, {"client_user_key", 12}, {"lecture_array", oneUnknown}}},
        {"no lectures", {{"user_key", 12}, {"client_user_key", 12}, {"lecture_array", QJsonArray()}}},
        {"no maker", {{"client_user_key", 12}, {"lecture_array", good}}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsRefused(api.Json(kLectures + u"addRequestLecture.json"_s, c.body))) << c.what;
    }
    // After all the refused requests the lecture is still active, so no partial request was
    // applied.
    EXPECT_EQ(Status(lecture), "active");
    const struct {
        const char* what;
        // The date cases cover a month 13, an end before its start, a missing end, and an unknown
        // maker.
        QList<std::pair<QString, QString>> fields;
    } years[] = {
        {"a day that does not exist",
         {{"pMakeUserKey", u"12"_s}, {"pStartDate", u"2025-13-01"_s}, {"pEndDate", u"2026-01-01"_s}}},
        {"an end before the start",
         {{"pMakeUserKey", u"12"_s}, {"pStartDate", u"2025-01-01"_s}, {"pEndDate", u"2024-01-01"_s}}},
        {"no end", {{"pMakeUserKey", u"12"_s}, {"pStartDate", u"2025-01-01"_s}}},
        {"an unknown maker",
         {{"pMakeUserKey", u"999"_s}, {"pStartDate", u"2025-01-01"_s}, {"pEndDate", u"2026-01-01"_s}}},
    };
    for (const auto& c : years) {
        EXPECT_TRUE(IsRefused(api.Form(kLectures + u"getLectureListByMakeUser.json"_s, c.fields))) << c.what;
    }
}

// Deletes an exam's base lecture and one of its detailed lectures. The lectures and their matches
// must be gone, the base slot must be 0, the detail count must drop by one, the hint count must
// stay, and the area must stop serving the base file.
TEST_F(LectureRoutes, DeletingRemovesTheLecturesTheirMatchesFilesAndTheExamsMarks) {
    const qint64 exam = ExamWith("e-ryx");
    ASSERT_GT(exam, 0);
    const std::vector<devserver::Value> e{std::int64_t{exam}};
    const qint64 base = Scalar("SELECT base_lecture FROM exams WHERE exam_key = ?", e);
    const qint64 details = Scalar("SELECT detail_lecture FROM exams WHERE exam_key = ?", e);
    const qint64 hints = Scalar("SELECT hint_lecture FROM exams WHERE exam_key = ?", e);
    const qint64 detail = Scalar("SELECT MIN(lecture_key) FROM lecture_matches WHERE content_key = ? AND "
                                 "lecture_level = 'lecdet'",
                                 e);
    // The base file is served before the deletion, so the 404 at the end comes from the deletion.
    ASSERT_EQ(api.Get(FilePath(base, "ryx")).status, 200);

    // One unknown key refuses the whole request.
    EXPECT_TRUE(IsRefused(api.Json(kLectures + u"delLecture.json"_s,
                                   {{"lecture_array", KeyObjects("lecture_key", {base, 99999999})}})));
    EXPECT_EQ(Status(base), "active");

    const QJsonObject deleted = api.Json(kLectures + u"delLecture.json"_s,
                                         {{"lecture_array", KeyObjects("lecture_key", {base, detail})}});
    ASSERT_TRUE(IsOk(deleted)) << FailMsg(deleted).toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lectures WHERE lecture_key IN (?, ?)",
                     {std::int64_t{base}, std::int64_t{detail}}),
              0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lecture_matches WHERE lecture_key IN (?, ?)",
                     {std::int64_t{base}, std::int64_t{detail}}),
              0);
    EXPECT_EQ(Scalar("SELECT base_lecture FROM exams WHERE exam_key = ?", e), 0);
    // Deleting one lecdet lecture lowers the detail count by exactly one.
    EXPECT_EQ(Scalar("SELECT detail_lecture FROM exams WHERE exam_key = ?", e), details - 1);
    EXPECT_EQ(Scalar("SELECT hint_lecture FROM exams WHERE exam_key = ?", e), hints);
    // A lookup of the deleted key by key alone must be refused.
    EXPECT_TRUE(IsRefused(Lookup(N(base), u"0"_s, u"exam"_s, u""_s)));
    EXPECT_EQ(api.Get(FilePath(base, "ryx")).status, 404);
}

TEST_F(LectureRoutes, AFinishedRecordingMakesTheLectureCreatedAndIsWhatTheAreaServes) {
    // The seed keeps this lecture as requested but not yet recorded.
    const qint64 key = devserver::kDemoUnrecordedLecture;
    ASSERT_EQ(Status(key), "request");
    const QJsonObject description{{"lecture_key", key},
                                  {"make_user_key", devserver::kDemoUserKey},
                                  {"play_seconds", 192},
                                  {"content_type", "exam"},
                                  {"lecture_type", "e-ryx"}};
    const QByteArray recording = Recording("recorded 5004");
    // The uploaded file's name carries the lecture's key; the refusal test below rejects another
    // lecture's name.
    const QJsonObject reply = Upload("uploadLecture.json", description, {{u"B000005004.ryx"_s, recording}});
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    // A finished upload moves the status from "request" to "created" and stores the playing time
    // sent.
    EXPECT_EQ(Status(key), "created");
    EXPECT_EQ(Scalar("SELECT play_seconds FROM lectures WHERE lecture_key = ?", {std::int64_t{key}}), 192);
    EXPECT_TRUE(Text("SELECT update_datetime FROM lectures WHERE lecture_key = ?", {std::int64_t{key}})
                    .startsWith(Clock::Today().toString(Qt::ISODate)));
    // The area then serves exactly the uploaded bytes under the lecture's address.
    EXPECT_EQ(api.Get(FilePath(key, "ryx")).body, recording);

    // A lecture whose package the demo makes: the uploaded one replaces it
    // and stays.
    const qint64 template_ =
        Scalar("SELECT lecture_key FROM lectures WHERE cl_key = ? AND lecture_type = 'e-ryx' "
               "AND status = '-' AND make_user_key = ?",
               {std::int64_t{devserver::kDemoLectureMixFolder}, std::int64_t{devserver::kDemoUserKey}});
    const THttpResponse made = api.Get(FilePath(template_, "ryx"));
    ASSERT_EQ(made.status, 200);
    const QByteArray mine = Recording("my own recording");
    QJsonObject again = description;
    again["lecture_key"] = template_;
    // The upload name is derived by GetLectureFileName, as the client names such files.
    const QString name = GetLectureFileName(u"exam"_s, static_cast<qint32>(template_));
    ASSERT_TRUE(IsOk(Upload("uploadLecture.json", again, {{name, mine}})));
    // After the upload, the area serves the uploaded recording instead of the built one.
    EXPECT_EQ(api.Get(FilePath(template_, "ryx")).body, mine);
}

TEST_F(LectureRoutes, UploadsThatDoNotFitTheirLectureAreRefused) {
    // A requested lecture that every case targets; after all the refusals it must still be
    // requested and have no file.
    const qint64 key = devserver::kDemoFinishedExamRecording;
    const qint64 video =
        Scalar("SELECT MIN(lecture_key) FROM lectures WHERE make_user_key = ? AND lecture_type = 'e-mp4'",
               {std::int64_t{devserver::kDemoUserKey}});
    const QJsonObject good{{"lecture_key", key},
                           {"make_user_key", devserver::kDemoUserKey},
                           {"play_seconds", 192},
                           {"content_type", "exam"},
                           {"lecture_type", "e-ryx"}};
    // A value of QJsonValue::Undefined removes the member; any other value sets or replaces it in
    // a copy of good.
    const auto with = [&](const char* member, const QJsonValue& value) {
        QJsonObject d = good;
        if (value.isUndefined()) {
            d.remove(QLatin1String(member));
        } else {
            d.insert(QLatin1String(member), value);
        }
        return d;
    };
    // The file name for key's lecture; a "B" name of another key, or an "A" name, must be refused.
    const QString file = u"B000005001.ryx"_s;
    const QByteArray recording = Recording("x");
    // Each case breaks one rule: the file name, the file content, the maker, the playing time, the
    // kind, an unknown lecture, a missing member, no file, two files, or sending a recording for a
    // video lecture.
    const struct {
        const char* what;
        QJsonObject description;
        QList<std::pair<QString, QByteArray>> files;
    } cases[] = {
        {"another lecture's file", good, {{u"B000005002.ryx"_s, recording}}},
        {"a concept's file name", good, {{u"A000005001.ryx"_s, recording}}},
        {"no recording inside", good, {{file, "not a package"}}},
        {"another maker", with("make_user_key", 7), {{file, recording}}},
        {"no playing time", with("play_seconds", 0), {{file, recording}}},
        {"another kind than the lecture's", with("lecture_type", u"e-mp4"_s), {{file, recording}}},
        {"an unknown lecture", with("lecture_key", 99999999), {{u"B099999999.ryx"_s, recording}}},
        {"a missing member", with("content_type", QJsonValue::Undefined), {{file, recording}}},
        {"no file", good, {}},
        {"two files", good, {{file, recording}, {file, recording}}},
        {"a video lecture",
         QJsonObject{{"lecture_key", video},
                     {"make_user_key", devserver::kDemoUserKey},
                     {"play_seconds", 50},
                     {"content_type", "exam"},
                     {"lecture_type", "e-mp4"}},
         {{GetLectureFileName(u"exam"_s, static_cast<qint32>(video)), recording}}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsRefused(Upload("uploadLecture.json", c.description, c.files))) << c.what;
    }
    EXPECT_EQ(Status(key), "request");
    EXPECT_EQ(api.Get(FilePath(key, "ryx")).status, 404);
}

// Creates one lecture per case through createLecture. The reply must give the new lecture's code,
// status, kind, content and names; the area must serve its file, and a match must exist. The
// exam's slot counts and base slot must change to fit the block order.
TEST_F(LectureRoutes, NewLecturesGetACodeTheirSlotAndTheirFile) {
    const qint64 folder = devserver::kDemoLectureMixFolder;
    const qint64 exam = ExamWith("e-ryx", folder);
    ASSERT_GT(exam, 0);
    const std::vector<devserver::Value> e{std::int64_t{exam}};
    // The old base lecture, whose match must be gone once a new base is created.
    const qint64 oldBase = Scalar("SELECT base_lecture FROM exams WHERE exam_key = ?", e);
    const qint64 conceptKey = devserver::kDemoFirstConceptKey;
    const QByteArray png = Png();
    const struct {
        const char* what;
        QString contentType;
        qint64 content;
        const char* level;
        int blockOrder;
        const char* type;
        QString fileName;
        QByteArray content_;
        const char* status;
        const char* extension;
    } cases[] = {
        {"an exam's video", u"exam"_s, exam, "lecdet", 12, "e-mp4", u"풀이 영상.MP4"_s, Video("clip"),
         "created", "mp4"},
        {"an exam's picture", u"exam"_s, exam, "lechint", 10, "e-img", u"board.png"_s, png, "created", "png"},
        {"an exam's recorded lecture", u"exam"_s, exam, "lecdef", 11, "e-ryx", u"e.ryx"_s,
         Recording("template"), "-", "ryx"},
        {"a concept's recorded summary", u"concept"_s, conceptKey, "lecsum", 10, "c-ryx", u"c.ryx"_s,
         Recording("c"), "-", "ryx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts are read again in each round, since earlier cases have already changed them.
        const qint64 details = Scalar("SELECT detail_lecture FROM exams WHERE exam_key = ?", e);
        const qint64 hints = Scalar("SELECT hint_lecture FROM exams WHERE exam_key = ?", e);
        const QJsonObject reply = Upload("createLecture.json",
                                         {{"content_key", c.content},
                                          {"play_seconds", 0},
                                          {"lecture_level", QLatin1String(c.level)},
                                          {"block_order", c.blockOrder},
                                          {"content_type", c.contentType},
                                          {"lecture_type", QLatin1String(c.type)},
                                          {"make_user_key", devserver::kDemoUserKey},
                                          {"lecture_name", u"새 강의 %1"_s.arg(QLatin1String(c.type))},
                                          {"cl_key", folder}},
                                         {{c.fileName, c.content_}});
        ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        const QJsonObject lecture = reply.value("value").toObject();
        const qint64 key = lecture.value("lecture_key").toInteger();
        ASSERT_GT(key, 0);
        // The key comes back padded, so key 42 would read "L000042".
        EXPECT_EQ(lecture.value("lecture_code").toString(), u"L%1"_s.arg(key, 6, 10, QChar('0')));
        EXPECT_EQ(lecture.value("status").toString(), QLatin1String(c.status));
        EXPECT_EQ(lecture.value("lecture_type").toString(), QLatin1String(c.type));
        EXPECT_EQ(lecture.value("content_key").toInteger(), c.content);
        EXPECT_EQ(lecture.value("make_user_name").toString(), QString::fromUtf8(devserver::kDemoUserName));
        EXPECT_EQ(lecture.value("manager_name").toString(), QString::fromUtf8(devserver::kDemoUserName));
        // The file is looked up under the case's content type, so the concept's file uses the
        // concept naming.
        EXPECT_EQ(api.Get(FilePath(key, c.extension, c.contentType)).body, c.content_);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lecture_matches WHERE lecture_key = ? AND content_key = ? AND "
                         "lecture_level = ? AND content_type = ?",
                         {std::int64_t{key}, std::int64_t{c.content}, std::string(c.level),
                          c.contentType.toStdString()}),
                  1);
        // The folder listing must hold an entry equal to the creation reply, member for member.
        EXPECT_TRUE(Lectures(folder).contains(QJsonValue(lecture)));
        if (c.contentType == "exam"_L1) {
            // bool adds as 0 or 1: only the block-12 case raises the detail count, and only the
            // block-10 case the hint count.
            EXPECT_EQ(Scalar("SELECT detail_lecture FROM exams WHERE exam_key = ?", e),
                      details + (c.blockOrder == 12));
            EXPECT_EQ(Scalar("SELECT hint_lecture FROM exams WHERE exam_key = ?", e),
                      hints + (c.blockOrder == 10));
            if (c.blockOrder == 11) {
                // The base slot holds one lecture: the new one replaces the old.
                EXPECT_EQ(Scalar("SELECT base_lecture FROM exams WHERE exam_key = ?", e), key);
                EXPECT_EQ(
                    Scalar("SELECT COUNT(*) FROM lecture_matches WHERE lecture_key = ? AND content_key = ?",
                           {std::int64_t{oldBase}, std::int64_t{exam}}),
                    0);
            }
        }
    }
}

TEST_F(LectureRoutes, NewLecturesThatDoNotFitAreRefused) {
    const qint64 folder = devserver::kDemoLectureMixFolder;
    const qint64 exam = ExamWith("e-ryx", folder);
    // A valid video description that each case changes in one or two members.
    const QJsonObject good{{"content_key", exam},       {"play_seconds", 0},
                           {"lecture_level", "lecdet"}, {"block_order", 12},
                           {"content_type", "exam"},    {"lecture_type", "e-mp4"},
                           {"make_user_key", 12},       {"lecture_name", u"새 강의"_s},
                           {"cl_key", folder}};
    // As in the upload test, an Undefined value removes the member and any other value replaces
    // it.
    const auto with = [&](std::initializer_list<std::pair<const char*, QJsonValue>> changes) {
        QJsonObject d = good;
        for (const auto& [member, value] : changes) {
            if (value.isUndefined()) {
                d.remove(QLatin1String(member));
            } else {
                d.insert(QLatin1String(member), value);
            }
        }
        return d;
    };
    const QList<std::pair<QString, QByteArray>> video{{u"clip.mp4"_s, Video("clip")}};
    // Each case breaks one rule: slot and level, content and kind, folder, maker, name, playing
    // time, key type, content sniffing, the file name of recorded lectures, or the number of
    // files. For an exam's recorded lecture the name must be e.ryx; x.ryx and c.ryx are refused.
    const struct {
        const char* what;
        QJsonObject description;
        QList<std::pair<QString, QByteArray>> files;
    } cases[] = {
        {"a level that is not the slot's", with({{"block_order", 11}}), video},
        {"a concept's level for an exam", with({{"lecture_level", "lecsum"}, {"block_order", 10}}), video},
        {"a concept's kind for an exam", with({{"lecture_type", "c-mp4"}}), video},
        {"an unknown kind", with({{"lecture_type", "e-avi"}}), {{u"clip.avi"_s, Video("clip")}}},
        {"an unknown content type", with({{"content_type", "book"}}), video},
        {"an unknown exam", with({{"content_key", 1999999}}), video},
        {"an unknown concept",
         with({{"content_type", "concept"}, {"lecture_type", "c-mp4"}, {"content_key", 6999}}), video},
        {"another folder than the exam's", with({{"cl_key", devserver::kDemoManyLecturesFolder}}), video},
        {"a link-exam folder", with({{"cl_key", devserver::kDemoLinkExamFolder}}), video},
        {"an unknown maker", with({{"make_user_key", 999}}), video},
        {"a name with a control character", with({{"lecture_name", u"새\u0001강의"_s}}), video},
        {"a name with an invisible character", with({{"lecture_name", u"새\u200B강의"_s}}), video},
        {"an empty name", with({{"lecture_name", u"  "_s}}), video},
        {"a name too long", with({{"lecture_name", QString(201, u'가')}}), video},
        {"a negative playing time", with({{"play_seconds", -1}}), video},
        {"a key that is no number", with({{"content_key", "abc"}}), video},
        {"no folder", with({{"cl_key", QJsonValue::Undefined}}), video},
        {"a picture sent as a video", good, {{u"clip.mp4"_s, Png()}}},
        {"a video sent as a picture", with({{"lecture_type", "e-img"}}), {{u"board.png"_s, Video("x")}}},
        {"a recorded lecture under another name",
         with({{"lecture_type", "e-ryx"}}),
         {{u"x.ryx"_s, Recording("x")}}},
        {"a concept's template for an exam",
         with({{"lecture_type", "e-ryx"}}),
         {{u"c.ryx"_s, Recording("x")}}},
        {"no file", good, {}},
        {"two files", good, {video[0], video[0]}},
    };
    // The lecture count is taken before the loop and must not change, so no refused case leaves a
    // row behind.
    const qint64 before = Scalar("SELECT COUNT(*) FROM lectures");
    for (const auto& c : cases) {
        EXPECT_TRUE(IsRefused(Upload("createLecture.json", c.description, c.files))) << c.what;
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lectures"), before);
}

// Links an active lecture of the folder that has no match with the exam yet: first to a detailed
// slot, then to the base slot. The counts move only for the linked slot, and each refused link
// leaves them as they were.
TEST_F(LectureRoutes, TheSelectionDialogLinksALectureToTheExamsSlot) {
    const qint64 folder = devserver::kDemoLectureMixFolder;
    const qint64 exam = ExamWith("e-ryx", folder);
    const std::vector<devserver::Value> e{std::int64_t{exam}};
    const qint64 base = Scalar("SELECT base_lecture FROM exams WHERE exam_key = ?", e);
    const qint64 details = Scalar("SELECT detail_lecture FROM exams WHERE exam_key = ?", e);
    const qint64 hints = Scalar("SELECT hint_lecture FROM exams WHERE exam_key = ?", e);
    const qint64 chosen =
        Scalar("SELECT MIN(lecture_key) FROM lectures WHERE cl_key = ? AND status = 'active' AND "
               "lecture_key NOT IN (SELECT lecture_key FROM lecture_matches WHERE content_key = ?)",
               {std::int64_t{folder}, std::int64_t{exam}});
    ASSERT_GT(chosen, 0);
    const auto link = [&](const char* level, int blockOrder) {
        // The route takes the exam's key in a member named concept_key, even for exams.
        return api.Json(kLectures + u"addMatchLecture.json"_s, {{"concept_key", exam},
                                                                {"lecture_level", QLatin1String(level)},
                                                                {"content_type", "exam"},
                                                                {"lecture_key", chosen},
                                                                {"block_order", blockOrder}});
    };
    ASSERT_TRUE(IsOk(link("lecdet", 12)));
    EXPECT_EQ(Scalar("SELECT detail_lecture FROM exams WHERE exam_key = ?", e), details + 1);
    EXPECT_EQ(Scalar("SELECT hint_lecture FROM exams WHERE exam_key = ?", e), hints);
    EXPECT_EQ(Scalar("SELECT base_lecture FROM exams WHERE exam_key = ?", e), base);
    // After the link, a slot lookup at lecdet with the chosen key finds the chosen lecture.
    EXPECT_EQ(Lookup(N(chosen), N(exam), u"exam"_s, u"lecdet"_s)
                  .value("value")
                  .toObject()
                  .value("lecture_key")
                  .toInteger(),
              chosen);

    // Linking to the base slot replaces the base; one lecdef match remains, and the detail count
    // keeps the earlier link.
    ASSERT_TRUE(IsOk(link("lecdef", 11)));
    EXPECT_EQ(Scalar("SELECT base_lecture FROM exams WHERE exam_key = ?", e), chosen);
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM lecture_matches WHERE content_key = ? AND lecture_level = 'lecdef'", e),
        1);
    EXPECT_EQ(Scalar("SELECT detail_lecture FROM exams WHERE exam_key = ?", e), details + 1);

    const struct {
        const char* what;
        QJsonObject body;
    } cases[] = {
        {"a level that is not the slot's",
         {{"concept_key", exam},
          {"lecture_level", "lecdet"},
          {"content_type", "exam"},
          {"lecture_key", chosen},
          {"block_order", 10}}},
        {"an unknown content type",
         {{"concept_key", exam},
          {"lecture_level", "lecdet"},
          {"content_type", "book"},
          {"lecture_key", chosen},
          {"block_order", 12}}},
        {"an unknown exam",
         {{"concept_key", 1999999},
          {"lecture_level", "lecdet"},
          {"content_type", "exam"},
          {"lecture_key", chosen},
          {"block_order", 12}}},
        {"an unknown lecture",
         {{"concept_key", exam},
          {"lecture_level", "lecdet"},
          {"content_type", "exam"},
          {"lecture_key", 99999999},
          {"block_order", 12}}},
        {"no lecture",
         {{"concept_key", exam}, {"lecture_level", "lecdet"}, {"content_type", "exam"}, {"block_order", 12}}},
    };
    // Refused links cover a wrong block for the level, an unknown content type, an unknown exam or
    // lecture, and a missing lecture key.
    for (const auto& c : cases) {
        EXPECT_TRUE(IsRefused(api.Json(kLectures + u"addMatchLecture.json"_s, c.body))) << c.what;
    }
    EXPECT_EQ(Scalar("SELECT detail_lecture FROM exams WHERE exam_key = ?", e), details + 1);
}

// The first harness runs in an inner scope and is destroyed at its end. A second harness is then
// opened on the same data folder, and the test checks that a request, a deletion, a link, an
// upload and a new lecture all survived, and that the demo seed was not added again.
TEST(LectureRoutesRestart, RequestsUploadsNewLecturesLinksAndDeletionsOutliveARestart) {
    QTemporaryDir temp;
    // Both harnesses get the same temporary data folder, so the second one reopens the first one's
    // database and files.
    const auto options = [&](devserver::DevServerOptions& o) { o.dataDir = temp.path().toStdString(); };
    const qint64 folder = devserver::kDemoLectureMixFolder;
    const QByteArray recording = Recording("recorded");
    const QByteArray picture = Png();
    qint64 requested = 0, created = 0, linked = 0, exam = 0, deleted = 0;
    {
        TDevServerHarness harness(options);
        TApiCaller api(harness);
        devserver::Database& db = harness.server().db();
        const auto scalar = [&](const std::string& sql) {
            return devserver::AsInt(db.Query(sql).at(0).at(0));
        };
        // The subjects are chosen by fixed folder and maker keys of the seed, so the same rows can
        // be found again after the restart.
        requested = scalar("SELECT MIN(lecture_key) FROM lectures WHERE cl_key = 124 AND make_user_key = 31");
        deleted = scalar("SELECT MAX(lecture_key) FROM lectures WHERE cl_key = 124 AND make_user_key = 32");
        exam = scalar("SELECT MIN(exam_key) FROM exams WHERE cl_key = 124");
        linked = scalar("SELECT MIN(lecture_key) FROM lectures WHERE cl_key = 126 AND status = 'active'");
        ASSERT_TRUE(IsOk(api.Json(kLectures + u"addRequestLecture.json"_s,
                                  {{"user_key", 15},
                                   {"client_user_key", 21},
                                   {"lecture_array", KeyObjects("lecture_key", {requested})}})));
        ASSERT_TRUE(IsOk(api.Json(kLectures + u"delLecture.json"_s,
                                  {{"lecture_array", KeyObjects("lecture_key", {deleted})}})));
        ASSERT_TRUE(IsOk(api.Json(kLectures + u"addMatchLecture.json"_s, {{"concept_key", exam},
                                                                          {"lecture_level", "lechint"},
                                                                          {"content_type", "exam"},
                                                                          {"lecture_key", linked},
                                                                          {"block_order", 10}})));
        QTemporaryDir files;
        ASSERT_TRUE(WriteBytes(files.filePath(u"B000005004.ryx"_s), recording));
        ASSERT_TRUE(WriteBytes(files.filePath(u"board.png"_s), picture));
        const THttpOptions http{QString::fromStdString(harness.server().caFile()), 5, 10};
        // The description is sent as a raw JSON string, with lecture 5004 and its matching file
        // name B000005004.ryx.
        ASSERT_TRUE(
            IsOk(QJsonDocument::fromJson(
                     UploadMultipart(api.base() + kLectures + u"uploadLecture.json"_s, TFileType::alLecture,
                                     R"({"lecture_key":5004,"make_user_key":12,"play_seconds":61,)"
                                     R"("content_type":"exam","lecture_type":"e-ryx"})",
                                     {files.filePath(u"B000005004.ryx"_s)}, http, {})
                         .reply)
                     .object()));
        const QJsonObject reply =
            QJsonDocument::fromJson(
                UploadMultipart(api.base() + kLectures + u"createLecture.json"_s, TFileType::alLecture,
                                QJsonDocument(QJsonObject{{"content_key", exam},
                                                          {"play_seconds", 0},
                                                          {"lecture_level", "lecdet"},
                                                          {"block_order", 12},
                                                          {"content_type", "exam"},
                                                          {"lecture_type", "e-img"},
                                                          {"make_user_key", 12},
                                                          {"lecture_name", u"판서 그림"_s},
                                                          {"cl_key", folder}})
                                    .toJson(),
                                {files.filePath(u"board.png"_s)}, http, {})
                    .reply)
                .object();
        ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        // The new key is kept, since only the database can lead back to it after the restart.
        created = reply.value("value").toObject().value("lecture_key").toInteger();
    }
    TDevServerHarness again(options);
    TApiCaller api(again);
    devserver::Database& db = again.server().db();
    const auto text = [&](const std::string& sql, qint64 key) {
        return devserver::AsText(db.Query(sql, {std::int64_t{key}}).at(0).at(0));
    };
    // Status and the second column are joined in SQL, so one text comparison checks both.
    EXPECT_EQ(text("SELECT status || ' ' || make_user_key FROM lectures WHERE lecture_key = ?", requested),
              "request 15");
    EXPECT_TRUE(db.Query("SELECT 1 FROM lectures WHERE lecture_key = ?", {std::int64_t{deleted}}).empty());
    EXPECT_EQ(text("SELECT status || ' ' || play_seconds FROM lectures WHERE lecture_key = ?", 5004),
              "created 61");
    EXPECT_EQ(text("SELECT lecture_name FROM lectures WHERE lecture_key = ?", created), "판서 그림");
    EXPECT_FALSE(db.Query("SELECT 1 FROM lecture_matches WHERE lecture_key = ? AND content_key = ? AND "
                          "lecture_level = 'lechint'",
                          {std::int64_t{linked}, std::int64_t{exam}})
                     .empty());
    // Builds the area address as FilePath does, because the fixture's helpers are not available in
    // this plain TEST.
    const auto file = [&](qint64 key, const char* extension) {
        return api
            .Get(
                u"/websvr/contents/common/"_s + LectureFolderPath(static_cast<qint32>(key)) + u'/' +
                GetLectureServerFileName(static_cast<qint32>(key), u"exam"_s, QString::fromLatin1(extension)))
            .body;
    };
    EXPECT_EQ(file(5004, "ryx"), recording);
    EXPECT_EQ(file(created, "png"), picture);
    // The demo was not added a second time.
    EXPECT_EQ(devserver::AsInt(db.Query("SELECT COUNT(*) FROM lectures WHERE cl_key = ?",
                                        {std::int64_t{devserver::kDemoManyLecturesFolder}})
                                   .at(0)
                                   .at(0)),
              devserver::kDemoManyLecturesCount);
    EXPECT_EQ(devserver::AsInt(db.Query("SELECT COUNT(*) FROM lectures WHERE cl_key = ?",
                                        {std::int64_t{devserver::kDemoLectureBenchFolder}})
                                   .at(0)
                                   .at(0)),
              devserver::kDemoLectureBenchCount);
}

// Sends garbage to every lecture route. An empty form, text where numbers belong, bodies that are
// not JSON or are an array, and members of the wrong JSON type, including 1e300, far beyond any
// integer key, must each get a failure reply. The lecture count must stay the same.
TEST_F(LectureRoutes, EveryLectureAddressAnswersGarbageWithAFailureReply) {
    const char* const addresses[] = {
        "getLectureList.json",
        "searchLecture.json",
        "getLectureMakeUserList.json",
        "addRequestLecture.json",
        "delLecture.json",
        "uploadLecture.json",
        "getLectureMakeUser.json",
        "getLectureListByMakeUser.json",
        "addMatchLecture.json",
        "createLecture.json",
    };
    const QByteArray jsonBodies[] = {
        "not json", "[1,2]", R"({"lecture_array":"x","user_key":1e300,"concept_key":{},"pClKey":[]})"};
    const qint64 lectures = Scalar("SELECT COUNT(*) FROM lectures");
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        const QString path = kLectures + QLatin1String(address);
        EXPECT_TRUE(IsRefused(api.Form(path, {})));
        // Unparseable key texts in the form fields, "%%%&&&" and "-", must also be refused.
        EXPECT_TRUE(IsRefused(api.Form(path, {{"pClKey", u"%%%&&&"_s}, {"pMakeUserKey", u"-"_s}})));
        for (const QByteArray& body : jsonBodies) {
            EXPECT_TRUE(IsRefused(api.RawJson(path, body))) << body.toStdString();
        }
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lectures"), lectures);
}

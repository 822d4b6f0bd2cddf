/*
 * Checks the demo content seeded into the dev server's database, through HTTP calls made with
 * TApiCaller and through direct SQL on the harness's database. It covers the shape of the exam
 * folder tree and how varied the exams are, and passages shared by exams and collected in a
 * folder. It also checks the key ranges the schema enforces, seeding that runs once and adds
 * missing collections on a later run, preview pictures drawn on first request and then kept as
 * files, and packages that unzip only with their own password. Count and ExamWith turn
 * single-value SQL queries into numbers for the assertions.
 */
#include "DemoContent.h"

#include "ApiCalls.h"
#include "Seed.h"
#include "store/Addressing.h"
#include "store/Packages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Base path of the exam-management endpoints; the tests append endpoint names such as
// categChildList.json and getExamList.json to it.
const QString kExams = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;

// The path of a preview or package below the server's base URL.
QString PathOf(const QString& url, const QString& base) {
    // Does not check that url starts with base: it only drops as many leading characters as base
    // has, so a url from another base gives a wrong path.
    return url.mid(base.size());
}

// Reads row 0, column 0 of the result, so it is meant for aggregate queries that yield one row;
// at() throws std::out_of_range when there are no rows.
std::int64_t Count(devserver::Database& db, const std::string& sql) {
    return devserver::AsInt(db.Query(sql).at(0).at(0));
}

// The first demo exam whose option of the answer kind is the given one.
qint64 ExamWith(devserver::Database& db, const char* kind, const char* option) {
    // The SQL is built by joining strings, so kind picks the column: ExamWith(db, "sbj", "Y") runs
    // "SELECT MIN(exam_key) FROM exams WHERE sbj_option = 'Y'".
    return Count(db,
                 std::string("SELECT MIN(exam_key) FROM exams WHERE ") + kind + "_option = '" + option + "'");
}

// Returns data unchanged so a call can be used inline; if the file cannot be opened nothing is
// written, and a later unzip of that path fails.
QByteArray WriteBytes(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
    }
    return data;
}

} // namespace

TEST(DemoContent, CurriculumHasDeepFoldersAFullOneAndAnEmptyOne) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // Walk the exam tree from the root as the screen does, one level at a time.
    std::map<qint64, int> examsPerLeaf;
    int deepest = 0;
    // Queue of (folder key, depth) pairs, starting at the root key 0 at depth 0; takeFirst makes
    // the walk breadth-first.
    QList<std::pair<qint64, int>> open{{0, 0}};
    QStringList topNames;
    while (!open.isEmpty()) {
        const auto [key, depth] = open.takeFirst();
        const QJsonArray children =
            Values(api.Form(kExams + "categChildList.json", {{"pId", QString::number(key)}}));
        for (const QJsonValue& child : children) {
            const QJsonObject node = child.toObject();
            open.append({node.value("id").toString().toLongLong(), depth + 1});
            // A child's reported depth must be its parent's walk depth plus one, so children of
            // the root report depth 1.
            EXPECT_EQ(node.value("data").toObject().value("depth").toInt(), depth + 1);
            if (key == 0) {
                topNames << node.value("text").toString();
            }
        }
        // Updated for every folder taken from the queue, so deepest ends as the depth of the
        // deepest folder reached.
        deepest = std::max(deepest, depth);
        // Key 0 is the root and is skipped; only folders with no children are counted, so exams in
        // inner folders are not counted here.
        if (key > 0 && children.isEmpty()) {
            examsPerLeaf[key] =
                Values(api.Form(kExams + "getExamList.json", {{"pClKey", QString::number(key)}})).size();
        }
    }
    // At least three levels below the root.
    EXPECT_GE(deepest, 3);
    EXPECT_TRUE(topNames.contains(u"중학교 1학년"_s) && topNames.contains(u"고등 수학"_s))
        << topNames.join(", ").toStdString();
    // operator[] would insert a 0 for a folder never reached as a leaf, while at() on the next
    // line throws unless the empty folder was reached as a leaf.
    EXPECT_EQ(examsPerLeaf[devserver::kDemoManyExamsFolder], devserver::kDemoManyExamsCount);
    EXPECT_GT(devserver::kDemoManyExamsCount, 120);
    EXPECT_EQ(examsPerLeaf.at(devserver::kDemoEmptyFolder), 0);
    int total = 0;
    int filled = 0;
    for (const auto& [leaf, count] : examsPerLeaf) {
        total += count;
        // The bool adds 1 for each leaf holding at least one exam.
        filled += count > 0;
    }
    EXPECT_GE(total, 300);
    EXPECT_GE(filled, 30);

    // The exams vary the way real ones do.
    devserver::Database& db = harness.server().db();
    // Exactly four distinct difficulty values across all exams.
    EXPECT_EQ(Count(db, "SELECT COUNT(DISTINCT difficulty) FROM exams"), 4);
    // Each comparison yields 0 or 1, so the sum counts the answer kinds with option D; an exam
    // with obj D, sbj Y, des N sums to 1. The query counts exams whose sum is not 1, which must be
    // none.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM exams WHERE (obj_option = 'D') + (sbj_option = 'D') + "
                        "(des_option = 'D') <> 1"),
              0);
    // All nine pairs of answer kind (obj, sbj, des) and option (D, Y, N) occur in at least one
    // exam.
    for (const char* kind : {"obj", "sbj", "des"}) {
        for (const char* option : {"D", "Y", "N"}) {
            EXPECT_GT(ExamWith(db, kind, option), 0) << kind << " " << option;
        }
    }
    // Exams created less than 30 days before local now; there must be more than 5 of them, and
    // fewer than a quarter of all leaf exams (with total 300, fewer than 75).
    const std::int64_t recent = Count(
        db,
        "SELECT COUNT(*) FROM exams WHERE julianday('now', 'localtime') - julianday(create_datetime) < 30");
    EXPECT_GT(recent, 5);
    EXPECT_LT(recent * 4, total);
    EXPECT_GT(Count(db, "SELECT COUNT(*) FROM exams WHERE base_lecture > 0"), 0);
    EXPECT_GT(Count(db, "SELECT COUNT(*) FROM exams WHERE hint_lecture > 0 AND detail_lecture > 0"), 0);
    // At least five twin groups; the next query counts groups that mix difficulties or have a
    // single member, and there must be none.
    EXPECT_GE(Count(db, "SELECT COUNT(DISTINCT twins_key) FROM exams WHERE twins_key > 0"), 5);
    EXPECT_EQ(
        Count(db, "SELECT COUNT(*) FROM (SELECT twins_key FROM exams WHERE twins_key > 0 GROUP BY twins_key "
                  "HAVING COUNT(DISTINCT difficulty) > 1 OR COUNT(*) < 2)"),
        0);
    EXPECT_GE(Count(db, "SELECT COUNT(*) FROM passages"), 20);
    // Every passage key an exam refers to exists in passages.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM exams WHERE examtext_key > 0 AND examtext_key NOT IN "
                        "(SELECT examtext_key FROM passages)"),
              0);
    EXPECT_EQ(Count(db, "SELECT MIN(exam_key) FROM exams"), devserver::kDemoFirstExamKey);
}

// The collection folder must show as a child of folder 121 with the expected name, hold more
// passages than one page of 50, and hold no exams.
TEST(DemoContent, PassagesAreSharedByTwoOrThreeExamsAndGatheredInAFolder) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    devserver::Database& db = harness.server().db();

    // The collection is a folder of the exam tree, with more passages than a
    // page of the passage screen (50) holds and no exams.
    bool listed = false;
    for (const QJsonValue& child : Values(api.Form(kExams + "categChildList.json", {{"pId", "121"}}))) {
        listed = listed ||
                 (child.toObject().value("id").toString() == QString::number(devserver::kDemoPassageFolder) &&
                  child.toObject().value("text").toString() == u"지문 모음"_s);
    }
    EXPECT_TRUE(listed);
    EXPECT_GT(devserver::kDemoPassageFolderCount, 50);
    const std::string inCollection =
        "SELECT COUNT(*) FROM passages WHERE cl_key = " + std::to_string(devserver::kDemoPassageFolder);
    EXPECT_EQ(Count(db, inCollection), devserver::kDemoPassageFolderCount);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM exams WHERE cl_key = " +
                            std::to_string(devserver::kDemoPassageFolder)),
              0);

    // Counts passages that exactly the given number of exams refer to.
    const auto passagesUsedBy = [&db](int exams) {
        return Count(db, "SELECT COUNT(*) FROM (SELECT examtext_key FROM exams WHERE examtext_key > 0 "
                         "GROUP BY examtext_key HAVING COUNT(*) = " +
                             std::to_string(exams) + ")");
    };
    EXPECT_GE(passagesUsedBy(3), 5);
    EXPECT_GE(passagesUsedBy(2), 10);
    // The sum is zero only if no passage is used by exactly one exam and none by more than three;
    // passages no exam uses do not appear in this grouping.
    EXPECT_EQ(passagesUsedBy(1) + Count(db, "SELECT COUNT(*) FROM (SELECT examtext_key FROM exams WHERE "
                                            "examtext_key > 0 GROUP BY examtext_key HAVING COUNT(*) > 3)"),
              0);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM exams WHERE examtext_key = " +
                            std::to_string(devserver::kDemoFirstPassageKey)),
              3);

    // Exam and passage keys never meet, and the schema keeps it so.
    EXPECT_EQ(Count(db, "SELECT MIN(examtext_key) FROM passages"), devserver::kDemoFirstPassageKey);
    // Passage keys stay below 1,000,000 and exam keys at or above it; the three statements after
    // this must each be rejected by the database, which Exec reports as std::runtime_error.
    EXPECT_LT(Count(db, "SELECT MAX(examtext_key) FROM passages"), 1000000);
    EXPECT_GE(Count(db, "SELECT MIN(exam_key) FROM exams"), 1000000);
    EXPECT_THROW(db.Exec("INSERT INTO passages (examtext_key, cl_key) VALUES (1000000, 123)"),
                 std::runtime_error);
    EXPECT_THROW(
        db.Exec("INSERT INTO exams (exam_key, exam_name, difficulty, obj_option, sbj_option, des_option, "
                "create_datetime, cl_key) VALUES (999999, 'x', 'd1', 'D', 'N', 'N', '2024-01-01', 123)"),
        std::runtime_error);
    EXPECT_THROW(db.Exec("UPDATE exams SET exam_key = 30001 WHERE exam_key = ?",
                         {std::int64_t{devserver::kDemoFirstExamKey}}),
                 std::runtime_error);
}

// Times seeding on a new database, then checks that later runs leave user changes alone and add
// missing collections exactly once.
TEST(DemoContent, SeedingIsQuickAndHappensOnce) {
    QTemporaryDir temp;
    devserver::Database db;
    std::string error;
    ASSERT_TRUE(db.Open(temp.filePath(u"seed.db"_s).toStdString(), &error)) << error;
    const std::string files = temp.filePath(u"files"_s).toStdString();
    QElapsedTimer timer;
    timer.start();
    // SeedDemoContent is timed on its own; the SeedDemo call after it is timed separately, and the
    // printed total adds the two.
    devserver::SeedDemoContent(db);
    const qint64 contentMs = timer.elapsed();
    timer.restart();
    devserver::SeedDemo(db, files);
    const qint64 restMs = timer.elapsed();
    const std::int64_t exams = Count(db, "SELECT COUNT(*) FROM exams");
    const std::int64_t folders = Count(db, "SELECT COUNT(*) FROM categories");

    // What users changed stays changed: a deleted demo exam is not brought back.
    db.Exec("DELETE FROM exams WHERE exam_key = ?", {std::int64_t{devserver::kDemoFirstExamKey}});
    timer.restart();
    devserver::SeedDemo(db, files);
    const qint64 againMs = timer.elapsed();
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM exams"), exams - 1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM categories"), folders);

    // A database seeded before the passage collection was there gets it on
    // its next start, once.
    const std::string collection = std::to_string(devserver::kDemoPassageFolder);
    const std::int64_t passages = Count(db, "SELECT COUNT(*) FROM passages");
    const std::int64_t lastKey = Count(db, "SELECT MAX(examtext_key) FROM passages");
    // Removing the collection's passages, its folder and its seed mark makes the database look as
    // if it was seeded before the collection existed.
    db.Exec("DELETE FROM passages WHERE cl_key = " + collection);
    db.Exec("DELETE FROM categories WHERE cl_key = " + collection);
    db.Exec("DELETE FROM seed_marks WHERE name = 'demo-passage-folder'");
    // Two runs: the first must add the collection back with the same count and the same highest
    // key, and the second must add nothing more.
    for (int run = 0; run < 2; ++run) {
        devserver::SeedDemo(db, files);
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM passages"), passages);
        EXPECT_EQ(Count(db, "SELECT MAX(examtext_key) FROM passages"), lastKey);
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM categories"), folders);
    }
    // So does a database seeded before the lecture collection was there.
    const std::string lectureFolder = std::to_string(devserver::kDemoLectureBenchFolder);
    const std::int64_t lectures = Count(db, "SELECT COUNT(*) FROM lectures");
    const std::int64_t matches = Count(db, "SELECT COUNT(*) FROM lecture_matches");
    // The matches of the lectures in the folder are deleted first, since they refer to lectures
    // deleted on the next line.
    db.Exec("DELETE FROM lecture_matches WHERE lecture_key IN (SELECT lecture_key FROM lectures WHERE cl_key = " +
            lectureFolder + ")");
    db.Exec("DELETE FROM lectures WHERE cl_key = " + lectureFolder);
    db.Exec("DELETE FROM categories WHERE cl_key = " + lectureFolder);
    db.Exec("DELETE FROM seed_marks WHERE name = 'demo-lecture-collection'");
    for (int run = 0; run < 2; ++run) {
        devserver::SeedDemo(db, files);
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM lectures WHERE cl_key = " + lectureFolder),
                  devserver::kDemoLectureBenchCount);
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM lectures"), lectures);
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM lecture_matches"), matches);
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM categories"), folders);
    }
    // Timings are printed for reading only; nothing asserts on them.
    std::printf("[ figures  ] SeedDemo on a new database: %lld ms, of which the folders and exams %lld ms "
                "(%lld exams, %lld folders); again: %lld ms\n",
                static_cast<long long>(contentMs + restMs), static_cast<long long>(contentMs),
                static_cast<long long>(exams), static_cast<long long>(folders),
                static_cast<long long>(againMs));
}

// Each case gives a request path, the expected status and, for 200, the picture size in pixels.
TEST(DemoContent, PreviewPicturesExistForTheAnswerKindsAnExamHas) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    devserver::Database& db = harness.server().db();
    const QString base = api.base();
    // Builds the path of an exam preview below the base; the key is cast to qint32 for
    // GetPreviewUrl.
    const auto preview = [&](qint64 key, const char* kind, const char* image) {
        return PathOf(GetPreviewUrl(base, static_cast<qint32>(key), u"exam"_s, QString::fromLatin1(image),
                                    QString::fromLatin1(kind)),
                      base);
    };
    const qint64 passage = devserver::kDemoFirstPassageKey;
    // The highest passage key in the collection folder, so both a shared passage and a collected
    // one are requested.
    const qint64 collected = Count(db, "SELECT MAX(examtext_key) FROM passages WHERE cl_key = " +
                                           std::to_string(devserver::kDemoPassageFolder));
    const struct {
        const char* what;
        QString path;
        int status;
        QSize size;
    } cases[] = {
        {"obj D card", preview(ExamWith(db, "obj", "D"), "obj", "card"), 200, {310, 200}},
        {"obj D zoom", preview(ExamWith(db, "obj", "D"), "obj", "zoom"), 200, {620, 400}},
        {"sbj Y card", preview(ExamWith(db, "sbj", "Y"), "sbj", "card"), 200, {310, 200}},
        {"des D zoom", preview(ExamWith(db, "des", "D"), "des", "zoom"), 200, {620, 400}},
        {"sbj N card", preview(ExamWith(db, "sbj", "N"), "sbj", "card"), 404, {}},
        {"des N zoom", preview(ExamWith(db, "des", "N"), "des", "zoom"), 404, {}},
        {"passage zoom",
         PathOf(GetPreviewUrl(base, passage, u"examtext"_s, u"zoom"_s, {}), base),
         200,
         {380, 250}},
        {"passage card",
         PathOf(GetPreviewUrl(base, passage, u"examtext"_s, u"card"_s, {}), base),
         200,
         {310, 200}},
        {"passage web",
         PathOf(GetPreviewUrl(base, passage, u"examtext"_s, u"web"_s, {}), base),
         200,
         {310, 200}},
        {"collection passage web",
         PathOf(GetPreviewUrl(base, collected, u"examtext"_s, u"web"_s, {}), base),
         200,
         {310, 200}},
        {"collection passage zoom",
         PathOf(GetPreviewUrl(base, collected, u"examtext"_s, u"zoom"_s, {}), base),
         200,
         {380, 250}},
        {"unknown passage", PathOf(GetPreviewUrl(base, 999999, u"examtext"_s, u"web"_s, {}), base), 404, {}},
        {"unknown exam", preview(987654, "obj", "card"), 404, {}},
        {"exam key in a passage folder",
         u"/websvr/contents/common/examtext/d4-120/d2-40/etk-1204001/1204001-zoom-text.png"_s,
         404,
         {}},
        {"exam in the wrong bucket",
         u"/websvr/contents/common/exam/d6-001/d4-20/d2-41/ek-1204001/1204001-examcard-obj.png"_s,
         404,
         {}},
        {"unknown image kind", preview(ExamWith(db, "obj", "D"), "obj", "web"), 404, {}},
    };
    // Every request must arrive, whatever its status; a transport failure stops the test and
    // prints its error text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const THttpResponse response = api.Get(c.path);
        ASSERT_TRUE(response.transported()) << response.errorText.toStdString();
        EXPECT_EQ(response.status, c.status) << c.path.toStdString();
        if (c.status == 200) {
            EXPECT_EQ(response.header("content-type"), "image/png");
            const QImage image = QImage::fromData(response.body, "PNG");
            EXPECT_EQ(image.size(), c.size);
            // A page, not a blank: mostly white with ink on it.
            int ink = 0;
            // Every second pixel in both directions is sampled, so a 310 by 200 card gives 155 by
            // 100, which is 15,500 samples; more than 100 must be darker than gray 128.
            for (int y = 0; y < image.height(); y += 2) {
                for (int x = 0; x < image.width(); x += 2) {
                    ink += qGray(image.pixel(x, y)) < 128;
                }
            }
            EXPECT_GT(ink, 100);
            // Written into the file area: the next request is a plain file.
            EXPECT_TRUE(
                QFileInfo::exists(QString::fromStdString(harness.server().dataDir()) + u"/files"_s + c.path));
        }
    }

    // A picture of an exam that was not seeded as demo content is never made.
    db.Exec("INSERT INTO exams (exam_key, exam_name, difficulty, obj_option, sbj_option, des_option, "
            "create_datetime, cl_key) VALUES (2000001, 'uploaded', 'd1', 'D', 'N', 'N', '2024-01-01', 123)");
    // Exam 2000001 was inserted directly, not seeded as demo content, so its preview is 404 even
    // though its answer options allow one.
    EXPECT_EQ(api.Get(preview(2000001, "obj", "card")).status, 404);
}

// Six threads ask for the same picture before it exists; all must get 200 with bytes identical to
// the first response.
TEST(DemoContent, ConcurrentFirstRequestsOfAPictureGetTheSameFile) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const QString base = api.base();
    const qint64 key = ExamWith(harness.server().db(), "obj", "D");
    const QString path =
        PathOf(GetPreviewUrl(base, static_cast<qint32>(key), u"exam"_s, u"zoom"_s, u"obj"_s), base);
    std::vector<THttpResponse> responses(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < responses.size(); ++i) {
        // Each thread writes only its own slot i, and the vector is sized before the threads
        // start, so the slots do not move while they write.
        threads.emplace_back([&, i] { responses[i] = api.Get(path); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const THttpResponse& response : responses) {
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, responses.front().body);
    }
    // Guards against every response matching because all bodies are empty.
    EXPECT_FALSE(responses.front().body.isEmpty());
}

TEST(DemoContent, PackagesOpenWithTheirPasswordsOnly) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const QString base = api.base();
    const TSettings settings = DefaultSettings();
    devserver::Database& db = harness.server().db();
    // An exam with obj D and sbj Y, so its source package holds both the obj and the sbj files
    // listed in the first case.
    const qint64 exam =
        Count(db, "SELECT MIN(exam_key) FROM exams WHERE obj_option = 'D' AND sbj_option = 'Y'");
    const auto passage = static_cast<qint32>(devserver::kDemoFirstPassageKey);
    const auto examKey = static_cast<qint32>(exam);
    const struct {
        const char* what;
        QString url;
        QString password;
        QStringList entries;
    } cases[] = {
        {"exam source",
         GetPackageUrl(base, examKey, u"exam"_s),
         GetPackagePassword(settings, u"exam"_s, false),
         {u"%1.dat"_s.arg(exam), u"obj-exam.hwp"_s, u"obj-objective.hwp"_s, u"sbj-answer.hwp"_s}},
        {"exam print",
         GetPrintPackageUrl(base, examKey, u"exam"_s),
         GetPackagePassword(settings, u"exam"_s, true),
         {u"%1-print.hwp"_s.arg(exam)}},
        {"passage source",
         GetPackageUrl(base, passage, u"examtext"_s),
         GetPackagePassword(settings, u"examtext"_s, false),
         {u"%1.dat"_s.arg(passage), u"text.hwp"_s}},
        {"passage print",
         GetPrintPackageUrl(base, passage, u"examtext"_s),
         GetPackagePassword(settings, u"examtext"_s, true),
         {u"text-print.hwp"_s}},
    };
    QTemporaryDir temp;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.password.isEmpty());
        // HEAD is sent before GET, and its content-length must equal the size of the body the GET
        // returns.
        const THttpResponse head = api.Get(PathOf(c.url, base), "HEAD");
        const THttpResponse response = api.Get(PathOf(c.url, base));
        ASSERT_EQ(response.status, 200) << c.url.toStdString();
        EXPECT_EQ(head.status, 200);
        EXPECT_EQ(head.header("content-length"), QByteArray::number(response.body.size()));

        // Each case writes into its own folders; n is increased only when the right folder is
        // named, so wrongN and rightN share an index.
        const QString wrongFolder = temp.filePath(u"wrong%1"_s.arg(n));
        QDir().mkpath(wrongFolder);
        WriteBytes(wrongFolder + u"/package.zip"_s, response.body);
        // The right password with an extra character, and the lecture password, must both fail to
        // open the package.
        EXPECT_FALSE(UnzipPackage(wrongFolder + u"/package.zip"_s, c.password + u"x"_s, false));
        EXPECT_FALSE(UnzipPackage(wrongFolder + u"/package.zip"_s, GetLecturePassword(settings), false));

        const QString folder = temp.filePath(u"right%1"_s.arg(n++));
        QDir().mkpath(folder);
        WriteBytes(folder + u"/package.zip"_s, response.body);
        QString error;
        ASSERT_TRUE(UnzipPackage(folder + u"/package.zip"_s, c.password, true, &error))
            << error.toStdString();
        const QStringList unpacked = QDir(folder).entryList(QDir::Files);
        for (const QString& entry : c.entries) {
            EXPECT_TRUE(unpacked.contains(entry))
                << entry.toStdString() << " in " << unpacked.join(", ").toStdString();
        }
    }
    // The source package describes its exam in one line of JSON.
    QFile dat(temp.filePath(u"right0/%1.dat"_s.arg(exam)));
    // right0 holds the first case, the exam source package, whose .dat file is read here.
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
    // Only the first line is parsed, so the description must fit on that single line.
    const QJsonObject description = QJsonDocument::fromJson(dat.readLine()).object();
    EXPECT_EQ(description.value("exam_key").toInteger(), exam);
    EXPECT_EQ(description.value("sbj_option").toString(), "Y");
}

TEST(DemoContent, PicturesAreDrawnOnceThenServedAsFiles) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const QString base = api.base();
    devserver::Database& db = harness.server().db();
    // Exams from the folder with many exams that have obj option D, in key order; the test needs
    // at least 20 of them.
    const auto keys =
        db.Query("SELECT exam_key FROM exams WHERE cl_key = ? AND obj_option = 'D' ORDER BY exam_key",
                 {std::int64_t{devserver::kDemoManyExamsFolder}});
    ASSERT_GE(keys.size(), 20u);
    qint64 firstTotal = 0;
    qint64 secondTotal = 0;
    qint64 firstMax = 0;
    QElapsedTimer timer;
    for (size_t i = 0; i < 20; ++i) {
        const QString path = PathOf(GetPreviewUrl(base, static_cast<qint32>(devserver::AsInt(keys[i][0])),
                                                  u"exam"_s, u"card"_s, u"obj"_s),
                                    base);
        // start() restarts the timer each time, so each figure covers one request; nanoseconds
        // divided by 1000 give microseconds.
        timer.start();
        const THttpResponse first = api.Get(path);
        const qint64 firstUs = timer.nsecsElapsed() / 1000;
        timer.start();
        const THttpResponse second = api.Get(path);
        const qint64 secondUs = timer.nsecsElapsed() / 1000;
        ASSERT_EQ(first.status, 200);
        // The second response must carry the same bytes as the first.
        EXPECT_EQ(second.body, first.body);
        firstTotal += firstUs;
        secondTotal += secondUs;
        firstMax = std::max(firstMax, firstUs);
    }
    // Totals are in microseconds, so dividing by 20000 gives the average in milliseconds over the
    // 20 exams.
    std::printf("[ figures  ] card picture GET, 20 exams: first %.1f ms on average (slowest %.1f ms), "
                "second %.1f ms on average\n",
                firstTotal / 20000.0, firstMax / 1000.0, secondTotal / 20000.0);
}

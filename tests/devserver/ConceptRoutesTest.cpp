/*
 * Runs the concept routes of a development server that starts with demo data. The routes covered
 * list concepts by folder, move concepts between folders, upload and edit concepts with their
 * files, attach lectures, and link concepts to curriculum units. The ConceptRoutes fixture owns a
 * server harness and an API caller built on it. Its helpers post form or JSON bodies to fixed
 * route prefixes and unpack the reply's value array. Scalar reads the server's database directly,
 * so a test can check what a route stored or left alone. The restart test starts two servers on
 * one data directory, one after the other, to check that stored changes survive and the demo data
 * is not seeded twice.
 */
#include "ApiCalls.h"
#include "DemoPictures.h"
#include "Seed.h"
#include "SessionKit.h"
#include "net/Transfer.h"
#include "platform/Settings.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"
#include "store/Packages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Route prefixes that the helpers add endpoint names to. kConcepts serves concept lists, moves and
// uploads; kUnits serves the unit tree and unit links; kExamTree serves the folder tree; kLectures
// serves the lecture routes.
const QString kConcepts = u"/application/ruzozuvaz_member/contents_manage/concept_manage/concept_manage/"_s;
const QString kUnits = u"/application/ruzozuvaz_member/contents_manage/pat_manage/pat_manage/"_s;
const QString kExamTree = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;
const QString kLectures = u"/application/ruzozuvaz_member/contents_manage/lecture_manage/lecture_manage/"_s;

// Turns a key into decimal text, because the Form calls take string values for their fields.
QString N(qint64 n) {
    return QString::number(n);
}

// The three keys that name a unit in the unit routes. The tests treat {munit, 0, 0} as a major
// unit and {0, 0, 0} as the root; the routes refuse both as link targets.
struct Unit {
    qint64 munit;
    qint64 sunit;
    qint64 punit;
};
// Two demo units: kMany has more linked concepts than the matching screen's 50 cards, and kFew has
// a few linked concepts taken from the two-page folder.
constexpr Unit kMany{devserver::kDemoUnitManyConceptsMunit, devserver::kDemoUnitManyConceptsSunit,
                     devserver::kDemoUnitManyConceptsPunit};
constexpr Unit kFew{devserver::kDemoUnitFewConceptsMunit, devserver::kDemoUnitFewConceptsSunit,
                    devserver::kDemoUnitFewConceptsPunit};

// Gets each entry's concept_key in reply order, so tests can compare orders. An entry without a
// numeric key gives 0, because toInteger returns 0 by default.
std::vector<qint64> KeysOf(const QJsonArray& concepts) {
    std::vector<qint64> keys;
    for (const QJsonValue& c : concepts) {
        keys.push_back(c.toObject().value("concept_key").toInteger());
    }
    return keys;
}

// The API and file area of a fresh demo server, the way the concept and
// matching screens use them.
class ConceptRoutes : public ::testing::Test {
protected:
    // Lists a folder's concepts through a form post of pClKey. A failed reply is recorded with
    // EXPECT rather than ASSERT, so the test goes on with whatever Values makes of the failed
    // reply.
    QJsonArray List(qint64 folder) {
        const QJsonObject reply = api.Form(kConcepts + u"getConceptList.json"_s, {{u"pClKey"_s, N(folder)}});
        EXPECT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        return Values(reply);
    }
    // Concepts linked to the unit, in the order the route returns them, which the tests check as
    // link order.
    QJsonArray Linked(const Unit& u) {
        const QJsonObject reply = api.Form(
            kUnits + u"getUnitConceptList.json"_s,
            {{u"pMunitKey"_s, N(u.munit)}, {u"pSunitKey"_s, N(u.sunit)}, {u"pPunitKey"_s, N(u.punit)}});
        EXPECT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        return Values(reply);
    }
    // Concepts of the folder that are not linked to the unit, in the folder's order.
    QJsonArray NotLinked(qint64 folder, const Unit& u) {
        const QJsonObject reply =
            api.Form(kConcepts + u"getUnitMatchExceptConceptList.json"_s, {{u"pClKey"_s, N(folder)},
                                                                           {u"pMunitKey"_s, N(u.munit)},
                                                                           {u"pSunitKey"_s, N(u.sunit)},
                                                                           {u"pPunitKey"_s, N(u.punit)}});
        EXPECT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        return Values(reply);
    }
    // The cart as the matching screen sends it: keys with their positions.
    QJsonObject Link(const Unit& u, const QList<std::pair<qint64, int>>& cart) {
        // Entries keep the caller's order and any duplicates. Turning the cart into links, and
        // dropping repeats, is left to the server so the tests can check how it does that.
        QJsonArray list;
        for (const auto& [key, order] : cart) {
            list.append(QJsonObject{{"concept_key", key}, {"block_order", order}});
        }
        // Returns the raw reply without checking it, so callers can expect either success or
        // refusal.
        return api.Json(
            kUnits + u"unitMatchConcept.json"_s,
            {{"munit_key", u.munit}, {"sunit_key", u.sunit}, {"punit_key", u.punit}, {"concept_list", list}});
    }
    // The keys go out in the initializer list's order. The server appends moved concepts in that
    // order, as the move test checks.
    QJsonObject Move(qint64 folder, std::initializer_list<qint64> keys) {
        return api.Json(kConcepts + u"moveConceptCateg.json"_s,
                        {{"clKey", folder}, {"conceptArray", KeyObjects("concept_key", keys)}});
    }
    // Uploads the files (name → content) with the description, as the
    // upload dialog sends them.
    QJsonObject Upload(const QString& address, const QJsonObject& description,
                       const QList<std::pair<QString, QByteArray>>& files) {
        // The temporary folder and its files are deleted when Upload returns, which is after
        // UploadMultipart has given its result.
        QTemporaryDir folder;
        QStringList paths;
        for (const auto& [name, content] : files) {
            // Each file is written under its given name because the server checks the names
            // against the concept key. A name with another key or an unknown suffix is refused.
            EXPECT_TRUE(WriteBytes(folder.filePath(name), content));
            paths << folder.filePath(name);
        }
        // The description goes out as compact JSON next to the files. The request trusts the
        // harness server's CA file.
        const TUploadResult result =
            UploadMultipart(api.base() + address, TFileType::alConcept,
                            QJsonDocument(description).toJson(QJsonDocument::Compact), paths,
                            THttpOptions{QString::fromStdString(harness.server().caFile()), 5, 10}, {});
        EXPECT_TRUE(result.ok) << result.errorText.toStdString();
        // If the reply body is not a JSON object, the result is an empty object, which IsOk and
        // IsRefused then judge.
        return QJsonDocument::fromJson(result.reply).object();
    }
    // A file of a concept's folder in the file area ("zoom-concept.png"),
    // or "(404)" and such.
    THttpResponse File(qint64 key, const QString& suffix) {
        // Builds "/websvr/contents/common/<folder path>/<key>-<suffix>", where the folder path
        // comes from ContentFolderPath of the key. For key 950007 and "zoom-concept.png", the file
        // name is "950007-zoom-concept.png".
        return api.Get(u"/websvr/contents/common/%1/%2-%3"_s
                           .arg(ContentFolderPath(static_cast<qint32>(key), u"concept"_s))
                           .arg(key)
                           .arg(suffix));
    }
    QByteArray Body(qint64 key, const QString& suffix) {
        const THttpResponse response = File(key, suffix);
        // Any status other than 200 becomes text such as "(404)". A failed fetch then shows its
        // status in the EXPECT_EQ message, instead of looking like an empty file.
        return response.status == 200 ? response.body : "(" + QByteArray::number(response.status) + ")";
    }
    qint64 Scalar(const std::string& sql, const std::vector<devserver::Value>& values = {}) {
        // Runs the SQL with its bound values and returns the first column of the first row as an
        // integer. It suits COUNT, MIN, MAX and single-key lookups.
        return devserver::AsInt(harness.server().db().Query(sql, values).at(0).at(0));
    }

    // harness is declared before api because api is built from it, and members are initialized in
    // declaration order.
    TDevServerHarness harness;
    TApiCaller api{harness};
};

} // namespace

TEST_F(ConceptRoutes, DemoFoldersHoldConceptsWithEveryCombinationOfLectures) {
    // The folders lie a few levels deep below "개념".
    const QJsonArray top = Values(api.Form(kExamTree + u"categChildList.json"_s, {{u"pId"_s, u"0"_s}}));
    // Looks among the root's children for the concept folder, which has the demo folder key and
    // the label "개념".
    bool found = false;
    for (const QJsonValue& node : top) {
        found = found || (node.toObject().value("id").toString() == N(devserver::kDemoConceptFolder) &&
                          node.toObject().value("text").toString() == u"개념"_s);
    }
    EXPECT_TRUE(found);
    // The two-page folder lies four levels deep, counted by FolderPathOf on the database.
    EXPECT_EQ(FolderPathOf(harness.server().db(), devserver::kDemoConceptTwoPageFolder).size(), 4u);

    const QJsonArray bench = List(devserver::kDemoConceptBenchFolder);
    // ASSERT here, because the combination count below divides this size by 8 and walks every
    // entry.
    ASSERT_EQ(bench.size(), devserver::kDemoConceptBenchCount);
    EXPECT_EQ(List(devserver::kDemoConceptTwoPageFolder).size(), devserver::kDemoConceptTwoPageCount);
    EXPECT_TRUE(List(devserver::kDemoConceptEmptyFolder).isEmpty());

    // Each combination of the three lectures an eighth of the time; every key
    // names the lecture matched to the concept at its level.
    int combinations[8] = {};
    // block_order must rise strictly from entry to entry, so the list comes back sorted by
    // block_order, with every order above 0.
    qint64 lastOrder = 0;
    QSet<QString> names;
    for (const QJsonValue& value : bench) {
        const QJsonObject c = value.toObject();
        const qint64 key = c.value("concept_key").toInteger();
        EXPECT_GT(c.value("block_order").toInteger(), lastOrder);
        lastOrder = c.value("block_order").toInteger();
        EXPECT_EQ(c.value("cl_key").toInteger(), devserver::kDemoConceptBenchFolder);
        EXPECT_GE(c.value("image_cnt").toInteger(), 1);
        // create_datetime must be a full "YYYY-MM-DD hh:mm:ss" text, which the regex anchors at
        // both ends.
        EXPECT_TRUE(c.value("create_datetime")
                        .toString()
                        .contains(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"_s)));
        names << c.value("concept_name").toString();
        // A three-bit mask of the levels that have a lecture: bit 0 for base, bit 1 for detail,
        // bit 2 for summary. A concept with base and summary lectures gives 1 | 4 = 5.
        int combination = 0;
        const std::pair<const char*, const char*> levels[] = {
            {"base_lecture", "lecdef"}, {"detail_lecture", "lecdet"}, {"summary_lecture", "lecsum"}};
        for (int level = 0; level < 3; ++level) {
            const qint64 lecture = c.value(QLatin1String(levels[level].first)).toInteger();
            if (lecture > 0) {
                combination |= 1 << level;
                // The key shown for a level must have exactly one lecture_matches row tying that
                // lecture to this concept at the matching level code. The lecture's own
                // content_key must also be the concept.
                EXPECT_EQ(
                    Scalar("SELECT COUNT(*) FROM lecture_matches m JOIN lectures l USING (lecture_key) WHERE "
                           "m.lecture_key = ? AND m.content_key = ? AND m.content_type = 'concept' AND "
                           "m.lecture_level = ? AND l.content_key = m.content_key",
                           {std::int64_t{lecture}, std::int64_t{key}, std::string(levels[level].second)}),
                    1)
                    << key << " " << levels[level].first;
            }
        }
        ++combinations[combination];
    }
    for (int combination = 0; combination < 8; ++combination) {
        // Each of the 8 masks must occur exactly bench count / 8 times, which also requires the
        // bench count to be a multiple of 8.
        EXPECT_EQ(combinations[combination], devserver::kDemoConceptBenchCount / 8) << combination;
    }
    // Concept names in the bench folder are all different, because the set is as large as the
    // list.
    EXPECT_EQ(names.size(), bench.size());

    // The concepts the lecture demo is about are concepts of their folders.
    for (int i = 0; i < devserver::kDemoConceptCount; ++i) {
        // The lecture demo's concepts have consecutive keys starting at kDemoFirstConceptKey. Each
        // must show up when its own folder, read from the database, is listed.
        const qint64 key = devserver::kDemoFirstConceptKey + i;
        const qint64 folder =
            Scalar("SELECT cl_key FROM concepts WHERE concept_key = ?", {std::int64_t{key}});
        const std::vector<qint64> keys = KeysOf(List(folder));
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }

    // Listing what is no concept folder is refused.
    for (const qint64 folder : {qint64{0}, qint64{99999}, qint64{devserver::kDemoLinkExamFolder}}) {
        // Covers key 0, a key with no folder, and a folder of another tree (the exam link folder).
        EXPECT_TRUE(IsRefused(api.Form(kConcepts + u"getConceptList.json"_s, {{u"pClKey"_s, N(folder)}})))
            << folder;
    }
}

TEST_F(ConceptRoutes, DemoUnitsOfBothRevisionsHaveLinkedConcepts) {
    // More linked concepts than the matching screen's 50 cards, in order: the
    // first of the bench folder.
    const std::vector<qint64> bench = KeysOf(List(devserver::kDemoConceptBenchFolder));
    // kMany's links must be exactly the first kDemoUnitManyConceptsCount concepts of the bench
    // folder, in folder order.
    const std::vector<qint64> many = KeysOf(Linked(kMany));
    ASSERT_EQ(many.size(), static_cast<size_t>(devserver::kDemoUnitManyConceptsCount));
    ASSERT_GT(many.size(), 50u);
    EXPECT_EQ(many,
              std::vector<qint64>(bench.begin(), bench.begin() + devserver::kDemoUnitManyConceptsCount));
    // kFew's links are likewise the first concepts of the two-page folder.
    const std::vector<qint64> few = KeysOf(Linked(kFew));
    const std::vector<qint64> twoPage = KeysOf(List(devserver::kDemoConceptTwoPageFolder));
    EXPECT_EQ(few,
              std::vector<qint64>(twoPage.begin(), twoPage.begin() + devserver::kDemoUnitFewConceptsCount));

    // The matching screen's unit tree: the grades its curriculum files name
    // have units with linked concepts in both revisions.
    for (const QString& revision : {u"2015"_s, u"2010"_s}) {
        SCOPED_TRACE(revision.toStdString());
        // Reads the curriculum file for the revision from the test share directory. Its e_list,
        // m_list and h_list arrays give the grade ids to walk.
        QFile file(QStringLiteral(NUMIRA_TEST_SHARE_DIR) + u"/quillfen/numira/manager/"_s + revision +
                   u".json"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject lists = QJsonDocument::fromJson(file.readAll()).object();
        int linkedUnits = 0;
        for (const char* list : {"e_list", "m_list", "h_list"}) {
            for (const QJsonValue& grade : lists.value(QLatin1String(list)).toArray()) {
                const QString id = grade.toObject().value("grade_id").toString();
                // Grades in h_list have a single "all" semester; the others are walked for both s1
                // and s2.
                const QStringList semesters =
                    list == std::string("h_list") ? QStringList{u"all"_s} : QStringList{u"s1"_s, u"s2"_s};
                for (const QString& semester : semesters) {
                    // Down the tree as the screen opens it, one level at a time.
                    QList<qint64> open{0};
                    while (!open.isEmpty()) {
                        const QJsonArray nodes = Values(
                            api.Form(kUnits + u"categChildList.json"_s, {{u"pId"_s, N(open.takeFirst())},
                                                                         {u"pGradeId"_s, id},
                                                                         {u"pReviseId"_s, revision},
                                                                         {u"pSemesterId"_s, semester}}));
                        for (const QJsonValue& value : nodes) {
                            const QJsonObject node = value.toObject();
                            open << node.value("id").toString().toLongLong();
                            const Unit u{node.value("munit_key").toInteger(),
                                         node.value("sunit_key").toInteger(),
                                         node.value("punit_key").toInteger()};
                            // Counts nodes that are real units (munit above 0) and have at least
                            // one linked concept. The bool adds 1 or 0.
                            linkedUnits += u.munit > 0 && !Linked(u).isEmpty();
                        }
                    }
                }
            }
        }
        // Each revision must give at least 5 such units, summed over all grades and semesters.
        EXPECT_GE(linkedUnits, 5);
    }
}

TEST_F(ConceptRoutes, MovedConceptsFollowTheFolderAndARefusedMoveMovesNothing) {
    const std::vector<qint64> source = KeysOf(List(devserver::kDemoConceptTwoPageFolder));
    const qint64 target = devserver::kDemoConceptEmptyFolder;
    // Moves two keys in the order [5], [2], then a second move adds [0]. The target folder must
    // list 5, 2, 0, showing each move appends after what the folder already holds.
    ASSERT_TRUE(IsOk(Move(target, {source[5], source[2]})));
    ASSERT_TRUE(IsOk(Move(target, {source[0]})));
    // In the order sent, each after the ones there already.
    EXPECT_EQ(KeysOf(List(target)), (std::vector<qint64>{source[5], source[2], source[0]}));
    // The source folder loses exactly the three moved concepts.
    EXPECT_EQ(List(devserver::kDemoConceptTwoPageFolder).size(), devserver::kDemoConceptTwoPageCount - 3);

    const qint64 otherFamily = devserver::kDemoLinkExamFolder;
    // Each body is refused as a whole. The first case mixes an unknown key between two known ones,
    // so a partial move of source[7] or source[8] would show up below.
    const struct {
        const char* what;
        QJsonObject body;
    } refused[] = {
        {"an unknown concept among known ones",
         {{"clKey", target}, {"conceptArray", KeyObjects("concept_key", {source[7], 999999, source[8]})}}},
        {"an unknown folder", {{"clKey", 99999}, {"conceptArray", KeyObjects("concept_key", {source[7]})}}},
        {"a folder of another tree",
         {{"clKey", otherFamily}, {"conceptArray", KeyObjects("concept_key", {source[7]})}}},
        {"no concepts", {{"clKey", target}, {"conceptArray", QJsonArray()}}},
        {"no folder", {{"conceptArray", KeyObjects("concept_key", {source[7]})}}},
    };
    for (const auto& r : refused) {
        EXPECT_TRUE(IsRefused(api.Json(kConcepts + u"moveConceptCateg.json"_s, r.body))) << r.what;
    }
    // After the refusals, the target still holds only the three earlier moves and the source count
    // is unchanged.
    EXPECT_EQ(KeysOf(List(target)), (std::vector<qint64>{source[5], source[2], source[0]}));
    EXPECT_EQ(List(devserver::kDemoConceptTwoPageFolder).size(), devserver::kDemoConceptTwoPageCount - 3);
    // No concept may land in the other tree's folder, checked straight in the database.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM concepts WHERE cl_key = ?", {std::int64_t{otherFamily}}), 0);
}

TEST_F(ConceptRoutes, ALocalConceptBecomesAServerConceptAndItsEditReplacesItsFiles) {
    const qint64 folder = devserver::kDemoConceptTwoPageFolder;
    // The server gives a new concept the key after the current highest. The local key 950007 in
    // the description and file names is replaced.
    const qint64 highest = Scalar("SELECT MAX(concept_key) FROM concepts");
    // A description as a local client sends it: a local key, block_order 0, two pages, no
    // lectures, and its own create_datetime.
    const QJsonObject description{{"concept_key", 950007}, {"concept_name", u"약수와 배수 (새 개념)"_s},
                                  {"make_user_key", 31},   {"create_datetime", "2024-03-02 10:00:00"},
                                  {"block_order", 0},      {"image_cnt", 2},
                                  {"base_lecture", 0},     {"detail_lecture", 0},
                                  {"summary_lecture", 0},  {"cl_key", folder}};
    const QJsonObject created = Upload(kConcepts + u"createConcept.json"_s, description,
                                       {{u"950007-concept.zip"_s, "package"},
                                        {u"950007-print-concept.png"_s, "print 1"},
                                        {u"950007-zoom-concept.png"_s, "zoom 1"},
                                        {u"950007-print-concept2.png"_s, "print 2"},
                                        {u"950007-zoom-concept2.png"_s, "zoom 2"}});
    ASSERT_TRUE(IsOk(created)) << FailMsg(created).toStdString();
    // The server's key for the new concept comes back in the reply's value object.
    const qint64 key = created.value("value").toObject().value("concept_key").toInteger();
    EXPECT_EQ(key, highest + 1);

    // Its files under the new key, where the card and the editor fetch them.
    EXPECT_EQ(Body(key, u"zoom-concept.png"_s), "zoom 1");
    EXPECT_EQ(Body(key, u"concept.zip"_s), "package");
    EXPECT_EQ(Body(key, u"print-concept2.png"_s), "print 2");
    EXPECT_EQ(File(950007, u"zoom-concept.png"_s).status, 404);
    // Last in its folder, as the description made it, with a date of now.
    const QJsonObject listed = List(folder).last().toObject();
    EXPECT_EQ(listed.value("concept_key").toInteger(), key);
    EXPECT_EQ(listed.value("concept_name").toString(), u"약수와 배수 (새 개념)"_s);
    EXPECT_EQ(listed.value("make_user_key").toInteger(), 31);
    EXPECT_EQ(listed.value("image_cnt").toInteger(), 2);
    EXPECT_EQ(listed.value("cl_key").toInteger(), folder);
    // The server replaces the sent create_datetime with its own time.
    EXPECT_NE(listed.value("create_datetime").toString(), u"2024-03-02 10:00:00"_s);
    // No lecture was given, so all three lecture keys are 0.
    EXPECT_EQ(listed.value("base_lecture").toInteger() + listed.value("detail_lecture").toInteger() +
                  listed.value("summary_lecture").toInteger(),
              0);

    // The editor saved it with one page and a new name: its files are
    // replaced, the second page goes, and it stays in its folder.
    QJsonObject edited = listed;
    edited.insert("concept_name", u"약수와 배수"_s);
    edited.insert("image_cnt", 1);
    edited.insert("cl_key", devserver::kDemoConceptEmptyFolder);
    const QJsonObject reply = Upload(kConcepts + u"editConceptFile.json"_s, edited,
                                     {{u"%1-concept.zip"_s.arg(key), "package 2"},
                                      {u"%1-print-concept.png"_s.arg(key), "print 1b"},
                                      {u"%1-zoom-concept.png"_s.arg(key), "zoom 1b"}});
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    EXPECT_EQ(Body(key, u"zoom-concept.png"_s), "zoom 1b");
    EXPECT_EQ(Body(key, u"concept.zip"_s), "package 2");
    // With image_cnt 1, the edit removes the second page's file as well as replacing the first
    // page's files.
    EXPECT_EQ(File(key, u"zoom-concept2.png"_s).status, 404);
    const QJsonObject after = List(folder).last().toObject();
    EXPECT_EQ(after.value("concept_name").toString(), u"약수와 배수"_s);
    EXPECT_EQ(after.value("image_cnt").toInteger(), 1);

    // Uploads that do not fit are refused and make or change nothing.
    const auto with = [&](const QJsonObject& changes) {
        QJsonObject d = description;
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            d.insert(it.key(), it.value());
        }
        return d;
    };
    // A single first-page zoom file named with the description's key, so only the changed field
    // can cause the refusal.
    const QList<std::pair<QString, QByteArray>> zoom = {{u"950007-zoom-concept.png"_s, "zoom"}};
    // The cases cover the folder, the maker, a blank name, and file names with another key, an
    // unknown suffix, or a first page numbered 1. The first page's files carry no page number. The
    // edit cases cover an unknown key and a file of the neighbouring key.
    const struct {
        const char* what;
        const char* address;
        QJsonObject description;
        QList<std::pair<QString, QByteArray>> files;
    } refused[] = {
        {"an unknown folder", "createConcept.json", with({{"cl_key", 99999}}), zoom},
        {"a folder of another tree", "createConcept.json", with({{"cl_key", devserver::kDemoLinkExamFolder}}),
         zoom},
        {"no maker", "createConcept.json", with({{"make_user_key", 0}}), zoom},
        {"no name", "createConcept.json", with({{"concept_name", u"  "_s}}), zoom},
        {"a file of another concept",
         "createConcept.json",
         description,
         {{u"950008-zoom-concept.png"_s, "x"}}},
        {"a file no concept has", "createConcept.json", description, {{u"950007-examcard-obj.png"_s, "x"}}},
        {"a first page numbered 1",
         "createConcept.json",
         description,
         {{u"950007-zoom-concept1.png"_s, "x"}}},
        {"an unknown concept",
         "editConceptFile.json",
         with({{"concept_key", 6999}}),
         {{u"6999-zoom-concept.png"_s, "x"}}},
        {"another concept's file",
         "editConceptFile.json",
         with({{"concept_key", key}}),
         {{u"%1-zoom-concept.png"_s.arg(key + 1), "x"}}},
    };
    // The concept count before the refused uploads, compared afterwards to show none of them
    // created a row.
    const qint64 concepts = Scalar("SELECT COUNT(*) FROM concepts");
    for (const auto& r : refused) {
        EXPECT_TRUE(IsRefused(Upload(kConcepts + QLatin1String(r.address), r.description, r.files)))
            << r.what;
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM concepts"), concepts);
    // The edited concept's file and its whole listed entry must be exactly as the edit left them.
    EXPECT_EQ(Body(key, u"zoom-concept.png"_s), "zoom 1b");
    EXPECT_EQ(List(folder).last().toObject(), after);
}

TEST_F(ConceptRoutes, LecturesAddedToAConceptShowInItsLectureKeys) {
    const qint64 folder = devserver::kDemoConceptTwoPageFolder;
    // The first concept has no lecture (combination 0).
    const QJsonObject before = List(folder).first().toObject();
    const qint64 key = before.value("concept_key").toInteger();
    ASSERT_EQ(before.value("summary_lecture").toInteger(), 0);
    QTemporaryDir temp;
    const QString video = temp.filePath(u"summary.mp4"_s);
    // An MP4 file: its "ftyp" box first.
    ASSERT_TRUE(WriteBytes(video, QByteArray::fromHex("00000018") + "ftypmp42clip"));
    // Uploads a lecture for this concept at the lecsum level. The concept's summary_lecture must
    // then show the new lecture's key.
    const TUploadResult uploaded =
        UploadMultipart(api.base() + kLectures + u"createLecture.json"_s, TFileType::alLecture,
                        QJsonDocument(QJsonObject{{"content_key", key},
                                                  {"play_seconds", 0},
                                                  {"lecture_level", "lecsum"},
                                                  {"block_order", 10},
                                                  {"content_type", "concept"},
                                                  {"lecture_type", "c-mp4"},
                                                  {"make_user_key", devserver::kDemoUserKey},
                                                  {"lecture_name", u"요약 강의"_s},
                                                  {"cl_key", folder}})
                            .toJson(QJsonDocument::Compact),
                        {video}, THttpOptions{QString::fromStdString(harness.server().caFile()), 5, 10}, {});
    ASSERT_TRUE(uploaded.ok) << uploaded.errorText.toStdString();
    // The new lecture's key comes back in the reply's value object. It must be above 0 before it
    // is compared.
    const qint64 lecture = QJsonDocument::fromJson(uploaded.reply)
                               .object()
                               .value("value")
                               .toObject()
                               .value("lecture_key")
                               .toInteger();
    ASSERT_GT(lecture, 0);
    EXPECT_EQ(List(folder).first().toObject().value("summary_lecture").toInteger(), lecture);

    // A lecture chosen for the basic level, then deleted.
    const qint64 other = Scalar("SELECT MIN(lecture_key) FROM lectures WHERE content_type = 'concept' AND "
                                "status = 'active'");
    ASSERT_TRUE(IsOk(api.Json(kLectures + u"addMatchLecture.json"_s, {{"concept_key", key},
                                                                      {"lecture_level", "lecdef"},
                                                                      {"content_type", "concept"},
                                                                      {"lecture_key", other},
                                                                      {"block_order", 11}})));
    EXPECT_EQ(List(folder).first().toObject().value("base_lecture").toInteger(), other);
    // Deleting the uploaded lecture must clear summary_lecture back to 0 and leave the base link
    // in place.
    ASSERT_TRUE(IsOk(api.Json(kLectures + u"delLecture.json"_s,
                              {{"lecture_array", KeyObjects("lecture_key", {lecture})}})));
    const QJsonObject after = List(folder).first().toObject();
    EXPECT_EQ(after.value("summary_lecture").toInteger(), 0);
    EXPECT_EQ(after.value("base_lecture").toInteger(), other);
}

TEST_F(ConceptRoutes, LinkingAppendsTheCartOnceAndAllOrNothing) {
    const qint64 folder = devserver::kDemoConceptTwoPageFolder;
    // Every concept of the folder but the linked ones, in the folder's order.
    const std::vector<qint64> all = KeysOf(List(folder));
    // The linked concepts are the first ones of the folder, so the unlinked ones are the rest of
    // the folder in the same order.
    std::vector<qint64> unlinked = KeysOf(NotLinked(folder, kFew));
    EXPECT_EQ(unlinked, std::vector<qint64>(all.begin() + devserver::kDemoUnitFewConceptsCount, all.end()));
    // The root has nothing linked, so every concept of the folder counts as not linked to it, and
    // the root's own list is empty.
    EXPECT_EQ(KeysOf(NotLinked(folder, {0, 0, 0})), all);
    EXPECT_TRUE(Linked({0, 0, 0}).isEmpty());
    EXPECT_EQ(NotLinked(devserver::kDemoConceptBenchFolder, kMany).size(),
              devserver::kDemoConceptBenchCount - devserver::kDemoUnitManyConceptsCount);

    // The cart in cart order after the concepts linked already; one linked
    // already, or twice in the cart, keeps one link.
    std::vector<qint64> linked = KeysOf(Linked(kFew));
    const qint64 a = unlinked[0];
    const qint64 b = unlinked[10];
    const qint64 c = unlinked[20];
    // Cart: c at 2, a at 0, linked[1] at 3, b at 1, a again at 4. Sorted by block_order, the new
    // ones are a, b, c. linked[1] is already linked and the second a is a repeat, so the unit
    // gains exactly a, b, c after its old links.
    ASSERT_TRUE(IsOk(Link(kFew, {{c, 2}, {a, 0}, {linked[1], 3}, {b, 1}, {a, 4}})));
    EXPECT_EQ(KeysOf(Linked(kFew)), ([&] {
                  std::vector<qint64> expected = linked;
                  expected.insert(expected.end(), {a, b, c});
                  return expected;
              }()));
    unlinked = KeysOf(NotLinked(folder, kFew));
    // The unlinked list shrinks by exactly three, and none of a, b, c remain in it.
    EXPECT_EQ(unlinked.size(), all.size() - linked.size() - 3);
    for (const qint64 key : {a, b, c}) {
        EXPECT_EQ(std::find(unlinked.begin(), unlinked.end(), key), unlinked.end()) << key;
    }
    // The same concept may be linked to another unit too.
    ASSERT_TRUE(IsOk(Link(kMany, {{a, 0}})));
    EXPECT_EQ(KeysOf(Linked(kMany)).back(), a);

    // An empty cart is taken and changes nothing; a cart or unit that does
    // not fit is refused, and nothing of it is linked.
    linked = KeysOf(Linked(kFew));
    // An empty cart is accepted, and the later check shows it linked nothing.
    EXPECT_TRUE(IsOk(Link(kFew, {})));
    // Builds a unitMatchConcept body with any JSON value as concept_list, so wrong types can be
    // sent too.
    const auto body = [](const Unit& u, const QJsonValue& list) {
        return QJsonObject{
            {"munit_key", u.munit}, {"sunit_key", u.sunit}, {"punit_key", u.punit}, {"concept_list", list}};
    };
    // A valid entry put first in one case, so refusing the later unknown key shows that the good
    // entry was not linked either.
    const QJsonArray good{QJsonObject{{"concept_key", unlinked[0]}, {"block_order", 0}}};
    const struct {
        const char* what;
        QJsonObject body;
    } refused[] = {
        {"an unknown concept after a good one",
         body(kFew, QJsonArray{good[0], QJsonObject{{"concept_key", 999999}, {"block_order", 1}}})},
        {"a key that is no number",
         body(kFew, QJsonArray{QJsonObject{{"concept_key", "x"}, {"block_order", 0}}})},
        {"an unknown unit", body({kFew.munit, kFew.sunit, 99999}, good)},
        {"a major unit", body({kFew.munit, 0, 0}, good)},
        {"the root", body({0, 0, 0}, good)},
        {"no list",
         QJsonObject{{"munit_key", kFew.munit}, {"sunit_key", kFew.sunit}, {"punit_key", kFew.punit}}},
        {"a list that is no list", body(kFew, QJsonObject{})},
    };
    for (const auto& r : refused) {
        EXPECT_TRUE(IsRefused(api.Json(kUnits + u"unitMatchConcept.json"_s, r.body))) << r.what;
    }
    // After all the refusals, kFew's links are unchanged.
    EXPECT_EQ(KeysOf(Linked(kFew)), linked);
    // unlinked[0] must not be linked to kFew, the unknown unit, the major unit or the root. Each
    // is named by its punit in the failure message.
    for (const Unit& u : {kFew, Unit{kFew.munit, kFew.sunit, 99999}, Unit{kFew.munit, 0, 0}, Unit{0, 0, 0}}) {
        const std::vector<qint64> keys = KeysOf(Linked(u));
        EXPECT_EQ(std::find(keys.begin(), keys.end(), unlinked[0]), keys.end()) << u.punit;
    }

    // A unit with linked concepts is not deleted.
    EXPECT_TRUE(IsRefused(api.Form(kUnits + u"deleteCategItem.json"_s, {{u"pClKey"_s, N(kFew.punit)},
                                                                        {u"pMunitKey"_s, N(kFew.munit)},
                                                                        {u"pSunitKey"_s, N(kFew.sunit)},
                                                                        {u"pPunitKey"_s, N(kFew.punit)}})));
    // Nor is a folder with concepts.
    EXPECT_TRUE(IsRefused(api.Form(kExamTree + u"deleteCategItem.json"_s, {{u"pId"_s, N(folder)}})));
}

TEST_F(ConceptRoutes, DemoPicturesAndPackagesAreMadeOnTheirFirstRequest) {
    // The bench folder's fourth concept (index 3) has two pages, so both pages' pictures can be
    // checked.
    const QJsonObject concept_ = List(devserver::kDemoConceptBenchFolder).at(3).toObject();
    const qint64 key = concept_.value("concept_key").toInteger();
    const QString name = concept_.value("concept_name").toString();
    const qint64 pages = concept_.value("image_cnt").toInteger();
    ASSERT_EQ(pages, 2); // the fourth of a folder has two pages

    // Screen and print pictures of each page, none past the last.
    const struct {
        QString suffix;
        QSize size;
    } pictures[] = {{u"zoom-concept.png"_s, devserver::kConceptZoomPictureSize},
                    {u"print-concept.png"_s, devserver::kConceptPrintPictureSize},
                    {u"zoom-concept2.png"_s, devserver::kConceptZoomPictureSize},
                    {u"print-concept2.png"_s, devserver::kConceptPrintPictureSize}};
    // The demo pictures are made when first requested. Each must be a PNG of the zoom or print
    // size that the demo constants give.
    for (const auto& p : pictures) {
        const THttpResponse response = File(key, p.suffix);
        ASSERT_EQ(response.status, 200) << p.suffix.toStdString();
        EXPECT_EQ(QImage::fromData(response.body, "PNG").size(), p.size) << p.suffix.toStdString();
    }
    // There is no third page, and the first page is never numbered 1, so both give 404.
    EXPECT_EQ(File(key, u"zoom-concept3.png"_s).status, 404);
    EXPECT_EQ(File(key, u"zoom-concept1.png"_s).status, 404);

    // The card asks again with the picture's ETag: unchanged, 304.
    const THttpResponse first = File(key, u"zoom-concept.png"_s);
    // The picture's ETag and Last-Modified headers must be set, so the card can ask again
    // conditionally.
    const QByteArray etag = first.header("etag");
    ASSERT_FALSE(etag.isEmpty());
    EXPECT_FALSE(first.header("last-modified").isEmpty());
    THttpRequest again;
    again.method = "GET";
    again.url = api.base() + u"/websvr/contents/common/%1/%2-zoom-concept.png"_s
                                 .arg(ContentFolderPath(static_cast<qint32>(key), u"concept"_s))
                                 .arg(key);
    // A GET with If-None-Match carrying that ETag must be answered with 304, meaning the picture
    // has not changed.
    again.headers = {{"If-None-Match", etag}};
    EXPECT_EQ(
        PerformHttp(again, THttpOptions{QString::fromStdString(harness.server().caFile()), 5, 10}).status,
        304);

    // The source package, which the editor opens, describes the concept.
    const TSettings settings = DefaultSettings();
    QTemporaryDir temp;
    const QString package = temp.filePath(u"p.zip"_s);
    // If the fetch fails, the file holds "(404)" or similar, and the unzip below fails and reports
    // its error.
    ASSERT_TRUE(WriteBytes(package, Body(key, u"concept.zip"_s)));
    QString error;
    ASSERT_TRUE(UnzipPackage(package, GetPackagePassword(settings, u"concept"_s, false), true, &error))
        << error.toStdString();
    // The first line of "<key>.dat" in the unzipped package is a JSON description, which must
    // match the listed key, name and page count.
    const QJsonObject description =
        QJsonDocument::fromJson(ReadFirstLine(temp.filePath(u"%1.dat"_s.arg(key))).toUtf8()).object();
    EXPECT_EQ(description.value("concept_key").toInteger(), key);
    EXPECT_EQ(description.value("concept_name").toString(), name);
    EXPECT_EQ(description.value("image_cnt").toInteger(), pages);
    // The source package also holds a concept.hwp document for the editor.
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(u"concept.hwp"_s)));
    const QString print = temp.filePath(u"print.zip"_s);
    ASSERT_TRUE(WriteBytes(print, Body(key, u"print.zip"_s)));
    EXPECT_TRUE(UnzipPackage(print, GetPackagePassword(settings, u"concept"_s, true), true, &error))
        << error.toStdString();

    // A concept that came without pictures has none made up.
    const qint64 uploaded = Upload(kConcepts + u"createConcept.json"_s,
                                   {{"concept_name", u"그림 없는 개념"_s},
                                    {"make_user_key", 12},
                                    {"cl_key", devserver::kDemoConceptEmptyFolder}},
                                   {})
                                .value("value")
                                .toObject()
                                .value("concept_key")
                                .toInteger();
    ASSERT_GT(uploaded, 0);
    EXPECT_EQ(File(uploaded, u"zoom-concept.png"_s).status, 404);
    EXPECT_EQ(File(uploaded, u"concept.zip"_s).status, 404);
}

TEST_F(ConceptRoutes, EveryConceptAddressAnswersGarbageWithAFailureReply) {
    QStringList paths;
    // The five concept routes and two unit routes; every one must reject each body below.
    for (const char* name : {"getConceptList", "moveConceptCateg", "createConcept", "editConceptFile",
                             "getUnitMatchExceptConceptList"}) {
        paths << kConcepts + QLatin1String(name) + u".json"_s;
    }
    for (const char* name : {"getUnitConceptList", "unitMatchConcept"}) {
        paths << kUnits + QLatin1String(name) + u".json"_s;
    }
    // The bodies are: an empty form, a malformed form, a form with an overflowing key and
    // exponent, blank and sign-only fields, text that is not JSON, a JSON array, an object with
    // wrong types, and a real folder and unit with bad inner keys.
    const std::pair<QByteArray, QByteArray> bodies[] = {
        {"", "application/x-www-form-urlencoded"},
        {"%%%&&&===", "application/x-www-form-urlencoded"},
        {"pClKey=99999999999999999999&pMunitKey=1e3&pSunitKey=&pPunitKey=-",
         "application/x-www-form-urlencoded"},
        {"not json", "application/json"},
        {"[1,2]", "application/json"},
        {R"({"clKey":"x","conceptArray":5,"munit_key":1e300,"concept_list":null})", "application/json"},
        // Real folder and unit, bad keys.
        {QStringLiteral(
             R"({"clKey":%1,"conceptArray":[1,"a",null,{"concept_key":-1}],"munit_key":%2,)"
             R"("sunit_key":%3,"punit_key":%4,"concept_list":[{"concept_key":1.5,"block_order":0}]})")
             .arg(devserver::kDemoConceptTwoPageFolder)
             .arg(kFew.munit)
             .arg(kFew.sunit)
             .arg(kFew.punit)
             .toUtf8(),
         "application/json"},
    };
    // Counts of concepts, unit links and the two-page folder's concepts before the bad requests.
    // The same counts are compared at the end.
    const qint64 concepts = Scalar("SELECT COUNT(*) FROM concepts");
    const qint64 links = Scalar("SELECT COUNT(*) FROM unit_concepts");
    const std::vector<devserver::Value> folder{std::int64_t{devserver::kDemoConceptTwoPageFolder}};
    const qint64 filed = Scalar("SELECT COUNT(*) FROM concepts WHERE cl_key = ?", folder);
    for (const QString& path : paths) {
        for (const auto& [body, type] : bodies) {
            THttpRequest request;
            request.method = "POST";
            request.url = api.base() + path;
            request.headers = {{"Content-Type", type}};
            request.body = body;
            const THttpResponse response =
                PerformHttp(request, THttpOptions{QString::fromStdString(harness.server().caFile()), 5, 10});
            // The request must reach the server and get a response. ASSERT stops the test if the
            // connection itself fails.
            ASSERT_TRUE(response.transported()) << path.toStdString();
            // A bad body gets HTTP 200 with a failure reply, not an HTTP error status.
            EXPECT_EQ(response.status, 200) << path.toStdString();
            EXPECT_TRUE(IsRefused(QJsonDocument::fromJson(response.body).object()))
                << path.toStdString() << " " << body.left(60).toStdString() << " -> "
                << response.body.toStdString();
        }
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM concepts"), concepts);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM unit_concepts"), links);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM concepts WHERE cl_key = ?", folder), filed);
}

TEST(ConceptRoutesRestart, ConceptsMovesAndLinksOutliveARestartAndTheDemoIsNotAddedTwice) {
    QTemporaryDir temp;
    devserver::DevServerOptions options;
    // Both servers use the same data directory inside the temporary folder and are asked to seed
    // the demo, so the second start must find the data and not seed it again.
    options.port = 0;
    options.dataDir = temp.path().toStdString();
    options.seedDemo = true;
    options.logRequests = false;
    const auto count = [](devserver::DevServer& server, const char* sql) {
        return devserver::AsInt(server.db().Query(sql).at(0).at(0));
    };
    qint64 moved = 0;
    qint64 concepts = 0;
    qint64 links = 0;
    {
        devserver::DevServer first(options);
        std::string error;
        ASSERT_TRUE(first.Start(&error)) << error;
        devserver::Database& db = first.db();
        // The lowest key of the bench folder is moved straight in the database to the empty
        // folder.
        moved = devserver::AsInt(db.Query("SELECT MIN(concept_key) FROM concepts WHERE cl_key = ?",
                                          {std::int64_t{devserver::kDemoConceptBenchFolder}})
                                     .at(0)
                                     .at(0));
        db.Exec("UPDATE concepts SET cl_key = ? WHERE concept_key = ?",
                {std::int64_t{devserver::kDemoConceptEmptyFolder}, std::int64_t{moved}});
        // kFew's links are removed straight in the database, so seeding again would bring them
        // back and change the link count.
        db.Exec("DELETE FROM unit_concepts WHERE munit_key = ? AND sunit_key = ? AND punit_key = ?",
                {std::int64_t{kFew.munit}, std::int64_t{kFew.sunit}, std::int64_t{kFew.punit}});
        // Counts after the changes, which the second server must report unchanged.
        concepts = count(first, "SELECT COUNT(*) FROM concepts");
        links = count(first, "SELECT COUNT(*) FROM unit_concepts");
    }
    devserver::DevServer second(options);
    std::string error;
    ASSERT_TRUE(second.Start(&error)) << error;
    // Equal counts show the demo concepts and links were not seeded again on the second start.
    EXPECT_EQ(count(second, "SELECT COUNT(*) FROM concepts"), concepts);
    EXPECT_EQ(count(second, "SELECT COUNT(*) FROM unit_concepts"), links);
    // The moved concept must still be in the empty folder after the restart.
    EXPECT_EQ(devserver::AsInt(
                  second.db()
                      .Query("SELECT cl_key FROM concepts WHERE concept_key = ?", {std::int64_t{moved}})
                      .at(0)
                      .at(0)),
              devserver::kDemoConceptEmptyFolder);
}

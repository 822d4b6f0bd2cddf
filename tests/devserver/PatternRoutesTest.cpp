/*
 * Drives the dev server's pattern routes, and the link-exam routes they rely on, through a
 * harness: listing a unit's patterns, creating, editing and deleting them, choosing leader link
 * exams, moving patterns between units, and walking the unit and link-exam trees. A Unit holds the
 * three keys that address a node of the unit tree. PatList sends these keys, while PatKeys and
 * PatternIn read its reply, so most checks compare key lists or whole pattern objects before and
 * after a call. Tests that change data send refused requests first and confirm that the listing is
 * unchanged before making the call that should succeed.
 */
#include "ApiCalls.h"
#include "Seed.h"

#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Base path of the pattern routes.
const QString kPatterns = u"/application/ruzozuvaz_member/contents_manage/pat_manage/pat_manage/"_s;
// Base path of the link-exam routes, used to read and change a pattern's link exams.
const QString kLinkExams = u"/application/ruzozuvaz_member/contents_manage/linkexam_manage/linkexam_manage/"_s;

// Form values are text, so every numeric key passes through this conversion.
QString N(qint64 value) {
    return QString::number(value);
}

// Addresses a node by its three levels; the tests treat punit 0 as the minor unit itself and all
// three 0 as the top.
struct Unit {
    qint64 munit;
    qint64 sunit;
    qint64 punit;
};

const Unit kDemoUnit{devserver::kDemoPatternMunit, devserver::kDemoPatternSunit, devserver::kDemoPatternPunit};

// Form call; all three unit keys are sent as text every time.
QJsonObject PatList(TApiCaller& api, const Unit& u) {
    return api.Form(kPatterns + "getPatList.json",
                    {{"pMunitKey", N(u.munit)}, {"pSunitKey", N(u.sunit)}, {"pPunitKey", N(u.punit)}});
}

// Pattern keys in the order the route lists them, which the tests rely on as block order.
QList<qint64> PatKeys(TApiCaller& api, const Unit& u) {
    QList<qint64> keys;
    for (const QJsonValue& v : Values(PatList(api, u))) {
        keys << v.toObject().value("pat_key").toInteger();
    }
    return keys;
}

// Returns an empty object when the key is not listed, so a deleted or unknown pattern compares as
// {}.
QJsonObject PatternIn(TApiCaller& api, const Unit& u, qint64 key) {
    for (const QJsonValue& v : Values(PatList(api, u))) {
        if (v.toObject().value("pat_key").toInteger() == key) {
            return v.toObject();
        }
    }
    return {};
}

// The type is sent as text so unknown type names can be tried.
QJsonObject Create(TApiCaller& api, const QString& name, const Unit& u, const QString& type) {
    return api.Form(kPatterns + "createPat.json", {{"pPatName", name},
                                                   {"pMunitKey", N(u.munit)},
                                                   {"pSunitKey", N(u.sunit)},
                                                   {"pPunitKey", N(u.punit)},
                                                   {"pPatType", type}});
}

// The unit nodes of one level of the unit tree.
QJsonArray Units(TApiCaller& api, qint64 parent, const QString& grade, const QString& revise, const QString& semester) {
    // Only the value array is returned, so an empty array stands for no units as well as for a
    // refused request.
    return Values(api.Form(kPatterns + "categChildList.json", {{"pId", N(parent)},
                                                               {"pGradeId", grade},
                                                               {"pReviseId", revise},
                                                               {"pSemesterId", semester}}));
}

} // namespace

TEST(PatternRoutes, AUnitListsItsLivePatternsInTheirOrder) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const QJsonObject reply = PatList(api, kDemoUnit);
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    const QJsonArray patterns = Values(reply);
    // At least three patterns, so the ordering check below compares more than one pair.
    ASSERT_GE(patterns.size(), 3);
    qint64 lastOrder = 0;
    for (const QJsonValue& v : patterns) {
        const QJsonObject p = v.toObject();
        // Each listed pattern carries all of these members, including the four leader slots and
        // the block order.
        for (const char* member : {"pat_key", "pat_name", "status", "pat_type", "d1_linkexam_key", "d2_linkexam_key",
                                   "d3_linkexam_key", "d4_linkexam_key", "block_order"}) {
            EXPECT_TRUE(p.contains(member)) << member;
        }
        // The type is one of four fixed names.
        EXPECT_TRUE(QStringList({"base", "app", "adv", "other"}).contains(p.value("pat_type").toString()));
        // Deleted patterns are not listed.
        EXPECT_NE(p.value("status").toString(), u"deleted"_s);
        // lastOrder starts at 0, so each block order must be positive and higher than the one
        // before.
        EXPECT_GT(p.value("block_order").toInteger(), lastOrder);
        lastOrder = p.value("block_order").toInteger();
    }

    // A minor unit holds patterns of its own beside those of its groups.
    const QList<qint64> minor = PatKeys(api, {kDemoUnit.munit, kDemoUnit.sunit, 0});
    EXPECT_FALSE(minor.isEmpty());
    for (const qint64 key : minor) {
        // None of the minor unit's own patterns shows up in the demo unit's list.
        EXPECT_FALSE(PatKeys(api, kDemoUnit).contains(key));
    }

    // A major unit has none; keys that name no unit are refused.
    const QJsonObject major = PatList(api, {0, 0, 0});
    ASSERT_TRUE(IsOk(major));
    EXPECT_TRUE(Values(major).isEmpty());
    // An unknown punit, a sunit that names no unit, a negative munit, and a munit with no sunit.
    for (const Unit& u : {Unit{kDemoUnit.munit, kDemoUnit.sunit, 987654}, Unit{kDemoUnit.munit, 811, 0},
                          Unit{-1, kDemoUnit.sunit, 0}, Unit{kDemoUnit.munit, 0, 0}}) {
        EXPECT_TRUE(IsRefused(PatList(api, u))) << u.munit << "/" << u.sunit << "/" << u.punit;
    }
    // A request with only the munit parameter is refused.
    EXPECT_TRUE(IsRefused(api.Form(kPatterns + "getPatList.json", {{"pMunitKey", N(kDemoUnit.munit)}})));
}

TEST(PatternRoutes, CreatingAndEditingAPatternTakeTheirParametersInAnyOrder) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const QList<qint64> before = PatKeys(api, kDemoUnit);
    // A blank name, a name with a control character, a type close to a valid one, the top level,
    // and an unknown unit.
    const struct {
        const char* what;
        QString name;
        Unit unit;
        QString type;
    } refused[] = {
        {"no name", u"  "_s, kDemoUnit, u"base"_s},
        {"a control character", u"유형\u0007"_s, kDemoUnit, u"base"_s},
        {"an unknown type", u"새 유형"_s, kDemoUnit, u"basic"_s},
        {"a major unit", u"새 유형"_s, {0, 0, 0}, u"base"_s},
        {"no such unit", u"새 유형"_s, {kDemoUnit.munit, kDemoUnit.sunit, 987654}, u"base"_s},
    };
    for (const auto& r : refused) {
        EXPECT_TRUE(IsRefused(Create(api, r.name, r.unit, r.type))) << r.what;
    }
    // None of the refused creates added a pattern.
    EXPECT_EQ(PatKeys(api, kDemoUnit), before);

    // The dialog's untouched name box sends its placeholder: a name like any.
    const QJsonObject created = Create(api, u"유형명을 입력하세요..."_s, kDemoUnit, u"other"_s);
    ASSERT_TRUE(IsOk(created)) << FailMsg(created).toStdString();
    // The create reply names the new key patKey, while listings use pat_key.
    const qint64 key = created.value("value").toObject().value("patKey").toInteger();
    ASSERT_GT(key, 0);
    // A new pattern is appended after the existing ones.
    EXPECT_EQ(PatKeys(api, kDemoUnit), before + (QList<qint64>{key}));
    EXPECT_EQ(PatternIn(api, kDemoUnit, key).value("pat_type").toString(), u"other"_s);

    // "수정" and "삭제" send the same fields in different orders.
    const QJsonObject updated = api.Form(kPatterns + "editPat.json", {{"pPatKey", N(key)},
                                                                      {"pPatName", u"등식의 활용"_s},
                                                                      {"pPatType", u"app"_s},
                                                                      {"pStatus", u"active"_s},
                                                                      {"pBlockOrder", u"0"_s}});
    // The same edit route handles renaming, retyping and reordering in one call.
    ASSERT_TRUE(IsOk(updated)) << FailMsg(updated).toStdString();
    // Kept to check that the refused edits below leave the pattern exactly as it is now.
    const QJsonObject edited = PatternIn(api, kDemoUnit, key);
    EXPECT_EQ(edited.value("pat_name").toString(), u"등식의 활용"_s);
    EXPECT_EQ(edited.value("pat_type").toString(), u"app"_s);
    EXPECT_EQ(PatKeys(api, kDemoUnit).first(), key); // order 0 puts it first

    // A non-numeric block order, an unknown type, an unknown pattern key, and a missing status.
    for (const auto& fields : {QList<std::pair<QString, QString>>{{"pPatKey", N(key)},
                                                                   {"pPatName", u"x"_s},
                                                                   {"pPatType", u"app"_s},
                                                                   {"pStatus", u"active"_s},
                                                                   {"pBlockOrder", u"a"_s}},
                               {{"pPatKey", N(key)}, {"pPatName", u"x"_s}, {"pPatType", u"new"_s},
                                {"pStatus", u"active"_s}, {"pBlockOrder", u"1"_s}},
                               {{"pPatKey", u"999999"_s}, {"pPatName", u"x"_s}, {"pPatType", u"app"_s},
                                {"pStatus", u"active"_s}, {"pBlockOrder", u"1"_s}},
                               {{"pPatKey", N(key)}, {"pPatName", u"x"_s}, {"pPatType", u"app"_s},
                                {"pBlockOrder", u"1"_s}}}) {
        EXPECT_TRUE(IsRefused(api.Form(kPatterns + "editPat.json", fields)));
    }
    // No refused edit changed any member of the pattern.
    EXPECT_EQ(PatternIn(api, kDemoUnit, key), edited);

    // Deleting is an edit with status "deleted"; the fields are sent in a different order than in
    // the edit above.
    const QJsonObject deleted = api.Form(kPatterns + "editPat.json", {{"pPatKey", N(key)},
                                                                      {"pPatName", u"등식의 활용"_s},
                                                                      {"pBlockOrder", u"0"_s},
                                                                      {"pPatType", u"app"_s},
                                                                      {"pStatus", u"deleted"_s}});
    ASSERT_TRUE(IsOk(deleted)) << FailMsg(deleted).toStdString();
    // The deleted pattern drops out of the listing, which matches the one before the create again.
    EXPECT_EQ(PatKeys(api, kDemoUnit), before);
}

TEST(PatternRoutes, ADeletedPatternKeepsItsLinkExamsButTakesNoNewOnes) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // The first pattern of the demo unit, which has link exams in the seed.
    const qint64 key = PatKeys(api, kDemoUnit).first();
    const QJsonObject pattern = PatternIn(api, kDemoUnit, key);
    const QJsonArray linkExams = Values(api.Form(kLinkExams + "getHOPatLinkExamList.json", {{"pPatKey", N(key)}}));
    ASSERT_FALSE(linkExams.isEmpty());
    // Marks it deleted while sending its current name, order and type unchanged.
    ASSERT_TRUE(IsOk(api.Form(kPatterns + "editPat.json", {{"pPatKey", N(key)},
                                                           {"pPatName", pattern.value("pat_name").toString()},
                                                           {"pBlockOrder", N(pattern.value("block_order").toInteger())},
                                                           {"pPatType", pattern.value("pat_type").toString()},
                                                           {"pStatus", u"deleted"_s}})));
    // Deleting the pattern leaves its link-exam list as it was.
    EXPECT_EQ(Values(api.Form(kLinkExams + "getHOPatLinkExamList.json", {{"pPatKey", N(key)}})), linkExams);
    // Linking one of its own link exams to it again is refused once it is deleted.
    EXPECT_TRUE(IsRefused(api.Json(kLinkExams + "updateLinkExamPat.json",
                                   {{"pat_key", key},
                                    {"linkexam_array",
                                     KeyObjects("linkexam_key", {linkExams.at(0).toObject().value("linkexam_key").toInteger()})}})));
}

TEST(PatternRoutes, LeadersAreLinkExamsOfThePatternWithTheirDifficulty) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // A pattern with link exams of at least two difficulties.
    qint64 key = 0;
    // Maps each difficulty name to one link-exam key; emplace keeps the first key seen for each
    // difficulty.
    std::map<QString, qint64> byDifficulty;
    for (const qint64 candidate : PatKeys(api, kDemoUnit)) {
        std::map<QString, qint64> found;
        for (const QJsonValue& v : Values(api.Form(kLinkExams + "getHOPatLinkExamList.json", {{"pPatKey", N(candidate)}}))) {
            found.emplace(v.toObject().value("difficulty").toString(), v.toObject().value("linkexam_key").toInteger());
        }
        // Takes the first pattern whose link exams span at least two difficulties.
        if (found.size() >= 2) {
            key = candidate;
            byDifficulty = found;
            break;
        }
    }
    ASSERT_GT(key, 0);
    const QJsonObject before = PatternIn(api, kDemoUnit, key);
    // Builds the four leader fields from a difficulty-to-key map, sending 0 for each difficulty it
    // lacks. For example, {d1: 41, d3: 57} becomes pD1LinkExamKey=41, pD2LinkExamKey=0,
    // pD3LinkExamKey=57, pD4LinkExamKey=0.
    const auto match = [&](const std::map<QString, qint64>& leaders) {
        QList<std::pair<QString, QString>> fields{{"pPatKey", N(key)}};
        for (int d = 1; d <= 4; ++d) {
            const auto it = leaders.find(u"d%1"_s.arg(d));
            fields.append({u"pD%1LinkExamKey"_s.arg(d), N(it == leaders.end() ? 0 : it->second)});
        }
        return api.Form(kPatterns + "patMatchLeaderLinkExam.json", fields);
    };
    // std::map orders by name, so these are the two lowest difficulty names found.
    const auto first = *byDifficulty.begin();
    const auto second = *std::next(byDifficulty.begin());
    // Wrong difficulty, another pattern's link exam, an unknown one: refused.
    qint64 foreign = 0;
    // Looks for a link exam of the same difficulty in the unit's last pattern, to offer as a
    // leader from another pattern.
    for (const QJsonValue& v : Values(api.Form(kLinkExams + "getHOPatLinkExamList.json",
                                               {{"pPatKey", N(PatKeys(api, kDemoUnit).last())}}))) {
        if (v.toObject().value("difficulty").toString() == first.first) {
            foreign = v.toObject().value("linkexam_key").toInteger();
        }
    }
    // The second difficulty's key placed under the first difficulty, an unknown key, and another
    // pattern's link exam.
    for (const auto& leaders : {std::map<QString, qint64>{{first.first, second.second}},
                                std::map<QString, qint64>{{first.first, 987654}},
                                std::map<QString, qint64>{{first.first, foreign > 0 ? foreign : -1}}}) {
        EXPECT_TRUE(IsRefused(match(leaders)));
    }
    // None of the refused matches changed the pattern.
    EXPECT_EQ(PatternIn(api, kDemoUnit, key), before);

    const QJsonObject reply = match({first, second});
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    const QJsonObject after = PatternIn(api, kDemoUnit, key);
    // The reply returns the updated pattern exactly as the list now shows it.
    EXPECT_EQ(reply.value("value").toObject(), after);
    for (int d = 1; d <= 4; ++d) {
        const QString name = u"d%1"_s.arg(d);
        // Difficulties that were not sent are cleared to 0.
        const qint64 expected = name == first.first ? first.second : name == second.first ? second.second : 0;
        EXPECT_EQ(after.value(name + u"_linkexam_key"_s).toInteger(), expected) << d;
    }
    // A request with only the pattern key and no leader fields is refused.
    EXPECT_TRUE(IsRefused(api.Form(kPatterns + "patMatchLeaderLinkExam.json", {{"pPatKey", N(key)}})));
}

TEST(PatternRoutes, MovingPatternsToAnotherUnitMovesAllOrNone) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // Same major and minor unit as the demo, with a different punit as the destination.
    const Unit target{kDemoUnit.munit, kDemoUnit.sunit, 804};
    const QList<qint64> source = PatKeys(api, kDemoUnit);
    const QList<qint64> there = PatKeys(api, target);
    ASSERT_GE(source.size(), 2);
    // JSON body; the patterns go as objects with a pat_key member.
    const auto move = [&](const Unit& u, std::initializer_list<qint64> keys) {
        return api.Json(kPatterns + "movePatCateg.json", {{"munit_key", u.munit},
                                                          {"sunit_key", u.sunit},
                                                          {"punit_key", u.punit},
                                                          {"pat_list", KeyObjects("pat_key", keys)}});
    };
    // One unknown key makes the whole move fail, and the same holds for a bad target or an empty
    // list.
    EXPECT_TRUE(IsRefused(move(target, {source[0], 999999})));
    EXPECT_TRUE(IsRefused(move({kDemoUnit.munit, kDemoUnit.sunit, 987654}, {source[0]})));
    EXPECT_TRUE(IsRefused(move({0, 0, 0}, {source[0]})));
    EXPECT_TRUE(IsRefused(move(target, {})));
    // The source list is unchanged after the refused moves.
    EXPECT_EQ(PatKeys(api, kDemoUnit), source);

    // Patterns are appended to the target in the order they were sent, after those it already
    // held.
    ASSERT_TRUE(IsOk(move(target, {source[1], source[0]})));
    EXPECT_EQ(PatKeys(api, target), there + (QList<qint64>{source[1], source[0]}));
    // The two moved patterns were the first two of the source, so the rest keeps its order.
    EXPECT_EQ(PatKeys(api, kDemoUnit), source.mid(2));

    // A unit that holds live patterns cannot be deleted; once empty it can.
    const auto deleteUnit = [&](qint64 clKey, const Unit& u) {
        return api.Form(kPatterns + "deleteCategItem.json", {{"pClKey", N(clKey)},
                                                             {"pMunitKey", N(u.munit)},
                                                             {"pSunitKey", N(u.sunit)},
                                                             {"pPunitKey", N(u.punit)}});
    };
    // The target holds the moved patterns, so it cannot be deleted yet.
    EXPECT_TRUE(IsRefused(deleteUnit(804, target)));
    ASSERT_TRUE(IsOk(move(kDemoUnit, {source[0], source[1]})));
    // Moves out everything the target still holds, including patterns it had before this test, one
    // request each.
    for (const qint64 key : PatKeys(api, target)) {
        ASSERT_TRUE(IsOk(move(kDemoUnit, {key})));
    }
    // Deleting the unit succeeds once it is empty.
    EXPECT_TRUE(IsOk(deleteUnit(804, target)));

    // A link-exam folder that holds link exams is not deleted either.
    EXPECT_TRUE(IsRefused(api.Form(kLinkExams + "deleteCategItem.json", {{"pId", N(devserver::kDemoLinkExamFolder)}})));
}

TEST(PatternRoutes, CurriculumFilesNameTheGradesOfTheUnitTree) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    for (const QString& revision : {u"2022"_s, u"2015"_s, u"2010"_s}) {
        SCOPED_TRACE(revision.toStdString());
        // The share directory comes from NUMIRA_TEST_SHARE_DIR; each revision has its own file.
        QFile file(QStringLiteral(NUMIRA_TEST_SHARE_DIR) + u"/quillfen/numira/manager/"_s + revision + u".json"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject lists = QJsonDocument::fromJson(file.readAll()).object();
        const struct {
            const char* list;
            int size;
            QString prefix;
        } expected[] = {{"e_list", 6, u"e"_s}, {"m_list", 3, u"m"_s}, {"h_list", 7, u"h"_s}};
        int gradesWithUnits = 0;
        for (const auto& e : expected) {
            const QJsonArray grades = lists.value(QLatin1String(e.list)).toArray();
            ASSERT_EQ(grades.size(), e.size) << e.list;
            for (int i = 0; i < grades.size(); ++i) {
                const QJsonObject grade = grades.at(i).toObject();
                EXPECT_FALSE(grade.value("grade_name").toString().isEmpty());
                const QString id = grade.value("grade_id").toString();
                // Ids are the prefix plus a 1-based position, so the third entry of m_list must be
                // "m3".
                EXPECT_EQ(id, e.prefix + N(i + 1));
                // The high school has one semester, "all".
                for (const QString& semester :
                     e.prefix == u"h"_s ? QStringList{u"all"_s} : QStringList{u"s1"_s, u"s2"_s}) {
                    // Counts grade and semester pairs whose top level has units; the bool adds 0
                    // or 1.
                    gradesWithUnits += !Units(api, 0, id, revision, semester).isEmpty();
                }
            }
        }
        // At least five such pairs in each revision, so the files match the unit tree and are not
        // only well formed.
        EXPECT_GE(gradesWithUnits, 5);
    }
    // Units of every school level, in both revisions of the pattern screens.
    for (const auto& [grade, revision, semester] :
         {std::tuple<QString, QString, QString>{u"e5"_s, u"2022"_s, u"s1"_s}, {u"e5"_s, u"2022"_s, u"s2"_s},
          {u"m1"_s, u"2022"_s, u"s2"_s}, {u"h1"_s, u"2022"_s, u"all"_s}, {u"e5"_s, u"2015"_s, u"s1"_s},
          {u"m2"_s, u"2015"_s, u"s2"_s}, {u"h1"_s, u"2015"_s, u"all"_s}}) {
        // Top units sit under parent 0.
        const QJsonArray top = Units(api, 0, grade, revision, semester);
        ASSERT_FALSE(top.isEmpty()) << grade.toStdString() << revision.toStdString() << semester.toStdString();
        // The unit id arrives as text and is converted before being used as the next parent.
        const QJsonArray minor = Units(api, top.at(0).toObject().value("id").toString().toLongLong(), grade, revision,
                                       semester);
        ASSERT_FALSE(minor.isEmpty());
        // A minor unit carries a positive munit key.
        EXPECT_GT(minor.at(0).toObject().value("munit_key").toInteger(), 0);
    }
}

TEST(PatternRoutes, EveryStageHasALinkExamTreeSeveralLevelsDeep) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    for (const QString& stage : {u"elem"_s, u"mid"_s, u"high"_s}) {
        SCOPED_TRACE(stage.toStdString());
        // Child nodes of one parent in the link-exam tree for this stage.
        const auto children = [&](qint64 parent) {
            return Values(api.Form(kLinkExams + "getHOCategChildList.json",
                                   {{"pId", N(parent)}, {"pSolutionId", u"kovix"_s}, {"pStageId", stage}}));
        };
        // Walk down the first branch that goes deepest.
        int depth = 0;
        // std::function lets the lambda call itself. It visits every node, so depth ends as the
        // deepest level reached anywhere in the tree.
        std::function<void(qint64, int)> walk = [&](qint64 parent, int level) {
            depth = std::max(depth, level);
            for (const QJsonValue& v : children(parent)) {
                walk(v.toObject().value("id").toString().toLongLong(), level + 1);
            }
        };
        walk(0, 0);
        // Each stage's tree must reach at least four levels below the root.
        EXPECT_GE(depth, 4);
    }
}

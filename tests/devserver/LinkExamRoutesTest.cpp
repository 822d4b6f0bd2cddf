/*
 * Tests of the dev server's link-exam routes, each starting a fresh TDevServerHarness and talking
 * to it through a TApiCaller, by form posts, JSON bodies or raw text. The helpers in the anonymous
 * namespace build route paths, post the request and pull arrays or integer keys out of the reply's
 * "value". Most tests first send requests that must be refused, compare a compact snapshot of the
 * affected folders before and after, and only then make a change that must succeed and check how
 * the lists moved. The last test gives two harnesses in turn the same temporary data directory, so
 * what the first one stored is read back by the second.
 */
#include "ApiCalls.h"
#include "LinkExams.h"
#include "Seed.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Prefix of the link-exam routes; each helper appends a route name such as
// "getHOLinkExamList.json" to it.
const QString kLinkExams = u"/application/ruzozuvaz_member/contents_manage/linkexam_manage/linkexam_manage/"_s;
// Prefix of the exam routes, used here for the unplaced-exam list and for an exam's tag lookup.
const QString kExamsBase = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;
// Prefix of the pattern routes, used to list and create the patterns of the demo unit.
const QString kPatterns = u"/application/ruzozuvaz_member/contents_manage/pat_manage/pat_manage/"_s;

// Form fields are sent as text, so keys are written in decimal first, e.g. 42 becomes "42".
QString N(qint64 value) {
    return QString::number(value);
}

// Returns the whole reply, status included, so a caller can assert IsOk before reading "value".
QJsonObject FolderList(TApiCaller& api, qint64 folder) {
    return api.Form(kLinkExams + "getHOLinkExamList.json", {{"pClKey", N(folder)}});
}

// On a refused reply the missing members read as an empty object and then an empty array, so an
// empty result can mean either an empty folder or a refusal.
QJsonArray LinkExamsOf(TApiCaller& api, qint64 folder) {
    return FolderList(api, folder).value("value").toObject().value("linkExamArray").toArray();
}

// Per-pattern summaries from the same folder reply; each summary carries a pattern key and its
// counts by difficulty.
QJsonArray SummariesOf(TApiCaller& api, qint64 folder) {
    return FolderList(api, folder).value("value").toObject().value("linkExamPatArray").toArray();
}

// Keeps the array's order and any duplicates, so tests can compare whole sequences; an object
// without the member adds 0.
QList<qint64> Keys(const QJsonArray& array, const char* member) {
    QList<qint64> keys;
    for (const QJsonValue& v : array) {
        keys << v.toObject().value(QLatin1String(member)).toInteger();
    }
    return keys;
}

// Both fields are always sent: tests pass "0" as the exam key to search by codes alone, and "" as
// the codes to search by exam.
QJsonObject Search(TApiCaller& api, const QString& codes, const QString& examKey) {
    return api.Form(kLinkExams + "searchLinkExam.json", {{"pLinkExamCodes", codes}, {"pExamKey", examKey}});
}

// Exams of the exam folder that the link-exam folder does not hold yet, taken from the reply's
// values.
QJsonArray ExceptList(TApiCaller& api, qint64 examFolder, qint64 linkFolder) {
    return Values(api.Form(kExamsBase + "getLinkExamExceptExamList.json",
                           {{"pClKey", N(examFolder)}, {"pLinkExamClKey", N(linkFolder)}}));
}

// Link exams that belong to one pattern, read from the reply's values.
QJsonArray PatLinkExams(TApiCaller& api, qint64 pattern) {
    return Values(api.Form(kLinkExams + "getHOPatLinkExamList.json", {{"pPatKey", N(pattern)}}));
}

// Scans the demo unit's patterns for the key; on no match the empty object comes back, and its d1
// to d4 leader keys then read as 0.
QJsonObject Pattern(TApiCaller& api, qint64 pattern) {
    for (const QJsonValue& v : Values(api.Form(kPatterns + "getPatList.json",
                                               {{"pMunitKey", N(devserver::kDemoPatternMunit)},
                                                {"pSunitKey", N(devserver::kDemoPatternSunit)},
                                                {"pPunitKey", N(devserver::kDemoPatternPunit)}}))) {
        // Each object is converted again for the return; the loop variable is a QJsonValue.
        if (v.toObject().value("pat_key").toInteger() == pattern) {
            return v.toObject();
        }
    }
    return {};
}

// The first pattern of the demo unit that names a leader, and that leader.
std::pair<qint64, qint64> PatternWithLeader(TApiCaller& api) {
    // Patterns are tried in reply order and, within each, difficulties d1 to d4 in order, so the
    // first positive leader key found wins; {0, 0} comes back when no pattern names one, which
    // callers catch with ASSERT_GT.
    for (const QJsonValue& v : Values(api.Form(kPatterns + "getPatList.json",
                                               {{"pMunitKey", N(devserver::kDemoPatternMunit)},
                                                {"pSunitKey", N(devserver::kDemoPatternSunit)},
                                                {"pPunitKey", N(devserver::kDemoPatternPunit)}}))) {
        for (const char* d : {"d1_linkexam_key", "d2_linkexam_key", "d3_linkexam_key", "d4_linkexam_key"}) {
            if (v.toObject().value(d).toInteger() > 0) {
                return {v.toObject().value("pat_key").toInteger(), v.toObject().value(d).toInteger()};
            }
        }
    }
    return {0, 0};
}

// True when any of the four leader slots holds the link exam; used after a leader moves away to
// see that its old pattern dropped it.
bool NamesLeader(const QJsonObject& pattern, qint64 linkExam) {
    for (const char* d : {"d1_linkexam_key", "d2_linkexam_key", "d3_linkexam_key", "d4_linkexam_key"}) {
        if (pattern.value(d).toInteger() == linkExam) {
            return true;
        }
    }
    return false;
}

// What the folder's list says, to compare before and after a refused change.
QByteArray Snapshot(TApiCaller& api, qint64 folder) {
    // Compact serialization of the whole reply, so a byte comparison notices any change in the
    // link exams, the summaries or the status.
    return QJsonDocument(FolderList(api, folder)).toJson(QJsonDocument::Compact);
}

} // namespace

// Three demo folders are walked: each list must group link exams by pattern, rise in block_order
// within a group, carry well-formed codes and agree with the per-pattern summaries.
TEST(LinkExamRoutes, AFolderListsItsLinkExamsGroupedByPatternWithCountsPerDifficulty) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    for (const int folder : {devserver::kDemoLinkExamFolder, devserver::kDemoLinkExamBenchFolder,
                             devserver::kDemoLinkExamManyPatternsFolder}) {
        SCOPED_TRACE(folder);
        const QJsonObject reply = FolderList(api, folder);
        ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        const QJsonArray linkExams = reply.value("value").toObject().value("linkExamArray").toArray();
        const QJsonArray summaries = reply.value("value").toObject().value("linkExamPatArray").toArray();
        ASSERT_FALSE(linkExams.isEmpty());

        // Each pattern's link exams stand together, in their order; the
        // summaries follow the patterns as they come.
        QList<qint64> patternOrder;
        // Pattern key to difficulty to count, plus an "all" total per pattern, rebuilt from the
        // link exams to check the summaries against.
        std::map<qint64, std::map<QString, int>> counted;
        // Reset whenever a new pattern group starts, so block_order only has to rise within a
        // group, not across the whole list.
        qint64 lastOrder = 0;
        for (const QJsonValue& v : linkExams) {
            const QJsonObject l = v.toObject();
            const qint64 pattern = l.value("pat_key").toInteger();
            // A change of pattern starts a new group; if that pattern was already seen, its link
            // exams were split into two runs and the assertion stops the folder.
            if (patternOrder.isEmpty() || patternOrder.last() != pattern) {
                ASSERT_FALSE(patternOrder.contains(pattern)) << "pattern " << pattern << " split";
                patternOrder << pattern;
                lastOrder = 0;
            }
            EXPECT_GT(l.value("block_order").toInteger(), lastOrder);
            lastOrder = l.value("block_order").toInteger();
            // The code is "N" and the key in eight zero-padded digits, e.g. key 123 gives
            // "N00000123".
            EXPECT_EQ(l.value("linkexam_code").toString(),
                      u"N%1"_s.arg(l.value("linkexam_key").toInteger(), 8, 10, QChar(u'0')));
            EXPECT_FALSE(l.value("pat_name").toString().isEmpty());
            ++counted[pattern][l.value("difficulty").toString()];
            ++counted[pattern][u"all"_s];
        }
        // Summaries must come in the order their patterns first appear in the list, not sorted by
        // key.
        EXPECT_EQ(Keys(summaries, "pat_key"), patternOrder);
        for (const QJsonValue& v : summaries) {
            const QJsonObject s = v.toObject();
            // operator[] inserts an empty count map for a summary whose pattern had no listed link
            // exams, so all its expected counts then read as 0.
            std::map<QString, int>& c = counted[s.value("pat_key").toInteger()];
            EXPECT_EQ(s.value("pat_exam_cnt").toInt(), c[u"all"_s]);
            for (const QString& d : {u"d1"_s, u"d2"_s, u"d3"_s, u"d4"_s}) {
                EXPECT_EQ(s.value(d + u"_exam_cnt"_s).toInt(), c[d]) << d.toStdString();
            }
        }
        // The pattern list alone says the same.
        EXPECT_EQ(Values(api.Form(kLinkExams + "getHOLinkExamPatList.json", {{"pClKey", N(folder)}})), summaries);
    }
    // Sizes fixed by the demo data, checked outside the loop since each folder has its own
    // expected figure.
    EXPECT_EQ(LinkExamsOf(api, devserver::kDemoLinkExamBenchFolder).size(), devserver::kDemoLinkExamBenchCount);
    EXPECT_EQ(SummariesOf(api, devserver::kDemoLinkExamManyPatternsFolder).size(),
              devserver::kDemoLinkExamManyPatternsCount);

    // A folder with subfolders only: both lists empty.
    const QJsonObject inner = FolderList(api, devserver::kDemoLinkExamInnerFolder);
    // A folder with subfolders only still answers with success, not a refusal.
    ASSERT_TRUE(IsOk(inner));
    // The member must be present as an array, not merely absent and read as empty.
    EXPECT_TRUE(inner.value("value").toObject().value("linkExamArray").isArray());
    EXPECT_TRUE(inner.value("value").toObject().value("linkExamArray").toArray().isEmpty());
    EXPECT_TRUE(inner.value("value").toObject().value("linkExamPatArray").toArray().isEmpty());

    // Zero, a negative key, a large key, text that is not a number and the demo's exam folder must
    // each be refused by both list routes.
    for (const QString& folder : {u"0"_s, u"-3"_s, u"987654"_s, u"abc"_s, N(devserver::kDemoManyExamsFolder)}) {
        EXPECT_TRUE(IsRefused(api.Form(kLinkExams + "getHOLinkExamList.json", {{"pClKey", folder}})))
            << folder.toStdString();
        EXPECT_TRUE(IsRefused(api.Form(kLinkExams + "getHOLinkExamPatList.json", {{"pClKey", folder}})))
            << folder.toStdString();
    }
}

// A folder's list is written as text: it says what the record says, names
// with quotes, backslashes and line breaks included.
TEST(LinkExamRoutes, TheFolderListSaysWhatEachRecordSays) {
    // A name full of quote, backslash, tab, line-break and markup characters is written straight
    // into the database, bypassing any route, and the folder list must repeat it exactly.
    TDevServerHarness harness;
    TApiCaller api(harness);
    devserver::Database& db = harness.server().db();
    const std::int64_t folder = devserver::kDemoLinkExamFolder;
    const QString name = u"\"인용\" 1\\2\t탭\n줄 </끝>"_s;
    // Only the folder's lowest link-exam key is renamed, so exactly one listed row should carry
    // the new name.
    db.Exec("UPDATE link_exams SET linkexam_name = ? WHERE linkexam_key = "
            "(SELECT MIN(linkexam_key) FROM link_exams WHERE cl_key = ?)",
            {name.toStdString(), folder});
    const QJsonArray listed = LinkExamsOf(api, folder);
    // The same select and order text is run directly, so the route's list and these rows must
    // match position by position.
    const auto rows = db.Query(std::string(devserver::kLinkExamSelect) + "WHERE l.cl_key = ?" +
                                   devserver::kLinkExamOrder,
                               {folder});
    // Equal counts first, so the indexed comparison below cannot read past the end of the list.
    ASSERT_EQ(listed.size(), static_cast<qsizetype>(rows.size()));
    int named = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QJsonObject expected = devserver::LinkExamObject(rows[i]);
        EXPECT_EQ(listed.at(static_cast<qsizetype>(i)).toObject(), expected) << i;
        // Counts rows with the unusual name; 1 shows the update hit one row and the name came
        // through the listing unchanged.
        named += expected.value("linkexam_name").toString() == name;
    }
    EXPECT_EQ(named, 1);
}

// The bench folder must cover every difficulty, every answer-type combination and both publishing
// states, and the demo patterns must include leaders that are both full and missing.
TEST(LinkExamRoutes, TheDemoHasEveryDifficultyAnswerTypeAndPublishingState) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    std::set<QString> difficulties;
    std::set<QString> options;
    std::set<bool> published;
    for (const QJsonValue& v : LinkExamsOf(api, devserver::kDemoLinkExamBenchFolder)) {
        const QJsonObject l = v.toObject();
        difficulties.insert(l.value("difficulty").toString());
        // The three option letters are joined in objective, subjective, descriptive order, e.g.
        // "DNY".
        options.insert(l.value("obj_option").toString() + l.value("sbj_option").toString() +
                       l.value("des_option").toString());
        // A positive lecture key counts as published; 0 counts as unpublished.
        published.insert(l.value("vx_lecture_key").toInteger() > 0);
    }
    EXPECT_EQ(difficulties, (std::set<QString>{u"d1"_s, u"d2"_s, u"d3"_s, u"d4"_s}));
    // One default type, each other one offered or not: twelve combinations.
    std::set<QString> expected;
    // The default letter D is inserted at position base into each pair of other letters, e.g. base
    // 1 and "NY" give "NDY"; 3 positions times 4 pairs make the twelve strings.
    for (int base = 0; base < 3; ++base) {
        for (const QString& rest : {u"NN"_s, u"NY"_s, u"YN"_s, u"YY"_s}) {
            QString o = rest;
            o.insert(base, u'D');
            expected.insert(o);
        }
    }
    EXPECT_EQ(options, expected);
    EXPECT_EQ(published, (std::set<bool>{false, true}));

    // Leaders are link exams of their pattern with the difficulty they stand for.
    int withLeaders = 0;
    int missingSome = 0;
    for (const QJsonValue& v : Values(api.Form(kPatterns + "getPatList.json",
                                               {{"pMunitKey", N(devserver::kDemoPatternMunit)},
                                                {"pSunitKey", N(devserver::kDemoPatternSunit)},
                                                {"pPunitKey", N(devserver::kDemoPatternPunit)}}))) {
        const QJsonObject pattern = v.toObject();
        // Link-exam key to difficulty for the pattern's own link exams, so each leader can be
        // looked up.
        std::map<qint64, QString> own;
        for (const QJsonValue& l : PatLinkExams(api, pattern.value("pat_key").toInteger())) {
            own[l.toObject().value("linkexam_key").toInteger()] = l.toObject().value("difficulty").toString();
        }
        int leaders = 0;
        for (int d = 1; d <= 4; ++d) {
            const qint64 leader = pattern.value(u"d%1_linkexam_key"_s.arg(d)).toInteger();
            if (leader > 0) {
                ++leaders;
                // A leader that is not among the pattern's link exams reads as an empty string
                // here and fails the comparison.
                EXPECT_EQ(own[leader], u"d%1"_s.arg(d));
            }
        }
        // Adds one for each pattern with any leader, and below one for each pattern lacking at
        // least one of the four; the demo needs both kinds.
        withLeaders += leaders > 0;
        missingSome += leaders < 4;
    }
    EXPECT_GT(withLeaders, 0);
    EXPECT_GT(missingSome, 0);
    // Two named demo patterns: one with all four leaders and one with none, the latter still
    // having link exams.
    const QJsonObject all = Pattern(api, devserver::kDemoPatternWithLeaders);
    const QJsonObject none = Pattern(api, devserver::kDemoPatternWithoutLeaders);
    EXPECT_FALSE(PatLinkExams(api, devserver::kDemoPatternWithoutLeaders).isEmpty());
    for (int d = 1; d <= 4; ++d) {
        EXPECT_GT(all.value(u"d%1_linkexam_key"_s.arg(d)).toInteger(), 0) << d;
        EXPECT_EQ(none.value(u"d%1_linkexam_key"_s.arg(d)).toInteger(), 0) << d;
    }
}

// Searching works by exam key across folders, or by comma-separated codes that keep their leading
// zeros; malformed or unknown input is refused.
TEST(LinkExamRoutes, SearchFindsByExamKeyOrByCodesWithTheirLeadingZeros) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const QJsonArray small = LinkExamsOf(api, devserver::kDemoLinkExamFolder);
    ASSERT_GE(small.size(), 2);
    const QJsonObject first = small.at(0).toObject();
    const QJsonObject second = small.at(1).toObject();
    const qint64 exam = first.value("exam_key").toInteger();
    // The exam also stands behind link exams of other folders.
    int behindExam = 0;
    for (const int folder : {devserver::kDemoLinkExamFolder, devserver::kDemoLinkExamBenchFolder,
                             devserver::kDemoLinkExamManyPatternsFolder}) {
        // Counts how often the first link exam's exam occurs in each demo folder; the total is
        // what a search by exam key must return.
        behindExam += static_cast<int>(Keys(LinkExamsOf(api, folder), "exam_key").count(exam));
    }
    // At least two so the exam-key search is shown to reach beyond a single folder.
    ASSERT_GE(behindExam, 2);

    // mid(1) drops the "N", leaving the zero-padded digits, e.g. "N00000123" becomes "00000123".
    const QString code1 = first.value("linkexam_code").toString().mid(1);
    const QString code2 = second.value("linkexam_code").toString().mid(1);
    // A leading zero is needed for the later check that a code written without its zeros finds
    // nothing.
    ASSERT_TRUE(code1.startsWith(u'0'));
    // Each case gives the search fields, link exams that must be among the results, and the exact
    // result count; the last case adds spaces and a trailing comma around a code.
    const struct {
        QString codes;
        QString examKey;
        QList<qint64> linkExams; // empty: none expected
        int count;
    } found[] = {
        {u""_s, N(exam), {first.value("linkexam_key").toInteger()}, behindExam},
        {code1, u"0"_s, {first.value("linkexam_key").toInteger()}, 1},
        {code1 + u","_s + code2, u"0"_s,
         {first.value("linkexam_key").toInteger(), second.value("linkexam_key").toInteger()}, 2},
        {u" "_s + code1 + u" ,"_s, u"0"_s, {first.value("linkexam_key").toInteger()}, 1},
    };
    for (const auto& c : found) {
        SCOPED_TRACE(c.codes.toStdString() + " / " + c.examKey.toStdString());
        const QJsonObject reply = Search(api, c.codes, c.examKey);
        ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
        const QList<qint64> keys = Keys(reply.value("value").toObject().value("linkExamArray").toArray(),
                                        "linkexam_key");
        EXPECT_EQ(keys.size(), c.count);
        for (const qint64 key : c.linkExams) {
            EXPECT_TRUE(keys.contains(key)) << key;
        }
    }

    // Nothing to look for: an empty list.
    const QJsonObject nothing = Search(api, u""_s, u"0"_s);
    ASSERT_TRUE(IsOk(nothing));
    EXPECT_TRUE(nothing.value("value").toObject().value("linkExamArray").isArray());
    EXPECT_TRUE(nothing.value("value").toObject().value("linkExamArray").toArray().isEmpty());

    // Without its zeros a code names nothing; unknown keys, bad numbers and
    // missing fields are refused.
    EXPECT_TRUE(IsRefused(Search(api, N(first.value("linkexam_key").toInteger()), u"0"_s)));
    // An eight-digit code that no demo link exam has is refused rather than answered with an empty
    // list.
    EXPECT_TRUE(IsRefused(Search(api, u"99999999"_s, u"0"_s)));
    EXPECT_TRUE(IsRefused(Search(api, u""_s, u"1"_s)));
    EXPECT_TRUE(IsRefused(Search(api, u""_s, u"-5"_s)));
    EXPECT_TRUE(IsRefused(Search(api, u""_s, u"12a"_s)));
    // A request without the codes field is refused, unlike one with empty codes.
    EXPECT_TRUE(IsRefused(api.Form(kLinkExams + "searchLinkExam.json", {{"pExamKey", u"0"_s}})));
}

TEST(LinkExamRoutes, PlacingExamsMakesLinkExamsWithTheExamsMembersOrNothing) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const qint64 folder = devserver::kDemoLinkExamFolder;
    // The pattern with a leader only serves as a real pattern to place new link exams under.
    const auto [pattern, leader] = PatternWithLeader(api);
    ASSERT_GT(pattern, 0);
    const QJsonArray except = ExceptList(api, devserver::kDemoManyExamsFolder, folder);
    // The folder holds some of the exams of the exam folder already.
    std::set<qint64> placed;
    for (const qint64 key : Keys(LinkExamsOf(api, folder), "exam_key")) {
        placed.insert(key);
    }
    ASSERT_GE(except.size(), 3);
    // The unplaced list must not include any exam the folder already holds.
    for (const qint64 key : Keys(except, "exam_key")) {
        EXPECT_FALSE(placed.count(key)) << key;
    }
    const QJsonObject exam1 = except.at(0).toObject();
    const QJsonObject exam2 = except.at(1).toObject();
    // std::set is ordered, so this is the folder's smallest exam key.
    const qint64 alreadyPlaced = *placed.begin();
    // JSON body with user, folder, pattern and an array of exam-key objects.
    const auto add = [&](qint64 cl, qint64 pat, const QJsonArray& exams) {
        return api.Json(kLinkExams + "addHOLinkExam.json",
                        {{"user_key", devserver::kDemoUserKey}, {"cl_key", cl}, {"pat_key", pat}, {"exam_array", exams}});
    };

    // Refusals change nothing.
    const QByteArray before = Snapshot(api, folder);
    // A valid one-exam array, reused by the cases that change only the folder or pattern.
    const QJsonArray good = KeyObjects("exam_key", {exam1.value("exam_key").toInteger()});
    // Each refusal is sent while building the table; the first two mix a valid exam with a bad
    // one, so a refusal there shows nothing is placed partly.
    const struct {
        const char* what;
        QJsonObject reply;
    } refused[] = {
        {"an exam already there",
         add(folder, pattern, KeyObjects("exam_key", {exam1.value("exam_key").toInteger(), alreadyPlaced}))},
        {"an unknown exam", add(folder, pattern, KeyObjects("exam_key", {exam1.value("exam_key").toInteger(), 987654}))},
        {"an exam folder", add(devserver::kDemoManyExamsFolder, pattern, good)},
        {"an unknown pattern", add(folder, 999999, good)},
        {"no exams", add(folder, pattern, QJsonArray())},
        {"no user", api.Json(kLinkExams + "addHOLinkExam.json",
                             {{"cl_key", folder}, {"pat_key", pattern}, {"exam_array", good}})},
    };
    for (const auto& r : refused) {
        EXPECT_TRUE(IsRefused(r.reply)) << r.what;
    }
    EXPECT_EQ(Snapshot(api, folder), before);

    // Places exam1 then exam2; the reply's values follow that order, so value 0 is exam1's link
    // exam.
    const QJsonObject reply = add(folder, pattern,
                                  KeyObjects("exam_key", {exam1.value("exam_key").toInteger(),
                                                          exam2.value("exam_key").toInteger()}));
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    ASSERT_EQ(Values(reply).size(), 2);
    const QJsonObject made = Values(reply).at(0).toObject();
    EXPECT_EQ(made.value("linkexam_code").toString(),
              u"N%1"_s.arg(made.value("linkexam_key").toInteger(), 8, 10, QChar(u'0')));
    // Members copied from the exam into the new link exam unchanged.
    for (const char* member : {"exam_key", "examtext_key", "difficulty", "obj_option", "sbj_option", "des_option",
                               "activity_section_id", "content_section_id", "exam_level", "stage_id", "obj_answer",
                               "sbj_answer"}) {
        EXPECT_EQ(made.value(member), exam1.value(member)) << member;
    }
    // The link exam's name comes from the exam's exam_name member.
    EXPECT_EQ(made.value("linkexam_name"), exam1.value("exam_name"));
    EXPECT_EQ(made.value("pat_key").toInteger(), pattern);
    // New link exams start unpublished.
    EXPECT_EQ(made.value("vx_lecture_key").toInteger(), 0);

    // Both now stand in the folder, after the pattern's others, and no
    // longer in the list of unplaced exams.
    const QJsonArray now = LinkExamsOf(api, folder);
    QList<qint64> ofPattern;
    for (const QJsonValue& v : now) {
        if (v.toObject().value("pat_key").toInteger() == pattern) {
            ofPattern << v.toObject().value("exam_key").toInteger();
        }
    }
    ASSERT_GE(ofPattern.size(), 2);
    // The two new exams must be the last of their pattern's group, in the order they were sent.
    EXPECT_EQ(ofPattern.mid(ofPattern.size() - 2),
              (QList<qint64>{exam1.value("exam_key").toInteger(), exam2.value("exam_key").toInteger()}));
    EXPECT_EQ(ExceptList(api, devserver::kDemoManyExamsFolder, folder).size(), except.size() - 2);

    // Each pair is refused: a zero exam folder, a zero link folder, a link folder given as exam
    // folder, and an exam folder given as link folder.
    for (const auto& [examFolder, linkFolder] :
         {std::pair<QString, QString>{u"0"_s, N(folder)}, {N(devserver::kDemoManyExamsFolder), u"0"_s},
          {N(folder), N(folder)}, {N(devserver::kDemoManyExamsFolder), N(devserver::kDemoManyExamsFolder)}}) {
        EXPECT_TRUE(IsRefused(api.Form(kExamsBase + "getLinkExamExceptExamList.json",
                                       {{"pClKey", examFolder}, {"pLinkExamClKey", linkFolder}})));
    }
}

// Placing rows from a file must place all of them or none; the reply then names the offending
// folders or exams under its own codes.
TEST(LinkExamRoutes, APlacementFilePlacesEveryRowOrNamesTheRowsInTheWay) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const qint64 folder = devserver::kDemoLinkExamFolder;
    const qint64 other = 739; // 최대공약수 1회: exams of another exam folder
    const auto [pattern, leader] = PatternWithLeader(api);
    const QJsonArray except = ExceptList(api, devserver::kDemoManyExamsFolder, folder);
    ASSERT_GE(except.size(), 2);
    const qint64 free1 = except.at(0).toObject().value("exam_key").toInteger();
    const qint64 free2 = except.at(1).toObject().value("exam_key").toInteger();
    const qint64 placed = LinkExamsOf(api, folder).at(0).toObject().value("exam_key").toInteger();
    // Rows as the screen reads them from a tab-separated file: texts, the
    // last one with the line's carriage return.
    const auto row = [](const QString& exam, const QString& cl, const QString& pat) {
        // pat_key keeps a trailing carriage return, so the route has to accept it on a number.
        return QJsonObject{{"exam_key", exam}, {"cl_key", cl}, {"pat_key", pat + u"\r"_s}};
    };
    const auto send = [&](const QJsonArray& rows) {
        return api.Json(kLinkExams + "addLinkExamFiles.json", {{"user_key", devserver::kDemoUserKey}, {"exam_array", rows}});
    };
    // Reads keys straight from the reply's value array, which here holds either placed link exams
    // or offending rows.
    const auto valueKeys = [](const QJsonObject& reply, const char* member) {
        return Keys(reply.value("value").toArray(), member);
    };
    // Snapshots and counts of both folders, since a file can place into either.
    const QByteArray before = Snapshot(api, folder) + Snapshot(api, other);
    const qsizetype startCount = LinkExamsOf(api, folder).size() + LinkExamsOf(api, other).size();

    // Rows 2 and 4 repeat the same unknown folder and row 3 names an exam folder; ETC2 lists each
    // offending cl_key once, in first-appearance order, giving {987654, exam folder}.
    const QJsonObject unknownFolders = send({row(N(free1), N(folder), N(pattern)), row(N(free2), u"987654"_s, N(pattern)),
                                             row(N(free1), N(devserver::kDemoManyExamsFolder), N(pattern)),
                                             row(N(free2), u"987654"_s, N(pattern))});
    EXPECT_EQ(unknownFolders.value("code").toString(), "ETC2");
    EXPECT_EQ(valueKeys(unknownFolders, "cl_key"), (QList<qint64>{987654, devserver::kDemoManyExamsFolder}));

    // Row 2 holds an exam already in the folder, and rows 3 and 4 repeat free2; ETC1 lists
    // {placed, free2}, so a repeat within the same file counts as in the way too.
    const QJsonObject alreadyPlaced = send({row(N(free1), N(folder), N(pattern)), row(N(placed), N(folder), N(pattern)),
                                            row(N(free2), N(folder), N(pattern)), row(N(free2), N(folder), N(pattern))});
    EXPECT_EQ(alreadyPlaced.value("code").toString(), "ETC1");
    EXPECT_EQ(valueKeys(alreadyPlaced, "exam_key"), (QList<qint64>{placed, free2}));

    // In order: a pattern that is not a number, a missing pattern, a negative exam, an unknown
    // exam, an unknown pattern, a row that is not an object, and no rows; all are refused under
    // neither of the two listing codes.
    const QJsonArray malformed[] = {
        {row(N(free1), N(folder), u"12a"_s)},
        {QJsonObject{{"exam_key", N(free1)}, {"cl_key", N(folder)}}},
        {row(u"-1"_s, N(folder), N(pattern))},
        {row(N(987654), N(folder), N(pattern))},
        {row(N(free1), N(folder), u"999999"_s)},
        {u"not a row"_s},
        {},
    };
    for (const QJsonArray& rows : malformed) {
        const QJsonObject reply = send(rows);
        EXPECT_TRUE(IsRefused(reply)) << QJsonDocument(rows).toJson().toStdString();
        EXPECT_NE(reply.value("code").toString(), "ETC1");
        EXPECT_NE(reply.value("code").toString(), "ETC2");
    }
    // None of the refused files changed either folder.
    EXPECT_EQ(Snapshot(api, folder) + Snapshot(api, other), before);

    // One file may place into several folders, the same exam in each.
    const QJsonObject ok = send({row(N(free1), N(folder), N(pattern)), row(N(free1), N(other), N(pattern)),
                                 QJsonObject{{"exam_key", free2}, {"cl_key", folder}, {"pat_key", pattern}}});
    ASSERT_TRUE(IsOk(ok)) << FailMsg(ok).toStdString();
    ASSERT_EQ(Values(ok).size(), 3);
    // Results follow the rows' order.
    EXPECT_EQ(valueKeys(ok, "exam_key"), (QList<qint64>{free1, free1, free2}));
    EXPECT_EQ(valueKeys(ok, "cl_key"), (QList<qint64>{folder, other, folder}));
    for (const QJsonValue& v : Values(ok)) {
        const QJsonObject l = v.toObject();
        EXPECT_EQ(l.value("pat_key").toInteger(), pattern);
        EXPECT_EQ(l.value("linkexam_code").toString(),
                  u"N%1"_s.arg(l.value("linkexam_key").toInteger(), 8, 10, QChar(u'0')));
        // The placed link exam carries one of the four difficulties.
        EXPECT_TRUE(QStringList({"d1", "d2", "d3", "d4"}).contains(l.value("difficulty").toString()));
    }
    EXPECT_EQ(LinkExamsOf(api, folder).size() + LinkExamsOf(api, other).size(), startCount + 3);
}

// Single link exams and whole pattern groups move between folders; refused moves move nothing, and
// a folder may not hold the same exam twice.
TEST(LinkExamRoutes, MovingLinkExamsAndPatternGroupsBetweenFolders) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const qint64 source = devserver::kDemoLinkExamFolder;
    const qint64 target = 739; // 최대공약수 1회: other exams under other patterns
    const QJsonArray sourceList = LinkExamsOf(api, source);
    const QJsonObject first = sourceList.at(0).toObject();
    const qint64 pattern = first.value("pat_key").toInteger();
    const int targetCount = static_cast<int>(LinkExamsOf(api, target).size());
    // Body uses clKey and linkExamArray member names, unlike the placing routes.
    const auto move = [&](qint64 cl, std::initializer_list<qint64> keys) {
        return api.Json(kLinkExams + "moveLinkExamCateg.json",
                        {{"clKey", cl}, {"linkExamArray", KeyObjects("linkexam_key", keys)}});
    };

    // Refusals move nothing; a folder holds an exam only once.
    const QByteArray before = Snapshot(api, source) + Snapshot(api, target);
    // One unknown key refuses the whole move, including the valid one.
    EXPECT_TRUE(IsRefused(move(target, {first.value("linkexam_key").toInteger(), 987654})));
    EXPECT_TRUE(IsRefused(move(devserver::kDemoManyExamsFolder, {first.value("linkexam_key").toInteger()})));
    EXPECT_TRUE(IsRefused(move(target, {})));
    // Finds the bench link exam of the same exam, or 0 when the bench has none.
    const qint64 sameExamInBench = [&] {
        for (const QJsonValue& v : LinkExamsOf(api, devserver::kDemoLinkExamBenchFolder)) {
            if (v.toObject().value("exam_key") == first.value("exam_key")) {
                return v.toObject().value("linkexam_key").toInteger();
            }
        }
        return qint64{0};
    }();
    ASSERT_GT(sameExamInBench, 0);
    // Refused because the bench already holds that exam through its own link exam.
    EXPECT_TRUE(IsRefused(move(devserver::kDemoLinkExamBenchFolder, {first.value("linkexam_key").toInteger()})));
    EXPECT_EQ(Snapshot(api, source) + Snapshot(api, target), before);

    const QJsonObject moved = move(target, {first.value("linkexam_key").toInteger()});
    ASSERT_TRUE(IsOk(moved)) << FailMsg(moved).toStdString();
    EXPECT_EQ(LinkExamsOf(api, source).size(), sourceList.size() - 1);
    EXPECT_EQ(LinkExamsOf(api, target).size(), targetCount + 1);

    // The rest of the pattern group follows, sent as the screen sends it:
    // form fields with the JSON content type. A JSON object is taken too.
    int rest = 0;
    for (const QJsonValue& v : LinkExamsOf(api, source)) {
        rest += v.toObject().value("pat_key").toInteger() == pattern;
    }
    ASSERT_GT(rest, 0);
    // Urlencoded form text, sent by RawJson with the JSON content type.
    const QByteArray form = "pPatKey=" + QByteArray::number(pattern) + "&pMoveClKey=" + QByteArray::number(target) +
                            "&pOrgClKey=" + QByteArray::number(source);
    const QJsonObject group = api.RawJson(kLinkExams + "moveLinkExamPatCateg.json", form);
    ASSERT_TRUE(IsOk(group)) << FailMsg(group).toStdString();
    // The target gains the first one moved plus the rest of the group.
    EXPECT_EQ(LinkExamsOf(api, target).size(), targetCount + 1 + rest);
    for (const QJsonValue& v : LinkExamsOf(api, source)) {
        EXPECT_NE(v.toObject().value("pat_key").toInteger(), pattern);
    }
    // Nothing of that pattern is left to move; an unknown folder is refused.
    EXPECT_TRUE(IsRefused(api.RawJson(kLinkExams + "moveLinkExamPatCateg.json", form)));
    // A JSON object body moves the whole group, first one included, back, so the source size
    // returns to where it began.
    const QJsonObject back = api.Json(kLinkExams + "moveLinkExamPatCateg.json",
                                      {{"pPatKey", pattern}, {"pMoveClKey", source}, {"pOrgClKey", target}});
    ASSERT_TRUE(IsOk(back)) << FailMsg(back).toStdString();
    EXPECT_EQ(LinkExamsOf(api, source).size(), sourceList.size());
    EXPECT_TRUE(IsRefused(api.RawJson(kLinkExams + "moveLinkExamPatCateg.json",
                                      "pPatKey=" + QByteArray::number(pattern) + "&pMoveClKey=987654&pOrgClKey=" +
                                          QByteArray::number(source))));
    // A missing origin folder and an empty destination are refused.
    EXPECT_TRUE(IsRefused(api.RawJson(kLinkExams + "moveLinkExamPatCateg.json", "pPatKey=1&pMoveClKey=")));
}

// Changing a link exam's pattern, editing it and deleting link exams or whole pattern groups must
// leave every pattern's leader slots naming only its own link exams.
TEST(LinkExamRoutes, ChangingThePatternDeletingAndEditingKeepLeadersTrue) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const qint64 folder = devserver::kDemoLinkExamFolder;
    const auto [pattern, leader] = PatternWithLeader(api);
    ASSERT_GT(leader, 0);
    // Takes the last summary pattern that differs from the leader's pattern.
    qint64 otherPattern = 0;
    for (const QJsonValue& v : SummariesOf(api, folder)) {
        if (v.toObject().value("pat_key").toInteger() != pattern) {
            otherPattern = v.toObject().value("pat_key").toInteger();
        }
    }
    ASSERT_GT(otherPattern, 0);
    const auto update = [&](qint64 pat, std::initializer_list<qint64> keys) {
        return api.Json(kLinkExams + "updateLinkExamPat.json",
                        {{"pat_key", pat}, {"linkexam_array", KeyObjects("linkexam_key", keys)}});
    };
    const QByteArray before = Snapshot(api, folder);
    // Refused: an unknown pattern, a list with one unknown link exam, and an empty list.
    EXPECT_TRUE(IsRefused(update(999999, {leader})));
    EXPECT_TRUE(IsRefused(update(otherPattern, {leader, 987654})));
    EXPECT_TRUE(IsRefused(update(otherPattern, {})));
    EXPECT_EQ(Snapshot(api, folder), before);

    // The leader goes to another pattern: its old pattern no longer names it.
    ASSERT_TRUE(IsOk(update(otherPattern, {leader})));
    EXPECT_TRUE(Keys(PatLinkExams(api, otherPattern), "linkexam_key").contains(leader));
    EXPECT_FALSE(Keys(PatLinkExams(api, pattern), "linkexam_key").contains(leader));
    EXPECT_FALSE(NamesLeader(Pattern(api, pattern), leader));

    // Editing: name, order and difficulty; an empty difficulty keeps it.
    const auto edit = [&](qint64 key, const QString& name, const QString& order, const QString& difficulty) {
        return api.Form(kLinkExams + "editLinkExam.json", {{"pLinkExamKey", N(key)},
                                                           {"pLinkExamName", name},
                                                           {"pBlockOrder", order},
                                                           {"pDifficulty", difficulty}});
    };
    const QJsonArray ofOther = PatLinkExams(api, otherPattern);
    const QJsonObject target = ofOther.at(0).toObject();
    const qint64 key = target.value("linkexam_key").toInteger();
    // Refused edits: a name of only spaces, an order that is not a number, a negative order, an
    // unknown difficulty d5, and a name with a control character.
    for (const auto& [name, order, difficulty] :
         {std::tuple<QString, QString, QString>{u"  "_s, u"1"_s, u""_s}, {u"제목"_s, u"x"_s, u""_s},
          {u"제목"_s, u"-1"_s, u""_s}, {u"제목"_s, u"1"_s, u"d5"_s}, {u"제\u0001목"_s, u"1"_s, u""_s}}) {
        EXPECT_TRUE(IsRefused(edit(key, name, order, difficulty))) << name.toStdString() << order.toStdString();
    }
    EXPECT_TRUE(IsRefused(edit(987654, u"제목"_s, u"1"_s, u""_s)));
    // Surrounding spaces are trimmed, so " 새 제목 " is stored as "새 제목"; the empty difficulty keeps
    // the old one.
    ASSERT_TRUE(IsOk(edit(key, u" 새 제목 "_s, u"7"_s, u""_s)));
    // Starts from the first entry, then takes the one with the edited key if present.
    QJsonObject edited = PatLinkExams(api, otherPattern).at(0).toObject();
    for (const QJsonValue& v : PatLinkExams(api, otherPattern)) {
        if (v.toObject().value("linkexam_key").toInteger() == key) {
            edited = v.toObject();
        }
    }
    EXPECT_EQ(edited.value("linkexam_name").toString(), u"새 제목"_s);
    EXPECT_EQ(edited.value("block_order").toInteger(), 7);
    EXPECT_EQ(edited.value("difficulty"), target.value("difficulty"));
    // Picks a difficulty different from the current one: d1 becomes d4, anything else becomes d1.
    const QString newDifficulty = target.value("difficulty").toString() == u"d1"_s ? u"d4"_s : u"d1"_s;
    ASSERT_TRUE(IsOk(edit(key, u"새 제목"_s, u"7"_s, newDifficulty)));
    for (const QJsonValue& v : PatLinkExams(api, otherPattern)) {
        if (v.toObject().value("linkexam_key").toInteger() == key) {
            EXPECT_EQ(v.toObject().value("difficulty").toString(), newDifficulty);
        }
    }

    // Deleting one link exam, then every link exam of a pattern in the folder.
    EXPECT_TRUE(IsRefused(api.Form(kLinkExams + "delLinkExam.json", {{"pLinkExamKey", u"987654"_s}})));
    // The deleted link exam is the former leader, now under otherPattern.
    ASSERT_TRUE(IsOk(api.Form(kLinkExams + "delLinkExam.json", {{"pLinkExamKey", N(leader)}})));
    EXPECT_FALSE(Keys(PatLinkExams(api, otherPattern), "linkexam_key").contains(leader));
    // Once deleted, its info lookup is refused.
    EXPECT_TRUE(IsRefused(api.Form(kLinkExams + "getLinkExamInfo.json", {{"pLinkExamKey", N(leader)}})));
    const int count = static_cast<int>(LinkExamsOf(api, folder).size());

    // Counts what is left of the original pattern in the folder, which the group delete must
    // remove.
    int ofPattern = 0;
    for (const QJsonValue& v : LinkExamsOf(api, folder)) {
        ofPattern += v.toObject().value("pat_key").toInteger() == pattern;
    }
    ASSERT_GT(ofPattern, 0);
    const auto deletePattern = [&](const QString& cl, const QString& pat) {
        return api.Form(kLinkExams + "deleteLinkExamPat.json", {{"pClKey", cl}, {"pPatKey", pat}});
    };
    // Refused: the exam folder is not a link-exam folder, and the pattern key is unknown.
    EXPECT_TRUE(IsRefused(deletePattern(N(devserver::kDemoManyExamsFolder), N(pattern))));
    EXPECT_TRUE(IsRefused(deletePattern(N(folder), u"999999"_s)));
    const QJsonObject deleted = deletePattern(N(folder), N(pattern));
    ASSERT_TRUE(IsOk(deleted)) << FailMsg(deleted).toStdString();
    EXPECT_EQ(LinkExamsOf(api, folder).size(), count - ofPattern);
    EXPECT_FALSE(Keys(SummariesOf(api, folder), "pat_key").contains(pattern));
    const QJsonObject emptied = Pattern(api, pattern);
    // Each slot must be empty or name a link exam the pattern still has, wherever it stands.
    for (int d = 1; d <= 4; ++d) {
        const qint64 left = emptied.value(u"d%1_linkexam_key"_s.arg(d)).toInteger();
        EXPECT_TRUE(left == 0 || Keys(PatLinkExams(api, pattern), "linkexam_key").contains(left)) << d;
    }
    // Nothing of the pattern is left in the folder, so a second delete is refused.
    EXPECT_TRUE(IsRefused(deletePattern(N(folder), N(pattern))));
}

// Info lookups give the exam behind a link exam, its tags and the exam sets and study books that
// use it.
TEST(LinkExamRoutes, InfoLookupsNameTheExamItsTagsAndWhereTheLinkExamIsUsed) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const QJsonArray list = LinkExamsOf(api, devserver::kDemoLinkExamFolder);
    // The demo exam sets and study book use the folder's first link exams.
    const QJsonObject first = list.at(0).toObject();
    const qint64 key = first.value("linkexam_key").toInteger();
    const qint64 exam = first.value("exam_key").toInteger();

    const QJsonObject info = api.Form(kLinkExams + "getLinkExamInfo.json", {{"pLinkExamKey", N(key)}});
    ASSERT_TRUE(IsOk(info)) << FailMsg(info).toStdString();
    EXPECT_EQ(info.value("value").toObject().value("exam_key").toInteger(), exam);
    // exam_type picks the option member to read, e.g. "obj" reads obj_option, which must hold the
    // default letter D.
    const QString type = info.value("value").toObject().value("exam_type").toString();
    const QString option = first.value(type + u"_option"_s).toString();
    EXPECT_EQ(option, u"D"_s) << type.toStdString();

    // Both keys are sent; the pair must belong together.
    const auto connect = [&](qint64 examKey, qint64 linkKey) {
        return api.Form(kLinkExams + "getHOLinkExamConnectInfo.json",
                        {{"pExamKey", N(examKey)}, {"pLinkExamKey", N(linkKey)}});
    };
    const QJsonObject connected = connect(exam, key);
    ASSERT_TRUE(IsOk(connected)) << FailMsg(connected).toStdString();
    const QJsonObject value = connected.value("value").toObject();
    // The tags are the exam's, as the exam info dialog gets them.
    EXPECT_EQ(value.value("examPartArray"),
              api.Form(kExamsBase + "getExamConnectInfo.json", {{"pExamKey", N(exam)}})
                  .value("value")
                  .toObject()
                  .value("partArray"));
    // The demo's exam sets and study books use this first link exam, so both lists are non-empty.
    const QJsonArray sets = value.value("examSetArray").toArray();
    const QJsonArray books = value.value("matchBookArray").toArray();
    ASSERT_FALSE(sets.isEmpty());
    ASSERT_FALSE(books.isEmpty());
    for (const char* member : {"examset_key", "examset_code", "examset_name"}) {
        EXPECT_TRUE(sets.at(0).toObject().contains(member)) << member;
    }
    for (const char* member : {"studybook_key", "studybook_code", "studybook_name"}) {
        EXPECT_TRUE(books.at(0).toObject().contains(member)) << member;
    }
    // A link exam used nowhere has empty lists.
    const QJsonObject last = list.at(list.size() - 1).toObject();
    // The folder's last link exam is taken as one that nothing uses.
    const QJsonObject unused = connect(last.value("exam_key").toInteger(), last.value("linkexam_key").toInteger());
    ASSERT_TRUE(IsOk(unused));
    EXPECT_TRUE(unused.value("value").toObject().value("examSetArray").toArray().isEmpty());

    // Refused: a pair whose exam key is not the link exam's, and a link exam key the demo lacks.
    EXPECT_TRUE(IsRefused(connect(exam + 1, key)));
    EXPECT_TRUE(IsRefused(connect(exam, 987654)));
    // Key 0 is refused by the info lookup.
    EXPECT_TRUE(IsRefused(api.Form(kLinkExams + "getLinkExamInfo.json", {{"pLinkExamKey", u"0"_s}})));
    EXPECT_TRUE(IsRefused(api.Form(kLinkExams + "getHOPatLinkExamList.json", {{"pPatKey", u"999999"_s}})));
}

TEST(LinkExamRoutes, PlacedLinkExamsAndPatternsOutliveARestart) {
    // Removed when the test ends; both harnesses share it as their data directory.
    QTemporaryDir temp;
    // Applied to each harness's options, pointing storage at the temporary directory.
    const auto options = [&](devserver::DevServerOptions& o) { o.dataDir = temp.path().toStdString(); };
    qint64 placedKey = 0;
    qint64 patternKey = 0;
    {
        TDevServerHarness harness(options);
        TApiCaller api(harness);
        const QJsonArray except = ExceptList(api, devserver::kDemoManyExamsFolder, devserver::kDemoLinkExamFolder);
        // A new pattern in the demo unit, so after the restart its only link exam is the one
        // placed below.
        const QJsonObject created = api.Form(kPatterns + "createPat.json",
                                             {{"pPatName", u"재시작 유형"_s},
                                              {"pMunitKey", N(devserver::kDemoPatternMunit)},
                                              {"pSunitKey", N(devserver::kDemoPatternSunit)},
                                              {"pPunitKey", N(devserver::kDemoPatternPunit)},
                                              {"pPatType", u"adv"_s}});
        ASSERT_TRUE(IsOk(created)) << FailMsg(created).toStdString();
        patternKey = created.value("value").toObject().value("patKey").toInteger();
        const QJsonObject placed = api.Json(
            kLinkExams + "addHOLinkExam.json",
            {{"user_key", devserver::kDemoUserKey}, {"cl_key", devserver::kDemoLinkExamFolder}, {"pat_key", patternKey},
             {"exam_array", KeyObjects("exam_key", {except.at(0).toObject().value("exam_key").toInteger()})}});
        ASSERT_TRUE(IsOk(placed)) << FailMsg(placed).toStdString();
        // The placed link exam's key, remembered to look for after the restart.
        placedKey = Values(placed).at(0).toObject().value("linkexam_key").toInteger();
    }
    // A second harness on the same data directory reads back what the first one stored.
    TDevServerHarness again(options);
    TApiCaller api(again);
    // The new pattern has exactly the one placed link exam.
    EXPECT_EQ(Keys(PatLinkExams(api, patternKey), "linkexam_key"), QList<qint64>{placedKey});
    EXPECT_TRUE(Keys(LinkExamsOf(api, devserver::kDemoLinkExamFolder), "linkexam_key").contains(placedKey));
    // The demo was not added a second time.
    EXPECT_EQ(LinkExamsOf(api, devserver::kDemoLinkExamBenchFolder).size(), devserver::kDemoLinkExamBenchCount);
}

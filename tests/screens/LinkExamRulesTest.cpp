#include "screens/linkexams/LinkExamRules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(LinkExamRules, SearchTextNamesAnExamKeyOrALinkExamCode) {
    struct Case {
        QString typed;
        QString codes;
        qint32 examKey;
    } cases[] = {
        {u" 1 2\t3 \r\n"_s, u""_s, 123},
        {u"n00123"_s, u"00123"_s, 0},    // leading zeros stay
        {u" N 0012 "_s, u"0012"_s, 0},
        {u"n12ab"_s, u"12AB"_s, 0},       // the code is upper-cased
        {u"abc"_s, u""_s, 0},             // neither a key nor a code
        {u"12a"_s, u""_s, 0},
    };
    for (const Case& c : cases) {
        const TLinkExamSearch search = ReadLinkExamSearch(c.typed);
        EXPECT_EQ(search.linkExamCodes, c.codes) << c.typed.toStdString();
        EXPECT_EQ(search.examKey, c.examKey) << c.typed.toStdString();
    }
}

TEST(LinkExamRules, AnswerTypesCountOnceButFilterForEveryOfferedType) {
    struct Case {
        const char* obj;
        const char* sbj;
        const char* des;
        std::vector<int> counted;
        std::vector<int> passes;
        const char* shown;
    } cases[] = {
        {"D", "Y", "Y", {1}, {1, 2, 3}, "obj"},
        {"N", "Y", "D", {2}, {2, 3}, "des"},
        {"N", "N", "Y", {3}, {3}, "des"},
        {"Y", "D", "N", {1}, {1, 2}, "sbj"},
        {"N", "N", "N", {}, {}, ""},
    };
    for (const Case& c : cases) {
        TLinkExamInfo linkExam;
        linkExam.obj_option = c.obj;
        linkExam.sbj_option = c.sbj;
        linkExam.des_option = c.des;
        EXPECT_EQ(LinkExamCountPanels(linkExam), c.counted) << c.obj << c.sbj << c.des;
        EXPECT_EQ(LinkExamFilterPanels(linkExam), c.passes) << c.obj << c.sbj << c.des;
        EXPECT_EQ(LinkExamAnswerType(linkExam), c.shown) << c.obj << c.sbj << c.des;
    }
    TLinkExamInfo odd;
    odd.difficulty = u"d5"_s;
    EXPECT_TRUE(LinkExamDifficultyPanels(odd).empty());
    odd.difficulty = u"d4"_s;
    EXPECT_EQ(LinkExamDifficultyPanels(odd), std::vector<int>{4});
}

namespace {
// Cards 100 × 50 in a box of three columns (3 × 110 = 330).
struct TPlaced {
    int left;
    int top;
    int titleTop;  // -1: no title bar before the card
};
std::vector<TPlaced> PlaceAll(TLinkExamPlacement& placement, const std::vector<QString>& patterns) {
    std::vector<TPlaced> placed;
    placement.Reset();
    qint32 key = 0;
    for (const QString& name : patterns) {
        const TLinkExamPlacement::TPlace place = placement.Place(++key, name);
        placed.push_back({place.left, place.top, place.title ? place.title->top : -1});
    }
    return placed;
}
bool operator==(const TPlaced& a, const TPlaced& b) {
    return a.left == b.left && a.top == b.top && a.titleTop == b.titleTop;
}
void PrintTo(const TPlaced& p, std::ostream* out) { *out << "(" << p.left << "," << p.top << "," << p.titleTop << ")"; }
} // namespace

TEST(LinkExamRules, CardsFlowInRowsUnderOneTitleBarPerPattern) {
    TLinkExamPlacement placement(340, 100, 50);
    ASSERT_EQ(placement.columns(), 3);
    const std::vector<TPlaced> placed = PlaceAll(placement, {u"A"_s, u"A"_s, u"A"_s, u"A"_s, u"B"_s, u"B"_s, u"B"_s, u"C"_s});
    const std::vector<TPlaced> expected = {
        {10, 43, 10},  {120, 43, -1}, {230, 43, -1},  // A fills its first row
        {10, 103, -1},                                  // and starts a second
        {10, 196, 163},                                 // B: the open row is closed first
        {120, 196, -1}, {230, 196, -1},                 // B ends in the last column
        {10, 289, 256},                                 // C: nothing left to close
    };
    EXPECT_EQ(placed, expected);
    EXPECT_EQ(placement.contentHeight(), 289 + 50);

    // A new page starts from the top again.
    EXPECT_EQ(PlaceAll(placement, {u"C"_s}), (std::vector<TPlaced>{{10, 43, 10}}));
}

TEST(LinkExamRules, NarrowBoxesAndNamelessPatternsKeepCardsApart) {
    // A box narrower than a card still holds one column; cards do not overlap.
    TLinkExamPlacement narrow(80, 100, 50);
    EXPECT_EQ(PlaceAll(narrow, {u"A"_s, u"A"_s, u"B"_s}),
              (std::vector<TPlaced>{{10, 43, 10}, {10, 103, -1}, {10, 196, 163}}));
    // A pattern without a name still opens its group with a title bar.
    TLinkExamPlacement wide(340, 100, 50);
    EXPECT_EQ(PlaceAll(wide, {QString(), QString(), u"B"_s}),
              (std::vector<TPlaced>{{10, 43, 10}, {120, 43, -1}, {10, 136, 103}}));
}

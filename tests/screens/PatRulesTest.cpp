// The rules of the pattern screen that need no widgets: leaders, the link
// exam cart of a pattern, typed orders, where patterns can be added and the
// request bodies.

#include "screens/linkexams/PatRules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Tests the widget-free rules of PatRules.h with plain records; LinkExam and Unit build only the
// fields those rules read. The tests cover merging a cart into the four leaders and their form
// body, which leader a card shows, the one-per-difficulty cart, parsing typed orders, cycling
// pattern types, where patterns may be added, the unit dialog modes, and the exact text of request
// bodies. Field order and percent encoding are compared character for character.
std::unique_ptr<TLinkExamInfo> LinkExam(qint32 key, const char* difficulty) {
    auto linkExam = std::make_unique<TLinkExamInfo>();
    linkExam->linkexam_key = key;
    linkExam->difficulty = QString::fromLatin1(difficulty);
    return linkExam;
}

// depth defaults to 2. Only the root case and the dialog-mode cases pass another depth.
TCategoryInfo Unit(qint32 clKey, qint32 munit, qint32 sunit, qint32 punit, qint32 depth = 2) {
    TCategoryInfo unit;
    unit.cl_key = clKey;
    unit.munit_key = munit;
    unit.sunit_key = sunit;
    unit.punit_key = punit;
    unit.depth = depth;
    return unit;
}

} // namespace

TEST(PatRulesTest, CartLinkExamsReplaceOnlyTheLeadersOfTheirDifficulties) {
    TOwnedList<TLinkExamInfo> cart;
    cart.push_back(LinkExam(901, "d1"));
    cart.push_back(LinkExam(904, "d4"));
    // Each cart entry replaces the leader of its own difficulty: d1 puts 901 over 11 and d4 puts
    // 904 over 0, while d2 and d3 keep 12 and 13. The merged leaders then go into the body in d1
    // to d4 order after the pattern key.
    EXPECT_EQ(LeadersWithCart({11, 12, 13, 0}, cart), (TLeaders{901, 12, 13, 904}));
    EXPECT_EQ(LeaderParams(7, LeadersWithCart({11, 12, 13, 0}, cart)),
              u"pPatKey=7&pD1LinkExamKey=901&pD2LinkExamKey=12&pD3LinkExamKey=13&pD4LinkExamKey=904"_s);

    // The card shows the leader of the lowest difficulty that has one.
    struct TCase {
        TLeaders leaders;
        int shown;
    } const cases[] = {{{0, 0, 0, 0}, 0}, {{0, 22, 0, 44}, 2}, {{0, 0, 0, 44}, 4}, {{11, 22, 33, 44}, 1}};
    for (const TCase& c : cases) {
        EXPECT_EQ(FirstLeaderDifficulty(c.leaders), c.shown);
    }
}

TEST(PatRulesTest, TheLinkExamCartHoldsOnePerDifficulty) {
    TOwnedList<TLinkExamInfo> cart;
    cart.push_back(LinkExam(1, "d3"));
    cart.push_back(LinkExam(2, "d1"));
    // A d3 already in the cart refuses another d3 with a message that names the difficulty.
    EXPECT_EQ(LinkExamCartRefusal(cart, *LinkExam(3, "d3")), u"난이도 : d3 인 문제가 이미 카트에 있습니다."_s);
    EXPECT_TRUE(LinkExamCartRefusal(cart, *LinkExam(4, "d2")).isEmpty());
    // An empty cart never refuses.
    EXPECT_TRUE(LinkExamCartRefusal({}, *LinkExam(5, "d1")).isEmpty());
}

TEST(PatRulesTest, TypedOrdersAndTypes) {
    struct TCase {
        QString typed;
        std::optional<qint32> order;
    } const cases[] = {{u"12"_s, 12}, {u" 3 "_s, 3}, {u"-2"_s, -2}, {u""_s, std::nullopt}, {u"1.5"_s, std::nullopt},
                       {u"셋"_s, std::nullopt}, {u"99999999999"_s, std::nullopt}};
    for (const TCase& c : cases) {
        EXPECT_EQ(ParseOrder(c.typed), c.order) << c.typed.toStdString();
    }
    // base moves to app, adv to other, and other wraps back to base. An unrecognised type such as
    // "-" also yields base.
    EXPECT_EQ(NextPatType(u"base"_s), u"app"_s);
    EXPECT_EQ(NextPatType(u"adv"_s), u"other"_s);
    EXPECT_EQ(NextPatType(u"other"_s), u"base"_s);
    EXPECT_EQ(NextPatType(u"-"_s), u"base"_s);
}

TEST(PatRulesTest, WherePatternsCanBeAdded) {
    const TCategoryInfo root = Unit(0, 0, 0, 0, 0);
    const TCategoryInfo major = Unit(5, 0, 0, 0);
    // A negative minor unit key under a set major unit gets its own refusal, separate from the
    // major unit refusal.
    const TCategoryInfo broken = Unit(6, 3, -1, 0);
    const TCategoryInfo minor = Unit(7, 3, 4, 0);
    // A null category and the root (cl_key 0, depth 0) get the same select-a-category refusal.
    EXPECT_EQ(AddPatRefusal(nullptr), u"유형을 추가할 카테고리를 선택하세요."_s);
    EXPECT_EQ(AddPatRefusal(&root), u"유형을 추가할 카테고리를 선택하세요."_s);
    EXPECT_EQ(AddPatRefusal(&major), u"대단원 에는 유형을 추가할수 없습니다."_s);
    EXPECT_EQ(AddPatRefusal(&broken), u"소단원 키값이 이상합니다."_s);
    EXPECT_TRUE(AddPatRefusal(&minor).isEmpty());

    // The mode follows the record's keys, not only its depth. With munit 0 it is add_unit_categ;
    // with munit and sunit set it is add_unit_more_categ. Renaming splits the same way.
    EXPECT_EQ(UnitAddMode(Unit(5, 0, 0, 0, 3)), u"add_unit_categ"_s);
    EXPECT_EQ(UnitAddMode(Unit(5, 3, 4, 0, 4)), u"add_unit_more_categ"_s);
    EXPECT_EQ(UnitRenameMode(major), u"edit_unit_categ"_s);
    EXPECT_EQ(UnitRenameMode(minor), u"edit_unit_more_categ"_s);
}

TEST(PatRulesTest, RequestBodies) {
    TPatInfo pat;
    pat.pat_key = 31;
    pat.pat_name = u"분수 비교"_s;
    pat.pat_type = u"base"_s;
    pat.status = u"use"_s;
    pat.block_order = 4;
    // The update and the deletion send their fields in different orders.
    EXPECT_EQ(UpdatePatParams(pat, u"새 이름"_s, u"adv"_s, 9),
              u"pPatKey=31&pPatName=%EC%83%88+%EC%9D%B4%EB%A6%84&pPatType=adv&pStatus=use&pBlockOrder=9"_s);
    EXPECT_EQ(DeletePatParams(pat),
              u"pPatKey=31&pPatName=%EB%B6%84%EC%88%98+%EB%B9%84%EA%B5%90&pBlockOrder=4&pPatType=base&pStatus=deleted"_s);
    // punit 0 is still sent, and cl_key is not part of the list request.
    EXPECT_EQ(PatListParams(Unit(7, 3, 4, 0)), u"pMunitKey=3&pSunitKey=4&pPunitKey=0"_s);
    // The move body is JSON with the three unit keys first, followed by pat_list in the order the
    // keys were given.
    EXPECT_EQ(MovePatBody(Unit(7, 3, 4, 9), {31, 32}),
              uR"({"munit_key":3,"sunit_key":4,"punit_key":9,"pat_list":[{"pat_key":31},{"pat_key":32}]})"_s);
    EXPECT_EQ(UnitDialogParams(u"h1"_s, u"2022"_s, u"all"_s), u"grade_id=h1&revise_id=2022&semester_id=all"_s);
}

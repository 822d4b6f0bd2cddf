/*
 * Unit tests for the helpers behind the screens' lists. They cover page counts and the cards on a
 * page, the page bar's buttons and arrows, and which page survives a refilter under each list's
 * rule. They also cover rounding of a progress percent, where a card slot lands in a grid, a
 * filter row's selection rules, and the cart's copies, click decisions and slot moves. Each case
 * table pairs inputs with the expected result and prints the inputs when a check fails. The cases
 * expect 50 cards to a page by default; TPaging changes the size, buttons, bar threshold and
 * refilter rule.
 */
#include "screens/common/Cart.h"
#include "screens/common/FilterRow.h"
#include "screens/common/Paging.h"

#include <gtest/gtest.h>

#include <numeric>

// For example, 51 cards give 2 pages, with 50 on page 1 and 1 on page 2. Zero cards give zero
// pages, and page 1 of them holds none.
TEST(Paging, CardsAndPages) {
    struct Case {
        int cards, page;
        int pageCount, onPage;
    } cases[] = {{0, 1, 0, 0}, {1, 1, 1, 1}, {50, 1, 1, 50}, {51, 1, 2, 50}, {51, 2, 2, 1},
                 {100, 2, 2, 50}, {120, 1, 3, 50}, {120, 3, 3, 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(PageCount(c.cards), c.pageCount) << c.cards;
        EXPECT_EQ(CardsOnPage(c.cards, c.page), c.onPage) << c.cards << " p" << c.page;
    }
    // A page above 1 survives a refiltering only while its 50 places are filled.
    EXPECT_EQ(PageAfterRefilter(3, 110), 1);
    // Page 3 holds cards 101 to 150: 150 kept cards keep it, while 149 or 110 send the list back
    // to page 1.
    EXPECT_EQ(PageAfterRefilter(3, 150), 3);
    EXPECT_EQ(PageAfterRefilter(3, 149), 1);
    EXPECT_EQ(PageAfterRefilter(1, 0), 1);
}

TEST(Paging, PageBar) {
    struct Case {
        const char* name;
        int cards, page;
        bool visible;
        int first, buttons;
        bool prev, next;
    } cases[] = {
        {"no cards", 0, 1, false, 1, 0, false, false},
        {"one page", 50, 1, false, 1, 0, false, false},
        {"two pages, first", 51, 1, true, 1, 2, false, true},
        {"two pages, last", 51, 2, true, 1, 2, true, false},
        {"nine pages", 450, 7, true, 1, 9, true, true},
        {"25 pages, page 12", 1250, 12, true, 8, 10, true, true},
        {"25 pages, page 24", 1250, 24, true, 20, 6, true, true},
        {"25 pages, page 25", 1250, 25, true, 21, 5, true, false},
        {"10 pages, page 3", 500, 3, true, 1, 10, true, true},
    };
    // With ten or fewer pages, every page gets a button from 1. With 25 pages the bar starts four
    // pages before the current one and runs to ten buttons or the last page: page 12 starts at 8
    // with 10 buttons, page 24 at 20 with 6, page 25 at 21 with 5.
    for (const Case& c : cases) {
        const TPageBarState bar = PageBar(c.cards, c.page);
        EXPECT_EQ(bar.visible, c.visible) << c.name;
        EXPECT_EQ(bar.buttonCount, c.buttons) << c.name;
        // The first page and the arrows are checked only when the bar is shown.
        if (c.visible) {
            EXPECT_EQ(bar.firstButtonPage, c.first) << c.name;
            EXPECT_EQ(bar.prevEnabled, c.prev) << c.name;
            EXPECT_EQ(bar.nextEnabled, c.next) << c.name;
        }
    }
}

// The report list shows its bar from one full page up: exactly one page of
// cards has a bar of one button with both arrows greyed.
TEST(Paging, ABarFromOneFullPage) {
    TPaging fromFull;
    fromFull.barFromFullPage = true;
    struct Case {
        int cards;
        bool visible;
        int buttons;
        bool next;
    } cases[] = {{0, false, 0, false}, {49, false, 0, false}, {50, true, 1, false}, {51, true, 2, true}};
    for (const Case& c : cases) {
        // Only page 1 is asked for, so the previous arrow is always greyed.
        const TPageBarState bar = PageBar(c.cards, 1, fromFull);
        EXPECT_EQ(bar.visible, c.visible) << c.cards;
        EXPECT_EQ(bar.buttonCount, c.buttons) << c.cards;
        EXPECT_FALSE(bar.prevEnabled) << c.cards;
        EXPECT_EQ(bar.nextEnabled, c.next) << c.cards;
    }
}

// Each screen keeps its own page after a filter change: the exam screen while
// the page is full, the placement screen while the page exists, the link
// exam and pattern screens never.
TEST(Paging, PageAfterAFilterChangeFollowsTheListsRule) {
    struct Case {
        TPageAfterFilter rule;
        int page, kept, expected;
    } cases[] = {
        {TPageAfterFilter::KeepWhileFull, 3, 120, 1},   {TPageAfterFilter::KeepWhileFull, 3, 150, 3},
        {TPageAfterFilter::KeepWhileExists, 3, 120, 3}, {TPageAfterFilter::KeepWhileExists, 3, 101, 3},
        {TPageAfterFilter::KeepWhileExists, 3, 100, 1}, {TPageAfterFilter::KeepWhileExists, 3, 60, 1},
        {TPageAfterFilter::KeepWhileExists, 2, 0, 1},   {TPageAfterFilter::First, 3, 500, 1},
        {TPageAfterFilter::First, 1, 0, 1},
    };
    // With page 3, KeepWhileExists keeps it from 101 kept cards, the first on that page, while
    // KeepWhileFull needs all 150.
    for (const Case& c : cases) {
        TPaging paging;
        paging.afterFilter = c.rule;
        EXPECT_EQ(PageAfterRefilter(c.page, c.kept, paging), c.expected)
            << static_cast<int>(c.rule) << " page " << c.page << " kept " << c.kept;
    }
}

// Five buttons: page 1 first while there are fewer than five pages or the
// current page is below 3, otherwise the current page less 2.
TEST(Paging, AFiveButtonBar) {
    TPaging five;
    five.buttons = 5;
    five.pagesBeforeCurrent = 2;
    struct Case {
        int cards, page, first, buttons;
    } cases[] = {{200, 4, 1, 4}, {500, 2, 1, 5}, {500, 3, 1, 5}, {500, 6, 4, 5}, {500, 10, 8, 3}};
    // 500 cards make 10 pages: page 6 starts the bar at 4, and page 10 at 8 with only 3 buttons
    // left. 200 cards make 4 pages, so four buttons from 1.
    for (const Case& c : cases) {
        const TPageBarState bar = PageBar(c.cards, c.page, five);
        EXPECT_EQ(bar.firstButtonPage, c.first) << c.cards << " p" << c.page;
        EXPECT_EQ(bar.buttonCount, c.buttons) << c.cards << " p" << c.page;
    }
}

// The production screen's rows go a hundred to a page.
TEST(Paging, APageSizeOfItsOwn) {
    // Page size 100 with the standard button count. With it, 201 rows fill two pages and leave one
    // on page 3.
    const TPaging hundred{100, kPageButtons, true};
    struct Case {
        int rows, page;
        int pageCount, onPage;
    } cases[] = {{150, 1, 2, 100}, {150, 2, 2, 50}, {100, 1, 1, 100}, {201, 3, 3, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(PageCount(c.rows, hundred), c.pageCount) << c.rows;
        EXPECT_EQ(CardsOnPage(c.rows, c.page, hundred), c.onPage) << c.rows << " p" << c.page;
    }
    // Page 2 starts at zero-based index 100.
    EXPECT_EQ(FirstIndexOfPage(2, hundred), 100);
    // Page 2 needs all 200 of its places filled here, so 199 kept rows send the list back to page
    // 1.
    EXPECT_EQ(PageAfterRefilter(2, 199, hundred), 1);
    EXPECT_FALSE(PageBar(100, 1, hundred).visible);
    const TPageBarState bar = PageBar(150, 2, hundred);
    EXPECT_TRUE(bar.visible);
    EXPECT_EQ(bar.pageCount, 2);
    EXPECT_TRUE(bar.prevEnabled);
    EXPECT_FALSE(bar.nextEnabled);
}

TEST(Paging, ProgressPercentRoundsHalvesToEven) {
    // Halves round to even: 12.5 goes down to 12, 37.5 up to 38 and 62.5 down to 62, while 2 of 3,
    // 66.67, rounds to 67.
    EXPECT_EQ(ProgressPercent(1, 8), 12);  // 12.5
    EXPECT_EQ(ProgressPercent(3, 8), 38);  // 37.5
    EXPECT_EQ(ProgressPercent(5, 8), 62);  // 62.5
    EXPECT_EQ(ProgressPercent(2, 3), 67);
    EXPECT_EQ(ProgressPercent(50, 50), 100);
}

TEST(Paging, SlotPositions) {
    // Three 330-wide cards fit in 1050 pixels (3 × 340 = 1020).
    EXPECT_EQ(SlotPosition(0, 1050, 330, 320).left, 10);
    // Slots are 340 apart, starting 10 in, so slot 2 sits at 10 + 2 × 340 = 690.
    EXPECT_EQ(SlotPosition(2, 1050, 330, 320).left, 690);
    EXPECT_EQ(SlotPosition(3, 1050, 330, 320).left, 10);
    // Slot 3 wraps to the second row, at top 340.
    EXPECT_EQ(SlotPosition(3, 1050, 330, 320).top, 340);
    // A narrow area still shows one column.
    EXPECT_EQ(SlotPosition(1, 100, 330, 320).top, 340);
}

TEST(FilterRow, SelectionRules) {
    // Panel 0 is 'all' and starts selected; a panel with count 0 cannot be picked.
    TFilterRow row(5);
    for (int i = 0; i < 5; ++i) {
        row.SetCount(i, i == 3 ? 0 : 10);
    }
    EXPECT_TRUE(row.isSelected(0));
    EXPECT_FALSE(row.Click(3));  // count 0: ignored
    EXPECT_TRUE(row.isSelected(0));

    EXPECT_TRUE(row.Click(1));
    EXPECT_FALSE(row.isSelected(0));
    EXPECT_TRUE(row.Click(2));
    EXPECT_TRUE(row.isSelected(1) && row.isSelected(2));
    // Passes is true when any of the item's values is a selected panel.
    EXPECT_TRUE(row.Passes({2}));
    EXPECT_FALSE(row.Passes({4}));
    EXPECT_TRUE(row.Passes({4, 1}));

    row.Click(1);
    EXPECT_FALSE(row.isSelected(0));
    row.Click(2);  // the last typed panel deselected: "all" comes back
    EXPECT_TRUE(row.isSelected(0));
    EXPECT_TRUE(row.Passes({}));

    // Clicking 'all' clears the typed panels and selects itself.
    row.Click(4);
    row.Click(0);
    EXPECT_TRUE(row.isSelected(0));
    EXPECT_FALSE(row.isSelected(4));
}

TEST(Cart, CopiesKeysAndClicks) {
    // The cart keys items by exam_key, so a second Add of the same key is ignored. It stores
    // copies made by CopyExamInfo, which do not carry the frame pointer.
    TCart<TExamInfo> cart([](const TExamInfo& e) { return e.exam_key; }, CopyExamInfo);
    TExamInfo exam;
    exam.exam_key = 7;
    // A non-null frame pointer, there only to show that the copy drops it.
    exam.exam_frame = reinterpret_cast<TFrameExam*>(0x10);
    cart.Add(exam);
    cart.Add(exam);
    ASSERT_EQ(cart.size(), 1);
    EXPECT_EQ(cart.items()[0]->exam_frame, nullptr);
    exam.exam_key = 8;
    cart.Add(exam);
    cart.Remove(7);
    EXPECT_FALSE(cart.contains(7));
    EXPECT_TRUE(cart.contains(8));

    using C = TCartClick;
    struct Case {
        TCartClickInput in;
        TCartClick out;
    } cases[] = {
        {{true, false, false, false, false, -1}, C::Remove},
        {{false, true, false, false, false, -1}, C::RefuseMixed},
        {{false, false, false, true, true, 3}, C::RefuseMixed},
        {{false, true, true, false, false, -1}, C::AddOne},
        {{false, false, false, false, true, 3}, C::AddRange},
        {{false, false, false, false, true, -1}, C::AddOne},
    };
    // The first flag set alone gives Remove. With only the fifth flag set, the last number
    // decides: 3 gives AddRange and -1 gives AddOne.
    for (const Case& c : cases) {
        EXPECT_EQ(DecideCartClick(c.in), c.out);
    }
}

TEST(Cart, MoveSlotInsertsAndShifts) {
    // The slots start as 0 to 9.
    std::vector<int> slots(10);
    std::iota(slots.begin(), slots.end(), 0);
    MoveSlot(slots, 7, 2);  // slots 2..6 move to 3..7
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 7, 2, 3, 4, 5, 6, 8, 9}));
    std::iota(slots.begin(), slots.end(), 0);
    // Moving slot 2 to 7 pulls slots 3 to 7 back one place each.
    MoveSlot(slots, 2, 7);
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 2, 8, 9}));
    // A move onto itself and a move past the end both leave the order unchanged.
    MoveSlot(slots, 3, 3);
    MoveSlot(slots, 3, 99);
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 2, 8, 9}));
}

#include "screens/common/CardList.h"
#include "screens/common/CardListWidgets.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct TItem {
    qint32 key = 0;
    bool local = false;
};

// A list of n items keyed 1 ... n; items whose key is in locals exist only
// on this computer.
TCardList<TItem> ListOf(int n, std::vector<qint32> locals = {}) {
    TCardList<TItem> list([](const TItem& item) { return item.key; },
                          [](const TItem& item) { return std::make_unique<TItem>(item); });
    for (qint32 key = 1; key <= n; ++key) {
        list.Append(std::make_unique<TItem>(TItem{key, std::find(locals.begin(), locals.end(), key) != locals.end()}));
    }
    list.Filter({});
    return list;
}

std::vector<qint32> CartKeys(const TCardList<TItem>& list) {
    std::vector<qint32> keys;
    for (const auto& item : list.cart().items()) {
        keys.push_back(item->key);
    }
    return keys;
}

std::vector<qint32> PageKeys(const TCardList<TItem>& list) {
    std::vector<qint32> keys;
    for (int slot = 0; slot < list.cardsOnPage(); ++slot) {
        keys.push_back(list.OnPage(slot)->key);
    }
    return keys;
}

} // namespace

TEST(CardList, SelectMarkClicksFillTheCart) {
    struct Click {
        int slot;
        bool shift;
    };
    struct Case {
        const char* name;
        bool shiftRanges;
        std::vector<Click> clicks;
        std::vector<qint32> cart;
    } cases[] = {
        {"single clicks add in click order", true, {{4, false}, {1, false}}, {5, 2}},
        {"a second click takes it out", true, {{4, false}, {1, false}, {4, false}}, {2}},
        {"shift adds the range after the single click", true, {{2, false}, {5, true}}, {3, 4, 5, 6}},
        {"backwards, and again from the same first card", true, {{5, false}, {3, true}, {7, true}}, {6, 4, 5, 7, 8}},
        {"shift without a single click adds one", true, {{3, true}}, {4}},
        {"without ranges shift adds one", false, {{2, false}, {5, true}}, {3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCardList<TItem> list = ListOf(10);
        list.SetCartRules({}, c.shiftRanges);
        for (const Click& click : c.clicks) {
            list.ClickSelectMark(click.slot, click.shift);
        }
        EXPECT_EQ(CartKeys(list), c.cart);
    }
}

TEST(CardList, LocalAndServerRecordsStayApart) {
    TCardList<TItem> list = ListOf(6, {3, 6});
    list.SetCartRules([](const TItem& item) { return item.local; }, true, u"섞을 수 없습니다."_s);
    EXPECT_EQ(list.ClickSelectMark(5, false), TCartClick::AddOne);
    EXPECT_TRUE(list.cartIsLocal());
    TCardList<TItem>::TCartAdd refused;
    EXPECT_EQ(list.ClickSelectMark(0, false, &refused), TCartClick::RefuseMixed);
    EXPECT_EQ(refused.texts, QStringList{u"섞을 수 없습니다."_s});
    EXPECT_EQ(CartKeys(list), std::vector<qint32>{6});
    // Once the cart is empty again the next record decides its kind.
    list.ClickSelectMark(5, false);
    EXPECT_EQ(list.ClickSelectMark(0, false), TCartClick::AddOne);
    EXPECT_FALSE(list.cartIsLocal());
    // The clicked card is checked, and so is every card of a range.
    EXPECT_EQ(list.ClickSelectMark(5, true), TCartClick::RefuseMixed);
    TCardList<TItem>::TCartAdd range;
    EXPECT_EQ(list.ClickSelectMark(3, true, &range), TCartClick::AddRange);
    EXPECT_EQ(CartKeys(list), (std::vector<qint32>{1, 2, 4}));
    EXPECT_EQ(range.added, 2);
    EXPECT_EQ(range.refused, 1);
    EXPECT_EQ(range.texts, QStringList{u"섞을 수 없습니다."_s});
}

// A click, a Shift range and every card of the page (Ctrl+A) apply the same
// rules record by record, each against the cart as it has grown: the kinds
// apart first, then the screen's own rule; each refusal's text comes once.
TEST(CardList, EveryWayIntoTheCartAppliesTheRulesRecordByRecord) {
    const QString mixed = u"섞을 수 없습니다."_s;
    const QString ownRule = u"5의 배수는 담을 수 없습니다."_s;
    const QString full = u"네 개까지만 담습니다."_s;
    struct Case {
        const char* name;
        std::vector<qint32> before;  // keys clicked singly first
        bool page;                   // Ctrl+A; otherwise a Shift range
        int from, to;                // the range's slots: a single click, then a Shift-click
        std::vector<qint32> cart;
        int added;
        QStringList texts;
    } cases[] = {
        {"a page of server and local records", {}, true, 0, 0, {1, 2, 4, 6}, 4, {mixed, ownRule, full}},
        {"a page after a local record", {3}, true, 0, 0, {3, 7, 8}, 2, {mixed}},
        {"a page with nothing left to take", {1, 2, 4, 6}, true, 0, 0, {1, 2, 4, 6}, 0, {mixed, ownRule, full}},
        {"a range over both kinds", {}, false, 0, 9, {1, 2, 4, 6}, 3, {mixed, ownRule, full}},
        {"a range backwards", {}, false, 8, 3, {9, 4, 6}, 2, {ownRule, mixed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys 3, 7 and 8 are local; the screen refuses 5 and 10, and
        // anything once the cart holds four.
        TCardList<TItem> list = ListOf(10, {3, 7, 8});
        list.SetCartRules([](const TItem& item) { return item.local; }, true, mixed,
                          [&](const TItem& item, const TOwnedList<TItem>& cart) {
                              return item.key % 5 == 0 ? ownRule : cart.size() >= 4 ? full : QString();
                          });
        for (const qint32 key : c.before) {
            ASSERT_EQ(list.ClickSelectMark(key - 1, false), TCartClick::AddOne);
        }
        TCardList<TItem>::TCartAdd outcome;
        if (c.page) {
            outcome = list.AddSlots(0, list.cardsOnPage() - 1);
        } else {
            ASSERT_EQ(list.ClickSelectMark(c.from, false), TCartClick::AddOne);
            ASSERT_EQ(list.ClickSelectMark(c.to, true, &outcome), TCartClick::AddRange);
        }
        EXPECT_EQ(CartKeys(list), c.cart);
        EXPECT_EQ(outcome.added, c.added);
        EXPECT_EQ(outcome.texts, c.texts);
    }
}

TEST(CardList, ReorderingWorksOnTheCurrentPage) {
    TCardList<TItem> list = ListOf(60);
    list.SetPage(2);
    ASSERT_EQ(PageKeys(list), (std::vector<qint32>{51, 52, 53, 54, 55, 56, 57, 58, 59, 60}));
    list.MoveOnPage(7, 2);
    EXPECT_EQ(PageKeys(list), (std::vector<qint32>{51, 52, 58, 53, 54, 55, 56, 57, 59, 60}));
    list.MoveOnPage(2, 7);
    EXPECT_EQ(PageKeys(list), (std::vector<qint32>{51, 52, 53, 54, 55, 56, 57, 58, 59, 60}));
    list.SwapOnPage(0, 9);
    EXPECT_EQ(PageKeys(list), (std::vector<qint32>{60, 52, 53, 54, 55, 56, 57, 58, 59, 51}));
    // Slots beyond the page's cards change nothing; page 1 is untouched.
    list.MoveOnPage(3, 12);
    list.SetPage(1);
    EXPECT_EQ(list.OnPage(0)->key, 1);
    EXPECT_EQ(list.OnPage(49)->key, 50);
    EXPECT_EQ(list.OnPage(50), nullptr);
}

TEST(CardList, AFilterKeepsThePageOnlyWhileItIsFull) {
    TCardList<TItem> list = ListOf(150);
    list.SetPage(3);
    list.Filter([](const TItem& item) { return item.key % 15 != 0; });  // 140 kept
    EXPECT_EQ(list.page(), 1);
    list.SetPage(3);
    list.Filter({});
    EXPECT_EQ(list.page(), 3);
    EXPECT_EQ(list.cardsOnPage(), 50);
}

TEST(CardList, WheelDeltasAddUpToNotches) {
    struct Case {
        std::vector<int> deltas;
        std::vector<int> notches;
    } cases[] = {
        {{120, -240}, {1, -2}},
        {{40, 40, 40, 40}, {0, 0, 1, 0}},
        {{60, -30, 90}, {0, 0, 1}},
        {{-100, -100, -100}, {0, -1, -1}},
    };
    for (const Case& c : cases) {
        TWheelNotches wheel;
        std::vector<int> notches;
        for (const int delta : c.deltas) {
            notches.push_back(wheel.Add(delta));
        }
        EXPECT_EQ(notches, c.notches);
    }
}

// The gauge over a page build moves with every card, but is painted by the
// event loop's turns between the cards with the rest of the window, once a
// frame at most: a bar that painted itself at once on every value cost a
// page of rows about a sixth of its time. The last value is painted.
TEST(CardList, TheGaugeIsPaintedBetweenTheCardsNotAtEachOne) {
    TProgressPanel panel(u"문제를 가져오는 중입니다..."_s, nullptr);
    panel.ShowProgressTitle(10);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QProgressBar* bar = panel.progressBar1;
    struct TPaints : QObject {
        QProgressBar* bar = nullptr;
        int count = 0;
        int lastValue = -1;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++count;
                lastValue = bar->value();
            }
            return false;
        }
    } paints;
    paints.bar = bar;
    bar->installEventFilter(&paints);
    for (int card = 0; card < 9; ++card) {
        panel.Step(card);
        EXPECT_EQ(paints.count, 0) << card;
    }
    EXPECT_EQ(bar->value(), 9);
    EXPECT_EQ(bar->format(), u"90% 진행중"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->updatesEnabled() && paints.lastValue == 9; }));
    EXPECT_LT(paints.count, 9);
}

// The list template on a screen unlike the exam screen: no folder tree, two
// card areas side by side (passage cards without a cart beside exam cards
// with a filter row and the cart), filled without a server listing.

#include "ScreenDriver.h"
#include "ScreenFixture.h"
#include "Seed.h"
#include "model/CodeTables.h"
#include "screens/common/CardListPart.h"
#include "screens/exams/FrameExam.h"
#include "screens/exams/FrameExamText.h"
#include "screens/lectures/FrameLecture.h"
#include "screens/lectures/LectureRules.h"

#include <array>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds and fills itself in the constructor, so a test only shows it and calls LoadFrame. It sets
// up the default layout, one difficulty filter row, and a passage part and an exam part, each on
// its own pager. Both lists are filled without any folder listing.
class TTwoListScreen : public TCardListScreen {
public:
    TTwoListScreen(TScreenContext& context, int passageCount, int examCount) : TCardListScreen(context, nullptr) {
        BuildLayout({});
        // The row is placed in bar() and added before either part exists. Only the exam part is
        // later bound to it through AddFilter, so the passages ignore it.
        auto* difficulty = new TFilterPanelRow(u"panelDiff"_s, u"전체"_s, context.icons, TIconListId::ImgDifficultyButton,
                                               {0, 1, 2, 3}, {4, 5, 6, 7}, bar());
        AddFilterRow(difficulty);

        TCardListPart<TExamTextInfo, TFrameExamText>::TSetup left;
        left.keyOf = [](const TExamTextInfo& passage) { return passage.examtext_key; };
        left.copyOf = [](const TExamTextInfo& passage) { return NewExamTextInfo(passage.examtext_key); };
        left.load = [](TFrameExamText& card, TExamTextInfo& passage, int, bool) { card.LoadFrame(&passage, false); };
        // Not selectable, so the passage cards keep their select mark hidden; the first test
        // checks this against the exam cards.
        left.selectable = false;
        passages = std::make_unique<TCardListPart<TExamTextInfo, TFrameExamText>>(
            *this, *AddPager({u"scrollBoxLeft"_s, u"지문"_s, u"frameLeft"_s, QSize(330, 295), 20}), std::move(left));

        TCardListPart<TExamInfo, TFrameExam>::TSetup right;
        right.keyOf = [](const TExamInfo& exam) { return exam.exam_key; };
        right.copyOf = CopyExamInfo;
        // Unlike the passage loader, this one passes the slot and the selected flag on, so a card
        // shows its own selection.
        right.load = [](TFrameExam& card, TExamInfo& exam, int slot, bool selected) {
            card.LoadFrame(&exam, slot, selected);
        };
        exams = std::make_unique<TCardListPart<TExamInfo, TFrameExam>>(
            *this, *AddPager({u"scrollBoxRight"_s, u"문항"_s, u"frameRight"_s, QSize(330, 320), 40}), std::move(right));
        // Each exam counts under button DifficultyIndex + 1. With 30 exams the first test reads 30
        // under button 0 and 10 under button 1, the d1 exams.
        exams->AddFilter(difficulty, [](const TExamInfo& exam) {
            return std::vector<int>{DifficultyIndex(exam.difficulty) + 1};
        });
        // The exam part is the main one: the cart label and Ctrl+A act on its cards, not on the
        // passages.
        SetMainPart(exams.get());

        passages->Relist(1, [&] {
            for (int i = 0; i < passageCount; ++i) {
                passages->list().Append(NewExamTextInfo(devserver::kDemoFirstPassageKey + i));
            }
            return true;
        });
        // Every third exam (i = 0, 3, 6, ...) is d1 and the rest are d2, so 30 exams split into 10
        // and 20.
        exams->Relist(1, [&] {
            for (int i = 0; i < examCount; ++i) {
                auto exam = std::make_unique<TExamInfo>();
                exam->exam_key = devserver::kDemoFirstExamKey + i;
                exam->difficulty = i % 3 == 0 ? u"d1"_s : u"d2"_s;
                exam->obj_option = u"D"_s;
                exams->list().Append(std::move(exam));
            }
            return true;
        });
    }
    // With this doing nothing, F5 and the refresh picture leave both lists as they are.
    void ListFolderContent(TCategoryInfo&) override {}

    // Public so tests can reach the parts directly, as AnEmptyAreaSaysWhy does with SetCondition,
    // Refilter and ClearList.
    std::unique_ptr<TCardListPart<TExamTextInfo, TFrameExamText>> passages;
    std::unique_ptr<TCardListPart<TExamInfo, TFrameExam>> exams;
};

// Three row lists one under the other, none with a page bar: each shows all
// its rows.
class TStackedRowsScreen : public TCardListScreen {
public:
    TStackedRowsScreen(TScreenContext& context, std::array<int, 3> counts) : TCardListScreen(context, nullptr) {
        TListScreenLayout layout;
        layout.cart = false;
        // Lists go one under another instead of side by side, and there is no cart.
        layout.listsStacked = true;
        BuildLayout(layout);
        for (size_t n = 0; n < counts.size(); ++n) {
            TCardPagerOptions options{u"scrollBoxRows%1"_s.arg(n), u"행"_s, u"frameRow%1_"_s.arg(n),
                                      QSize(800, TFrameLecture::kHeight), 20};
            // Without a page bar a list shows every row, so the 70 rows of the second list appear
            // at once with no page buttons.
            options.pageBar = false;
            options.columns = LectureColumns(TLectureFrameType::Select);
            // The title row's labels take this prefix plus a column number; the second test reads
            // labelRowsTitle1_7.
            options.titlePrefix = u"labelRowsTitle%1_"_s.arg(n);
            TCardListPart<TLectureInfo, TFrameLecture>::TSetup setup;
            setup.keyOf = [](const TLectureInfo& lecture) { return lecture.lecture_key; };
            setup.copyOf = CopyLectureInfo;
            // Captures a copy of the columns, because options is local to this loop pass. Each row
            // is built with the same columns as its title row.
            setup.create = [this, columns = options.columns](QWidget* parent) {
                return new TFrameLecture(m_context, pictures(), TLectureFrameType::Select, columns, parent);
            };
            setup.load = [](TFrameLecture& row, TLectureInfo& lecture, int slot, bool) {
                row.LoadFrame(&lecture, false, slot);
            };
            setup.selectable = false;
            lists[n] = std::make_unique<TCardListPart<TLectureInfo, TFrameLecture>>(*this, *AddPager(options),
                                                                                  std::move(setup));
            lists[n]->Relist(1, [&] {
                for (int i = 0; i < counts[n]; ++i) {
                    auto lecture = std::make_unique<TLectureInfo>();
                    // Keys start at n * 1000 + 1, so no two lists share a key: list 1 holds 1001
                    // to 1070.
                    lecture->lecture_key = static_cast<qint32>(n * 1000 + i + 1);
                    lecture->order_no = i + 1;
                    lists[n]->list().Append(std::move(lecture));
                }
                return true;
            });
        }
    }
    std::array<std::unique_ptr<TCardListPart<TLectureInfo, TFrameLecture>>, 3> lists;
};

class ListTemplate : public ::testing::Test, public TScreenFixture {
protected:
    // Shows the screen as the main window does and waits for its lists.
    static void Open(TCardListScreen& screen, int width) {
        screen.resize(width, 900);
        screen.show();
        // LoadFrame comes after show, as in the main window. The assertion fails the test if the
        // lists never finish building.
        screen.LoadFrame();
        ASSERT_TRUE(TScreenDriver(&screen).WaitBuilt());
    }
};

} // namespace

TEST_F(ListTemplate, TwoCardAreasPageAndSelectOnTheirOwn) {
    TTwoListScreen screen(context, 60, 30);
    Open(screen, 1500);
    TScreenDriver driver(&screen);
    // 60 passages give 50 cards on the first page and 10 on page 2, hence two page buttons. The 30
    // exams fit on one page and get no buttons.
    EXPECT_EQ(driver.ShownCards(u"scrollBoxLeft"_s), 50);
    EXPECT_EQ(driver.ShownCards(u"scrollBoxRight"_s), 30);
    EXPECT_EQ(driver.PageButtons(u"scrollBoxLeft"_s), (QList<int>{1, 2}));
    EXPECT_TRUE(driver.PageButtons(u"scrollBoxRight"_s).isEmpty());
    EXPECT_EQ(driver.Text(u"panelDiff0Count"_s), "30");
    EXPECT_EQ(driver.Text(u"panelDiff1Count"_s), "10");

    // The left list turns its page; the right one keeps its cards.
    const TCardBase* rightFirst = driver.CardAt(0, u"scrollBoxRight"_s);
    ASSERT_TRUE(driver.ClickPage(2, u"scrollBoxLeft"_s));
    EXPECT_EQ(driver.ShownCards(u"scrollBoxLeft"_s), 10);
    // Same pointer: the right area kept its card widgets rather than rebuilding them.
    EXPECT_EQ(driver.CardAt(0, u"scrollBoxRight"_s), rightFirst);
    EXPECT_EQ(driver.ShownCards(u"scrollBoxRight"_s), 30);

    // Only the right list has a cart: its select marks show, Ctrl+A fills it.
    EXPECT_FALSE(driver.CardAt(0, u"scrollBoxLeft"_s)->findChild<QWidget*>(u"linkImageSelect"_s)->isVisible());
    EXPECT_TRUE(driver.CardAt(0, u"scrollBoxRight"_s)->findChild<QWidget*>(u"linkImageSelect"_s)->isVisible());
    // Ctrl+A puts all 30 exams in the cart; the passages, not selectable, add nothing.
    driver.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(driver.Text(u"labelCart"_s), "30");
    // A filter of the right list rebuilds only the right list.
    driver.Click(u"panelDiff1"_s);
    driver.WaitBuilt();
    EXPECT_EQ(driver.ShownCards(u"scrollBoxRight"_s), 10);
    // The left list stays on page 2 with its 10 cards.
    EXPECT_EQ(driver.ShownCards(u"scrollBoxLeft"_s), 10);
    // The selection made by Ctrl+A survives the filter on the cards that remain.
    for (TCardBase* card : driver.Cards(u"scrollBoxRight"_s)) {
        EXPECT_TRUE(card->isSelected());
    }
    // No tree: F5 and a refresh do nothing, and nothing breaks.
    EXPECT_TRUE(driver.Key(Qt::Key_F5));
    driver.Click(u"imageRefresh"_s);
    // Still the 10 filtered exams: the refresh neither relisted nor dropped the filter.
    EXPECT_EQ(driver.ShownCards(u"scrollBoxRight"_s), 10);
}

TEST_F(ListTemplate, StackedRowListsWithoutPagesShowEveryRow) {
    TStackedRowsScreen screen(context, {3, 70, 0});
    Open(screen, 1200);
    TScreenDriver driver(&screen);
    EXPECT_EQ(driver.Cards<TFrameLecture>(u"scrollBoxRows0"_s).size(), 3u);
    EXPECT_EQ(driver.Cards<TFrameLecture>(u"scrollBoxRows1"_s).size(), 70u);
    EXPECT_TRUE(driver.Cards<TFrameLecture>(u"scrollBoxRows2"_s).empty());
    EXPECT_TRUE(driver.PageButtons(u"scrollBoxRows1"_s).isEmpty());
    // One list under the other, each under its own title row.
    const auto* first = driver.Find<TCardArea>(u"scrollBoxRows0"_s);
    const auto* second = driver.Find<TCardArea>(u"scrollBoxRows1"_s);
    EXPECT_EQ(first->mapTo(&screen, QPoint()).x(), second->mapTo(&screen, QPoint()).x());
    // Same left edge, and the second area starts below the first one's bottom edge.
    EXPECT_GT(second->mapTo(&screen, QPoint()).y(), first->mapTo(&screen, QPoint()).y() + first->height());
    EXPECT_EQ(driver.Text(u"labelRowsTitle1_7"_s), u"강의제목"_s);
}

// An empty area says why it is empty: nothing listed, or filters that leave
// nothing; cards coming back take the line away.
TEST_F(ListTemplate, AnEmptyAreaSaysWhy) {
    TTwoListScreen screen(context, 0, 3);
    Open(screen, 1500);
    TScreenDriver driver(&screen);
    const auto* left = driver.Find<TCardArea>(u"scrollBoxLeft"_s);
    const auto* right = driver.Find<TCardArea>(u"scrollBoxRight"_s);
    EXPECT_EQ(left->emptyText(), u"이 폴더에는 항목이 없습니다."_s);
    // Nothing listed: the content widget has zero height and only the empty text shows.
    EXPECT_EQ(left->content()->height(), 0);
    EXPECT_TRUE(right->emptyText().isEmpty());

    // A condition that rejects every exam gives the filter text, not the empty-folder text,
    // although the list holds 3 exams.
    screen.exams->SetCondition([](const TExamInfo&) { return false; });
    screen.exams->Refilter();
    ASSERT_TRUE(driver.WaitBuilt());
    EXPECT_EQ(right->emptyText(), u"선택한 조건에 맞는 항목이 없습니다."_s);
    EXPECT_EQ(driver.ShownCards(u"scrollBoxRight"_s), 0);

    // An empty condition lets all 3 exams back, and the empty text goes.
    screen.exams->SetCondition({});
    screen.exams->Refilter();
    ASSERT_TRUE(driver.WaitBuilt());
    EXPECT_TRUE(right->emptyText().isEmpty());
    EXPECT_EQ(driver.ShownCards(u"scrollBoxRight"_s), 3);
    // A list that is cleared (no folder chosen) says nothing.
    screen.passages->ClearList();
    // Checked without WaitBuilt, because ClearList takes the text away at once.
    EXPECT_TRUE(left->emptyText().isEmpty());
}

#include "CardScreenFixture.h"
#include "Seed.h"
#include "SessionKit.h"
#include "screens/exams/FrameExam.h"
#include "screens/common/CardListWidgets.h"
#include "screens/linkexams/FrameExamBatch.h"
#include "store/PlacementFile.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Every test starts with the mid grade chosen, the demo link-exam folder open and the many-exams
// folder listed. `opened` collects every file path the screen asks to open.
class ExamBatchOnStandIn : public ::testing::Test, public TCardScreenFixture<TFrameExamBatch> {
protected:
    void SetUp() override {
        MakeScreen();
        // Replaces the screen's file opener so the exported sheet is only recorded, not launched.
        // Returning true reports the open as done.
        screen->openFile = [this](const QString& path) {
            opened << path;
            return true;
        };
        // The order matters: grade, then link-exam folder, then exam folder. Each step waits for
        // the screen to finish building before the next click.
        QTest::mouseClick(screen->findChild<QToolButton*>(u"btnGradeMid"_s), Qt::LeftButton);
        ASSERT_TRUE(driver->WaitBuilt());
        Open(devserver::kDemoLinkExamFolder);
        ASSERT_TRUE(driver->WaitBuilt());
        OpenExamFolder(devserver::kDemoManyExamsFolder);
    }

    // Opens the exam folder pop-up and clicks down to the folder.
    void OpenExamFolder(qint32 key) {
        QTest::mouseClick(screen->findChild<QPushButton*>(u"btnExamCategory"_s), Qt::LeftButton);
        auto* view = screen->findChild<QTreeWidget*>(u"treeExamCategory"_s);
        ASSERT_TRUE(view && view->isVisible());
        QTreeWidgetItem* item = view->topLevelItem(0);
        // FolderPath gives the keys from the top down. At each level the children of the current
        // item are searched for the node with that cl_key. If several match, the last one is kept.
        for (const qint32 step : FolderPath(key)) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; item && i < item->childCount(); ++i) {
                TCategoryNode* node = TCategoryTree::NodeOf(item->child(i));
                // Nodes without info are skipped, so a child with no record never matches a key.
                if (node->info() && node->info()->cl_key == step) {
                    next = node;
                }
            }
            // Streaming the step puts the key that was not found into the failure message.
            ASSERT_NE(next, nullptr) << step;
            // Scrolls first so the item's visual rect lies inside the viewport. A click at an
            // off-screen rect would miss the item.
            view->scrollToItem(next);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(next).center());
            // Waits after each click so the screen has settled on this folder before the next
            // level is searched.
            ASSERT_TRUE(driver->WaitBuilt());
            item = next;
        }
    }
    // Only visible pattern cards count. They are sorted by orderNo, so an index means a position
    // in the pattern order, not the order findChildren returns.
    std::vector<TFrameLinkExamPat*> PatCards() const {
        std::vector<TFrameLinkExamPat*> cards;
        for (TFrameLinkExamPat* card : screen->findChildren<TFrameLinkExamPat*>()) {
            if (!card->isHidden()) {
                cards.push_back(card);
            }
        }
        std::sort(cards.begin(), cards.end(), [](auto* a, auto* b) { return a->orderNo < b->orderNo; });
        return cards;
    }
    std::vector<TFrameExam*> ExamCards() const { return driver->Cards<TFrameExam>(u"scrollBoxExam"_s); }
    // True when any card in the current exam list has the key. After a placement this tells
    // whether the exam left the list.
    bool Shown(qint32 examKey) const {
        const auto cards = ExamCards();
        return std::any_of(cards.begin(), cards.end(), [&](auto* card) { return card->examInfo->exam_key == examKey; });
    }
    // Counts matching link_exams rows in the server database, always in the demo link-exam folder.
    // 1 means placed once, 0 means not placed.
    int PlacedIn(qint32 examKey, qint32 patKey) {
        return static_cast<int>(harness.server()
                                    .db()
                                    .Query("SELECT 1 FROM link_exams WHERE exam_key = ? AND cl_key = ? AND pat_key = ?",
                                           {std::int64_t{examKey}, std::int64_t{devserver::kDemoLinkExamFolder},
                                            std::int64_t{patKey}})
                                    .size());
    }

    QStringList opened;
};

} // namespace

TEST_F(ExamBatchOnStandIn, PlacesTheCartFromAPatternCardsMenu) {
    const std::vector<TFrameLinkExamPat*> cards = PatCards();
    // cards[0] is expected to have pat_key 0, so the target is taken from cards[1], a pattern with
    // a real key.
    ASSERT_GE(cards.size(), 2u);
    EXPECT_EQ(cards[0]->patInfo->pat_key, 0);
    ASSERT_GE(ExamCards().size(), 3u);
    const qint32 first = ExamCards()[0]->examInfo->exam_key;
    // Cards 0 and 2 go into the cart and card 1 stays out, so the cart is not just the first
    // cards.
    const qint32 second = ExamCards()[2]->examInfo->exam_key;
    driver->ClickIn(ExamCards()[0], u"linkImageSelect"_s);
    driver->ClickIn(ExamCards()[2], u"linkImageSelect"_s);

    TFrameLinkExamPat* target = cards[1];
    const qint32 patKey = target->patInfo->pat_key;
    const qint32 countBefore = target->patInfo->exam_cnt;
    TScreenDriver::ChooseFromMenu(
        [target] {
            // The event is at local point (30, 10), and the same point mapped to global
            // coordinates is passed as the global position.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 10), target->mapToGlobal(QPoint(30, 10)));
            QApplication::sendEvent(target, &event);
        },
        u"menuItemAddLinkExam"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    // An empty message list means the placement finished without showing any warning or error.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(PlacedIn(first, patKey), 1);
    EXPECT_EQ(PlacedIn(second, patKey), 1);
    // The placed exams leave the list, the pattern counts them, the cart is
    // empty.
    EXPECT_FALSE(Shown(first));
    EXPECT_FALSE(Shown(second));
    // Pattern cards are read again after the rebuild. The pattern's count grows by exactly the two
    // exams in the cart.
    EXPECT_EQ(PatCards()[1]->patInfo->exam_cnt, countBefore + 2);
    // "-" is what CartCount shows for an empty cart.
    EXPECT_EQ(CartCount(), u"-"_s);
}

TEST_F(ExamBatchOnStandIn, PlacesADraggedCardAndThenAWholeCartByDrop) {
    ASSERT_GE(PatCards().size(), 3u);
    ASSERT_GE(ExamCards().size(), 4u);
    const qint32 dragged = ExamCards()[0]->examInfo->exam_key;
    const qint32 patKey = PatCards()[1]->patInfo->pat_key;
    // Dropped with the cart empty, so only the dragged card is placed.
    TScreenDriver::Drop(ExamCards()[0], PatCards()[1]);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(PlacedIn(dragged, patKey), 1);
    EXPECT_FALSE(Shown(dragged));

    // With a cart, the cart goes whole, whichever card is dragged.
    const qint32 first = ExamCards()[0]->examInfo->exam_key;
    const qint32 second = ExamCards()[1]->examInfo->exam_key;
    const qint32 other = ExamCards()[2]->examInfo->exam_key;
    driver->ClickIn(ExamCards()[0], u"linkImageSelect"_s);
    driver->ClickIn(ExamCards()[1], u"linkImageSelect"_s);
    const qint32 target = PatCards()[2]->patInfo->pat_key;
    // The dragged card (index 2) is not in the cart. It stays listed and unplaced while the two
    // cart exams are placed.
    TScreenDriver::Drop(ExamCards()[2], PatCards()[2]);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(PlacedIn(first, target), 1);
    EXPECT_EQ(PlacedIn(second, target), 1);
    EXPECT_EQ(PlacedIn(other, target), 0);
    EXPECT_TRUE(Shown(other));
    EXPECT_EQ(CartCount(), u"-"_s);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamBatchOnStandIn, PlacesAFileAndRefusesItsRowsTheSecondTime) {
    const qint32 patKey = PatCards().at(1)->patInfo->pat_key;
    const qint32 exam = ExamCards().at(1)->examInfo->exam_key;
    QTemporaryDir temp;
    const QString file = temp.path() + u"/rows.txt"_s;
    // The file is tab-separated with CRLF line ends and a header row. Its one data row places the
    // second listed exam into pattern cards[1].
    ASSERT_TRUE(WriteBytes(file, u"exam_key\tcl_key\tpat_key\r\n%1\t%2\t%3\r\n"_s
                                     .arg(exam)
                                     .arg(devserver::kDemoLinkExamFolder)
                                     .arg(patKey)
                                     .toUtf8()));
    screen->chooseFile = [&] { return file; };

    // Called directly instead of through a button click. The placement and export are checked
    // right after the call, without a wait.
    screen->btnFileDistributeClick();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(PlacedIn(exam, patKey), 1);
    // A successful placement writes add_linkexam.xlsx into the export folder and passes it to
    // openFile exactly once.
    const QString result = screen->ExportFolder() + u"/add_linkexam.xlsx"_s;
    EXPECT_EQ(opened, QStringList{result});
    EXPECT_TRUE(QFile::exists(result));
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_FALSE(Shown(exam));

    screen->btnFileDistributeClick();
    // The same row sent again is refused, and the message names the exam key.
    EXPECT_EQ(prompter.messages, QStringList{u"강의번호 : %1 이미 배치된 문항입니다."_s.arg(exam)});

    prompter.messages.clear();
    // The same exam with folder 999999 is refused before placement, and the message names the
    // missing category key.
    ASSERT_TRUE(WriteBytes(file, u"exam_key\tcl_key\tpat_key\r\n%1\t999999\t%2\r\n"_s.arg(exam).arg(patKey).toUtf8()));
    screen->btnFileDistributeClick();
    EXPECT_EQ(prompter.messages, QStringList{u"카테고리 키 : 999999 없는 카테고리 입니다."_s});
}

TEST_F(ExamBatchOnStandIn, AFileLargerThanTheServerTakesGoesInRunsAndSaysWhichWerePlaced) {
    const qint32 patKey = PatCards().at(1)->patInfo->pat_key;
    ASSERT_GE(ExamCards().size(), 18u);
    QTemporaryDir temp;
    const QString file = temp.path() + u"/rows.txt"_s;
    // Nine rows of exams from the list; badRow (when not 0) names a
    // category that does not exist.
    const auto write = [&](size_t from, int badRow) {
        std::vector<TPlacementRow> rows;
        QString text = u"exam_key\tcl_key\tpat_key\r\n"_s;
        for (int i = 0; i < 9; ++i) {
            const qint32 exam = ExamCards().at(from + static_cast<size_t>(i))->examInfo->exam_key;
            const qint32 folder = i + 1 == badRow ? 999999 : devserver::kDemoLinkExamFolder;
            text += u"%1\t%2\t%3\r\n"_s.arg(exam).arg(folder).arg(patKey);
            rows.push_back({i + 2, QString::number(exam), QString::number(folder), QString::number(patKey), {}});
        }
        EXPECT_TRUE(WriteBytes(file, text.toUtf8()));
        return rows;
    };
    const auto examOf = [](const std::vector<TPlacementRow>& rows, int i) { return rows.at(static_cast<size_t>(i)).exam_key.toInt(); };
    screen->chooseFile = [&] { return file; };

    // The server takes three rows a request.
    const auto takeThreeRows = [&](const std::vector<TPlacementRow>& rows) {
        qint64 limit = 0;
        for (size_t first = 0; first < 9; first += 3) {
            limit = std::max<qint64>(limit, PlacementRequest(user.user_key, rows, first, 3).toUtf8().size());
        }
        settings.maxRequestBytes = limit;
        return PlacementBatches(user.user_key, rows, limit).size();
    };
    std::vector<TPlacementRow> rows = write(0, 0);
    ASSERT_EQ(takeThreeRows(rows), 3u);
    screen->btnFileDistributeClick();
    // Three batches, all placed, reported with the whole line range 2–10.
    EXPECT_EQ(prompter.messages,
              QStringList{u"배치 파일이 커서 3번에 나누어 보냈습니다.\r\n3번 모두 배치되었습니다 (2–10번째 줄)."_s});
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(PlacedIn(examOf(rows, i), patKey), 1) << i;
    }
    EXPECT_EQ(opened, QStringList{screen->ExportFolder() + u"/add_linkexam.xlsx"_s});
    ASSERT_TRUE(driver->WaitBuilt());

    // A refused second run: the first stays placed, the rest is not sent.
    prompter.messages.clear();
    opened.clear();
    rows = write(0, 5);
    ASSERT_EQ(takeThreeRows(rows), 3u);
    screen->btnFileDistributeClick();
    EXPECT_EQ(prompter.messages,
              QStringList{u"배치 파일이 커서 3번에 나누어 보냈습니다.\r\n"
                          u"1번째 묶음(2–4번째 줄)은 배치되었고, 2번째 묶음(5–10번째 줄)부터는 배치되지 않았습니다.\r\n"
                          u"카테고리 키 : 999999 없는 카테고리 입니다."_s});
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(PlacedIn(examOf(rows, i), patKey), i < 3 ? 1 : 0) << i;
    }
    // The export is still written and opened after a partly refused run.
    EXPECT_EQ(opened, QStringList{screen->ExportFolder() + u"/add_linkexam.xlsx"_s});
    ASSERT_TRUE(driver->WaitBuilt());

    // A file above the size limit is refused before it is read.
    prompter.messages.clear();
    // The size check runs before the file is read. The message ends with the limit in bytes.
    settings.maxPlacementFileBytes = 100;
    screen->btnFileDistributeClick();
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].endsWith(u"100바이트 이하의 파일만 배치할 수 있습니다."_s))
        << prompter.messages[0].toStdString();
}

// The pattern cards are read in the many-patterns folder. One more card than
// kDemoLinkExamManyPatternsCount is expected.
TEST_F(ExamBatchOnStandIn, MorePatternsThanCardSlotsScrollOn) {
    Open(devserver::kDemoLinkExamManyPatternsFolder);
    ASSERT_TRUE(driver->WaitBuilt());
    const std::vector<TFrameLinkExamPat*> cards = PatCards();
    ASSERT_EQ(cards.size(), static_cast<size_t>(devserver::kDemoLinkExamManyPatternsCount + 1));
    const int last = devserver::kDemoLinkExamManyPatternsCount;
    // Cards lie in two columns 227 px apart and rows 85 px apart, with a 5 px margin. For example,
    // last = 7 gives column 1 and row 3, so the card sits at (232, 260).
    EXPECT_EQ(cards.back()->pos(), QPoint(5 + (last % 2) * 227, 5 + (last / 2) * 85));
    auto* area = screen->findChild<TCardArea*>(u"scrollBoxLinkExamPat"_s);
    // The scroll content must reach the last card's bottom, or that card could not be scrolled
    // into view.
    EXPECT_GE(area->content()->height(), cards.back()->geometry().bottom());
    // The same exam folder is listed again for the new category.
    EXPECT_FALSE(ExamCards().empty());
}

// Neither tree's root is a folder to list; the exam list keeps its page after
// a filter change while the filtered list still reaches it.
TEST_F(ExamBatchOnStandIn, TheListKeepsItsPageAndTreeRootsDoNothing) {
    const std::vector<TFrameExam*> before = ExamCards();
    ASSERT_FALSE(before.empty());
    const size_t patterns = PatCards().size();
    // Clicking the link-exam tree's root keeps the open folder and the same patterns, and the
    // tree's current item stays the selected node.
    QTreeWidget* linkExamTree = driver->tree()->treeCategory();
    driver->ClickNode(linkExamTree->topLevelItem(0));
    EXPECT_EQ(screen->linkExamClKey(), devserver::kDemoLinkExamFolder);
    EXPECT_EQ(PatCards().size(), patterns);
    EXPECT_EQ(linkExamTree->currentItem(), driver->tree()->selectedNode());

    auto* examTree = screen->findChild<QTreeWidget*>(u"treeExamCategory"_s);
    ASSERT_TRUE(examTree && examTree->isVisible());
    // Clicking the exam tree's root leaves the exam list at the same size.
    QTest::mouseClick(examTree->viewport(), Qt::LeftButton, {},
                      examTree->visualItemRect(examTree->topLevelItem(0)).center());
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(ExamCards().size(), before.size());

    ASSERT_TRUE(driver->ClickPage(2, u"scrollBoxExam"_s));
    // The answer type with the most exams: page 2 stays while the type has
    // more than 50 (the exam screen's rule would go back to page 1 below
    // 100).
    int most = 0;
    int panel = 1;
    // Strict > keeps the lower type number on a tie.
    for (int type = 1; type <= 3; ++type) {
        const int count = driver->Text(u"panelExamType%1Count"_s.arg(type)).toInt();
        if (count > most) {
            most = count;
            panel = type;
        }
    }
    driver->Click(u"panelExamType%1"_s.arg(panel));
    ASSERT_TRUE(driver->WaitBuilt());
    // (Page 0: one page, no page bar.)
    EXPECT_EQ(driver->CurrentPage(u"scrollBoxExam"_s), most > 50 ? 2 : 0) << most;
    EXPECT_EQ(static_cast<int>(ExamCards().size()), most > 50 ? std::min(most - 50, 50) : most) << most;
}

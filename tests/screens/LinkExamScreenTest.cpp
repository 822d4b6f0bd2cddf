#include "../store/ArchiveKit.h"
#include "CardScreenFixture.h"
#include "Seed.h"
#include "screens/linkexams/FrameLinkExamManage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>

#include <set>

using namespace Qt::StringLiterals;

namespace {

const QString kArea = u"scrollBoxLinkExam"_s;

class LinkExamScreen : public ::testing::Test, public TCardScreenFixture<TFrameLinkExamManage> {
protected:
    void SetUp() override { MakeScreen(); }

    void ChooseMiddleSchool() {
        QTest::mouseClick(driver->Find(u"btnGradeMid"_s), Qt::LeftButton);
    }
    // The stage chosen, the folder opened and its page built.
    void OpenFolder(qint32 key) {
        ChooseMiddleSchool();
        ASSERT_NE(Open(key), nullptr);
        ASSERT_TRUE(driver->WaitBuilt());
    }
    std::vector<TFrameLinkExam*> Cards() const { return driver->Cards<TFrameLinkExam>(kArea); }
    std::vector<qint32> ShownLinkExams() const {
        std::vector<qint32> keys;
        for (const TFrameLinkExam* card : Cards()) {
            keys.push_back(card->linkExamInfo->linkexam_key);
        }
        return keys;
    }
    // The shown pattern card of a pattern.
    TFrameLinkExamPat* PatCardOf(qint32 patKey) const {
        for (int slot = 0; PatCard(slot); ++slot) {
            if (PatCard(slot)->isVisible() && PatCard(slot)->patInfo && PatCard(slot)->patInfo->pat_key == patKey) {
                return PatCard(slot);
            }
        }
        return nullptr;
    }
    TFrameLinkExamPat* PatCard(int slot) const {
        return screen->findChild<TFrameLinkExamPat*>(u"frameLinkExamPat%1"_s.arg(slot));
    }
    int Count(const std::string& sql, std::vector<devserver::Value> args = {}) {
        return static_cast<int>(devserver::AsInt(harness.server().db().Query(sql, args).at(0)[0]));
    }
    int InFolder(qint32 folder) {
        return Count("SELECT COUNT(*) FROM link_exams WHERE cl_key = ?", {std::int64_t{folder}});
    }
    qint32 FolderOf(qint32 linkExam) {
        return Count("SELECT cl_key FROM link_exams WHERE linkexam_key = ?", {std::int64_t{linkExam}});
    }
    qint32 PatternOf(qint32 linkExam) {
        return Count("SELECT pat_key FROM link_exams WHERE linkexam_key = ?", {std::int64_t{linkExam}});
    }
    void Select(int slot, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        TScreenDriver::ClickIn(Cards().at(static_cast<size_t>(slot)), u"linkImageSelect"_s, modifiers);
    }
    void Search(const QString& text) {
        driver->Key(Qt::Key_F, Qt::ControlModifier);
        driver->Find<QLineEdit>(u"editSearchKeyword"_s)->setText(text);
        driver->Click(u"btnSearchKeyword"_s);
        driver->WaitBuilt();
    }
};

} // namespace

TEST_F(LinkExamScreen, AStageThenAFolderShowsItsPatternsAndItsLinkExamsGroupedByPattern) {
    // Nothing is asked for before a stage is chosen.
    QTreeWidget* view = driver->tree()->treeCategory();
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(view->topLevelItem(0)->text(0), "파일목록");
    EXPECT_EQ(view->topLevelItem(0)->childCount(), 0);

    OpenFolder(devserver::kDemoLinkExamFolder);
    EXPECT_TRUE(driver->Find<QToolButton>(u"btnGradeMid"_s)->isChecked());
    EXPECT_EQ(driver->tree()->title(), u"cl_key = %1"_s.arg(devserver::kDemoLinkExamFolder));

    const int total = InFolder(devserver::kDemoLinkExamFolder);
    ASSERT_GT(total, 3);
    const std::vector<qint32> shown = ShownLinkExams();
    EXPECT_EQ(static_cast<int>(shown.size()), total);
    // The counts: every link exam by difficulty, and once by its first
    // offered answer type.
    EXPECT_EQ(driver->Text(u"panelDiff0Count"_s), QString::number(total));
    for (int d = 1; d <= 4; ++d) {
        EXPECT_EQ(driver->Text(u"panelDiff%1Count"_s.arg(d)),
                  QString::number(Count("SELECT COUNT(*) FROM link_exams WHERE cl_key = ? AND difficulty = ?",
                                        {std::int64_t{devserver::kDemoLinkExamFolder}, "d" + std::to_string(d)})));
    }
    int typed = 0;
    for (int t = 1; t <= 3; ++t) {
        typed += driver->Text(u"panelExamType%1Count"_s.arg(t)).toInt();
    }
    EXPECT_EQ(typed, Count("SELECT COUNT(*) FROM link_exams WHERE cl_key = ? AND (obj_option IN ('D','Y') OR "
                           "sbj_option IN ('D','Y') OR des_option IN ('D','Y'))",
                           {std::int64_t{devserver::kDemoLinkExamFolder}}));

    // One title bar per pattern, each above its own cards; cards of one
    // pattern follow each other.
    std::set<qint32> patterns;
    qint32 previous = -1;
    for (const TFrameLinkExam* card : Cards()) {
        const qint32 pattern = card->linkExamInfo->pat_key;
        if (pattern != previous) {
            EXPECT_TRUE(patterns.insert(pattern).second) << "pattern " << pattern << " shown in two groups";
            const QWidget* title = driver->Find(u"panel_%1"_s.arg(pattern));
            ASSERT_NE(title, nullptr) << pattern;
            EXPECT_TRUE(title->isVisible());
            EXPECT_LT(title->y(), card->y());
            EXPECT_EQ(driver->Text(u"label_%1"_s.arg(pattern)), card->linkExamInfo->pat_name);
        }
        previous = pattern;
    }
    // The pattern column: the pseudo pattern first, then the folder's
    // patterns, two to a row.
    ASSERT_NE(PatCard(0), nullptr);
    EXPECT_EQ(PatCard(0)->patInfo->pat_key, 0);
    EXPECT_EQ(PatCard(0)->patInfo->pat_name, "다른 유형으로 변경");
    ASSERT_NE(PatCard(2), nullptr);
    EXPECT_EQ(PatCard(2)->pos(), QPoint(5, 90));
    int patCards = 0;
    for (int slot = 0; PatCard(slot) && PatCard(slot)->isVisible(); ++slot) {
        ++patCards;
    }
    EXPECT_EQ(patCards, 1 + static_cast<int>(patterns.size()));

    // A folder without link exams: no cards, no patterns, no page bar.
    ASSERT_NE(Open(devserver::kDemoLinkExamInnerFolder), nullptr);
    driver->WaitBuilt();
    EXPECT_TRUE(Cards().empty());
    EXPECT_FALSE(PatCard(0)->isVisible());
    EXPECT_TRUE(driver->PageButtons(kArea).isEmpty());
}

TEST_F(LinkExamScreen, FiltersPagesAndThePatternFilterWorkTogether) {
    OpenFolder(devserver::kDemoLinkExamBenchFolder);
    EXPECT_EQ(driver->PageButtons(kArea), QList<int>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(static_cast<int>(Cards().size()), 50);
    ASSERT_TRUE(driver->ClickPage(6, kArea));
    EXPECT_EQ(static_cast<int>(Cards().size()), 50);
    // Cards are named after their slot.
    EXPECT_NE(driver->Find(u"frameLinkExam49"_s), nullptr);

    // Difficulty d2 alone.
    const int d2 = Count("SELECT COUNT(*) FROM link_exams WHERE cl_key = ? AND difficulty = 'd2'",
                         {std::int64_t{devserver::kDemoLinkExamBenchFolder}});
    ASSERT_GT(d2, 0);
    driver->Click(u"panelDiff2"_s);
    driver->WaitBuilt();
    EXPECT_EQ(driver->CurrentPage(kArea), d2 > 50 ? 1 : 0);
    EXPECT_EQ(static_cast<int>(Cards().size()), std::min(d2, 50));
    for (const TFrameLinkExam* card : Cards()) {
        EXPECT_EQ(card->linkExamInfo->difficulty, "d2");
    }

    // A pattern card narrows further; a second click lets go of it.
    TFrameLinkExamPat* pattern = PatCard(1);
    ASSERT_NE(pattern, nullptr);
    const qint32 patKey = pattern->patInfo->pat_key;
    const int both = Count("SELECT COUNT(*) FROM link_exams WHERE cl_key = ? AND difficulty = 'd2' AND pat_key = ?",
                           {std::int64_t{devserver::kDemoLinkExamBenchFolder}, std::int64_t{patKey}});
    QTest::mouseClick(pattern, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    driver->WaitBuilt();
    EXPECT_EQ(screen->selectedPatKey(), patKey);
    EXPECT_EQ(static_cast<int>(Cards().size()), both);
    for (const TFrameLinkExam* card : Cards()) {
        EXPECT_EQ(card->linkExamInfo->pat_key, patKey);
    }
    // The pseudo pattern is never a filter.
    QTest::mouseClick(PatCard(0), Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    EXPECT_EQ(screen->selectedPatKey(), patKey);
    QTest::mouseClick(pattern, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    driver->WaitBuilt();
    EXPECT_EQ(screen->selectedPatKey(), 0);
    EXPECT_EQ(static_cast<int>(Cards().size()), std::min(d2, 50));
}

TEST_F(LinkExamScreen, TheCartTakesRangesAndCtrlAEmptiesItAgain) {
    OpenFolder(devserver::kDemoLinkExamBenchFolder);
    // Shift before any single add takes only that card.
    Select(4, Qt::ShiftModifier);
    EXPECT_EQ(CartCount(), "1");
    Select(4);
    EXPECT_EQ(CartCount(), "-");
    Select(2);
    Select(3, Qt::NoModifier);
    Select(6, Qt::ShiftModifier);
    EXPECT_EQ(CartCount(), "5");  // 2, then 3 to 6

    // Publishing is offered only while nothing in the cart is published.
    const std::vector<TFrameLinkExam*> cards = Cards();
    const bool anyPublished = std::any_of(cards.begin() + 2, cards.begin() + 7, [](const TFrameLinkExam* card) {
        return card->linkExamInfo->vx_lecture_key > 0;
    });
    ASSERT_TRUE(anyPublished);  // the demo folder publishes every sixth link exam
    QStringList enabled = driver->ChooseFromCartMenu(u"none"_s);
    EXPECT_TRUE(enabled.contains(u"menuItemEmptyCart"_s));
    EXPECT_FALSE(enabled.contains(u"menuItemPelcraSync"_s));
    for (int slot = 2; slot <= 6; ++slot) {
        if (cards[slot]->linkExamInfo->vx_lecture_key > 0) {
            Select(slot);
        }
    }
    enabled = driver->ChooseFromCartMenu(u"none"_s);
    EXPECT_TRUE(enabled.contains(u"menuItemPelcraSync"_s));
    // Back to the five cards the rest of the test counts with.
    for (int slot = 2; slot <= 6; ++slot) {
        if (cards[slot]->linkExamInfo->vx_lecture_key > 0) {
            Select(slot);
        }
    }
    EXPECT_EQ(CartCount(), "5");

    // The cart survives another folder; Ctrl+A fills with this page, the
    // next Ctrl+A empties everything.
    ASSERT_NE(Open(devserver::kDemoLinkExamFolder), nullptr);
    driver->WaitBuilt();
    EXPECT_EQ(CartCount(), "5");
    driver->Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(CartCount(), QString::number(5 + InFolder(devserver::kDemoLinkExamFolder)));
    for (const TFrameLinkExam* card : Cards()) {
        EXPECT_TRUE(card->isSelected());
    }
    driver->Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(CartCount(), "-");
}

TEST_F(LinkExamScreen, CardsMoveToFoldersAndPatternsByDrop) {
    OpenFolder(devserver::kDemoLinkExamFolder);
    const int before = InFolder(devserver::kDemoLinkExamFolder);
    TFrameLinkExam* first = Cards().at(0);
    const qint32 moved = first->linkExamInfo->linkexam_key;

    // One card (empty cart) dropped on another folder goes there.
    TCategoryNode* folder = driver->Node(739);
    ASSERT_NE(folder, nullptr);
    driver->DropOnNode(first, folder);
    driver->WaitBuilt();
    EXPECT_EQ(FolderOf(moved), 739);
    EXPECT_EQ(static_cast<int>(Cards().size()), before - 1);
    EXPECT_EQ(driver->tree()->selectedNode()->info()->cl_key, devserver::kDemoLinkExamFolder);

    // Dropped on the pattern card of its own pattern: nothing happens.
    TFrameLinkExam* card = Cards().at(0);
    const qint32 linkExam = card->linkExamInfo->linkexam_key;
    const qint32 own = card->linkExamInfo->pat_key;
    int ownSlot = -1;
    int otherSlot = -1;
    for (int slot = 1; PatCard(slot) && PatCard(slot)->isVisible(); ++slot) {
        (PatCard(slot)->patInfo->pat_key == own ? ownSlot : otherSlot) = slot;
    }
    ASSERT_GT(ownSlot, 0);
    ASSERT_GT(otherSlot, 0);
    TScreenDriver::Drop(card, PatCard(ownSlot));
    EXPECT_EQ(PatternOf(linkExam), own);
    // The pseudo pattern asks which pattern; cancelling changes nothing.
    shell.selectedPat = 0;
    TScreenDriver::Drop(card, PatCard(0));
    EXPECT_TRUE(shell.calls.contains(u"ShowFormSelectedPat"_s));
    EXPECT_EQ(PatternOf(linkExam), own);
    // Another pattern's card takes it.
    const qint32 other = PatCard(otherSlot)->patInfo->pat_key;
    TScreenDriver::Drop(Cards().at(0), PatCard(otherSlot));
    driver->WaitBuilt();
    EXPECT_EQ(PatternOf(linkExam), other);

    // With two in the cart a drop on a card says one at a time and swaps
    // nothing.
    Select(0);
    Select(1);
    const std::vector<qint32> order = ShownLinkExams();
    TScreenDriver::Drop(Cards().at(0), Cards().at(1), {}, Qt::ControlModifier);
    EXPECT_EQ(prompter.messages.last(), "한문항씩 이동 가능합니다.");
    EXPECT_EQ(ShownLinkExams(), order);
    // The cart's menu on a pattern card changes both and empties the cart.
    const std::vector<qint32> inCart = {order[0], order[1]};
    const auto menuOf = [](TFrameLinkExamPat* card, const QString& pick) {
        return TScreenDriver::ChooseFromMenu(
            [&] {
                QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), card->mapToGlobal(QPoint(10, 10)));
                QApplication::sendEvent(card, &event);
            },
            pick);
    };
    // On the pseudo pattern only the change is offered.
    EXPECT_EQ(menuOf(PatCard(0), u"none"_s), QStringList{u"menuItemUpdatePat"_s});
    TFrameLinkExamPat* target = PatCardOf(other);
    ASSERT_NE(target, nullptr);
    const QStringList offered = menuOf(target, u"menuItemUpdatePat"_s);
    EXPECT_EQ(offered, QStringList({u"menuItemUpdatePat"_s, u"menuItemDeletePat"_s}));
    driver->WaitBuilt();
    for (const qint32 key : inCart) {
        EXPECT_EQ(PatternOf(key), other);
    }
    EXPECT_EQ(CartCount(), "-");
}

TEST_F(LinkExamScreen, CtrlDropSwapsTwoCardsOnScreenOnly) {
    OpenFolder(devserver::kDemoLinkExamFolder);
    const std::vector<qint32> before = ShownLinkExams();
    // Without Ctrl nothing moves.
    TScreenDriver::Drop(Cards().at(0), Cards().at(2));
    EXPECT_EQ(ShownLinkExams(), before);
    TScreenDriver::Drop(Cards().at(0), Cards().at(2), {}, Qt::ControlModifier);
    std::vector<qint32> swapped = before;
    std::swap(swapped[0], swapped[2]);
    EXPECT_EQ(ShownLinkExams(), swapped);
    // The server still has the folder as it was.
    screen->GetLinkExamList(devserver::kDemoLinkExamFolder);
    driver->WaitBuilt();
    EXPECT_EQ(ShownLinkExams(), before);
}

TEST_F(LinkExamScreen, APatternCardDroppedOnAFolderMovesItsLinkExams) {
    OpenFolder(devserver::kDemoLinkExamFolder);
    TFrameLinkExamPat* pattern = PatCard(1);
    ASSERT_NE(pattern, nullptr);
    const qint32 patKey = pattern->patInfo->pat_key;
    const int ofPattern = Count("SELECT COUNT(*) FROM link_exams WHERE cl_key = ? AND pat_key = ?",
                                {std::int64_t{devserver::kDemoLinkExamFolder}, std::int64_t{patKey}});
    const int before = InFolder(devserver::kDemoLinkExamFolder);
    driver->DropOnNode(pattern, driver->Node(739));
    driver->WaitBuilt();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM link_exams WHERE cl_key = 739 AND pat_key = ?", {std::int64_t{patKey}}),
              ofPattern);
    EXPECT_EQ(static_cast<int>(Cards().size()), before - ofPattern);
}

TEST_F(LinkExamScreen, DeleteAndSearch) {
    OpenFolder(devserver::kDemoLinkExamFolder);
    const int before = InFolder(devserver::kDemoLinkExamFolder);
    Select(1);
    const qint32 gone = Cards().at(0)->linkExamInfo->linkexam_key;
    TScreenDriver::ClickIn(Cards().at(0), u"imageLinkExamDel"_s);
    driver->WaitBuilt();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM link_exams WHERE linkexam_key = ?", {std::int64_t{gone}}), 0);
    EXPECT_EQ(static_cast<int>(Cards().size()), before - 1);
    EXPECT_EQ(CartCount(), "1");  // the cart stays

    // By exam key, typed with blanks: every link exam of that exam.
    const qint32 examKey = Cards().at(0)->linkExamInfo->exam_key;
    QString spaced;
    for (const QChar digit : QString::number(examKey)) {
        spaced += u' ' + QString(digit);
    }
    Search(spaced + u" \n"_s);
    EXPECT_EQ(static_cast<int>(Cards().size()),
              Count("SELECT COUNT(*) FROM link_exams WHERE exam_key = ?", {std::int64_t{examKey}}));
    EXPECT_FALSE(PatCard(0)->isVisible());
    EXPECT_FALSE(driver->Visible(u"panelSearch"_s));

    // By code, lower-case n and leading zeros.
    const qint32 key = devserver::kDemoFirstLinkExamKey + 1;
    Search(u"n%1"_s.arg(key, 8, 10, QChar(u'0')));
    ASSERT_EQ(ShownLinkExams(), std::vector<qint32>{key});

    prompter.messages.clear();
    Search(u"  "_s);
    EXPECT_EQ(prompter.messages, QStringList{u"문항번호를 입력하세요."_s});
    // A search the server accepts shows what it found, even nothing; one it
    // refuses leaves the list as it was.
    Search(u"n%1"_s.arg(key, 8, 10, QChar(u'0')));
    ASSERT_EQ(ShownLinkExams(), std::vector<qint32>{key});
    Search(u"999999999"_s);
    EXPECT_EQ(prompter.messages.last(), "입력하신 문항번호는 없는 문항입니다.");
    EXPECT_EQ(ShownLinkExams(), std::vector<qint32>{key});
    // Letters without a leading n send nothing to look for: the server
    // answers with an empty list, which is shown.
    const int told = static_cast<int>(prompter.messages.size());
    Search(u"abc"_s);
    EXPECT_TRUE(Cards().empty());
    EXPECT_EQ(static_cast<int>(prompter.messages.size()), told);
}

TEST_F(LinkExamScreen, AFilterChangeShowsPageOne) {
    OpenFolder(devserver::kDemoLinkExamBenchFolder);
    // A difficulty with a second page of its own.
    int panel = 0;
    for (int d = 1; d <= 4 && panel == 0; ++d) {
        if (Count("SELECT COUNT(*) FROM link_exams WHERE cl_key = ? AND difficulty = ?",
                  {std::int64_t{devserver::kDemoLinkExamBenchFolder}, u"d%1"_s.arg(d).toStdString()}) > 50) {
            panel = d;
        }
    }
    ASSERT_GT(panel, 0);
    driver->Click(u"panelDiff%1"_s.arg(panel));
    driver->WaitBuilt();
    ASSERT_TRUE(driver->ClickPage(2, kArea));
    EXPECT_EQ(driver->CurrentPage(kArea), 2);
    // Back to every difficulty: page 2 would still be full, page 1 shows.
    driver->Click(u"panelDiff0"_s);
    driver->WaitBuilt();
    EXPECT_EQ(driver->CurrentPage(kArea), 1);
    EXPECT_EQ(static_cast<int>(Cards().size()), 50);
}

TEST_F(LinkExamScreen, TheRootIsNoFolder) {
    OpenFolder(devserver::kDemoLinkExamFolder);
    const int shown = static_cast<int>(Cards().size());
    ASSERT_GT(shown, 0);
    QTreeWidget* view = driver->tree()->treeCategory();
    // A click on the root changes nothing: the folder stays the current one
    // and its link exams stay listed.
    driver->ClickNode(view->topLevelItem(0));
    ASSERT_NE(driver->tree()->selectedNode(), nullptr);
    EXPECT_EQ(driver->tree()->selectedNode()->info()->cl_key, devserver::kDemoLinkExamFolder);
    EXPECT_EQ(static_cast<int>(Cards().size()), shown);
    EXPECT_EQ(view->currentItem(), driver->tree()->selectedNode());
}

TEST_F(LinkExamScreen, ExportWritesTheFilteredLinkExamsAndOpensTheFolder) {
    ChooseMiddleSchool();
    driver->Click(u"btnExportExcel"_s);
    EXPECT_EQ(prompter.messages.last(), "excel로 출력할 문항이 없습니다.");

    OpenFolder(devserver::kDemoLinkExamFolder);
    driver->Click(u"btnExportExcel"_s);
    const QString folder = screen->ExportFolder();
    const QString file = folder + u"/소인수분해 기본_linkexam.xlsx"_s;
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(shell.calls.last(), u"OpenFolder %1"_s.arg(folder));
    const QByteArray sheet = archive_kit::ReadEntry(file, u"xl/worksheets/sheet1.xml"_s).value_or(QByteArray());
    const QByteArray strings = archive_kit::ReadEntry(file, u"xl/sharedStrings.xml"_s).value_or(QByteArray());
    EXPECT_TRUE(sheet.contains("r=\"P1\"")) << "16 header cells";
    EXPECT_FALSE(sheet.contains("r=\"Q1\""));
    for (const QString& header : {u"문제번호"_s, u"링크코드"_s, u"브이엑스강의번호"_s}) {
        EXPECT_TRUE(QString::fromUtf8(strings).contains(header)) << header.toStdString();
    }
    // One row per link exam below the headers.
    const int rows = InFolder(devserver::kDemoLinkExamFolder);
    EXPECT_TRUE(sheet.contains(u"r=\"A%1\""_s.arg(rows + 1).toUtf8()));
    EXPECT_FALSE(sheet.contains(u"r=\"A%1\""_s.arg(rows + 2).toUtf8()));

    // A file that cannot be written: the message, and the folder still opens.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    shell.calls.clear();
    driver->Click(u"btnExportExcel"_s);
    EXPECT_EQ(prompter.messages.last(), "엑셀 프로그램이 설치되어있지 않습니다.");
    EXPECT_EQ(shell.calls, QStringList{u"OpenFolder %1"_s.arg(folder)});
}

TEST_F(LinkExamScreen, F5OnTheRootNeedsTheStageAgain) {
    OpenFolder(devserver::kDemoLinkExamFolder);
    QTreeWidget* view = driver->tree()->treeCategory();
    // F5 on a folder reloads its level and selects the parent.
    driver->Key(Qt::Key_F5);
    EXPECT_NE(driver->tree()->selectedNode(), nullptr);
    EXPECT_NE(driver->tree()->selectedNode()->info()->cl_key, devserver::kDemoLinkExamFolder);
    // F5 again climbs to the root, and on the root it empties the tree.
    for (int up = 0; up < 5 && driver->tree()->selectedNode() && driver->tree()->selectedNode()->info()->cl_key != 0; ++up) {
        driver->Key(Qt::Key_F5);
    }
    driver->Key(Qt::Key_F5);
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(view->topLevelItem(0)->childCount(), 0);
    ChooseMiddleSchool();
    EXPECT_GT(view->topLevelItem(0)->childCount(), 0);
}

TEST_F(LinkExamScreen, TheFolderMenuMovesTheCartOnlyWhenItHoldsSomething) {
    OpenFolder(devserver::kDemoLinkExamFolder);
    TCategoryTree* tree = driver->tree();
    const auto enabled = [](QMenu& menu) {
        QStringList names;
        for (const QAction* action : menu.actions()) {
            if (action->isEnabled()) {
                names << action->objectName();
            }
        }
        return names;
    };
    // The root offers only a new folder.
    EXPECT_EQ(enabled(*tree->BuildContextMenu(tree->rootNode(0))), QStringList{u"menuItemAddCateg"_s});
    TCategoryNode* folder = driver->Node(739);
    ASSERT_NE(folder, nullptr);
    EXPECT_FALSE(enabled(*tree->BuildContextMenu(folder)).contains(u"menuItemMoveLinkExam"_s));
    const std::unique_ptr<QMenu> folderMenu = tree->BuildContextMenu(folder);
    const QAction* rename = folderMenu->findChild<QAction*>(u"menuItemEditCateg"_s);
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->text(), u"폴더 이름변경"_s);

    Select(0);
    Select(1);
    const std::vector<qint32> moved = {ShownLinkExams()[0], ShownLinkExams()[1]};
    const std::unique_ptr<QMenu> menu = tree->BuildContextMenu(folder);
    QAction* move = menu->findChild<QAction*>(u"menuItemMoveLinkExam"_s);
    ASSERT_NE(move, nullptr);
    ASSERT_TRUE(move->isEnabled());
    move->trigger();
    driver->WaitBuilt();
    for (const qint32 key : moved) {
        EXPECT_EQ(FolderOf(key), 739);
    }
    EXPECT_EQ(CartCount(), "-");
    EXPECT_EQ(tree->selectedNode()->info()->cl_key, devserver::kDemoLinkExamFolder);
    EXPECT_EQ(static_cast<int>(Cards().size()), InFolder(devserver::kDemoLinkExamFolder));
}

TEST_F(LinkExamScreen, MorePatternsThanSlotsGetMoreCardsAndTheColumnScrolls) {
    OpenFolder(devserver::kDemoLinkExamManyPatternsFolder);
    const int cards = 1 + devserver::kDemoLinkExamManyPatternsCount;
    ASSERT_NE(PatCard(cards - 1), nullptr);
    EXPECT_TRUE(PatCard(cards - 1)->isVisible());
    EXPECT_EQ(PatCard(cards - 1)->pos(), QPoint(((cards - 1) % 2) * 227 + 5, ((cards - 1) / 2) * 85 + 5));
    auto* column = screen->findChild<TCardArea*>(u"scrollBoxLinkExamPat"_s);
    ASSERT_NE(column, nullptr);
    EXPECT_GE(column->content()->height(), PatCard(cards - 1)->geometry().bottom());
    EXPECT_GT(column->verticalScrollBar()->maximum(), 0);
}

/*
 * Drives the passage management screen through the card-screen fixture against a development
 * server. The tests cover listing and paging, a cart that takes one card at a time, moving
 * passages between folders, same-text groups, search by number, passages stored on this computer,
 * the picture preview and wheel scrolling, placeholder pictures and F5 reloads. Each test opens a
 * folder through the fixture and acts through the driver. It then checks both the widgets shown
 * and the server's database rows, which it queries directly. Messages and shell calls land in the
 * prompter and shell stubs, so tests assert on their recorded lists instead of on dialogs.
 */
#include "CardScreenFixture.h"
#include "Seed.h"
#include "screens/exams/FrameExamTextManage.h"
#include "store/FileUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

const QString kExamApi = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;

// Builds a new screen in SetUp before every test, so no test sees cards, cart contents or
// selection left by another.
class PassageScreen : public ::testing::Test, public TCardScreenFixture<TFrameExamTextManage> {
protected:
    void SetUp() override { MakeScreen(); }

    // The passage keys of a folder on the server, in the server's order.
    std::vector<qint32> PassagesOf(qint64 folder) {
        // Rows are sorted by examtext_key, the order the screen is expected to list cards in, so
        // tests can compare slices of this vector with ShownKeys.
        std::vector<qint32> keys;
        for (const auto& row : harness.server().db().Query(
                 "SELECT examtext_key FROM passages WHERE cl_key = ? ORDER BY examtext_key", {folder})) {
            // AsInt yields a 64-bit value; it is narrowed to qint32 to match the card keys the
            // driver reports.
            keys.push_back(static_cast<qint32>(devserver::AsInt(row[0])));
        }
        return keys;
    }
    // A folder of the exam family that holds passages, other than the big one.
    qint64 AnotherPassageFolder() {
        // Groups the passages by folder, drops the demo folder and takes the folder with the most
        // rows. The first column of the first row is its key. The move test asserts that this
        // folder holds at least two passages.
        return devserver::AsInt(harness.server()
                                    .db()
                                    .Query("SELECT cl_key FROM passages WHERE cl_key <> ? GROUP BY cl_key "
                                           "ORDER BY COUNT(*) DESC LIMIT 1",
                                           {std::int64_t{devserver::kDemoPassageFolder}})
                                    .at(0)
                                    .at(0));
    }
    // Polls until every shown card reports a picture, for up to 8000 ms, and returns false on
    // timeout. Pictures arrive after the cards are built. With no cards, all_of is true at once.
    bool WaitPictures() const {
        return QTest::qWaitFor(
            [&] {
                // Cards are read again on each poll, so cards built while waiting are counted too.
                const auto cards = driver->Cards();
                return std::all_of(cards.begin(), cards.end(), [](const TCardBase* card) { return card->hasPicture(); });
            },
            8000);
    }
    // The folder menu of a node, choosing an item; returns the enabled items.
    QStringList ChooseFromFolderMenu(QTreeWidgetItem* node, const QString& item) {
        // Scrolls the node into view first, so its visual rect lies inside the viewport. Otherwise
        // the centre point could fall on another item or on none.
        QTreeWidget* view = driver->tree()->treeCategory();
        view->scrollToItem(node);
        const QPoint at = view->visualItemRect(node).center();
        // The lambda raises the menu with a context-menu event at the node's centre; the named
        // item is chosen and the enabled items are returned. The move test passes an empty item
        // only to read what is offered.
        return TScreenDriver::ChooseFromMenu(
            [&] {
                // The event carries the viewport-local point and the same point mapped to global
                // coordinates, as a real right-click would.
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
                QApplication::sendEvent(view->viewport(), &event);
            },
            item);
    }
};

} // namespace

// The first page holds 50 cards, and page 2 holds the rest from index 50 to the end. Two page
// buttons therefore mean the demo folder holds between 51 and 100 passages.
TEST_F(PassageScreen, ListsAndPagesAFoldersPassages) {
    Open(devserver::kDemoPassageFolder);
    const std::vector<qint32> all = PassagesOf(devserver::kDemoPassageFolder);
    ASSERT_EQ(static_cast<int>(all.size()), devserver::kDemoPassageFolderCount);
    EXPECT_EQ(ShownKeys(), std::vector<qint32>(all.begin(), all.begin() + 50));
    EXPECT_EQ(driver->PageButtons(), (QList<int>{1, 2}));
    // The title names the folder by its cl_key.
    EXPECT_EQ(driver->tree()->title(), u"cl_key = %1"_s.arg(devserver::kDemoPassageFolder));
    // Pictures load after the cards appear; the pixmap is read only once all are present.
    ASSERT_TRUE(WaitPictures());
    // The web pictures of the server are shown as they are.
    const QPixmap picture = driver->CardAt(0)->findChild<QLabel*>(u"imageCard"_s)->pixmap();
    // 310×200 is the size of the server's picture, so the card shows it unscaled.
    EXPECT_EQ(picture.size(), QSize(310, 200));

    ASSERT_TRUE(driver->ClickPage(2));
    EXPECT_EQ(ShownKeys(), std::vector<qint32>(all.begin() + 50, all.end()));

    // A folder without passages shows no cards and no page bar.
    Open(devserver::kDemoEmptyFolder);
    EXPECT_EQ(driver->ShownCards(), 0);
    EXPECT_TRUE(driver->PageButtons().isEmpty());
    // The joined messages are streamed so that a failure shows what was reported.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(PassageScreen, TheCartTakesOneCardAtATime) {
    Open(devserver::kDemoPassageFolder);
    driver->ClickSelect(2);
    // Shift does not select the range 2–6 here; only card 6 is added, so the cart holds two cards.
    driver->ClickSelect(6, Qt::ShiftModifier);  // no ranges on this screen
    EXPECT_EQ(CartCount(), "2");
    // Clicking a card that is already in the cart takes it out again.
    driver->ClickSelect(2);
    EXPECT_EQ(CartCount(), "1");
    driver->ChooseFromCartMenu(u"menuItemEmptyCart"_s);
    // An empty cart shows "-" rather than "0".
    EXPECT_EQ(CartCount(), "-");
    // Emptying the cart from its menu also clears the selection mark on the card.
    EXPECT_FALSE(driver->CardAt(6)->isSelected());
    // Ctrl+A takes the 50 cards of the shown page, not every passage of the folder.
    driver->Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(CartCount(), "50");
    driver->Key(Qt::Key_Escape);
    EXPECT_EQ(CartCount(), "-");
}

TEST_F(PassageScreen, MovingPassagesShowsTheFolderTheyWentTo) {
    const qint64 source = AnotherPassageFolder();
    const std::vector<qint32> before = PassagesOf(source);
    ASSERT_GE(before.size(), 2u);
    Open(devserver::kDemoPassageFolder);
    // The demo folder's node is kept as the move target; opening the source folder next makes the
    // target a node other than the selected one.
    TCategoryNode* target = driver->tree()->selectedNode();
    Open(static_cast<qint32>(source));
    // Without a cart the move is not offered.
    EXPECT_FALSE(ChooseFromFolderMenu(target, {}).contains(u"menuItemMoveExam"_s));
    // Cards 0 and 1 are the source folder's two lowest keys, because cards follow key order.
    driver->ClickSelect(0);
    driver->ClickSelect(1);
    const QStringList offered = ChooseFromFolderMenu(target, u"menuItemMoveExam"_s);
    // The move rebuilds the screen, so the checks wait for the build to finish.
    driver->WaitBuilt();
    EXPECT_TRUE(offered.contains(u"menuItemMoveExam"_s));
    // After the move, the screen selects and shows the folder the passages went to.
    EXPECT_EQ(driver->tree()->selectedNode(), target);
    EXPECT_EQ(CartCount(), "-");
    // The source folder loses exactly its first two keys, and the target gains two.
    EXPECT_EQ(PassagesOf(source), std::vector<qint32>(before.begin() + 2, before.end()));
    const std::vector<qint32> now = PassagesOf(devserver::kDemoPassageFolder);
    EXPECT_EQ(static_cast<int>(now.size()), devserver::kDemoPassageFolderCount + 2);
    EXPECT_EQ(driver->Text(u"labelCart"_s), "0");
    // The target's first page is rebuilt in key order and includes the moved passages wherever
    // their keys fall.
    EXPECT_EQ(ShownKeys(), std::vector<qint32>(now.begin(), now.begin() + 50));
}

TEST_F(PassageScreen, SamePassagesNeedTwo) {
    Open(devserver::kDemoPassageFolder);
    // Counts rows of same_text_groups on the server, so each check sees the database as it is at
    // that moment.
    const auto groups = [&] {
        return devserver::AsInt(harness.server().db().Query("SELECT COUNT(*) FROM same_text_groups").at(0).at(0));
    };
    const qint64 groupsBefore = groups();
    driver->ClickSelect(0);
    // With one card in the cart, no group is created and the cart is left as it was.
    driver->ChooseFromCartMenu(u"menuItemSameText"_s);
    EXPECT_EQ(groups(), groupsBefore);
    EXPECT_EQ(CartCount(), "1");
    driver->ClickSelect(3);
    // With two cards, one group row is added, the cart is emptied and the page is rebuilt with its
    // 50 cards.
    driver->ChooseFromCartMenu(u"menuItemSameText"_s);
    driver->WaitBuilt();
    EXPECT_EQ(groups(), groupsBefore + 1);
    EXPECT_EQ(CartCount(), "-");
    EXPECT_EQ(driver->ShownCards(), 50);
}

TEST_F(PassageScreen, SearchByNumber) {
    Open(devserver::kDemoPassageFolder);
    // The lowest key of another folder, so the search has to reach passages outside the open
    // folder.
    const qint32 wanted = PassagesOf(AnotherPassageFolder()).front();
    auto* edit = driver->Find<QLineEdit>(u"editSearchKeyword"_s);
    driver->Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(driver->Visible(u"panelSearch"_s));
    // For a key 1234 the text " 1234 " becomes " 1 234 " after a space is inserted at index 2. The
    // search must therefore ignore spaces around the number and inside it.
    QTest::keyClicks(edit, u" %1 "_s.arg(wanted).insert(2, u' '));
    QTest::keyClick(edit, Qt::Key_Return);
    driver->WaitBuilt();
    EXPECT_EQ(ShownKeys(), std::vector<qint32>{wanted});
    // A successful search hides the search panel again.
    EXPECT_FALSE(driver->Visible(u"panelSearch"_s));

    driver->Key(Qt::Key_F, Qt::ControlModifier);
    // The first click, with nothing typed, gives the message asking for a number. 88888, a number
    // without a passage, gives the second. Neither changes the cards shown.
    driver->Click(u"btnSearchKeyword"_s);
    QTest::keyClicks(edit, "88888");
    driver->Click(u"btnSearchKeyword"_s);
    EXPECT_EQ(prompter.messages, (QStringList{"문항번호를 입력하세요.", "입력하신 지문번호는 없는 번호입니다."}));
    EXPECT_EQ(ShownKeys(), std::vector<qint32>{wanted});
}

TEST_F(PassageScreen, TheLocalRootListsThePassagesOfThisComputer) {
    const QString root = layout.GetUserFolder() + u"/local_examtext"_s;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    int i = 0;
    // Folders are created in the order 10, 2, 1, so the expected listing 1, 2, 10 is numeric. It
    // is neither creation order nor string order, in which "10" would come before "2".
    for (const int key : {10, 2, 1}) {
        const QString folder = u"%1/etk-%2"_s.arg(root).arg(key);
        ASSERT_TRUE(QDir().mkpath(folder));
        QImage picture(310, 200, QImage::Format_RGB32);
        // Key 10 gets red, key 2 green and key 1 blue.
        picture.fill(colours[i++]);
        // A local picture is named <key>-web-text.png inside etk-<key>; the description is
        // <key>.dat.
        ASSERT_TRUE(picture.save(u"%1/%2-web-text.png"_s.arg(folder).arg(key)));
        ASSERT_TRUE(WriteTextFile(u"%1/%2.dat"_s.arg(folder).arg(key),
                                  u"{\"examtext_key\":%1,\"examtext_local\":\"local_examtext\"}"_s.arg(key)));
    }
    // etk-7 has no .dat file, and etk-8 has a .dat that is not valid JSON. Both are left out of
    // the list.
    ASSERT_TRUE(QDir().mkpath(root + u"/etk-7"_s));  // no description
    ASSERT_TRUE(WriteTextFile(root + u"/etk-8/8.dat"_s, u"{broken"_s));
    driver->ClickNode(driver->tree()->localRootNode());
    EXPECT_EQ(driver->tree()->title(), "로컬폴더");
    EXPECT_EQ(ShownKeys(), (std::vector<qint32>{1, 2, 10}));
    // The two bad folders are reported together in a single message.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains(u"etk-7"_s) && prompter.messages[0].contains(u"etk-8"_s))
        << prompter.messages[0].toStdString();
    // Each card shows its own local picture.
    const QImage first = driver->CardAt(0)->findChild<QLabel*>(u"imageCard"_s)->pixmap().toImage();
    // Card 0 is key 1, whose picture was filled blue, so the card shows its own file and not one
    // read by position.
    EXPECT_EQ(first.pixelColor(10, 10), QColor(Qt::blue));
}

// A local passage's number is no server key: the folder menu moves no cart
// that holds one, and the server passage of that number stays where it is.
TEST_F(PassageScreen, LocalPassagesGoIntoNoServerFolder) {
    // A local passage is given the same number as the demo folder's first server passage, so a
    // move that used the number as a server key would move the server passage.
    const qint32 key = PassagesOf(devserver::kDemoPassageFolder).front();
    const QString folder = u"%1/local_examtext/etk-%2"_s.arg(layout.GetUserFolder()).arg(key);
    ASSERT_TRUE(WriteTextFile(u"%1/%2.dat"_s.arg(folder).arg(key),
                              u"{\"examtext_key\":%1,\"examtext_local\":\"local_examtext\"}"_s.arg(key)));
    const qint64 target = AnotherPassageFolder();
    Open(static_cast<qint32>(target));
    TCategoryNode* targetNode = driver->tree()->selectedNode();
    driver->ClickNode(driver->tree()->localRootNode());
    ASSERT_EQ(ShownKeys(), std::vector<qint32>{key});
    driver->ClickSelect(0);
    // Earlier messages are cleared so only the move's own message is compared.
    prompter.messages.clear();
    ChooseFromFolderMenu(targetNode, u"menuItemMoveExam"_s);
    driver->WaitBuilt();
    EXPECT_EQ(prompter.messages, QStringList{u"로컬 지문은 폴더로 이동할 수 없습니다."_s});
    // The server passage with that number is still first in the demo folder, and the cart keeps
    // its card.
    EXPECT_EQ(PassagesOf(devserver::kDemoPassageFolder).front(), key);
    EXPECT_EQ(CartCount(), "1");
}

TEST_F(PassageScreen, APictureClickOpensThePreviewAndTheWheelScrolls20PixelsANotch) {
    Open(devserver::kDemoPassageFolder);
    TCardBase* card = driver->CardAt(4);
    TScreenDriver::ClickIn(card, u"imageCard"_s);
    // The shell records one preview call carrying the key of the fifth card.
    EXPECT_EQ(shell.calls, QStringList{u"ShowFormExamTextPreview %1"_s.arg(ShownKeys()[4])});

    auto* area = driver->Find<QScrollArea>(u"scrollBoxExamText"_s);
    ASSERT_NE(area, nullptr);
    // The content must scroll further than 100 pixels so that the 20- and 40-pixel steps below are
    // not cut short by the maximum.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 100);
    const auto wheel = [&](int delta) {
        const QPointF at(area->width() / 2.0, area->height() / 2.0);
        // A negative angle delta scrolls down; 120 is one notch of a standard wheel.
        QWheelEvent event(at, area->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &event);
    };
    wheel(-120);
    EXPECT_EQ(area->verticalScrollBar()->value(), 20);
    // Smooth scrolling: small steps add up to whole notches.
    wheel(-60);
    EXPECT_EQ(area->verticalScrollBar()->value(), 20);
    wheel(-60);
    EXPECT_EQ(area->verticalScrollBar()->value(), 40);
}

TEST_F(PassageScreen, AMissingPictureShowsThePlaceholderNotAnotherPassagesPicture) {
    Open(devserver::kDemoPassageFolder);
    ASSERT_TRUE(WaitPictures());
    const qint32 key = ShownKeys()[0];
    // The server loses the passage's picture (it cannot be drawn again either).
    harness.server().db().Exec("UPDATE passages SET demo_text = '' WHERE examtext_key = ?", {std::int64_t{key}});
    QDir(QString::fromStdString(harness.server().dataDir()) + u"/files/websvr/contents/common/examtext"_s)
        .removeRecursively();
    // The refresh rebuilds the cards, so card 0 may reuse a widget that earlier showed a picture.
    driver->Click(u"imageRefresh"_s);
    driver->WaitBuilt();
    ASSERT_TRUE(WaitPictures());
    const QImage shown = driver->CardAt(0)->findChild<QLabel*>(u"imageCard"_s)->pixmap().toImage();
    // The placeholder scaled to fit 314×245 with its aspect kept. QImage equality compares pixels,
    // so a picture left from another passage would not match.
    const QImage placeholder = icons.picture(u"exam"_s, u"exampreview-empty"_s)
                                   .scaled(QSize(314, 245), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                   .toImage();
    EXPECT_EQ(shown, placeholder);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(PassageScreen, F5ReloadsTheFolderLevelWhereverTheMouseIs) {
    TCategoryNode* folder = Open(devserver::kDemoPassageFolder);
    ASSERT_NE(folder, nullptr);
    // cl_key of the opened folder's parent in the tree.
    const qint32 parent = TCategoryTree::NodeOf(folder->parent())->info()->cl_key;
    // Adds a closed child folder under that parent, one level deeper, directly in the database;
    // the screen learns of it only by reloading.
    harness.server().db().Exec("INSERT INTO categories (family, parent_key, cl_name, depth, state) "
                               "SELECT 'exam', cl_key, '새 지문 폴더', depth + 1, 'close' FROM categories WHERE cl_key = ?",
                               {std::int64_t{parent}});
    const qint32 added = static_cast<qint32>(harness.server().db().LastInsertId());
    // The mouse over the cards: on this screen F5 still reloads the level.
    QCursor::setPos(driver->Find<QWidget>(u"scrollBoxExamText"_s)->mapToGlobal(QPoint(200, 200)));
    EXPECT_TRUE(driver->Key(Qt::Key_F5));
    driver->WaitBuilt();
    EXPECT_NE(driver->Node(added), nullptr);
    // The reload lists the new folder and leaves the parent of the opened folder selected.
    EXPECT_EQ(driver->tree()->selectedNode(), driver->Node(parent));
}

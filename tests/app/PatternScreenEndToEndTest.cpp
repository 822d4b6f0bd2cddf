// The pattern screen in the whole program against the stand-in server: a
// pattern created through the add dialog, edited, moved to another unit and
// deleted.

#include "MainWindowFixture.h"
#include "ScreenDriver.h"
#include "screens/linkexams/FormAddPat.h"
#include "screens/linkexams/FramePat.h"
#include "screens/linkexams/FramePatManage.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// SetUp signs in with the program's own screens, opens the pattern screen and selects grade 7,
// then the munit, sunit and punit in turn. A fatal assertion here makes gtest skip the test body.
class PatternScreenEndToEnd : public ::testing::Test, public TMainWindowFixture {
protected:
    void SetUp() override {
        SignIn();
        QTest::mouseClick(window->menuButton(TScreenKind::PatManage), Qt::LeftButton);
        screen = window->findChild<TFramePatManage*>();
        ASSERT_NE(screen, nullptr);
        driver = std::make_unique<TScreenDriver>(screen);
        // 2022 › 중1 › 1학기, down to the demo unit.
        QTest::mouseClick(screen->findChild<QToolButton*>(u"btnGrade7"_s), Qt::LeftButton);
        TCategoryNode* node = nullptr;
        for (const int key : {devserver::kDemoPatternMunit, devserver::kDemoPatternSunit, devserver::kDemoPatternPunit}) {
            // The first lookup starts at root node 0; each later one starts at the node found
            // before it.
            node = screen->unitTree()->FindChild(node ? node : screen->unitTree()->rootNode(0), key);
            ASSERT_NE(node, nullptr) << key;
            screen->unitTree()->treeCategoryClick(node);
            // Each selection rebuilds the screen, so the test waits before it looks up the next
            // node.
            ASSERT_TRUE(driver->WaitBuilt());
        }
    }

    // Scans the current cards for the pattern key and skips cards without patInfo. It returns
    // nullptr when none matches, which is how a removed card is detected.
    TFramePat* Card(qint64 patKey) const {
        for (TFramePat* card : screen->patCards()) {
            if (card->patInfo && card->patInfo->pat_key == patKey) {
                return card;
            }
        }
        return nullptr;
    }
    // name, type, order, status and the unit keys of a pattern.
    std::vector<std::string> Pattern(qint64 patKey) {
        // at(0) throws when no row has the key. All values are read as text, so block order
        // compares as "9".
        const auto rows = harness.server().db().Query(
            "SELECT pat_name, pat_type, block_order, status, munit_key, sunit_key, punit_key FROM patterns "
            "WHERE pat_key = ?",
            {patKey});
        std::vector<std::string> values;
        for (const auto& value : rows.at(0)) {
            values.push_back(devserver::AsText(value));
        }
        return values;
    }
    std::vector<std::string> UnitOf(qint64 patKey) {
        const std::vector<std::string> pattern = Pattern(patKey);
        // Columns 4 to 6, the munit, sunit and punit keys, in the same order that UnitKeys
        // returns.
        return {pattern.begin() + 4, pattern.end()};
    }
    // Reads a category's three unit keys, so they can be compared with UnitOf.
    std::vector<std::string> UnitKeys(qint64 clKey) {
        const auto row = harness.server()
                             .db()
                             .Query("SELECT munit_key, sunit_key, punit_key FROM categories WHERE cl_key = ?", {clKey})
                             .at(0);
        return {devserver::AsText(row[0]), devserver::AsText(row[1]), devserver::AsText(row[2])};
    }

    TFramePatManage* screen = nullptr;
    std::unique_ptr<TScreenDriver> driver;
};

} // namespace

TEST_F(PatternScreenEndToEnd, APatternIsCreatedEditedMovedAndDeleted) {
    // Created in the demo unit through the add dialog.
    WhenModal<TFormAddPat>([](TFormAddPat* dialog) {
        dialog->imageAddPatTypeClick(1);
        dialog->editPatName->setText(u"새로 만든 유형"_s);
        QTest::mouseClick(dialog->btnAddPat, Qt::LeftButton);
    });
    // The dialog answer is armed first; clicking create runs the dialog, and type 1 is expected to
    // be stored as "app".
    QTest::mouseClick(screen->findChild<QPushButton*>(u"btnCreatePat"_s), Qt::LeftButton);
    ASSERT_TRUE(driver->WaitBuilt());
    const auto made = harness.server().db().Query("SELECT pat_key FROM patterns WHERE pat_name = ?",
                                                  {std::string("새로 만든 유형")});
    ASSERT_EQ(made.size(), 1u);
    const qint64 key = devserver::AsInt(made[0][0]);
    // The new pattern must carry the demo unit's own three unit keys.
    const std::vector<std::string> unit = UnitKeys(devserver::kDemoPatternPunit);
    EXPECT_EQ(Pattern(key)[1], "app");
    EXPECT_EQ(UnitOf(key), unit);
    ASSERT_NE(Card(key), nullptr);

    // Edited: name and order.
    Card(key)->findChild<QLineEdit*>(u"editPatName"_s)->setText(u"고친 유형"_s);
    Card(key)->findChild<QLineEdit*>(u"editPatOrder"_s)->setText(u"9"_s);
    // The edited name and order are sent only when update is clicked.
    QTest::mouseClick(Card(key)->findChild<QPushButton*>(u"btnUpdate"_s), Qt::LeftButton);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(Pattern(key)[0], "고친 유형");
    EXPECT_EQ(Pattern(key)[2], "9");

    // Moved through the pattern cart to another unit of the same minor unit.
    const auto siblings = harness.server().db().Query(
        "SELECT cl_key FROM categories WHERE family = 'pat' AND parent_key = ? AND cl_key <> ? ORDER BY cl_key",
        {std::int64_t{devserver::kDemoPatternSunit}, std::int64_t{devserver::kDemoPatternPunit}});
    ASSERT_FALSE(siblings.empty());
    const qint64 targetKey = devserver::AsInt(siblings[0][0]);
    TCategoryNode* target = driver->Node(static_cast<qint32>(targetKey));
    ASSERT_NE(target, nullptr);
    // Marks the card in the pattern cart, which the move action acts on.
    QTest::mouseClick(Card(key)->findChild<QWidget*>(u"linkImageSelect"_s), Qt::LeftButton);
    const std::unique_ptr<QMenu> menu = screen->unitTree()->BuildContextMenu(target);
    QAction* move = menu->findChild<QAction*>(u"menuItemMovePat"_s);
    // The move item must exist and be enabled while a pattern is marked.
    ASSERT_TRUE(move && move->isEnabled());
    move->trigger();
    ASSERT_TRUE(driver->WaitBuilt());
    const std::vector<std::string> targetUnit = UnitKeys(targetKey);
    EXPECT_EQ(UnitOf(key), targetUnit);
    // The selection follows the move, so Card(key) below finds the pattern in the target unit.
    EXPECT_EQ(screen->unitTree()->selectedNode(), target);

    // Deleted from the unit it is shown in now.
    ASSERT_NE(Card(key), nullptr);
    QTest::mouseClick(Card(key)->findChild<QPushButton*>(u"btnDel"_s), Qt::LeftButton);
    ASSERT_TRUE(driver->WaitBuilt());
    // Deleting keeps the row and sets its status to "deleted", and the card leaves the screen.
    EXPECT_EQ(Pattern(key)[3], "deleted");
    EXPECT_EQ(Card(key), nullptr);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

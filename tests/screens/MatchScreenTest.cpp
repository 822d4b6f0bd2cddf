/*
 * Drives the unit-to-concept matching screen against the demo server and checks what it shows
 * against rows read straight from the server's database. Each test builds the screen through the
 * card-screen fixture, then acts through the driver, the curriculum buttons and tree clicks.
 * MatchScreen starts every test on 중1 of the starting revision. Its helpers find a unit's folder
 * key, open a concept folder in the pop-up tree, read a unit's concept links in block order and
 * build a unit's context menu. MatchScreenOpening stops before any grade is chosen and compares
 * the top units shown with those the server holds.
 */
#include "CardScreenFixture.h"
#include "Seed.h"
#include "screens/concepts/FrameUnitMatchConcept.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Fixture whose tests all begin with grade 7, the 중1 named below, already fetched and built in the
// tree.
class MatchScreen : public ::testing::Test, public TCardScreenFixture<TFrameUnitMatchConcept> {
protected:
    void SetUp() override {
        MakeScreen();
        // 중1, first semester, of the 2015 revision the screen starts with.
        ASSERT_TRUE(driver->Find<QToolButton>(u"btnRevise1"_s)->isChecked());
        // WaitBuilt lets the tree fetched for the grade finish building before any test looks at
        // it.
        screen->curriculum()->btnGradeClick(7);
        driver->WaitBuilt();
    }

    // Looks up the cl_key of the 'pat' folder for one sub-unit of the demo unit whose main and sub
    // keys are fixed, given its punit key, taking the first column of the first row.
    qint64 UnitFolder(qint32 punit) {
        return devserver::AsInt(harness.server()
                                    .db()
                                    .Query("SELECT cl_key FROM categories WHERE family = 'pat' AND munit_key = ? "
                                           "AND sunit_key = ? AND punit_key = ?",
                                           {std::int64_t{devserver::kDemoUnitFewConceptsMunit},
                                            std::int64_t{devserver::kDemoUnitFewConceptsSunit}, std::int64_t{punit}})
                                    .at(0)
                                    .at(0));
    }
    // Opens the concept folder in the pop-up concept tree.
    void OpenConceptFolder(qint64 key) {
        TCategoryTree* tree = screen->conceptTree();
        TCategoryNode* node = tree->rootNode(0);
        // FolderPath yields the keys from the root down to the folder. Each step waits up to 8
        // seconds for the child to appear, then clicks it and waits for the build, so one level is
        // loaded before the next is sought. The streamed step names the key that never appeared.
        for (const qint32 step : FolderPath(key)) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return tree->FindChild(node, step) != nullptr; }, 8000)) << step;
            node = tree->FindChild(node, step);
            tree->treeCategoryClick(node);
            driver->WaitBuilt();
        }
    }
    // Returns the unit's links as (concept_key, block_order) pairs ordered by block order and then
    // key. Two reads therefore compare equal only when the server holds the same links in the same
    // order.
    std::vector<std::pair<qint64, qint64>> Links(qint32 punit) {
        std::vector<std::pair<qint64, qint64>> links;
        for (const auto& row : harness.server().db().Query(
                 "SELECT concept_key, block_order FROM unit_concepts WHERE munit_key = ? AND sunit_key = ? AND "
                 "punit_key = ? ORDER BY block_order, concept_key",
                 {std::int64_t{devserver::kDemoUnitFewConceptsMunit}, std::int64_t{devserver::kDemoUnitFewConceptsSunit},
                  std::int64_t{punit}})) {
            links.emplace_back(devserver::AsInt(row[0]), devserver::AsInt(row[1]));
        }
        return links;
    }
    // Builds the context menu of the tree node for a folder key. The caller owns the menu; used as
    // a temporary, it is freed at the end of the full expression.
    std::unique_ptr<QMenu> UnitMenu(qint64 folder) { return driver->tree()->BuildContextMenu(driver->Node(folder)); }
};

// The screen as it opens, before any grade is chosen.
class MatchScreenOpening : public ::testing::Test, public TCardScreenFixture<TFrameUnitMatchConcept> {
protected:
    // Only builds the screen, with no grade clicked, so tests see the tree before anything is
    // fetched.
    void SetUp() override { MakeScreen(); }

    // The keys of the top units of the 2015 revision for a grade and
    // semester, as the server holds them.
    std::vector<qint64> TopUnits(const char* grade, const char* semester) {
        std::vector<qint64> keys;
        // parent_key = 0 picks top-level units. Ordering by cl_key matches ShownTopUnits, which
        // sorts its keys.
        for (const auto& row : harness.server().db().Query(
                 "SELECT cl_key FROM categories WHERE family = 'pat' AND parent_key = 0 AND revise_id = '2015' AND "
                 "grade_id = ? AND semester_id = ? ORDER BY cl_key",
                 {std::string(grade), std::string(semester)})) {
            keys.push_back(devserver::AsInt(row[0]));
        }
        return keys;
    }
    // Collects the cl_key of each child of the tree's root and sorts them, so the comparison with
    // TopUnits ignores the order in which the tree shows them.
    std::vector<qint64> ShownTopUnits() const {
        std::vector<qint64> keys;
        TCategoryNode* root = driver->tree()->rootNode(0);
        for (int i = 0; i < root->childCount(); ++i) {
            keys.push_back(TCategoryTree::NodeOf(root->child(i))->info()->cl_key);
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

} // namespace

TEST_F(MatchScreenOpening, TheRootShowsBeforeAGradeAndAnotherGradeKeepsTheSemester) {
    // Before a grade: the bare root, shown and chosen, with nothing fetched.
    TCategoryNode* root = driver->tree()->rootNode(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), u"유형목록"_s);
    EXPECT_EQ(driver->tree()->selectedNode(), root);
    EXPECT_EQ(root->childCount(), 0);

    // 중1, second semester, then 중2: the second semester stays.
    const std::vector<qint64> m2s2 = TopUnits("m2", "s2");
    ASSERT_FALSE(m2s2.empty());
    // The two semesters of 중2 must differ, or seeing s2's units after the switch would not prove
    // that the semester stayed.
    ASSERT_NE(m2s2, TopUnits("m2", "s1"));
    screen->curriculum()->btnGradeClick(7);
    driver->Click(u"btnSemester2"_s);
    screen->curriculum()->btnGradeClick(8);
    EXPECT_EQ(screen->curriculum()->choice().semester(), u"s2"_s);
    EXPECT_TRUE(driver->Find<QToolButton>(u"btnSemester2"_s)->isChecked());
    EXPECT_EQ(ShownTopUnits(), m2s2);
    EXPECT_EQ(driver->tree()->rootNode(0)->text(0), u"유형목록"_s);

    // After a high-school grade a middle-school one starts at the first.
    screen->curriculum()->btnGradeClick(10);
    EXPECT_EQ(screen->curriculum()->choice().semester(), u"all"_s);
    screen->curriculum()->btnGradeClick(8);
    EXPECT_EQ(screen->curriculum()->choice().semester(), u"s1"_s);
    EXPECT_EQ(ShownTopUnits(), TopUnits("m2", "s1"));
    // No prompt was raised along the way; on failure the messages are printed joined by '|'.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(MatchScreen, ALectureIconsMenuPlaysTheLectureButAddsNone) {
    ASSERT_NE(Open(UnitFolder(devserver::kDemoUnitManyConceptsPunit)), nullptr);
    // Linked concepts with and without a summary lecture.
    TFrameConcept* with = nullptr;
    TFrameConcept* without = nullptr;
    // Sorts the linked cards by whether their concept has a summary lecture; the last card of each
    // kind is the one kept.
    for (TCardBase* card : driver->Cards(u"scrollBoxUnitConcept"_s)) {
        auto* concept_ = static_cast<TFrameConcept*>(card);
        (concept_->conceptInfo->summary_lecture > 0 ? with : without) = concept_;
    }
    // Both kinds must be present in the many-concepts unit for the two menu checks to mean
    // anything.
    ASSERT_TRUE(with && without);
    const auto menuOf = [](TFrameConcept* card, const QString& choose) {
        // Opens the context menu of the card's summary image and chooses the named item. The
        // result is compared with the single item for the card with a lecture and with an empty
        // list for the card without one.
        return TScreenDriver::ChooseFromContextMenu(card->findChild<TCardImage*>(u"imageSummary"_s), choose);
    };
    EXPECT_EQ(menuOf(with, u"menuItemExecuteLecture"_s), QStringList{u"menuItemExecuteLecture"_s});
    ASSERT_FALSE(shell.calls.isEmpty());
    // The shell gets the play request carrying the lecture key, then the concept key, tagged
    // lecsum concept.
    EXPECT_EQ(shell.calls.last(),
              u"GetLectureInfoAfterPlay %1 %2 lecsum concept"_s.arg(with->conceptInfo->summary_lecture)
                  .arg(with->conceptInfo->concept_key));
    // "강의 추가" is there but does nothing here.
    const qsizetype calls = shell.calls.size();
    EXPECT_EQ(menuOf(without, u"menuItemAddLecture"_s), QStringList{});
    EXPECT_EQ(shell.calls.size(), calls);
}

TEST_F(MatchScreen, AUnitShowsEveryLinkedConceptAndTheFolderOnlyTheOthers) {
    const qint64 many = UnitFolder(devserver::kDemoUnitManyConceptsPunit);
    ASSERT_NE(Open(many), nullptr);
    // linked() holds one entry per linked concept of the unit.
    EXPECT_EQ(screen->linked().count(), devserver::kDemoUnitManyConceptsCount);
    // More than fifty: the column scrolls on.
    EXPECT_EQ(driver->ShownCards(u"scrollBoxUnitConcept"_s), devserver::kDemoUnitManyConceptsCount);
    // The card named with index 54 exists, so cards beyond the first fifty were built.
    EXPECT_NE(driver->Find<QWidget>(u"frameUnitConcept54"_s), nullptr);
    // A linked card's select link is hidden.
    EXPECT_FALSE(driver->CardAt(0, u"scrollBoxUnitConcept"_s)->findChild<QWidget*>(u"linkImageSelect"_s)->isVisible());

    const qint64 few = UnitFolder(devserver::kDemoUnitFewConceptsPunit);
    ASSERT_NE(Open(few), nullptr);
    EXPECT_EQ(screen->linked().count(), devserver::kDemoUnitFewConceptsCount);
    OpenConceptFolder(devserver::kDemoConceptTwoPageFolder);
    // The right-hand list shows the folder's concepts less those already linked to the unit, so
    // its count is the folder total minus the unit's linked count.
    EXPECT_EQ(screen->concepts().count(), devserver::kDemoConceptTwoPageCount - devserver::kDemoUnitFewConceptsCount);
    // The same folder listed twice counts the same.
    driver->Click(u"imageRefresh"_s);
    driver->WaitBuilt();
    // After the refresh the count panel must show the same difference, not a larger total.
    EXPECT_EQ(driver->Text(u"panelLecture0Count"_s),
              QString::number(devserver::kDemoConceptTwoPageCount - devserver::kDemoUnitFewConceptsCount));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(MatchScreen, TheCartIsLinkedToAUnitInCartOrder) {
    const qint64 few = UnitFolder(devserver::kDemoUnitFewConceptsPunit);
    ASSERT_NE(Open(few), nullptr);
    OpenConceptFolder(devserver::kDemoConceptTwoPageFolder);
    // Snapshot of the links before any change, in block order.
    const auto before = Links(devserver::kDemoUnitFewConceptsPunit);

    // An empty cart: told so, nothing sent.
    UnitMenu(few)->findChild<QAction*>(u"menuItemAddMatchConcept"_s)->trigger();
    // Exactly one prompt is raised, and the links are untouched.
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(Links(devserver::kDemoUnitFewConceptsPunit), before);

    std::vector<qint32> chosen;
    // Cards are selected in slots 2, 0 and 1 so that cart order differs from list order. Their
    // keys are kept in click order for the check below.
    for (const int slot : {2, 0, 1}) {
        TCardBase* card = driver->CardAt(slot, u"scrollBoxConcept"_s);
        TScreenDriver::ClickIn(card, u"linkImageSelect"_s);
        chosen.push_back(static_cast<TFrameConcept*>(card)->conceptInfo->concept_key);
    }
    ASSERT_EQ(CartCount(), u"3"_s);
    UnitMenu(few)->findChild<QAction*>(u"menuItemAddMatchConcept"_s)->trigger();
    driver->WaitBuilt();
    // Linked after the unit's own, in cart order.
    const auto after = Links(devserver::kDemoUnitFewConceptsPunit);
    // The three new links must follow the existing ones. Links orders by block_order, so they come
    // last only when they are given higher block orders than the unit's own.
    ASSERT_EQ(after.size(), before.size() + 3);
    for (size_t i = 0; i < chosen.size(); ++i) {
        EXPECT_EQ(after[before.size() + i].first, chosen[i]);
    }
    // Both lists follow: the linked ones leave the right-hand list.
    EXPECT_EQ(screen->linked().count(), devserver::kDemoUnitFewConceptsCount + 3);
    EXPECT_EQ(screen->concepts().count(),
              devserver::kDemoConceptTwoPageCount - devserver::kDemoUnitFewConceptsCount - 3);
    // Linking empties the cart, whose counter then reads '-'.
    EXPECT_EQ(CartCount(), u"-"_s);

    // Only units of a main unit have the menu.
    TCategoryNode* top = driver->tree()->rootNode(0);
    // The root gets no menu: null comes back instead.
    EXPECT_EQ(driver->tree()->BuildContextMenu(top), nullptr);
}

TEST_F(MatchScreen, ARevisionShowsItsOwnUnitsForTheGradeChosen) {
    // 중1 of 2015 is shown; 2010 has units of its own for 중1.
    const auto unitsOf = [&](const char* revise) {
        return devserver::AsInt(harness.server()
                                    .db()
                                    .Query("SELECT COUNT(*) FROM categories WHERE family = 'pat' AND parent_key = 0 AND "
                                           "revise_id = ? AND grade_id = 'm1' AND semester_id = 's1'",
                                           {std::string(revise)})
                                    .at(0)
                                    .at(0));
    };
    TCategoryNode* root = driver->tree()->rootNode(0);
    // Waits up to 8 seconds for the starting revision's units to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->childCount() > 0; }, 8000));
    EXPECT_EQ(root->childCount(), unitsOf("2015"));
    driver->Click(u"btnRevise2"_s);
    driver->WaitBuilt();
    // The root is read again after the switch rather than reusing the pointer held before it.
    root = driver->tree()->rootNode(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->childCount() > 0; }, 8000));
    EXPECT_EQ(root->childCount(), unitsOf("2010"));
    // The first shown unit must itself belong to 2010, so that the counts could not match by
    // chance.
    const qint32 first = TCategoryTree::NodeOf(root->child(0))->info()->cl_key;
    EXPECT_EQ(devserver::AsText(harness.server()
                                    .db()
                                    .Query("SELECT revise_id FROM categories WHERE cl_key = ?", {std::int64_t{first}})
                                    .at(0)
                                    .at(0)),
              "2010");
    // The curriculum choice follows the button, holding revision 2010.
    EXPECT_EQ(screen->curriculum()->choice().revise(), u"2010"_s);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

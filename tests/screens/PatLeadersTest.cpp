// The pattern screen on the stand-in server's demo curriculum: a pattern's
// link exams, the one-per-difficulty cart and setting the leaders.

#include "CardScreenFixture.h"
#include "Seed.h"
#include "screens/linkexams/FramePatManage.h"

#include <gtest/gtest.h>

#include <QToolButton>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Drives the pattern management screen against the demo curriculum. SetUp builds the screen, picks
// a grade and walks down three demo unit keys so that pattern cards exist. Leaders reads a
// pattern's four leader columns straight from the server database, so the test can compare what
// the screen did with the stored row. Press clicks a card's difficulty icon and waits for the
// rebuild. The single test checks the listing, the one-per-difficulty cart rule, writing leaders
// from the cart, and unselecting by pressing the shown difficulty again.
class PatLeaders : public ::testing::Test, public TCardScreenFixture<TFramePatManage> {
protected:
    void SetUp() override {
        MakeScreen();
        // 2022 › 중1 › 1학기, then the demo unit's major unit, minor unit and
        // pattern group.
        QTest::mouseClick(screen->findChild<QToolButton*>(u"btnGrade7"_s), Qt::LeftButton);
        // node starts null, so the first key is searched under root node 0 and each later key
        // under the node found before it. The keys must therefore run from the major unit down to
        // the pattern group.
        TCategoryNode* node = nullptr;
        for (const int key : {devserver::kDemoPatternMunit, devserver::kDemoPatternSunit, devserver::kDemoPatternPunit}) {
            node = screen->unitTree()->FindChild(node ? node : screen->unitTree()->rootNode(0), key);
            ASSERT_NE(node, nullptr) << key;
            screen->unitTree()->treeCategoryClick(node);
            // Each click loads the next level. Waiting here stops the next FindChild from
            // searching a level that is not built yet.
            ASSERT_TRUE(driver->WaitBuilt());
        }
        ASSERT_FALSE(screen->patCards().empty());
    }

    // Returns the d1 to d4 leader keys in column order, so index 0 is d1. rows.at(0) throws if no
    // pattern row matches patKey.
    std::array<qint64, 4> Leaders(qint32 patKey) {
        const auto rows = harness.server().db().Query(
            "SELECT d1_linkexam_key, d2_linkexam_key, d3_linkexam_key, d4_linkexam_key FROM patterns "
            "WHERE pat_key = ?",
            {std::int64_t{patKey}});
        return {devserver::AsInt(rows.at(0)[0]), devserver::AsInt(rows.at(0)[1]), devserver::AsInt(rows.at(0)[2]),
                devserver::AsInt(rows.at(0)[3])};
    }
    std::vector<TFrameLinkExam*> LinkExamCards() const {
        return driver->Cards<TFrameLinkExam>(u"scrollBoxLinkExam"_s);
    }
    // A difficulty of 1 to 4 selects imageDifficulty1 to imageDifficulty4. The wait makes sure the
    // link exam box is rebuilt before the caller inspects it.
    void Press(TFramePat* card, int difficulty) {
        QTest::mouseClick(card->findChild<QWidget*>(u"imageDifficulty%1"_s.arg(difficulty)), Qt::LeftButton);
        ASSERT_TRUE(driver->WaitBuilt());
    }
};

} // namespace

TEST_F(PatLeaders, APatternsLinkExamsAndItsLeaders) {
    TFramePat* card = screen->patCards().front();
    const qint32 patKey = card->patInfo->pat_key;
    const auto rows = harness.server().db().Query("SELECT COUNT(*) FROM link_exams WHERE pat_key = ?",
                                                  {std::int64_t{patKey}});
    const int count = static_cast<int>(devserver::AsInt(rows.at(0)[0]));
    // With fewer than two link exams no difficulty could appear twice, and the cart check below
    // would have nothing to test.
    ASSERT_GT(count, 1) << "the demo pattern has link exams";

    Press(card, 1);
    EXPECT_EQ(screen->selectedPatKey(), patKey);
    EXPECT_TRUE(card->isCurrent());
    // The box shows at most 50 cards. A pattern with 60 link exams gives 50 cards; one with 3
    // gives 3.
    EXPECT_EQ(static_cast<int>(LinkExamCards().size()), std::min(count, 50));
    EXPECT_EQ(driver->Text(u"label_%1"_s.arg(patKey)), card->patInfo->pat_name);
    for (TFrameLinkExam* linkExam : LinkExamCards()) {
        EXPECT_FALSE(linkExam->findChild<QWidget*>(u"imageLinkExamDel"_s)->isVisible());
    }

    // One link exam per difficulty: a second of a difficulty is refused.
    std::map<QString, std::vector<TFrameLinkExam*>> byDifficulty;
    // Groups the shown cards by their difficulty text, such as "d2".
    for (TFrameLinkExam* linkExam : LinkExamCards()) {
        byDifficulty[linkExam->linkExamInfo->difficulty].push_back(linkExam);
    }
    // The map is ordered by key, so this finds the lowest difficulty text that has two or more
    // cards.
    const auto twice = std::find_if(byDifficulty.begin(), byDifficulty.end(),
                                    [](const auto& entry) { return entry.second.size() > 1; });
    ASSERT_NE(twice, byDifficulty.end()) << "the demo pattern has two link exams of one difficulty";
    TFrameLinkExam* chosen = twice->second[0];
    driver->ClickIn(chosen, u"linkImageSelect"_s);
    driver->ClickIn(twice->second[1], u"linkImageSelect"_s);
    // The second click is refused with one message that names the difficulty, and the cart keeps
    // only the first card.
    EXPECT_EQ(prompter.messages, (QStringList{u"난이도 : %1 인 문제가 이미 카트에 있습니다."_s.arg(twice->first)}));
    EXPECT_EQ(screen->linkExams().list().cart().size(), 1);
    EXPECT_FALSE(twice->second[1]->isSelected());

    // The leaders: only the selected pattern's, and only from the cart's
    // difficulty; the other leaders stay.
    prompter.messages.clear();
    const std::array<qint64, 4> before = Leaders(patKey);
    // Another pattern can only be tried when a second card exists. Asking on an unselected pattern
    // yields the selected-pattern-only message and changes nothing.
    if (screen->patCards().size() > 1) {
        screen->menuPatDiffExamClick(screen->patCards()[1]);
        EXPECT_EQ(prompter.messages, (QStringList{u"선택된 유형의 대표문항만 변경 가능합니다."_s}));
    }
    screen->menuPatDiffExamClick(card);
    std::array<qint64, 4> expected = before;
    // A difficulty text such as "d3" gives mid(1) "3", so d is 3 and index 2 of the leaders gets
    // the chosen key; the other three columns must stay as before.
    const int d = twice->first.mid(1).toInt();
    expected[static_cast<size_t>(d - 1)] = chosen->linkExamInfo->linkexam_key;
    EXPECT_EQ(Leaders(patKey), expected);
    // Setting the leaders empties the cart, so the repeated request below gets the empty-cart
    // message.
    EXPECT_TRUE(screen->linkExams().list().cart().empty());
    EXPECT_TRUE(card->hasLeader(d));
    EXPECT_EQ(card->patInfo->pat_key, patKey);

    prompter.messages.clear();
    screen->menuPatDiffExamClick(card);
    EXPECT_EQ(prompter.messages, (QStringList{u"카트에 담긴 문항이 없습니다."_s}));

    // The card's own difficulty pressed again unselects the pattern and
    // empties the link exam box; another difficulty only switches the leader
    // shown.
    card->SetDifficulty(d);
    Press(card, d == 1 ? 2 : 1);
    EXPECT_TRUE(card->isCurrent());
    EXPECT_EQ(screen->selectedPatKey(), patKey);
    // Pressing the card's current difficulty again unselects it: the selected key drops to 0 and
    // the link exam box is emptied.
    Press(card, card->difficulty());
    EXPECT_FALSE(card->isCurrent());
    EXPECT_EQ(screen->selectedPatKey(), 0);
    EXPECT_TRUE(LinkExamCards().empty());
}

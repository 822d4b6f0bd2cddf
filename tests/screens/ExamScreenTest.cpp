/*
 * Drives the exam management screen against a development server and checks paging, difficulty
 * filters, the build gauge, cart selection, twin groups, refused changes, number search, local
 * exams, deletion, drag and drop and picture refresh. SetUp builds the screen before each test,
 * and each test then makes its own folders with FolderWith, which creates a category through the
 * server and moves demo exams into it. m_made remembers those folders so that later calls pick
 * exams no earlier folder of the same test holds. Expectations are read from the server database
 * through KeysOf and compared with what the cards show, so they follow ascending exam_key order.
 */
#include "CardScreenFixture.h"
#include "Seed.h"
#include "screens/exams/FrameExamManage.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Base path of the exam management endpoints; createCategItem.json and moveExamCateg.json are
// appended to it.
const QString kExamApi = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;

// Combines a gtest fixture with the card screen fixture specialised for TFrameExamManage.
class ExamScreen : public ::testing::Test, public TCardScreenFixture<TFrameExamManage> {
protected:
    // gtest makes a new fixture object for each TEST_F, so every test starts with its own screen.
    void SetUp() override { MakeScreen(); }

    // A new folder under the inner demo folder holding n demo exams that no
    // other folder of this test holds.
    qint32 FolderWith(int n, const QString& name) {
        // The new category sits one level below the inner demo folder: its depth is the parent's
        // depth, read from the categories table, plus one.
        const QJsonObject created = api.Form(kExamApi + u"createCategItem.json"_s,
                                             {{u"pParentId"_s, QString::number(devserver::kDemoInnerFolder)},
                                              {u"pDepth"_s, QString::number(Depth(devserver::kDemoInnerFolder) + 1)},
                                              {u"pText"_s, name},
                                              {u"pOrder"_s, u"0"_s}});
        // The server returns the new id as a string under value; toInt yields 0 when it is absent,
        // which the next check reports together with the whole reply.
        const qint32 key = created.value("value").toObject().value("id").toString().toInt();
        EXPECT_GT(key, 0) << QJsonDocument(created).toJson().toStdString();
        // With n of 0 the folder stays empty and no move request is sent.
        if (n > 0) {
            QStringList taken;
            // Exams already moved into folders this test made are excluded.
            for (const qint32 folder : m_made) {
                taken << QString::number(folder);
            }
            QJsonArray exams;
            // The clause always excludes cl_key 0 as well. For example, after folders 41 and 42 it
            // reads NOT IN (0,41,42), and the n lowest remaining exam keys are taken. The joined
            // list holds only numbers, so it is put into the SQL text directly.
            const auto rows = harness.server().db().Query(
                ("SELECT exam_key FROM exams WHERE cl_key NOT IN (0" + (taken.isEmpty() ? QString() : "," + taken.join(','))
                 + ") ORDER BY exam_key LIMIT ?").toStdString(),
                {std::int64_t{n}});
            // Each picked row becomes an {exam_key: key} object of the examArray sent to
            // moveExamCateg.
            for (const auto& row : rows) {
                exams.append(QJsonObject{{u"exam_key"_s, static_cast<qint64>(devserver::AsInt(row[0]))}});
            }
            // One JSON request moves all picked exams into the new folder; the reply's code must
            // read OK.
            const QJsonObject moved =
                api.Json(kExamApi + u"moveExamCateg.json"_s, QJsonObject{{u"clKey"_s, key}, {u"examArray"_s, exams}});
            EXPECT_EQ(moved.value("code").toString(), "OK");
        }
        // The key is recorded even when n is 0. Tests later rely on this, for example
        // m_made.front() as the first folder made.
        m_made.push_back(key);
        return key;
    }
    int Depth(qint64 key) {
        return static_cast<int>(devserver::AsInt(
            harness.server().db().Query("SELECT depth FROM categories WHERE cl_key = ?", {key}).at(0).at(0)));
    }
    // The exam keys of a folder on the server, in the server's order.
    std::vector<qint32> KeysOf(qint32 folder) {
        std::vector<qint32> keys;
        for (const auto& row : harness.server().db().Query("SELECT exam_key FROM exams WHERE cl_key = ? ORDER BY exam_key",
                                                           {std::int64_t{folder}})) {
            keys.push_back(static_cast<qint32>(devserver::AsInt(row[0])));
        }
        return keys;
    }

    // What the cards show: the exam key of a slot, the keys of every card.
    qint32 KeyInSlot(int slot) const {
        TFrameExam* card = driver->CardAt<TFrameExam>(slot);
        return card ? card->findChild<QLabel*>(u"labelContentKey"_s)->text().toInt() : 0;
    }
    // The slots whose select mark is set.
    std::vector<int> MarkedSlots() const {
        std::vector<int> slots;
        for (TCardBase* card : driver->Cards()) {
            if (card->isSelected()) {
                slots.push_back(card->orderNo);
            }
        }
        return slots;
    }
    // Folders made by FolderWith in this test, in creation order.
    std::vector<qint32> m_made;
};

} // namespace

// Pages hold 50 cards and the page bar appears only when there is more than one page.
TEST_F(ExamScreen, PagesAndPageBarFollowTheFolderSize) {
    // Examples: 51 exams give buttons 1 and 2 with 1 card on page 2, and 120 exams give three
    // pages with 120 - 100 = 20 cards on the last.
    struct Case {
        int exams;
        int cardsOnPage1;
        QList<int> buttons;
        int cardsOnLastPage;
    } cases[] = {{0, 0, {}, 0}, {50, 50, {}, 50}, {51, 50, {1, 2}, 1}, {120, 50, {1, 2, 3}, 20}};
    // The folders are made before the tree first shows their level.
    std::map<int, qint32> folders;
    for (const Case& c : cases) {
        folders[c.exams] = FolderWith(c.exams, u"시험 %1"_s.arg(c.exams));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exams);
        // Each case opens its own folder, so page and filter state from the previous case must not
        // carry over.
        Open(folders[c.exams]);
        EXPECT_EQ(driver->ShownCards(), c.cardsOnPage1);
        // panelDiff0Count is the "all" panel and shows the size of the whole folder.
        EXPECT_EQ(driver->Text(u"panelDiff0Count"_s), QString::number(c.exams));
        EXPECT_EQ(driver->PageButtons(), c.buttons);
        // The next-page arrow is visible exactly when page buttons are shown.
        EXPECT_EQ(driver->Visible(u"imageNextPage"_s), !c.buttons.isEmpty());
        if (!c.buttons.isEmpty()) {
            ASSERT_TRUE(driver->ClickPage(c.buttons.last()));
            EXPECT_EQ(driver->CurrentPage(), c.buttons.last());
            // The first card of the last page is the exam at index (page - 1) * 50 in server
            // order. For 120 exams that is index 100, and for 51 exams index 50.
            EXPECT_EQ(driver->ShownCards(), c.cardsOnLastPage);
            // The cards of the last page are the last exams of the folder.
            EXPECT_EQ(KeyInSlot(0), KeysOf(folders[c.exams])[static_cast<size_t>((c.buttons.last() - 1) * 50)]);
        }
    }
    // No case may raise any prompt.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamScreen, FiltersCountAndRefilterResetsThePage) {
    Open(FolderWith(120, u"필터"_s));
    int typed = 0;
    for (int i = 1; i <= 4; ++i) {
        // Panels 1 to 4 are the typed difficulties; the test expects their counts to add up to the
        // folder size.
        typed += driver->Text(u"panelDiff%1Count"_s.arg(i)).toInt();
    }
    EXPECT_EQ(typed, 120);
    // Page 3 holds 20 cards; keeping fewer than 150 exams goes back to page 1.
    ASSERT_TRUE(driver->ClickPage(3));
    ASSERT_EQ(driver->CurrentPage(), 3);
    // Picks the first typed panel with a nonzero count; one must exist since the counts sum to
    // 120.
    int panel = 1;
    while (driver->Text(u"panelDiff%1Count"_s.arg(panel)).toInt() == 0) {
        ++panel;
    }
    const int kept = driver->Text(u"panelDiff%1Count"_s.arg(panel)).toInt();
    driver->Click(u"panelDiff%1"_s.arg(panel));
    driver->WaitBuilt();
    // CurrentPage reads 0 when there is no page bar. For example, keeping 30 exams gives one page,
    // page 0 and 30 cards, while keeping 70 gives page 1 and 50 cards.
    EXPECT_EQ(driver->CurrentPage(), kept > 50 ? 1 : 0);
    EXPECT_EQ(driver->ShownCards(), std::min(kept, 50));
    // Every card left after filtering has the difficulty d<panel> of the clicked panel.
    for (TFrameExam* card : driver->Cards<TFrameExam>()) {
        EXPECT_EQ(card->examInfo->difficulty, u"d%1"_s.arg(panel));
    }
    // Deselecting the last typed panel brings "all" back.
    driver->Click(u"panelDiff%1"_s.arg(panel));
    driver->WaitBuilt();
    // All 120 exams are back, again spread over three pages.
    EXPECT_EQ(driver->PageButtons(), (QList<int>{1, 2, 3}));

    // In an empty folder every panel reads 0 and ignores clicks.
    Open(devserver::kDemoEmptyFolder);
    // The click must not change the selection, because the panel has nothing to show.
    driver->Click(u"panelDiff1"_s);
    EXPECT_EQ(driver->Text(u"panelDiff1Count"_s), "0");
    // Back in the first folder, the "all" panel is still the selected one, so page 1 shows 50
    // cards.
    Open(m_made.front());
    EXPECT_EQ(driver->ShownCards(), 50) << "the all panel stays selected";
}

TEST_F(ExamScreen, TheGaugeCountsTheCardsAsTheyAreBuilt) {
    Open(FolderWith(8, u"여덟"_s));
    QStringList texts;
    auto* gauge = driver->Find<QProgressBar>(u"progressBar1"_s);
    ASSERT_NE(gauge, nullptr);
    // Build the page again (a click on "all") and watch the gauge after each card.
    QObject watcher;
    // A zero-interval timer fires whenever the event loop runs, so the gauge text is sampled
    // between card builds. The watcher object scopes the connection to this test.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &watcher, [&] {
        const QString text = gauge->format();
        // Only changes are kept and empty text is skipped, so texts is the sequence of distinct
        // gauge texts.
        if (!text.isEmpty() && (texts.isEmpty() || texts.last() != text)) {
            texts << text;
        }
    });
    poll.start(0);
    driver->Click(u"panelDiff0"_s);
    driver->WaitBuilt();
    poll.stop();
    // One of 8 cards is 12.5% and three of 8 are 37.5%; the gauge is expected to show these as 12%
    // and 38%.
    EXPECT_TRUE(texts.contains("12% 진행중")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("38% 진행중")) << texts.join('|').toStdString();
    // value() yields an empty string rather than failing when nothing was recorded.
    EXPECT_EQ(texts.value(texts.size() - 1), "100% 진행중");
}

TEST_F(ExamScreen, ANewListingStopsTheOldPageBuild) {
    const qint32 many = FolderWith(50, u"쉰"_s);
    const qint32 few = FolderWith(3, u"셋"_s);
    Open(many);
    // Start listing the big folder again, then switch before it is built.
    screen->GetExamList(many, 1);
    ASSERT_TRUE(screen->IsBuildingPage());
    // A short wait lets the old build place some of its cards before the switch.
    QTest::qWait(5);
    screen->GetExamList(few, 1);
    driver->WaitBuilt();
    // The extra wait gives any leftover work of the stopped build time to show; only the small
    // folder's exams may appear.
    QTest::qWait(100);
    EXPECT_EQ(ShownKeys(), KeysOf(few));

    // Tree clicks are undone while a page is built.
    screen->GetExamList(many, 1);
    TCategoryNode* selected = driver->tree()->selectedNode();
    driver->ClickNode(driver->tree()->rootNode(0), false);
    EXPECT_EQ(driver->tree()->selectedNode(), selected);
    // Waits for the build to finish so the test ends with the screen idle.
    driver->WaitBuilt();
}

TEST_F(ExamScreen, CartRangesAndCtrlA) {
    const qint32 twenty = FolderWith(20, u"카트"_s);
    const qint32 sixty = FolderWith(60, u"육십"_s);
    Open(twenty);
    // A plain click marks slot 3 and makes it the anchor for Shift-clicks; Shift on slot 7 marks
    // slots 3 to 7.
    driver->ClickSelect(3);
    driver->ClickSelect(7, Qt::ShiftModifier);
    EXPECT_EQ(MarkedSlots(), (std::vector<int>{3, 4, 5, 6, 7}));
    // A later Shift-click uses the same first card, in the other direction.
    driver->ClickSelect(1, Qt::ShiftModifier);
    EXPECT_EQ(MarkedSlots(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // The cart count is the number of exams in the cart; "-" stands for an empty cart.
    EXPECT_EQ(CartCount(), "7");
    // A click on a selected card takes it out; other buttons do nothing.
    driver->ClickSelect(5);
    TScreenDriver::ClickIn(driver->CardAt(9), u"linkImageSelect"_s, Qt::NoModifier, Qt::RightButton);
    // Removing slot 5 leaves six exams, and the right-click on slot 9 adds nothing.
    EXPECT_EQ(MarkedSlots(), (std::vector<int>{1, 2, 3, 4, 6, 7}));

    // The cart survives a change of folder.
    Open(sixty);
    EXPECT_EQ(CartCount(), "6");
    Open(twenty);
    EXPECT_EQ(MarkedSlots(), (std::vector<int>{1, 2, 3, 4, 6, 7}));

    // Escape empties the cart; the test expects Key to return false for it.
    EXPECT_FALSE(driver->Key(Qt::Key_Escape));
    EXPECT_EQ(CartCount(), "-");
    EXPECT_TRUE(MarkedSlots().empty());

    // Ctrl+A takes the cards of the page shown, and only those.
    Open(sixty);
    // Page 2 of the sixty-exam folder shows 60 - 50 = 10 cards.
    ASSERT_TRUE(driver->ClickPage(2));
    driver->Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(CartCount(), "10");
    // A second Ctrl+A on a page already in the cart empties the cart again.
    driver->Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(CartCount(), "-");
    // After Escape emptied it, Ctrl+A fills it again at once.
    driver->Key(Qt::Key_A, Qt::ControlModifier);
    driver->Key(Qt::Key_Escape);
    driver->Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(CartCount(), "10");
}

TEST_F(ExamScreen, TwinsAskForOneDifficulty) {
    Open(FolderWith(40, u"쌍둥이"_s));
    // std::map orders the groups by difficulty string, so begin() is the smallest difficulty
    // present on the page.
    std::map<QString, std::vector<int>> slotsByDifficulty;
    for (TFrameExam* card : driver->Cards<TFrameExam>()) {
        slotsByDifficulty[card->examInfo->difficulty].push_back(card->orderNo);
    }
    ASSERT_GE(slotsByDifficulty.size(), 2u);
    const std::vector<int>& same = slotsByDifficulty.begin()->second;
    const std::vector<int>& other = std::next(slotsByDifficulty.begin())->second;
    ASSERT_GE(same.size(), 2u);

    driver->ClickSelect(same[0]);
    // With a single exam in the cart the first message is expected; the second click makes two
    // exams of different difficulties.
    driver->ChooseFromCartMenu(u"menuItemAddTwins"_s);  // one exam
    driver->ClickSelect(other[0]);
    driver->ChooseFromCartMenu(u"menuItemAddTwins"_s);  // two exams, different difficulties
    EXPECT_EQ(prompter.messages, (QStringList{"쌍둥이 문제로 설정할 문제를 추가하세요.",
                                              "같은 난이도의 문제만 쌍둥이 문제로 설정할수 있습니다."}));
    // Both refusals leave the cart untouched, so it still holds same[0] and other[0].
    prompter.messages.clear();

    const qint32 first = KeyInSlot(same[0]);
    const qint32 second = KeyInSlot(same[1]);
    const qint32 left = KeyInSlot(other[0]);
    // Adding same[1] gives three exams, two of them sharing a difficulty; only those two are
    // expected to form a twin group.
    driver->ClickSelect(same[1]);
    driver->ChooseFromCartMenu(u"menuItemAddTwins"_s);
    driver->WaitBuilt();
    EXPECT_EQ(prompter.messages, QStringList{"같은 난이도의 문제만 쌍둥이 문제로 설정됩니다."});
    // A successful twin request empties the cart.
    EXPECT_EQ(CartCount(), "-");
    // Reads an exam's twins_key straight from the server database.
    const auto twins = [&](qint32 key) {
        return devserver::AsInt(
            harness.server().db().Query("SELECT twins_key FROM exams WHERE exam_key = ?", {std::int64_t{key}}).at(0).at(0));
    };
    EXPECT_GT(twins(first), 0);
    EXPECT_EQ(twins(first), twins(second));
    EXPECT_NE(twins(left), twins(first));
    // The refreshed cards show the new group's key; an exam without one shows none.
    for (TFrameExam* card : driver->Cards<TFrameExam>()) {
        const QString label = card->findChild<QLabel*>(u"labelTwinsKey"_s)->text();
        const qint64 group = twins(card->examInfo->exam_key);
        // The label reads 쌍둥이 followed by the group key when twins_key is positive, and is empty
        // otherwise.
        EXPECT_EQ(label, group > 0 ? u"쌍둥이 %1"_s.arg(group) : QString()) << card->examInfo->exam_key;
    }
}

TEST_F(ExamScreen, ARefusedChangeShowsTheServersReasonAndKeepsTheCart) {
    const qint32 folder = FolderWith(4, u"거절"_s);
    // An empty folder that serves as the move target.
    const qint32 other = FolderWith(0, u"거절 대상"_s);
    Open(folder);
    driver->ClickSelect(0);
    driver->ClickSelect(1);
    // Someone else deleted the first exam meanwhile: the server refuses the
    // whole request.
    const qint32 gone = KeyInSlot(0);
    // The row goes away only on the server; the screen still shows the card and holds it in the
    // cart.
    harness.server().db().Exec("DELETE FROM exams WHERE exam_key = ?", {std::int64_t{gone}});
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* table;
    } cases[] = {
        {"same", [&] { driver->ChooseFromCartMenu(u"menuItemAddSame"_s); }, "same_group_exams"},
        {"move", [&] { driver->DropOnNode(driver->CardAt(1), driver->Node(other)); }, "exams WHERE cl_key = 0"},
        {"delete", [&] { driver->ChooseFromCartMenu(u"menuItemDeleteExam"_s); }, "exams"},
    };
    // The cases run in order on the same cart of two exams, so each one relies on the previous
    // refusal having kept it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.messages.clear();
        // The counted table comes from the case; for the move case its text carries a WHERE
        // clause.
        const std::string count = std::string("SELECT COUNT(*) FROM ") + c.table;
        const auto rowsBefore = harness.server().db().Query(count);
        c.act();
        driver->WaitBuilt();
        ASSERT_EQ(prompter.messages.size(), 1);
        // The server's reason, shown as the only message, must name the deleted exam's key.
        EXPECT_TRUE(prompter.messages[0].contains(QString::number(gone))) << prompter.messages[0].toStdString();
        EXPECT_EQ(harness.server().db().Query(count), rowsBefore);
        EXPECT_EQ(CartCount(), "2");
    }
    // After all three refusals the target folder still holds no exam.
    EXPECT_EQ(devserver::AsInt(harness.server().db().Query("SELECT COUNT(*) FROM exams WHERE cl_key = ?",
                                                            {std::int64_t{other}}).at(0).at(0)),
              0);
}

TEST_F(ExamScreen, SearchByNumberReplacesTheList) {
    Open(devserver::kDemoManyExamsFolder);
    // The eighth demo exam's key.
    const qint32 wanted = devserver::kDemoFirstExamKey + 7;
    driver->Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(driver->Visible(u"panelSearch"_s));
    auto* edit = driver->Find<QLineEdit>(u"editSearchKeyword"_s);
    // Spaces surround the number and one is put inside it; for a four-digit key 1234 the text
    // becomes " 12 34 ". The search is expected to ignore them.
    QTest::keyClicks(edit, u" %1 "_s.arg(wanted).insert(3, u' '));
    QTest::keyClick(edit, Qt::Key_Return);
    driver->WaitBuilt();
    EXPECT_FALSE(driver->Visible(u"panelSearch"_s));
    EXPECT_EQ(ShownKeys(), std::vector<qint32>{wanted});
    // After a search the "all" count covers only the found exam.
    EXPECT_EQ(driver->Text(u"panelDiff0Count"_s), "1");

    driver->Key(Qt::Key_F, Qt::ControlModifier);
    // The test expects the edit to start empty here, so this click asks for a number; the next one
    // searches for a key that does not exist.
    driver->Click(u"btnSearchKeyword"_s);
    QTest::keyClicks(edit, "99999999");
    driver->Click(u"btnSearchKeyword"_s);
    EXPECT_EQ(prompter.messages, (QStringList{"문항번호를 입력하세요.", "입력하신 문항번호는 없는 문항입니다."}));
    // A failed search keeps the earlier result on screen.
    EXPECT_EQ(ShownKeys(), std::vector<qint32>{wanted});
    // Escape in the edit empties and hides the panel.
    driver->Key(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(edit, "12");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(driver->Visible(u"panelSearch"_s));
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(ExamScreen, LocalExamsListAndStayApartFromServerExams) {
    // Three local exams saved by the editor, one broken description.
    const QString root = layout.GetUserFolder() + "/local_exam";
    // Each local exam lives in ek-<key> with a card picture <key>-examcard-obj.png and a <key>.dat
    // description; the keys are written out of order on purpose.
    for (const int key : {10, 2, 1}) {
        QImage picture(310, 200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(QDir().mkpath(u"%1/ek-%2"_s.arg(root).arg(key)));
        ASSERT_TRUE(picture.save(u"%1/ek-%2/%2-examcard-obj.png"_s.arg(root).arg(key)));
        ASSERT_TRUE(WriteTextFile(u"%1/ek-%2/%2.dat"_s.arg(root).arg(key),
                                  u"{\"exam_key\":%1,\"exam_name\":\"로컬 %1\",\"obj_option\":\"D\","
                                  "\"sbj_option\":\"N\",\"des_option\":\"N\"}"_s.arg(key)));
    }
    // ek-5 holds only an unreadable description; it must give one message naming its path and no
    // card.
    ASSERT_TRUE(WriteTextFile(root + "/ek-5/5.dat", "not json"));
    const qint32 server = FolderWith(5, u"섞기"_s);
    driver->ClickNode(driver->tree()->localRootNode());
    EXPECT_EQ(driver->tree()->title(), "로컬폴더");
    // Natural order of the paths: ek-1, ek-2, ek-10.
    EXPECT_EQ(ShownKeys(), (std::vector<qint32>{1, 2, 10}));
    // The test expects a description with obj_option D to list as difficulty d2.
    EXPECT_EQ(driver->CardAt<TFrameExam>(0)->examInfo->difficulty, "d2");
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages.value(0).contains("ek-5/5.dat"));
    prompter.messages.clear();

    // The cart now holds local exam 1.
    driver->ClickSelect(0);
    Open(server);
    // A server card may not join a cart of local exams: the click is refused, the cart keeps its
    // one exam and the server card stays unmarked.
    driver->ClickSelect(0);
    EXPECT_EQ(prompter.messages, QStringList{"서버 문제와 로컬 문제를 함께 카트에 담을수 없습니다."});
    EXPECT_EQ(CartCount(), "1");
    EXPECT_TRUE(MarkedSlots().empty());

    // Deleting a cart of local exams deletes their folders, sends nothing and
    // keeps the cart.
    driver->ChooseFromCartMenu(u"menuItemDeleteExam"_s);
    driver->WaitBuilt();
    // Only ek-1, the exam in the cart, is removed; ek-2 keeps its files.
    EXPECT_FALSE(QFileInfo::exists(root + "/ek-1"));
    EXPECT_TRUE(QFileInfo::exists(root + "/ek-2/2.dat"));
    EXPECT_EQ(CartCount(), "1");
    // The five server cards of the open folder are still listed.
    EXPECT_EQ(ShownKeys().size(), 5u);
}

// A local exam's number is no server key: neither the folder menu nor a
// drop moves local exams, even when a server exam has the same number.
TEST_F(ExamScreen, LocalExamsGoIntoNoServerFolder) {
    // The local description files below reuse the two server exam keys as their numbers.
    const qint32 server = FolderWith(2, u"같은 번호"_s);
    const qint32 target = FolderWith(0, u"대상"_s);
    const std::vector<qint32> keys = KeysOf(server);
    ASSERT_EQ(keys.size(), 2u);
    const QString root = layout.GetUserFolder() + "/local_exam";
    for (const qint32 key : keys) {
        ASSERT_TRUE(WriteTextFile(u"%1/ek-%2/%2.dat"_s.arg(root).arg(key),
                                  u"{\"exam_key\":%1,\"exam_name\":\"로컬 %1\",\"obj_option\":\"D\","
                                  "\"sbj_option\":\"N\",\"des_option\":\"N\"}"_s.arg(key)));
    }
    // The refusal every case must raise.
    const QString refused = u"로컬 문항은 폴더로 이동할 수 없습니다. \"해당 폴더로 신규문제 생성\"으로 서버에 먼저 생성하세요."_s;
    struct Case {
        const char* name;
        // The cases share one cart and run in order: the first two use the cart of both local
        // exams, which each refusal keeps, and the third empties it with Escape before dropping a
        // single card.
        std::function<void()> move;
    } cases[] = {
        {"the folder menu with a cart",
         [&] {
             driver->ClickSelect(0);
             driver->ClickSelect(1);
             const std::unique_ptr<QMenu> menu = driver->tree()->BuildContextMenu(driver->Node(target));
             ASSERT_NE(menu, nullptr);
             QAction* move = menu->findChild<QAction*>(u"menuItemMoveExam"_s);
             ASSERT_NE(move, nullptr);
             move->trigger();
         }},
        {"a drop with a cart", [&] { driver->DropOnNode(driver->CardAt(0), driver->Node(target)); }},
        {"one card dropped",
         [&] {
             driver->Key(Qt::Key_Escape);
             driver->DropOnNode(driver->CardAt(1), driver->Node(target));
         }},
    };
    // Opening the server folder first, then the local root, leaves the target folder's node in the
    // tree.
    Open(server);
    driver->ClickNode(driver->tree()->localRootNode());
    // Natural path order matches the ascending keys.
    ASSERT_EQ(ShownKeys(), keys);
    ASSERT_NE(driver->Node(target), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.messages.clear();
        c.move();
        driver->WaitBuilt();
        EXPECT_EQ(prompter.messages, QStringList{refused});
        // The server folder keeps both exams and the target stays empty after every case.
        EXPECT_EQ(KeysOf(server), keys);
        EXPECT_TRUE(KeysOf(target).empty());
    }
}

TEST_F(ExamScreen, DeletingFromACardAsksFirst) {
    const qint32 folder = FolderWith(3, u"삭제"_s);
    Open(folder);
    const qint32 key = KeyInSlot(0);
    // Answers are used in order: the first confirmation is declined and the second accepted.
    prompter.answers = {false, true};
    TScreenDriver::ClickIn(driver->CardAt(0), u"imageExamDel"_s);
    // Declining leaves all three cards in place.
    EXPECT_EQ(ShownKeys().size(), 3u);
    TScreenDriver::ClickIn(driver->CardAt(0), u"imageExamDel"_s);
    driver->WaitBuilt();
    EXPECT_EQ(ShownKeys().size(), 2u);
    // The accepted delete removes the row on the server.
    EXPECT_TRUE(harness.server().db().Query("SELECT 1 FROM exams WHERE exam_key = ?", {std::int64_t{key}}).empty());
    // The same confirmation text is asked both times.
    EXPECT_EQ(prompter.warnings, (QStringList{"해당 문제를 삭제하시겠습니까?", "해당 문제를 삭제하시겠습니까?"}));
}

TEST_F(ExamScreen, DraggingACardReordersThePage) {
    Open(FolderWith(10, u"끌기"_s));
    const std::vector<qint32> before = ShownKeys();
    // Slot 7 dropped on slot 2: slots 2 ... 6 move one place on.
    TScreenDriver::Drop(driver->CardAt(7), driver->CardAt(2));
    // Example: before is k0..k9; after the drop the order is k0 k1 k7 k2 k3 k4 k5 k6 k8 k9.
    const std::vector<qint32> inserted = {before[0], before[1], before[7], before[2], before[3],
                                          before[4], before[5], before[6], before[8], before[9]};
    EXPECT_EQ(ShownKeys(), inserted);
    // With Ctrl the two cards swap.
    TScreenDriver::Drop(driver->CardAt(0), driver->CardAt(9), {}, Qt::ControlModifier);
    std::vector<qint32> swapped = inserted;
    std::swap(swapped[0], swapped[9]);
    EXPECT_EQ(ShownKeys(), swapped);
    // A card in the cart keeps its mark where it lands.
    driver->ClickSelect(1);
    TScreenDriver::Drop(driver->CardAt(1), driver->CardAt(4));
    EXPECT_EQ(MarkedSlots(), std::vector<int>{4});
    // With two exams in the cart nothing moves.
    driver->ClickSelect(0);
    const std::vector<qint32> held = ShownKeys();
    TScreenDriver::Drop(driver->CardAt(6), driver->CardAt(5));
    EXPECT_EQ(prompter.messages, QStringList{"한문항씩 이동 가능합니다."});
    EXPECT_EQ(ShownKeys(), held);
}

TEST_F(ExamScreen, DropsOnTheTreeMoveExams) {
    const qint32 source = FolderWith(6, u"원래"_s);
    const qint32 target = FolderWith(0, u"대상"_s);
    Open(source);
    TCategoryNode* targetNode = driver->Node(target);
    ASSERT_NE(targetNode, nullptr);
    const auto countIn = [&](qint32 folder) {
        return devserver::AsInt(
            harness.server().db().Query("SELECT COUNT(*) FROM exams WHERE cl_key = ?", {std::int64_t{folder}}).at(0).at(0));
    };
    // One card dropped on its own folder moves nothing.
    driver->DropOnNode(driver->CardAt(0), driver->Node(source));
    EXPECT_EQ(countIn(source), 6);
    // One card on another folder moves that card.
    const qint32 first = KeyInSlot(0);
    // Dropping a card outside the cart on another folder moves only that card; the page is rebuilt
    // without it and the source folder stays selected.
    driver->DropOnNode(driver->CardAt(0), targetNode);
    driver->WaitBuilt();
    EXPECT_EQ(countIn(target), 1);
    EXPECT_EQ(ShownKeys().size(), 5u);
    EXPECT_EQ(driver->tree()->selectedNode(), driver->Node(source));
    // With a full cart the whole cart moves, whatever card is dragged.
    driver->ClickSelect(1);
    driver->ClickSelect(2);
    driver->ClickSelect(3);
    driver->DropOnNode(driver->CardAt(0), targetNode);
    driver->WaitBuilt();
    // The move empties the cart, leaves 6 - 1 - 3 = 2 cards and puts 4 exams in the target.
    EXPECT_EQ(CartCount(), "-");
    EXPECT_EQ(ShownKeys().size(), 2u);
    EXPECT_EQ(countIn(target), 4);
    // The first moved exam is still in the target folder.
    EXPECT_EQ(devserver::AsInt(harness.server().db().Query("SELECT cl_key FROM exams WHERE exam_key = ?",
                                                            {std::int64_t{first}}).at(0).at(0)),
              target);
}

TEST_F(ExamScreen, ARefreshFetchesEveryPictureAgain) {
    // An exam whose picture the server does not have yet: its card shows the
    // placeholder; the picture it gets later shows after a refresh, as does
    // a picture that changed.
    const qint32 folder = FolderWith(2, u"새로고침"_s);
    const std::vector<qint32> keys = KeysOf(folder);
    harness.server().db().Exec("UPDATE exams SET obj_option = 'D', sbj_option = 'N', des_option = 'N', demo_problem = '' "
                               "WHERE cl_key = ?",
                               {std::int64_t{folder}});
    Open(folder);
    const auto pictureOf = [&](int slot) {
        return driver->CardAt(slot)->findChild<QLabel*>(u"imageCard"_s)->pixmap().toImage();
    };
    const auto waitPictures = [&] {
        return QTest::qWaitFor(
            [&] {
                const auto cards = driver->Cards();
                // Waits until every card has some picture, placeholder or fetched, for at most
                // five seconds.
                return std::all_of(cards.begin(), cards.end(), [](const TCardBase* card) { return card->hasPicture(); });
            },
            5000);
    };
    ASSERT_TRUE(waitPictures());
    // Taken before any picture file exists on the server, so this is the placeholder.
    const QImage placeholder = pictureOf(0);

    // Two rounds, red then blue: the second round checks that a refresh replaces pictures already
    // shown, not only placeholders.
    for (const QColor color : {QColor(Qt::red), QColor(Qt::blue)}) {
        for (const qint32 key : keys) {
            const QString url = GetPreviewUrl(settings.serverUrl, key, u"exam"_s, u"card"_s, u"obj"_s);
            // The server serves a preview from its data directory under /files, at the URL path
            // that follows the server address.
            const QString file = QString::fromStdString(harness.server().dataDir()) + u"/files"_s +
                                 url.mid(settings.serverUrl.size());
            QDir().mkpath(QFileInfo(file).absolutePath());
            QImage picture(310, 200, QImage::Format_RGB32);
            picture.fill(color);
            ASSERT_TRUE(picture.save(file));
        }
        // Refresh must fetch every picture again; without that the blue round would keep showing
        // red.
        driver->Click(u"imageRefresh"_s);
        driver->WaitBuilt();
        ASSERT_TRUE(waitPictures());
        for (int slot = 0; slot < 2; ++slot) {
            const QImage shown = pictureOf(slot);
            ASSERT_NE(shown, placeholder);
            // The centre pixel has to carry the colour just written.
            EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), color) << slot;
        }
    }
}

TEST_F(ExamScreen, APictureChangedOnTheServerShowsWhenTheFolderIsListedAgain) {
    // No refresh: the cards show their kept pictures and the server is asked
    // whether they changed.
    const qint32 folder = FolderWith(2, u"다시 보기"_s);
    const qint32 elsewhere = FolderWith(1, u"다른 폴더"_s);
    const std::vector<qint32> keys = KeysOf(folder);
    harness.server().db().Exec(
        "UPDATE exams SET obj_option = 'D', sbj_option = 'N', des_option = 'N' WHERE cl_key = ?",
        {std::int64_t{folder}});
    // A freshness span of zero makes every kept picture due for a check with the server as soon as
    // the folder is listed.
    screen->pictures().SetFreshFor(std::chrono::milliseconds(0));
    const auto writePicture = [&](qint32 key, QColor color) {
        const QString url = GetPreviewUrl(settings.serverUrl, key, u"exam"_s, u"card"_s, u"obj"_s);
        const QString file = QString::fromStdString(harness.server().dataDir()) + u"/files"_s +
                             url.mid(settings.serverUrl.size());
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage picture(310, 200, QImage::Format_RGB32);
        picture.fill(color);
        ASSERT_TRUE(picture.save(file));
    };
    const auto colourIn = [&](int slot) {
        const QImage shown = driver->CardAt(slot)->findChild<QLabel*>(u"imageCard"_s)->pixmap().toImage();
        // A card without a pixmap yields an invalid colour, so the waits below keep polling.
        return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    for (const qint32 key : keys) {
        writePicture(key, Qt::red);
    }
    Open(folder);
    // Both cards first show red.
    ASSERT_TRUE(QTest::qWaitFor([&] { return colourIn(0) == Qt::red && colourIn(1) == Qt::red; }, 5000));

    // Only the first exam's picture changes on the server.
    writePicture(keys[0], Qt::blue);
    // Leaving the folder and clicking it again lists it anew without using the refresh button.
    driver->ClickNode(driver->Node(elsewhere));
    driver->ClickNode(driver->Node(folder));
    // The first card must still be the changed exam, or the colour checks would compare the wrong
    // cards.
    ASSERT_EQ(KeyInSlot(0), keys[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colourIn(0) == Qt::blue; }, 5000));
    // The unchanged picture stays red.
    EXPECT_EQ(colourIn(1), Qt::red);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

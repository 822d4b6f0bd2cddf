#include "ScreenFixture.h"
#include "screens/common/DragObject.h"
#include "Seed.h"
#include "screens/exams/FrameExamManage.h"
#include "store/FileUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

const QString kExamApi = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;

class ExamScreen : public ::testing::Test, public TScreenFixture {
protected:
    void SetUp() override {
        screen = std::make_unique<TFrameExamManage>(context, nullptr);
        screen->resize(1400, 900);
        screen->show();
        screen->LoadFrame();
    }

    // Clicks the folders from the top down to the one with the key, as a user
    // would, and waits for each page to be built.
    TCategoryNode* Open(qint32 key) {
        std::vector<qint32> path;
        for (qint64 k = key; k > 0;) {
            path.insert(path.begin(), static_cast<qint32>(k));
            const auto rows = harness.server().db().Query("SELECT parent_key FROM categories WHERE cl_key = ?", {k});
            k = rows.empty() ? 0 : devserver::AsInt(rows[0][0]);
        }
        TCategoryNode* node = screen->tree()->rootNode(0);
        for (const qint32 k : path) {
            node = screen->tree()->FindChild(node, k);
            if (!node) {
                ADD_FAILURE() << "no folder " << k;
                return nullptr;
            }
            Click(node);
        }
        return node;
    }
    void Click(QTreeWidgetItem* node) {
        screen->tree()->treeCategoryClick(node);
        WaitBuilt();
    }
    void WaitBuilt() { EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->IsBuildingPage(); }, 10000)); }

    // A new folder under the inner demo folder holding the first n exams of
    // the big demo folder.
    qint32 FolderWith(int n, const QString& name) {
        const QJsonObject created = api.Form(kExamApi + u"createCategItem.json"_s,
                                             {{u"pParentId"_s, QString::number(devserver::kDemoInnerFolder)},
                                              {u"pDepth"_s, QString::number(Depth(devserver::kDemoInnerFolder) + 1)},
                                              {u"pText"_s, name},
                                              {u"pOrder"_s, u"0"_s}});
        const qint32 key = created.value("value").toObject().value("id").toString().toInt();
        EXPECT_GT(key, 0) << QJsonDocument(created).toJson().toStdString();
        if (n > 0) {
            QJsonArray exams;
            // Demo exams that no folder of this test holds yet.
            QStringList taken;
            for (const qint32 folder : m_made) {
                taken << QString::number(folder);
            }
            const auto rows = harness.server().db().Query(
                ("SELECT exam_key FROM exams WHERE cl_key NOT IN (0" + (taken.isEmpty() ? QString() : "," + taken.join(','))
                 + ") ORDER BY exam_key LIMIT ?").toStdString(),
                {std::int64_t{n}});
            for (const auto& row : rows) {
                exams.append(QJsonObject{{u"exam_key"_s, static_cast<qint64>(devserver::AsInt(row[0]))}});
            }
            const QJsonObject moved =
                api.Json(kExamApi + u"moveExamCateg.json"_s, QJsonObject{{u"clKey"_s, key}, {u"examArray"_s, exams}});
            EXPECT_EQ(moved.value("code").toString(), "OK");
        }
        m_made.push_back(key);
        return key;
    }
    int Depth(qint64 key) {
        return static_cast<int>(devserver::AsInt(
            harness.server().db().Query("SELECT depth FROM categories WHERE cl_key = ?", {key}).at(0).at(0)));
    }
    void ClickSelect(int slot, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(screen->frame(slot)->linkImageSelect, Qt::LeftButton, modifiers);
    }
    QList<qint32> CartKeys() const {
        QList<qint32> keys;
        for (const auto& exam : screen->cart().items()) {
            keys << exam->exam_key;
        }
        return keys;
    }
    qint32 KeyInSlot(int slot) const { return screen->frame(slot)->examInfo->exam_key; }

    std::unique_ptr<TFrameExamManage> screen;
    std::vector<qint32> m_made;
};

} // namespace

TEST_F(ExamScreen, PagesAndPageBarFollowTheFolderSize) {
    struct Case {
        int exams;
        int cardsOnPage1;
        int buttons;
        int cardsOnLastPage;
    } cases[] = {{0, 0, 0, 0}, {50, 50, 0, 50}, {51, 50, 2, 1}, {120, 50, 3, 20}};
    // The folders are made before the tree first shows their level.
    std::map<int, qint32> folders;
    for (const Case& c : cases) {
        folders[c.exams] = FolderWith(c.exams, u"시험 %1"_s.arg(c.exams));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exams);
        Open(folders[c.exams]);
        EXPECT_EQ(screen->shownCardCount(), c.cardsOnPage1);
        EXPECT_EQ(screen->difficultyPanels()->panel(0)->count->text(), QString::number(c.exams));
        int buttons = 0;
        for (int k = 0; k < kPageButtons; ++k) {
            buttons += screen->pageBar()->button(k)->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(screen->pageBar()->imageNextPage->isVisible(), c.buttons > 0);
        if (c.buttons > 0) {
            QTest::mouseClick(screen->pageBar()->button(c.buttons - 1), Qt::LeftButton);
            WaitBuilt();
            EXPECT_EQ(screen->currentPage(), c.buttons);
            EXPECT_EQ(screen->shownCardCount(), c.cardsOnLastPage);
            // The cards of the last page are the last exams of the list.
            EXPECT_EQ(KeyInSlot(0), screen->filteredList()[static_cast<size_t>((c.buttons - 1) * 50)]->exam_key);
        }
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamScreen, FiltersCountAndRefilterResetsThePage) {
    Open(FolderWith(120, u"필터"_s));
    TFilterPanelRow* diff = screen->difficultyPanels();
    int typed = 0;
    for (int i = 1; i <= 4; ++i) {
        typed += diff->panel(i)->count->text().toInt();
    }
    EXPECT_EQ(typed, 120);
    // Page 3 holds 20 cards; keeping fewer than 150 exams goes back to page 1.
    QTest::mouseClick(screen->pageBar()->ButtonOfPage(3), Qt::LeftButton);
    WaitBuilt();
    ASSERT_EQ(screen->currentPage(), 3);
    int panel = 1;
    while (diff->panel(panel)->count->text().toInt() == 0) {
        ++panel;
    }
    QTest::mouseClick(diff->panel(panel), Qt::LeftButton);
    WaitBuilt();
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(static_cast<int>(screen->filteredList().size()), diff->panel(panel)->count->text().toInt());
    for (const TExamInfo* exam : screen->filteredList()) {
        EXPECT_EQ(exam->difficulty, u"d%1"_s.arg(panel));
    }
    // Deselecting the last typed panel brings "all" back.
    QTest::mouseClick(diff->panel(panel), Qt::LeftButton);
    WaitBuilt();
    EXPECT_TRUE(diff->rules().isSelected(0));
    EXPECT_EQ(screen->filteredList().size(), 120u);

    // In an empty folder every panel reads 0 and ignores clicks.
    Open(devserver::kDemoEmptyFolder);
    QTest::mouseClick(diff->panel(1), Qt::LeftButton);
    EXPECT_TRUE(diff->rules().isSelected(0));
    EXPECT_FALSE(diff->rules().isSelected(1));
}

TEST_F(ExamScreen, TheGaugeCountsTheCardsAsTheyAreBuilt) {
    Open(FolderWith(8, u"여덟"_s));
    QStringList texts;
    // Build the page again and watch the gauge after each card.
    QObject watcher;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &watcher, [&] {
        const QString text = screen->progressPanel()->progressBar1->format();
        if (!text.isEmpty() && (texts.isEmpty() || texts.last() != text)) {
            texts << text;
        }
    });
    poll.start(0);
    screen->SetActivePage();
    WaitBuilt();
    poll.stop();
    EXPECT_TRUE(texts.contains("12% 진행중")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("38% 진행중")) << texts.join('|').toStdString();
    EXPECT_EQ(texts.value(texts.size() - 1), "100% 진행중");
}

TEST_F(ExamScreen, ANewListingStopsTheOldPageBuild) {
    const qint32 many = FolderWith(50, u"쉰"_s);
    const qint32 few = FolderWith(3, u"셋"_s);
    Open(many);
    // Start listing the big folder again, then switch before it is built.
    screen->GetExamList(many, 1);
    ASSERT_TRUE(screen->IsBuildingPage());
    QTest::qWait(5);
    screen->GetExamList(few, 1);
    WaitBuilt();
    QTest::qWait(100);
    EXPECT_EQ(screen->shownCardCount(), 3);
    std::set<qint32> listed;
    for (const TExamInfo* exam : screen->filteredList()) {
        listed.insert(exam->exam_key);
    }
    for (int slot = 0; slot < kCardsPerPage; ++slot) {
        if (TFrameExam* card = screen->frame(slot); card && card->isVisible()) {
            EXPECT_TRUE(listed.count(card->examInfo->exam_key)) << "slot " << slot;
        }
    }
    // Tree clicks are undone while a page is built.
    screen->GetExamList(many, 1);
    TCategoryNode* selected = screen->tree()->selectedNode();
    screen->tree()->treeCategoryClick(screen->tree()->rootNode(0));
    EXPECT_EQ(screen->tree()->selectedNode(), selected);
    WaitBuilt();
}

TEST_F(ExamScreen, CartRangesAndCtrlA) {
    const qint32 twenty = FolderWith(20, u"카트"_s);
    const qint32 sixty = FolderWith(60, u"육십"_s);
    Open(twenty);
    ClickSelect(3);
    ClickSelect(7, Qt::ShiftModifier);
    EXPECT_EQ(CartKeys(), (QList<qint32>{KeyInSlot(3), KeyInSlot(4), KeyInSlot(5), KeyInSlot(6), KeyInSlot(7)}));
    // A later Shift-click uses the same first card, in the other direction.
    ClickSelect(1, Qt::ShiftModifier);
    EXPECT_EQ(screen->cart().size(), 7);
    EXPECT_TRUE(screen->cart().contains(KeyInSlot(1)) && screen->cart().contains(KeyInSlot(2)));
    EXPECT_EQ(screen->labelCart->text(), "7");
    EXPECT_TRUE(screen->panelCart->isVisible());
    // A click on a selected card takes it out.
    ClickSelect(5);
    EXPECT_FALSE(screen->cart().contains(KeyInSlot(5)));

    EXPECT_TRUE(screen->FrameKeyDown(Qt::Key_Escape, Qt::NoModifier) == false);
    EXPECT_TRUE(screen->cart().empty());
    EXPECT_FALSE(screen->panelCart->isVisible());
    EXPECT_EQ(screen->frame(3)->linkImageSelect->tag, 0);

    // Ctrl+A takes the cards of the page shown, and only those.
    Open(sixty);
    QTest::mouseClick(screen->pageBar()->ButtonOfPage(2), Qt::LeftButton);
    WaitBuilt();
    screen->FrameKeyDown(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(screen->cart().size(), 10);
    screen->FrameKeyDown(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(screen->cart().empty());
}

TEST_F(ExamScreen, TwinsAskForOneDifficulty) {
    Open(FolderWith(40, u"쌍둥이"_s));
    std::map<QString, std::vector<int>> slotsByDifficulty;
    for (int slot = 0; slot < screen->shownCardCount(); ++slot) {
        slotsByDifficulty[screen->frame(slot)->examInfo->difficulty].push_back(slot);
    }
    ASSERT_GE(slotsByDifficulty.size(), 2u);
    const std::vector<int>& same = slotsByDifficulty.begin()->second;
    const std::vector<int>& other = std::next(slotsByDifficulty.begin())->second;
    ASSERT_GE(same.size(), 2u);

    screen->menuItemAddTwinsClick();  // empty cart
    ClickSelect(same[0]);
    screen->menuItemAddTwinsClick();  // one exam
    ClickSelect(other[0]);
    screen->menuItemAddTwinsClick();  // two exams, different difficulties
    EXPECT_EQ(prompter.messages, (QStringList{"쌍둥이 문제로 설정할 문제를 추가하세요.", "쌍둥이 문제로 설정할 문제를 추가하세요.",
                                              "같은 난이도의 문제만 쌍둥이 문제로 설정할수 있습니다."}));
    prompter.messages.clear();

    const qint32 first = KeyInSlot(same[0]);
    const qint32 second = KeyInSlot(same[1]);
    const qint32 left = KeyInSlot(other[0]);
    ClickSelect(same[1]);
    screen->menuItemAddTwinsClick();
    EXPECT_EQ(prompter.messages, QStringList{"같은 난이도의 문제만 쌍둥이 문제로 설정됩니다."});
    EXPECT_TRUE(screen->cart().empty());
    const auto twins = [&](qint32 key) {
        return devserver::AsInt(
            harness.server().db().Query("SELECT twins_key FROM exams WHERE exam_key = ?", {std::int64_t{key}}).at(0).at(0));
    };
    EXPECT_GT(twins(first), 0);
    EXPECT_EQ(twins(first), twins(second));
    EXPECT_NE(twins(left), twins(first));
}

TEST_F(ExamScreen, SearchByNumberReplacesTheList) {
    Open(devserver::kDemoManyExamsFolder);
    const qint32 wanted = devserver::kDemoFirstExamKey + 7;
    screen->FrameKeyDown(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(screen->panelSearch->isVisible());
    QTest::keyClicks(screen->editSearchKeyword, u" %1 "_s.arg(wanted).insert(3, u' '));
    QTest::keyClick(screen->editSearchKeyword, Qt::Key_Return);
    WaitBuilt();
    EXPECT_FALSE(screen->panelSearch->isVisible());
    ASSERT_EQ(screen->examList().size(), 1u);
    EXPECT_EQ(screen->examList()[0]->exam_key, wanted);
    EXPECT_EQ(screen->difficultyPanels()->panel(0)->count->text(), "1");

    screen->ShowSearchPanel();
    QTest::mouseClick(screen->btnSearchKeyword, Qt::LeftButton);
    QTest::keyClicks(screen->editSearchKeyword, "99999999");
    QTest::mouseClick(screen->btnSearchKeyword, Qt::LeftButton);
    EXPECT_EQ(prompter.messages, (QStringList{"문항번호를 입력하세요.", "입력하신 문항번호는 없는 문항입니다."}));
    EXPECT_EQ(screen->examList().size(), 1u);
}

TEST_F(ExamScreen, LocalExamsListAndStayApartFromServerExams) {
    // Three local exams saved by the editor, one broken description.
    const QString root = layout.GetUserFolder() + "/local_exam";
    for (const int key : {10, 2, 1}) {
        QImage picture(310, 200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(u"%1/ek-%2/%2-examcard-obj.png"_s.arg(root).arg(key)) ||
                    (QDir().mkpath(u"%1/ek-%2"_s.arg(root).arg(key)) &&
                     picture.save(u"%1/ek-%2/%2-examcard-obj.png"_s.arg(root).arg(key))));
        ASSERT_TRUE(WriteTextFile(u"%1/ek-%2/%2.dat"_s.arg(root).arg(key),
                                  u"{\"exam_key\":%1,\"exam_name\":\"로컬 %1\",\"obj_option\":\"D\","
                                  "\"sbj_option\":\"N\",\"des_option\":\"N\"}"_s.arg(key)));
    }
    ASSERT_TRUE(WriteTextFile(root + "/ek-5/5.dat", "not json"));
    const qint32 server = FolderWith(5, u"섞기"_s);
    Click(screen->tree()->localRootNode());
    EXPECT_EQ(screen->tree()->title(), "로컬폴더");
    ASSERT_EQ(screen->examList().size(), 3u);
    // Natural order of the paths: ek-1, ek-2, ek-10.
    EXPECT_EQ(screen->examList()[0]->exam_key, 1);
    EXPECT_EQ(screen->examList()[2]->exam_key, 10);
    EXPECT_EQ(screen->examList()[0]->difficulty, "d2");
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages.value(0).contains("ek-5/5.dat"));
    prompter.messages.clear();

    ClickSelect(0);
    Open(server);
    ClickSelect(0);
    EXPECT_EQ(prompter.messages, QStringList{"서버 문제와 로컬 문제를 함께 카트에 담을수 없습니다."});
    EXPECT_EQ(CartKeys(), QList<qint32>{1});

    // Deleting a cart of local exams deletes their folders, sends nothing and
    // keeps the cart.
    screen->menuItemDeleteExamClick();
    EXPECT_FALSE(QFileInfo::exists(root + "/ek-1"));
    EXPECT_TRUE(QFileInfo::exists(root + "/ek-2/2.dat"));
    EXPECT_EQ(CartKeys(), QList<qint32>{1});
}

TEST_F(ExamScreen, DeletingFromACardAsksFirst) {
    const qint32 folder = FolderWith(3, u"삭제"_s);
    Open(folder);
    const qint32 key = KeyInSlot(0);
    prompter.answers = {false, true};
    QTest::mouseClick(screen->frame(0)->imageExamDel, Qt::LeftButton);
    EXPECT_EQ(screen->examList().size(), 3u);
    QTest::mouseClick(screen->frame(0)->imageExamDel, Qt::LeftButton);
    WaitBuilt();
    EXPECT_EQ(screen->examList().size(), 2u);
    EXPECT_TRUE(harness.server().db().Query("SELECT 1 FROM exams WHERE exam_key = ?", {std::int64_t{key}}).empty());
    EXPECT_EQ(prompter.messages, (QStringList{"해당 문제를 삭제하시겠습니까?", "해당 문제를 삭제하시겠습니까?"}));
}

TEST_F(ExamScreen, DraggingACardReordersThePage) {
    Open(FolderWith(10, u"끌기"_s));
    std::vector<qint32> before;
    for (int slot = 0; slot < 10; ++slot) {
        before.push_back(KeyInSlot(slot));
    }
    screen->onExamFrameDragDrop(screen->frame(2), screen->frame(7));
    const std::vector<qint32> inserted = {before[0], before[1], before[7], before[2], before[3],
                                          before[4], before[5], before[6], before[8], before[9]};
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(KeyInSlot(slot), inserted[static_cast<size_t>(slot)]) << slot;
    }
    // With two exams in the cart nothing moves.
    ClickSelect(0);
    ClickSelect(1);
    screen->onExamFrameDragDrop(screen->frame(5), screen->frame(6));
    EXPECT_EQ(prompter.messages, QStringList{"한문항씩 이동 가능합니다."});
    EXPECT_EQ(KeyInSlot(5), inserted[5]);
}

TEST_F(ExamScreen, DropsOnTheTreeMoveExams) {
    const qint32 source = FolderWith(6, u"원래"_s);
    const qint32 target = FolderWith(0, u"대상"_s);
    Open(source);
    TCategoryNode* sourceNode = screen->tree()->selectedNode();
    TCategoryNode* targetNode = screen->tree()->FindChild(static_cast<TCategoryNode*>(sourceNode->parent()), target);
    ASSERT_NE(targetNode, nullptr);
    // One card dropped on its own folder sends nothing.
    TMyDragObject own(screen->frame(0));
    EXPECT_TRUE(screen->DropKeys(&own, *sourceNode->info()).isEmpty());
    // One card on another folder moves that card.
    EXPECT_EQ(screen->DropKeys(&own, *targetNode->info()).size(), 1);
    // With a full cart the whole cart moves, whatever card is dragged.
    ClickSelect(1);
    ClickSelect(2);
    ClickSelect(3);
    const QJsonArray keys = screen->DropKeys(&own, *targetNode->info());
    ASSERT_EQ(keys.size(), 3);
    ASSERT_TRUE(screen->tree()->SetMoveCateg(keys, targetNode));
    WaitBuilt();
    EXPECT_TRUE(screen->cart().empty());
    EXPECT_EQ(screen->examList().size(), 3u);
    EXPECT_EQ(devserver::AsInt(harness.server().db().Query("SELECT COUNT(*) FROM exams WHERE cl_key = ?",
                                                            {std::int64_t{target}}).at(0).at(0)),
              3);
}

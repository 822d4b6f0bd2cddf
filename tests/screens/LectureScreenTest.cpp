/*
 * Tests the lecture management screen TFrameLectureManage through TCardScreenFixture. It opens
 * demo folders on the dev server and reads the row cards, maker cards, filter panel counts, page
 * buttons and cart through the fixture's driver. Helpers read the server's database directly:
 * Count returns one value, FolderLectures counts a folder, and Status returns "(gone)" for a
 * deleted lecture. Each test can therefore compare what the screen shows and does with what is
 * stored. The later tests point the settings at TScriptedReplies, feeding hand-written
 * getLectureList and searchLecture replies to check how counts, keys and empty results are
 * handled.
 */
#include "CardScreenFixture.h"
#include "RowCells.h"
#include "ScriptedReplies.h"
#include "Seed.h"
#include "model/DateUtils.h"
#include "screens/lectures/FrameLectureManage.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Object names of the two card areas: the lecture rows and the maker cards.
const QString kRows = u"scrollBoxLecture"_s;
const QString kMakers = u"scrollBoxLectureMakeUser"_s;

class LectureScreen : public ::testing::Test, public TCardScreenFixture<TFrameLectureManage> {
protected:
    // Every test starts from a newly made screen.
    void SetUp() override { MakeScreen(); }

    std::vector<TFrameLecture*> Rows() const { return driver->Cards<TFrameLecture>(kRows); }
    std::vector<TFrameLectureMakeUser*> Makers() const { return driver->Cards<TFrameLectureMakeUser>(kMakers); }
    // Returns the first column of the first row the SQL gives.
    qint64 Count(const std::string& sql, const std::vector<devserver::Value>& params = {}) {
        return devserver::AsInt(harness.server().db().Query(sql, params).at(0).at(0));
    }
    qint64 FolderLectures(qint32 folder) { return Count("SELECT COUNT(*) FROM lectures WHERE cl_key = ?", {folder}); }
    QString Status(qint32 lecture) {
        const auto rows = harness.server().db().Query("SELECT status FROM lectures WHERE lecture_key = ?", {lecture});
        // "(gone)" stands for a deleted lecture, so deletion checks are plain string comparisons.
        return rows.empty() ? u"(gone)"_s : QString::fromStdString(devserver::AsText(rows[0][0]));
    }
    // The first row in list order with that status, or nullptr if none has it.
    TFrameLecture* RowWithStatus(const QString& status) const {
        for (TFrameLecture* row : Rows()) {
            if (row->lectureInfo->status == status) {
                return row;
            }
        }
        return nullptr;
    }
    // The overload taking a panel name reads the panel's shown text; the SQL overload queries the
    // database.
    QString Count(const QString& panel) const { return driver->Text(panel); }
    // The "all" counts of the three filter rows.
    QStringList AllCounts() const {
        return {Count(u"panelContentType0Count"_s), Count(u"panelLectureType0Count"_s),
                Count(u"panelLectureStatus0Count"_s)};
    }
    // Searches the typed code through the search panel.
    void Search(const QString& typed) {
        // Ctrl+F opens the search panel, where the typed code is entered.
        driver->Key(Qt::Key_F, Qt::ControlModifier);
        driver->Find<QLineEdit>(u"editSearchKeyword"_s)->setText(typed);
        driver->Click(u"btnSearchKeyword"_s);
        // Waits for the list to rebuild. The result is not checked, since a search that finds
        // nothing leaves the rows as they are.
        driver->WaitBuilt();
    }
};

// A getLectureList or searchLecture object of an exam lecture in service.
QByteArray LectureObject(int key) {
    // Pads the key to six digits for the code and uses the key in the name; for example, 701 gives
    // code "L000701".
    return uR"({"lecture_key":%1,"lecture_code":"L%2","lecture_type":"e-mp4","status":"active",)"
           uR"("content_type":"exam","lecture_name":"강의 %1"})"_s.arg(key)
        .arg(key, 6, 10, QLatin1Char('0'))
        .toUtf8();
}

} // namespace

// The screen fills the work area of a 1600-pixel main window.
TEST_F(LectureScreen, ARowShowsWholeDatesAndCutsOnlyWhatHasNoRoom) {
    Open(devserver::kDemoLectureMixFolder);
    const std::vector<TFrameLecture*> rows = Rows();
    ASSERT_FALSE(rows.empty());
    for (TFrameLecture* row : rows) {
        const TLectureInfo& lecture = *row->lectureInfo;
        SCOPED_TRACE(lecture.lecture_key);
        const QLabel* time = row->findChild<QLabel*>(u"labelPlayTime"_s);
        // Play times and dates must show whole. Only cells with too little room, such as code,
        // name, manager and maker, may be cut.
        ExpectCellShows(time, SecondsToText(lecture.play_seconds));
        EXPECT_EQ(time->text(), SecondsToText(lecture.play_seconds));  // whole, as the date
        ExpectCellShows(row->findChild<QLabel*>(u"labelLectureCode"_s), lecture.lecture_code);
        ExpectCellShows(row->findChild<QLabel*>(u"labelLectureName"_s), lecture.lecture_name);
        ExpectCellShows(row->findChild<QLabel*>(u"labelManagerName"_s), lecture.manager_name);
        ExpectCellShows(row->findChild<QLabel*>(u"labelMakeUser"_s), lecture.make_user_name);
        const QLabel* date = row->findChild<QLabel*>(u"labelUpdateDate"_s);
        // The date shows its first ten characters.
        ExpectCellShows(date, lecture.update_datetime.left(10));
        EXPECT_EQ(date->text(), lecture.update_datetime.left(10));
        // Nor do the buttons cover it.
        EXPECT_LT(date->geometry().right(), row->btnAction1->x());
    }
}

TEST_F(LectureScreen, AFolderShowsItsLecturesAsRowsWithTheirCountsAndMakers) {
    Open(devserver::kDemoLectureMixFolder);
    const std::vector<TFrameLecture*> rows = Rows();
    // The screen lists every lecture of the folder, whatever its status.
    ASSERT_EQ(static_cast<qint64>(rows.size()), FolderLectures(devserver::kDemoLectureMixFolder));
    EXPECT_EQ(rows[0]->objectName(), u"frameLectureManage0"_s);
    EXPECT_EQ(rows[0]->lectureInfo->order_no, 1);
    // Rows one under the other, as wide as the list.
    EXPECT_EQ(rows[1]->y() - rows[0]->y(), TFrameLecture::kHeight + 3);
    EXPECT_EQ(rows[0]->width(), driver->Find<TCardArea>(kRows)->viewport()->width());
    EXPECT_EQ(driver->Text(u"labelLectureTitle7"_s), u"강의제목"_s);

    // The second button by status: inspection captions are shown, not offered.
    struct Case {
        const char* status;
        const char* caption;
        bool enabled;
    } cases[] = {{"active", "강의삭제", true}, {"request", "요청취소", false}, {"created", "검수확인", false}};
    // By status: an active lecture can be deleted. The request and inspection captions are shown
    // but disabled.
    for (const Case& c : cases) {
        TFrameLecture* row = RowWithStatus(QString::fromUtf8(c.status));
        ASSERT_NE(row, nullptr) << c.status;
        EXPECT_EQ(row->btnAction2->text(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(row->btnAction2->isVisible());
        EXPECT_EQ(row->btnAction2->isEnabled(), c.enabled);
        EXPECT_EQ(row->btnAction1->text(), u"강의실행"_s);
    }
    // A lecture with status "-" shows no second button.
    EXPECT_FALSE(RowWithStatus(u"-"_s)->btnAction2->isVisible());

    // The makers of the folder's lectures, one card under the other.
    const auto makers = Makers();
    // At least two maker cards are needed to measure the 5-pixel gap between them.
    ASSERT_GE(makers.size(), 2u);
    EXPECT_EQ(makers[1]->x(), makers[0]->x());
    EXPECT_EQ(makers[1]->y(), makers[0]->y() + TFrameLectureMakeUser::kHeight + 5);
    EXPECT_TRUE(makers[0]->objectName().startsWith(u"frameLectureMakeUser"_s));

    // The filter rows count the folder's lectures; a panel narrows the list.
    const qint64 concepts = Count("SELECT COUNT(*) FROM lectures WHERE cl_key = ? AND content_type = 'concept'",
                                  {devserver::kDemoLectureMixFolder});
    ASSERT_GT(concepts, 0);
    // The first content-type panel narrows the list to concept lectures only.
    driver->Click(u"panelContentType1"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(static_cast<qint64>(Rows().size()), concepts);
    for (TFrameLecture* row : Rows()) {
        EXPECT_EQ(row->lectureInfo->content_type, u"concept"_s);
    }
}

TEST_F(LectureScreen, SixtyLecturesGiveTwoPagesOfReusedRows) {
    Open(devserver::kDemoManyLecturesFolder);
    // 50 rows to a page: the 60 demo lectures give pages 1 and 2.
    ASSERT_EQ(Rows().size(), 50u);
    EXPECT_EQ(driver->PageButtons(kRows), (QList<int>{1, 2}));
    TFrameLecture* first = Rows().front();
    ASSERT_TRUE(driver->ClickPage(2, kRows));
    ASSERT_EQ(Rows().size(), static_cast<size_t>(devserver::kDemoManyLecturesCount - 50));
    // Page 2 reuses the row widgets of page 1. Its first row is lecture 51 in order.
    EXPECT_EQ(Rows().front(), first) << "the page reuses the rows";
    EXPECT_EQ(first->lectureInfo->order_no, 51);
}

TEST_F(LectureScreen, ASearchByCodeShowsTheOneLecture) {
    const auto rows = harness.server().db().Query("SELECT lecture_key, lecture_code FROM lectures ORDER BY lecture_key LIMIT 1");
    const qint32 key = static_cast<qint32>(devserver::AsInt(rows[0][0]));
    const QString code = QString::fromStdString(devserver::AsText(rows[0][1]));
    ASSERT_TRUE(code.startsWith(u'L'));
    driver->Key(Qt::Key_F, Qt::ControlModifier);
    auto* edit = driver->Find<QLineEdit>(u"editSearchKeyword"_s);
    ASSERT_NE(edit, nullptr);
    // A lower-case letter and a space before the digits still find the lecture, so the typed code
    // is normalised before the search.
    edit->setText(u"l "_s + code.mid(1));
    driver->Click(u"btnSearchKeyword"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->lectureInfo->lecture_key, key);

    // An unknown code gives one message.
    edit->setText(u"L999999"_s);
    driver->Click(u"btnSearchKeyword"_s);
    EXPECT_EQ(prompter.messages, QStringList{u"입력하신 강의코드는 없는 강의입니다."_s});
}

TEST_F(LectureScreen, TheCartIsDeletedOrHandedToAMakerForProduction) {
    Open(devserver::kDemoManyLecturesFolder);
    ASSERT_GE(Rows().size(), 6u);
    // Shift takes the range from the last single click.
    driver->ClickSelect(1);
    // Shift extends from the last single click, so slots 1 to 3 give three in the cart.
    driver->ClickSelect(3, Qt::ShiftModifier);
    EXPECT_EQ(CartCount(), u"3"_s);
    std::vector<qint32> cart;
    for (int slot = 1; slot <= 3; ++slot) {
        cart.push_back(driver->CardAt<TFrameLecture>(slot, kRows)->lectureInfo->lecture_key);
    }

    // Production is requested of the maker whose card menu is used.
    TFrameLectureMakeUser* maker = Makers().at(0);
    const qint32 makerKey = maker->userKey;
    // Opens the maker card's context menu with a synthetic right click and picks the request item.
    TScreenDriver::ChooseFromMenu(
        [maker] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), maker->mapToGlobal(QPoint(20, 10)));
            QApplication::sendEvent(maker, &event);
        },
        u"menuItemRequestLecture"_s);
    EXPECT_TRUE(maker->current) << "a right click makes the card current";
    for (const qint32 key : cart) {
        // Each lecture in the cart becomes "request", with its make_user_key set to the chosen
        // maker.
        EXPECT_EQ(Status(key), u"request"_s);
        EXPECT_EQ(Count("SELECT make_user_key FROM lectures WHERE lecture_key = ?", {key}), makerKey);
    }
    // The cart is emptied after the request; "-" is shown for an empty cart.
    EXPECT_EQ(CartCount(), u"-"_s);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    // With the cart empty the request says so and sends nothing.
    TScreenDriver::ChooseFromMenu(
        [maker] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), maker->mapToGlobal(QPoint(20, 10)));
            QApplication::sendEvent(maker, &event);
        },
        u"menuItemRequestLecture"_s);
    // A request with an empty cart only shows the message.
    EXPECT_EQ(prompter.messages, QStringList{u"카트에 담긴 강의가 없습니다."_s});

    // Deleting the cart lists the folder again.
    driver->ClickSelect(0);
    driver->ClickSelect(1);
    const qint32 a = driver->CardAt<TFrameLecture>(0, kRows)->lectureInfo->lecture_key;
    const qint32 b = driver->CardAt<TFrameLecture>(1, kRows)->lectureInfo->lecture_key;
    // Deletes the cart's two lectures and lists the folder again.
    driver->ChooseFromCartMenu(u"menuItemDeleteLecture"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(Status(a), u"(gone)"_s);
    EXPECT_EQ(Status(b), u"(gone)"_s);
    // 60 less the 2 deleted leaves 58 lectures: 50 on page 1 and 8 on page 2, so both page buttons
    // remain.
    EXPECT_EQ(Rows().size(), 50u);
    EXPECT_EQ(driver->PageButtons(kRows), (QList<int>{1, 2}));
    EXPECT_EQ(CartCount(), u"-"_s);
}

TEST_F(LectureScreen, ARowsDeleteButtonDeletesItsLectureAndEmptiesTheList) {
    Open(devserver::kDemoLectureMixFolder);
    TFrameLecture* row = RowWithStatus(u"active"_s);
    ASSERT_NE(row, nullptr);
    const qint32 key = row->lectureInfo->lecture_key;
    // Deleting a row's active lecture removes it on the server and leaves the list empty.
    QTest::mouseClick(row->btnAction2, Qt::LeftButton);
    EXPECT_EQ(Status(key), u"(gone)"_s);
    EXPECT_TRUE(Rows().empty());

    // The inspection captions do nothing.
    Open(devserver::kDemoLectureMixFolder);
    TFrameLecture* requested = RowWithStatus(u"request"_s);
    ASSERT_NE(requested, nullptr);
    // A requested lecture's disabled button explains by tooltip that inspection happens elsewhere.
    EXPECT_EQ(requested->btnAction2->toolTip(), QString::fromUtf8(kInspectionElsewhereText));
}

TEST_F(LectureScreen, AFolderWithoutLecturesShowsNoRowsNoPagesAndNoMakers) {
    Open(devserver::kDemoLectureMixFolder);
    // The first folder has makers, so their absence after the switch shows they were cleared.
    ASSERT_FALSE(Makers().empty());
    Open(devserver::kDemoNoLecturesFolder);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(driver->PageButtons(kRows).isEmpty());
    EXPECT_TRUE(Makers().empty());
}

// A filter change keeps the page while the filtered list still reaches it.
TEST_F(LectureScreen, AFilterKeepsThePageWhileTheListStillReachesIt) {
    const qint32 folder = devserver::kDemoManyLecturesFolder;
    // 55 exam lectures and 5 concept lectures.
    harness.server().db().Exec("UPDATE lectures SET content_type = 'exam' WHERE cl_key = ?", {folder});
    harness.server().db().Exec("UPDATE lectures SET content_type = 'concept' WHERE lecture_key IN "
                               "(SELECT lecture_key FROM lectures WHERE cl_key = ? ORDER BY lecture_key LIMIT 5)",
                               {folder});
    Open(folder);
    // Page 2 of 60 holds 10 rows.
    ASSERT_TRUE(driver->ClickPage(2, kRows));
    const struct {
        const char* panel;
        int page;
        size_t rows;
    } steps[] = {
        {"panelContentType2", 2, 5},  // the exam lectures: page 2 still holds 5
        {"panelContentType1", 2, 10}, // and the concept ones
        {"panelContentType2", 1, 5},  // the concept ones alone: page 2 is gone
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.panel);
        driver->Click(QString::fromLatin1(step.panel));
        ASSERT_TRUE(driver->WaitBuilt());
        EXPECT_EQ(screen->lectures().list().page(), step.page);
        EXPECT_EQ(Rows().size(), step.rows);
    }
}

TEST_F(LectureScreen, F5ReloadsTheFolderLevelOverTheRowsToo) {
    TCategoryNode* folder = Open(devserver::kDemoLectureMixFolder);
    ASSERT_NE(folder, nullptr);
    ASSERT_FALSE(Rows().empty());
    // The parent node's key: the new folder is added under it on the server.
    const qint32 parent = TCategoryTree::NodeOf(folder->parent())->info()->cl_key;
    harness.server().db().Exec("INSERT INTO categories (family, parent_key, cl_name, depth, state) "
                               "SELECT 'exam', cl_key, '새 강의 폴더', depth + 1, 'close' FROM categories WHERE cl_key = ?",
                               {std::int64_t{parent}});
    const qint32 added = static_cast<qint32>(harness.server().db().LastInsertId());
    // The cursor is put over the rows, so F5 is handled while the pointer is on the list.
    QCursor::setPos(driver->Find<QWidget>(kRows)->mapToGlobal(QPoint(200, 40)));
    EXPECT_TRUE(driver->Key(Qt::Key_F5));
    driver->WaitBuilt();
    EXPECT_NE(driver->Node(added), nullptr);
    // The reload shows the new folder and selects the parent level.
    EXPECT_EQ(driver->tree()->selectedNode(), driver->Node(parent));
}

// The root holds no lectures of its own: deleting the cart while it is
// selected lists it, which shows nothing, with every count at 0.
TEST_F(LectureScreen, DeletingTheCartWithTheRootSelectedListsTheRoot) {
    Open(devserver::kDemoManyLecturesFolder);
    driver->ClickSelect(0);
    driver->ClickSelect(1);
    const qint32 a = driver->CardAt<TFrameLecture>(0, kRows)->lectureInfo->lecture_key;
    const qint32 b = driver->CardAt<TFrameLecture>(1, kRows)->lectureInfo->lecture_key;
    // Selects the root after the cart is filled.
    driver->ClickNode(driver->tree()->rootNode(0));
    ASSERT_EQ(driver->tree()->selectedNode(), driver->tree()->rootNode(0));
    ASSERT_FALSE(Makers().empty());
    driver->ChooseFromCartMenu(u"menuItemDeleteLecture"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(Status(a), u"(gone)"_s);
    EXPECT_EQ(Status(b), u"(gone)"_s);
    EXPECT_TRUE(Rows().empty());
    // The root lists nothing, so every "all" count is 0.
    EXPECT_EQ(AllCounts(), (QStringList{u"0"_s, u"0"_s, u"0"_s}));
    EXPECT_TRUE(Makers().empty());
    EXPECT_EQ(CartCount(), u"-"_s);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

// The folder's count is the server's "lecture_cnt": the "all" panels show
// it, and a count of 0 or less shows nothing whatever the list holds.
TEST_F(LectureScreen, TheFoldersCountIsTheRepliedLectureCount) {
    Open(devserver::kDemoLectureMixFolder);
    TScriptedReplies server;
    settings.serverUrl = server.url();
    // Three listed exam lectures; each case gives a different lecture_cnt.
    const QByteArray three = "[" + LectureObject(701) + "," + LectureObject(702) + "," + LectureObject(703) + "]";
    const struct {
        const char* what;
        QByteArray value;
        size_t rows;
        QString all;
    } cases[] = {
        {"more than listed", R"({"lecture_cnt":5,"lectureArray":)" + three + "}", 3, u"5"_s},
        {"as many as listed", R"({"lecture_cnt":3,"lectureArray":)" + three + "}", 3, u"3"_s},
        {"zero", R"({"lecture_cnt":0,"lectureArray":)" + three + "}", 0, u"0"_s},
        {"below zero", R"({"lecture_cnt":-2,"lectureArray":)" + three + "}", 0, u"0"_s},
        {"absent", R"({"lectureArray":)" + three + "}", 0, u"0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.SetValue("getLectureList.json", c.value);
        // Refreshing asks the scripted server for the list again.
        driver->Click(u"imageRefresh"_s);
        ASSERT_TRUE(driver->WaitBuilt());
        EXPECT_EQ(Rows().size(), c.rows);
        EXPECT_EQ(AllCounts(), (QStringList{c.all, c.all, c.all}));
        // The exam panel counts the listed rows, 3, whatever lecture_cnt says; it shows 0 when
        // nothing is listed.
        EXPECT_EQ(Count(u"panelContentType2Count"_s), c.rows > 0 ? u"3"_s : u"0"_s);
        // At most three rows fit on one page, so no page buttons are shown.
        EXPECT_TRUE(driver->PageButtons(kRows).isEmpty());
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

// A search whose reply holds no lecture (no key, or not above 0) found
// nothing, and says so; the rows shown stay.
TEST_F(LectureScreen, ASearchReplyWithoutALectureKeyFoundNothing) {
    Open(devserver::kDemoLectureMixFolder);
    const size_t shown = Rows().size();
    ASSERT_GT(shown, 0u);
    TScriptedReplies server;
    settings.serverUrl = server.url();
    // One reply has no lecture_key, and the other has key 0: neither counts as a lecture.
    for (const QByteArray& value : {QByteArray(R"({"lecture_name":"이름만 있는 강의"})"),
                                    QByteArray(R"({"lecture_key":0,"lecture_code":"L000000"})")}) {
        SCOPED_TRACE(value.toStdString());
        prompter.messages.clear();
        server.SetValue("searchLecture.json", value);
        Search(u"L000701"_s);
        // Confirms the request really reached the scripted server.
        EXPECT_GT(server.Asked("searchLecture.json"), 0);
        EXPECT_EQ(prompter.messages, QStringList{u"입력하신 강의코드는 없는 강의입니다."_s});
        // A failed search keeps the rows that were shown.
        EXPECT_EQ(Rows().size(), shown);
    }
    // A lecture with its key is shown as the one row.
    prompter.messages.clear();
    server.SetValue("searchLecture.json", LectureObject(701));
    Search(u"L000701"_s);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->lectureInfo->lecture_key, 701);
    // A found lecture becomes the whole list, so every "all" count is 1.
    EXPECT_EQ(AllCounts(), (QStringList{u"1"_s, u"1"_s, u"1"_s}));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

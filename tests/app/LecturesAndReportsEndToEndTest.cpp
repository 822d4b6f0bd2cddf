// The lecture and error report screens in the signed-in program, through the
// main window's own dialogs.

#include "MainWindowFixture.h"
#include "ScreenDriver.h"
#include "screens/exams/FrameExam.h"
#include "screens/exams/FrameExamManage.h"
#include "screens/lectures/FormAddLecture.h"
#include "screens/lectures/FormSelectLecture.h"
#include "screens/lectures/FrameLectureManage.h"
#include "screens/reports/FormCsInfo.h"
#include "screens/reports/FrameCsManage.h"

#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LecturesAndReports : public ::testing::Test, public TMainWindowFixture {
protected:
    // Turns a folder key into the chain of keys that a screen driver opens, read from the server's
    // database.
    std::vector<qint32> FolderPath(qint64 key) { return FolderPathOf(harness.server().db(), key); }
};

} // namespace

TEST_F(LecturesAndReports, AReportIsAnsweredInItsDialogAndTheListShowsIt) {
    SignIn();
    // Opens the report screen through its menu button in the main window.
    QTest::mouseClick(window->menuButton(TScreenKind::ContentCs), Qt::LeftButton);
    auto* screen = window->findChild<TFrameCsManage*>();
    ASSERT_NE(screen, nullptr);
    TScreenDriver driver(screen);
    // This button loads the list, and WaitBuilt waits until the cards are built before they are
    // read.
    driver.Click(u"btnProcessCs"_s);
    ASSERT_TRUE(driver.WaitBuilt());
    const auto rows = driver.Cards<TFrameCs>(u"scrollBoxCs"_s);
    ASSERT_FALSE(rows.empty());
    // The first report's key is kept so the database row and the reloaded list can be checked
    // after it is answered.
    const qint32 key = rows[0]->csInfo->cs_key;
    // The handler is registered before the click, since the dialog runs modally inside the click
    // and the test cannot act on it after the click returns.
    WhenModal<TFormCsInfo>([](TFormCsInfo* dialog) {
        // Choosing the fixed-unit option and pressing update is what makes the report complete.
        QTest::mouseClick(dialog->findChild<QRadioButton*>(u"radioUnitFixed"_s), Qt::LeftButton);
        QTest::mouseClick(dialog->btnUpdateCs, Qt::LeftButton);
    });
    QTest::mouseClick(rows[0]->findChild<QWidget*>(u"panelCsContent"_s), Qt::LeftButton);
    ASSERT_TRUE(driver.WaitBuilt());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    // The stored status is read straight from the server's database rather than from the screen.
    EXPECT_EQ(devserver::AsText(
                  harness.server().db().Query("SELECT cs_status FROM content_reports WHERE cs_key = ?", {key}).at(0).at(0)),
              "complete");
    // A completed report is no longer open: the list was loaded again.
    for (TFrameCs* row : driver.Cards<TFrameCs>(u"scrollBoxCs"_s)) {
        // A completed report must not come back when the list is loaded again.
        EXPECT_NE(row->csInfo->cs_key, key);
    }
}

TEST_F(LecturesAndReports, AnExamGetsANewLectureAndTheLectureScreenListsIt) {
    SignIn();
    auto* exams = window->findChild<TFrameExamManage*>();
    ASSERT_NE(exams, nullptr);
    TScreenDriver driver(exams);
    // This demo folder starts with no lectures, so the lecture added below is the only one listed
    // there.
    driver.OpenPath(FolderPath(devserver::kDemoNoLecturesFolder));
    ASSERT_TRUE(driver.WaitBuilt());
    const auto cards = driver.Cards<TFrameExam>();
    ASSERT_FALSE(cards.empty());
    TFrameExam* card = cards[0];
    const qint32 exam = card->examInfo->exam_key;
    // A click on the empty base lecture mark opens the add-lecture dialog: a
    // recorded lecture built on the exam's page.
    WhenModal<TFormAddLecture>([](TFormAddLecture* dialog) { QTest::mouseClick(dialog->btnAddLecture, Qt::LeftButton); });
    QTest::mouseClick(card->findChild<TCardImage*>(u"imageBaseLecture"_s), Qt::LeftButton);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    const auto made = harness.server().db().Query(
        "SELECT lecture_key, lecture_type FROM lectures WHERE content_type = 'exam' AND content_key = ?", {exam});
    // Exactly one lecture must exist for the exam afterwards; a second row would mean a duplicate
    // was created.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(devserver::AsText(made[0][1]), "e-ryx");
    // The card's own exam record is updated to the new lecture key as its base lecture, without a
    // reload.
    EXPECT_EQ(card->examInfo->base_lecture, devserver::AsInt(made[0][0]));

    // The lecture screen lists it under the exam's folder.
    QTest::mouseClick(window->menuButton(TScreenKind::LectureManage), Qt::LeftButton);
    auto* lectures = window->findChild<TFrameLectureManage*>();
    ASSERT_NE(lectures, nullptr);
    TScreenDriver lectureDriver(lectures);
    // The same folder is opened in the lecture screen, through the same path of keys.
    lectureDriver.OpenPath(FolderPath(devserver::kDemoNoLecturesFolder));
    ASSERT_TRUE(lectureDriver.WaitBuilt());
    const auto rows = lectureDriver.Cards<TFrameLecture>(u"scrollBoxLecture"_s);
    // Exactly one row, and it is the lecture just created.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->lectureInfo->lecture_key, devserver::AsInt(made[0][0]));
}

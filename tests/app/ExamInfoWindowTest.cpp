#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "ScreenDriver.h"
#include "Seed.h"
#include "app/FormNumiraManager.h"
#include "screens/common/Placement.h"
#include "screens/exams/FormExamInfo.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ExamInfoWindow : public ::testing::Test, public TMainWindowFixture {
protected:
    void SetUp() override {
        SignIn();
    }
    // The column name is pasted into the SQL text while the key is bound as a parameter; the first
    // row's first value is returned as text.
    std::string ExamText(const char* column, qint64 key) {
        return devserver::AsText(
            harness.server()
                .db()
                .Query(std::string("SELECT ") + column + " FROM exams WHERE exam_key = ?", {key})
                .at(0)
                .at(0));
    }
    QStringList Parts(qint64 key) {
        QStringList parts;
        // Sorting on the number after the first character puts F10 after F9 rather than between F1
        // and F2.
        for (const auto& row : harness.server().db().Query("SELECT part_id FROM exam_parts WHERE exam_key = "
                                                           "? ORDER BY CAST(substr(part_id, 2) AS INTEGER)",
                                                           {key})) {
            parts << QString::fromStdString(devserver::AsText(row[0]));
        }
        return parts;
    }

};

} // namespace

TEST_F(ExamInfoWindow, TheKeyOfACardOpensItsInfoAndASaveReachesTheServerAndTheCard) {
    auto* screen = qobject_cast<TCardListScreen*>(window->screen(TScreenKind::ExamManage));
    ASSERT_NE(screen, nullptr);
    TScreenDriver driver(screen);
    std::vector<qint32> path;
    // Walks parent_key upward from the folder, inserting each key at the front, so the path runs
    // from root to folder; for example folder 30 under 12 under root 0 gives {12, 30}.
    for (qint64 key = devserver::kDemoManyExamsFolder; key > 0;) {
        path.insert(path.begin(), static_cast<qint32>(key));
        key = devserver::AsInt(harness.server()
                                   .db()
                                   .Query("SELECT parent_key FROM categories WHERE cl_key = ?", {key})
                                   .at(0)
                                   .at(0));
    }
    ASSERT_NE(driver.OpenPath(path), nullptr);
    TCardBase* card = driver.CardAt(3);
    ASSERT_NE(card, nullptr);
    auto* keyLabel = card->findChild<QLabel*>(u"labelContentKey"_s);
    // The exam key is taken from the card's own label, so the checks follow whichever exam sits in
    // card 3.
    const qint32 key = keyLabel->text().toInt();
    const QStringList partsBefore = Parts(key);
    // Clicking btnF7 toggles that part, so whether F7 was there decides the expected part list
    // afterward.
    const bool hadF7 = partsBefore.contains(u"F7"_s);

    QPoint shownAt;
    QString title;
    // The handler records where and under what title the dialog came up, renames the exam, toggles
    // F7 and presses btnEditExam.
    WhenModal<TFormExamInfo>([&](TFormExamInfo* dialog) {
        shownAt = dialog->pos();
        title = dialog->windowTitle();
        dialog->findChild<QLineEdit*>(u"editExamName"_s)->setText(u"정보 창에서 바꾼 이름"_s);
        QTest::mouseClick(dialog->findChild<QGroupBox*>(u"panelPart"_s)->findChild<QToolButton*>(u"btnF7"_s),
                          Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QWidget*>(u"btnEditExam"_s), Qt::LeftButton);
    });
    TScreenDriver::ClickIn(card, u"labelContentKey"_s);

    EXPECT_EQ(title, u"문제 상세 정보 - %1"_s.arg(key));
    const QPoint pt = keyLabel->mapToGlobal(QPoint(0, 0));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected spot is worked out from the label's global top-left, the dialog's 1010×640 size
    // and the screen's work area.
    EXPECT_EQ(shownAt, BesidePointPosition(pt, QSize(1010, 640), area));
    EXPECT_EQ(card->findChild<QLabel*>(u"labelContentName"_s)->text(), u"정보 창에서 바꾼 이름"_s);
    EXPECT_EQ(ExamText("exam_name", key), "정보 창에서 바꾼 이름");
    EXPECT_EQ(Parts(key).contains(u"F7"_s), !hadF7);
    // Toggling F7 changes the part count by one: down if it was there, up if not.
    EXPECT_EQ(Parts(key).size(), partsBefore.size() + (hadF7 ? -1 : 1));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamInfoWindow, KeptInsideTheWorkAreaCancelledWithoutChangeAndNeverForALocalExam) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TExamInfo exam;
    exam.exam_key = devserver::kDemoFirstExamKey;
    exam.exam_name = u"그대로 둘 이름"_s;
    exam.difficulty = u"d1"_s;
    exam.obj_option = u"D"_s;
    exam.sbj_option = u"N"_s;
    exam.des_option = u"N"_s;
    exam.exam_local = u"exam"_s;
    struct Case {
        const char* name;
        QPoint pt;
        QPoint expected;
    } cases[] = {
        // (Beside the point, 80 left and 10 below, needs a screen larger
        // than the test's: the card test above checks the rule.)
        {"at the bottom right it ends 30 inside", area.bottomRight(),
         QPoint(area.x() + area.width() - 1010 - 30, area.y() + area.height() - 640 - 30)},
    };
    for (const Case& c : cases) {
        QPoint shownAt;
        WhenModal<TFormExamInfo>([&](TFormExamInfo* dialog) {
            shownAt = dialog->pos();
            dialog->findChild<QLineEdit*>(u"editExamName"_s)->setText(u"취소될 이름"_s);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // Escape cancels, so the call returns 0 and the typed name never reaches the caller's
        // exam.
        EXPECT_EQ(window->ShowFormExamInfo(exam, c.pt), 0) << c.name;
        EXPECT_EQ(shownAt, c.expected) << c.name;
        EXPECT_EQ(exam.exam_name, u"그대로 둘 이름"_s) << c.name;
    }

    // A copy marked local_exam, which must return 0 without the dialog ever being shown.
    TExamInfo local = exam;
    local.exam_key = devserver::kDemoFirstLocalExamKey;
    local.exam_local = u"local_exam"_s;
    bool opened = false;
    WhenModal<TFormExamInfo>(
        [&](TFormExamInfo* dialog) {
            opened = true;
            dialog->reject();
        },
        20);
    EXPECT_EQ(window->ShowFormExamInfo(local, area.center()), 0);
    // Gives a dialog time to appear if one would; opened must stay false.
    QTest::qWait(300);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

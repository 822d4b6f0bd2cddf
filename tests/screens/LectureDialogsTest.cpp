/*
 * Tests the add-lecture and select-lecture dialogs against the fixture's dev server, reading its
 * database directly to see what the dialogs wrote. For the add dialog: the JSON it builds for each
 * kind and level, the file a video upload needs, and a recorded lecture created as a template. For
 * the select dialog: it lists only the folder's active lectures, links a picked lecture to its
 * level at once, shows a mark tooltip without the cart, scrolls the tree 10 pixels a notch, and
 * counts by lecture_cnt from scripted replies. ExamOf and LastLecture are the readers of the
 * server's tables.
 */
#include "ScreenDriver.h"
#include "ScriptedReplies.h"
#include "ScreenFixture.h"
#include "Seed.h"
#include "SessionKit.h"
#include "model/JsonRead.h"
#include "screens/lectures/FormAddLecture.h"
#include "screens/lectures/FormSelectLecture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

class LectureDialogs : public ::testing::Test, public TScreenFixture {
protected:
    // A demo exam of the folder (by its record on the server).
    std::unique_ptr<TExamInfo> ExamOf(qint32 folder) {
        // The folder's exam with the lowest key.
        const auto rows = harness.server().db().Query(
            "SELECT exam_key, exam_name, cl_key, obj_option, sbj_option, des_option FROM exams WHERE cl_key = ? "
            "ORDER BY exam_key LIMIT 1",
            {std::int64_t{folder}});
        EXPECT_FALSE(rows.empty());
        // Only the six queried columns are filled; every other TExamInfo field keeps its default.
        auto exam = std::make_unique<TExamInfo>();
        exam->exam_key = static_cast<qint32>(devserver::AsInt(rows.at(0)[0]));
        exam->exam_name = QString::fromStdString(devserver::AsText(rows[0][1]));
        exam->cl_key = static_cast<qint32>(devserver::AsInt(rows[0][2]));
        exam->obj_option = QString::fromStdString(devserver::AsText(rows[0][3]));
        exam->sbj_option = QString::fromStdString(devserver::AsText(rows[0][4]));
        exam->des_option = QString::fromStdString(devserver::AsText(rows[0][5]));
        return exam;
    }
    // The lecture the server made last.
    std::vector<devserver::Value> LastLecture() {
        // The row with the highest lecture_key counts as the newest. Comparing the whole row
        // before and after an action shows whether a lecture was made.
        return harness.server()
            .db()
            .Query("SELECT lecture_key, content_key, lecture_type, lecture_level, status, block_order FROM lectures "
                   "ORDER BY lecture_key DESC LIMIT 1")
            .at(0);
    }
};

} // namespace

TEST_F(LectureDialogs, TheNewLecturesDescriptionByKindAndLevel) {
    TExamInfo exam;
    exam.exam_key = 1201;
    exam.exam_name = u"일차함수"_s;
    exam.cl_key = 124;
    TConceptInfo concept_;
    concept_.concept_key = 7001;
    concept_.concept_name = u"약수와 배수"_s;
    concept_.cl_key = 30;
    // One lecture to describe. kind is the short type passed to SetLectureType, and json is the
    // exact text GetLectureInfo must produce.
    struct Case {
        TLectureOwner item;
        const char* contentType;
        int level;
        const char* kind;
        const char* json;
    } cases[] = {
        {&concept_, "concept", 10, "ryx",
         R"({"content_key":7001,"play_seconds":0,"lecture_level":"lecsum","block_order":10,"content_type":"concept",)"
         R"("lecture_type":"c-ryx","make_user_key":12,"lecture_name":"약수와 배수","cl_key":30})"},
        {&exam, "exam", 10, "mp4",
         R"({"content_key":1201,"play_seconds":0,"lecture_level":"lechint","block_order":10,"content_type":"exam",)"
         R"("lecture_type":"e-mp4","make_user_key":12,"lecture_name":"일차함수","cl_key":124})"},
        {&exam, "exam", 12, "image",
         R"({"content_key":1201,"play_seconds":0,"lecture_level":"lecdet","block_order":12,"content_type":"exam",)"
         R"("lecture_type":"e-img","make_user_key":12,"lecture_name":"일차함수","cl_key":124})"},
    };
    // The user key set here comes back as make_user_key 12 in every expected JSON.
    user.user_key = 12;
    for (const Case& c : cases) {
        // Puts the expected JSON into any failure message, so a failure shows which case broke.
        SCOPED_TRACE(c.json);
        TFormAddLecture dialog(session, icons);
        dialog.LoadForm(c.item, QString::fromLatin1(c.contentType), c.level);
        // A recorded lecture needs no file; the others do.
        EXPECT_FALSE(dialog.editFilePath->isEnabled());
        dialog.SetLectureType(QString::fromLatin1(c.kind));
        // After the kind is set, the file path is enabled for every kind except "ryx".
        EXPECT_EQ(dialog.editFilePath->isEnabled(), QLatin1String(c.kind) != "ryx"_L1);
        // Compared as exact text, so the order and spelling of the keys matter as well as their
        // values. The cases show level 10 mapping to lecsum for a concept and lechint for an exam,
        // level 12 mapping to lecdet, and the type taking a c- or e- prefix from the content type.
        EXPECT_EQ(QString::fromUtf8(dialog.GetLectureInfo().ToJson()), QString::fromUtf8(c.json));
    }
}

TEST_F(LectureDialogs, AVideoNeedsItsFileAndComesBackAsTheNewLecture) {
    const std::unique_ptr<TExamInfo> exam = ExamOf(devserver::kDemoNoLecturesFolder);
    TFormAddLecture dialog(session, icons);
    dialog.LoadForm(exam.get(), u"exam"_s, 10);
    dialog.SetLectureType(u"mp4"_s);
    const auto before = LastLecture();
    // Without a chosen file, the add is refused with one message and the newest lecture row stays
    // the same.
    QTest::mouseClick(dialog.btnAddLecture, Qt::LeftButton);
    EXPECT_EQ(prompter.messages, QStringList{u"업로드할 파일을 선택하세요."_s});
    EXPECT_EQ(LastLecture(), before);

    QTemporaryDir temp;
    // The start of an MP4 file: its "ftyp" box.
    ASSERT_TRUE(WriteBytes(temp.filePath(u"hint.mp4"_s), QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(4096, 'v')));
    // Replaces the file dialog: the test checks the filter the dialog asks with and answers with
    // the written file.
    dialog.chooseFile = [&](const QString& filter) {
        EXPECT_EQ(filter, u"Media files(*.mp4)"_s);
        return temp.filePath(u"hint.mp4"_s);
    };
    QTest::mouseClick(dialog.btnFileFind, Qt::LeftButton);
    EXPECT_EQ(dialog.editFilePath->text(), temp.filePath(u"hint.mp4"_s));
    // Cleared so that only messages from the second add count.
    prompter.messages.clear();
    QTest::mouseClick(dialog.btnAddLecture, Qt::LeftButton);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto made = LastLecture();
    // The new row belongs to the exam, has type e-mp4 and level lechint (an exam at level 10), and
    // starts with status "created".
    EXPECT_EQ(devserver::AsInt(made[1]), exam->exam_key);
    EXPECT_EQ(devserver::AsText(made[2]), "e-mp4");
    EXPECT_EQ(devserver::AsText(made[3]), "lechint");
    EXPECT_EQ(devserver::AsText(made[4]), "created");
    // The dialog's result text is JSON whose lecture_key matches the new server row.
    const std::optional<TJsonDoc> result = TJsonDoc::Parse(dialog.resultText().toUtf8());
    ASSERT_TRUE(result);
    EXPECT_EQ(JsonInt(result->root(), "lecture_key"), devserver::AsInt(made[0]));
}

TEST_F(LectureDialogs, ARecordedLectureStartsAsATemplateOnTheContentsPage) {
    const std::unique_ptr<TExamInfo> exam = ExamOf(devserver::kDemoNoLecturesFolder);
    TFormAddLecture dialog(session, icons);
    // Level 11 with no kind set: the lecture made is e-ryx at level lecdef, with status "-".
    dialog.LoadForm(exam.get(), u"exam"_s, 11);
    QTest::mouseClick(dialog.btnAddLecture, Qt::LeftButton);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const auto made = LastLecture();
    EXPECT_EQ(devserver::AsText(made[2]), "e-ryx");
    EXPECT_EQ(devserver::AsText(made[3]), "lecdef");
    EXPECT_EQ(devserver::AsText(made[4]), "-") << "to be recorded";
    // The template's work folder is gone once the server has it.
    EXPECT_FALSE(QDir(layout.GetLectureWorkFolder()).exists());

    // Escape leaves without a result.
    TFormAddLecture cancelled(session, icons);
    cancelled.LoadForm(exam.get(), u"exam"_s, 12);
    // Shown so that the Escape key press reaches the dialog.
    cancelled.show();
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // A cancelled dialog leaves its result text empty.
    EXPECT_TRUE(cancelled.resultText().isEmpty());
}

TEST_F(LectureDialogs, APickedLectureFillsTheSlotOfItsLevelAtOnce) {
    std::unique_ptr<TExamInfo> exam = ExamOf(devserver::kDemoLectureMixFolder);
    // Saved so the test can show that a pick at level 12 changes only detail_lecture.
    const qint32 base = exam->base_lecture;
    const qint32 hint = exam->hint_lecture;
    TFormSelectLecture dialog(context);
    // Sized large so every card has room.
    dialog.resize(1400, 800);
    dialog.show();
    dialog.LoadForm(exam.get(), u"exam"_s, 12);
    TScreenDriver driver(&dialog.list());
    ASSERT_TRUE(driver.WaitBuilt());
    // Only the folder's lectures in service are offered.
    const qint64 active = devserver::AsInt(
        harness.server()
            .db()
            .Query("SELECT COUNT(*) FROM lectures WHERE cl_key = ? AND status = 'active'",
                   {std::int64_t{devserver::kDemoLectureMixFolder}})
            .at(0)
            .at(0));
    const auto rows = driver.Cards<TFrameLecture>(u"scrollBoxLecture"_s);
    // Every active lecture of the folder appears, and nothing else does. The management screen, by
    // contrast, lists every status.
    ASSERT_EQ(static_cast<qint64>(rows.size()), active);
    ASSERT_FALSE(rows.empty());
    // The last card is picked, which avoids relying on the first card.
    const qint32 picked = rows.back()->lectureInfo->lecture_key;
    TScreenDriver::ClickIn(rows.back(), u"linkImageSelect"_s);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    // A pick at level 12 fills detail_lecture on the exam object at once.
    EXPECT_EQ(exam->detail_lecture, picked);
    EXPECT_EQ(exam->base_lecture, base);
    EXPECT_EQ(exam->hint_lecture, hint);
    // Exactly one lecture_matches row links the exam to the picked lecture at level lecdet.
    EXPECT_EQ(devserver::AsInt(harness.server()
                                   .db()
                                   .Query("SELECT COUNT(*) FROM lecture_matches WHERE content_type = 'exam' AND "
                                          "content_key = ? AND lecture_level = 'lecdet' AND lecture_key = ?",
                                          {std::int64_t{exam->exam_key}, std::int64_t{picked}})
                                   .at(0)
                                   .at(0)),
              1);
    // Picking does not close the dialog.
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for another pick";
}

// A press on a row's mark links the lecture at once: the mark does not
// offer a cart. The tree scrolls 10 pixels a wheel notch.
TEST_F(LectureDialogs, TheSelectionRowsMarkLinksAndTheTreeScrollsTenPixelsANotch) {
    std::unique_ptr<TExamInfo> exam = ExamOf(devserver::kDemoLectureMixFolder);
    TFormSelectLecture dialog(context);
    dialog.resize(1400, 800);
    dialog.show();
    dialog.LoadForm(exam.get(), u"exam"_s, 11);
    TScreenDriver driver(&dialog.list());
    ASSERT_TRUE(driver.WaitBuilt());
    const auto rows = driver.Cards<TFrameLecture>(u"scrollBoxLecture"_s);
    ASSERT_FALSE(rows.empty());
    const QString tip = rows[0]->findChild<QWidget*>(u"linkImageSelect"_s)->toolTip();
    EXPECT_FALSE(tip.isEmpty());
    EXPECT_FALSE(tip.contains(u"카트"_s)) << tip.toStdString();

    QTreeWidget* tree = driver.tree()->treeCategory();
    // A 60-pixel tree is short enough to scroll. Processing events lays it out so the scroll bar's
    // range is known.
    tree->setFixedHeight(60);
    QCoreApplication::processEvents();
    QScrollBar* bar = tree->verticalScrollBar();
    // A range of at least 30 keeps the steps below from being clamped.
    ASSERT_GE(bar->maximum(), 30);
    bar->setValue(0);
    const auto notch = [tree](int delta) {
        // The wheel event is aimed at the middle of the viewport.
        const QPointF at(tree->viewport()->width() / 2.0, tree->viewport()->height() / 2.0);
        QWheelEvent wheel(at, tree->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree->viewport(), &wheel);
    };
    const struct {
        int delta;
        int value;
    } steps[] = {{-120, 10}, {-240, 30}, {120, 20}, {-60, 20}, {-60, 30}};
    for (const auto& step : steps) {
        notch(step.delta);
        EXPECT_EQ(bar->value(), step.value) << step.delta;
    }
}

// The dialog's counts are the folder's "lecture_cnt"; a count of 0 lists
// nothing whatever the list holds.
TEST_F(LectureDialogs, TheSelectionDialogCountsTheRepliedLectureCount) {
    TScriptedReplies server;
    // From here the dialog talks to the scripted server instead of the dev server.
    settings.serverUrl = server.url();
    TExamInfo exam;
    exam.exam_key = 9001;
    exam.cl_key = 77;
    // Two lectures. Under a count of 7 both are shown, and under a count of 0 none are.
    const QByteArray two =
        R"([{"lecture_key":701,"lecture_code":"L000701","lecture_type":"e-mp4","status":"active","content_type":"exam"},)"
        R"({"lecture_key":702,"lecture_code":"L000702","lecture_type":"c-ryx","status":"active","content_type":"concept"}])";
    const struct {
        int count;
        size_t rows;
        QString all;
    } cases[] = {{7, 2, u"7"_s}, {0, 0, u"0"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The reply's lecture_cnt differs from the array's length, so the test can tell which one
        // the dialog counts.
        server.SetValue("getLectureList.json", R"({"lecture_cnt":)" + QByteArray::number(c.count) +
                                                   R"(,"lectureArray":)" + two + "}");
        TFormSelectLecture dialog(context);
        dialog.resize(1400, 800);
        dialog.show();
        dialog.LoadForm(&exam, u"exam"_s, 11);
        TScreenDriver driver(&dialog.list());
        ASSERT_TRUE(driver.WaitBuilt());
        EXPECT_EQ(driver.Cards<TFrameLecture>(u"scrollBoxLecture"_s).size(), c.rows);
        // All three "all" panels show lecture_cnt, not the number of listed lectures.
        for (const char* panel : {"panelContentType0Count", "panelLectureType0Count", "panelLectureStatus0Count"}) {
            EXPECT_EQ(driver.Text(QLatin1String(panel)), c.all) << panel;
        }
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

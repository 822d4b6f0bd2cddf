#include "ScreenFixture.h"
#include "Seed.h"
#include "model/CodeTables.h"
#include "platform/Clock.h"
#include "screens/exams/FrameExam.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// `pictures` is declared before `card`, so it is built first and the card gets a constructed
// fetcher. The card is shown so that isVisible checks on its parts can be true.
class ExamCard : public ::testing::Test, public TScreenFixture {
protected:
    ExamCard() : pictures(client.httpOptions()), card(context, pictures) { card.show(); }

    // The demo exam with the key, as the server lists it.
    TExamInfo DemoExam(int offset) {
        // Reads name, difficulty and the three answer options from the server's exams table for
        // kDemoFirstExamKey + offset. row.at(0) throws if the exam has no row.
        TExamInfo exam;
        exam.exam_key = devserver::kDemoFirstExamKey + offset;
        const auto row = harness.server().db().Query(
            "SELECT exam_name, difficulty, obj_option, sbj_option, des_option FROM exams WHERE exam_key = ?",
            {std::int64_t{exam.exam_key}});
        exam.exam_name = QString::fromStdString(devserver::AsText(row.at(0)[0]));
        exam.difficulty = QString::fromStdString(devserver::AsText(row.at(0)[1]));
        exam.obj_option = QString::fromStdString(devserver::AsText(row.at(0)[2]));
        exam.sbj_option = QString::fromStdString(devserver::AsText(row.at(0)[3]));
        exam.des_option = QString::fromStdString(devserver::AsText(row.at(0)[4]));
        exam.exam_local = u"exam"_s;
        return exam;
    }
    bool WaitPicture() { return QTest::qWaitFor([&] { return card.hasPicture(); }, 5000); }
    // A part of the card, by name.
    template <typename T>
    T* W(const char* name) const {
        // A missing part records a failure but still returns null to the caller.
        T* widget = card.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    TPictureFetcher pictures;
    TFrameExam card;
};

} // namespace

TEST_F(ExamCard, TheShownAnswerTypeFollowsTheOptions) {
    TExamInfo exam = DemoExam(0);
    struct Case {
        const char* obj;
        const char* sbj;
        const char* des;
        const char* shown;
    } cases[] = {{"N", "Y", "D", "des"}, {"Y", "N", "N", "obj"}, {"N", "D", "Y", "sbj"}, {"Y", "Y", "N", "obj"}};
    for (const Case& c : cases) {
        exam.obj_option = c.obj;
        exam.sbj_option = c.sbj;
        exam.des_option = c.des;
        card.LoadFrame(&exam, 0, false);
        EXPECT_EQ(card.examType, c.shown) << c.obj << c.sbj << c.des;
        // Either the picture for the shown type is still pending, or it has already arrived.
        EXPECT_TRUE(card.pendingPicture().endsWith(u"-examcard-%1.png"_s.arg(c.shown)) || card.hasPicture());
    }
    // obj "N", sbj "Y", des "D": the objective icon does nothing, the
    // subjective one switches the picture.
    exam.obj_option = u"N"_s;
    exam.sbj_option = u"Y"_s;
    exam.des_option = u"D"_s;
    card.LoadFrame(&exam, 0, false);
    // With obj at "N" the click leaves the type as des. The icon keeps the index for obj and "N".
    QTest::mouseClick(W<TCardImage>("imageObj"), Qt::LeftButton);
    EXPECT_EQ(card.examType, "des");
    QTest::mouseClick(W<TCardImage>("imageSbj"), Qt::LeftButton);
    EXPECT_EQ(card.examType, "sbj");
    EXPECT_EQ(W<TCardImage>("imageObj")->imageIndex, AnswerKindIndex(u"obj"_s, u"N"_s));
}

TEST_F(ExamCard, AReusedCardShowsOnlyItsOwnRecordsState) {
    // The clock is fixed so that only the record created shortly before the fixed time shows the
    // new mark.
    Clock::SetFixed(QDateTime(QDate(2026, 12, 12), QTime(12, 0)));
    TExamInfo fresh = DemoExam(1);
    fresh.create_datetime = u"2026-12-01 09:00:00"_s;
    TExamInfo old = DemoExam(2);
    old.create_datetime = u"2026-10-01 09:00:00"_s;
    TExamInfo local = DemoExam(3);
    local.is_local = true;
    local.exam_local = u"local_exam"_s;

    // The third argument selects the card. Loading the next record with false clears the
    // selection, so no state carries over.
    card.LoadFrame(&fresh, 0, true);
    EXPECT_TRUE(W<QLabel>("imageNew")->isVisible());
    EXPECT_EQ(card.isSelected(), true);
    card.LoadFrame(&old, 0, false);
    EXPECT_FALSE(W<QLabel>("imageNew")->isVisible());
    EXPECT_EQ(card.isSelected(), false);

    // A local record shows the editable name and hides the label and base-lecture image. Loading a
    // server record again restores them.
    card.LoadFrame(&local, 0, false);
    EXPECT_TRUE(W<QLineEdit>("editContentName")->isVisible());
    EXPECT_FALSE(W<QLabel>("labelContentName")->isVisible());
    EXPECT_FALSE(W<TCardImage>("imageBaseLecture")->isVisible());
    card.LoadFrame(&old, 0, false);
    EXPECT_FALSE(W<QLineEdit>("editContentName")->isVisible());
    EXPECT_TRUE(W<QLabel>("labelContentName")->isVisible());
    EXPECT_TRUE(W<TCardImage>("imageBaseLecture")->isVisible());
    EXPECT_TRUE(WaitPicture());
    Clock::Reset();
}

TEST_F(ExamCard, ALocalExamsDifficultyAndNameGoToItsDescriptionFile) {
    TExamInfo local;
    local.exam_key = 77;
    local.is_local = true;
    local.exam_local = u"local_exam"_s;
    local.difficulty = u"d1"_s;
    local.obj_option = u"D"_s;
    // The description file is `<exam_key>.dat` in the local content folder. Its first line holds
    // the record as JSON.
    const QString file = layout.GetLocalContentFolder(77, u"exam"_s, u"local_exam"_s) + u"/77.dat"_s;
    ASSERT_TRUE(WriteTextFile(file, R"({"exam_key":77,"exam_name":"처음","difficulty":"d1","stage_id":"mid"})"));
    card.LoadFrame(&local, 0, false);
    prompter.messages.clear();  // the test exam has no picture file

    // Each click steps the difficulty down and wraps from d1 to d4, so five clicks starting at d1
    // end on d4, which is saved.
    const QStringList steps = {"d4", "d3", "d2", "d1", "d4"};
    for (const QString& expected : steps) {
        QTest::mouseClick(W<TCardImage>("imageDifficulty"), Qt::LeftButton);
        EXPECT_EQ(local.difficulty, expected);
    }
    const std::optional<TJsonDoc> saved = TJsonDoc::Parse(ReadFirstLine(file).toUtf8());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->root()["difficulty"].toString(), "d4");
    EXPECT_EQ(saved->root()["stage_id"].toString(), "mid");  // the rest stays

    W<QLineEdit>("editContentName")->setText(u"바꾼 이름"_s);
    // The name is saved to the file only when the button next to the edit field is clicked.
    QTest::mouseClick(W<QToolButton>("editContentNameButton"), Qt::LeftButton);
    EXPECT_EQ(TJsonDoc::Parse(ReadFirstLine(file).toUtf8())->root()["exam_name"].toString(), "바꾼 이름");

    // A server exam's difficulty does not change on a click.
    TExamInfo server = DemoExam(4);
    const QString before = server.difficulty;
    card.LoadFrame(&server, 0, false);
    QTest::mouseClick(W<TCardImage>("imageDifficulty"), Qt::LeftButton);
    EXPECT_EQ(server.difficulty, before);
}

TEST_F(ExamCard, PicturesFromTheServer) {
    TExamInfo exam = DemoExam(5);
    card.LoadFrame(&exam, 0, false);
    ASSERT_TRUE(WaitPicture());
    EXPECT_FALSE(W<TCardImage>("imageCard")->pixmap().isNull());

    // An answer type the server has no picture of shows the placeholder.
    TExamInfo missing = exam;
    // No picture exists for this key, so the card shows the placeholder. It is scaled just as the
    // card scales pictures, so the images compare equal.
    missing.exam_key = 99999999;
    card.LoadFrame(&missing, 0, false);
    ASSERT_TRUE(WaitPicture());
    EXPECT_EQ(W<TCardImage>("imageCard")->pixmap().toImage(),
              icons.picture(u"exam"_s, u"exampreview-empty"_s)
                  .scaled(W<TCardImage>("imageCard")->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                  .toImage());

    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamCard, AReloadedCardShowsItsKeptPictureThenWhatTheServerHasNow) {
    // A freshness of zero makes every reload ask the server again, so a changed picture shows on
    // the next load.
    pictures.SetFreshFor(std::chrono::milliseconds(0));
    const QImage placeholder =
        icons.picture(u"exam"_s, u"exampreview-empty"_s)
            .scaled(W<TCardImage>("imageCard")->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .toImage();
    // What the card shows: a picture of one colour, or (invalid colour) the
    // placeholder of a picture the server does not have.
    const auto showing = [&](QColor colour) {
        const QImage shown = W<TCardImage>("imageCard")->pixmap().toImage();
        if (!colour.isValid()) {
            return shown == placeholder;
        }
        return !shown.isNull() && shown != placeholder &&
               shown.pixelColor(shown.width() / 2, shown.height() / 2) == colour;
    };
    struct Case {
        const char* name;
        QColor before;
        QColor after;
    } cases[] = {
        {"changed", Qt::red, Qt::blue},
        {"removed", Qt::red, QColor()},
        {"added", QColor(), Qt::red},
    };
    // Each case gets its own key, counting up from 99999001, so no case sees a picture kept by an
    // earlier one.
    qint32 key = 99999000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExamInfo exam = DemoExam(5);
        exam.exam_key = ++key;
        // Only obj is "D", so the card shows obj and fetches the obj preview URL built below.
        exam.obj_option = u"D"_s;
        exam.sbj_option = u"N"_s;
        exam.des_option = u"N"_s;
        const QString url = GetPreviewUrl(settings.serverUrl, key, u"exam"_s, u"card"_s, u"obj"_s);
        // Maps the preview URL to the file under the server's data folder by replacing the server
        // address with `<dataDir>/files`.
        const QString file = QString::fromStdString(harness.server().dataDir()) + u"/files"_s +
                             url.mid(settings.serverUrl.size());
        const auto put = [&](QColor colour) {
            // Removing first means an invalid colour leaves no file on the server.
            QFile::remove(file);
            if (colour.isValid()) {
                QDir().mkpath(QFileInfo(file).absolutePath());
                QImage picture(310, 200, QImage::Format_RGB32);
                picture.fill(colour);
                ASSERT_TRUE(picture.save(file));
            }
        };
        put(c.before);
        card.LoadFrame(&exam, 0, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return showing(c.before); }, 5000));

        put(c.after);
        card.LoadFrame(&exam, 0, false);
        // At once what was kept, then what the server has.
        EXPECT_TRUE(card.hasPicture());
        EXPECT_TRUE(showing(c.before));
        EXPECT_TRUE(QTest::qWaitFor([&] { return showing(c.after); }, 5000));
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamCard, ClicksReachTheMainWindow) {
    TExamInfo exam = DemoExam(6);
    card.LoadFrame(&exam, 0, false);
    // With the shell's result set to 1, the click on the key label is expected to show the name
    // changed in the record.
    shell.examInfoResult = 1;
    exam.exam_name = u"다른 이름"_s;
    QTest::mouseClick(W<TCardImage>("labelContentKey"), Qt::LeftButton);
    EXPECT_EQ(W<QLabel>("labelContentName")->text(), "다른 이름");
    QTest::mouseClick(W<TCardImage>("imageCard"), Qt::LeftButton);
    // The picture click opens the preview with the exam key and the shown answer type.
    EXPECT_EQ(shell.calls, (QStringList{u"ShowFormExamInfo %1"_s.arg(exam.exam_key),
                                        u"ShowFormContentsPreview %1 %2"_s.arg(exam.exam_key).arg(card.examType)}));
}

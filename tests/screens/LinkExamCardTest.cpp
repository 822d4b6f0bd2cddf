/*
 * Checks the link-exam card widget as the user sees it: which answer type and picture a record
 * selects, what its labels and icons show, where its clicks go and when it starts a drag. Each
 * test loads the fixture's record into one shown card with LoadFrame. It then reads the card's
 * named child widgets, or clicks them with QTest. The shell and prompter of TScreenFixture record
 * the calls and messages the card produces, and the tests compare those records.
 */
#include "ScreenFixture.h"
#include "Seed.h"
#include "model/CodeTables.h"
#include "screens/linkexams/FrameLinkExam.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

class LinkExamCard : public ::testing::Test, public TScreenFixture {
protected:
    // pictures is declared before card, so it is built first and is ready when the card's
    // constructor receives it. The record's options make "obj" the default type: obj_option is the
    // only "D".
    LinkExamCard() : pictures(client.httpOptions()), card(context, pictures) {
        card.show();
        linkExam.exam_key = devserver::kDemoFirstExamKey;
        linkExam.linkexam_key = 9001;
        linkExam.linkexam_code = u"00123"_s;
        linkExam.linkexam_name = u"일차방정식의 활용"_s;
        linkExam.difficulty = u"d3"_s;
        linkExam.obj_option = u"D"_s;
        linkExam.sbj_option = u"Y"_s;
        linkExam.des_option = u"N"_s;
    }
    template <typename T>
    T* W(const char* name) const {
        T* widget = card.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    TPictureFetcher pictures;
    TFrameLinkExam card;
    TLinkExamInfo linkExam;
};

} // namespace

TEST_F(LinkExamCard, ShowsItsRecordAndTheDefaultAnswerTypesPicture) {
    // Each case gives the three options and the answer type the card should pick. The cases show
    // that the first "D" in obj, sbj, des order wins ({"Y","D","D"} gives "sbj"). With no "D", an
    // offered obj ({"Y","N","Y"}) gives "obj", and all "N" gives no type.
    struct Case {
        const char* obj;
        const char* sbj;
        const char* des;
        const char* shown;
    } cases[] = {{"N", "Y", "D", "des"}, {"Y", "D", "D", "sbj"}, {"Y", "N", "Y", "obj"}, {"N", "N", "N", ""}};
    for (const Case& c : cases) {
        linkExam.obj_option = c.obj;
        linkExam.sbj_option = c.sbj;
        linkExam.des_option = c.des;
        card.LoadFrame(&linkExam, 3, false);
        EXPECT_EQ(card.examType, c.shown) << c.obj << c.sbj << c.des;
        if (*c.shown) {
            // The picture may still be queued under a name ending in "-examcard-<type>.png", or it
            // may already have arrived, so either state passes.
            EXPECT_TRUE(card.pendingPicture().endsWith(u"-examcard-%1.png"_s.arg(c.shown)) || card.hasPicture());
        } else {
            // Nothing to ask the server for: the card shows the placeholder.
            EXPECT_TRUE(card.pendingPicture().isEmpty());
            EXPECT_TRUE(card.hasPicture());
        }
    }
    // These checks run after the last case was loaded, which is why the des icon is compared for
    // option "N".
    EXPECT_EQ(W<QLabel>("labelLinkExamCode")->text(), "00123");
    EXPECT_EQ(W<QLabel>("labelLinkExamName")->text(), "일차방정식의 활용");
    EXPECT_EQ(W<QLabel>("labelLinkExamName")->toolTip(), "일차방정식의 활용");
    EXPECT_EQ(W<TCardImage>("imageDifficulty")->imageIndex, DifficultyIndex(u"d3"_s));
    EXPECT_EQ(W<TCardImage>("imageDes")->imageIndex, AnswerKindIndex(u"des"_s, u"N"_s));
    // orderNo is the second argument of the last LoadFrame.
    EXPECT_EQ(card.orderNo, 3);

    // Published or not, the sync icon shows the sister service's key.
    for (const qint32 vx : {0, 4711}) {
        linkExam.vx_lecture_key = vx;
        card.LoadFrame(&linkExam, 0, true);
        auto* sync = W<TCardImage>("imageSync");
        // Index 1 marks a positive key and 0 marks none. The tooltip shows the number even when it
        // is 0.
        EXPECT_EQ(sync->imageIndex, vx > 0 ? 1 : 0);
        EXPECT_EQ(sync->toolTip(), QString::number(vx));
        // The third LoadFrame argument loads the card selected.
        EXPECT_TRUE(card.isSelected());
    }
    // Gives the picture fetch up to five seconds to finish. No prompter message may have been
    // shown along the way.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card.hasPicture(); }, 5000));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'\n').toStdString();
}

TEST_F(LinkExamCard, AnswerTypeIconsSwitchThePictureOnlyForOfferedTypes) {
    linkExam.obj_option = u"N"_s;
    linkExam.sbj_option = u"Y"_s;
    linkExam.des_option = u"D"_s;
    card.LoadFrame(&linkExam, 0, false);
    // obj_option is "N", so the objective icon is not offered and the type stays "des". The
    // subjective icon ("Y") does switch it.
    QTest::mouseClick(W<TCardImage>("imageObj"), Qt::LeftButton);
    EXPECT_EQ(card.examType, "des");
    QTest::mouseClick(W<TCardImage>("imageSbj"), Qt::LeftButton);
    EXPECT_EQ(card.examType, "sbj");
    EXPECT_TRUE(card.pendingPicture().endsWith(u"-examcard-sbj.png"_s) || card.hasPicture());
}

TEST_F(LinkExamCard, ClicksGoToTheMainWindowAndTheScreen) {
    card.LoadFrame(&linkExam, 0, false);
    QSignalSpy deleted(&card, &TFrameLinkExam::deleteClicked);
    QSignalSpy synced(&card, &TFrameLinkExam::syncClicked);
    QSignalSpy select(&card, &TCardBase::selectPressed);

    // Clicking the code label asks the shell for the info dialog with the record's linkexam_key
    // (9001).
    QTest::mouseClick(W<TCardImage>("labelLinkExamCode"), Qt::LeftButton);
    // The dialog opens just below the code label.
    const QWidget* code = W<QWidget>("labelLinkExamCode");
    EXPECT_EQ(shell.lastPoint, code->mapToGlobal(QPoint(0, code->height())));
    // The preview request carries the exam key, 0, the default type "obj" (from the record's
    // obj_option "D"), the difficulty, "exam" and the name. It opens at the picture's top-left
    // corner.
    QTest::mouseClick(W<TCardImage>("imageCard"), Qt::LeftButton);
    EXPECT_EQ(shell.lastPoint, W<QWidget>("imageCard")->mapToGlobal(QPoint(0, 0)));
    // Delete, select and sync go out as signals and not as shell calls, so each spy counts exactly
    // one.
    QTest::mouseClick(W<TCardImage>("imageLinkExamDel"), Qt::LeftButton);
    QTest::mouseClick(W<TCardImage>("linkImageSelect"), Qt::LeftButton);
    QTest::mouseClick(W<TCardImage>("imageSync"), Qt::LeftButton);

    EXPECT_EQ(shell.calls, QStringList({u"ShowFormLinkExamInfo 9001"_s,
                                        u"ShowFormExamPreview %1 0 obj d3 exam 일차방정식의 활용"_s.arg(
                                            devserver::kDemoFirstExamKey)}));
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(synced.count(), 1);
    EXPECT_EQ(select.count(), 1);
    EXPECT_TRUE(shell.unavailable.isEmpty()) << shell.unavailable.join(u' ').toStdString();

    // A card that forgot its record does nothing.
    card.Unload();
    shell.calls.clear();
    QTest::mouseClick(W<TCardImage>("labelLinkExamCode"), Qt::LeftButton);
    QTest::mouseClick(W<TCardImage>("imageLinkExamDel"), Qt::LeftButton);
    QTest::mouseClick(W<TCardImage>("imageSync"), Qt::LeftButton);
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(synced.count(), 1);
}

// A card moves from its handle, and from its own face once the mouse has
// moved a little with the button held; a click without moving starts nothing.
TEST_F(LinkExamCard, DraggedFromItsHandleOrItsFace) {
    card.LoadFrame(&linkExam, 0, false);
    QSignalSpy drags(&card, &TCardBase::dragRequested);
    QTest::mouseClick(W<QWidget>("imageMove"), Qt::LeftButton);
    EXPECT_EQ(drags.size(), 1);

    // A bare spot of the card: no picture, label or icon there.
    QPoint face;
    // Scans every second pixel from (2,2) for a spot with no child widget. A found point is never
    // (0,0), so isNull() also means nothing was found yet.
    for (int y = 2; y < card.height() && face.isNull(); y += 2) {
        for (int x = 2; x < card.width() && face.isNull(); x += 2) {
            if (!card.childAt(x, y)) {
                face = QPoint(x, y);
            }
        }
    }
    ASSERT_FALSE(face.isNull());
    QTest::mouseClick(&card, Qt::LeftButton, {}, face);
    EXPECT_EQ(drags.size(), 1);
    // A press with Ctrl, then a move 30 px down while the left button is held. A move event
    // carries NoButton as its button and the held button in its buttons.
    QTest::mousePress(&card, Qt::LeftButton, Qt::ControlModifier, face);
    QMouseEvent move(QEvent::MouseMove, QPointF(face + QPoint(0, 30)), card.mapToGlobal(QPointF(face + QPoint(0, 30))),
                     Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&card, &move);
    ASSERT_EQ(drags.size(), 2);
    // The drag signal's second argument carries the modifiers held at the press.
    EXPECT_EQ(drags.at(1).at(1).value<Qt::KeyboardModifiers>(), Qt::ControlModifier);
}

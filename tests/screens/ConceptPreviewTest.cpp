/*
 * Tests the concept preview dialog: each test builds a TFormConceptPreview on the fixture's
 * session, hands it a concept through LoadForm and waits for the picture load to settle. The first
 * test follows a server concept through unscaled display, wheel scrolling and closing by a click.
 * The second covers a local file, a local concept with no file and a key the server lacks, and
 * expects a note in place of a missing picture.
 */
#include "ScreenFixture.h"
#include "Seed.h"
#include "SessionKit.h"
#include "screens/common/ContentFiles.h"
#include "screens/concepts/FormConceptPreview.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

class ConceptPreview : public ::testing::Test, public TScreenFixture {
protected:
    // Builds a concept with a fixed name; the second test relies on key 5 with local set matching
    // the file it saves under ConceptZoomPicture(5, true).
    TConceptInfo Concept(qint32 key, bool local) {
        TConceptInfo concept_;
        concept_.concept_key = key;
        concept_.concept_name = u"미리보기 개념"_s;
        concept_.is_local = local;
        return concept_;
    }
};

} // namespace

TEST_F(ConceptPreview, ShowsTheFirstPageAtItsSizeAndClosesOnAClick) {
    TFormConceptPreview dialog(session);
    dialog.LoadForm(Concept(devserver::kDemoFirstConceptKey, false));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.shownPicture().isNull(); }, 8000));
    // The server's picture as it is, not scaled.
    auto* picture = dialog.findChild<QLabel*>(u"imagePreview"_s);
    EXPECT_EQ(picture->size(), dialog.shownPicture().size());
    EXPECT_GE(dialog.shownPicture().width(), 400);

    // The wheel moves the box 20 pixels a notch.
    dialog.resize(300, 200);
    // The 300 by 200 window is smaller than a page of at least 400 pixels, so the box scrolls; a
    // delta of -240 is two notches of 120, so the bar should move 2 x 20 = 40, and the maximum
    // must exceed 40 so that value is not clipped.
    QScrollBar* bar = dialog.findChild<QScrollArea*>(u"scrollBoxPreview"_s)->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);
    QWheelEvent wheel(QPointF(10, 10), picture->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picture, &wheel);
    EXPECT_EQ(bar->value(), 40);

    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ConceptPreview, ALocalConceptShowsItsFileAndAMissingPictureSaysSoQuietly) {
    const TContentFiles files(layout);
    QImage page(200, 150, QImage::Format_RGB32);
    page.fill(Qt::darkCyan);
    ASSERT_TRUE(QDir().mkpath(files.ConceptFolder(5, true)));
    ASSERT_TRUE(page.save(files.ConceptZoomPicture(5, true)));
    struct Case {
        const char* name;
        TConceptInfo concept_;
        bool shown;
    } cases[] = {
        {"local file", Concept(5, true), true},
        {"local without file", Concept(6, true), false},
        {"not on the server", Concept(6999999, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormConceptPreview dialog(session);
        dialog.LoadForm(c.concept_);
        // isLoadingPicture turning false ends the wait whether or not a picture came, so the
        // failing cases do not time out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isLoadingPicture(); }, 8000));
        EXPECT_EQ(!dialog.shownPicture().isNull(), c.shown);
        // The note is empty exactly when a picture is shown, and no case may raise a prompter
        // message.
        EXPECT_EQ(dialog.noteText().isEmpty(), c.shown);
        if (c.shown) {
            EXPECT_EQ(dialog.shownPicture().size(), QSize(200, 150));
        }
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

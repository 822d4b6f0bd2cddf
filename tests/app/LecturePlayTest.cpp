/*
 * Drives the main window's lecture playback for a signed-in user. Picture lectures open a modal
 * dialog, which each test inspects and closes from a WhenModal handler. Board lectures go to the
 * viewer, whose hand-off is replaced by a recorder that collects job texts. A helper picks an
 * active lecture of a given type from the server's database.
 */
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "SessionKit.h"
#include "app/FormNumiraManager.h"
#include "screens/lectures/FormImageLecture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The main window's playback operations, with the program's own dialogs, the
// stand-in server and the viewer's update check; only the viewer itself is
// replaced by a recorder.
class MainWindowLecture : public ::testing::Test, public TMainWindowFixture {
protected:
    void SetUp() override {
        SignIn();
        // Replaces the hand-off so no viewer starts. Each job's text is appended to viewerJobs and
        // success is reported, so tests can count how many jobs reached the viewer.
        window->lecturePlaySeams().handOff = [this](const THandOff& job) {
            viewerJobs << job.jobText;
            return THandOffResult{true, {}, {}};
        };
    }
    TLectureInfo Lecture(const char* type) {
        // Picks the first active lecture of the given type and reads its lecture and content keys.
        const auto row = harness.server().db().Query(
            "SELECT lecture_key, content_key FROM lectures WHERE lecture_type = ? AND status = 'active' LIMIT 1",
            {std::string(type)});
        TLectureInfo lecture;
        lecture.lecture_key = static_cast<qint32>(devserver::AsInt(row.at(0)[0]));
        lecture.content_key = static_cast<qint32>(devserver::AsInt(row.at(0)[1]));
        lecture.lecture_type = QString::fromLatin1(type);
        lecture.content_type = u"exam"_s;
        return lecture;
    }

    QStringList viewerJobs;
};

} // namespace

TEST_F(MainWindowLecture, APictureLectureOpensCentredOnTheScreenAndModal) {
    const TLectureInfo lecture = Lecture("e-img");
    struct Case {
        const char* way;
        bool escape;
        int result;
    } cases[] = {{"picture clicked", false, 0}, {"escape", true, -1}};
    for (const Case& c : cases) {
        QPoint shownAt;
        QPoint expected;
        bool modal = false;
        QWidget* parent = nullptr;
        WhenModal<TFormImageLecture>([&](TFormImageLecture* dialog) {
            (void)QTest::qWaitFor([&] { return !dialog->isLoading(); }, 5000);
            const QScreen* screen = dialog->screen();
            // The expected spot is the screen's top-left plus half the leftover room, rounded. For
            // example, a 1920x1080 screen and an 800x600 dialog leave 1120x480 of room, so the
            // offset is (560, 240).
            const QSize room = screen->size() - dialog->size();
            expected = screen->geometry().topLeft() + QPoint(qRound(room.width() / 2.0), qRound(room.height() / 2.0));
            shownAt = dialog->pos();
            // The dialog counts as modal only if it is flagged modal and is also the application's
            // active modal widget.
            modal = dialog->isModal() && QApplication::activeModalWidget() == dialog;
            parent = dialog->parentWidget();
            if (c.escape) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                QTest::mouseClick(dialog->findChild<QLabel*>(u"imageLecture"_s), Qt::LeftButton);
            }
        });
        EXPECT_EQ(window->ExecuteImageLecture(lecture), c.result) << c.way;
        EXPECT_EQ(shownAt, expected) << c.way;
        EXPECT_TRUE(modal) << c.way;
        EXPECT_EQ(parent, window.get()) << c.way;
    }
    // Through the dispatch, the picture dialog too; it reports true.
    WhenModal<TFormImageLecture>([](TFormImageLecture* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // The dispatch returns true even though the dialog was escaped, and no viewer job is recorded
    // for a picture lecture.
    EXPECT_TRUE(window->ExecuteLecturePlay(&lecture));
    EXPECT_TRUE(viewerJobs.isEmpty());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(MainWindowLecture, ABoardLectureFoundByItsSlotGoesToTheViewer) {
    const TLectureInfo lecture = Lecture("e-ryx");
    // Asks for the lecture by its keys and the "lecdef" slot; the call returns 1, and exactly one
    // job reaches the recorder.
    EXPECT_EQ(window->GetLectureInfoAfterPlay(lecture.lecture_key, lecture.content_key, u"lecdef"_s, u"exam"_s), 1);
    ASSERT_EQ(viewerJobs.size(), 1) << prompter.messages.join('|').toStdString();
    // The job text carries the signed-in user's key as %1 and the lecture key as %2.
    EXPECT_EQ(viewerJobs[0], u"R&1&%1&2&0&1&1|,|%2|,||,||,||,|&END"_s.arg(user.user_key).arg(lecture.lecture_key));
    const QString folder =
        context.layout.GetViewerWorkFolder(u"B%1.ryx"_s.arg(lecture.lecture_key, 9, 10, QLatin1Char('0')));
    EXPECT_TRUE(QFileInfo::exists(folder + u"/lectureinfo.xml"_s));
    // The viewer is up to date: no installer ran.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    // A video plays nothing.
    const TLectureInfo video = Lecture("e-mp4");
    // A video lecture returns true but adds no viewer job, so the count stays at 1.
    EXPECT_TRUE(window->ExecuteLecturePlay(&video));
    EXPECT_EQ(viewerJobs.size(), 1);
}

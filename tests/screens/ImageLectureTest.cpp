/*
 * Tests TFormImageLecture, the picture preview of a lecture, against the fixture's dev server.
 * Covered are loading and paging a demo lecture's picture, the three ways to close the dialog with
 * their results, and the note shown when there is no picture. Also covered are the messages
 * reported when the download fails and dragging the dialog by the lecture name. DemoLecture reads
 * a real active lecture of a given type from the server's database, so the dialog asks for
 * something the server holds. WaitPicture polls isLoading, because the picture arrives
 * asynchronously. Child finds a named widget and records a failure if it is missing.
 */
#include "ModalDriver.h"
#include "ScreenFixture.h"
#include "ScriptedServer.h"
#include "SessionKit.h"
#include "net/Params.h"
#include "screens/lectures/FormImageLecture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class ImageLecture : public ::testing::Test, public TScreenFixture {
protected:
    // Takes the first active lecture of the type. content_type is always set to "exam", so the
    // dialog asks for the exam picture.
    TLectureInfo DemoLecture(const char* type) {
        const auto row = harness.server().db().Query(
            "SELECT lecture_key, lecture_name FROM lectures WHERE lecture_type = ? AND status = 'active' LIMIT 1",
            {std::string(type)});
        TLectureInfo lecture;
        lecture.lecture_key = static_cast<qint32>(devserver::AsInt(row.at(0)[0]));
        lecture.lecture_name = QString::fromStdString(devserver::AsText(row.at(0)[1]));
        lecture.lecture_type = QString::fromLatin1(type);
        lecture.content_type = u"exam"_s;
        return lecture;
    }
    // Returns true once loading has ended, or false after 5000 ms of polling.
    static bool WaitPicture(TFormImageLecture& dialog) {
        return QTest::qWaitFor([&] { return !dialog.isLoading(); }, 5000);
    }
    template <typename T>
    static T* Child(const QWidget& dialog, const char* name) {
        // A missing child is recorded as a failure that names it.
        T* child = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
};

} // namespace

TEST_F(ImageLecture, ShowsTheLecturesPicturePageByPage) {
    const TLectureInfo lecture = DemoLecture("e-img");
    TFormImageLecture dialog(session);
    dialog.LoadForm(lecture);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "이미지 강의 미리보기");
    EXPECT_EQ(dialog.lectureKeyText(), QString::number(lecture.lecture_key));
    EXPECT_EQ(dialog.lectureNameText(), lecture.lecture_name);
    ASSERT_TRUE(WaitPicture(dialog));
    ASSERT_TRUE(dialog.hasPicture());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    // The demo picture lectures hold two pages, one under the other.
    EXPECT_EQ(dialog.pageCount(), 2);
    // Paging starts at page 1 after the picture has loaded.
    EXPECT_EQ(dialog.currentPage(), 1);
    auto* counter = Child<QLabel>(dialog, "labelPage");
    EXPECT_TRUE(counter->isVisible());
    EXPECT_EQ(counter->text(), "1 / 2");
    // Previous is disabled on the first page and Next on the last page, so neither can step out of
    // the range 1 to pageCount.
    EXPECT_FALSE(Child<QToolButton>(dialog, "btnPrevPage")->isEnabled());
    Child<QToolButton>(dialog, "btnNextPage")->click();
    EXPECT_EQ(dialog.currentPage(), 2);
    EXPECT_EQ(counter->text(), "2 / 2");
    EXPECT_FALSE(Child<QToolButton>(dialog, "btnNextPage")->isEnabled());
    // PageUp steps back a page like the Previous button does.
    QTest::keyClick(&dialog, Qt::Key_PageUp);
    EXPECT_EQ(dialog.currentPage(), 1);
}

TEST_F(ImageLecture, PictureAndCloseButtonCloseWithOkEscapeCancels) {
    const TLectureInfo lecture = DemoLecture("e-img");
    // One way of closing, the action that performs it, and the result exec() must return.
    struct Case {
        const char* way;
        std::function<void(TFormImageLecture*)> close;
        int result;
    } cases[] = {
        {"picture",
         [](TFormImageLecture* d) { QTest::mouseClick(Child<QLabel>(*d, "imageLecture"), Qt::LeftButton); },
         QDialog::Accepted},
        {"close button", [](TFormImageLecture* d) { Child<QToolButton>(*d, "imageClose")->click(); },
         QDialog::Accepted},
        {"escape", [](TFormImageLecture* d) { QTest::keyClick(d, Qt::Key_Escape); }, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        TFormImageLecture dialog(session);
        dialog.LoadForm(lecture);
        // exec() blocks until the dialog closes, so the closing action is set up before it runs.
        // The action waits for the picture first, so the picture click lands on a loaded picture.
        WhenModal<TFormImageLecture>([&c](TFormImageLecture* d) {
            (void)WaitPicture(*d);
            c.close(d);
        });
        // Clicking the picture and clicking the close button both accept; only Escape rejects.
        EXPECT_EQ(dialog.exec(), c.result) << c.way;
    }
}

TEST_F(ImageLecture, AMissingPictureShowsANoteOtherFailuresAreReported) {
    // A board lecture has no picture file: nothing is reported.
    TFormImageLecture dialog(session);
    // An "e-ryx" lecture gives a dialog with no picture.
    dialog.LoadForm(DemoLecture("e-ryx"));
    ASSERT_TRUE(WaitPicture(dialog));
    EXPECT_FALSE(dialog.hasPicture());
    EXPECT_EQ(Child<QLabel>(dialog, "imageLecture")->text(), "이 강의에는 아직 그림이 없습니다.");
    // isVisibleTo checks the page panel against the dialog. That works here even though the dialog
    // itself was never shown.
    EXPECT_FALSE(Child<QWidget>(dialog, "panelPages")->isVisibleTo(&dialog));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    QTemporaryDir temp;
    // A server that answers every request with 503, so its request log can be read afterwards.
    TScriptedServer broken(TScriptedServer::Always(TScriptedServer::Response(503, "Service Unavailable", "busy")));
    struct Case {
        const char* name;
        QString url;
        QString message;
    } cases[] = {
        {"an HTTP error status", broken.url(), ProtocolErrorText(503, u"Service Unavailable"_s)},
        {"no server", ClosedUrl(), u"그림을 받는 중 HTTP 이외의 오류가 발생하였습니다."_s},
    };
    // Each case gets its own session kit, with settings that point at the temporary folder and the
    // case's URL. Each case's messages are therefore collected separately.
    for (const Case& c : cases) {
        TSessionKit kit(TestSettings(temp.path(), c.url));
        TFormImageLecture other(kit.session);
        // Asks directly for lecture 77's exam picture, without loading a lecture first.
        other.LoadImage(77, u"exam"_s);
        ASSERT_TRUE(WaitPicture(other)) << c.name;
        // Exactly one message per failure: the HTTP status text for a 503, or the non-HTTP error
        // text when no server answers.
        EXPECT_EQ(kit.prompter.messages, QStringList{c.message}) << c.name;
        EXPECT_EQ(Child<QLabel>(other, "imageLecture")->text(), "강의 그림을 불러오지 못했습니다.") << c.name;
    }
    // The first case's request shows the path from which the dialog fetches lecture 77's exam
    // picture.
    EXPECT_EQ(broken.requests().at(0).path, "/websvr/contents/common/lecture/d6-000/d4-00/d2-00/lk-77/77-exam.png");
}

TEST_F(ImageLecture, TheLectureNameDragsTheDialog) {
    TFormImageLecture dialog(session);
    dialog.LoadForm(DemoLecture("e-img"));
    dialog.move(100, 100);
    dialog.show();
    auto* name = Child<QLabel>(dialog, "labelContentsName");
    const QPoint grip(20, 10);
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // A move names no button of its own; a press or release names the left button. buttons
        // lists what is held after the event.
        QMouseEvent event(type, at, name->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(name, &event);
    };
    const QPoint start = dialog.pos();
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(30, 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(30, 20), Qt::NoButton);
    // The dialog moves by exactly the mouse's travel of (30, 20).
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));
}

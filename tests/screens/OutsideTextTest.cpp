/*
 * Checks that text from the server is shown as plain text on the lecture, concept and report
 * screens and their dialogs. SetUp writes a small picture to a temporary file and sets an inotify
 * watch on it. It proves the watch sees the picture opened when a rich-text label draws it. Then
 * it rewrites the names, dates and contents of the demo database into markup that names that
 * picture. Each test opens a screen or dialog, waits for its cards and runs Walk, which draws and
 * hovers every widget and lists any label or hover text that would render markup.
 * ExpectNothingOpened then requires that markup was shown as typed and that the picture was never
 * opened.
 */
#include "ScreenDriver.h"
#include "ScreenFixture.h"
#include "Seed.h"
#include "model/JsonRead.h"
#include "net/Params.h"
#include "screens/common/OutsideText.h"
#include "screens/concepts/FormConceptPreview.h"
#include "screens/concepts/FrameConceptManage.h"
#include "screens/lectures/FormAddLecture.h"
#include "screens/lectures/FormSelectLecture.h"
#include "screens/lectures/FrameLectureManage.h"
#include "screens/lectures/FrameMakeLecture.h"
#include "screens/reports/FormCsInfo.h"
#include "screens/reports/FrameCsManage.h"
#include "screens/reports/ReportRules.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolTip>

#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Counts the openings of one file from the moment the watch is set: the
// kernel queues each one as the file is opened, so reading the queue later
// misses none.
class TOpenWatch {
public:
    // Opens a non-blocking inotify descriptor and watches the path for opens only. If either call
    // fails, the member keeps -1 and ok() reports false.
    explicit TOpenWatch(const QString& path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) {
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
        }
    }
    // Closing the descriptor also drops the watch made on it.
    ~TOpenWatch() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    // Copying is deleted so that one descriptor is never closed twice.
    TOpenWatch(const TOpenWatch&) = delete;
    TOpenWatch& operator=(const TOpenWatch&) = delete;

    bool ok() const { return m_fd >= 0 && m_watch >= 0; }
    // The openings queued since the last call.
    int Opens() {
        int opens = 0;
        // The buffer is aligned for inotify_event because events are read in place from it.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            // Reads until the non-blocking descriptor has nothing queued or fails; one read may
            // hold several events.
            const ssize_t read = ::read(m_fd, buffer, sizeof buffer);
            if (read <= 0) {
                break;
            }
            // Each event is a fixed header followed by len bytes of name, so the next event starts
            // sizeof(inotify_event) + len bytes further on.
            for (ssize_t at = 0; at < read;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Only events carrying IN_OPEN are counted.
                opens += (event->mask & IN_OPEN) ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    // Stays -1 when inotify_init1 fails, which the destructor and ok() test for.
    int m_fd = -1;
    int m_watch = -1;
};

// Every text of the server made markup: a bold word, a picture of a file of
// this computer and a link to another; the picture comes first so that even
// a shortened text would carry it.
class OutsideText : public ::testing::Test, public TScreenFixture {
protected:
    void SetUp() override {
        // The picture lives in the harness's temporary directory, and its path is embedded in
        // every piece of markup.
        m_marker = harness.tempPath() + u"/marker.png"_s;
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // QImage::save picks PNG from the .png suffix.
        ASSERT_TRUE(picture.save(m_marker));
        // The watch is set after the save, so the save's own open is not counted.
        m_watch = std::make_unique<TOpenWatch>(m_marker);
        ASSERT_TRUE(m_watch->ok());
        // The watch sees the picture opened when markup is drawn as such.
        {
            QLabel rich;
            rich.setTextFormat(Qt::RichText);
            rich.setText(Markup(u"확인"_s));
            rich.show();
            // grab() paints the label off screen, loading its img source; the label is destroyed
            // at the end of the block.
            rich.grab();
        }
        // Without this proof the later zero count would show nothing, so SetUp stops here. This
        // read also empties the queue before the screens run.
        ASSERT_GE(m_watch->Opens(), 1) << "the watch does not see the picture drawn";

        auto& db = harness.server().db();
        // Each user's name becomes markup followed by the user's key, and each id gets markup
        // appended, so the rows stay distinct.
        db.Exec("UPDATE users SET user_name = ? || user_key, user_id = user_id || ?", {Text(u"이름"_s), Text(u"id"_s)});
        // Folder names short enough for the tree to be clicked by the centre
        // of their rows.
        db.Exec("UPDATE categories SET cl_name = '<b>' || cl_key || '</b>'");
        // Dates keep their day first: the lists are asked for by period.
        db.Exec("UPDATE lectures SET lecture_name = ?, manager_name = ?, lecture_code = ? || lecture_key, "
                "request_datetime = request_datetime || ?, update_datetime = ?",
                {Text(u"강의"_s), Text(u"담당"_s), Text(u"코드"_s), Text(u"요청일"_s), Text(u"수정일"_s)});
        // Every concept gets the same marked-up name.
        db.Exec("UPDATE concepts SET concept_name = ?", {Text(u"개념"_s)});
        // cs_code keeps its old value after the markup prefix, which SharedCodeReport relies on to
        // find a report by code.
        db.Exec("UPDATE content_reports SET write_user_type = ?, write_user_name = ?, cs_code = ? || cs_code, "
                "cs_content = ?, cs_datetime = cs_datetime || ?, proc_datetime = ?",
                {Text(u"구분"_s), Text(u"신고자"_s), Text(u"코드"_s), Text(u"신고"_s), Text(u"신고일"_s),
                 Text(u"처리일"_s)});
        db.Exec("UPDATE report_comments SET user_name = ?, comment_datetime = ?, comment_content = ?",
                {Text(u"댓글쓴이"_s), Text(u"댓글일"_s), Text(u"댓글"_s)});
    }

    // The word comes first in bold, then the picture of m_marker, then a link to a file outside
    // the program.
    QString Markup(const QString& word) const {
        return u"<b>%1</b><img src=\"%2\"><a href=\"file:///etc/passwd\">x</a>"_s.arg(word, m_marker);
    }
    // The markup as a UTF-8 std::string, the form the database calls take as a parameter.
    devserver::Value Text(const QString& word) const { return Markup(word).toStdString(); }

    // Shows the window, draws it, hovers every widget that has a hover text,
    // and says what of it shows markup: a label that renders rich text, a
    // hover text that Qt takes for rich text with its tags intact.
    QStringList Walk(QWidget* window) {
        window->show();
        window->grab();
        // The window itself is put in front so that its own tooltip, and its text if it is a
        // label, are checked too.
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            if (!widget->toolTip().isEmpty()) {
                // Sends a tooltip event at point (2,2) in both local and global coordinates, as a
                // hover would, so any drawing of the tooltip happens while the watch is set.
                QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
                QApplication::sendEvent(widget, &hover);
            }
        }
        // Hides whatever tooltip the last event showed before the next window is walked.
        QToolTip::hideText();
        // Matches an opening b, img or a tag followed by a space or '>', so a lone '<', as in x<y,
        // does not count.
        static const QRegularExpression tag(u"<(b|img|a)[\\s>]"_s);
        QStringList faults;
        for (const QWidget* widget : std::as_const(widgets)) {
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                // A label counts as rich if it is set to RichText, or to AutoText with text that
                // Qt guesses to be rich.
                const bool rich = label->textFormat() == Qt::RichText ||
                                  (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
                if (rich) {
                    faults << u"label %1: %2"_s.arg(widget->objectName(), label->text().left(60));
                }
                // Counts labels whose text still holds the picture's tag, that is, markup shown as
                // typed. ExpectNothingOpened needs at least one.
                m_shownAsTyped += label->text().contains(u"<img"_s) ? 1 : 0;
            }
            const QString tip = widget->toolTip();
            // A tooltip is a fault only when Qt would take it for rich text and one of the three
            // tags is in it.
            if (Qt::mightBeRichText(tip) && tip.contains(tag)) {
                faults << u"hover text of %1: %2"_s.arg(widget->objectName(), tip.left(60));
            }
        }
        return faults;
    }

    // After a walk: markup was on show, as typed, and nothing opened the
    // file its picture names.
    void ExpectNothingOpened() {
        EXPECT_GT(m_shownAsTyped, 0) << "no markup was shown at all";
        // This read covers every open since the check in SetUp emptied the queue.
        EXPECT_EQ(m_watch->Opens(), 0) << "the picture named by markup was opened";
    }

    // Finds the lowest cs_key whose code is the marked-up prefix plus the shared demo code. It
    // then asks the server for the reports under that code and reads back the one with that key.
    // It returns null when none of the returned reports matches.
    std::unique_ptr<TCsInfo> SharedCodeReport() {
        const auto rows = harness.server().db().Query(
            "SELECT cs_key FROM content_reports WHERE cs_code = ? || ? ORDER BY cs_key LIMIT 1",
            {Text(u"코드"_s), std::string(devserver::kDemoSharedReportCode)});
        EXPECT_FALSE(rows.empty());
        TPostResult found;
        // The code is sent as the markup prefix plus the shared code, matching what SetUp stored.
        client.PostRequest(client.Url(u"/application/ruzozuvaz_member/contents_manage/report_center/content_report/"
                                      u"getHOContentsReportInfo.json"_s),
                           AddStrParam(u"pCsCode"_s, Markup(u"코드"_s) + QLatin1String(devserver::kDemoSharedReportCode),
                                       QString()),
                           u"form"_s, found, true);
        for (const TJsonRef object : found.value()["contentReportArray"]) {
            if (JsonInt(object, "cs_key") == devserver::AsInt(rows.at(0).at(0))) {
                return ReadCsInfo(object);
            }
        }
        return nullptr;
    }

    // Builds a screen with the fixture's context and no parent, sizes it to 1400 by 900 and shows
    // it before LoadFrame. Ownership passes to the caller.
    template <typename Screen>
    std::unique_ptr<Screen> OpenScreen() {
        auto screen = std::make_unique<Screen>(context, nullptr);
        screen->resize(1400, 900);
        screen->show();
        screen->LoadFrame();
        return screen;
    }

    QString m_marker;
    std::unique_ptr<TOpenWatch> m_watch;
    // Labels that showed the picture's tag as text, summed over every walk of one test.
    int m_shownAsTyped = 0;
};

} // namespace

TEST_F(OutsideText, TheLectureScreensAndDialogsShowMarkupAsText) {
    {
        auto screen = OpenScreen<TFrameLectureManage>();
        TScreenDriver driver(screen.get());
        // Opens the demo lecture folder and requires both card lists to be filled, so the walk has
        // server text to check.
        ASSERT_NE(driver.OpenPath(FolderPath(devserver::kDemoLectureMixFolder)), nullptr);
        ASSERT_FALSE(driver.Cards<TFrameLecture>(u"scrollBoxLecture"_s).empty());
        ASSERT_FALSE(driver.Cards<TFrameLectureMakeUser>(u"scrollBoxLectureMakeUser"_s).empty());
        EXPECT_EQ(Walk(screen.get()), QStringList());
    }
    {
        auto screen = OpenScreen<TFrameMakeLecture>();
        TScreenDriver driver(screen.get());
        // WaitBuilt must succeed before the cards are counted.
        ASSERT_TRUE(driver.WaitBuilt());
        ASSERT_FALSE(driver.Cards<TFrameLecture>(u"scrollBoxLecture"_s).empty());
        EXPECT_EQ(Walk(screen.get()), QStringList());
    }
    TExamInfo exam;
    // The exam handed to the dialogs is the lowest exam of that folder, given a marked-up name of
    // its own.
    exam.exam_key = static_cast<qint32>(devserver::AsInt(
        harness.server().db().Query("SELECT MIN(exam_key) FROM exams WHERE cl_key = ?",
                                    {std::int64_t{devserver::kDemoLectureMixFolder}}).at(0).at(0)));
    exam.cl_key = devserver::kDemoLectureMixFolder;
    exam.exam_name = Markup(u"문항"_s);
    {
        TFormSelectLecture dialog(context);
        dialog.LoadForm(&exam, u"exam"_s, kLectureLevelBase);
        dialog.show();
        // The driver watches the dialog's list widget, where its lecture cards are built.
        TScreenDriver driver(&dialog.list());
        ASSERT_TRUE(driver.WaitBuilt());
        ASSERT_FALSE(driver.Cards<TFrameLecture>().empty());
        EXPECT_EQ(Walk(&dialog), QStringList());
    }
    {
        // The add dialog is walked straight after LoadForm, with no wait.
        TFormAddLecture dialog(session, icons);
        dialog.LoadForm(&exam, u"exam"_s, kLectureLevelBase);
        EXPECT_EQ(Walk(&dialog), QStringList());
    }
    ExpectNothingOpened();
}

TEST_F(OutsideText, TheConceptScreensAndPreviewShowMarkupAsText) {
    auto screen = OpenScreen<TFrameConceptManage>();
    TScreenDriver driver(screen.get());
    ASSERT_NE(driver.OpenPath(FolderPath(devserver::kDemoConceptTwoPageFolder)), nullptr);
    const std::vector<TCardBase*> cards = driver.Cards();
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(Walk(screen.get()), QStringList());

    TFormConceptPreview preview(session);
    // The preview is loaded with the first card's concept, whose name the database now holds as
    // markup.
    preview.LoadForm(*static_cast<TFrameConcept*>(cards.front())->conceptInfo);
    EXPECT_EQ(Walk(&preview), QStringList());
    ExpectNothingOpened();
}

TEST_F(OutsideText, TheReportScreenDialogAndCommentsShowMarkupAsText) {
    {
        auto screen = OpenScreen<TFrameCsManage>();
        TScreenDriver driver(screen.get());
        // The process button lists the reports before the walk.
        driver.Click(u"btnProcessCs"_s);
        ASSERT_TRUE(driver.WaitBuilt());
        ASSERT_FALSE(driver.Cards<TFrameCs>(u"scrollBoxCs"_s).empty());
        ASSERT_FALSE(driver.Cards<TFrameUserOfCs>(u"scrollBoxUserOfCs"_s).empty());
        EXPECT_EQ(Walk(screen.get()), QStringList());
    }

    const std::unique_ptr<TCsInfo> report = SharedCodeReport();
    ASSERT_NE(report, nullptr);
    // A comment with a marked-up author and content is added for that report, so the dialog has a
    // comment to show.
    harness.server().db().Exec(
        "INSERT INTO report_comments (cs_key, user_key, user_name, comment_datetime, comment_content) "
        "VALUES (?, 21, ?, '2024-05-01 10:00:00', ?)",
        {std::int64_t{report->cs_key}, Text(u"댓글쓴이"_s), Text(u"댓글"_s)});
    TFormCsInfo dialog(session, icons);
    dialog.LoadForm(*report);
    // The dialog lists every report that shares the code.
    ASSERT_EQ(static_cast<int>(dialog.reports().size()), devserver::kDemoSharedReportCodeCount);
    dialog.btnCommentClick();
    ASSERT_FALSE(dialog.comments().empty());
    EXPECT_EQ(Walk(&dialog), QStringList());

    // A formula typed into a comment comes back as typed (the server keeps
    // comments of those who logged in).
    ASSERT_TRUE(LogIn(harness, devserver::kDemoUserKey));
    // The formula mixes a lone '<', a real bold tag and a '>'. It must come back unchanged,
    // neither parsed nor escaped.
    const QString formula = u"x<y 이고 <b>굵게</b> 아님, 3 > 2"_s;
    dialog.memoComment->setPlainText(formula);
    dialog.btnAddCommentClick();
    QStringList shown;
    // Collects the text of each comment content label, so the new comment can be found among them.
    for (const QLabel* label : dialog.findChildren<QLabel*>(u"labelCommentContent"_s)) {
        shown << label->text();
    }
    EXPECT_TRUE(shown.contains(formula)) << shown.join(u'|').toStdString();
    EXPECT_EQ(Walk(&dialog), QStringList());
    ExpectNothingOpened();
}

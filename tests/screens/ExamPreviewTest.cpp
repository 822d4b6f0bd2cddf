/*
 * Tests TFormExamPreview, the dialog that shows an exam's zoom picture and, when the exam has a
 * passage, the passage picture to its left. The fixture builds one dialog on the shared session
 * and icons. DemoExam turns a demo server row into a TExamInfo, and LocalExam writes PNGs of
 * chosen sizes into the local content folders so layout checks do not depend on the server. The
 * tests cover widths and heights derived from picture sizes, server fetches and their failures,
 * paging through the exams of a passage, unlinking a passage on the server, every way of closing,
 * wheel scrolling and title-bar dragging. Child looks widgets up by objectName.
 */
#include "ModalDriver.h"
#include "ScreenFixture.h"
#include "ScriptedServer.h"
#include "Seed.h"
#include "SessionKit.h"
#include "model/CodeTables.h"
#include "net/Params.h"
#include "screens/exams/FormExamPreview.h"
#include "store/Addressing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The last request the refusing server receives must have this path.
constexpr char kDisconnectPath[] =
    "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/disconnectExamText.json";

// A picture of the given size, written as PNG where the program looks for
// it.
void WritePicture(const QString& path, QSize size, QColor colour = QColor(0xE8, 0xF0, 0xFC)) {
    // mkpath creates any missing parent folders. A failed save ends only this helper, but the
    // failure is recorded for the test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

template <typename T>
T* Child(const QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    // A missing child records a failure but still returns nullptr to the caller.
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QImage Shown(const QWidget& dialog, const char* imageName) {
    // A label without a pixmap gives a null image, and the tests use that as "no picture shown".
    return Child<QLabel>(dialog, imageName)->pixmap().toImage();
}

bool WaitPictures(const TFormExamPreview& dialog) {
    // Polls while processing events and gives false after 5 seconds still loading. Tests ASSERT
    // the result so they stop before checking pictures that never came.
    return QTest::qWaitFor([&] { return !dialog.isLoadingPictures(); }, 5000);
}

// Turns the wheel over a widget by the given rotation (120 = one notch away
// from the user scrolls up).
void Wheel(QWidget* widget, int angleDelta) {
    // The event lands at the widget's centre with no pixel delta, only a vertical angle delta. So
    // -120 is one notch toward the user, which scrolls down.
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

class ExamPreview : public ::testing::Test, public TScreenFixture {
protected:
    // session and icons belong to the TScreenFixture base, which is constructed before this
    // member, so the dialog can take them here.
    ExamPreview() : dialog(session, icons) {}

    // A demo exam as the exam screen lists it.
    TExamInfo DemoExam(qint64 key) {
        const auto row = harness.server().db().Query(
            "SELECT exam_name, difficulty, obj_option, sbj_option, des_option, examtext_key FROM exams "
            "WHERE exam_key = ?",
            {key});
        // The key, name, difficulty, three options and passage key come from the row. The local
        // folder names are fixed to exam and examtext. row.at(0) throws if the key has no row.
        TExamInfo exam;
        exam.exam_key = static_cast<qint32>(key);
        exam.exam_name = QString::fromStdString(devserver::AsText(row.at(0)[0]));
        exam.difficulty = QString::fromStdString(devserver::AsText(row.at(0)[1]));
        exam.obj_option = QString::fromStdString(devserver::AsText(row.at(0)[2]));
        exam.sbj_option = QString::fromStdString(devserver::AsText(row.at(0)[3]));
        exam.des_option = QString::fromStdString(devserver::AsText(row.at(0)[4]));
        exam.examtext_key = static_cast<qint32>(devserver::AsInt(row.at(0)[5]));
        exam.exam_local = u"exam"_s;
        exam.examtext_local = u"examtext"_s;
        return exam;
    }
    // A demo exam without a passage.
    TExamInfo ExamWithoutPassage() {
        const auto rows = harness.server().db().Query(
            "SELECT exam_key FROM exams WHERE examtext_key = 0 ORDER BY exam_key LIMIT 1");
        return DemoExam(devserver::AsInt(rows.at(0)[0]));
    }
    // The exams of the demo passage shared by three.
    std::vector<TExamInfo> ThreeExamsOfAPassage() {
        std::vector<TExamInfo> exams;
        // Collects every exam whose passage is kDemoFirstPassageKey, in key order. The callers
        // assert that there are 3.
        for (const auto& row : harness.server().db().Query(
                 "SELECT exam_key FROM exams WHERE examtext_key = ? ORDER BY exam_key",
                 {std::int64_t{devserver::kDemoFirstPassageKey}})) {
            exams.push_back(DemoExam(devserver::AsInt(row[0])));
        }
        return exams;
    }
    // A local exam whose zoom picture has the given size; a local passage
    // with a picture of passageSize when that is not empty.
    TExamInfo LocalExam(qint32 key, QSize size, QSize passageSize = {}) {
        // The options D, N, N make the exam objective-only. The exam picture goes to
        // <key>-examzoom-obj.png in the exam's local folder. With a passage, the passage takes key
        // + 1 and gets <key+1>-zoom-text.png, so key 501 yields passage 502. A default QSize is
        // empty, so no passage is made.
        TExamInfo exam;
        exam.exam_key = key;
        exam.exam_name = u"내 컴퓨터의 문항"_s;
        exam.difficulty = u"d2"_s;
        exam.obj_option = u"D"_s;
        exam.sbj_option = u"N"_s;
        exam.des_option = u"N"_s;
        exam.is_local = true;
        exam.exam_local = u"local_exam"_s;
        WritePicture(layout.GetLocalContentFolder(key, u"exam"_s, u"local_exam"_s) +
                         u"/%1-examzoom-obj.png"_s.arg(key),
                     size);
        if (!passageSize.isEmpty()) {
            exam.examtext_key = key + 1;
            exam.examtext_local = u"local_examtext"_s;
            WritePicture(layout.GetLocalContentFolder(key + 1, u"examtext"_s, u"local_examtext"_s) +
                             u"/%1-zoom-text.png"_s.arg(key + 1),
                         passageSize, QColor(0xFF, 0xF4, 0xD6));
        }
        return exam;
    }

    QAbstractButton* Prev() { return Child<QAbstractButton>(dialog, "btnPrevExam"); }
    QAbstractButton* Next() { return Child<QAbstractButton>(dialog, "btnNextExam"); }
    QString Counter() { return Child<QLabel>(dialog, "labelExamCnt")->text(); }
    // isVisibleTo(&dialog) asks whether the widget would show when the dialog shows, so these
    // checks also hold on a dialog that has not been shown yet.
    bool ArrowsShown() { return Child<QWidget>(dialog, "panelArrows")->isVisibleTo(&dialog); }
    // All three passage widgets must be visible together: the scroll area, the unlink button and
    // the label.
    bool PassageHalfShown() {
        return Child<QWidget>(dialog, "scrollExamText")->isVisibleTo(&dialog) &&
               Child<QWidget>(dialog, "btnDisconnectExamText")->isVisibleTo(&dialog) &&
               Child<QWidget>(dialog, "labelExamText")->isVisibleTo(&dialog);
    }

    TFormExamPreview dialog;
};

} // namespace

TEST_F(ExamPreview, ThePassageHalfShowsOnlyWithAPassage) {
    // Without a passage the exam moves to the left and the dialog narrows
    // to the exam area and its margins.
    dialog.LoadForm(ExamWithoutPassage(), u"obj"_s);
    dialog.show();
    EXPECT_FALSE(dialog.isPassageShown());
    EXPECT_FALSE(PassageHalfShown());
    EXPECT_FALSE(ArrowsShown());
    const QRect examArea = Child<QWidget>(dialog, "scrollExam")->geometry();
    // Without a passage, the exam area starts 20 pixels in and the dialog is the area plus 20 on
    // each side.
    EXPECT_EQ(examArea.x(), 20);
    EXPECT_EQ(dialog.width(), examArea.width() + 40);
    EXPECT_EQ(Child<QWidget>(dialog, "labelExam")->x(), 20);
    ASSERT_TRUE(WaitPictures(dialog));

    // A local passage sits to the left of its exam, both shown.
    const TExamInfo local = LocalExam(501, {400, 300}, {400, 200});
    dialog.LoadForm(local, u"obj"_s);
    EXPECT_TRUE(dialog.isPassageShown());
    EXPECT_TRUE(PassageHalfShown());
    const QRect passageArea = Child<QWidget>(dialog, "scrollExamText")->geometry();
    const QRect examBeside = Child<QWidget>(dialog, "scrollExam")->geometry();
    EXPECT_EQ(passageArea.x(), 20);
    // right() + 1 is the first pixel past the passage area, so the exam starts 10 pixels after it,
    // and the dialog ends 20 pixels after the exam area.
    EXPECT_EQ(examBeside.x(), passageArea.right() + 1 + 10);
    EXPECT_EQ(dialog.width(), examBeside.right() + 1 + 20);
    // Local pictures are shown at their own pixel size.
    EXPECT_EQ(Shown(dialog, "imageExamText").size(), QSize(400, 200));
    EXPECT_EQ(Shown(dialog, "imageExam").size(), QSize(400, 300));

    // By keys, without a passage: the exam area and 30 pixels.
    dialog.LoadForm(ExamWithoutPassage().exam_key, 0, u"obj"_s, u"d3"_s, u"exam"_s, u"열쇠로 연 문항"_s);
    EXPECT_FALSE(PassageHalfShown());
    EXPECT_EQ(dialog.width(), examArea.width() + 30);
    EXPECT_EQ(Child<QLabel>(dialog, "labelExamName")->toolTip(), u"열쇠로 연 문항"_s);
    ASSERT_TRUE(WaitPictures(dialog));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamPreview, TallPicturesMakeTheDialogTaller) {
    // Taken together, the rows show a height of 510 up to a 440-pixel picture, one more pixel per
    // pixel beyond that, and a cap of 820. A 500-high picture gives 510 + 60 = 570, and a 900-high
    // one would give 970 but stops at 820. A 600-high passage gives 670.
    struct Case {
        const char* name;
        QSize exam;
        QSize passage;
        int height;
    } cases[] = {
        {"short pictures leave the height", {400, 300}, {400, 200}, 510},
        {"440 is not tall yet", {400, 440}, {}, 510},
        {"441 is", {400, 441}, {}, 511},
        {"500 high", {400, 500}, {}, 570},
        {"900 high, capped", {400, 900}, {}, 820},
        {"a tall passage counts too", {400, 300}, {400, 600}, 670},
    };
    // Stepping by 10 gives each case keys 610, 620 and so on, so the passage key key + 1 never
    // collides with the next exam.
    qint32 key = 600;
    for (const Case& c : cases) {
        // A fresh dialog per case keeps one case's height from carrying over.
        TFormExamPreview fresh(session, icons);
        fresh.LoadForm(LocalExam(key += 10, c.exam, c.passage), QString());
        EXPECT_EQ(fresh.height(), c.height) << c.name;
    }
    // Each picture counts on its own: a shorter tall one shrinks the dialog,
    // a short one leaves it as it is.
    dialog.LoadForm(LocalExam(700, {400, 500}, {400, 900}), QString());
    // The passage alone would give 820. The exam picture, handled after it, sets 570.
    EXPECT_EQ(dialog.height(), 570); // the passage came first, then the exam
    dialog.LoadForm(LocalExam(710, {400, 300}, {400, 200}), QString());
    EXPECT_EQ(dialog.height(), 510); // every LoadForm starts afresh
}

TEST_F(ExamPreview, ServerPicturesAndTheirFailures) {
    // The demo exam's zoom picture, as the server draws it.
    const TExamInfo exam = ExamWithoutPassage();
    dialog.LoadForm(exam, u"obj"_s);
    ASSERT_TRUE(WaitPictures(dialog));
    // The demo server's zoom picture for this exam is 620 by 400.
    EXPECT_EQ(Shown(dialog, "imageExam").size(), QSize(620, 400));
    EXPECT_EQ(dialog.shownExamKey(), exam.exam_key);

    // A picture the server does not have: the placeholder, no message.
    dialog.LoadForm(99999999, 0, u"obj"_s, u"d1"_s, u"exam"_s, u"없는 문항"_s);
    ASSERT_TRUE(WaitPictures(dialog));
    EXPECT_EQ(Shown(dialog, "imageExam"), icons.picture(u"exam"_s, u"exampreview-empty"_s).toImage());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    // Other failures are reported, the area says it has no picture.
    QTemporaryDir temp;
    // broken answers 500 to every request, and ClosedUrl gives an address with no server behind
    // it. Each case gets its own session kit on a temporary folder, so its prompter sees only that
    // case's messages.
    TScriptedServer broken(
        TScriptedServer::Always(TScriptedServer::Response(500, "Internal Server Error", "boom")));
    struct Case {
        const char* name;
        QString url;
        QString message;
    } cases[] = {
        {"an HTTP error status", broken.url(), ProtocolErrorText(500, u"Internal Server Error"_s)},
        {"no server", ClosedUrl(), u"그림을 받는 중 HTTP 이외의 오류가 발생하였습니다."_s},
    };
    for (const Case& c : cases) {
        TSessionKit kit(TestSettings(temp.path(), c.url));
        TFormExamPreview other(kit.session, icons);
        other.LoadForm(1204001, 0, u"obj"_s, u"d1"_s, u"exam"_s, u"문항"_s);
        ASSERT_TRUE(WaitPictures(other)) << c.name;
        // Each failure shows exactly one message, the label's pixmap is cleared and its text is
        // set instead.
        EXPECT_EQ(kit.prompter.messages, QStringList{c.message}) << c.name;
        EXPECT_TRUE(Shown(other, "imageExam").isNull()) << c.name;
        EXPECT_EQ(Child<QLabel>(other, "imageExam")->text(), u"그림을 불러오지 못했습니다."_s) << c.name;
    }
}

TEST_F(ExamPreview, TheArrowsPageThroughThePassagesExamsAndWrapAround) {
    const std::vector<TExamInfo> exams = ThreeExamsOfAPassage();
    ASSERT_EQ(exams.size(), 3u);
    // An empty type shows each exam in the kind ExamAnswerKind derives from its three options, as
    // checked below.
    dialog.LoadForm(exams[0], QString());
    dialog.show();
    EXPECT_TRUE(ArrowsShown());
    EXPECT_EQ(Counter(), u"1 / 3"_s);
    EXPECT_EQ(dialog.groupCount(), 3);

    // Prev from the first of 3 wraps to the third, and Next from the third wraps back to the
    // first.
    Prev()->click();
    EXPECT_EQ(Counter(), u"3 / 3"_s);
    EXPECT_EQ(dialog.shownExamKey(), exams[2].exam_key);
    EXPECT_EQ(Child<QLabel>(dialog, "labelExamKey")->text(), QString::number(exams[2].exam_key));
    ASSERT_TRUE(WaitPictures(dialog));
    Next()->click();
    EXPECT_EQ(Counter(), u"1 / 3"_s);
    EXPECT_EQ(dialog.shownExamKey(), exams[0].exam_key);
    Next()->click();
    Next()->click();
    EXPECT_EQ(Counter(), u"3 / 3"_s);
    EXPECT_EQ(dialog.shownExamKey(), exams[2].exam_key);
    // Every exam shows in its own base type.
    EXPECT_EQ(dialog.shownExamType(),
              ExamAnswerKind(u"exam"_s, exams[2].obj_option, exams[2].sbj_option, exams[2].des_option));
    ASSERT_TRUE(WaitPictures(dialog));

    // Opened on the second exam, the counter starts there.
    dialog.LoadForm(exams[1], u"obj"_s);
    EXPECT_EQ(Counter(), u"2 / 3"_s);
    EXPECT_EQ(dialog.shownExamType(), u"obj"_s);

    // A passage preview shows the first of its exams.
    TExamTextInfo passage;
    passage.examtext_key = exams[0].examtext_key;
    passage.examtext_local = u"examtext"_s;
    // Loaded from a passage alone, the preview starts at the passage's first exam and shows its
    // picture.
    dialog.LoadForm(passage);
    EXPECT_EQ(dialog.shownExamKey(), exams[0].exam_key);
    EXPECT_EQ(Counter(), u"1 / 3"_s);
    ASSERT_TRUE(WaitPictures(dialog));
    EXPECT_FALSE(Shown(dialog, "imageExamText").isNull());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamPreview, PagingBackShowsAPictureTheServerChangedMeanwhile) {
    const std::vector<TExamInfo> exams = ThreeExamsOfAPassage();
    ASSERT_EQ(exams.size(), 3u);
    // A freshness of zero makes every cached picture stale at once, so returning to an exam
    // fetches it again.
    dialog.pictures().SetFreshFor(std::chrono::milliseconds(0));
    const TExamInfo& exam = exams[0];
    const QString url =
        GetPreviewUrl(settings.serverUrl, exam.exam_key, u"exam"_s, u"zoom"_s,
                      ExamAnswerKind(u"exam"_s, exam.obj_option, exam.sbj_option, exam.des_option));
    // The picture's file on the server is its URL path after the server URL, under the server's
    // files folder. Rewriting that file changes what the server sends.
    const QString file =
        QString::fromStdString(harness.server().dataDir()) + u"/files"_s + url.mid(settings.serverUrl.size());
    const auto centre = [&] {
        const QImage shown = Shown(dialog, "imageExam");
        // A null picture gives an invalid QColor, which never equals red or blue.
        return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    WritePicture(file, {300, 200}, Qt::red);
    dialog.LoadForm(exam, QString());
    dialog.show();
    ASSERT_TRUE(WaitPictures(dialog));
    EXPECT_EQ(centre(), Qt::red);

    Next()->click();
    ASSERT_TRUE(WaitPictures(dialog));
    WritePicture(file, {300, 200}, Qt::blue);
    // The cached red picture shows at once, so nothing is loading. The blue one replaces it after
    // the refetch.
    Prev()->click();
    // The picture from before shows at once, then the server's.
    EXPECT_FALSE(dialog.isLoadingPictures());
    EXPECT_TRUE(QTest::qWaitFor([&] { return centre() == Qt::blue; }, 5000));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamPreview, ThePassageOfASingleExamHasNoArrows) {
    // A passage that belongs to one exam only.
    const auto rows = harness.server().db().Query(
        "SELECT examtext_key, MIN(exam_key) FROM exams WHERE examtext_key > 0 GROUP BY examtext_key "
        "HAVING COUNT(*) = 2 ORDER BY examtext_key LIMIT 1");
    harness.server().db().Exec("UPDATE exams SET examtext_key = 0 WHERE examtext_key = ? AND exam_key <> ?",
                               {devserver::AsInt(rows.at(0)[0]), devserver::AsInt(rows.at(0)[1])});
    dialog.LoadForm(DemoExam(devserver::AsInt(rows.at(0)[1])), QString());
    dialog.show();
    EXPECT_TRUE(PassageHalfShown());
    EXPECT_EQ(dialog.groupCount(), 1);
    EXPECT_FALSE(ArrowsShown());
    ASSERT_TRUE(WaitPictures(dialog));
}

TEST_F(ExamPreview, UnlinkingThePassage) {
    const std::vector<TExamInfo> exams = ThreeExamsOfAPassage();
    dialog.LoadForm(exams[0], QString());
    dialog.show();
    // The exam area's width is measured before unlinking, to check the narrowed dialog against it.
    const int examAreaWidth = Child<QWidget>(dialog, "scrollExam")->width();
    auto* unlink = Child<QAbstractButton>(dialog, "btnDisconnectExamText");
    Next()->click();
    const qint32 shown = dialog.shownExamKey();
    ASSERT_EQ(shown, exams[1].exam_key);

    // Asked first; no is no.
    prompter.answers = {false, true};
    unlink->click();
    EXPECT_TRUE(PassageHalfShown());
    unlink->click();
    EXPECT_EQ(prompter.messages, QStringList(2, u"해당 문항의 지문 연결을 해제하시겠습니까?"_s));
    EXPECT_FALSE(PassageHalfShown());
    EXPECT_FALSE(ArrowsShown());
    // After unlinking, the layout matches the passage-free one: the exam at 20 and the dialog 30
    // wider than the exam area.
    EXPECT_EQ(dialog.width(), examAreaWidth + 30);
    EXPECT_EQ(Child<QWidget>(dialog, "scrollExam")->x(), 20);
    // The exam shown lost its passage, the others kept it.
    const auto rows = harness.server().db().Query("SELECT exam_key, examtext_key FROM exams WHERE exam_key IN "
                                                  "(?, ?, ?) ORDER BY exam_key",
                                                  {std::int64_t{exams[0].exam_key}, std::int64_t{exams[1].exam_key},
                                                   std::int64_t{exams[2].exam_key}});
    ASSERT_EQ(rows.size(), 3u);
    // Only exams[1], the exam shown, loses its examtext_key. The other two keep the passage.
    EXPECT_EQ(devserver::AsInt(rows[0][1]), exams[0].examtext_key);
    EXPECT_EQ(devserver::AsInt(rows[1][1]), 0);
    EXPECT_EQ(devserver::AsInt(rows[2][1]), exams[0].examtext_key);
    ASSERT_TRUE(WaitPictures(dialog));
}

TEST_F(ExamPreview, AFailedUnlinkKeepsThePassage) {
    // A server that refuses (and has no pictures), and the stand-in server
    // asked to unlink an exam that has no passage there.
    QTemporaryDir temp;
    // The refusing server answers every .json request with code FAIL and everything else with 404.
    // A missing picture brings no message, so only the unlink messages appear.
    TScriptedServer refusing([](const TScriptedServer::Request& request) {
        if (request.path.endsWith(".json")) {
            return TScriptedServer::Response(200, "OK", R"({"code":"FAIL","value":{"fail_msg":"-"}})");
        }
        return TScriptedServer::Response(404, "Not Found", "");
    });
    TSessionKit refusingKit(TestSettings(temp.path(), refusing.url()));
    // demoKit is on the demo server, where the passageless exam is opened with
    // kDemoFirstPassageKey, so the dialog shows a passage the server has not linked.
    TSessionKit demoKit(harness.settings());
    const qint32 passageless = ExamWithoutPassage().exam_key;
    struct Case {
        const char* name;
        // A reference, so each case uses and checks the kit declared above.
        TSessionKit& kit;
        qint32 examKey;
    } cases[] = {
        {"the server refuses", refusingKit, 1204005},
        {"the exam has no passage on the server", demoKit, passageless},
    };
    for (const Case& c : cases) {
        TFormExamPreview preview(c.kit.session, icons);
        preview.LoadForm(c.examKey, devserver::kDemoFirstPassageKey, u"obj"_s, u"d2"_s, u"exam"_s, u"문항"_s);
        preview.show();
        ASSERT_TRUE(WaitPictures(preview)) << c.name;
        c.kit.prompter.answers = {true};
        Child<QAbstractButton>(preview, "btnDisconnectExamText")->click();
        EXPECT_EQ(c.kit.prompter.messages,
                  (QStringList{u"해당 문항의 지문 연결을 해제하시겠습니까?"_s, u"지문 해제 실패!"_s}))
            << c.name;
        // After either failure, the passage stays both marked as shown and visible.
        EXPECT_TRUE(preview.isPassageShown()) << c.name;
        EXPECT_TRUE(Child<QWidget>(preview, "scrollExamText")->isVisible()) << c.name;
    }
    // What was sent: the key of the exam shown.
    const auto requests = refusing.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.back().path, QByteArray(kDisconnectPath));
    // The request body carries only the key of the exam shown, in pExamKey.
    EXPECT_EQ(requests.back().body, "pExamKey=1204005");
}

TEST_F(ExamPreview, EveryWayOutClosesWithOk) {
    const TExamInfo exam = LocalExam(800, {400, 300}, {400, 300});
    struct Case {
        const char* name;
        std::function<void(TFormExamPreview*)> close;
    } cases[] = {
        {"Escape", [](TFormExamPreview* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"the exam picture",
         [](TFormExamPreview* d) { QTest::mouseClick(Child<QLabel>(*d, "imageExam"), Qt::LeftButton); }},
        {"the passage picture",
         [](TFormExamPreview* d) { QTest::mouseClick(Child<QLabel>(*d, "imageExamText"), Qt::LeftButton); }},
        {"the close button", [](TFormExamPreview* d) { Child<QAbstractButton>(*d, "btnClose")->click(); }},
    };
    // Each way out runs on its own dialog once it is modal, and every one, Escape included, must
    // end exec() with Accepted.
    for (const Case& c : cases) {
        TFormExamPreview preview(session, icons);
        preview.LoadForm(exam, u"obj"_s);
        WhenModal<TFormExamPreview>(c.close);
        EXPECT_EQ(preview.exec(), QDialog::Accepted) << c.name;
    }
}

TEST_F(ExamPreview, TheWheelScrollsThePictureUnderTheMouse) {
    // Pictures 900 and 1000 high make both areas scrollable. The maximum check ensures that the
    // 100 reached below is not a clamp.
    dialog.LoadForm(LocalExam(900, {400, 900}, {400, 1000}), QString());
    dialog.show();
    auto* exam = Child<QScrollArea>(dialog, "scrollExam");
    auto* passage = Child<QScrollArea>(dialog, "scrollExamText");
    ASSERT_GT(exam->verticalScrollBar()->maximum(), 100);

    Wheel(exam->viewport(), -120);
    // One notch down moves 20 pixels.
    EXPECT_EQ(exam->verticalScrollBar()->value(), 20);
    // Small steps of a fine wheel add up to notches.
    Wheel(exam->viewport(), -60);
    // Half a notch moves nothing yet. The second half completes the notch and moves to 40.
    EXPECT_EQ(exam->verticalScrollBar()->value(), 20);
    Wheel(exam->viewport(), -60);
    EXPECT_EQ(exam->verticalScrollBar()->value(), 40);
    // Three notches add 60 to reach 100. Then two notches up take away 40, leaving 60.
    Wheel(exam->viewport(), -360);
    EXPECT_EQ(exam->verticalScrollBar()->value(), 100);
    Wheel(exam->viewport(), 240);
    EXPECT_EQ(exam->verticalScrollBar()->value(), 60);
    // Over the picture itself, and over the other area: only that one moves.
    Wheel(Child<QLabel>(dialog, "imageExamText"), -120);
    EXPECT_EQ(passage->verticalScrollBar()->value(), 20);
    EXPECT_EQ(exam->verticalScrollBar()->value(), 60);
}

TEST_F(ExamPreview, TheTitleBarDragsTheDialog) {
    dialog.LoadForm(LocalExam(950, {400, 300}), QString());
    dialog.move(200, 150);
    dialog.show();
    auto* title = Child<QLabel>(dialog, "labelTitle");
    const QPoint grip(60, 12);
    // Press and release carry LeftButton as their button and a move carries none, while buttons
    // gives the held state.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, title->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(title, &event);
    };
    const QPoint start = dialog.pos();
    // A press, a move by (30, 45) with the button held and a release shift the dialog by exactly
    // that offset.
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(30, 45), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(30, 45), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 45));
    // Moving without the button does not drag.
    send(QEvent::MouseMove, grip + QPoint(90, 90), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 45));
}

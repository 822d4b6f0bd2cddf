/*
 * Drives the lecture icons on the exam management screen's cards against the demo server, through
 * the same lookup, download, unpack and play path the main window uses. SetUp points the data root
 * and the viewer's record file at test locations, then wires the shell's playLecture to a
 * TLecturePlayer whose download and picture seams use the fixture's session. Each test finds a
 * suitable exam with ExamWithBase and opens its card with CardOf. It then right-clicks or clicks
 * an icon and checks shell calls, prompter messages, server tables and the files written. Record
 * reads the viewer's output back as name=value lines.
 */
#include "CardScreenFixture.h"
#include "ModalDriver.h"
#include "ScopedEnv.h"
#include "SessionKit.h"
#include "net/dialogs/TransferDialogs.h"
#include "screens/exams/FrameExam.h"
#include "screens/exams/FrameExamManage.h"
#include "screens/lectures/FormImageLecture.h"
#include "store/FileUtils.h"
#include "model/CodeTables.h"
#include "tools/LecturePlayback.h"

#include <QContextMenuEvent>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The exam screen's lecture marks, played the way the main window plays
// them: lookup, download with the dialog, unpacking, the stand-in viewer
// (which records what it got) or the picture dialog.
class ExamLecture : public ::testing::Test, public TCardScreenFixture<TFrameExamManage> {
protected:
    void SetUp() override {
        MakeScreen();
        // The data root is where lecture.dat is later expected, and the record variable names the
        // file the viewer writes. The board test waits for that file, and the other tests check
        // that it never appears.
        env.set("NUMIRA_DATA_ROOT", settings.dataFolder.toUtf8());
        env.set("NUMIRA_RYXV_RECORD", record.toUtf8());
        TLecturePlaySeams seams;
        // Each download fetches one item through DownloadSingle as a lecture file, on the
        // fixture's session.
        seams.download = [this](const TLectureDownInfo& item) {
            return DownloadSingle(session, item, TFileType::alLecture);
        };
        // The picture seam runs a modal TFormImageLecture parented to the screen and returns
        // exec()'s result. A test that reaches it must close the dialog, as the picture test does
        // with WhenModal.
        seams.showPictureLecture = [this](const TLectureInfo& lecture) {
            TFormImageLecture dialog(session, screen.get());
            dialog.LoadForm(lecture);
            return dialog.exec();
        };
        // The seams are captured by copy, so every play builds a fresh TLecturePlayer from the
        // session and the same seams and returns its GetLectureInfoAfterPlay result.
        shell.playLecture = [this, seams](qint32 key, qint32 content, const QString& level, const QString& type) {
            return TLecturePlayer(session, seams).GetLectureInfoAfterPlay(key, content, level, type);
        };
    }

    // A demo exam whose base lecture is of the type, on the first page of
    // its folder.
    std::pair<qint64, qint64> ExamWithBase(const char* type, const std::string& more = {}) {
        // The subquery counts the exams in the same cl_key with smaller keys. Requiring fewer than
        // 30 keeps the exam among the first 30 of its folder. The more text is pasted into the
        // WHERE clause as it stands, so it must begin with AND, as in "AND e.hint_lecture = 0".
        const auto rows = harness.server().db().Query(
            "SELECT e.exam_key, e.base_lecture FROM exams e JOIN lectures l ON l.lecture_key = e.base_lecture "
            "WHERE l.lecture_type = ? AND l.status = 'active' AND (SELECT COUNT(*) FROM exams x WHERE x.cl_key = "
            "e.cl_key AND x.exam_key < e.exam_key) < 30 " + more + " ORDER BY e.exam_key LIMIT 1",
            {std::string(type)});
        // When nothing matches, the failure is recorded and {0, 0} is returned, so the calling
        // test goes on and fails later instead of stopping here.
        EXPECT_FALSE(rows.empty()) << type;
        return rows.empty() ? std::pair<qint64, qint64>{0, 0}
                            : std::pair<qint64, qint64>{devserver::AsInt(rows[0][0]), devserver::AsInt(rows[0][1])};
    }
    // Reads the exam's cl_key, opens that folder through Open, then scans the driver's TFrameExam
    // cards for one whose examInfo carries the key. Cards without examInfo are skipped. On a miss
    // it records a failure and returns nullptr, which is why every caller ASSERT_NEs the result.
    TFrameExam* CardOf(qint64 exam) {
        const auto rows = harness.server().db().Query("SELECT cl_key FROM exams WHERE exam_key = ?", {exam});
        Open(static_cast<qint32>(devserver::AsInt(rows.at(0)[0])));
        for (TFrameExam* card : driver->Cards<TFrameExam>()) {
            if (card->examInfo && card->examInfo->exam_key == exam) {
                return card;
            }
        }
        ADD_FAILURE() << "no card of " << exam;
        return nullptr;
    }
    static TCardImage* Icon(TFrameExam* card, const char* name) {
        // Icons are found by objectName, such as imageBaseLecture or imageHintLecture. A name with
        // no matching child gives nullptr.
        return card->findChild<TCardImage*>(QString::fromLatin1(name));
    }
    // The viewer's record: name → value (pages as one line each).
    QMultiMap<QString, QString> Record() const {
        QMultiMap<QString, QString> lines;
        // Empty lines are skipped. Each line is cut at its first '=': section(0, 0) is the name
        // and section(1) is everything after it, so a value may itself contain '='. The multimap
        // keeps repeated names such as page.
        for (const QString& line : QString::fromUtf8(ReadBytes(record)).split(u'\n', Qt::SkipEmptyParts)) {
            lines.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
        }
        return lines;
    }

    TScopedEnv env;
    QTemporaryDir temp;
    // temp is declared before record, so it is constructed first. The initializer of record calls
    // temp.filePath, so this order must stay.
    QString record = temp.filePath(u"viewer.txt"_s);
};

} // namespace

TEST_F(ExamLecture, TheMenuPlaysChangesAddsAndRemovesTheLectureOfALevel) {
    // hint_lecture = 0 guarantees the hint slot is empty, so its menu offers adding or selecting
    // instead of playing.
    const auto [exam, base] = ExamWithBase("e-mp4", "AND e.hint_lecture = 0");
    TFrameExam* card = CardOf(exam);
    ASSERT_NE(card, nullptr);
    const auto menuOn = [&](const char* icon, const QString& choose) {
        TCardImage* image = Icon(card, icon);
        return TScreenDriver::ChooseFromMenu(
            [&] {
                QContextMenuEvent event(QContextMenuEvent::Mouse, image->rect().center(),
                                        image->mapToGlobal(image->rect().center()));
                QApplication::sendEvent(image, &event);
            },
            choose);
    };
    // A present lecture is played, changed or removed; an empty slot gets one.
    EXPECT_EQ(menuOn("imageBaseLecture", u"menuItemExecuteLecture"_s),
              (QStringList{u"menuItemExecuteLecture"_s, u"menuItemChangeLecture"_s, u"menuItemDeleteLecture"_s}));
    // The play is recorded as the base lecture key, the exam key as content, the level lecdef and
    // the type exam.
    EXPECT_EQ(shell.calls, QStringList{u"GetLectureInfoAfterPlay %1 %2 lecdef exam"_s.arg(base).arg(exam)});
    // A video plays nothing and says nothing.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    // With an empty choice, only the hint menu's items are compared.
    EXPECT_EQ(menuOn("imageHintLecture", QString()),
              (QStringList{u"menuItemAddNewLecture"_s, u"menuItemSelectLecture"_s}));

    // A new lecture: the dialog's result shows on the card.
    shell.calls.clear();
    // The add dialog's JSON result links key 99999. In these tests an imageIndex below 3 goes with
    // a linked lecture, and 3 or above goes with an empty slot.
    shell.addLectureResult = uR"({"lecture_key":99999})"_s;
    menuOn("imageHintLecture", u"menuItemAddNewLecture"_s);
    // The hint slot is added at kLectureLevelThird. The base slot below is selected at
    // kLectureLevelBase.
    EXPECT_EQ(shell.calls, QStringList{u"ShowFormAddNewLecture %1 exam %2"_s.arg(exam).arg(kLectureLevelThird)});
    EXPECT_LT(Icon(card, "imageHintLecture")->imageIndex, 3);

    // Another lecture for the base slot: what the dialog linked shows.
    shell.calls.clear();
    // The select callback takes the TExamInfo* held in the owner variant and clears base_lecture,
    // so the card must redraw the base icon as empty.
    shell.selectLecture = [](TLectureOwner item, int) { (*std::get_if<TExamInfo*>(&item))->base_lecture = 0; };
    menuOn("imageBaseLecture", u"menuItemChangeLecture"_s);
    EXPECT_EQ(shell.calls, QStringList{u"ShowFormSelectLecture %1 exam %2"_s.arg(exam).arg(kLectureLevelBase)});
    EXPECT_GE(Icon(card, "imageBaseLecture")->imageIndex, 3);
}

TEST_F(ExamLecture, RemovingALectureUndoesItsLinkOnTheServer) {
    const auto [exam, base] = ExamWithBase("e-img");
    TFrameExam* card = CardOf(exam);
    ASSERT_NE(card, nullptr);
    // Counts the lecture_matches rows linking this exam to its base lecture. Removal must take the
    // count from 1 to 0.
    const auto matched = [&] {
        return devserver::AsInt(harness.server()
                                    .db()
                                    .Query("SELECT COUNT(*) FROM lecture_matches WHERE content_type = 'exam' AND "
                                           "content_key = ? AND lecture_key = ?",
                                           {exam, base})
                                    .at(0)
                                    .at(0));
    };
    ASSERT_EQ(matched(), 1);
    TCardImage* image = Icon(card, "imageBaseLecture");
    TScreenDriver::ChooseFromMenu(
        [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, image->rect().center(),
                                    image->mapToGlobal(image->rect().center()));
            QApplication::sendEvent(image, &event);
        },
        u"menuItemDeleteLecture"_s);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(matched(), 0);
    // Removal clears the card's own copy as well as the server row, and the icon switches to the
    // empty range.
    EXPECT_EQ(card->examInfo->base_lecture, 0);
    EXPECT_GE(image->imageIndex, 3);
}

TEST_F(ExamLecture, ABoardLectureIsFetchedUnpackedAndHandedToTheViewer) {
    const auto [exam, base] = ExamWithBase("e-ryx");
    TFrameExam* card = CardOf(exam);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(Icon(card, "imageBaseLecture"), Qt::LeftButton);
    // qWaitFor keeps processing events while it polls, giving the download and unpack up to 10
    // seconds to make the viewer write its record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    // The command carries the base lecture key. The same text must appear as the record's command
    // and dat and as the first line of lecture.dat under the data root.
    const QString command = u"R&1&12&2&0&1&1|,|%1|,||,||,||,|&END"_s.arg(base);
    // The base key is zero-padded to 9 digits, so base 1234 becomes B000001234.ryx.
    const QString fileName = u"B%1.ryx"_s.arg(base, 9, 10, QLatin1Char('0'));
    // The lecture is unpacked into a folder named after the file, under the user folder's
    // lecture/Temp.
    const QString folder = layout.GetUserFolder() + u"/lecture/Temp/"_s + fileName;
    const QMultiMap<QString, QString> got = Record();
    EXPECT_EQ(got.value(u"command"_s), command);
    EXPECT_EQ(got.value(u"dat"_s), command);
    EXPECT_EQ(ReadFirstLine(layout.GetDataRoot() + u"/lecture.dat"_s), command);
    EXPECT_EQ(got.value(u"folder"_s), folder);
    EXPECT_EQ(got.value(u"pages"_s), "3");
    // Each of the 3 page lines must name an existing file in the unpack folder whose name starts
    // with '{'.
    for (const QString& page : got.values(u"page"_s)) {
        EXPECT_TRUE(page.startsWith(folder + u"/{"_s)) << page.toStdString();
        EXPECT_TRUE(QFileInfo::exists(page)) << page.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(folder + u"/lectureinfo.xml"_s));
    // The downloaded file itself is not left inside its unpack folder.
    EXPECT_FALSE(QFileInfo::exists(folder + u'/' + fileName));
}

TEST_F(ExamLecture, APictureLectureOpensThePictureDialog) {
    const auto [exam, base] = ExamWithBase("e-img");
    TFrameExam* card = CardOf(exam);
    ASSERT_NE(card, nullptr);
    QString shown;
    int pages = 0;
    // The handler runs once the picture dialog is modal. It waits up to 5 seconds for loading to
    // finish, ignoring a timeout, and notes the key text and page count. It then clicks the
    // picture label so that the click on the card below can return.
    WhenModal<TFormImageLecture>([&](TFormImageLecture* dialog) {
        (void)QTest::qWaitFor([&] { return !dialog->isLoading(); }, 5000);
        shown = dialog->lectureKeyText();
        pages = dialog->pageCount();
        QTest::mouseClick(dialog->findChild<QLabel*>(u"imageLecture"_s), Qt::LeftButton);
    });
    QTest::mouseClick(Icon(card, "imageBaseLecture"), Qt::LeftButton);
    EXPECT_EQ(shown, QString::number(base));
    EXPECT_EQ(pages, 2);
    // A picture lecture never reaches the viewer, so no record is written.
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamLecture, ALectureThatCannotBeDownloadedIsNotPlayed) {
    const auto [exam, base] = ExamWithBase("e-ryx");
    // A requested lecture has no file on the server yet.
    harness.server().db().Exec("UPDATE lectures SET status = 'request' WHERE lecture_key = ?", {base});
    TFrameExam* card = CardOf(exam);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(Icon(card, "imageBaseLecture"), Qt::LeftButton);
    // Exactly one message must be shown, and it names the lecture key.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains(QString::number(base))) << prompter.messages[0].toStdString();
    // The wait gives any late work time to write files before the checks that none were written.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_FALSE(QFileInfo::exists(layout.GetDataRoot() + u"/lecture.dat"_s));
}

/*
 * Exercises the lecture-production screen, TFrameMakeLecture, through TCardScreenFixture, either
 * against the fixture's server harness seeded with the demo user's data or against scripted JSON
 * replies. ProductionScreen writes the demo local store before building the screen, then checks
 * paging of this year's requests by one hundred rows, the upload offer for finished recordings,
 * and the lecture created by an upload. It also checks that a file linking out of the upload
 * folder, or a too-large information file, is refused with one message. ProductionMakers scripts
 * the maker replies before building its own screen and counts the listing requests each maker
 * reply leads to.
 */
#include "CardScreenFixture.h"
#include "LocalStore.h"
#include "ScriptedReplies.h"
#include "Seed.h"
#include "model/DateUtils.h"
#include "screens/lectures/FrameMakeLecture.h"
#include "screens/lectures/LectureRules.h"
#include "store/LecturePackage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Object name of the scroll box holding the lecture rows, passed to the driver's card and page
// helpers.
const QString kRows = u"scrollBoxLecture"_s;

class ProductionScreen : public ::testing::Test, public TCardScreenFixture<TFrameMakeLecture> {
protected:
    // The local store must be written before MakeScreen, since the recordings are read while the
    // screen first builds.
    void SetUp() override {
        // The demo user's finished recordings lie in its upload folder.
        QString error;
        ASSERT_TRUE(devserver::WriteDemoLocalStore(settings.dataFolder, &error)) << error.toStdString();
        MakeScreen();
        ASSERT_TRUE(driver->WaitBuilt());
    }

    std::vector<TFrameLecture*> Rows() const { return driver->Cards<TFrameLecture>(kRows); }
    // The row of a lecture on the page shown, or nullptr.
    TFrameLecture* RowOf(qint32 key) const {
        for (TFrameLecture* row : Rows()) {
            if (row->lectureInfo->lecture_key == key) {
                return row;
            }
        }
        return nullptr;
    }
    // Reads the status column from the server's database; at(0) needs the lecture to exist.
    QString Status(qint32 lecture) {
        return QString::fromStdString(devserver::AsText(
            harness.server().db().Query("SELECT status FROM lectures WHERE lecture_key = ?", {lecture}).at(0).at(0)));
    }
};

// The production screen against scripted maker replies, from its opening.
class ProductionMakers : public ::testing::Test, public TCardScreenFixture<TFrameMakeLecture> {};

} // namespace

TEST_F(ProductionScreen, ThisYearsRequestsGoAHundredAPageTurnedByTheArrows) {
    // The user's own maker card, current.
    const auto makers = driver->Cards<TFrameLectureMakeUser>(u"scrollBoxLectureMakeUser"_s);
    ASSERT_EQ(makers.size(), 1u);
    EXPECT_EQ(makers[0]->userKey, devserver::kDemoUserKey);
    EXPECT_TRUE(makers[0]->current);
    EXPECT_EQ(makers[0]->objectName(), u"frameLectureMakeUser_%1"_s.arg(devserver::kDemoUserKey));

    EXPECT_EQ(driver->Find<QWidget>(u"btnYear1"_s)->property("text").toString(),
              QString::number(screen->searchYear()));
    ASSERT_EQ(Rows().size(), 100u);
    EXPECT_EQ(Rows()[0]->objectName(), u"frameLectureMake0"_s);
    // Rows are stacked 33 pixels apart.
    EXPECT_EQ(Rows()[1]->y() - Rows()[0]->y(), 33);
    EXPECT_EQ(driver->Text(u"panelLectureStatus0Count"_s), QString::number(devserver::kDemoProductionThisYearCount));
    EXPECT_EQ(driver->Text(u"labelLectureTitle9"_s), u"요청일"_s);

    // The page buttons only show the pages.
    EXPECT_EQ(driver->PageButtons(kRows), (QList<int>{1, 2}));
    // Clicking the page 2 button leaves the current page at 1; only imageNextPage turns the page.
    driver->ClickPage(2, kRows);
    EXPECT_EQ(driver->CurrentPage(kRows), 1);
    EXPECT_EQ(Rows().size(), 100u);
    driver->Click(u"imageNextPage"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(driver->CurrentPage(kRows), 2);
    // The second page holds what is left after the first hundred, for example 50 rows if this year
    // had 150 requests.
    EXPECT_EQ(static_cast<int>(Rows().size()), devserver::kDemoProductionThisYearCount - 100);

    // Another year lists that year's requests.
    driver->Click(u"btnYear2"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(static_cast<int>(Rows().size()), devserver::kDemoProductionLastYearCount);
}

// The two finished recordings must offer the second button with its label and show their play
// time; a zero-second recording and an unrecorded lecture keep the other first label and hide the
// second button.
TEST_F(ProductionScreen, FinishedRecordingsAreOfferedForUpload) {
    struct Case {
        qint32 lecture;
        const char* first;
        const char* second;  // empty: hidden
        const char* time;
    } cases[] = {
        {devserver::kDemoFinishedExamRecording, "강의실행", "업로드", "03분 12초"},
        {devserver::kDemoFinishedConceptRecording, "강의실행", "업로드", "01분 15초"},
        {devserver::kDemoZeroSecondsRecording, "강의제작", "", nullptr},
        {devserver::kDemoUnrecordedLecture, "강의제작", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lecture);
        TFrameLecture* row = RowOf(c.lecture);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->btnAction1->text(), QString::fromUtf8(c.first));
        // An empty second label stands for a hidden button.
        EXPECT_EQ(row->btnAction2->isVisible(), *c.second != '\0');
        if (*c.second) {
            EXPECT_EQ(row->btnAction2->text(), QString::fromUtf8(c.second));
        }
        if (c.time) {
            EXPECT_EQ(row->findChild<QLabel*>(u"labelPlayTime"_s)->text(), QString::fromUtf8(c.time));
        }
    }
}

// Clicking the second button must leave no message, move the status from request to created in
// both the database and the row, hide the button, stamp today's date and store the recording's
// play seconds.
TEST_F(ProductionScreen, AnUploadedRecordingIsCreated) {
    TFrameLecture* row = RowOf(devserver::kDemoFinishedConceptRecording);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(Status(devserver::kDemoFinishedConceptRecording), u"request"_s);
    QTest::mouseClick(row->btnAction2, Qt::LeftButton);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(Status(devserver::kDemoFinishedConceptRecording), u"created"_s);
    EXPECT_EQ(row->lectureInfo->status, u"created"_s);
    EXPECT_EQ(row->btnAction1->text(), u"강의실행"_s);
    EXPECT_FALSE(row->btnAction2->isVisible());
    EXPECT_EQ(row->findChild<QLabel*>(u"labelUpdateDate"_s)->text(), Today());
    EXPECT_EQ(harness.server()
                  .db()
                  .Query("SELECT play_seconds FROM lectures WHERE lecture_key = ?",
                         {devserver::kDemoFinishedConceptRecording})
                  .at(0)
                  .at(0),
              devserver::Value(std::int64_t{devserver::kDemoFinishedConceptRecordingSeconds}));
}

// The upload folder's files are read and sent only when they lie in it: a
// link leading elsewhere is refused with its name, and nothing is sent.
TEST_F(ProductionScreen, FilesThatLinkOutOfTheUploadFolderAreNeitherReadNorSent) {
    const QString folder = layout.GetLectureUploadFolder();
    const QString outside = harness.tempPath() + u"/outside"_s;
    ASSERT_TRUE(QDir().mkpath(outside));

    // A recording that is a link to a file elsewhere.
    TFrameLecture* row = RowOf(devserver::kDemoFinishedConceptRecording);
    ASSERT_NE(row, nullptr);
    const QString recording = folder + u'/' + RecordingFileName(*row->lectureInfo);
    // The real file is moved outside and a symbolic link takes its place under the same name.
    ASSERT_TRUE(QFile::rename(recording, outside + u"/recording.ryx"_s));
    ASSERT_TRUE(QFile::link(outside + u"/recording.ryx"_s, recording));
    QTest::mouseClick(row->btnAction2, Qt::LeftButton);
    // One message naming the link; the status stays request and the second button keeps its label.
    EXPECT_EQ(prompter.messages,
              QStringList{u"강의 파일이 강의 업로드 폴더 밖을 가리키는 링크여서 올리지 않았습니다:\n"_s + recording});
    EXPECT_EQ(Status(devserver::kDemoFinishedConceptRecording), u"request"_s);
    EXPECT_EQ(row->btnAction2->text(), u"업로드"_s);

    // A description that is a link elsewhere is not read: its recording is
    // not offered.
    row = RowOf(devserver::kDemoFinishedExamRecording);
    ASSERT_NE(row, nullptr);
    const QString description = LectureDatPath(folder + u'/' + RecordingFileName(*row->lectureInfo));
    ASSERT_TRUE(QFile::rename(description, outside + u"/recording.dat"_s));
    ASSERT_TRUE(QFile::link(outside + u"/recording.dat"_s, description));
    prompter.messages.clear();
    // Refreshing rebuilds the rows and rereads each description, so the linked description is
    // refused during the build.
    driver->Click(u"imageRefresh"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(prompter.messages,
              QStringList{u"강의 설명 파일이 강의 업로드 폴더 밖을 가리키는 링크여서 읽지 않았습니다:\n"_s + description});
    // Looked up again because the refresh rebuilt the page.
    row = RowOf(devserver::kDemoFinishedExamRecording);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->btnAction1->text(), u"강의제작"_s);
    EXPECT_FALSE(row->btnAction2->isVisible());
}

TEST_F(ProductionScreen, ARecordingsInformationFileLargerThanOneCanBeIsNotRead) {
    TFrameLecture* row = RowOf(devserver::kDemoFinishedExamRecording);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->btnAction2->isVisible());
    const QString dat =
        LectureDatPath(layout.GetLectureUploadFolder() + u'/' + RecordingFileName(*row->lectureInfo));
    // A GiB: sparse, nothing of it written.
    {
        QFile file(dat);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // 1 << 30 is 1073741824 bytes, far beyond the 64 KB the expected message states as the
        // reading limit.
        ASSERT_TRUE(file.resize(qint64{1} << 30));
    }
    prompter.messages.clear();
    // Clicking the current year reloads the list, which rereads the information file.
    driver->Click(u"btnYear1"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    // Named in one message; the recording is not offered for upload.
    EXPECT_EQ(prompter.messages,
              QStringList{u"강의 정보 파일이 너무 커서 읽지 않았습니다 (64 KB까지 읽습니다):\n%1"_s.arg(dat)});
    row = RowOf(devserver::kDemoFinishedExamRecording);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->btnAction2->isVisible());
    EXPECT_EQ(row->btnAction1->text(), u"강의제작"_s);
}

// The year is listed once a maker reply names anyone, whether or not the
// user's own card is among them; an empty reply lists nothing.
TEST_F(ProductionMakers, AMakerReplyListsTheYearOnceWithOrWithoutTheUsersCard) {
    // The maker reply starts empty, so opening the screen must ask for no lecture listing.
    TScriptedReplies server;
    server.SetValue("getLectureMakeUser.json", "[]");
    server.SetValue("getLectureListByMakeUser.json",
                    R"({"lectureArray":[{"lecture_key":701,"lecture_code":"L000701","lecture_type":"e-mp4",)"
                    R"("status":"request","content_type":"exam","lecture_name":"요청된 강의"}]})");
    settings.serverUrl = server.url();
    MakeScreen();
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(server.Asked("getLectureListByMakeUser.json"), 0);
    const struct {
        const char* what;
        qint32 maker; // 0: an empty reply
        int listings;
        bool current;
    } cases[] = {
        {"another maker only", 99, 1, false},
        {"the user's own card", devserver::kDemoUserKey, 1, true},
        {"nobody", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Maker 0 sends an empty array; any other key sends one maker with that key.
        server.SetValue("getLectureMakeUser.json",
                        c.maker == 0 ? QByteArray("[]")
                                     : uR"([{"user_key":%1,"user_name":"제작자 %1","user_id":"maker%1"}])"_s.arg(c.maker)
                                           .toUtf8());
        const int before = server.Asked("getLectureListByMakeUser.json");
        // Called directly to resend the maker request with the newly scripted reply; exactly one
        // listing is expected for any named maker, none for an empty reply.
        screen->GetLectureMakeUserList();
        ASSERT_TRUE(driver->WaitBuilt());
        EXPECT_EQ(server.Asked("getLectureListByMakeUser.json") - before, c.listings);
        // The current maker card exists only when the reply names the demo user.
        EXPECT_EQ(screen->makers().current() != nullptr, c.current);
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

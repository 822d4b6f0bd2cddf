#include "ChannelTestSupport.h"
#include "SessionKit.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"
#include "store/Packages.h"
#include "tools/LecturePlayback.h"
#include "tools/ToolChannels.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

TLectureInfo Lecture(qint32 key, const QString& type) {
    TLectureInfo lecture;
    lecture.lecture_key = key;
    lecture.lecture_type = type;
    // A type starting with 'c' is a concept lecture; every other type counts as an exam lecture.
    lecture.content_type = type.startsWith(u'c') ? u"concept"_s : u"exam"_s;
    lecture.lecture_name = u"강의 %1"_s.arg(key);
    return lecture;
}

// Playback with every outside part replaced by a recorder. The download puts
// a real lecture package (the lecture password, one page) where it was asked
// to, unless told to fail.
class LecturePlayback : public ::testing::Test {
protected:
    LecturePlayback() : kit(TestSettings(temp.path(), u"https://127.0.0.1:9"_s)) {}

    // Each call builds a new player whose seams capture the fixture, so flags changed between
    // cases take effect.
    TLecturePlayer Player() {
        TLecturePlaySeams seams;
        seams.checkViewerUpdate = [this] {
            calls << u"update"_s;
            return updateGoesOn;
        };
        seams.download = [this](const TLectureDownInfo& item) {
            calls << u"download %1 %2"_s.arg(item.lecture_key).arg(QFileInfo(item.download_path).fileName());
            downloadPath = item.download_path;
            // A broken package reports a successful download, so the failure must be found when
            // unpacking.
            if (packageBroken) {
                return WriteBytes(item.download_path, "not a package");
            }
            // With downloadArrives false nothing is written and the download reports failure.
            return downloadArrives && WritePackage(item.download_path);
        };
        seams.showPictureLecture = [this](const TLectureInfo& lecture) {
            calls << u"picture %1"_s.arg(lecture.lecture_key);
            return 1;
        };
        seams.handOff = [this](const THandOff& job) {
            calls << u"viewer"_s;
            jobs.push_back(job);
            // With no handOff set, a finished hand-off is reported and no program starts.
            return handOff ? handOff(job) : THandOffResult{true, {}, {}};
        };
        return TLecturePlayer(kit.session, seams);
    }

    // Writes lectureinfo.xml and a page folder next to the target and zips both into the target's
    // file name with the lecture password. It then removes the page folder, so only the archive
    // and lectureinfo.xml stay. The result is false if a write or the zip fails.
    bool WritePackage(const QString& path) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!WriteBytes(folder + u"/lectureinfo.xml"_s, packageBytes) ||
            !WriteBytes(folder + u"/{PAGE}/bgimg.png"_s, "png")) {
            return false;
        }
        const bool packed = ZipFiles(folder, QFileInfo(path).fileName(), GetLecturePassword(kit.settings), true,
                                     {u"lectureinfo.xml"_s, u"{PAGE}"_s});
        QDir(folder + u"/{PAGE}"_s).removeRecursively();
        return packed;
    }

    QTemporaryDir temp;
    TSessionKit kit;
    bool updateGoesOn = true;
    bool downloadArrives = true;
    bool packageBroken = false;
    QByteArray packageBytes = "<root/>";
    QString downloadPath;
    std::function<THandOffResult(const THandOff&)> handOff;
    QStringList calls;
    std::vector<THandOff> jobs;
};

} // namespace

TEST(LecturePlayCommand, ListCommandAndFileNames) {
    TUserInfo user;
    user.school_key = 1;
    user.user_key = 65;
    struct Case {
        qint32 key;
        const char* type;
        const char* command;
        const char* fileName;
    } cases[] = {
        {3021, "e-ryx", "R&1&65&2&0&1&1|,|3021|,||,||,||,|&END", "B000003021.ryx"},
        {42, "e-ryx", "R&1&65&2&0&1&1|,|42|,||,||,||,|&END", "B000000042.ryx"},
        {42, "c-ryx", "R&1&65&1&0&1&1|,|42|,||,||,||,|&END", "A000000042.ryx"},
        {123456789, "e-img", "R&1&65&2&0&1&1|,|123456789|,||,||,||,|&END", "B123456789.ryx"},
    };
    for (const Case& c : cases) {
        const TLectureInfo lecture = Lecture(c.key, QString::fromLatin1(c.type));
        EXPECT_EQ(LecturePlayCommand(user, lecture), QString::fromLatin1(c.command)) << c.type << c.key;
        EXPECT_EQ(GetLectureFileName(lecture.content_type, c.key), QString::fromLatin1(c.fileName));
    }
    EXPECT_EQ(LectureList(3021), "1|,|3021|,||,||,||,|");
    EXPECT_EQ(LectureInfoParams(3021, 1204001, u"exam"_s, u"lecdef"_s),
              "pLectureKey=3021&pContentKey=1204001&pContentType=exam&pLectureLevel=lecdef");
}

TEST_F(LecturePlayback, EachTypeGoesItsOwnWayAndAlwaysReportsTrue) {
    struct Case {
        const char* type;
        QStringList calls;
    } cases[] = {
        {"e-mp4", {}},
        {"c-mp4", {}},
        {"e-img", {u"picture 42"_s}},
        {"c-img", {u"picture 42"_s}},
        {"e-ryx", {u"update"_s, u"download 42 B000000042.ryx"_s, u"viewer"_s}},
        {"c-ryx", {u"update"_s, u"download 42 A000000042.ryx"_s, u"viewer"_s}},
        {"x-doc", {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        const TLectureInfo lecture = Lecture(42, QString::fromLatin1(c.type));
        // mp4 and unknown types reach no seam; img types go to the picture seam; ryx types check
        // for a viewer update, download and hand off. All of them report true.
        EXPECT_TRUE(Player().ExecuteLecturePlay(&lecture)) << c.type;
        EXPECT_EQ(calls, c.calls) << c.type;
    }
    calls.clear();
    // A null lecture also reports true and calls nothing.
    EXPECT_TRUE(Player().ExecuteLecturePlay(nullptr));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(kit.prompter.messages.isEmpty()) << kit.prompter.messages.join(u'|').toStdString();
}

TEST_F(LecturePlayback, ABoardLectureIsUnpackedInItsWorkFolderAndHandedToTheViewer) {
    const TLectureInfo lecture = Lecture(42, u"e-ryx"_s);
    Player().ExecuteLecturePlay(&lecture);

    // The work folder sits under the user folder's lecture/Temp and is named after the file.
    const QString folder = kit.layout.GetUserFolder() + u"/lecture/Temp/B000000042.ryx"_s;
    EXPECT_EQ(downloadPath, folder + u"/B000000042.ryx"_s);
    // The downloaded archive is deleted once unpacked, but its contents stay in the work folder.
    EXPECT_FALSE(QFileInfo::exists(downloadPath));
    EXPECT_EQ(ReadBytes(folder + u"/lectureinfo.xml"_s), packageBytes);
    EXPECT_TRUE(QFileInfo::exists(folder + u"/{PAGE}/bgimg.png"_s));

    ASSERT_EQ(jobs.size(), 1u);
    const THandOff& job = jobs.front();
    EXPECT_EQ(job.mappingName, QString::fromLatin1(kLectureViewerChannel.mappingName));
    EXPECT_EQ(job.eventName, QString::fromLatin1(kLectureViewerChannel.eventName));
    // The job uses the lecture viewer channel with a 65536-byte block, the installed ryxv program
    // and lecture.dat under the data root, and it waits for the viewer.
    EXPECT_EQ(job.blockSize, 65536);
    EXPECT_EQ(job.programPath, kit.layout.GetInstallRoot() + u"/ryxv/ryxv"_s);
    EXPECT_EQ(job.jobText, "R&1&65&2&0&1&1|,|42|,||,||,||,|&END");
    EXPECT_EQ(job.payloadPath, kit.layout.GetDataRoot() + u"/lecture.dat"_s);
    EXPECT_TRUE(job.wait);
}

TEST_F(LecturePlayback, NothingIsPlayedWhenAStepBeforeTheViewerFails) {
    const TLectureInfo lecture = Lecture(42, u"e-ryx"_s);
    struct Case {
        const char* what;
        bool update, download, broken;
        bool message;
    } cases[] = {
        {"update check stops", false, true, false, false},
        // The download dialog has shown its own error.
        {"download fails", true, false, false, false},
        {"what arrived is not a package", true, true, true, true},
    };
    for (const Case& c : cases) {
        jobs.clear();
        kit.prompter.messages.clear();
        updateGoesOn = c.update;
        downloadArrives = c.download;
        packageBroken = c.broken;
        Player().ExecuteLecturePlay(&lecture);
        EXPECT_TRUE(jobs.empty()) << c.what;
        EXPECT_EQ(!kit.prompter.messages.isEmpty(), c.message) << c.what;
    }
    // No lecture.dat appears in these cases.
    EXPECT_FALSE(QFileInfo::exists(kit.layout.GetDataRoot() + u"/lecture.dat"_s));
}

TEST_F(LecturePlayback, TheViewerReadsTheCommandFromItsChannelAndLectureDatKeepsTheLastOne) {
    // The stand-in tool plays the viewer on a channel of the test's own.
    const TTestChannelNames names = UniqueChannelNames();
    TScopedEnv env;
    env.useChannel(names.mapping, names.event);
    const QString jobOut = temp.filePath(u"job.txt"_s);
    env.set("NUMIRA_STANDIN_JOB_OUT", jobOut.toUtf8());
    handOff = [&names](const THandOff& job) {
        THandOff own = job;
        own.mappingName = names.mapping;
        own.eventName = names.event;
        own.programPath = StandinToolPath();
        own.limit = 60s;
        return HandOff(own);
    };
    for (const qint32 key : {3021, 3022}) {
        const TLectureInfo lecture = Lecture(key, key == 3021 ? u"e-ryx"_s : u"c-ryx"_s);
        Player().PlayRyxLecture(lecture);
    }
    // Both the tool's read and lecture.dat hold the second, concept command (1 after the user
    // key), so each play overwrites lecture.dat.
    EXPECT_EQ(ReadBytes(jobOut), "R&1&65&1&0&1&1|,|3022|,||,||,||,|&END");
    EXPECT_EQ(ReadFirstLine(kit.layout.GetDataRoot() + u"/lecture.dat"_s), "R&1&65&1&0&1&1|,|3022|,||,||,||,|&END");
    EXPECT_TRUE(kit.prompter.messages.isEmpty()) << kit.prompter.messages.join(u'|').toStdString();
}

TEST_F(LecturePlayback, TheLookupPlaysWhatTheServerFindsAndTellsWhenItFindsNothing) {
    TDevServerHarness harness;
    TSessionKit server(harness.settings());
    // Picks an image lecture that has a lecdef match, so the lookup has something to find and
    // plays it through the picture seam.
    const auto row = harness.server().db().Query(
        "SELECT l.lecture_key, m.content_key FROM lectures l JOIN lecture_matches m ON m.lecture_key = "
        "l.lecture_key WHERE l.lecture_type = 'e-img' AND m.lecture_level = 'lecdef' LIMIT 1");
    ASSERT_FALSE(row.empty());
    const qint32 key = static_cast<qint32>(devserver::AsInt(row[0][0]));
    const qint32 exam = static_cast<qint32>(devserver::AsInt(row[0][1]));
    QStringList shown;
    TLecturePlaySeams seams;
    seams.showPictureLecture = [&shown](const TLectureInfo& lecture) {
        shown << u"%1 %2 %3"_s.arg(lecture.lecture_key).arg(lecture.lecture_type, lecture.content_type);
        return 1;
    };
    TLecturePlayer player(server.session, seams);
    EXPECT_EQ(player.GetLectureInfoAfterPlay(key, exam, u"lecdef"_s, u"exam"_s), 1);
    EXPECT_EQ(shown, QStringList{u"%1 e-img exam"_s.arg(key)});
    EXPECT_TRUE(server.prompter.messages.isEmpty());

    shown.clear();
    // Key 0 with an unknown level finds nothing: nothing is shown, the user gets one message, and
    // the call still returns 1.
    EXPECT_EQ(player.GetLectureInfoAfterPlay(0, exam, u"nolevel"_s, u"exam"_s), 1);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(server.prompter.messages, QStringList{u"강의를 찾을 수 없습니다."_s});
}

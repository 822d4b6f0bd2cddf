/*
 * Runs TContentSync against a development content server whose school and Pelcra peers are
 * switched on, with TFakeSyncHost standing in for the surrounding program. TSyncWorld builds one
 * such world per case. It fixes the clock so log lines and the log file name are known, records
 * what the school peer receives, and reads the demo folder's link exams the way the screen does.
 * Tests then break one part of the world and compare four things: the host's recorded calls, what
 * each peer stored, the lines of the day's sync log, and the messages the prompter collected. They
 * also check the record's school key on both the record and the content server.
 */
#include "DevServerHarness.h"
#include "RecordingPrompter.h"
#include "Seed.h"
#include "SessionKit.h"
#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "net/HttpTransport.h"
#include "net/Params.h"
#include "peers/Peers.h"
#include "platform/Clock.h"
#include "platform/SafeFile.h"
#include "store/Addressing.h"
#include "store/Packages.h"
#include "tools/sync/ContentSync.h"
#include "tools/sync/SyncRules.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <filesystem>

using namespace Qt::StringLiterals;
using devserver::PeerFault;

namespace {

// The program around the run: a category chosen (or the dialog cancelled),
// and converters that leave the school service's files the way the real one
// does and answer a height.
class TFakeSyncHost : public ISyncHost {
public:
    // The default dialog answer uses a distinct number for each category and pattern field, so
    // tests can tell the fields apart: cl1 2, cl3 211, cl4 2111 and pat_no 5 are checked after a
    // run.
    explicit TFakeSyncHost(const TFolderLayout& layout) : m_layout(layout) {
        choice.categ_info = TVxCategInfo{2, 21, 211, 2111, u"중등 수학"_s};
        choice.pat_info = TVxPatCategInfo{7, 1, 3, 1, 2, 1, 5, u"일차방정식의 활용"_s};
    }

    void CheckConverterUpdate() override { calls << u"update"_s; }
    // Hands back a copy of choice, or null when cancel is set; with null the run ends right after
    // the dialog, with no item call.
    std::unique_ptr<TVxMetaInfo> ShowFormVxMatchCl(const QString&) override {
        calls << u"dialog"_s;
        return cancel ? nullptr : std::make_unique<TVxMetaInfo>(choice);
    }
    // Stands in for the school converter by writing the document, preview and image files keyed by
    // the item's school key. It writes the explanation picture only when the height answer parses
    // above 0. The height string itself is returned as the converter's answer, e.g. "0" gives no
    // explanation file and four uploads.
    QString ExecuteChangeVxExam(TSyncItem& item) override {
        calls << u"vx %1"_s.arg(item.school_key);
        // Lets a case change the server while an item is half done, between the school uploads and
        // the content server record.
        if (whileConverting) {
            whileConverting();
        }
        const qint32 key = item.school_key;
        WriteFileAtomically(VxExamDocumentPath(m_layout, key), "ryh " + QByteArray::number(key));
        WriteFileAtomically(VxPreviewPath(m_layout, key), "png " + QByteArray::number(key));
        WriteFileAtomically(VxExamImagePath(m_layout, key), "zip " + QByteArray::number(key));
        if (ExplainHeightOf(height) > 0) {
            WriteFileAtomically(VxExplainImagePath(m_layout, key), "explain " + QByteArray::number(key));
        }
        return height;
    }
    void ExecuteChangePelcraExam(TSyncItem& item) override {
        calls << u"pelcra %1 %2"_s.arg(item.school_key).arg(item.pelcra_examtext_key);
    }
    // The call is recorded before the decision, so a refused item still shows as "item N/M". With
    // stopBefore 2, position 1 gives 1 <= 1, true, and position 2 gives false. With stopBefore 0
    // every position goes on.
    bool ItemStarting(int position, int total) override {
        calls << u"item %1/%2"_s.arg(position).arg(total);
        return position <= stopBefore - 1 || stopBefore == 0;
    }
    void RunEnded() override { calls << u"end"_s; }

    // Copied out by ShowFormVxMatchCl; tests may change it before the run.
    TVxMetaInfo choice;
    bool cancel = false;
    // The default 480 parses above 0 and above 80, so an explanation picture is written and Pelcra
    // is told ACTIVE.
    QString height = u"480"_s;
    // The user stops the run before this position (0: never).
    int stopBefore = 0;
    QStringList calls;
    // Runs while the converter works (the world changing meanwhile).
    std::function<void()> whileConverting;

private:
    // Borrowed from the TSessionKit that TSyncWorld declares before the host, so the layout is
    // built first and outlives the host.
    const TFolderLayout& m_layout;
};

// A stand-in content server with both peers, a session pointed at all
// three, and the demo folder's link exams as the screen reads them.
struct TSyncWorld {
    // The demo user key makes the session belong to the demo user whose link exams ReadFolder
    // fetches.
    TSyncWorld() {
        kit.user.user_key = devserver::kDemoUserKey;
        // A fixed time gives every log line the same stamp and lets LogLines find the day's file
        // by name.
        Clock::SetFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30)));
        // Some cases look at what the school service was sent.
        school().RecordRequests(true);
        // The ASSERT inside ReadFolder only returns from ReadFolder; on failure linkExams stays
        // empty and LinkExam reports each lookup.
        ReadFolder();
    }
    // Pairs with the SetFixed in the constructor.
    ~TSyncWorld() { Clock::Reset(); }

    static TSettings PeerSettings(TDevServerHarness& harness) {
        TSettings settings = harness.settings();
        // A 2-second stall limit makes the 5-second Slow fault in the failing-step cases time out
        // well inside their 15-second bound.
        settings.stallTimeoutSeconds = 2;
        return settings;
    }

    // Posts the folder's list request as a form and keeps the parsed records, which tests hand to
    // the sync by reference.
    void ReadFolder() {
        TPostResult result;
        kit.api.PostRequest(kit.api.Url(u"/application/ruzozuvaz_member/contents_manage/linkexam_manage/"
                                         u"linkexam_manage/getHOLinkExamList.json"_s),
                            AddIntParam(u"pClKey"_s, devserver::kDemoLinkExamFolder, QString()), u"form"_s, result,
                            true);
        ASSERT_TRUE(result.ret);
        linkExams = ReadRecordList<TLinkExamInfo>(result.value()["linkExamArray"], ReadLinkExamInfo);
    }
    // Linear search by link exam key. An unknown key adds a non-fatal failure and returns one
    // static blank record, shared by every such call, so the test keeps going.
    TLinkExamInfo& LinkExam(qint32 key) {
        for (auto& linkExam : linkExams) {
            if (linkExam->linkexam_key == key) {
                return *linkExam;
            }
        }
        ADD_FAILURE() << "no link exam " << key;
        static TLinkExamInfo none;
        return none;
    }
    TLinkExamInfo& WithLecture() { return LinkExam(devserver::kDemoSyncLinkExamWithLecture); }
    TLinkExamInfo& WithoutLecture() { return LinkExam(devserver::kDemoSyncLinkExamWithoutLecture); }

    // A missing log file reads as an empty list, which tests take to mean no failure was logged;
    // blank lines are dropped.
    QStringList LogLines() const {
        QFile file(kit.layout.GetSyncLogPath(u"2026-12-13"_s));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The content server's record of a link exam's school key.
    qint32 ServerVxKey(qint32 linkexamKey) {
        // Reads the server's own table rather than the record in linkExams, so the two can be
        // compared.
        return static_cast<qint32>(devserver::AsInt(
            harness.server()
                .db()
                .Query("SELECT vx_lecture_key FROM link_exams WHERE linkexam_key = ?", {std::int64_t{linkexamKey}})
                .at(0)[0]));
    }
    // Makes a file of the server's file area unobtainable: a folder stands
    // where the file would be.
    void BlockServerFile(const QString& url) {
        // Keeps the path from "websvr/" on; the +1 skips the slash. A URL without "/websvr/" gives
        // indexOf -1, so mid(0) keeps the whole URL.
        const QString relative = url.mid(url.indexOf(u"/websvr/"_s) + 1);
        const std::filesystem::path path = harness.server().dataDir() + "/files/" + relative.toStdString();
        // Removing the file and creating a directory at its path makes any download of that URL
        // fail.
        std::filesystem::remove(path);
        std::filesystem::create_directories(path);
    }
    // The board lecture the content server names for a link exam.
    qint32 LectureKeyOf(const TLinkExamInfo& linkExam) {
        // Asks the content server's sync list about this one exam and link exam pair. It returns
        // the lecture_key of the first object in the answer, or 0 when the request fails or the
        // answer is empty.
        TPostResult result;
        kit.api.PostRequest(kit.api.Url(QString::fromLatin1(VxPaths::SyncList)),
                            SyncListBody({{linkExam.exam_key, linkExam.linkexam_key}}), u"json"_s, result, true);
        if (result.ret) {
            for (const TJsonRef& object : result.value()) {
                return JsonInt(object, "lecture_key");
            }
        }
        return 0;
    }
    QString Messages() const { return kit.prompter.messages.join(u'\n'); }

    devserver::SchoolPeer& school() { return *harness.server().school(); }
    devserver::PelcraPeer& pelcra() { return *harness.server().pelcra(); }

    // Members start in declaration order, and each needs the one before it. The kit takes the
    // harness's settings, the host borrows kit.layout, and sync borrows kit.session and host.
    TDevServerHarness harness{[](devserver::DevServerOptions& options) { options.peers = true; }};
    TSessionKit kit{PeerSettings(harness)};
    TFakeSyncHost host{kit.layout};
    TContentSync sync{kit.session, host};
    std::vector<std::unique_ptr<TLinkExamInfo>> linkExams;
};

// Unpacks a copy of a lecture package into the folder.
bool UnpackForTest(const TSettings& settings, const QString& archive, const QString& folder, QString* error) {
    // QFile::copy does not overwrite, so the folder must not already hold a lecture.zip; with && a
    // failed copy skips the unzip.
    QDir().mkpath(folder);
    const QString copy = folder + u"/lecture.zip"_s;
    return QFile::copy(archive, copy) && UnzipPackage(copy, GetLecturePassword(settings), true, error);
}

// Zero-pads a key to nine digits, e.g. 130001 gives "000130001", the form used in the preview file
// name "B000130001.png".
std::string Nine(qint32 key) { return QStringLiteral("%1").arg(key, 9, 10, QLatin1Char('0')).toStdString(); }

} // namespace

TEST(ContentSync, ALinkExamWithItsLectureReachesBothServicesAndTheContentServer) {
    TSyncWorld w;
    TLinkExamInfo& linkExam = w.WithLecture();
    // The record starts unpublished, so a key afterwards can only have come from this run.
    ASSERT_EQ(linkExam.vx_lecture_key, 0);
    // On failure the sync log is printed to show which step broke.
    ASSERT_EQ(w.sync.SyncContent(linkExam), 1) << w.LogLines().join(u'\n').toStdString();
    EXPECT_TRUE(w.kit.prompter.messages.isEmpty()) << w.Messages().toStdString();
    EXPECT_TRUE(w.LogLines().isEmpty());

    const auto items = w.school().Items();
    ASSERT_EQ(items.size(), 1u);
    const auto& item = items[0];
    const qint32 key = item.school_key;
    const std::string k = std::to_string(key);
    EXPECT_EQ(linkExam.vx_lecture_key, key);
    EXPECT_EQ(w.ServerVxKey(linkExam.linkexam_key), key);
    const auto lectures = w.pelcra().Lectures();
    ASSERT_EQ(lectures.size(), 1u);
    // Order of the host calls: the converter update check, the category dialog, the item start,
    // the school converter, the Pelcra converter with the key Pelcra assigned, then the end.
    EXPECT_EQ(w.host.calls, (QStringList{u"update"_s, u"dialog"_s, u"item 1/1"_s, u"vx %1"_s.arg(key),
                                         u"pelcra %1 %2"_s.arg(key).arg(lectures[0].examtext_key), u"end"_s}));

    // The lecture upload: the chosen category, the exam's name in Korean,
    // and the lecture file as the content server has it.
    EXPECT_EQ(item.fields.at("cl1"), "2");
    EXPECT_EQ(item.fields.at("cl4"), "2111");
    const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(lectures[0].lecture_info)).object();
    const QString name = QString::fromStdString(item.fields.at("lecture_name"));
    EXPECT_EQ(name, info.value(u"lecture_name"_s).toString());
    // U+AC00 is where the Hangul syllables block starts, so the name holds at least one Korean
    // syllable.
    EXPECT_TRUE(std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0xAC00; }))
        << name.toStdString();
    // Upload order and names: the lecture under the fixed name B000000001.ryx, then the document,
    // the preview with the nine-digit key, the image archive and the explanation picture.
    EXPECT_EQ(item.files, (std::vector<std::string>{"B000000001.ryx", k + ".ryh", "B" + Nine(key) + ".png", k + ".zip",
                                                    k + "-explain.png"}));
    const QByteArray uploadedLecture = ReadBytes(QString::fromStdString(w.school().StoredFilePath(key, "B000000001.ryx")));
    EXPECT_FALSE(uploadedLecture.isEmpty());
    // The lecture sent is the file still sitting in the upload folder after a successful item.
    EXPECT_EQ(uploadedLecture, ReadBytes(VxUploadLecturePath(w.kit.layout)));
    EXPECT_EQ(ReadBytes(QString::fromStdString(w.school().StoredFilePath(key, k + ".ryh"))), "ryh " + QByteArray::number(key));

    // Every text field went out in EUC-KR.
    for (const auto& request : w.school().Requests()) {
        for (const std::string& type : request.fieldContentTypes) {
            EXPECT_EQ(type, "text/plain; charset=EUC-KR") << request.page;
        }
    }

    // Both stand-ins list what they stored on a page for people.
    for (const auto& [url, text] :
         {std::pair{w.school().url() + devserver::SchoolPeer::kListingPath, name},
          std::pair{w.pelcra().url() + devserver::PelcraPeer::kListingPath, QString::number(key)}}) {
        THttpRequest get;
        get.url = QString::fromStdString(url);
        const THttpResponse page = PerformHttp(get, THttpOptions{{}, 5, 5});
        // Each peer's listing page must answer 200 and mention the lecture name or key and the
        // school key.
        EXPECT_EQ(page.status, 200) << url;
        EXPECT_TRUE(QString::fromUtf8(page.body).contains(text)) << url;
        EXPECT_TRUE(QString::fromUtf8(page.body).contains(QString::number(key))) << url;
    }

    // The Pelcra registration names the school key and the chosen pattern.
    EXPECT_EQ(info.value(u"lecture_key"_s).toInt(), key);
    // pat_no 5 and cl3 211 come from host.choice; ACTIVE follows from the default height 480.
    EXPECT_EQ(info.value(u"pat_no"_s).toInt(), 5);
    EXPECT_EQ(info.value(u"cl3"_s).toInt(), 211);
    EXPECT_EQ(info.value(u"explain_lecture"_s).toString(), u"ACTIVE"_s);
}

TEST(ContentSync, WithoutALectureAOnePageLectureOnTheZoomPictureIsBuilt) {
    TSyncWorld w;
    // Height "0" means no explanation: no explanation file, and NONE for Pelcra.
    w.host.height = u"0"_s;
    ASSERT_EQ(w.sync.SyncContent(w.WithoutLecture()), 1) << w.LogLines().join(u'\n').toStdString();
    const auto items = w.school().Items();
    ASSERT_EQ(items.size(), 1u);
    const qint32 key = items[0].school_key;
    // No explanation picture for a height of 0.
    EXPECT_EQ(items[0].files.size(), 4u);
    EXPECT_EQ(w.school().StoredFilePath(key, std::to_string(key) + "-explain.png"), "");
    const QJsonObject info =
        QJsonDocument::fromJson(QByteArray::fromStdString(w.pelcra().Lectures().at(0).lecture_info)).object();
    EXPECT_EQ(info.value(u"explain_lecture"_s).toString(), u"NONE"_s);

    // The uploaded lecture is a fresh package whose one page has the exam's
    // zoom picture as its background.
    const QString uploaded = QString::fromStdString(w.school().StoredFilePath(key, "B000000001.ryx"));
    const QString unpacked = w.kit.settings.dataFolder + u"/check"_s;
    QString error;
    // Unpacks the stored copy with the lecture password to look inside the package that was built.
    ASSERT_TRUE(UnpackForTest(w.kit.settings, uploaded, unpacked, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(unpacked + u"/lectureinfo.xml"_s));
    // The package holds lectureinfo.xml and exactly one page folder.
    const QStringList pages = QDir(unpacked).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(ReadBytes(unpacked + u'/' + pages[0] + u"/bgimg.png"_s).isEmpty());
    // The package was made in the work folder and is gone from there.
    EXPECT_TRUE(QDir(w.kit.layout.GetLectureWorkFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(w.kit.prompter.messages.isEmpty()) << w.Messages().toStdString();
}

TEST(ContentSync, EachFailingStepWritesItsLineAndEndsOnlyThatItem) {
    struct Case {
        const char* name;
        std::function<void(TSyncWorld&)> breakIt;
        // Expected log text after the stamp; %1 is replaced by the last school key the peer
        // issued, or 0 if none.
        QString line;      // %1: the school key the peer gave
        bool recorded;     // the content server learned the school key
        bool pelcraCalled; // the Pelcra converter ran
    };
    const auto school = [](const char* page, PeerFault fault) {
        return [page, fault](TSyncWorld& w) { w.school().SetFault(page, fault); };
    };
    const auto pelcra = [](PeerFault fault) {
        return [fault](TSyncWorld& w) { w.pelcra().SetFault("insertLecture", fault); };
    };
    const QList<Case> cases = {
        {"lecture upload refused", school("logic_lecture_file_upload.jsp", PeerFault::FailReply),
         u"0 - lecture upload fail"_s, false, false},
        {"lecture upload answers no number", school("logic_lecture_file_upload.jsp", PeerFault::BadValue),
         u"0 - lecture upload fail"_s, false, false},
        {"school service down", [](TSyncWorld& w) { w.school().Stop(); }, u"0 - lecture upload fail"_s, false, false},
        {"document upload refused", school("logic_hwp_file_upload.jsp", PeerFault::FailReply),
         u"%1 - exam file upload fail"_s, false, false},
        {"preview upload answers garbage", school("logic_preview_file_upload.jsp", PeerFault::Garbage),
         u"%1 - preview file upload fail"_s, false, false},
        {"picture upload gets an error status", school("logic_image_file_upload.jsp", PeerFault::ServerError),
         u"%1 - examimage file upload fail"_s, false, false},
        {"explanation upload cut off", school("logic_explain_image_file_upload.jsp", PeerFault::Close),
         u"%1 - explainimage file upload fail"_s, false, false},
        {"explanation upload too slow", school("logic_explain_image_file_upload.jsp", PeerFault::Slow),
         u"%1 - explainimage file upload fail"_s, false, false},
        {"Pelcra refuses", pelcra(PeerFault::FailReply), u"%1 - pelcra lecture insert fail"_s, true, false},
        {"Pelcra answers without a passage key", pelcra(PeerFault::BadValue), u"%1 - pelcra lecture insert fail"_s,
         true, false},
        {"Pelcra answers garbage", pelcra(PeerFault::Garbage), u"%1 - pelcra lecture insert fail"_s, true, false},
        {"Pelcra down", [](TSyncWorld& w) { w.pelcra().Stop(); }, u"%1 - pelcra lecture insert fail"_s, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSyncWorld w;
        // Slow answers take 5 seconds, longer than the 2-second stall limit, so the Slow case
        // fails by time-out.
        w.school().SetSlowSeconds(5);
        c.breakIt(w);
        TLinkExamInfo& linkExam = w.WithLecture();
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(w.sync.SyncContent(linkExam), 0);
        // Never past the time-outs.
        EXPECT_LT(timer.elapsed(), 15000);
        const auto items = w.school().Items();
        // A lecture upload that fails leaves no item, so key 0; later failures come after the peer
        // gave a key.
        const qint32 key = items.empty() ? 0 : items.back().school_key;
        const QStringList lines = w.LogLines();
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        // The stamp is the fixed time's date, then the time as HHmmss, then " --- " and the case's
        // text.
        EXPECT_EQ(lines[0], u"2026-12-13 : 102030 --- "_s + QString(c.line).replace(u"%1"_s, QString::number(key)));
        // The record learns the key exactly when the content server does.
        EXPECT_EQ(linkExam.vx_lecture_key, c.recorded ? key : 0);
        EXPECT_EQ(w.ServerVxKey(linkExam.linkexam_key), c.recorded ? key : 0);
        EXPECT_EQ(std::any_of(w.host.calls.begin(), w.host.calls.end(),
                              [](const QString& call) { return call.startsWith(u"pelcra"_s); }),
                  c.pelcraCalled);
        // The user is told once, at the end, where to read what failed.
        EXPECT_EQ(w.kit.prompter.messages,
                  QStringList{SyncFailureSummary(1, 1, w.kit.layout.GetSyncLogPath(u"2026-12-13"_s))});
    }
}

TEST(ContentSync, AListGoesOnPastAFailedItemAndOnlyPublishedRecordsLearnTheirKey) {
    TSyncWorld w;
    TLinkExamInfo& first = w.WithLecture();
    TLinkExamInfo& second = w.WithoutLecture();
    // The first item's exam package cannot be had; its lecture neither.
    w.BlockServerFile(GetPackageUrl(w.kit.settings.serverUrl, first.exam_key, u"exam"_s));
    // false because one item of the list failed, though the second went through.
    EXPECT_FALSE(w.sync.SyncContents({&first, &second}));
    const QStringList lines = w.LogLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    // The download failure line names the exam key, not a school key.
    EXPECT_EQ(lines[0], u"2026-12-13 : 102030 --- %1 - exam file download fail"_s.arg(first.exam_key));
    ASSERT_EQ(w.school().Items().size(), 1u);
    EXPECT_EQ(first.vx_lecture_key, 0);
    EXPECT_EQ(second.vx_lecture_key, w.school().Items()[0].school_key);
    // Only the second item is in published().
    EXPECT_EQ(w.sync.published().size(), 1u);
    EXPECT_EQ(w.kit.prompter.messages, QStringList{SyncFailureSummary(1, 2, w.kit.layout.GetSyncLogPath(u"2026-12-13"_s))});
}

TEST(ContentSync, TheUserCanStopAListBetweenItems) {
    TSyncWorld w;
    // With stopBefore 2, item 2 is announced and then refused.
    w.host.stopBefore = 2;
    TLinkExamInfo& first = w.WithLecture();
    TLinkExamInfo& second = w.WithoutLecture();
    EXPECT_FALSE(w.sync.SyncContents({&first, &second}));
    EXPECT_EQ(w.host.calls.filter(u"item"_s), (QStringList{u"item 1/2"_s, u"item 2/2"_s}));
    // RunEnded is still called after a stop.
    EXPECT_EQ(w.host.calls.last(), u"end"_s);
    EXPECT_GT(first.vx_lecture_key, 0);
    EXPECT_EQ(second.vx_lecture_key, 0);
    EXPECT_EQ(w.school().Items().size(), 1u);
    // Stopping is no failure.
    EXPECT_TRUE(w.LogLines().isEmpty());
    EXPECT_TRUE(w.kit.prompter.messages.isEmpty()) << w.Messages().toStdString();
}

TEST(ContentSync, ALectureThatCannotBeHadOrMadeStopsTheItemBeforeAnyUpload) {
    {
        TSyncWorld w;
        TLinkExamInfo& linkExam = w.WithLecture();
        const qint32 lectureKey = w.LectureKeyOf(linkExam);
        ASSERT_GT(lectureKey, 0);
        // An earlier run's lecture file is still in the upload folder.
        WriteFileAtomically(VxUploadLecturePath(w.kit.layout), "an earlier item's lecture");
        // Blocking the lecture file's download makes the first step fail, so no school request is
        // ever made.
        w.BlockServerFile(GetLectureFileUrl(w.kit.settings.serverUrl, lectureKey, u"exam"_s, u"ryx"_s));
        EXPECT_EQ(w.sync.SyncContent(linkExam), 0);
        EXPECT_EQ(w.LogLines(),
                  QStringList{u"2026-12-13 : 102030 --- %1 - lecture file download fail"_s.arg(lectureKey)});
        EXPECT_TRUE(w.school().Requests().empty());
        // It is gone, never to be sent with another item.
        EXPECT_FALSE(QFileInfo::exists(VxUploadLecturePath(w.kit.layout)));
    }
    {
        // Without a lecture and without the zoom picture to build one on.
        TSyncWorld w;
        TLinkExamInfo& linkExam = w.WithoutLecture();
        // The zoom preview is the background the one-page lecture would be built on; blocking it
        // makes the build fail.
        w.BlockServerFile(GetPreviewUrl(w.kit.settings.serverUrl, linkExam.exam_key, u"exam"_s, u"zoom"_s,
                                        ExamAnswerKind(u"exam"_s, linkExam.obj_option, linkExam.sbj_option,
                                                       linkExam.des_option)));
        EXPECT_EQ(w.sync.SyncContent(linkExam), 0);
        EXPECT_EQ(w.LogLines(),
                  QStringList{u"2026-12-13 : 102030 --- %1 - lecture file make fail"_s.arg(linkExam.exam_key)});
        EXPECT_TRUE(w.school().Requests().empty());
    }
}

TEST(ContentSync, AContentServerThatNoLongerKnowsTheLinkExamIsInTheLog) {
    TSyncWorld w;
    TLinkExamInfo& linkExam = w.WithLecture();
    const qint32 key = linkExam.linkexam_key;
    // Someone deletes the link exam while it is being published.
    w.host.whileConverting = [&w, key] {
        w.harness.server().db().Exec("DELETE FROM link_exams WHERE linkexam_key = ?", {std::int64_t{key}});
    };
    EXPECT_EQ(w.sync.SyncContent(linkExam), 0);
    // The line names the link exam key.
    EXPECT_EQ(w.LogLines(), QStringList{u"2026-12-13 : 102030 --- %1 - linkexam sync record fail"_s.arg(key)});
    // The sister services have it; the record does not claim a key.
    EXPECT_EQ(w.school().Items().size(), 1u);
    // The record keeps 0 because the content server never stored the key.
    EXPECT_EQ(linkExam.vx_lecture_key, 0);
}

TEST(ContentSync, ACancelledDialogOrARefusedListSendsNothing) {
    TSyncWorld w;
    w.host.cancel = true;
    EXPECT_EQ(w.sync.SyncContent(w.WithLecture()), 0);
    // A cancelled dialog ends the run with no item call and no end call.
    EXPECT_EQ(w.host.calls, (QStringList{u"update"_s, u"dialog"_s}));
    EXPECT_TRUE(w.kit.prompter.messages.isEmpty());

    w.host.cancel = false;
    // A copy, so changing its key leaves the world's record untouched.
    TLinkExamInfo unknown = w.WithLecture();
    unknown.linkexam_key = 99999999;
    EXPECT_FALSE(w.sync.SyncContents({&unknown}));
    // The unknown link exam key is refused before any item starts, and the user sees the message
    // the test looks for; nothing reaches the school peer or the log.
    EXPECT_TRUE(w.kit.prompter.messages.contains(u"잘못된 문항정보입니다."_s)) << w.Messages().toStdString();
    EXPECT_TRUE(w.school().Requests().empty());
    EXPECT_TRUE(w.LogLines().isEmpty());
}

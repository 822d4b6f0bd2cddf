/*
 * Tests downloading content packages and single files. TDownloadBatch turns a list of items of one
 * kind into steps, each with a URL, a local path, a package password and a not-found text. Run
 * fetches the steps in order through FetchFile, reports progress to a TTransferListener and
 * unpacks packages into their content folders. FetchFile first sends HEAD to learn the size, then
 * streams the GET into place; when a fetch fails, the file that was already there is left as it
 * was. FetchLectureBackground and the demo packages of a local development server take the same
 * path end to end.
 */
#include "SessionKit.h"
#include "Seed.h"
#include "net/Transfer.h"

#include "DevServerHarness.h"
#include "RecordingPrompter.h"
#include "ScriptedServer.h"
#include "net/LectureBackground.h"
#include "net/Params.h"
#include "net/Session.h"
#include "routes/Uploads.h"
#include "store/Addressing.h"
#include "store/Packages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every file below the folder, relative, sorted.
QStringList FilesBelow(const QString& folder) {
    QStringList files;
    // QDir::Hidden also counts dot files, so a leftover temporary file would show up; a folder
    // that does not exist yields an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

// Puts a package holding one file "<name>.txt" into the stand-in server's
// file area, where the server's own addressing says it belongs.
void ServePackage(TDevServerHarness& harness, const TSettings& settings, qint32 key, const char* contentType,
                  bool print, const QByteArray& content) {
    QTemporaryDir work;
    // For key 1201 and "exam", the entry is "exam-1201.txt", which the tests later look for in the
    // unpacked folder.
    const QString entry = QString::fromLatin1(contentType) + u"-%1.txt"_s.arg(key);
    ASSERT_TRUE(WriteBytes(work.filePath(entry), content));
    const QString name =
        print ? GetPrintPackageFileName(key) : GetPackageFileName(key, QString::fromLatin1(contentType));
    // Zipping with the password the client derives from the same settings means a successful
    // unpack shows that both sides agree on it.
    const QString password = GetPackagePassword(settings, QString::fromLatin1(contentType), print);
    ASSERT_TRUE(ZipFiles(work.path(), name, password, false, {entry}));
    const std::string folder = devserver::ContentFolder(key, contentType);
    // An empty folder would mean the server has no address for this key and type.
    ASSERT_FALSE(folder.empty());
    const QString target = QString::fromStdString(harness.server().dataDir()) +
                           u"/files/websvr/contents/common/"_s + QString::fromStdString(folder) + u'/' + name;
    // QFile::copy neither creates folders nor overwrites, so the parent path is made first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(work.filePath(name), target));
}

// Records what a transfer reports.
struct TProgressLog {
    // The size each fileStarted call announced, one entry per file fetched.
    QList<qint64> started;
    // Each (position, total) pair from totalChanged, in the order reported.
    QList<QPair<int, int>> totals;
    // -1 until bytesMoved is first called, so a test can tell "no progress" from "zero bytes".
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    // The callbacks capture this, so the log must outlive every transfer that uses the listener.
    TTransferListener listener() {
        TTransferListener l;
        l.fileStarted = [this](qint64 size) { started << size; };
        l.bytesMoved = [this](qint64 done, qint64 total) {
            lastDone = done;
            lastTotal = total;
        };
        l.totalChanged = [this](int position, int total) { totals << qMakePair(position, total); };
        return l;
    }
};

} // namespace

TEST(DownloadBatch, ExamsFetchThePassageFirstAndUnpackEachPackage) {
    TDevServerHarness harness;
    TSessionKit kit(harness.settings());
    ServePackage(harness, kit.settings, 55, "examtext", false, "passage 55");
    ServePackage(harness, kit.settings, 1201, "exam", false, "exam 1201");
    ServePackage(harness, kit.settings, 1202, "exam", false, "exam 1202");

    // Exam 1201 has passage 55 and exam 1202 has none, so the batch plans three steps, and the
    // passage comes first.
    TDownloadList items{Exam(1201, 55), Exam(1202, 0)};
    TDownloadBatch batch(TFileType::alExam, items, false, kit.settings.serverUrl, kit.layout, kit.settings);
    EXPECT_EQ(batch.title(), "문제 파일을 다운로드 중 입니다.");
    EXPECT_EQ(batch.total(), 3);
    QStringList urls;
    for (const TDownloadStep& step : batch.steps()) {
        // Cutting off the server URL leaves paths whose folders come from the key. Exam 1201 sits
        // in d6-000/d4-00/d2-12, and passage 55 sits in the examtext tree with a "-text" suffix.
        urls << step.url.mid(kit.settings.serverUrl.size());
    }
    EXPECT_EQ(urls, (QStringList{"/websvr/contents/common/examtext/d4-00/d2-00/etk-55/55-text.zip",
                                 "/websvr/contents/common/exam/d6-000/d4-00/d2-12/ek-1201/1201-exam.zip",
                                 "/websvr/contents/common/exam/d6-000/d4-00/d2-12/ek-1202/1202-exam.zip"}));

    TProgressLog log;
    ASSERT_TRUE(batch.Run(kit.api.httpOptions(), log.listener())) << batch.detailText().toStdString();
    // One pair is logged per finished step, numbered from 1, so the failing batch in the next test
    // logs only {1, 3}.
    EXPECT_EQ(log.totals, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    ASSERT_EQ(log.started.size(), 3);
    EXPECT_GT(log.started[0], 0); // the size the HEAD request announced
    // The final bytesMoved call reports the whole third file, as large as its HEAD announced.
    EXPECT_EQ(log.lastDone, log.started[2]);

    // Each package was unpacked in its folder and then deleted.
    const QString passageFolder = kit.layout.GetLocalContentFolder(55, u"examtext"_s);
    EXPECT_EQ(FilesBelow(passageFolder), QStringList{"examtext-55.txt"});
    EXPECT_EQ(ReadBytes(passageFolder + u"/examtext-55.txt"_s), "passage 55");
    EXPECT_EQ(FilesBelow(kit.layout.GetLocalContentFolder(1201, u"exam"_s)), QStringList{"exam-1201.txt"});
    EXPECT_EQ(FilesBelow(kit.layout.GetLocalContentFolder(1202, u"exam"_s)), QStringList{"exam-1202.txt"});
}

TEST(DownloadBatch, StopsAtTheFirstMissingFileAndKeepsWhatArrived) {
    TDevServerHarness harness;
    TSessionKit kit(harness.settings());
    ServePackage(harness, kit.settings, 301, "exam", false, "first");
    ServePackage(harness, kit.settings, 303, "exam", false, "third");

    // Exam 302 is not served, so the second step fails with a 404, and exam 303 is never
    // requested.
    TDownloadList items{Exam(301, 0), Exam(302, 0), Exam(303, 0)};
    TDownloadBatch batch(TFileType::alExam, items, false, kit.settings.serverUrl, kit.layout, kit.settings);
    TProgressLog log;
    EXPECT_FALSE(batch.Run(kit.api.httpOptions(), log.listener()));
    // errorText is the failing step's not-found text, while detailText keeps the protocol error
    // for diagnosis.
    EXPECT_EQ(batch.errorText(), "302 문항은 없는 문항입니다.");
    EXPECT_TRUE(batch.detailText().startsWith("Indy raised a protocol error!\r\nHTTP status code: 404\r\n"))
        << batch.detailText().toStdString();
    // Only the first step finished, and its package stays unpacked in place.
    EXPECT_EQ(batch.completed(), 1);
    EXPECT_EQ(log.totals, (QList<QPair<int, int>>{{1, 3}}));

    EXPECT_EQ(FilesBelow(kit.layout.GetLocalContentFolder(301, u"exam"_s)), QStringList{"exam-301.txt"});
    // Nothing of the missing file, and the third one was never asked for.
    EXPECT_EQ(FilesBelow(kit.layout.GetLocalContentFolder(302, u"exam"_s)), QStringList{});
    EXPECT_EQ(FilesBelow(kit.layout.GetLocalContentFolder(303, u"exam"_s)), QStringList{});
}

TEST(DownloadBatch, PlansEachKind) {
    QTemporaryDir temp;
    const QString base = u"https://content.test"_s;
    // Only the plan is checked here, so the base address points at nothing and no request is made.
    const TSettings settings = TestSettings(temp.path(), base);
    TUserInfo user;
    user.school_key = 1;
    // School key 1 and user key 65 become the last two folders above every local package path.
    user.user_key = 65;
    const TFolderLayout layout(settings.dataFolder, settings.installFolder, user);
    const QString lecturePath = temp.filePath(u"lectures/B000000042.ryx"_s);
    const QString programPath = temp.filePath(u"programs/tool.zip"_s);

    TConceptInfo conceptInfo;
    conceptInfo.concept_key = 7;
    TLectureDownInfo lecture;
    lecture.lecture_key = 42;
    lecture.content_type = u"exam"_s;
    lecture.download_path = lecturePath;

    struct Case {
        const char* name;
        TFileType kind;
        TDownloadList items;
        bool print;
        QString title;
        int total;
        // Per step: URL below the base, local path, password, failure text.
        QList<QStringList> steps;
    };
    const QString user65 = settings.dataFolder + u"/quillfen/numira/1/65/"_s;
    // total need not equal the number of steps: the passage-only plan reports 3 with one step, the
    // lecture plan reports 2, and an item of another kind adds no step.
    const QList<Case> cases = {
        {"print packages of an exam and its passage",
         TFileType::alExam,
         {Exam(9, 1234567)},
         true,
         "문제 파일을 다운로드 중 입니다.",
         2,
         {{"/websvr/contents/common/examtext/d4-123/d2-45/etk-1234567/1234567-print.zip",
           user65 + "examtext/d4-123/d2-45/etk-1234567/1234567-print.zip", "brolquame_##38",
           "9 문항은 없는 문항입니다."},
          {"/websvr/contents/common/exam/d6-000/d4-00/d2-00/ek-9/9-print.zip",
           user65 + "exam/d6-000/d4-00/d2-00/ek-9/9-print.zip", "vindoseka_##52",
           "9 문항은 없는 문항입니다."}}},
        {"passages only, items without one fetch nothing",
         TFileType::alExamText,
         {Exam(9, 0), Exam(10, 55)},
         false,
         "지문 파일을 다운로드 중 입니다.",
         3,
         {{"/websvr/contents/common/examtext/d4-00/d2-00/etk-55/55-text.zip",
           user65 + "examtext/d4-00/d2-00/etk-55/55-text.zip", "plumark_##61",
           "55 지문은 없는 지문입니다."}}},
        {"concept source package",
         TFileType::alConcept,
         {conceptInfo},
         false,
         "개념 설명 파일을 다운로드 중 입니다.",
         1,
         {{"/websvr/contents/common/concept/d6-000/d4-00/d2-00/ck-7/7-concept.zip",
           user65 + "concept/d6-000/d4-00/d2-00/ck-7/7-concept.zip", "stribelony_##85",
           "7 개념은 없는 개념입니다."}}},
        {"concept print package has no password",
         TFileType::alConcept,
         {conceptInfo},
         true,
         "개념 설명 파일을 다운로드 중 입니다.",
         1,
         {{"/websvr/contents/common/concept/d6-000/d4-00/d2-00/ck-7/7-print.zip",
           user65 + "concept/d6-000/d4-00/d2-00/ck-7/7-print.zip", "", "7 개념은 없는 개념입니다."}}},
        {"lecture file into the item's path",
         TFileType::alLecture,
         {lecture},
         false,
         "강의 파일을 다운로드 중 입니다.",
         2,
         {{"/websvr/contents/common/lecture/d6-000/d4-00/d2-00/lk-42/42-exam.ryx", lecturePath, "",
           "42 강의는 없는 강의입니다."}}},
        {"program file",
         TFileType::alFile,
         {TDownloadFile{base + "/websvr/application/tool.zip", programPath}},
         false,
         "프로그램 파일을 다운로드 중 입니다.",
         1,
         {{"/websvr/application/tool.zip", programPath, "", "tool.zip 파일은 없는 파일입니다."}}},
        {"an item of another kind is passed over",
         TFileType::alConcept,
         {Exam(9, 0)},
         false,
         "개념 설명 파일을 다운로드 중 입니다.",
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Planning happens in the constructor; steps and total can be read before Run.
        const TDownloadBatch batch(c.kind, c.items, c.print, base, layout, settings);
        EXPECT_EQ(batch.title(), c.title);
        EXPECT_EQ(batch.total(), c.total);
        QList<QStringList> steps;
        for (const TDownloadStep& step : batch.steps()) {
            steps << QStringList{step.url.mid(base.size()), step.localPath, step.password, step.failureText};
            // Every kind but lectures is unpacked after download, and a lecture file stays as
            // fetched at the item's download_path.
            EXPECT_EQ(step.unpack, c.kind != TFileType::alLecture);
        }
        EXPECT_EQ(steps, c.steps);
    }
}

TEST(FetchFile, HeadAnnouncesTheSizeThenGetStreamsIntoPlace) {
    const QByteArray content(300000, 'x');
    TScriptedServer server([&content](const TScriptedServer::Request& request) {
        if (request.method == "HEAD") {
            // The HEAD reply gives the size without a body, and the client then holds the GET to
            // that length.
            return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\nConnection: close\r\n\r\n");
        }
        return TScriptedServer::Response(200, "OK", content, "application/zip");
    });
    QTemporaryDir temp;
    // The a/b folders do not exist yet, so FetchFile has to create the target's parents.
    const QString target = temp.filePath(u"a/b/file.zip"_s);
    TProgressLog log;
    const TFetchResult result =
        FetchFile(server.url() + u"/f.zip"_s, target, THttpOptions{{}, 5, 5}, log.listener());
    ASSERT_TRUE(result.ok) << result.errorText.toStdString();
    EXPECT_EQ(result.bytes, content.size());
    EXPECT_EQ(ReadBytes(target), content);
    // fileStarted gets the HEAD size once, and the last bytesMoved reports 300000 of 300000.
    EXPECT_EQ(log.started, QList<qint64>{300000});
    EXPECT_EQ(log.lastDone, 300000);
    EXPECT_EQ(log.lastTotal, 300000);
    const QList<TScriptedServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, "/f.zip");
    // The recorded headers are keyed in lower case, and the client sends a fixed user-agent text.
    EXPECT_EQ(requests[1].headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
}

TEST(FetchFile, AFailedDownloadLeavesThePreviousFileAndNoPartialOne) {
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n";
    struct Case {
        const char* name;
        QByteArray get; // the GET reply; empty: nothing listens
        QString errorStart;
        int status;
    };
    // A 500 on GET gives the protocol error text and status 500. A body cut off at 400 of 1000
    // bytes, and an unreachable server, each give status 0 with their own message.
    const QList<Case> cases = {
        {"error status", TScriptedServer::Response(500, "Internal Server Error", "oops"),
         "Indy raised a protocol error!\r\nHTTP status code: 500\r\nError messageInternal Server Error", 500},
        {"connection lost midway",
         "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + QByteArray(400, 'n'),
         "파일 전송 중 오류가 발생했습니다.", 0},
        {"no server", {}, "서버에 연결할 수 없습니다.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer server(
            [&](const TScriptedServer::Request& request) { return request.method == "HEAD" ? head : c.get; });
        // With no GET reply scripted, the request goes to ClosedUrl instead of the scripted
        // server.
        const QString base = c.get.isEmpty() ? ClosedUrl() : server.url();
        QTemporaryDir temp;
        const QString target = temp.filePath(u"file.zip"_s);
        ASSERT_TRUE(WriteBytes(target, "previous"));
        const TFetchResult result =
            FetchFile(base + u"/file.zip"_s, target, THttpOptions{{}, 5, 5}, {}, false);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.errorText.startsWith(c.errorStart)) << result.errorText.toStdString();
        EXPECT_EQ(result.status, c.status);
        // The target held "previous" before, and after the failure it is unchanged, with no
        // partial or temporary file beside it.
        EXPECT_EQ(FilesBelow(temp.path()), QStringList{"file.zip"});
        EXPECT_EQ(ReadBytes(target), "previous");
    }
}

TEST(FetchFile, ABodyOfAnotherSizeThanAnnouncedKeepsThePreviousFile) {
    struct Case {
        const char* name;
        QByteArray head; // the HEAD reply
        QByteArray get;  // the GET reply; the connection closes after it
    };
    const QByteArray head1000 = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n";
    // In each case the bytes received differ from the HEAD's 1000: 400 or 1200 with no
    // Content-Length, or a declared 800. The fetch must be refused even though the GET itself ends
    // with status 200.
    const QList<Case> cases = {
        {"no Content-Length, closed early", head1000,
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(400, 'n')},
        {"no Content-Length, longer than announced", head1000,
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(1200, 'n')},
        {"a Content-Length that is not the HEAD's", head1000,
         "HTTP/1.1 200 OK\r\nContent-Length: 800\r\nConnection: close\r\n\r\n" + QByteArray(800, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer server([&](const TScriptedServer::Request& request) {
            return request.method == "HEAD" ? c.head : c.get;
        });
        QTemporaryDir temp;
        const QString target = temp.filePath(u"file.zip"_s);
        ASSERT_TRUE(WriteBytes(target, "previous"));
        const TFetchResult result = FetchFile(server.url() + u"/file.zip"_s, target, THttpOptions{{}, 5, 5});
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.errorText.startsWith(u"받은 파일의 크기가 서버가 알린 크기와 다릅니다"_s))
            << result.errorText.toStdString();
        EXPECT_EQ(FilesBelow(temp.path()), QStringList{"file.zip"});
        EXPECT_EQ(ReadBytes(target), "previous");
    }
}

TEST(DownloadBatch, APackageThatArrivesButCannotBeUnpackedSaysWhy) {
    QTemporaryDir work;
    const TSettings defaults = TestSettings(work.path(), {});
    // A real package locked with another password, and bytes that are no
    // package at all.
    const QString entry = u"exam-1201.txt"_s;
    ASSERT_TRUE(WriteBytes(work.filePath(entry), "exam 1201"));
    // The package is zipped with a password the client will not derive, so the download succeeds
    // but unpacking fails.
    ASSERT_TRUE(ZipFiles(work.path(), u"locked.zip"_s, u"not-the-password"_s, false, {entry}));
    struct Case {
        const char* name;
        QByteArray package;
    };
    const QList<Case> cases = {
        {"another password", ReadBytes(work.filePath(u"locked.zip"_s))},
        {"not an archive", "this is not a zip archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer server(
            TScriptedServer::Always(TScriptedServer::Response(200, "OK", c.package, "application/zip")));
        QTemporaryDir temp;
        // The server answers every request with the package, so only the unpack step can fail.
        TSessionKit kit(TestSettings(temp.path(), server.url()));
        TDownloadBatch batch(TFileType::alExam, {Exam(1201, 0)}, false, kit.settings.serverUrl, kit.layout,
                             kit.settings);
        EXPECT_FALSE(batch.Run(kit.api.httpOptions(), {}));
        // Not "1201 문항은 없는 문항입니다.": the file was there.
        EXPECT_FALSE(batch.errorText().contains(u"없는 문항"_s)) << batch.errorText().toStdString();
        EXPECT_TRUE(batch.errorText().contains(u"압축"_s)) << batch.errorText().toStdString();
        // For an unpack failure, errorText and detailText are the same text, and no step counts as
        // completed.
        EXPECT_EQ(batch.errorText(), batch.detailText());
        EXPECT_EQ(batch.completed(), 0);
    }
}

TEST(DownloadBatch, ThePackageSizeLimitComesFromTheSettings) {
    // A package that unpacks to 1.5 MB, well within 100 times its own size.
    QTemporaryDir work;
    const QString entry = u"exam-1202.dat"_s;
    // Random bytes barely compress, so the zip stays near 1.5 MB, and only the megabyte limit
    // decides the outcome.
    ASSERT_TRUE(WriteBytes(work.filePath(entry), RandomBytes(1536 * 1024)));
    const TSettings defaults = TestSettings(work.path(), {});
    ASSERT_TRUE(ZipFiles(work.path(), u"big.zip"_s, GetPackagePassword(defaults, u"exam"_s, false), false, {entry}));
    const QByteArray package = ReadBytes(work.filePath(u"big.zip"_s));
    // With a 1 MB limit the 1.5 MB content is refused, and with 2 MB it is accepted; Run's result
    // must match.
    for (const int limitMb : {1, 2}) {
        SCOPED_TRACE(limitMb);
        TScriptedServer server(TScriptedServer::Always(TScriptedServer::Response(200, "OK", package, "application/zip")));
        QTemporaryDir temp;
        TSettings settings = TestSettings(temp.path(), server.url());
        settings.maxUnpackedMegabytes = limitMb;
        TSessionKit kit(settings);
        TDownloadBatch batch(TFileType::alExam, {Exam(1202, 0)}, false, kit.settings.serverUrl, kit.layout,
                             kit.settings);
        EXPECT_EQ(batch.Run(kit.api.httpOptions(), {}), limitMb == 2) << batch.errorText().toStdString();
    }
}

// A 404 on HEAD ends the fetch: no GET is sent, no file is created, and the error text equals
// ProtocolErrorText for that status.
TEST(FetchFile, AnErrorStatusOnTheHeadRequestFetchesNothing) {
    TScriptedServer server(TScriptedServer::Always(TScriptedServer::Response(404, "Not Found", "")));
    QTemporaryDir temp;
    const TFetchResult result =
        FetchFile(server.url() + u"/x.zip"_s, temp.filePath(u"x.zip"_s), THttpOptions{{}, 5, 5});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, 404);
    EXPECT_EQ(result.errorText, ProtocolErrorText(404, u"Not Found"_s));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "HEAD");
    EXPECT_EQ(FilesBelow(temp.path()), QStringList{});
}

TEST(LectureBackground, FetchesTheZoomPreviewAndReportsFailures) {
    struct Case {
        const char* name;
        QByteArray reply; // empty: nothing listens
        bool fetched;
        QStringList messages;
    };
    // A 404 counts as "no preview" and shows no message. Any other status, or a failed connection,
    // leaves one message. Every failure keeps the old picture and returns an empty path.
    const QList<Case> cases = {
        {"found", TScriptedServer::Response(200, "OK", "PNG bytes", "image/png"), true, {}},
        {"missing preview is passed over", TScriptedServer::Response(404, "Not Found", "no"), false, {}},
        {"other error status",
         TScriptedServer::Response(503, "Service Unavailable", "busy"),
         false,
         {ProtocolErrorText(503, u"Service Unavailable"_s)}},
        {"no server", {}, false, {u"서버에 연결할 수 없습니다. 네트워크 연결을 확인하세요."_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer server(TScriptedServer::Always(c.reply));
        QTemporaryDir temp;
        const QString base = c.reply.isEmpty() ? ClosedUrl() : server.url();
        TSessionKit kit(TestSettings(temp.path(), base));
        const QString picture = kit.layout.GetLectureBackgroundPath();
        ASSERT_TRUE(WriteBytes(picture, "old picture"));

        // For key 1234567 and type exam, the expected path below lies in d6-001/d4-23/d2-45, with
        // a file name built from the key, the type, "zoom" and the last argument.
        const QString result = FetchLectureBackground(kit.session, 1234567, u"exam"_s, u"obj"_s);
        EXPECT_EQ(result, c.fetched ? picture : QString());
        EXPECT_EQ(ReadBytes(picture), c.fetched ? QByteArray("PNG bytes") : QByteArray("old picture"));
        EXPECT_EQ(kit.prompter.messages, c.messages);
        if (!c.reply.isEmpty()) {
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_EQ(server.requests()[0].method, "GET");
            EXPECT_EQ(server.requests()[0].path,
                      "/websvr/contents/common/exam/d6-001/d4-23/d2-45/ek-1234567/1234567-examzoom-obj.png");
        }
    }
}

TEST(DownloadBatch, TheDemoPackagesOfEveryKindOpenWithTheirPasswords) {
    TDevServerHarness harness;
    TSessionKit kit(harness.settings());
    TConceptInfo concept_;
    concept_.concept_key = devserver::kDemoFirstConceptKey;
    TExamInfo exam;
    exam.exam_key = devserver::kDemoFirstExamKey;
    // Any exam whose passage key is above zero serves the passage case; its keys come from the
    // server's own database.
    const auto passage = harness.server().db().Query("SELECT exam_key, examtext_key FROM exams WHERE examtext_key > 0 LIMIT 1");
    ASSERT_EQ(passage.size(), 1u);
    TExamInfo withPassage;
    withPassage.exam_key = static_cast<qint32>(devserver::AsInt(passage[0][0]));
    withPassage.examtext_key = static_cast<qint32>(devserver::AsInt(passage[0][1]));
    struct Case {
        TFileType kind;
        TDownloadList items;
        bool print;
        QString folder;  // a folder the packages unpack into
    } cases[] = {
        {TFileType::alConcept, {concept_}, false, kit.layout.GetLocalContentFolder(concept_.concept_key, u"concept"_s)},
        {TFileType::alConcept, {concept_}, true, kit.layout.GetLocalContentFolder(concept_.concept_key, u"concept"_s)},
        {TFileType::alExam, {exam}, false, kit.layout.GetLocalContentFolder(exam.exam_key, u"exam"_s)},
        {TFileType::alExam, {withPassage}, true, kit.layout.GetLocalContentFolder(withPassage.examtext_key, u"examtext"_s)},
    };
    // For the print exam row, only the passage folder is checked, since its key is the one taken
    // from the database.
    for (const Case& c : cases) {
        TDownloadBatch batch(c.kind, c.items, c.print, kit.settings.serverUrl, kit.layout, kit.settings);
        EXPECT_TRUE(batch.Run(kit.api.httpOptions(), {})) << batch.detailText().toStdString();
        const QStringList files = FilesBelow(c.folder);
        EXPECT_FALSE(files.isEmpty()) << c.folder.toStdString();
        for (const QString& file : files) {
            EXPECT_FALSE(file.endsWith(".zip")) << file.toStdString();  // unpacked, then deleted
        }
    }
}

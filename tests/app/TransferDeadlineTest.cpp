// Every transfer the program makes, against a server that trickles its
// answer: the windows keep running (a timer of the window's thread keeps
// firing), the transfer ends by its deadline, and the user is told.

#include "DevServerHarness.h"
#include "RecordingPrompter.h"
#include "ScriptedServer.h"
#include "SessionKit.h"
#include "app/AppContext.h"
#include "net/LectureBackground.h"
#include "net/dialogs/TransferDialogs.h"
#include "screens/common/PictureFetcher.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Announces a large body and sends one byte of it every 200 ms; a HEAD
// request gets the announcement only.
void Trickle(const TScriptedServer::Request& request, TScriptedServer::Reply& reply) {
    // At one byte per 200 ms the announced 100000 bytes would take about 20000 s. A HEAD request
    // stops after the head, so a size probe succeeds, and the loop ends once Send or Pause fails.
    const QByteArray head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 100000\r\n\r\n";
    if (!reply.Send(head) || request.method == "HEAD") {
        return;
    }
    while (reply.Send("x") && reply.Pause(200ms)) {
    }
}

// The same 2 s serves as both the call deadline and the transfer deadline.
constexpr int kDeadline = 2;
// The fragment every deadline message is checked to contain.
const QString kLate = u"제시간에"_s;

} // namespace

TEST(TransferDeadlines, ATricklingServerEndsEveryKindOfTransferByItsDeadline) {
    TScriptedServer server{TScriptedServer::StreamScript(Trickle)};
    QTemporaryDir files;
    ASSERT_TRUE(WriteBytes(files.filePath(u"1.dat"_s), "description"));

    struct Case {
        const char* name;
        // Runs the transfer; returns what the user was told besides the
        // prompter (a picture's failure is shown on its card).
        std::function<QString(TAppContext&)> run;
        // The texts the prompter showed, each checked to contain kLate
        // except those given whole.
        int messagesWithDeadline;
        QStringList otherMessages;
    };
    const Case cases[] = {
        {"package",
         [](TAppContext& app) {
             // A package download of exam 9 must report failure.
             EXPECT_FALSE(DownloadFiles(app.session, TFileType::alExam, {Exam(9, 0)}, false));
             return QString();
         },
         1,
         {}},
        {"upload",
         [&](TAppContext& app) {
             TPostResult result;
             UploadFiles(app.session, TFileType::alExam, QJsonObject{{u"exam_key"_s, 9}},
                         {files.filePath(u"1.dat"_s)}, result, u"/upload.json"_s);
             EXPECT_FALSE(result.ret);
             return QString();
         },
         1,
         {QString::fromUtf8(kEmptyReplyText)}},
        {"lecture background",
         [](TAppContext& app) {
             EXPECT_TRUE(FetchLectureBackground(app.session, 9, u"exam"_s, u"obj"_s).isEmpty());
             return QString();
         },
         1,
         {}},
        {"picture",
         [&](TAppContext& app) {
             // The picture fetcher reports through pictureReady's errorText rather than the
             // prompter, hence a messagesWithDeadline of 0 and a card text checked for kLate.
             TPictureFetcher fetcher(app.api.httpOptions(), 1);
             QString failure;
             bool answered = false;
             QObject::connect(&fetcher, &TPictureFetcher::pictureReady, &fetcher,
                              [&](const TPictureResult& result) {
                                  answered = true;
                                  failure = result.errorText;
                              });
             fetcher.Request(server.url() + u"/pic/9.png"_s);
             EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
             return failure;
         },
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        TSettings settings = TestSettings(temp.path(), server.url());
        settings.callDeadlineSeconds = kDeadline;
        settings.transferDeadlineSeconds = kDeadline;
        TRecordingPrompter prompter;
        TUserInfo user;
        TAppContext app(settings, prompter, user);

        // A free window thread gives about 40 ticks of 50 ms in 2 s; at least 10 must arrive while
        // the transfer runs on the same thread.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        QElapsedTimer clock;
        clock.start();
        const QString shownOnCard = c.run(app);
        const qint64 took = clock.elapsed();
        timer.stop();

        // The lower bound, 1500 ms, shows the transfer lasted up to its deadline instead of
        // failing at once.
        EXPECT_GE(took, kDeadline * 1000 - 500);
        EXPECT_LT(took, 20000);  // ended by the deadline, not by the body's hours
        EXPECT_GE(ticks, 10);    // the window's thread went on all along
        if (c.messagesWithDeadline == 0) {
            EXPECT_TRUE(shownOnCard.contains(kLate)) << shownOnCard.toStdString();
            EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
            continue;
        }
        // Deadline messages come first, each containing kLate, and the case's other messages must
        // follow exactly.
        ASSERT_EQ(prompter.messages.size(), c.messagesWithDeadline + c.otherMessages.size())
            << prompter.messages.join('|').toStdString();
        for (int i = 0; i < c.messagesWithDeadline; ++i) {
            EXPECT_TRUE(prompter.messages[i].contains(kLate)) << prompter.messages[i].toStdString();
        }
        EXPECT_EQ(prompter.messages.mid(c.messagesWithDeadline), c.otherMessages);
    }
}

TEST(TransferDeadlines, ADownloadCutShortIsNotCalledAMissingExam) {
    struct Case {
        const char* name;
        TScriptedServer::Script get;
        QString shown;  // the start of the text the user sees
    };
    // The head announces 1000 bytes, while "cut short" sends only 400 before closing the
    // connection.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n";
    const Case cases[] = {
        {"cut short",
         [&](const TScriptedServer::Request&) { return head + QByteArray(400, 'n'); },
         u"9 문항의 파일을 받지 못했습니다.\r\n"_s},
        {"server error",
         [](const TScriptedServer::Request&) { return TScriptedServer::Response(500, "Internal Server Error", ""); },
         u"9 문항의 파일을 받지 못했습니다.\r\nIndy raised a protocol error!\r\nHTTP status code: 500"_s},
        {"missing", [](const TScriptedServer::Request&) { return TScriptedServer::Response(404, "Not Found", ""); },
         u"9 문항은 없는 문항입니다."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer server([&](const TScriptedServer::Request& request) {
            // A HEAD request gets the 1000-byte head unless the case's GET reply is a 404. The
            // "server error" case therefore probes fine and fails only on GET, while "missing"
            // gets its 404 for both.
            return request.method == "HEAD" && !c.get(request).startsWith("HTTP/1.1 404") ? head : c.get(request);
        });
        QTemporaryDir temp;
        TRecordingPrompter prompter;
        TUserInfo user;
        TAppContext app(TestSettings(temp.path(), server.url()), prompter, user);
        // Only the 404 case may call exam 9 missing; a body cut short or a 500 must be reported as
        // files not received.
        EXPECT_FALSE(DownloadFiles(app.session, TFileType::alExam, {Exam(9, 0)}, false));
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_TRUE(prompter.messages[0].startsWith(c.shown)) << prompter.messages[0].toStdString();
    }
}

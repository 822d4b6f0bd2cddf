/*
 * Tests how ApiClient runs a call. PostRequest carries out the HTTP exchange away from the calling
 * thread, while the installed ICallWaiter's Wait receives a TCallInProgress it can poll with
 * isFinished, stop with Cancel, or block on with WaitFinished. The cases cover cancelling, the
 * call deadline against a server that trickles bytes, nested calls made during a wait, reply size
 * limits enforced while reading, PerformHttp's buffer growth, and TQuietCalls collecting messages
 * in place of the prompter. TScriptedServer scripts each answer, and the results of Reply::Pause
 * and Reply::Send end the scripts' loops.
 */
#include "SessionKit.h"
#include "DevServerHarness.h"
#include "RecordingPrompter.h"
#include "ScriptedServer.h"
#include "model/JsonRead.h"
#include "net/ApiClient.h"
#include "platform/SafeFile.h"
#include "store/FileUtils.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A client pointed at one server, with its own waiter.
struct TCallKit : TClientKit {
    using TClientKit::TClientKit;

    // The trailing true selects JSON reading of the reply, and the result is returned by value for
    // the test to inspect.
    TPostResult Post(const QString& path, const QString& params = u"a=1"_s) {
        TPostResult result;
        api.PostRequest(settings.serverUrl + path, params, u"form"_s, result, true);
        return result;
    }
};

// A waiter that runs a step of its own while the exchange runs, then waits.
class TStepWaiter : public ICallWaiter {
public:
    explicit TStepWaiter(std::function<void(TCallInProgress&)> step) : m_step(std::move(step)) {}
    // WaitFinished runs after the step, so Wait returns only once the exchange has ended, even
    // when the step merely cancels and returns.
    void Wait(TCallInProgress& call) override {
        ++waits;
        m_step(call);
        call.WaitFinished();
    }
    int waits = 0;

private:
    std::function<void(TCallInProgress&)> m_step;
};

const QByteArray kOk = TScriptedServer::Response(200, "OK", R"({"code":"OK","value":{"n":1}})");

// A server that answers after a pause.
TScriptedServer::StreamScript AnswerAfter(std::chrono::milliseconds pause, QByteArray answer = kOk) {
    // The answer is sent only when Pause returns true, so a script whose pause is cut short sends
    // nothing.
    return [pause, answer](const TScriptedServer::Request&, TScriptedServer::Reply& reply) {
        if (reply.Pause(pause)) {
            reply.Send(answer);
        }
    };
}

} // namespace

TEST(ApiCall, TheExchangeRunsWhileTheCallingThreadWaits) {
    TScriptedServer server(AnswerAfter(300ms));
    TCallKit kit(server.url());
    // The waiter keeps working on the calling thread while the reply is
    // on its way: the exchange does not run there.
    int turns = 0;
    // With a 300 ms pause and 5 ms sleeps, the loop turns about 60 times. Requiring at least 20
    // turns shows that the waiter ran while the reply was pending.
    TStepWaiter waiter([&](TCallInProgress& call) {
        while (!call.isFinished()) {
            ++turns;
            std::this_thread::sleep_for(5ms);
        }
    });
    kit.api.SetWaiter(&waiter);
    const TPostResult result = kit.Post(u"/slow.json"_s);
    EXPECT_TRUE(result.ret);
    EXPECT_EQ(waiter.waits, 1);
    EXPECT_GE(turns, 20);
    EXPECT_FALSE(kit.api.isCalling());
    EXPECT_TRUE(kit.prompter.messages.isEmpty()) << kit.prompter.messages.join('|').toStdString();
}

TEST(ApiCall, ACancelledCallFailsAtOnceWithOneMessage) {
    TScriptedServer server(AnswerAfter(10s));
    TCallKit kit(server.url());
    // The log is seeded so that the check at the end can show a cancelled call leaves the previous
    // reply in place.
    WriteFileAtomically(kit.layout.GetReplyLogPath(), "previous\n");
    // The call is cancelled after 200 ms of a 10 s pause, so a result under 1500 ms means the
    // cancel ended it without waiting for the server.
    TStepWaiter waiter([](TCallInProgress& call) {
        std::this_thread::sleep_for(200ms);
        call.Cancel();
    });
    kit.api.SetWaiter(&waiter);
    QElapsedTimer timer;
    timer.start();
    const TPostResult result = kit.Post(u"/never.json"_s);
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_FALSE(result.ret);
    EXPECT_FALSE(result.json.has_value());
    // Only the cancel message: not the empty-reply one as well.
    EXPECT_EQ(kit.prompter.messages, QStringList{QString::fromUtf8(kCallCancelledText)});
    EXPECT_EQ(ReadFirstLine(kit.layout.GetReplyLogPath()), "previous");

    // The client is ready for the next call.
    kit.api.SetWaiter(nullptr);
    // A new server and no waiter: the same client must complete a call normally after the cancel.
    TScriptedServer quick(TScriptedServer::Always(kOk));
    TPostResult next;
    kit.api.PostRequest(quick.url() + u"/next.json"_s, u"a=1"_s, u"form"_s, next, true);
    EXPECT_TRUE(next.ret);
}

TEST(ApiCall, ATricklingServerIsGivenUpAtTheCallDeadline) {
    // One byte every 200 ms keeps the stall time-out from ever firing; the
    // server gives up by itself after four seconds.
    TScriptedServer server([](const TScriptedServer::Request&, TScriptedServer::Reply& reply) {
        // The headers promise 1000 bytes but only "{" follows, then a space every 200 ms for up to
        // 20 rounds, about four seconds.
        reply.Send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{");
        for (int i = 0; i < 20 && reply.Pause(200ms) && reply.Send(" "); ++i) {
        }
    });
    TCallKit kit(server.url());
    // The stall time-out of 3 s is far longer than the 200 ms gaps, so only the 1 s deadline can
    // end the call. That is why the elapsed time must fall between 950 and 2500 ms.
    kit.settings.stallTimeoutSeconds = 3;
    kit.settings.callDeadlineSeconds = 1;
    QElapsedTimer timer;
    timer.start();
    const TPostResult result = kit.Post(u"/trickle.json"_s);
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_GE(timer.elapsed(), 950);
    EXPECT_FALSE(result.ret);
    EXPECT_FALSE(result.json.has_value());
    EXPECT_EQ(kit.prompter.messages, QStringList{CallDeadlineText(1)});
}

TEST(ApiCall, ASecondCallFromInsideTheWaitIsNotSentAndLeavesTheFirstIntact) {
    TScriptedServer server([](const TScriptedServer::Request& request, TScriptedServer::Reply& reply) {
        // Only the first path is delayed, so the nested calls would have been answered at once had
        // they been sent.
        reply.Pause(request.path == "/first.json" ? 300ms : 0ms);
        reply.Send(TScriptedServer::Response(200, "OK",
                                             R"({"code":"OK","value":{"path":")" + request.path + "\"}}"));
    });
    TCallKit kit(server.url());
    TPostResult second;
    QString nested;
    // The step runs inside the first call's wait, while isCalling is still true.
    TStepWaiter waiter([&](TCallInProgress&) {
        // What a timer firing during the wait would do.
        EXPECT_TRUE(kit.api.isCalling());
        kit.api.PostRequest(server.url() + u"/second.json"_s, u"b=2"_s, u"form"_s, second, true);
        nested = kit.api.GetRequest(server.url() + u"/third"_s);
    });
    kit.api.SetWaiter(&waiter);
    const TPostResult first = kit.Post(u"/first.json"_s);

    ASSERT_TRUE(first.ret);
    EXPECT_EQ(JsonText(first.value(), "path"), "/first.json");
    EXPECT_FALSE(second.ret);
    EXPECT_FALSE(second.json.has_value());
    // A nested GetRequest yields empty text, and the nested PostRequest fails without JSON.
    EXPECT_EQ(nested, "");
    EXPECT_EQ(waiter.waits, 1);
    // Neither was sent, and neither told the user anything.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path, "/first.json");
    EXPECT_TRUE(kit.prompter.messages.isEmpty()) << kit.prompter.messages.join('|').toStdString();
    // The reply log holds the first call's reply, untouched by the refused nested calls.
    EXPECT_EQ(ReadFirstLine(kit.layout.GetReplyLogPath()), R"({"code":"OK","value":{"path":"/first.json"}})");
}

TEST(ApiCall, RepliesOverTheLimitFailWithoutBeingRead) {
    // The limit is 1 MiB, and the server offers up to 1024 chunks of 64 KiB, which is 64 MiB.
    constexpr qint64 kLimit = 1024 * 1024;
    const QByteArray chunk(64 * 1024, ' ');
    struct Case {
        const char* name;
        bool announced; // with a Content-Length
    };
    // One case announces the 64 MiB size in Content-Length up front. The other closes the
    // connection, so its size is learnt only while reading.
    for (const Case c : {Case{"announced", true}, Case{"close-delimited", false}}) {
        SCOPED_TRACE(c.name);
        // 64 MiB of reply, offered piece by piece.
        std::atomic<qint64> sent{0};
        TScriptedServer server([&](const TScriptedServer::Request&, TScriptedServer::Reply& reply) {
            reply.Send(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" +
                (c.announced ? "Content-Length: " + QByteArray::number(64 * kLimit) + "\r\n" : QByteArray()) +
                "Connection: close\r\n\r\n{\"code\":\"OK\",\"pad\":\"");
            for (int i = 0; i < 1024 && reply.Send(chunk); ++i) {
            }
            // Records how much the server managed to send, so the test can check the client
            // stopped early.
            sent = reply.sent();
        });
        TCallKit kit(server.url());
        kit.settings.maxReplyBytes = kLimit;
        const TPostResult result = kit.Post(u"/huge.json"_s);
        EXPECT_FALSE(result.ret);
        EXPECT_FALSE(result.json.has_value());
        EXPECT_EQ(kit.prompter.messages,
                  QStringList{u"서버의 응답이 너무 커서(1 MiB 초과) 받지 않았습니다."_s});
        // The client stopped reading: most of the reply was never taken.
        EXPECT_LT(sent.load(), 16 * kLimit);
    }
}

TEST(Transport, AKeptBodyNeverTakesMoreRoomThanTheLimit) {
    constexpr qint64 kLimit = 300000;
    // The body is tried at exactly the limit and one byte over it.
    for (const qint64 size : {kLimit, kLimit + 1}) {
        SCOPED_TRACE(size);
        // Small pieces without a Content-Length: the body's size is learnt
        // only as it grows.
        TScriptedServer server([size](const TScriptedServer::Request&, TScriptedServer::Reply& reply) {
            reply.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            // The body goes out in 1000-byte pieces; for 300001 bytes the last piece is a single
            // byte.
            for (qint64 left = size; left > 0; left -= 1000) {
                reply.Send(QByteArray(static_cast<qsizetype>(std::min<qint64>(left, 1000)), 'x'));
            }
        });
        THttpRequest request;
        request.url = server.url() + u"/body"_s;
        THttpOptions options;
        options.maxBodyBytes = kLimit;
        const THttpResponse response = PerformHttp(request, options);
        if (size <= kLimit) {
            ASSERT_TRUE(response.transported()) << response.errorText.toStdString();
            EXPECT_EQ(response.body.size(), size);
            // The kept buffer's capacity must stay within the limit as well as its size.
            EXPECT_LE(response.body.capacity(), kLimit);
        } else {
            // Over the limit, the response reports TooLarge and keeps no body at all.
            EXPECT_EQ(response.failure, THttpFailure::TooLarge);
            EXPECT_TRUE(response.body.isEmpty());
        }
    }
}

TEST(ApiCall, AQuietScopeKeepsTheMessagesFromTheUserAndEndsWithIt) {
    TScriptedServer garbage(TScriptedServer::Always(TScriptedServer::Response(200, "OK", "<html>oops</html>")));
    TCallKit kit(garbage.url());
    {
        // While quiet exists, messages go to quiet.messages() in order rather than to the
        // prompter.
        TQuietCalls quiet(kit.api);
        EXPECT_FALSE(kit.Post(u"/x.json"_s).ret);
        // The server answers with HTML, which gives the bad-reply message, and then the closed URL
        // gives the empty-reply message.
        kit.settings.serverUrl = ClosedUrl();
        EXPECT_FALSE(kit.Post(u"/x.json"_s).ret);
        EXPECT_TRUE(kit.prompter.messages.isEmpty()) << kit.prompter.messages.join(u'|').toStdString();
        EXPECT_EQ(quiet.messages(), (QStringList{QString::fromUtf8(kBadReplyText), QString::fromUtf8(kEmptyReplyText)}));
    }
    // Afterwards the user is told again.
    EXPECT_FALSE(kit.Post(u"/x.json"_s).ret);
    // Once the scope ends, the prompter receives only this call's message, none of the earlier
    // ones.
    EXPECT_EQ(kit.prompter.messages, QStringList{QString::fromUtf8(kEmptyReplyText)});
}

/*
 * Tests of the HTTP layer under TApiClient and PerformHttp. They cover TLS checked against the CA
 * file named in the settings, and what GetRequest returns for a body, an error status or an
 * unreachable host. They also check that a server that stops answering is given up after the stall
 * timeout, that only http and https URLs are attempted, and how a 304 answer and its validators
 * are read. Each test builds its own server, settings and prompter, so the prompter's messages
 * belong to that test alone.
 */
#include "DevServerHarness.h"
#include "RecordingPrompter.h"
#include "ScriptedServer.h"
#include "net/ApiClient.h"
#include "net/Params.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
// Both scopes of the TLS test call this same path, so the only difference between them is the CA
// file.
const char kLogin[] = "/application/ruzozuvaz_member/user_manage/login/login/login.json";
}

TEST(Transport, TlsIsVerifiedAgainstTheConfiguredCa) {
    TDevServerHarness harness;
    TUserInfo user;
    // The inner call adds userId to an empty list and the outer call adds userPw to that result.
    const QString params = AddStrParam("userPw", "numira-demo", AddStrParam("userId", "mgr", ""));

    {
        // The harness settings name the server's CA file, so the login must succeed without any
        // message to the user.
        const TSettings trusted = harness.settings();
        const TFolderLayout layout(trusted.dataFolder, trusted.installFolder, user);
        TRecordingPrompter prompter;
        TApiClient api(trusted, layout, prompter);
        TPostResult result;
        api.PostRequest(api.Url(kLogin), params, "form", result, true);
        EXPECT_TRUE(result.ret);
        EXPECT_TRUE(prompter.messages.isEmpty());
    }
    {
        // Without the stand-in's CA the certificate is not trusted: the call
        // fails like a lost connection, with a message that says why.
        TSettings untrusted = harness.settings();
        // Clearing caFile is the only change from the trusted scope; GetRequest then returns an
        // empty string, as it does for a closed port.
        untrusted.caFile.clear();
        const TFolderLayout layout(untrusted.dataFolder, untrusted.installFolder, user);
        TRecordingPrompter prompter;
        TApiClient api(untrusted, layout, prompter);
        TPostResult result;
        api.PostRequest(api.Url(kLogin), params, "form", result, true);
        EXPECT_FALSE(result.ret);
        EXPECT_FALSE(result.json.has_value());
        EXPECT_EQ(prompter.messages, QStringList{QString::fromUtf8(kUntrustedServerText)});
        EXPECT_EQ(api.GetRequest(api.Url(kLogin)), "");
    }
}

// On success GetRequest returns the body. On an error status it returns the reason phrase, not the
// body ("Not Found", not "gone"). For an unreachable host it returns an empty string, and it never
// prompts.
TEST(Transport, GetRequest) {
    TScriptedServer ok(TScriptedServer::Always(TScriptedServer::Response(200, "OK", "본문", "text/plain")));
    TScriptedServer missing(TScriptedServer::Always(TScriptedServer::Response(404, "Not Found", "gone")));
    // The status line carries no reason phrase, so the expected "Service Unavailable" can only
    // come from the code 503 itself.
    TScriptedServer bare(TScriptedServer::Always("HTTP/1.1 503\r\nContent-Length: 4\r\n\r\nbusy"));
    QTemporaryDir temp;
    const TSettings settings = TestSettings(temp.path(), ok.url());
    TUserInfo user;
    const TFolderLayout layout(settings.dataFolder, settings.installFolder, user);
    TRecordingPrompter prompter;
    TApiClient api(settings, layout, prompter);
    EXPECT_EQ(api.GetRequest(ok.url() + "/page"), "본문");
    // value(0) yields a default Request when nothing was recorded, so the check fails instead of
    // reading out of range.
    EXPECT_EQ(ok.requests().value(0).method, "GET");
    EXPECT_EQ(api.GetRequest(missing.url() + "/page"), "Not Found");
    // A status line without its phrase still reads as an error status.
    EXPECT_EQ(api.GetRequest(bare.url() + "/page"), "Service Unavailable");
    // ClosedUrl names a port nobody listens on; the result is empty and, as checked below, no
    // message is shown.
    EXPECT_EQ(api.GetRequest(ClosedUrl() + u"/page"_s), "");
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// The handler holds the connection for 3 s and then sends nothing. With a 1 s stall timeout the
// call must give up before the handler returns.
TEST(Transport, AStalledServerIsGivenUp) {
    TScriptedServer silent([](const TScriptedServer::Request&) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return QByteArray();
    });
    QTemporaryDir temp;
    TSettings settings = TestSettings(temp.path(), silent.url());
    settings.stallTimeoutSeconds = 1;
    TUserInfo user;
    const TFolderLayout layout(settings.dataFolder, settings.installFolder, user);
    TRecordingPrompter prompter;
    TApiClient api(settings, layout, prompter);
    QElapsedTimer timer;
    timer.start();
    TPostResult result;
    api.PostRequest(silent.url() + "/slow.json", "a=1", "form", result, true);
    // 2900 ms lies below the handler's 3 s sleep, so passing shows the client's timeout ended the
    // call, not the server closing.
    EXPECT_LT(timer.elapsed(), 2900);
    EXPECT_FALSE(result.ret);
    EXPECT_EQ(prompter.messages, QStringList{QString::fromUtf8(kEmptyReplyText)});
}

// A file: URL is refused without any transfer: transported() is false and no bytes are read.
TEST(Transport, OnlyHttpAndHttpsAreSpoken) {
    THttpRequest request;
    request.url = "file:///etc/passwd";
    const THttpResponse response = PerformHttp(request, THttpOptions{});
    EXPECT_FALSE(response.transported());
    EXPECT_TRUE(response.body.isEmpty());
}

// The server names 5,000,000 bytes while maxBodyBytes is 1000. An empty body whose capacity is at
// most 1000 shows that the named length was neither awaited nor reserved.
TEST(Transport, ANotModifiedAnswerHasNoBodyWhateverLengthItNames) {
    // A 304 may name the length of the body it stands for. That body never
    // comes, and the limit on kept bodies does not apply to it.
    TScriptedServer server(TScriptedServer::Always(
        "HTTP/1.1 304 Not Modified\r\nETag: \"v7\"\r\nLast-Modified: Tue, 05 Mar 2024 10:20:30 GMT\r\n"
        "Content-Length: 5000000\r\nConnection: close\r\n\r\n"));
    const THttpValidators known{"\"v7\"", "Tue, 05 Mar 2024 10:20:30 GMT"};
    THttpRequest request;
    request.url = server.url() + u"/pic.png"_s;
    // ConditionHeaders turns the known validators into If-None-Match and If-Modified-Since; the
    // server side checks both at the end of the test.
    request.headers = known.ConditionHeaders();
    THttpOptions options;
    options.maxBodyBytes = 1000;
    const THttpResponse response = PerformHttp(request, options);
    ASSERT_TRUE(response.transported()) << response.errorText.toStdString();
    EXPECT_TRUE(response.notModified());
    EXPECT_FALSE(response.isErrorStatus());
    EXPECT_TRUE(response.body.isEmpty());
    EXPECT_LE(response.body.capacity(), 1000);
    // Of reads ETag and Last-Modified back from the 304 answer, so they must match what the
    // request sent.
    const THttpValidators answered = THttpValidators::Of(response);
    EXPECT_EQ(answered.etag, known.etag);
    EXPECT_EQ(answered.lastModified, known.lastModified);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].headers.value("if-none-match"), "\"v7\"");
    EXPECT_EQ(server.requests()[0].headers.value("if-modified-since"), "Tue, 05 Mar 2024 10:20:30 GMT");
}

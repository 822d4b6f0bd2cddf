/*
 * Tests how the API client decides on and follows HTTP redirects. RedirectRefusal is checked
 * directly against a table of source and target addresses. The other tests run PostRequest against
 * scripted local servers, then count the requests each server saw and check the result flag and
 * the recording prompter's messages. Together they pin down three rules: a body goes only to the
 * same origin, another host needs the allowed-hosts setting and a body-less request, and a chain
 * stops after five hops.
 */
#include "SessionKit.h"
#include "DevServerHarness.h"
#include "RecordingPrompter.h"
#include "ScriptedServer.h"
#include "model/JsonRead.h"
#include "net/ApiClient.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kOk = TScriptedServer::Response(200, "OK", R"({"code":"OK"})");

// A bare redirect with an empty body and a closed connection, so the client must open a new
// request for the target.
QByteArray Redirect(int status, const QByteArray& location) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: " + location +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A server that answers "/" + "r<n>" with a redirect to "/r<n+1>" up to
// "/r<hops>", which answers OK.
TScriptedServer::Script Chain(int hops) {
    return [hops](const TScriptedServer::Request& request) {
        // The path is "/r<n>", so mid(2) drops the slash and the letter; for "/r0", n is 0.
        const int n = request.path.mid(2).toInt();
        return n < hops ? Redirect(302, "/r" + QByteArray::number(n + 1)) : kOk;
    };
}

using TRedirectKit = TClientKit;

} // namespace

TEST(Redirects, WhereTheyMayLead) {
    const QUrl https(u"https://content.test/api/login.json"_s);
    const QUrl http(u"http://content.test/api/login.json"_s);
    struct Case {
        const char* name;
        QUrl from;
        QString to;
        int status;
        bool body;
        QStringList hosts;
        bool allowed;
    };
    // Same origin means the same scheme, the same host ignoring case, and the same port with the
    // default filled in, so CONTENT.test:443 matches. Another host passes only when listed, a
    // listed port must match exactly, and a body never leaves the origin.
    const Case cases[] = {
        {"same origin", https, u"https://content.test/other.json"_s, 302, true, {}, true},
        {"same origin, default port written", https, u"https://CONTENT.test:443/x"_s, 307, true, {}, true},
        {"body re-posted on the same origin", https, u"https://content.test/x"_s, 308, true, {}, true},
        {"down to http", https, u"http://content.test/x"_s, 302, false, {}, false},
        {"down to http, even to an allowed host",
         https,
         u"http://cdn.test/x"_s,
         302,
         false,
         {u"cdn.test"_s},
         false},
        {"another host", https, u"https://evil.test/x"_s, 302, false, {}, false},
        {"another port", https, u"https://content.test:8443/x"_s, 302, false, {}, false},
        {"http up to https is another origin", http, u"https://content.test/x"_s, 301, false, {}, false},
        {"an allowed host", https, u"https://cdn.test/x"_s, 302, false, {u"cdn.test"_s}, true},
        {"an allowed host and port",
         https,
         u"https://cdn.test:8443/x"_s,
         302,
         false,
         {u"cdn.test:8443"_s},
         true},
        {"an allowed host on another port",
         https,
         u"https://cdn.test:9443/x"_s,
         302,
         false,
         {u"cdn.test:8443"_s},
         false},
        {"a body to an allowed host", https, u"https://cdn.test/x"_s, 307, true, {u"cdn.test"_s}, false},
        {"a GET to an allowed host", https, u"https://cdn.test/x"_s, 307, false, {u"cdn.test"_s}, true},
        {"not a web address", https, u"file:///etc/passwd"_s, 302, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString refusal = RedirectRefusal(c.from, QUrl(c.to), c.status, c.body, c.hosts);
        // An empty refusal text means the redirect may be followed; otherwise the text says why,
        // and the test prints it on failure.
        EXPECT_EQ(refusal.isEmpty(), c.allowed) << refusal.toStdString();
    }
}

TEST(Redirects, OnTheSameServerAreFollowedUpToFive) {
    struct Case {
        int hops;
        bool ok;
    };
    // Chain(1) is one redirect and then OK. Five redirects are followed, and the sixth is refused,
    // so the server sees min(hops, 5) + 1 requests: 2, 6 and 6.
    for (const Case c : {Case{1, true}, Case{5, true}, Case{6, false}}) {
        SCOPED_TRACE(c.hops);
        TScriptedServer server(Chain(c.hops));
        TRedirectKit kit(server.url());
        TPostResult result;
        kit.api.PostRequest(server.url() + u"/r0"_s, u"a=1"_s, u"form"_s, result, true);
        EXPECT_EQ(result.ret, c.ok);
        EXPECT_EQ(server.requests().size(), std::min(c.hops, 5) + 1);
        EXPECT_EQ(kit.prompter.messages.size(), c.ok ? 0 : 1);
        // A refused redirect leaves exactly one prompter message, starting with the refusal text.
        if (!c.ok) {
            EXPECT_TRUE(kit.prompter.messages.value(0).startsWith(RedirectRefusedText({})))
                << kit.prompter.messages.value(0).toStdString();
        }
    }
}

TEST(Redirects, ThePasswordNeverReachesAnotherServer) {
    const QString password = u"userId=mgr&userPw=secret"_s;
    struct Case {
        const char* name;
        int status;
        // The other server's host as the setting names it; empty: none.
        QString allowedHost;
        bool followed;
    };
    // Each case redirects the login POST to a second server on another port. Only a 302 to an
    // allowed host is followed, and then as a GET without the body.
    const Case cases[] = {
        {"307 to another port", 307, {}, false},
        {"308 to another port", 308, {}, false},
        {"302 to another port", 302, {}, false},
        {"307 to an allowed host", 307, u"127.0.0.1"_s, false},
        {"302 to an allowed host goes on without the body", 302, u"127.0.0.1"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer other(TScriptedServer::Always(kOk));
        // An absolute Location naming the other server's own port, so the origin differs even
        // though the host is the same.
        const QByteArray location = (other.url() + u"/login.json"_s).toUtf8();
        TScriptedServer server(TScriptedServer::Always(Redirect(c.status, location)));
        TRedirectKit kit(server.url());
        if (!c.allowedHost.isEmpty()) {
            kit.settings.redirectHosts = {c.allowedHost};
        }
        TPostResult result;
        kit.api.PostRequest(server.url() + u"/login.json"_s, password, u"form"_s, result, true);
        ASSERT_EQ(server.requests().size(), 1);
        // The first server got the password exactly once, and no case sends it on.
        EXPECT_EQ(server.requests()[0].body, password.toUtf8());
        EXPECT_EQ(result.ret, c.followed);
        if (c.followed) {
            ASSERT_EQ(other.requests().size(), 1);
            EXPECT_EQ(other.requests()[0].method, "GET");
            EXPECT_TRUE(other.requests()[0].body.isEmpty());
            EXPECT_TRUE(kit.prompter.messages.isEmpty());
        } else {
            EXPECT_TRUE(other.requests().isEmpty());
            ASSERT_EQ(kit.prompter.messages.size(), 1);
            EXPECT_TRUE(kit.prompter.messages[0].startsWith(RedirectRefusedText({})));
        }
    }
}

TEST(Redirects, ABodyIsPostedAgainOnlyToTheSameServer) {
    TScriptedServer server([](const TScriptedServer::Request& request) {
        // A 307 keeps the method and body, so the second request is a POST of the same form data
        // to the new path.
        return request.path == "/old.json" ? Redirect(307, "/new.json") : kOk;
    });
    TRedirectKit kit(server.url());
    TPostResult result;
    kit.api.PostRequest(server.url() + u"/old.json"_s, u"pName=1"_s, u"form"_s, result, true);
    EXPECT_TRUE(result.ret);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].path, "/new.json");
    EXPECT_EQ(requests[1].body, "pName=1");
}

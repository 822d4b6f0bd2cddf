/*
 * Tests how ApiClient::PostRequest turns each HTTP outcome into a TPostResult (ret, json,
 * ret_value) and into messages for the user, for both JSON replies and legacy marker replies. It
 * also covers the request size limit, the reply log, request headers, and how request bodies are
 * encoded. The remaining tests check that ShowRefusal and GetFailMsg show the server's text with
 * controls removed and a length bound, and that TListReading reports what it could not list just
 * once.
 */
#include "SessionKit.h"
#include "RecordingPrompter.h"
#include "ScriptedServer.h"
#include "DevServerHarness.h"
#include "model/DisplayText.h"
#include "model/UserInfo.h"
#include "net/ApiClient.h"
#include "net/ListReply.h"
#include "net/Params.h"
#include "platform/CodePage.h"
#include "store/FileUtils.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

const QString kEmpty = QString::fromUtf8(kEmptyReplyText);
const QString kBad = QString::fromUtf8(kBadReplyText);

// An API client pointed at a scripted server, with its reply log in a
// temporary folder.
struct Client : TClientKit {
    using TClientKit::TClientKit;

    TPostResult Post(const QString& url, bool json, const QString& params = "a=1") {
        TPostResult result;
        api.PostRequest(url, params, "form", result, json);
        return result;
    }
};

struct EnvelopeCase {
    const char* name;
    // Check starts no server for an empty raw, so the call goes to ClosedUrl and its connection is
    // refused.
    QByteArray raw;           // the whole HTTP response; empty: nobody listens
    bool ret;
    bool hasObject;
    const char* retValue;     // legacy payload
    QString message;          // the envelope's own message box, or empty
};

// Posts once to a server that answers with the case's bytes and checks the
// outcome the caller sees.
void Check(const EnvelopeCase& c, bool jsonReply) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TScriptedServer> server;
    QString url = ClosedUrl() + u"/api"_s;
    if (!c.raw.isEmpty()) {
        server = std::make_unique<TScriptedServer>(TScriptedServer::Always(c.raw));
        url = server->url() + "/api";
    }
    Client client(url);
    const TPostResult result = client.Post(url, jsonReply);
    EXPECT_EQ(result.ret, c.ret);
    EXPECT_EQ(result.json.has_value(), c.hasObject);
    EXPECT_EQ(result.ret_value, c.retValue);
    // Each case expects at most one message to the user.
    EXPECT_EQ(client.prompter.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
}

} // namespace

TEST(Envelope, JsonOutcomes) {
    // An error status gives a message that always names the status. A missing reason phrase is
    // filled in from the code ("HTTP/1.1 500" shows "Internal Server Error"). A fail_msg or the
    // text of an HTML page follows after "\r\n", and a long body is cut to 300 characters plus
    // "…". A reply with no code, a lowercase "ok", or FAIL keeps its JSON but fails without any
    // message.
    const EnvelopeCase cases[] = {
        {"refused connection", {}, false, false, "", kEmpty},
        // An error status says what the server said, or its status.
        {"error status", TScriptedServer::Response(500, "Internal Server Error", R"({"code":"OK"})"), false,
         false, "", u"서버가 요청을 처리하지 못했습니다 (HTTP 500 Internal Server Error)."_s},
        {"error status without a reason phrase", "HTTP/1.1 500\r\nContent-Length: 0\r\n\r\n", false, false,
         "", u"서버가 요청을 처리하지 못했습니다 (HTTP 500 Internal Server Error)."_s},
        {"refused for its size",
         TScriptedServer::Response(413, "Payload Too Large",
                                   R"({"code":"TOO_LARGE","value":{"fail_msg":"요청 본문이 너무 큽니다."}})"),
         false, false, "", u"서버가 요청을 처리하지 못했습니다 (HTTP 413 Payload Too Large).\r\n요청 본문이 너무 큽니다."_s},
        {"error page", TScriptedServer::Response(502, "Bad Gateway", "<html><body><h1>502 Bad Gateway</h1>\n</body></html>"),
         false, false, "", u"서버가 요청을 처리하지 못했습니다 (HTTP 502 Bad Gateway).\r\n502 Bad Gateway"_s},
        {"a long error text is cut", TScriptedServer::Response(500, "Internal Server Error", QByteArray(100000, 'x')),
         false, false, "",
         u"서버가 요청을 처리하지 못했습니다 (HTTP 500 Internal Server Error).\r\n"_s + QString(300, u'x') + u"…"_s},
        {"empty body", TScriptedServer::Response(200, "OK", ""), false, false, "", kEmpty},
        {"not JSON", TScriptedServer::Response(200, "OK", "<html>oops</html>"), false, false, "", kBad},
        {"JSON array", TScriptedServer::Response(200, "OK", "[1,2]"), false, false, "", kBad},
        {"no code", TScriptedServer::Response(200, "OK", R"({"value":{}})"), false, true, "", ""},
        {"OK", TScriptedServer::Response(200, "OK", R"({"code":"OK","value":{"n":1}})"), true, true, "", ""},
        {"ok in lower case", TScriptedServer::Response(200, "OK", R"({"code":"ok"})"), false, true, "", ""},
        {"FAIL", TScriptedServer::Response(200, "OK", R"({"code":"FAIL","value":{"fail_msg":"x"}})"), false,
         true, "", ""},
    };
    for (const EnvelopeCase& c : cases) {
        Check(c, true);
    }
}

TEST(Envelope, TheServersReasonIsQuotedAsBoundedText) {
    // An eight-million-character reason checks that the text shown is bounded whatever the server
    // sends.
    QString huge = u"<img src=\"/dev/zero\">"_s;
    huge += QString(8'000'000, u'x');
    struct Case {
        const char* what;
        QString failMsg;
        QString shown;
    } cases[] = {
        {"markup as written", u"<b>없는</b> 분류입니다. a < b"_s, u"<b>없는</b> 분류입니다. a < b"_s},
        {"controls go, lines stay", u"첫 줄\r\n둘째\u202E 줄\u0007"_s, u"첫 줄\n둘째 줄"_s},
        {"eight million characters", huge, huge.left(kDisplayMessageChars - 1) + u"…"_s},
    };
    for (const Case& c : cases) {
        TPostResult result;
        result.json = TJsonDoc::Parse(
            QJsonDocument(QJsonObject{{u"code"_s, u"FAIL"_s}, {u"value"_s, QJsonObject{{u"fail_msg"_s, c.failMsg}}}})
                .toJson(QJsonDocument::Compact));
        ASSERT_TRUE(result.json) << c.what;
        TRecordingPrompter prompter;
        // The server's fail_msg replaces the given default text, and GetFailMsg must produce
        // exactly the same shown text.
        ShowRefusal(prompter, result, u"처리하지 못했습니다."_s);
        EXPECT_EQ(prompter.messages, QStringList{c.shown}) << c.what;
        EXPECT_EQ(GetFailMsg(u"기본"_s, result.json), c.shown) << c.what;
    }
}

TEST(Envelope, LegacyOutcomes) {
    // A legacy reply with an error status still counts as success and shows no message. ret_value
    // is the text between "SERVER_RET = OK<BR>" or "…FAIL<BR>" and "<END_DATA>". Without an end
    // marker it is empty, and an end marker that comes before the marker is ignored, which gives
    // "2".
    const EnvelopeCase cases[] = {
        {"refused connection", {}, false, false, "", kEmpty},
        {"error status", TScriptedServer::Response(404, "Not Found", "SERVER_RET = OK<BR>1.0<END_DATA>"),
         true, false, "", ""},
        {"error status without a reason phrase", "HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n", true, false, "",
         ""},
        {"empty body", TScriptedServer::Response(200, "OK", ""), false, false, "", kEmpty},
        {"OK marker", TScriptedServer::Response(200, "OK", "<p>SERVER_RET = OK<BR>1.0.7<END_DATA></p>"), true,
         false, "1.0.7", ""},
        {"FAIL marker", TScriptedServer::Response(200, "OK", "SERVER_RET = FAIL<BR>no such tool<END_DATA>"),
         true, false, "no such tool", ""},
        {"missing end marker", TScriptedServer::Response(200, "OK", "SERVER_RET = OK<BR>1.0.7"), true, false,
         "", ""},
        {"no marker", TScriptedServer::Response(200, "OK", "hello"), true, false, "", ""},
        {"end marker before the marker",
         TScriptedServer::Response(200, "OK", "<END_DATA>SERVER_RET = OK<BR>2<END_DATA>"), true, false, "2",
         ""},
    };
    for (const EnvelopeCase& c : cases) {
        Check(c, false);
    }
}

TEST(Envelope, ARequestLargerThanTheServerTakesIsNotSent) {
    TScriptedServer server(TScriptedServer::Always(TScriptedServer::Response(200, "OK", R"({"code":"OK"})")));
    Client client(server.url());
    // A body of exactly 1048576 characters is sent. One more character is refused before sending,
    // so the server records one request, and the message gives the size as 1048577 bytes.
    client.settings.maxRequestBytes = 1024 * 1024;
    const QString fits(1024 * 1024, u'a');
    EXPECT_TRUE(client.Post(server.url() + "/a.json", true, fits).ret);
    const TPostResult over = client.Post(server.url() + "/a.json", true, fits + u'a');
    EXPECT_FALSE(over.ret);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(client.prompter.messages,
              QStringList{u"보낼 요청이 너무 커서(1048577바이트, 서버가 받는 최대 크기 1 MiB) 보내지 않았습니다.\r\n"
                          u"한 번에 보내는 항목 수를 줄여 다시 시도하세요."_s});
}

TEST(Envelope, ReplyLogHoldsTheLastNonEmptyReply) {
    TScriptedServer ok(TScriptedServer::Always(TScriptedServer::Response(200, "OK", R"({"code":"OK","value":"첫"})")));
    Client client(ok.url());
    client.Post(ok.url() + "/a.json", true);
    // The log's first line is the raw body of the most recent non-empty reply, whether or not it
    // was valid JSON.
    const QString log = client.layout.GetReplyLogPath();
    EXPECT_EQ(ReadFirstLine(log), R"({"code":"OK","value":"첫"})");

    TScriptedServer notJson(TScriptedServer::Always(TScriptedServer::Response(200, "OK", "garbage")));
    client.Post(notJson.url() + "/a.json", true);
    EXPECT_EQ(ReadFirstLine(log), "garbage");

    // Neither a lost connection nor an empty body replaces it.
    client.Post(ClosedUrl() + u"/a.json"_s, true);
    TScriptedServer empty(TScriptedServer::Always(TScriptedServer::Response(200, "OK", "")));
    client.Post(empty.url() + "/a.json", true);
    EXPECT_EQ(ReadFirstLine(log), "garbage");
    // In order, the messages are: unreadable text, the refused connection, and the empty body.
    EXPECT_EQ(client.prompter.messages, (QStringList{kBad, kEmpty, kEmpty}));
}

TEST(Envelope, RequestHeadersAndBodies) {
    TScriptedServer server(TScriptedServer::Always(TScriptedServer::Response(200, "OK", R"({"code":"OK"})")));
    Client client(server.url());

    TPostResult form;
    // AddStrParam percent-encodes the value's UTF-8 bytes and turns the space into "+", as the
    // body check below shows.
    client.api.PostRequest(server.url() + "/form.json", AddStrParam("pName", u"가 나"_s, ""), "form", form, true);
    TPostResult json;
    client.api.PostRequest(server.url() + "/json.json", u"{\"exam_name\":\"한글\"}"_s, "json", json, true);
    EXPECT_TRUE(form.ret);
    EXPECT_TRUE(json.ret);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
        EXPECT_EQ(request.headers.value("accept"), "application/json");
        EXPECT_EQ(request.headers.value("accept-charset"), "utf-8");
        EXPECT_EQ(request.headers.value("accept-language"), "utf-8");
        EXPECT_EQ(request.headers.value("content-encoding"), "utf-8");
        // No Expect header is sent with either body.
        EXPECT_FALSE(request.headers.contains("expect"));
    }
    EXPECT_EQ(requests[0].path, "/form.json");
    EXPECT_EQ(requests[0].headers.value("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(requests[0].body, "pName=%EA%B0%80+%EB%82%98");
    EXPECT_EQ(requests[1].headers.value("content-type"), "application/json; charset=utf-8");
    // Korean text in a JSON body travels as code page 949, not UTF-8.
    EXPECT_EQ(requests[1].body, QByteArray("{\"exam_name\":\"\xC7\xD1\xB1\xDB\"}"));
}

// One listing tells once: that a list could not be read (and then nothing of
// it is listed), or how many records were left out of all its lists.
TEST(ListReading, TellsOnceWhatCouldNotBeListed) {
    // "a" has one integer key and one fractional one, and "b" has a boolean key and an integer
    // one, so one record of each list is left out. "c" is an object, not a list.
    const TJsonDoc doc = *TJsonDoc::Parse(R"({"a":[{"k":1},{"k":1.5}],"b":[{"k":true},{"k":2}],"c":{}})");
    const TJsonRef value = doc.root();
    struct Case {
        const char* what;
        std::vector<std::string_view> lists;
        int listed;
        QStringList messages;
    } cases[] = {
        {"two lists, a record left out of each", {"a", "b"}, 2, {LeftOutText(2)}},
        {"a list that is not one", {"a", "c"}, 1, {kBad}},
        {"an absent list", {"none"}, 0, {}},
    };
    for (const Case& c : cases) {
        TRecordingPrompter prompter;
        TListReading reading(prompter);
        int listed = 0;
        bool readable = true;
        for (const std::string_view list : c.lists) {
            // The call comes before "&& readable", so every list is still read after one has
            // failed.
            readable = reading.Read(value, list, {"k"}, [&](const TJsonRef&, int) { ++listed; }) && readable;
        }
        // Finish returns whether every list could be read. A second call gives the same answer
        // without adding a message; an unreadable list's message replaces the count of records
        // left out.
        EXPECT_EQ(reading.Finish(), readable) << c.what;
        // Asked again, it tells nothing more.
        EXPECT_EQ(reading.Finish(), readable) << c.what;
        EXPECT_EQ(listed, c.listed) << c.what;
        EXPECT_EQ(prompter.messages, c.messages) << c.what;
    }
    EXPECT_EQ(LeftOutText(2), u"읽을 수 없는 항목 2개는 목록에서 뺐습니다."_s);
}

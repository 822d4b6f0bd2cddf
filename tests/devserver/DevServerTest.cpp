/*
 * Starts a dev server for each test, through TDevServerHarness or a DevServer built directly, and
 * checks it over HTTPS and raw sockets. The tests cover login with form and JSON bodies, refusal
 * of malformed input without losing service, equal hashing work for known and unknown users,
 * hashed password storage, keeping data across a restart on the same data directory, and refusal
 * of bodies cut short. Send and FormPostHead build requests and Json parses reply bodies.
 * FoldersNamedLike reads the server's database directly, so a test can check what a request did or
 * did not change.
 */
#include "DevServerHarness.h"
#include "PasswordHash.h"
#include "RawConnection.h"
#include "Seed.h"
#include "net/HttpTransport.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace {

const char kLogin[] = "/application/ruzozuvaz_member/user_manage/login/login/login.json";

// Sends one request to the harness server's base URL plus path and hands PerformHttp the server's
// CA file path as its first option; the Content-Type defaults to a form body.
THttpResponse Send(TDevServerHarness& harness, const QByteArray& method, const char* path, const QByteArray& body,
                   const QByteArray& type = "application/x-www-form-urlencoded") {
    THttpRequest request;
    request.method = method;
    request.url = QString::fromStdString(harness.server().url()) + QString::fromLatin1(path);
    request.headers = {{"Content-Type", type}};
    request.body = body;
    return PerformHttp(request, THttpOptions{QString::fromStdString(harness.server().caFile()), 5, 5});
}

// A body that is not a JSON object gives an empty object, so later value lookups return undefined
// values instead of failing.
QJsonObject Json(const THttpResponse& response) { return QJsonDocument::fromJson(response.body).object(); }

const char kCreateFolder[] =
    "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/createCategItem.json";

// Builds only the request head, and the Content-Length is whatever the caller passes, so a test
// can promise more body bytes than it sends.
QByteArray FormPostHead(const char* path, qsizetype contentLength) {
    return QByteArray("POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           QByteArray::number(contentLength) + "\r\n\r\n";
}

// Counts categories rows whose cl_name matches the SQL LIKE pattern, read from the database rather
// than through a route.
qint64 FoldersNamedLike(TDevServerHarness& harness, const char* pattern) {
    return devserver::AsInt(
        harness.server().db().Query("SELECT COUNT(*) FROM categories WHERE cl_name LIKE ?", {std::string(pattern)})
            .at(0)
            .at(0));
}

} // namespace

TEST(DevServer, LoginAcceptsTheDemoUserInBothBodyKinds) {
    TDevServerHarness harness;
    const THttpResponse form = Send(harness, "POST", kLogin, "userId=mgr&userPw=numira-demo");
    ASSERT_TRUE(form.transported()) << form.errorText.toStdString();
    EXPECT_EQ(Json(form).value("code").toString(), "OK");
    EXPECT_EQ(Json(form).value("value").toObject().value("user_key").toInt(), devserver::kDemoUserKey);
    EXPECT_EQ(Json(form).value("value").toObject().value("user_name").toString(), "김수진");

    // The same credentials as a JSON body, converted with ToCodePage949 before sending.
    const THttpResponse json = Send(harness, "POST", kLogin, ToCodePage949(R"({"userId":"mgr","userPw":"numira-demo"})"),
                                    "application/json");
    EXPECT_EQ(Json(json).value("code").toString(), "OK");
}

TEST(DevServer, BadInputGetsAFailureReplyNeverACrash) {
    TDevServerHarness harness;
    // Each case must fail login: missing password, missing id, wrong password, unknown id, escaped
    // binary values, broken separators, oversized bodies and raw bytes. The last literal gives its
    // length 10 explicitly because it starts with a nul byte, which would otherwise end it at
    // once.
    const QByteArray cases[] = {
        "userId=mgr",
        "userPw=numira-demo",
        "userId=mgr&userPw=wrong",
        "userId=nobody&userPw=numira-demo",
        "userId=%FF%FE&userPw=%00",
        "%%%&&&===",
        QByteArray(100000, 'x'),
        "userId=" + QByteArray(200000, 'a') + "&userPw=x",
        QByteArray("\x00\x01\xFF\xFEuserId", 10),
    };
    for (const QByteArray& body : cases) {
        const THttpResponse response = Send(harness, "POST", kLogin, body);
        ASSERT_TRUE(response.transported());
        EXPECT_EQ(response.status, 200);
        const QJsonObject reply = Json(response);
        // Only the first 40 bytes go into the failure message, since some cases are hundreds of
        // thousands of bytes long.
        EXPECT_NE(reply.value("code").toString(), "OK") << body.left(40).toStdString();
        EXPECT_FALSE(reply.value("value").toObject().value("fail_msg").toString().isEmpty());
    }
    // JSON bodies that are not an object, or whose userId is a number, must get code FAIL
    // specifically.
    for (const QByteArray& body : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray("{\"userId\":5}")}) {
        const QJsonObject reply = Json(Send(harness, "POST", kLogin, body, "application/json"));
        EXPECT_EQ(reply.value("code").toString(), "FAIL") << body.toStdString();
    }
    // Unknown routes under both the JSON prefix and the static prefix answer 404.
    EXPECT_EQ(Send(harness, "POST", "/application/ruzozuvaz_member/unknown.json", "a=1").status, 404);
    EXPECT_EQ(Send(harness, "GET", "/websvr/nothing/here.zip", "").status, 404);
    // Still serving after all of that.
    EXPECT_EQ(Json(Send(harness, "POST", kLogin, "userId=mgr&userPw=numira-demo")).value("code").toString(), "OK");
}

// An unknown user's login hashes the password as a known user's does, so that
// the time of the answer does not tell which user ids exist.
TEST(DevServer, LoginsOfUnknownUsersDoTheSameHashing) {
    TDevServerHarness harness;
    const struct {
        QByteArray body;
        bool ok;
    } cases[] = {
        {"userId=mgr&userPw=numira-demo", true},
        {"userId=mgr&userPw=wrong", false},
        {"userId=nobody&userPw=numira-demo", false},
        {"userId=&userPw=", false},
    };
    std::optional<std::uint64_t> known;
    for (const auto& c : cases) {
        const std::uint64_t before = devserver::PasswordHashRounds();
        const THttpResponse response = Send(harness, "POST", kLogin, c.body);
        // The counter is read just before and just after one request, so only hashing done while
        // serving that login is counted.
        const std::uint64_t rounds = devserver::PasswordHashRounds() - before;
        EXPECT_EQ(Json(response).value("code").toString() == "OK", c.ok) << c.body.toStdString();
        EXPECT_GT(rounds, 0u) << c.body.toStdString();
        // The first case sets the expected count: if the correct login costs N rounds, then the
        // wrong password, the unknown id and the empty id must each cost exactly N.
        known = known.value_or(rounds);
        EXPECT_EQ(rounds, *known) << c.body.toStdString();
    }
}

TEST(DevServer, PasswordsAreStoredHashed) {
    TDevServerHarness harness;
    const auto rows = harness.server().db().Query("SELECT password FROM users WHERE user_id = 'mgr'");
    ASSERT_EQ(rows.size(), 1u);
    const std::string stored = devserver::AsText(rows[0][0]);
    // rfind at position 0 tests for a prefix: it returns 0 only when the stored value starts with
    // the scheme tag.
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_EQ(stored.find(devserver::kDemoPassword), std::string::npos);
    EXPECT_TRUE(devserver::VerifyPassword(devserver::kDemoPassword, stored));
    EXPECT_FALSE(devserver::VerifyPassword("numira-demO", stored));
    // A value with the right tag but malformed fields must fail verification rather than match.
    EXPECT_FALSE(devserver::VerifyPassword(devserver::kDemoPassword, "pbkdf2-sha256$x$zz$yy"));
    EXPECT_NE(devserver::HashPassword("same"), devserver::HashPassword("same"));  // salted
}

TEST(DevServer, RestartKeepsDataAndCertificate) {
    QTemporaryDir temp;
    devserver::DevServerOptions options;
    // Port 0 lets the system choose a free port for each of the two servers.
    options.port = 0;
    options.dataDir = temp.path().toStdString();
    options.seedDemo = true;
    options.logRequests = false;
    QByteArray firstCa;
    devserver::Value users;
    {
        // The inner block destroys the first server before the second starts on the same data
        // directory.
        devserver::DevServer first(options);
        std::string error;
        ASSERT_TRUE(first.Start(&error)) << error;
        first.db().Exec("INSERT INTO users (user_key, user_id, user_name, password) VALUES (99, 'extra', 'x', ?)",
                        {devserver::HashPassword("pw")});
        users = first.db().Query("SELECT COUNT(*) FROM users").at(0).at(0);
        QFile ca(QString::fromStdString(first.caFile()));
        ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
        firstCa = ca.readAll();
        // The ready line must carry the URL and the demo credentials.
        EXPECT_NE(first.ReadyLine().find("url=https://127.0.0.1:"), std::string::npos);
        EXPECT_NE(first.ReadyLine().find(" user=mgr password=numira-demo"), std::string::npos);
    }
    devserver::DevServer second(options);
    std::string error;
    ASSERT_TRUE(second.Start(&error)) << error;
    // The added user is still there and the demo's were not added again.
    EXPECT_EQ(second.db().Query("SELECT COUNT(*) FROM users").at(0).at(0), users);
    EXPECT_EQ(second.db().Query("SELECT COUNT(*) FROM users WHERE user_id = 'extra'").at(0).at(0),
              devserver::Value(std::int64_t{1}));
    QFile ca(QString::fromStdString(second.caFile()));
    ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
    // The CA file is byte-identical, so the certificate is kept across restarts, not made again.
    EXPECT_EQ(ca.readAll(), firstCa);
}

// A body that ends before its announced length, because the client closed
// its side or stopped sending: what came would still make a folder, with
// part of its name.
TEST(DevServer, ABodyCutShortIsRefusedAndNothingOfItApplied) {
    // A one-second request deadline lets the stalled case reach its 408 well within the
    // five-second wait for a reply.
    TDevServerHarness harness([](devserver::DevServerOptions& options) { options.limits.requestDeadline = 1s; });
    const QByteArray body = "pParentId=0&pDepth=1&pText=" + QUrl::toPercentEncoding(QStringLiteral("잘린 폴더 이름"));
    const struct {
        const char* what;
        bool closes;
        int status;
    } cases[] = {
        {"the client closes", true, 400},
        {"the client stalls", false, 408},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRawConnection client(harness.server().port(), true);
        ASSERT_TRUE(client.connected());
        // The head announces the full body size but 9 bytes are held back, so what does arrive
        // would still parse as a folder with a shortened name.
        ASSERT_TRUE(client.Send(FormPostHead(kCreateFolder, body.size()) + body.left(body.size() - 9)));
        // In the closing case the client ends its sending after the partial body; in the stalling
        // case it just waits, so only the deadline ends the request.
        if (c.closes) {
            client.FinishSending();
        }
        const QByteArray reply = client.ReadReply(5s);
        EXPECT_EQ(StatusOf(reply), c.status) << reply.toStdString();
        EXPECT_FALSE(QJsonDocument::fromJson(BodyOf(reply))
                         .object()
                         .value("value")
                         .toObject()
                         .value("fail_msg")
                         .toString()
                         .isEmpty());
        // Checked after each case: no folder whose name starts with the prefix exists, so nothing
        // of a partial body was applied.
        EXPECT_EQ(FoldersNamedLike(harness, "잘린%"), 0);
    }

    // The whole body makes the folder.
    TRawConnection whole(harness.server().port(), true);
    // The control: the same head with the whole body succeeds and makes exactly one folder, so the
    // refusals above come from the cut alone.
    ASSERT_TRUE(whole.Send(FormPostHead(kCreateFolder, body.size()) + body));
    EXPECT_EQ(StatusOf(whole.ReadReply(5s)), 200);
    EXPECT_EQ(FoldersNamedLike(harness, "잘린 폴더 이름"), 1);
}

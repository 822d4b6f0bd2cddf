/*
 * Drives TPictureFetcher against scripted local HTTP servers and checks what its pictureReady
 * signal delivers. The signal carries either a decoded image or a status and error text. The tests
 * cover caching of pictures and 404s but not failures, one fetch shared by duplicate asks, the
 * order in which card requests, prefetches and freshness checks reach a limited worker pool,
 * cancellation, and prompt shutdown. TAnswers records every signal in arrival order, and
 * RequestsFor, PathsAsked and WaitForRequests read the server's request log, so most tests compare
 * the answers with the paths the server saw. The TLS cases go through relays that count
 * connections or bytes, checking connection reuse and bodiless 304 checks.
 */
#include "screens/common/PictureFetcher.h"

#include "DevServerHarness.h"
#include "ScriptedServer.h"
#include "net/Params.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Encodes a solid-colour RGB32 image as PNG bytes in memory, so a test can compare decoded pixels
// with the colour it asked for.
QByteArray Png(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray PngReply(QSize size, QColor colour) {
    return TScriptedServer::Response(200, "OK", Png(size, colour), "image/png");
}

// Both timeouts are 5 seconds, well inside the 15 second waits below, so a stuck fetch shows up as
// an error answer rather than a timed-out wait; an empty caFile is what the plain HTTP cases pass.
THttpOptions Options(const QString& caFile = {}) {
    THttpOptions options;
    options.caFile = caFile;
    options.connectTimeoutSeconds = 5;
    options.stallTimeoutSeconds = 5;
    return options;
}

// What a fetcher delivered, in order.
class TAnswers {
public:
    // m_context is the connection's context object, so the lambda capturing this is disconnected
    // when the TAnswers is destroyed.
    explicit TAnswers(TPictureFetcher& fetcher) {
        QObject::connect(&fetcher, &TPictureFetcher::pictureReady, &m_context,
                         [this](const TPictureResult& result) { m_list.append(result); });
    }
    const QList<TPictureResult>& list() const { return m_list; }
    qsizetype size() const { return m_list.size(); }
    // Spins the event loop for up to 15 seconds until at least count answers have arrived, and
    // returns false on timeout; callers pass size()+1 so earlier answers on the same fetcher do
    // not satisfy the wait.
    bool WaitFor(qsizetype count) {
        return QTest::qWaitFor([&] { return m_list.size() >= count; }, 15000);
    }

private:
    QObject m_context;
    QList<TPictureResult> m_list;
};

// Counts logged requests for exactly this path: for example a cached picture asked for twice gives
// 1, while an uncached 500 asked twice gives 2.
qsizetype RequestsFor(const TScriptedServer& server, const QByteArray& path) {
    qsizetype count = 0;
    for (const TScriptedServer::Request& request : server.requests()) {
        count += request.path == path ? 1 : 0;
    }
    return count;
}

// Paths in the order the server logged them, used to check the order in which a single worker
// picked up queued work.
QByteArrayList PathsAsked(const TScriptedServer& server) {
    QByteArrayList paths;
    for (const TScriptedServer::Request& request : server.requests()) {
        paths << request.path;
    }
    return paths;
}

bool WaitForRequests(const TScriptedServer& server, qsizetype count) {
    return QTest::qWaitFor([&] { return server.requests().size() >= count; }, 15000);
}

// The little picture server most cases use. Paths under /slow/ answer after
// a while, so that a test can act while their fetch is in flight.
QByteArray PictureScript(const TScriptedServer::Request& request) {
    // The 150 ms delay keeps a worker busy long enough for the test to queue, repeat or cancel
    // requests behind it.
    if (request.path.startsWith("/slow/")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return PngReply({8, 8}, Qt::blue);
    }
    if (request.path == "/pic/a.png" || request.path == "/pic/b.png") {
        return PngReply({40, 30}, QColor(10, 200, 30));
    }
    if (request.path == "/pic/moved.png") {
        // A relative Location with an empty body; the first test expects the fetcher to follow it
        // and report the a.png picture under the moved.png URL with status 200.
        return "HTTP/1.1 302 Found\r\nLocation: /pic/a.png\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    if (request.path == "/pic/broken.png") {
        return TScriptedServer::Response(500, "Internal Server Error", "oops", "text/plain");
    }
    if (request.path == "/pic/text.png") {
        return TScriptedServer::Response(200, "OK", "<html>not a picture</html>", "text/html");
    }
    // Every other path, /pic/missing.png included, gets an empty 404.
    return TScriptedServer::Response(404, "Not Found", "", "text/plain");
}

// Each case issues one Request on the shared fetcher and reads the newest answer, so cases run one
// after another and only the last answer matters.
TEST(PictureFetcher, AnswersCarryTheDecodedPictureOrWhyThereIsNone) {
    TScriptedServer server(PictureScript);
    const QString base = server.url();
    const QString closed = ClosedUrl() + u"/pic/a.png"_s;
    struct Case {
        const char* name;
        QString url;
        bool ok;
        int status;
        QString errorText;
    } cases[] = {
        {"picture", base + u"/pic/a.png"_s, true, 200, {}},
        {"redirect followed", base + u"/pic/moved.png"_s, true, 200, {}},
        {"no such picture", base + u"/pic/missing.png"_s, false, 404, ProtocolErrorText(404, u"Not Found"_s)},
        {"server error", base + u"/pic/broken.png"_s, false, 500,
         ProtocolErrorText(500, u"Internal Server Error"_s)},
        {"not a picture", base + u"/pic/text.png"_s, false, 200, u"받은 그림 파일을 읽을 수 없습니다."_s},
        {"no server", closed, false, 0, u"서버에 연결할 수 없습니다. 네트워크 연결을 확인하세요."_s},
    };
    TPictureFetcher fetcher(Options());
    TAnswers answers(fetcher);
    for (const Case& c : cases) {
        const qsizetype before = answers.size();
        fetcher.Request(c.url);
        ASSERT_TRUE(answers.WaitFor(before + 1)) << c.name;
        const TPictureResult& result = answers.list().last();
        EXPECT_EQ(result.url, c.url) << c.name;
        EXPECT_EQ(result.ok, c.ok) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        // notFound() is expected to be true exactly when the status is 404, and false for 500, for
        // a 200 that does not decode, and for status 0 when no connection is made.
        EXPECT_EQ(result.notFound(), c.status == 404) << c.name;
        EXPECT_EQ(result.errorText, c.errorText) << c.name;
        if (c.ok) {
            EXPECT_EQ(result.image.size(), QSize(40, 30)) << c.name;
            EXPECT_EQ(result.image.pixelColor(5, 5), QColor(10, 200, 30)) << c.name;
        } else {
            // Every failed case, including the 200 whose body is HTML, must carry a null image.
            EXPECT_TRUE(result.image.isNull()) << c.name;
        }
    }

    // Asked for the way the file transfers ask.
    const TScriptedServer::Request first = server.requests().value(0);
    // The server log keeps arrival order, so value(0) is the first case's request; header values
    // are looked up by their lower-case names.
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(first.headers.value("accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
}

// A 200 and a 404 are expected in Cached right after their first answer; a 500 is not, so asking
// for it again goes back to the server.
TEST(PictureFetcher, CachesPicturesAndMissingPicturesButNotFailures) {
    TScriptedServer server(PictureScript);
    struct Case {
        const char* path;
        bool cached;
    } cases[] = {{"/pic/a.png", true}, {"/pic/missing.png", true}, {"/pic/broken.png", false}};
    TPictureFetcher fetcher(Options());
    TAnswers answers(fetcher);
    for (const Case& c : cases) {
        const QString url = server.url() + QString::fromLatin1(c.path);
        fetcher.Request(url);
        ASSERT_TRUE(answers.WaitFor(answers.size() + 1)) << c.path;
        EXPECT_EQ(fetcher.Cached(url).has_value(), c.cached) << c.path;

        // Asked again: the answer never comes from inside the call.
        const qsizetype before = answers.size();
        // Even a cache hit must answer later through the event loop, so the count is unchanged
        // right after Request returns.
        fetcher.Request(url);
        EXPECT_EQ(answers.size(), before) << c.path;
        ASSERT_TRUE(answers.WaitFor(before + 1)) << c.path;
        EXPECT_EQ(answers.list().last().url, url) << c.path;
        // The repeat answer carries the same status as the first, for example 404 for missing.png
        // whether it came from the cache or from a second fetch.
        EXPECT_EQ(answers.list().last().status, answers.list()[before - 1].status) << c.path;
        EXPECT_EQ(RequestsFor(server, c.path), c.cached ? 1 : 2) << c.path;
    }
    EXPECT_EQ(fetcher.Cached(server.url() + u"/pic/a.png"_s)->image.size(), QSize(40, 30));

    // A forgotten picture is fetched again.
    const QString url = server.url() + u"/pic/a.png"_s;
    // Forget drops the kept entry, so the next Request reaches the server and the request count
    // for a.png becomes 2.
    fetcher.Forget(url);
    EXPECT_FALSE(fetcher.Cached(url).has_value());
    fetcher.Request(url);
    ASSERT_TRUE(answers.WaitFor(answers.size() + 1));
    EXPECT_TRUE(answers.list().last().ok);
    EXPECT_EQ(RequestsFor(server, "/pic/a.png"), 2);
}

TEST(PictureFetcher, CacheKeepsTheMostRecentPicturesWithinItsLimit) {
    TScriptedServer server(PictureScript);
    TPictureFetcher fetcher(Options());
    TAnswers answers(fetcher);
    // Room for one decoded 40 x 30 picture, not two.
    fetcher.SetCacheLimit(40 * 30 * 4 * 3 / 2);
    const QString a = server.url() + u"/pic/a.png"_s;
    const QString b = server.url() + u"/pic/b.png"_s;
    fetcher.Request(a);
    ASSERT_TRUE(answers.WaitFor(1));
    fetcher.Request(b);
    ASSERT_TRUE(answers.WaitFor(2));
    EXPECT_FALSE(fetcher.Cached(a).has_value());
    EXPECT_TRUE(fetcher.Cached(b).has_value());
}

// Two prefetches, a Request, and, once the fetch is on the wire, another Request and Prefetch of
// the same URL must share one fetch: one server request and one answer.
TEST(PictureFetcher, OneFetchServesEveryoneWhoAskedWhileItRan) {
    TScriptedServer server(PictureScript);
    TPictureFetcher fetcher(Options());
    TAnswers answers(fetcher);
    const QString url = server.url() + u"/slow/1.png"_s;
    fetcher.Prefetch({url, url});
    fetcher.Request(url);
    ASSERT_TRUE(WaitForRequests(server, 1));
    fetcher.Request(url);
    fetcher.Prefetch({url});
    ASSERT_TRUE(answers.WaitFor(1));
    // 300 ms is twice the /slow/ delay, long enough for a second fetch to have answered if one had
    // been started.
    QTest::qWait(300);
    EXPECT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers.list().value(0).ok);
    EXPECT_EQ(server.requests().size(), 1);
}

// With one worker, slow/1 starts from the prefetch at once; the Request for slow/3, already queued
// as a prefetch, and then slow/4 must both run before the remaining prefetch slow/2.
TEST(PictureFetcher, CardRequestsGoBeforePicturesFetchedAhead) {
    TScriptedServer server(PictureScript);
    TPictureFetcher fetcher(Options(), 1);
    TAnswers answers(fetcher);
    const QString base = server.url();
    fetcher.Prefetch({base + u"/slow/1.png"_s, base + u"/slow/2.png"_s, base + u"/slow/3.png"_s});
    ASSERT_TRUE(WaitForRequests(server, 1));
    fetcher.Request(base + u"/slow/3.png"_s);
    fetcher.Request(base + u"/slow/4.png"_s);
    ASSERT_TRUE(answers.WaitFor(4));
    EXPECT_EQ(PathsAsked(server),
              QByteArrayList({"/slow/1.png", "/slow/3.png", "/slow/4.png", "/slow/2.png"}));
}

TEST(PictureFetcher, ChecksOfShownPicturesGoAfterEverythingAPageStillLacks) {
    TScriptedServer server(PictureScript);
    TPictureFetcher fetcher(Options(), 1);
    // A freshness of zero makes every Lookup of a kept picture start a check with the server.
    fetcher.SetFreshFor(std::chrono::milliseconds(0));
    TAnswers answers(fetcher);
    const QString base = server.url();
    fetcher.Request(base + u"/pic/a.png"_s);
    ASSERT_TRUE(answers.WaitFor(1));
    // While the one worker is busy: a kept picture shown again, a picture
    // fetched ahead, a picture a card waits for.
    fetcher.Request(base + u"/slow/busy.png"_s);
    // Two requests logged means a.png has answered and busy.png occupies the only worker, so
    // everything below is queued.
    ASSERT_TRUE(WaitForRequests(server, 2));
    ASSERT_TRUE(fetcher.Lookup(base + u"/pic/a.png"_s).has_value());
    // The Prefetch of the kept a.png must not add a second request: only one more /pic/a.png
    // appears, and it comes last.
    fetcher.Prefetch({base + u"/slow/ahead.png"_s, base + u"/pic/a.png"_s});
    fetcher.Request(base + u"/slow/wanted.png"_s);
    ASSERT_TRUE(WaitForRequests(server, 5));
    // Expected order: the card request first, then the prefetch, and the check of the shown
    // picture last, although the Lookup queued it first.
    EXPECT_EQ(PathsAsked(server), QByteArrayList({"/pic/a.png", "/slow/busy.png", "/slow/wanted.png",
                                                  "/slow/ahead.png", "/pic/a.png"}));
}

TEST(PictureFetcher, CancelPendingDropsWhatHasNotStarted) {
    TScriptedServer server(PictureScript);
    TPictureFetcher fetcher(Options(), 1);
    TAnswers answers(fetcher);
    const QString base = server.url();
    fetcher.Prefetch({base + u"/slow/1.png"_s, base + u"/slow/2.png"_s, base + u"/slow/3.png"_s});
    fetcher.Request(base + u"/slow/4.png"_s);
    ASSERT_TRUE(WaitForRequests(server, 1));
    // Called while slow/1 is on the wire and slow/2, slow/3 and slow/4 wait; 400 ms afterwards is
    // enough for more than two further /slow/ replies, yet none may appear.
    fetcher.CancelPending();
    // The fetch in progress still answers; nothing queued follows it.
    ASSERT_TRUE(answers.WaitFor(1));
    QTest::qWait(400);
    EXPECT_EQ(answers.size(), 1);
    EXPECT_EQ(server.requests().size(), 1);

    // A dropped picture can be asked for again.
    fetcher.Request(base + u"/slow/2.png"_s);
    ASSERT_TRUE(answers.WaitFor(2));
    EXPECT_EQ(answers.list().last().url, base + u"/slow/2.png"_s);
    EXPECT_TRUE(answers.list().last().ok);
}

TEST(PictureFetcher, ForgetDuringAFetchAnswersWithTheNewPicture) {
    // The picture is replaced on the server while its old version is on the
    // way: the card must end up with the new one.
    std::atomic<int> version{1};
    TScriptedServer server([&version](const TScriptedServer::Request&) {
        // The colour is chosen when the handler runs; the test bumps the version after the first
        // request is logged, then expects a single green answer, two server requests and green in
        // the cache.
        const QColor colour = version.load() == 1 ? Qt::red : Qt::green;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return PngReply({8, 8}, colour);
    });
    TPictureFetcher fetcher(Options());
    TAnswers answers(fetcher);
    const QString url = server.url() + u"/pic/card.png"_s;
    fetcher.Request(url);
    ASSERT_TRUE(WaitForRequests(server, 1));
    version = 2;
    fetcher.Forget(url);
    ASSERT_TRUE(answers.WaitFor(1));
    QTest::qWait(300);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.list()[0].image.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(fetcher.Cached(url)->image.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(server.requests().size(), 2);
}

// The validators the little versioned server sends with its pictures.
constexpr char kLastModified[] = "Tue, 05 Mar 2024 10:20:30 GMT";

// A 200 with both an ETag and the fixed Last-Modified value, giving the fetcher validators to send
// with later checks.
QByteArray TaggedPngReply(QColor colour, const QByteArray& etag) {
    const QByteArray body = Png({12, 12}, colour);
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nETag: " + etag +
           "\r\nLast-Modified: " + kLastModified + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// A 304 never has a body, so the fetcher must not wait for the announced 123456789 bytes;
// otherwise the check would hang until the stall timeout.
QByteArray NotModifiedReply(const QByteArray& etag) {
    // With the length of the body it stands for, as a server may send it.
    return "HTTP/1.1 304 Not Modified\r\nETag: " + etag +
           "\r\nContent-Length: 123456789\r\nConnection: close\r\n\r\n";
}

// Each case first fetches a red picture tagged v1, then looks it up again with a freshness of zero
// and lets the server reply according to the case.
TEST(PictureFetcher, AShownPictureIsCheckedAndReplacedOnlyWhenTheServerChangedIt) {
    // What the server has when a card shows the picture again.
    enum class Now { Same, Changed, Gone, Failing, SameTagResent };
    // Atomics because the server handler reads them while the test loop writes them.
    std::atomic<Now> now{Now::Same};
    std::atomic<bool> asked{false};
    TScriptedServer server([&](const TScriptedServer::Request& request) {
        if (request.path.startsWith("/barrier/")) {
            return PngReply({4, 4}, Qt::black);
        }
        // Until asked is set every picture request gets the red v1 picture, which is the first
        // fetch of each round.
        if (!asked) {
            return TaggedPngReply(Qt::red, "\"v1\"");
        }
        switch (now.load()) {
        case Now::Same:
            // Same: a 304 only when the client sent the v1 tag, otherwise the full red picture
            // again.
            return request.headers.value("if-none-match") == "\"v1\"" ? NotModifiedReply("\"v1\"")
                                                                      : TaggedPngReply(Qt::red, "\"v1\"");
        case Now::Changed:
            return TaggedPngReply(Qt::green, "\"v2\"");
        case Now::Gone:
            return TScriptedServer::Response(404, "Not Found", "", "text/plain");
        case Now::Failing:
            return TScriptedServer::Response(500, "Internal Server Error", "oops", "text/plain");
        // The server ignores the condition and resends the full body with the same tag; the test
        // expects no new answer and the kept image untouched.
        case Now::SameTagResent:
            return TaggedPngReply(Qt::red, "\"v1\"");
        }
        return QByteArray();
    });
    struct Case {
        const char* name;
        Now now;
        // The answer the check brings: none, a new picture, a 404.
        bool answered;
        int status;
        QColor shown; // what the cache holds afterwards (invalid: the 404)
    } cases[] = {
        {"unchanged", Now::Same, false, 0, Qt::red},
        {"changed", Now::Changed, true, 200, Qt::green},
        {"gone", Now::Gone, true, 404, QColor()},
        {"server failing", Now::Failing, false, 0, Qt::red},
        {"same tag sent again", Now::SameTagResent, false, 0, Qt::red},
    };
    // round makes each case's paths distinct, for example /pic/2.png and /barrier/2.png in the
    // third case, so a request from another round cannot be mistaken for this one.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One worker: the barrier picture is fetched after the check.
        TPictureFetcher fetcher(Options(), 1);
        fetcher.SetFreshFor(std::chrono::milliseconds(0));
        TAnswers answers(fetcher);
        const QString url = server.url() + u"/pic/%1.png"_s.arg(round);
        const QString barrier = server.url() + u"/barrier/%1.png"_s.arg(round++);
        asked = false;
        fetcher.Request(url);
        ASSERT_TRUE(answers.WaitFor(1));
        ASSERT_TRUE(answers.list()[0].ok);
        // cacheKey identifies the decoded QImage; an equal key later shows the kept image was
        // neither replaced nor decoded again.
        const qint64 decoded = answers.list()[0].image.cacheKey();
        EXPECT_EQ(answers.list()[0].validators.etag, "\"v1\"");

        asked = true;
        now = c.now;
        // Taken before the Lookup, so the next logged request must be the check.
        const qsizetype requests = server.requests().size();
        // The card shows the kept picture at once ...
        const std::optional<TPictureResult> shown = fetcher.Lookup(url);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->image.cacheKey(), decoded);
        // ... while the server is asked whether it changed.
        ASSERT_TRUE(WaitForRequests(server, requests + 1));
        const TScriptedServer::Request check = server.requests().last();
        // The check asks for the same path and sends both validators taken from the first reply.
        EXPECT_EQ(check.path, QUrl(url).path().toLatin1());
        EXPECT_EQ(check.headers.value("if-none-match"), "\"v1\"");
        EXPECT_EQ(check.headers.value("if-modified-since"), kLastModified);
        // The check is on the wire: the one worker fetches the barrier after
        // it, and its answer comes after the check's, if there is one.
        fetcher.Request(barrier);
        // Waits until the newest answer is the barrier's: 2 answers mean the check produced none,
        // 3 mean it delivered an update between the first answer and the barrier.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !answers.list().isEmpty() && answers.list().last().url == barrier; }, 15000));
        ASSERT_EQ(answers.size(), c.answered ? 3 : 2) << "answers after the check";
        if (c.answered) {
            const TPictureResult& update = answers.list()[1];
            EXPECT_EQ(update.url, url);
            EXPECT_EQ(update.status, c.status);
            if (c.shown.isValid()) {
                EXPECT_EQ(update.image.pixelColor(1, 1), c.shown);
            }
        }
        // In the gone case the cache must hold the 404 in place of the picture.
        const std::optional<TPictureResult> cached = fetcher.Cached(url);
        ASSERT_TRUE(cached.has_value());
        if (c.shown.isValid()) {
            EXPECT_EQ(cached->image.pixelColor(1, 1), c.shown);
        } else {
            EXPECT_TRUE(cached->notFound());
        }
        // Kept as it was: not decoded again.
        EXPECT_EQ(cached->image.cacheKey() == decoded, c.shown == QColor(Qt::red));
    }
}

// With a one-minute freshness, repeated Lookups and Prefetches of the just-fetched picture send
// nothing; once freshness drops to zero a single Lookup sends a conditional request, the third
// overall after a.png and the barrier.
TEST(PictureFetcher, APictureJustFetchedIsNotAskedAboutAgain) {
    // A page being built shows the pictures it fetched ahead without asking
    // the server about them once more; later they are asked about.
    TScriptedServer server([](const TScriptedServer::Request& request) {
        return request.headers.contains("if-none-match") ? NotModifiedReply("\"v1\"")
                                                         : TaggedPngReply(Qt::red, "\"v1\"");
    });
    TPictureFetcher fetcher(Options(), 1);
    fetcher.SetFreshFor(std::chrono::minutes(1));
    TAnswers answers(fetcher);
    const QString url = server.url() + u"/pic/a.png"_s;
    fetcher.Prefetch({url});
    ASSERT_TRUE(answers.WaitFor(1));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(fetcher.Lookup(url).has_value());
        fetcher.Prefetch({url});
    }
    // With one worker the barrier answers only after anything queued before it, so the count of
    // a.png requests is final once it answers.
    fetcher.Request(server.url() + u"/pic/barrier.png"_s);
    ASSERT_TRUE(answers.WaitFor(2));
    EXPECT_EQ(RequestsFor(server, "/pic/a.png"), 1);

    fetcher.SetFreshFor(std::chrono::milliseconds(0));
    ASSERT_TRUE(fetcher.Lookup(url).has_value());
    ASSERT_TRUE(WaitForRequests(server, 3));
    EXPECT_TRUE(server.requests().last().headers.contains("if-none-match"));
}

// With zero workers WarmUp, Prefetch and Request must neither reach the server nor produce an
// answer.
TEST(PictureFetcher, WithoutWorkersNothingIsFetched) {
    TScriptedServer server(PictureScript);
    TPictureFetcher fetcher(Options(), 0);
    TAnswers answers(fetcher);
    const QString url = server.url() + u"/pic/a.png"_s;
    fetcher.WarmUp(url);
    fetcher.Prefetch({url});
    fetcher.Request(url);
    QTest::qWait(300);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(answers.size(), 0);
}

// Six prefetched pictures plus a Request on two workers, with every reply held; destroying the
// fetcher must return within 2.5 seconds and deliver nothing afterwards.
TEST(PictureFetcher, DestroyedWithFetchesInFlightStopsPromptly) {
    // The server holds every answer until the test lets it go.
    std::atomic<bool> release{false};
    TScriptedServer server([&release](const TScriptedServer::Request&) {
        // The hold lasts at most 500 x 10 ms = 5 seconds, twice the allowed shutdown time, so a
        // fetcher that waited for replies would fail the timing check.
        for (int i = 0; i < 500 && !release; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return PngReply({8, 8}, Qt::blue);
    });
    QList<TPictureResult> delivered;
    // receiver outlives the fetcher, so any answer emitted during or after destruction would still
    // be appended to delivered.
    QObject receiver;
    QElapsedTimer timer;
    {
        TPictureFetcher fetcher(Options(), 2);
        QObject::connect(&fetcher, &TPictureFetcher::pictureReady, &receiver,
                         [&delivered](const TPictureResult& result) { delivered.append(result); });
        QStringList urls;
        for (int i = 0; i < 6; ++i) {
            urls << server.url() + u"/held/%1.png"_s.arg(i);
        }
        fetcher.Prefetch(urls);
        fetcher.Request(urls.last());
        ASSERT_TRUE(WaitForRequests(server, 1));
        timer.start();
    }
    EXPECT_LT(timer.elapsed(), 2500);
    release = true;
    QTest::qWait(200);
    EXPECT_TRUE(delivered.isEmpty());
}

// ---- Connection reuse against the stand-in server over TLS ----------------

// A loopback TCP relay to another port that counts the connections made
// through it; TLS passes through untouched.
class TCountingRelay {
public:
    // Binds to port 0 so the kernel picks a free loopback port, reads the port back with
    // getsockname, then accepts on its own thread.
    explicit TCountingRelay(int targetPort) : m_target(targetPort) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = Loopback(0);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::listen(m_listen, 64);
        m_acceptor = std::thread([this] { Accept(); });
    }
    // m_stop ends the accept loop and every pipe loop within one 50 ms poll; the acceptor is
    // joined first so no pipe thread is added while the rest are joined.
    ~TCountingRelay() {
        m_stop = true;
        m_acceptor.join();
        std::lock_guard lock(m_mutex);
        for (std::thread& pipe : m_pipes) {
            pipe.join();
        }
        ::close(m_listen);
    }
    int port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        return addr;
    }

    // Polls with a 50 ms timeout so m_stop is seen promptly; each accepted connection is counted
    // and handed to its own pipe thread.
    void Accept() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            ++m_connections;
            // The mutex guards m_pipes against the destructor's joins.
            std::lock_guard lock(m_mutex);
            m_pipes.emplace_back([this, client] { Pipe(client); });
        }
    }

    // Connects to the target and copies bytes both ways unchanged, so TLS runs end to end; it
    // stops when either side closes, a send falls short, or m_stop is set.
    void Pipe(int client) {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in addr = Loopback(m_target);
        // If the target refuses, both sockets are closed at once and the client sees the
        // connection drop.
        if (::connect(server, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0) {
            char buffer[16384];
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            bool open = true;
            while (open && !m_stop) {
                if (::poll(fds, 2, 50) <= 0) {
                    continue;
                }
                for (int i = 0; i < 2 && open; ++i) {
                    if (fds[i].revents == 0) {
                        continue;
                    }
                    const ssize_t n = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
                    // MSG_NOSIGNAL makes a send to a closed peer fail instead of raising SIGPIPE;
                    // a short or failed send closes the pipe.
                    open = n > 0 && ::send(fds[1 - i].fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
                }
            }
        }
        ::close(server);
        ::close(client);
    }

    int m_target;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_pipes;
};

// Writes twelve PNGs into the server's data folder, picture i with red level i*20, so 0 to 220.
TEST(PictureFetcher, WorkersKeepTheirConnectionsToTheServer) {
    TDevServerHarness harness;
    const QString folder = QString::fromStdString(harness.server().dataDir()) + u"/files/websvr/test"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    constexpr int kPictures = 12;
    for (int i = 0; i < kPictures; ++i) {
        QFile file(folder + u"/%1.png"_s.arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Png({20, 20}, QColor(i * 20, 0, 0)));
    }
    const THttpOptions options = Options(QString::fromStdString(harness.server().caFile()));
    TCountingRelay relay(harness.server().port());
    QStringList urls;
    for (int i = 0; i < kPictures; ++i) {
        urls << u"https://127.0.0.1:%1/websvr/test/%2.png"_s.arg(relay.port()).arg(i);
    }

    // The relay sees every fresh connection.
    for (int i = 0; i < 3; ++i) {
        THttpRequest request;
        request.url = urls[i];
        ASSERT_EQ(PerformHttp(request, options).status, 200);
    }
    ASSERT_EQ(relay.connections(), 3);

    TPictureFetcher fetcher(options, 2);
    TAnswers answers(fetcher);
    fetcher.Prefetch(urls);
    ASSERT_TRUE(answers.WaitFor(kPictures));
    for (const TPictureResult& result : answers.list()) {
        EXPECT_TRUE(result.ok) << result.url.toStdString() << result.errorText.toStdString();
        // The index is parsed from the file name, for example ".../7.png" gives 7 and an expected
        // red of 140.
        const int i = result.url.section(u'/', -1).section(u'.', 0, 0).toInt();
        EXPECT_EQ(result.image.pixelColor(1, 1), QColor(i * 20, 0, 0)) << result.url.toStdString();
    }
    // Twelve pictures on two workers may open at most six new connections, which holds only if
    // connections are reused.
    EXPECT_LE(relay.connections() - 3, kPictures / 2);
}

TEST(PictureFetcher, TheStandInAnswersAnUnchangedPictureWithoutItsBody) {
    // A picture of noise, too big to slip through in a small reply.
    const auto noise = [](quint32 seed) {
        QImage image(300, 300, QImage::Format_RGB32);
        QRandomGenerator random(seed);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // OR-ing 0xFF000000 keeps the alpha byte opaque, so the decoded image compares
                // equal to the one generated.
                image.setPixel(x, y, random.generate() | 0xFF000000u);
            }
        }
        return image;
    };
    TDevServerHarness harness;
    const QString folder = QString::fromStdString(harness.server().dataDir()) + u"/files/websvr/test"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(noise(1).save(folder + u"/noise.png"_s));
    QFile small(folder + u"/small.png"_s);
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(Png({4, 4}, Qt::black));
    small.close();
    const qint64 pictureBytes = QFileInfo(folder + u"/noise.png"_s).size();
    ASSERT_GT(pictureBytes, 100000);

    // Through a relay that counts what the server sends.
    TRelay relay(harness.server().port());
    const QString base = u"https://127.0.0.1:%1/websvr/test/"_s.arg(relay.port());
    const QString url = base + u"noise.png"_s;
    TPictureFetcher fetcher(Options(QString::fromStdString(harness.server().caFile())), 1);
    fetcher.SetFreshFor(std::chrono::milliseconds(0));
    TAnswers answers(fetcher);
    fetcher.Request(url);
    ASSERT_TRUE(answers.WaitFor(1));
    ASSERT_TRUE(answers.list()[0].ok) << answers.list()[0].errorText.toStdString();
    EXPECT_EQ(answers.list()[0].image, noise(1));
    EXPECT_FALSE(answers.list()[0].validators.etag.isEmpty());
    EXPECT_FALSE(answers.list()[0].validators.lastModified.isEmpty());

    // Unchanged: a round trip without the picture.
    const qint64 sentBefore = relay.serverBytes();
    const qint64 askedBefore = relay.clientBytes();
    ASSERT_TRUE(fetcher.Lookup(url).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.clientBytes() > askedBefore; }, 15000));
    fetcher.Request(base + u"small.png"_s);
    ASSERT_TRUE(answers.WaitFor(2));
    EXPECT_EQ(answers.list().last().url, base + u"small.png"_s);
    // What the server sent for the check and small.png must stay under a tenth of the picture, so
    // the unchanged picture came back without its body.
    EXPECT_LT(relay.serverBytes() - sentBefore, pictureBytes / 10);

    // Changed on the server: the next look shows the new picture.
    ASSERT_TRUE(noise(2).save(folder + u"/noise.png"_s));
    ASSERT_TRUE(fetcher.Lookup(url).has_value());
    ASSERT_TRUE(answers.WaitFor(3));
    EXPECT_EQ(answers.list().last().url, url);
    EXPECT_EQ(answers.list().last().image, noise(2));
    EXPECT_EQ(fetcher.Cached(url)->image, noise(2));
}

} // namespace

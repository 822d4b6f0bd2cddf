#include "DevServerHarness.h"
#include "LimitedServer.h"
#include "RawConnection.h"
#include "Seed.h"
#include "net/HttpTransport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const char kLogin[] = "/application/ruzozuvaz_member/user_manage/login/login/login.json";
const char kCreateFolder[] =
    "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/createCategItem.json";

// How a slow client sends: what it sends at once, then one byte at a time.
struct SlowKind {
    const char* what;
    bool tls;
    QByteArray first;
    QByteArray trickled;
};

// A request sent a byte every 100 ms from a thread of its own, until the
// server closes the connection or the patience runs out.
class TSlowClient {
public:
    TSlowClient(int port, SlowKind kind, std::chrono::milliseconds patience)
        : m_thread([this, port, kind, patience] { Run(port, kind, patience); }) {}
    ~TSlowClient() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    // Seconds from its start until the server closed it; negative when it
    // never did.
    double closedAfter() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_closedAfter;
    }

private:
    void Run(int port, const SlowKind& kind, std::chrono::milliseconds patience) {
        const auto start = Clock::now();
        TRawConnection connection(port, kind.tls);
        if (!connection.connected()) {
            return;
        }
        bool open = connection.Send(kind.first);
        for (qsizetype i = 0; open && Clock::now() - start < patience; ++i) {
            if (connection.ClosedByServer(100ms)) {
                open = false;
            } else if (!kind.trickled.isEmpty()) {
                open = connection.Send(kind.trickled.mid(i % kind.trickled.size(), 1));
            }
        }
        if (!open) {
            m_closedAfter = std::chrono::duration<double>(Clock::now() - start).count();
        }
    }

    double m_closedAfter = -1;
    std::thread m_thread;
};

// A login through the program's own transport: elapsed seconds, or a
// negative number when it did not succeed.
double TimedLogin(TDevServerHarness& harness) {
    THttpRequest request;
    request.method = "POST";
    request.url = QString::fromStdString(harness.server().url()) + QString::fromLatin1(kLogin);
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = "userId=mgr&userPw=numira-demo";
    const auto start = Clock::now();
    const THttpResponse response =
        PerformHttp(request, THttpOptions{QString::fromStdString(harness.server().caFile()), 10, 10});
    const bool ok = response.transported() &&
                    QJsonDocument::fromJson(response.body).object().value("code").toString() == "OK";
    return ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

QByteArray PostHead(const char* path, int contentLength) {
    return QByteArray("POST ") + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           QByteArray::number(contentLength) + "\r\n\r\n";
}

const SlowKind kSlowHead{"headers a byte at a time", true,
                         QByteArray("POST ") + kLogin + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", "abcdefgh"};

} // namespace

// With the eight workers httplib starts by default, nine clients that send
// their headers a byte at a time took every worker for as long as they kept
// sending, and nobody else got an answer.
TEST(Connections, SlowClientsLeaveTheServerAnswering) {
    TDevServerHarness harness;
    std::vector<std::unique_ptr<TSlowClient>> slow;
    for (int i = 0; i < 12; ++i) {
        slow.push_back(std::make_unique<TSlowClient>(harness.server().port(), kSlowHead, 6s));
    }
    std::this_thread::sleep_for(500ms); // they are connected and sending
    const double seconds = TimedLogin(harness);
    EXPECT_GE(seconds, 0.0) << "no answer";
    EXPECT_LT(seconds, 3.0);
    harness.server().Stop(); // the slow clients see their connections end
}

// Clients slower than the deadline lose their connection at it, however
// steadily they send; with two workers the third and later ones are served
// as soon as the first are cut, and an ordinary request after them too.
TEST(Connections, ASlowRequestIsCutAtItsDeadline) {
    TDevServerHarness harness([](devserver::DevServerOptions& options) {
        options.limits.workers = 2;
        options.limits.requestDeadline = 1s;
    });
    const QByteArray body = "pParentId=0&pDepth=1&pText=slow-folder-";
    const SlowKind kinds[] = {
        kSlowHead,
        // Cut off at the deadline, what came would make a folder.
        {"a body a byte at a time", true, PostHead(kCreateFolder, 200) + body, "x"},
        {"a TLS handshake that never starts", false, QByteArray(), QByteArray()},
        {"a TLS handshake a byte at a time", false, QByteArray("\x16\x03\x01\x02\x00\x01", 6), QByteArray(1, '\0')},
    };
    std::vector<std::unique_ptr<TSlowClient>> slow;
    for (const SlowKind& kind : kinds) {
        slow.push_back(std::make_unique<TSlowClient>(harness.server().port(), kind, 10s));
    }
    std::this_thread::sleep_for(200ms);
    const double login = TimedLogin(harness);
    EXPECT_GE(login, 0.0) << "no answer";
    EXPECT_LT(login, 6.0);
    for (size_t i = 0; i < slow.size(); ++i) {
        const double closed = slow[i]->closedAfter();
        EXPECT_GT(closed, 0.9) << kinds[i].what;
        EXPECT_LT(closed, 6.0) << kinds[i].what;
    }
    EXPECT_TRUE(harness.server().db().Query("SELECT 1 FROM categories WHERE cl_name LIKE 'slow%'").empty());
}

// A kept connection waits for its next request on a worker. When every
// worker is taken and a new connection waits, the idle kept ones give theirs
// up instead of holding it until their idle time-out.
TEST(Connections, KeptConnectionsGiveUpTheirWorkersToWaitingOnes) {
    devserver::ConnectionLimits limits;
    limits.workers = 2;
    limits.idleTimeout = 60s;
    TLimitedServer server(limits);
    const QByteArray request = Head("/form.json", kForm + Length(3)) + "a=1";
    std::vector<std::unique_ptr<TRawConnection>> kept;
    for (int i = 0; i < 2; ++i) {
        kept.push_back(std::make_unique<TRawConnection>(server.port(), false));
        ASSERT_TRUE(kept.back()->Send(request));
        ASSERT_EQ(StatusOf(kept.back()->ReadReply(5s)), 200);
    }
    // Answered long before the kept ones' idle time-out.
    TRawConnection waiting(server.port(), false);
    ASSERT_TRUE(waiting.Send(request));
    EXPECT_EQ(StatusOf(waiting.ReadReply(30s)), 200);
    // A kept connection that gave up its worker is closed.
    EXPECT_TRUE(kept[0]->ClosedByServer(5s) || kept[1]->ClosedByServer(5s));
}

#include "DevServerHarness.h"
#include "LimitedServer.h"
#include "RawConnection.h"
#include "peers/Peers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kUploaders = 70;

const char kLogin[] = "/application/ruzozuvaz_member/user_manage/login/login/login.json";
const char kCreateExam[] = "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/createExam.json";

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QJsonObject JsonOf(const QByteArray& reply) {
    return QJsonDocument::fromJson(BodyOf(reply)).object();
}

// The replies that the trickled uploads got.
class TReplies {
public:
    void Add(const QByteArray& reply) {
        {
            std::lock_guard lock(m_mutex);
            m_replies.push_back(reply);
        }
        m_changed.notify_all();
    }
    // Waits until count replies came; all of them, or what came when the
    // time passed.
    std::vector<QByteArray> Await(size_t count, std::chrono::seconds patience) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, patience, [&] { return m_replies.size() >= count; });
        return m_replies;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<QByteArray> m_replies;
};

// An upload that announces 100 MB, sends its headers and the first boundary,
// then one byte every two seconds from a thread of its own until the server
// answers or closes the connection.
class TTrickledUpload {
public:
    TTrickledUpload(int port, bool tls, const char* path, TReplies& replies)
        : m_connection(std::make_unique<TRawConnection>(port, tls)) {
        if (!m_connection->Send(Head(path, kMultipart + Length(qsizetype{100} << 20)) + "--b0undary\r\n")) {
            return;
        }
        m_thread = std::thread([this, &replies] {
            for (;;) {
                const QByteArray reply = m_connection->ReadReply(2s);
                if (!reply.isEmpty()) {
                    replies.Add(reply);
                    return;
                }
                if (!m_connection->Send("u")) {
                    return;
                }
            }
        });
    }
    ~TTrickledUpload() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    bool sending() const { return m_thread.joinable(); }

private:
    std::unique_ptr<TRawConnection> m_connection;
    std::thread m_thread;
};

// The request on a new connection; its reply and the seconds from the
// connection's start to the reply.
std::pair<QByteArray, double> TimedRequest(int port, bool tls, const QByteArray& request) {
    const auto start = Clock::now();
    TRawConnection client(port, tls);
    client.Send(request);
    const QByteArray reply = client.ReadReply(10s);
    return {reply, SecondsSince(start)};
}

// With 64 workers and uploads that could last half an hour at any pace,
// 70 clients that each sent a byte every two seconds held every worker,
// and the server answered nobody for minutes. Now all but the upload slots'
// worth are refused at once, and a small request is answered as usual.
// probe: a small request and whether its reply is the right one; stop ends
// the server (and so the uploads).
void ExpectAnswersBesideTrickledUploads(int port, bool tls, const char* uploadPath, const QByteArray& probe,
                                        const std::function<bool(const QByteArray&)>& answered,
                                        const std::function<void()>& stop) {
    TReplies replies;
    std::vector<std::unique_ptr<TTrickledUpload>> uploads;
    for (int i = 0; i < kUploaders; ++i) {
        uploads.push_back(std::make_unique<TTrickledUpload>(port, tls, uploadPath, replies));
        ASSERT_TRUE(uploads.back()->sending()) << i;
    }
    // Every upload has been let in or refused once this many are refused.
    const auto beyondTheSlots = static_cast<size_t>(kUploaders - devserver::ConnectionLimits{}.uploadSlots);
    const std::vector<QByteArray> refused = replies.Await(beyondTheSlots, 30s);
    EXPECT_EQ(refused.size(), beyondTheSlots);
    for (const QByteArray& reply : refused) {
        EXPECT_EQ(StatusOf(reply), 503) << reply.toStdString();
    }
    if (!refused.empty()) {
        EXPECT_EQ(JsonOf(refused.front()).value("code").toString(), "BUSY");
    }

    const auto [reply, seconds] = TimedRequest(port, tls, probe);
    EXPECT_TRUE(answered(reply)) << reply.left(300).toStdString();
    EXPECT_LT(seconds, 1.0);
    stop(); // the uploads that still send see their connections end
}

} // namespace

TEST(SlowUploads, SeventyTrickledUploadsLeaveTheContentServerAnswering) {
    TDevServerHarness harness;
    const QByteArray body = "userId=mgr&userPw=numira-demo";
    ExpectAnswersBesideTrickledUploads(
        harness.server().port(), true, kCreateExam, Head(kLogin, kForm + Length(body.size())) + body,
        [](const QByteArray& reply) {
            return StatusOf(reply) == 200 && JsonOf(reply).value("code").toString() == "OK";
        },
        [&harness] { harness.server().Stop(); });
}

TEST(SlowUploads, SeventyTrickledUploadsLeaveTheSchoolServiceAnswering) {
    QTemporaryDir folder;
    devserver::PeerOptions options;
    options.dataDir = (folder.path() + "/school").toStdString();
    devserver::SchoolPeer school(options);
    std::string error;
    ASSERT_TRUE(school.Start(&error)) << error;
    const std::string page = std::string(devserver::SchoolPeer::kPageFolder) + "logic_lecture_file_upload.jsp";
    ExpectAnswersBesideTrickledUploads(
        school.port(), false, page.c_str(),
        QByteArray("GET ") + devserver::SchoolPeer::kListingPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        [](const QByteArray& reply) { return StatusOf(reply) == 200 && BodyOf(reply).contains("<table>"); },
        [&school] { school.Stop(); });
}

// Each byte of an upload buys its share of the rate window: a body that
// comes at a fraction of the rate ends long before the request's own
// deadline, one at speed runs past many windows.
TEST(SlowUploads, AnUploadBehindTheMinimumRateEndsWhileOneAtSpeedPasses) {
    devserver::ConnectionLimits limits;
    limits.uploadLimit = 1 << 20;
    limits.uploadMinBytes = 1024;
    limits.uploadRateWindow = 1s;
    limits.uploadDeadline = 60s;
    TLimitedServer server(limits);
    const QByteArray body = Upload(48 * 1024);
    const QByteArray head = Head("/upload.json", kMultipart + Length(body.size()));

    // 4 KiB every 100 ms: more than a second in all.
    {
        TRawConnection client(server.port(), false);
        ASSERT_TRUE(client.Send(head));
        const auto start = Clock::now();
        for (qsizetype at = 0; at < body.size(); at += 4096) {
            std::this_thread::sleep_for(100ms);
            ASSERT_TRUE(client.Send(body.mid(at, 4096)));
        }
        const QByteArray reply = client.ReadReply(10s);
        EXPECT_EQ(StatusOf(reply), 200) << reply.toStdString();
        EXPECT_GT(SecondsSince(start), 1.0);
        EXPECT_EQ(server.TakeHandled(), size_t{48 * 1024 + 2});
    }

    // One byte every 50 ms: 20 bytes a second where 1 KiB is due.
    TRawConnection client(server.port(), false);
    ASSERT_TRUE(client.Send(head + body.left(200)));
    const auto start = Clock::now();
    std::atomic<bool> answered{false};
    std::thread trickle([&] {
        for (qsizetype at = 200; !answered && at < body.size() && client.Send(body.mid(at, 1)); ++at) {
            std::this_thread::sleep_for(50ms);
        }
    });
    const QByteArray reply = client.ReadReply(30s);
    const double seconds = SecondsSince(start);
    answered = true;
    trickle.join();
    EXPECT_EQ(StatusOf(reply), 408) << reply.toStdString();
    EXPECT_EQ(JsonOf(reply).value("code").toString(), "TIMEOUT");
    EXPECT_GT(seconds, 0.9);  // not before a window had passed
    EXPECT_LT(seconds, 20.0); // the deadline is a minute away
    EXPECT_EQ(server.TakeHandled(), std::nullopt);
}

TEST(SlowUploads, UploadsBeyondTheSlotsAreRefusedAtOnceAndAFinishedOneFreesItsSlot) {
    devserver::ConnectionLimits limits;
    limits.uploadSlots = 2;
    TLimitedServer server(limits);
    const QByteArray body = Upload(1000);
    const QByteArray head = Head("/upload.json", kMultipart + Length(body.size()) + "Expect: 100-continue\r\n");

    // Two uploads inside their bodies: each was let in and sent half of it.
    std::vector<std::unique_ptr<TRawConnection>> inside;
    for (int i = 0; i < 2; ++i) {
        inside.push_back(std::make_unique<TRawConnection>(server.port(), false));
        ASSERT_TRUE(inside.back()->Send(head));
        ASSERT_EQ(StatusOf(inside.back()->ReadHead(5s)), 100);
        ASSERT_TRUE(inside.back()->Send(body.left(500)));
    }

    // A third is refused instead of "100 Continue", and its connection ends.
    TRawConnection third(server.port(), false);
    ASSERT_TRUE(third.Send(head));
    const QByteArray refusal = third.ReadReply(5s);
    EXPECT_EQ(StatusOf(refusal), 503) << refusal.toStdString();
    EXPECT_EQ(JsonOf(refusal).value("code").toString(), "BUSY");
    EXPECT_FALSE(JsonOf(refusal).value("value").toObject().value("fail_msg").toString().isEmpty());
    EXPECT_TRUE(third.ClosedByServer(5s));

    // A form request needs no slot.
    TRawConnection form(server.port(), false);
    ASSERT_TRUE(form.Send(Head("/form.json", kForm + Length(3)) + "a=1"));
    EXPECT_EQ(StatusOf(form.ReadReply(5s)), 200);

    // The first finishes; the next upload, sent as soon as its reply came,
    // gets the slot.
    ASSERT_TRUE(inside[0]->Send(body.mid(500)));
    EXPECT_EQ(StatusOf(inside[0]->ReadReply(5s)), 200);
    TRawConnection next(server.port(), false);
    ASSERT_TRUE(next.Send(Head("/upload.json", kMultipart + Length(body.size())) + body));
    EXPECT_EQ(StatusOf(next.ReadReply(5s)), 200);
}

namespace {

// The worker threads of the servers in this process.
int Workers() {
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == devserver::kConnectionWorkerName) {
            ++count;
        }
    }
    return count;
}

// Waits until the number of workers meets the test; the last count.
int AwaitWorkers(const std::function<bool(int)>& test) {
    const auto until = Clock::now() + 20s;
    int count = Workers();
    while (!test(count) && Clock::now() < until) {
        std::this_thread::sleep_for(20ms);
        count = Workers();
    }
    return count;
}

} // namespace

// A fixed pool kept every worker for the server's life; these come with the
// connections and go when idle.
TEST(SlowUploads, WorkersComeWithConnectionsAndGoWhenIdle) {
    devserver::ConnectionLimits limits;
    limits.idleWorker = 200ms;
    TLimitedServer server(limits);
    // Those of servers before this one are gone.
    ASSERT_EQ(AwaitWorkers([](int n) { return n == 0; }), 0);
    {
        // Twenty requests whose headers never end, each on a worker.
        std::vector<std::unique_ptr<TRawConnection>> slow;
        for (int i = 0; i < 20; ++i) {
            slow.push_back(std::make_unique<TRawConnection>(server.port(), false));
            ASSERT_TRUE(slow.back()->Send("POST /form.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
        }
        EXPECT_EQ(AwaitWorkers([](int n) { return n >= 20; }), 20);
    }
    EXPECT_EQ(AwaitWorkers([](int n) { return n == 0; }), 0);
}

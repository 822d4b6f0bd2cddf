#include "DevServerHarness.h"
#include "LimitedServer.h"
#include "RawConnection.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr size_t kFormLimit = 1024;
constexpr size_t kUploadLimit = 16 * 1024;

devserver::ConnectionLimits SmallLimits() {
    devserver::ConnectionLimits limits;
    limits.bodyLimit = kFormLimit;
    limits.uploadLimit = kUploadLimit;
    limits.workers = 4;
    return limits;
}

const QByteArray kChunked = "Transfer-Encoding: chunked\r\n";

// The body in chunks of at most 500 bytes, with the last, empty one.
QByteArray Chunks(const QByteArray& body) {
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += 500) {
        const QByteArray piece = body.mid(at, 500);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Header lines each short enough for httplib, together too many.
QByteArray Filler(int lines, int length) {
    QByteArray out;
    for (int i = 0; i < lines; ++i) {
        out += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(length, 'f') + "\r\n";
    }
    return out;
}

} // namespace

// Every case on a fresh connection. A refusal comes before the body is read
// (most of these never send it) and ends the connection, so that an unread
// body is never taken for the next request.
TEST(BodyLimits, EachAddressTakesBodiesUpToItsOwnLimit) {
    TLimitedServer server(SmallLimits());
    const QByteArray upload = Upload(8 * 1024);
    const struct {
        const char* what;
        QByteArray sent;
        bool finish; // the client closes its side after sending
        int status;
        std::optional<size_t> handled;
    } cases[] = {
        {"a form body at its limit", Head("/form.json", kForm + Length(kFormLimit)) + QByteArray(kFormLimit, 'a'),
         false, 200, kFormLimit},
        {"a form body one byte over, announced", Head("/form.json", kForm + Length(kFormLimit + 1)), false, 413,
         std::nullopt},
        {"a form body over, waiting for 100 Continue",
         Head("/form.json", kForm + Length(5000) + "Expect: 100-continue\r\n"), false, 413, std::nullopt},
        {"a chunked form body over", Head("/form.json", kForm + kChunked) + Chunks(QByteArray(1500, 'a')), false,
         413, std::nullopt},
        {"a length that is no number", Head("/form.json", kForm + "Content-Length: 12abc\r\n"), false, 400,
         std::nullopt},
        {"a length beyond any number", Head("/form.json", kForm + "Content-Length: 99999999999999999999999\r\n"),
         false, 413, std::nullopt},
        {"headers beyond their allowance", Head("/form.json", kForm + Length(1) + Filler(10, 7000)) + "a", false,
         400, std::nullopt},
        {"an upload far larger than a form body", Head("/upload.json", kMultipart + Length(upload.size())) + upload,
         false, 200, 8 * 1024 + 2},
        {"an upload over its limit, announced", Head("/upload.json", kMultipart + Length(kUploadLimit + 1)), false,
         413, std::nullopt},
        {"a chunked upload over its limit", Head("/upload.json", kMultipart + kChunked) + Chunks(Upload(20000)),
         false, 413, std::nullopt},
        {"an upload cut short", Head("/upload.json", kMultipart + Length(upload.size())) + upload.left(4000), true,
         400, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRawConnection client(server.port(), false);
        ASSERT_TRUE(client.connected());
        client.Send(c.sent);
        if (c.finish) {
            client.FinishSending();
        }
        const QByteArray reply = client.ReadReply(3s);
        EXPECT_EQ(StatusOf(reply), c.status) << reply.left(200).toStdString();
        const QJsonObject json = QJsonDocument::fromJson(BodyOf(reply)).object();
        EXPECT_EQ(json.value("code").toString() == "OK", c.status == 200) << BodyOf(reply).toStdString();
        if (c.status != 200) {
            EXPECT_FALSE(json.value("value").toObject().value("fail_msg").toString().isEmpty());
            EXPECT_TRUE(client.ClosedByServer(3s));
        }
        EXPECT_EQ(server.TakeHandled(), c.handled);
    }
}

// The stand-in's own API addresses take at most 1 MiB; the announced length
// alone is refused at once, before a byte of the body.
TEST(BodyLimits, TheServersApiAddressesRefuseALargeBodyFromItsLength) {
    TDevServerHarness harness;
    TRawConnection client(harness.server().port(), true);
    ASSERT_TRUE(client.connected());
    client.Send(Head("/application/ruzozuvaz_member/user_manage/login/login/login.json",
                     kForm + Length(qsizetype{100} << 20)));
    const QByteArray reply = client.ReadReply(3s);
    EXPECT_EQ(StatusOf(reply), 413) << reply.toStdString();
    EXPECT_TRUE(client.ClosedByServer(3s));
}

#pragma once

// A client connection that sends exactly the bytes it is given, when it is
// told to: for requests no HTTP library sends (cut off, trickled, larger than
// announced). Plain or TLS (the certificate is not checked).

#include <QByteArray>

#include <chrono>
#include <optional>

struct ssl_st;
struct ssl_ctx_st;

class TRawConnection {
public:
    TRawConnection(int port, bool tls);
    ~TRawConnection();
    TRawConnection(const TRawConnection&) = delete;
    TRawConnection& operator=(const TRawConnection&) = delete;

    bool connected() const { return m_fd >= 0 && m_ready; }
    // False once the server has closed the connection.
    bool Send(const QByteArray& bytes);
    // Ends the sending side (over TLS with a close_notify first); the reply
    // can still be read.
    void FinishSending();

    // One reply: its status line, headers and Content-Length bytes of body;
    // what came until the server closed or the time passed otherwise.
    QByteArray ReadReply(std::chrono::milliseconds patience);
    // The status line and headers of the next reply, a "100 Continue" too;
    // what came until the server closed or the time passed otherwise. For a
    // reply that has no body, or whose body is not read.
    QByteArray ReadHead(std::chrono::milliseconds patience);
    // Whether the server closes the connection within the time (anything it
    // sends first is dropped).
    bool ClosedByServer(std::chrono::milliseconds patience);

private:
    // Bytes received: some, none at EOF, nullopt when the time passed.
    std::optional<QByteArray> Receive(std::chrono::steady_clock::time_point until);

    int m_fd = -1;
    bool m_ready = false;
    ssl_ctx_st* m_context = nullptr;
    ssl_st* m_ssl = nullptr;
};

// The status of a reply ("HTTP/1.1 413 ..."), 0 for none.
int StatusOf(const QByteArray& reply);
// The body of a reply.
QByteArray BodyOf(const QByteArray& reply);

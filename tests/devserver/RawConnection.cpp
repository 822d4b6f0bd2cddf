/*
 * Opens a TCP connection to a loopback port, optionally wrapped in TLS, and lets a test push exact
 * bytes and read whatever comes back. The constructor connects and handshakes while the socket
 * still blocks with time limits, then switches it to non-blocking. Send and Receive loop over the
 * raw socket or OpenSSL, waiting with poll for whichever direction the library asks for.
 * ReadReply, ReadHead and ClosedByServer all sit on Receive with a deadline, and StatusOf and
 * BodyOf pick apart the bytes they return.
 */
#include "RawConnection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QList>

namespace {

using Clock = std::chrono::steady_clock;

// Connecting and the TLS handshake wait no longer than this.
constexpr timeval kBlockingLimit{10, 0};

// Waits for the socket to take the next step; false when the time passed.
bool WaitFor(int fd, short events, Clock::time_point until) {
    // Milliseconds left before the deadline; when none are left poll is not called at all. poll
    // also returns a positive count on hangup or error, so the caller's next read or write reports
    // those.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{fd, events, 0};
    return left > 0 && ::poll(&p, 1, static_cast<int>(left)) > 0;
}

} // namespace

TRawConnection::TRawConnection(int port, bool tls) {
    // Ignored for the whole process so that a write to a closed peer, including one made inside
    // SSL_write, fails with an error instead of ending the test run.
    std::signal(SIGPIPE, SIG_IGN);
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // On each early return m_ready stays false, so connected() reports the failure; the destructor
    // still releases whatever was opened.
    if (m_fd < 0) {
        return;
    }
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &kBlockingLimit, sizeof(kBlockingLimit));
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &kBlockingLimit, sizeof(kBlockingLimit));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The target is always the local machine; only the port varies.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        return;
    }
    if (tls) {
        m_context = SSL_CTX_new(TLS_client_method());
        m_ssl = m_context ? SSL_new(m_context) : nullptr;
        // SSL_connect runs on the still-blocking socket, so it returns only once the handshake is
        // done, failed or timed out.
        if (!m_ssl || SSL_set_fd(m_ssl, m_fd) != 1 || SSL_connect(m_ssl) != 1) {
            // Leaves no queued OpenSSL error behind to be reported by a later, unrelated call.
            ERR_clear_error();
            return;
        }
    }
    // From here on nothing blocks: a TLS read that only meets a session
    // ticket must not hold up the sender.
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL, 0) | O_NONBLOCK);
    // Only reached when connecting and any handshake succeeded; it is the single place that makes
    // connected() true.
    m_ready = true;
}

TRawConnection::~TRawConnection() {
    // The session is freed before the context it was created from.
    if (m_ssl) {
        SSL_free(m_ssl);
    }
    if (m_context) {
        SSL_CTX_free(m_context);
    }
    ERR_clear_error();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool TRawConnection::Send(const QByteArray& bytes) {
    if (!connected()) {
        return false;
    }
    // One deadline covers the whole send, not each partial write, so a send that trickles in small
    // steps still ends after about ten seconds.
    const auto until = Clock::now() + std::chrono::seconds(kBlockingLimit.tv_sec);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const auto rest = bytes.size() - sent;
        short want = POLLOUT;
        if (m_ssl) {
            const int n = SSL_write(m_ssl, bytes.constData() + sent, static_cast<int>(rest));
            if (n > 0) {
                sent += n;
                continue;
            }
            // On a non-blocking socket SSL_write may stop because it must first read, for example
            // during a handshake message, and reports that instead of failing.
            const int error = SSL_get_error(m_ssl, n);
            ERR_clear_error();
            if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) {
                return false;
            }
            // Waits for readability when OpenSSL needs to read, otherwise for writability.
            want = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
        } else {
            const ssize_t n = ::send(m_fd, bytes.constData() + sent, static_cast<size_t>(rest), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                continue;
            }
            // Anything but a full send buffer, such as a reset, means the bytes can no longer be
            // delivered.
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return false;
            }
        }
        // Each partial write is followed by another attempt once the socket is ready; reaching the
        // deadline ends the send as a failure.
        if (!WaitFor(m_fd, want, until)) {
            return false;
        }
    }
    return true;
}

// After the half-close the server sees end of input while this side can still read its reply.
void TRawConnection::FinishSending() {
    if (m_ssl) {
        SSL_shutdown(m_ssl);
    }
    ::shutdown(m_fd, SHUT_WR);
}

// Returns the first chunk that arrives, at most 16 KiB, without waiting for more. An empty result
// means end of stream or an error, nullopt means the deadline passed, and an unconnected object
// reports end of stream at once.
std::optional<QByteArray> TRawConnection::Receive(Clock::time_point until) {
    if (!connected()) {
        return QByteArray();
    }
    char buffer[16 * 1024];
    for (;;) {
        short want = POLLIN;
        if (m_ssl) {
            // A read that consumes only a session ticket yields no data and reports WANT_READ, so
            // the loop waits and reads again.
            const int n = SSL_read(m_ssl, buffer, sizeof(buffer));
            if (n > 0) {
                return QByteArray(buffer, n);
            }
            const int error = SSL_get_error(m_ssl, n);
            ERR_clear_error();
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                return QByteArray(); // closed, reset or broken: the end either way
            }
            // OpenSSL may need to write before it can read; then the wait is for writability.
            want = error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
        } else {
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
            if (n > 0) {
                return QByteArray(buffer, static_cast<qsizetype>(n));
            }
            // Zero bytes is the server's orderly close; any error other than an empty buffer is
            // treated as the end too.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                return QByteArray();
            }
        }
        // Timing out is kept distinct from end of stream so ClosedByServer can tell them apart.
        if (!WaitFor(m_fd, want, until)) {
            return std::nullopt;
        }
    }
}

// Accumulates chunks until the head and Content-Length bytes of body have arrived. Without a
// Content-Length header the length stays 0, so the reply ends at the blank line. If the server
// closes or the time passes first, the partial bytes are returned.
QByteArray TRawConnection::ReadReply(std::chrono::milliseconds patience) {
    const auto until = Clock::now() + patience;
    QByteArray reply;
    for (;;) {
        const qsizetype headEnd = reply.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            qsizetype length = 0;
            // Header names are matched in any case; if the header appears twice, the last value
            // wins.
            for (const QByteArray& line : reply.left(headEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:")) {
                    // 15 skips "content-length:"; trimmed drops the space and the \r left by
                    // splitting on \n, and text that is not a number reads as 0.
                    length = line.mid(15).trimmed().toLongLong();
                }
            }
            // A "100 Continue" is no reply of its own.
            if (StatusOf(reply) == 100) {
                // Drops the interim head and loops without reading, so a reply already buffered
                // behind it is parsed first: "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 413 ..."
                // leaves only the 413 reply.
                reply.remove(0, headEnd + 4);
                continue;
            }
            // The body begins at headEnd + 4; bytes received beyond the body stay in the returned
            // array.
            if (reply.size() >= headEnd + 4 + length) {
                return reply;
            }
        }
        const std::optional<QByteArray> more = Receive(until);
        if (!more || more->isEmpty()) {
            return reply;
        }
        reply += *more;
    }
}

// Stops at the first blank line, but whole chunks are appended, so the result may already hold the
// start of the body.
QByteArray TRawConnection::ReadHead(std::chrono::milliseconds patience) {
    const auto until = Clock::now() + patience;
    QByteArray head;
    while (!head.contains("\r\n\r\n")) {
        const std::optional<QByteArray> more = Receive(until);
        if (!more || more->isEmpty()) {
            break;
        }
        head += *more;
    }
    return head;
}

// Reads and discards data until end of stream (true) or the deadline (false).
bool TRawConnection::ClosedByServer(std::chrono::milliseconds patience) {
    const auto until = Clock::now() + patience;
    for (;;) {
        const std::optional<QByteArray> more = Receive(until);
        if (!more) {
            return false;
        }
        if (more->isEmpty()) {
            return true;
        }
    }
}

// Reads the first line only: "HTTP/1.1 413 Payload Too Large" splits into words whose second, 413,
// is returned. A first word not starting with HTTP/ or a non-numeric second word gives 0.
int StatusOf(const QByteArray& reply) {
    const QList<QByteArray> words = reply.left(reply.indexOf("\r\n")).split(' ');
    return words.size() >= 2 && words[0].startsWith("HTTP/") ? words[1].toInt() : 0;
}

QByteArray BodyOf(const QByteArray& reply) {
    const qsizetype headEnd = reply.indexOf("\r\n\r\n");
    // Everything after the first blank line; after a "100 Continue" head this is the whole
    // following reply, not its body.
    return headEnd < 0 ? QByteArray() : reply.mid(headEnd + 4);
}

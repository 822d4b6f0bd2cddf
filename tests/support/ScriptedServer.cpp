/*
 * Runs the scripted HTTP server and the TCP relay on loopback sockets, each on background threads.
 * The server's thread takes one connection at a time. It reads one whole request and records it
 * under the mutex, so that requests() can copy the list from the test thread. It then hands the
 * request and a Reply to the script and closes the connection. The relay's accept thread starts
 * one pump thread per connection, which copies bytes both ways and skips reading the server's side
 * while held. Each destructor sets the stop flag, shuts the listening socket down and joins the
 * threads before closing it.
 */
#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binds to port 0 so that the system picks a free loopback port, then reads the chosen number back
// into port with getsockname.
int ListenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// Reads until the blank line that ends the headers and parses the request line and headers once.
// It then keeps reading until Content-Length body bytes have arrived past the four-byte separator.
// For example, with headers ending at index 100 and Content-Length 20, it returns once data holds
// 124 bytes, with the body taken from bytes 104 to 123. It returns false if 5 seconds pass with
// nothing to read, or if the peer closes or fails first.
bool ReadRequest(int fd, TScriptedServer::Request& request) {
    QByteArray data;
    char buffer[8192];
    qsizetype headerEnd = -1;
    qsizetype contentLength = 0;
    for (;;) {
        if (headerEnd < 0) {
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                // Lines are split on the newline alone; trimming drops each line's carriage
                // return.
                const QList<QByteArray> lines = data.left(headerEnd).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.path = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const QByteArray line = lines[i].trimmed();
                    const qsizetype colon = line.indexOf(':');
                    if (colon > 0) {
                        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
                    }
                }
                // A request without a Content-Length header is taken to have no body.
                contentLength = request.headers.value("content-length", "0").toLongLong();
            }
        }
        if (headerEnd >= 0 && data.size() >= headerEnd + 4 + contentLength) {
            request.body = data.mid(headerEnd + 4, contentLength);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) {
            return false;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return false;
        }
        data.append(buffer, n);
    }
}

} // namespace

// Loops because send may write only part of the bytes. Each written piece is added to m_sent, so
// sent() tells how far a reply got before the client left. MSG_NOSIGNAL keeps a closed peer from
// raising SIGPIPE.
bool TScriptedServer::Reply::Send(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (m_stop) {
            return false;
        }
        const ssize_t n =
            ::send(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += n;
        m_sent += n;
    }
    return true;
}

// Waits in poll slices of at most 20 ms, so a stop is noticed within about that time. It returns
// true only when the whole time has passed.
bool TScriptedServer::Reply::Pause(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (!m_stop) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            return true;
        }
        // A client that has gone shows as readable with nothing to read.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 20))) > 0) {
            char byte = 0;
            // Peeking leaves any real data unread; a result of zero means the client closed its
            // side.
            if (::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
                return false;
            }
        }
    }
    return false;
}

// Turns a plain script into a streaming one that sends the whole reply in one Send.
TScriptedServer::TScriptedServer(Script script)
    : TScriptedServer(StreamScript([script = std::move(script)](const Request& request, Reply& reply) {
          reply.Send(script(request));
      })) {}

TScriptedServer::TScriptedServer(StreamScript script) : m_script(std::move(script)) {
    m_listenFd = ListenOnLoopback(m_port);
    ::listen(m_listenFd, 16);
    // The thread starts only after the listening socket is ready, so Serve never polls an unset
    // descriptor.
    m_thread = std::thread([this] { Serve(); });
}

// Once the stop flag is set, Serve's loop ends within one 100 ms poll. Joining before the close
// keeps the thread from polling a closed descriptor.
TScriptedServer::~TScriptedServer() {
    m_stop = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    m_thread.join();
    ::close(m_listenFd);
}

QString TScriptedServer::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

QList<TScriptedServer::Request> TScriptedServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Connections are served one at a time, so a pausing script holds later clients in the listen
// backlog.
void TScriptedServer::Serve() {
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        const int client = ::accept(m_listenFd, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        Request request;
        if (ReadRequest(client, request)) {
            {
                std::lock_guard lock(m_mutex);
                m_requests.append(request);
            }
            Reply reply(client, m_stop);
            m_script(request, reply);
        }
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }
}

QByteArray TScriptedServer::Response(int status, const QByteArray& reason, const QByteArray& body,
                                     const QByteArray& contentType) {
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TScriptedServer::Script TScriptedServer::Always(QByteArray raw) {
    return [raw](const Request&) { return raw; };
}

// Binds to learn a free port number, then closes it, so connections to that port are refused
// unless something else takes the port in the meantime.
QString ClosedUrl() {
    int port = 0;
    const int fd = ListenOnLoopback(port);
    ::close(fd);
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

TRelay::TRelay(int targetPort) : m_targetPort(targetPort) {
    m_listenFd = ListenOnLoopback(m_port);
    ::listen(m_listenFd, 16);
    m_acceptThread = std::thread([this] { Accept(); });
}

// The pumps are joined after the accept thread has ended, so no thread is added to m_pumps while
// this loop runs.
TRelay::~TRelay() {
    m_stop = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    m_acceptThread.join();
    ::close(m_listenFd);
    for (std::thread& pump : m_pumps) {
        pump.join();
    }
}

void TRelay::Accept() {
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int client = ::accept(m_listenFd, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        // Counts every accepted connection, including those whose connection to the target then
        // fails.
        ++m_connections;
        std::lock_guard lock(m_mutex);
        m_pumps.emplace_back([this, client] { Pump(client); });
    }
}

// If the target refuses, both sockets are closed and the client just sees its connection end.
void TRelay::Pump(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(m_targetPort));
    if (::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    char buffer[16384];
    bool clientOpen = true;
    bool serverOpen = true;
    while (!m_stop && (clientOpen || serverOpen)) {
        // While held, the server's side is not read: its answer waits.
        const bool readServer = serverOpen && !m_held;
        pollfd p[2] = {{client, static_cast<short>(clientOpen ? POLLIN : 0), 0},
                       {server, static_cast<short>(readServer ? POLLIN : 0), 0}};
        if (::poll(p, 2, 20) <= 0) {
            continue;
        }
        // Passes on what one side sent; the number of bytes passed.
        const auto relay = [&](int from, int to, bool& open) -> qint64 {
            const ssize_t n = ::recv(from, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                open = false;
                ::shutdown(to, SHUT_WR);
                return 0;
            }
            for (ssize_t done = 0; done < n;) {
                const ssize_t sent = ::send(to, buffer + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
                if (sent <= 0) {
                    open = false;
                    return done;
                }
                done += sent;
            }
            return n;
        };
        if (clientOpen && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            m_clientBytes += relay(client, server, clientOpen);
        }
        if (readServer && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            m_serverBytes += relay(server, client, serverOpen);
        }
        // Once the server's side has ended, relaying stops and both sockets close, even if the
        // client is still open.
        if (!serverOpen) {
            break;
        }
    }
    ::close(server);
    ::close(client);
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A tiny HTTP server on a loopback port for transport edge cases: each
// connection gets one request, read whole, and the raw bytes the script
// returns (which may be anything, malformed replies included). A streaming
// script writes its reply piece by piece instead, with pauses between the
// pieces (a slow or trickling server) or an early end.
class TScriptedServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };
    using Script = std::function<QByteArray(const Request&)>;

    // The connection a streaming script writes to.
    class Reply {
    public:
        Reply(int fd, const std::atomic<bool>& stop) : m_fd(fd), m_stop(stop) {}
        // False once the client has gone or the server is stopping.
        bool Send(const QByteArray& bytes);
        // Waits; false (early) when the client has gone or the server is
        // stopping.
        bool Pause(std::chrono::milliseconds time);
        qint64 sent() const { return m_sent; }

    private:
        int m_fd;
        const std::atomic<bool>& m_stop;
        qint64 m_sent = 0;
    };
    using StreamScript = std::function<void(const Request&, Reply&)>;

    explicit TScriptedServer(Script script);
    explicit TScriptedServer(StreamScript script);
    ~TScriptedServer();

    QString url() const;
    QList<Request> requests() const;

    // A complete HTTP/1.1 response with Content-Length.
    static QByteArray Response(int status, const QByteArray& reason, const QByteArray& body,
                               const QByteArray& contentType = "application/json; charset=utf-8");
    // A server that answers every request with the same bytes.
    static Script Always(QByteArray raw);

private:
    void Serve();

    StreamScript m_script;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
};

// The base URL of a loopback port on which nothing listens.
QString ClosedUrl();

// A TCP relay from a loopback port to another one, which can hold back what
// the server sends: while held, the client's bytes still reach the server,
// but nothing of its answer reaches the client. For making a real server
// (TLS included) slow on demand. Each connection is relayed on a thread of
// its own.
class TRelay {
public:
    explicit TRelay(int targetPort);
    ~TRelay();
    TRelay(const TRelay&) = delete;
    TRelay& operator=(const TRelay&) = delete;

    int port() const { return m_port; }
    void Hold(bool held) { m_held = held; }
    int connections() const { return m_connections; }
    // Bytes relayed from clients to the server so far, and back.
    qint64 clientBytes() const { return m_clientBytes; }
    qint64 serverBytes() const { return m_serverBytes; }

private:
    void Accept();
    void Pump(int client);

    int m_targetPort;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_held{false};
    std::atomic<int> m_connections{0};
    std::atomic<qint64> m_clientBytes{0};
    std::atomic<qint64> m_serverBytes{0};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::vector<std::thread> m_pumps;
};

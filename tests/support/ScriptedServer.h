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

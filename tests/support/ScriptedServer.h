#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A tiny HTTP server on a loopback port for transport edge cases: each
// connection gets one request, read whole, and the raw bytes the script
// returns (which may be anything, malformed replies included).
class TScriptedServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };
    using Script = std::function<QByteArray(const Request&)>;

    explicit TScriptedServer(Script script);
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

    Script m_script;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
};

// The base URL of a loopback port on which nothing listens.
QString ClosedUrl();

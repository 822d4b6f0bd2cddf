#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// One HTTP exchange over libcurl. TLS certificates are always verified:
// against caFile when one is set, else against the system's trust store.
// Only http and https are spoken, on redirects too.

struct THttpOptions {
    QString caFile;
    int connectTimeoutSeconds = 10;
    // The exchange is given up when no byte moves for this long.
    int stallTimeoutSeconds = 60;
};

// One part of a multipart/form-data body: a file sent under its own file
// name, or a text.
struct THttpFormPart {
    QByteArray name;
    QString filePath; // a file part when not empty
    QByteArray data;  // the content of a text part
    QByteArray contentType;
    QByteArray transferEncoding; // e.g. "binary"; sent as Content-Transfer-Encoding

    // A file part with the type "application/octet-stream".
    static THttpFormPart File(const QByteArray& name, const QString& path);
    // A UTF-8 text part ("text/plain; charset=UTF-8", transfer encoding "binary").
    static THttpFormPart Text(const QByteArray& name, const QByteArray& utf8);
};

struct THttpRequest {
    QByteArray method = "GET"; // "GET", "POST" or "HEAD"
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // When not empty the request is a multipart/form-data POST of these parts
    // in order, and body is not used. File parts are read from disk while
    // they are sent.
    QList<THttpFormPart> parts;
    bool followRedirects = true;
    // When set, the body of a successful response (status below 400) is
    // handed over piece by piece instead of being kept in the response;
    // returning false aborts the transfer. The body of an error status is
    // kept in the response and never reaches the sink.
    std::function<bool(const char* data, size_t size)> sink;
    // Bytes received and expected (0 when unknown); returning false aborts.
    std::function<bool(qint64 done, qint64 total)> downloadProgress;
    std::function<bool(qint64 done, qint64 total)> uploadProgress;
};

enum class THttpFailure {
    None,
    Connect,   // no connection (refused, unreachable, name not resolved)
    Tls,       // the TLS handshake failed or the certificate is not trusted
    Timeout,   // connect time-out or stalled transfer
    Cancelled, // a callback asked to stop
    Other,
};

struct THttpResponse {
    THttpFailure failure = THttpFailure::Other;
    QString errorText;     // what went wrong when failure is not None
    int status = 0;        // HTTP status of the final response
    // Its reason phrase ("Not Found"); the usual phrase of the status when
    // the server sent none ("HTTP/1.1 500").
    QByteArray statusText;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    qint64 contentLength = -1;

    bool transported() const { return failure == THttpFailure::None; }
    bool isErrorStatus() const { return transported() && status >= 400; }
    QByteArray header(const QByteArray& lowerCaseName) const;
};

// One exchange on a fresh connection.
THttpResponse PerformHttp(const THttpRequest& request, const THttpOptions& options);

// The usual reason phrase of a status ("Internal Server Error" for 500), or
// "HTTP <status>" for one without.
QByteArray StandardReasonPhrase(int status);

// A client that keeps its connection open between exchanges with the same
// server (a HEAD followed by its GET, a run of picture fetches), saving the
// connection set-up and TLS handshake each time. Not for use by two threads
// at once.
class THttpConnection {
public:
    THttpConnection();
    ~THttpConnection();
    THttpConnection(const THttpConnection&) = delete;
    THttpConnection& operator=(const THttpConnection&) = delete;

    THttpResponse Perform(const THttpRequest& request, const THttpOptions& options);

private:
    void* m_curl = nullptr;
};

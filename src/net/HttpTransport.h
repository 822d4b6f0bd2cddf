#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <functional>
#include <shared_mutex>

// One HTTP exchange over libcurl. TLS certificates are always verified:
// against caFile when one is set, else against the system's trust store.
// Only http and https are spoken.
//
// Redirects (at most kMaxRedirects) are followed only to the origin of the
// address they come from (scheme, host and port), or to a host named in
// redirectHosts; never from https to http, and a request body is never sent
// again to another origin (307, 308). A refused redirect ends the exchange
// with THttpFailure::Redirect before anything is sent to its target.

inline constexpr int kMaxRedirects = 5;

struct THttpOptions {
    QString caFile;
    int connectTimeoutSeconds = 10;
    // The exchange is given up when no byte moves for this long.
    int stallTimeoutSeconds = 60;
    // The whole exchange, redirects included, is given up after this long,
    // however the bytes move; 0: no such limit.
    int deadlineSeconds = 0;
    // A response body kept in memory (every body not handed to a sink) may
    // hold at most this many bytes; a longer one ends the exchange with
    // THttpFailure::TooLarge and the memory kept never exceeds the limit.
    // 0: no limit.
    qint64 maxBodyBytes = 0;
    // Further hosts redirects may lead to: "host" (any port) or "host:port".
    QStringList redirectHosts = {};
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
    // When set and true, the exchange stops within a few milliseconds with
    // THttpFailure::Cancelled. Read from the thread that runs the exchange.
    const std::atomic<bool>* cancel = nullptr;
};

enum class THttpFailure {
    None,
    Connect,   // no connection (refused, unreachable, name not resolved)
    Tls,       // the TLS handshake failed or the certificate is not trusted
    Timeout,   // connect time-out or stalled transfer
    Cancelled, // a callback or the cancel flag asked to stop
    Deadline,  // the whole exchange took longer than deadlineSeconds
    TooLarge,  // the body kept in memory would exceed maxBodyBytes
    Redirect,  // a redirect that the rules above do not allow, or too many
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
    // The server answered a conditional request: what the client has is
    // still current, and no body came.
    bool notModified() const { return transported() && status == 304; }
    QByteArray header(const QByteArray& lowerCaseName) const;
};

// What a server said about the version of a body it sent (its ETag and
// Last-Modified headers), kept with the body so that it can be asked later
// whether the body changed: a conditional GET is answered 304 Not Modified,
// without the body, when it did not.
struct THttpValidators {
    QByteArray etag;
    QByteArray lastModified;

    bool isEmpty() const { return etag.isEmpty() && lastModified.isEmpty(); }
    // The validators of a response (none for a failed exchange).
    static THttpValidators Of(const THttpResponse& response);
    // If-None-Match and If-Modified-Since for what is known; none when
    // nothing is.
    QList<QPair<QByteArray, QByteArray>> ConditionHeaders() const;
};

// libcurl reads the process environment (proxy variables) while it works,
// on whatever thread runs a transfer, and reading it while another thread
// changes it is undefined. The program never changes it; code that does
// (tests, giving the tools they start their variables) holds this lock
// exclusively, and transfers hold it shared while libcurl works.
std::shared_mutex& EnvironmentLock();

// One exchange on a fresh connection.
THttpResponse PerformHttp(const THttpRequest& request, const THttpOptions& options);

// Why a redirect with the status from the address current to target may not
// be followed by the rules above (hasBody: the request carries a body);
// empty when it may.
QString RedirectRefusal(const QUrl& current, const QUrl& target, int status, bool hasBody,
                        const QStringList& redirectHosts);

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
    // Runs the transfers and keeps the open connections between them.
    void* m_multi = nullptr;
};

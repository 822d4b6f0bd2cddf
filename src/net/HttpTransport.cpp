/*
 * Runs one HTTP exchange per Perform call, with libcurl's easy handle driven by a multi handle so
 * that a cancel flag and a deadline can be checked between socket waits. Perform sets the options
 * and points the three callbacks at a TransferState on its own stack. OnHeader parses each status
 * line and header; at the blank line ending a block it calls HeadersComplete, which checks a
 * redirect with RedirectRefusal and a body's announced length against maxBodyBytes. OnBody sends
 * body bytes to the sink or to the bounded response buffer, and OnProgress handles cancelling,
 * stalls and the progress callbacks. After RunTransfer, Perform turns the recorded flags into one
 * THttpFailure, then detaches its buffers from the handle before freeing them.
 */
#include "net/HttpTransport.h"

#include <QHash>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <mutex>

namespace {

// curl_global_init is run at most once per process, by whichever connection is constructed first
// on whatever thread.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Reached by all three callbacks through their user pointer. It lives on Perform's stack for one
// exchange, so its pointers are valid only while RunTransfer runs.
struct TransferState {
    const THttpRequest* request = nullptr;
    const THttpOptions* options = nullptr;
    THttpResponse* response = nullptr;
    // Status of the response being received; its body goes to the sink only
    // when it is not an error.
    int currentStatus = 0;
    bool sinkFailed = false;
    // Stall detection: when bytes last moved in either direction.
    std::chrono::steady_clock::time_point lastActivity;
    // Starting at -1 makes the first progress call, even with zero bytes moved, count as activity.
    curl_off_t lastBytes = -1;
    std::chrono::seconds stallLimit{60};
    bool stalled = false;
    // Redirects: the address the current response answers, whether the
    // request still carries a body, and why a redirect was refused.
    QUrl currentUrl;
    bool hasBody = false;
    QString redirectRefused;
    // Set by HeadersComplete or OnBody. Perform reports it ahead of a refused redirect.
    bool tooLarge = false;
};

// A null cancel pointer means the request is never cancelled.
bool Cancelled(const THttpRequest& request) {
    return request.cancel && request.cancel->load();
}

// The port of a URL, its scheme's default when none is written.
int PortOf(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

QString OriginOf(const QUrl& url) {
    return QStringLiteral("%1://%2:%3").arg(url.scheme(), url.host()).arg(PortOf(url));
}

bool HostAllowed(const QUrl& target, const QStringList& hosts) {
    for (const QString& entry : hosts) {
        const QUrl allowed(QStringLiteral("https://") + entry.trimmed());
        if (!allowed.isValid() || allowed.host().isEmpty() ||
            allowed.host().compare(target.host(), Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (allowed.port() < 0 || allowed.port() == PortOf(target)) {
            return true;
        }
    }
    return false;
}

// The header block of a response is complete: a redirect is checked before
// it is followed, and a body announced as too long is refused before it
// comes. False ends the exchange.
bool HeadersComplete(TransferState& state) {
    const int status = state.currentStatus;
    if (status < 200) {
        return true; // an interim response; the real one follows
    }
    // Headers were cleared at this response's status line, so the location belongs to this hop of
    // the chain.
    const QByteArray location = state.response->header("location");
    if (state.request->followRedirects && status >= 300 && status < 400 && !location.isEmpty()) {
        // A relative Location is resolved against currentUrl, which follows each hop, not against
        // the request's first address.
        const QUrl target = state.currentUrl.resolved(QUrl::fromEncoded(location));
        state.redirectRefused =
            RedirectRefusal(state.currentUrl, target, status, state.hasBody, state.options->redirectHosts);
        if (!state.redirectRefused.isEmpty()) {
            return false;
        }
        state.currentUrl = target;
        // Keeping hasBody false after a 301, 302 or 303 means a later 307 or 308 hop to another
        // origin is not refused for a body that is no longer sent.
        if (status != 307 && status != 308) {
            state.hasBody = false; // the request goes on as a GET
        }
        return true;
    }
    const qint64 limit = state.options->maxBodyBytes;
    // Mirrors OnBody's routing: bytes stay in memory when there is no sink or when the status is
    // an error.
    const bool kept = !state.request->sink || status >= 400;
    // A 304 may announce the length of the body it stands for; neither it
    // nor a 204 carries one.
    const bool bodyFollows = state.request->method != "HEAD" && status != 204 && status != 304;
    if (limit > 0 && kept && bodyFollows) {
        bool known = false;
        // A missing or malformed Content-Length leaves known false. The early check is then
        // skipped and OnBody enforces the limit as bytes arrive.
        const qint64 announced = state.response->header("content-length").toLongLong(&known);
        if (known && announced > limit) {
            state.tooLarge = true;
            return false;
        }
        if (known && announced > 0) {
            // The announced size is at most the limit here, so the whole body fits in one
            // allocation.
            state.response->body.reserve(announced);
        }
    }
    return true;
}

// Any return value other than bytes makes libcurl abort with a write error. The flags set here let
// Perform tell why it stopped.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    if (state->request->sink && state->currentStatus < 400) {
        if (!state->request->sink(data, bytes)) {
            state->sinkFailed = true;
            return 0;
        }
        return bytes;
    }
    QByteArray& body = state->response->body;
    const qint64 limit = state->options->maxBodyBytes;
    if (limit > 0) {
        // With limit 1000, size 300 and capacity 400, a 200-byte chunk needs 500, so the buffer is
        // reserved to min(1000, max(500, 800)) = 800. A later chunk that brings the total past
        // 1000 sets tooLarge instead.
        const qint64 needed = body.size() + static_cast<qint64>(bytes);
        if (needed > limit) {
            state->tooLarge = true;
            return 0;
        }
        // Grown here rather than by append, so that the buffer never holds
        // more room than the limit.
        if (needed > body.capacity()) {
            body.reserve(std::min(limit, std::max(needed, 2 * body.capacity())));
        }
    }
    body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    // Each line arrives with its CRLF. Trimming it makes the blank line that ends a block empty.
    QByteArray line(data, static_cast<qsizetype>(bytes));
    line = line.trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response begins (the first one, or one after a redirect or
        // an interim 100 Continue): only the last one counts.
        state->response->headers.clear();
        const QList<QByteArray> parts = line.split(' ');
        // For "HTTP/1.1 404 Not Found" the status is 404 and the reason starts at 8 + 3 + 2 = 13,
        // which keeps "Not Found" with its inner space. "HTTP/1.1 500" has two parts and takes the
        // standard phrase. A non-numeric status becomes 0.
        state->currentStatus = parts.value(1).toInt();
        const QByteArray reason =
            parts.size() >= 3 ? line.mid(parts[0].size() + parts[1].size() + 2).trimmed() : QByteArray();
        state->response->statusText = reason.isEmpty() ? StandardReasonPhrase(state->currentStatus) : reason;
        return bytes;
    }
    if (line.isEmpty()) {
        // Returning 0 aborts the transfer. Perform then finds tooLarge or redirectRefused set.
        return HeadersComplete(*state) ? bytes : 0;
    }
    const qsizetype colon = line.indexOf(':');
    // Lines without a colon, or that begin with one, are dropped. Names are lower-cased so that
    // header() can match them exactly.
    if (colon > 0) {
        state->response->headers.append(
            {line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return bytes;
}

// A nonzero return aborts with CURLE_ABORTED_BY_CALLBACK. Perform tells the cases apart by the
// cancel flag, the stalled flag, or neither (a progress callback said stop).
int OnProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
    auto* state = static_cast<TransferState*>(user);
    if (Cancelled(*state->request)) {
        return 1;
    }
    // curl calls this about once a second even when nothing moves.
    const auto now = std::chrono::steady_clock::now();
    // The byte counts are cumulative, so any change in their sum is activity. With a 60-second
    // limit and a sum stuck at 5000 from t=10, the exchange is marked stalled at t=70.
    if (downNow + upNow != state->lastBytes) {
        state->lastBytes = downNow + upNow;
        state->lastActivity = now;
    } else if (now - state->lastActivity >= state->stallLimit) {
        state->stalled = true;
        return 1;
    }
    // Download is asked first. A false from it means the upload callback is not called.
    if (state->request->downloadProgress && !state->request->downloadProgress(downNow, downTotal)) {
        return 1;
    }
    if (state->request->uploadProgress && !state->request->uploadProgress(upNow, upTotal)) {
        return 1;
    }
    return 0;
}

// Codes not listed become Other. Perform sets no limit on the whole transfer with libcurl, so
// CURLE_OPERATION_TIMEDOUT here comes from the connect time-out.
THttpFailure Classify(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return THttpFailure::None;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return THttpFailure::Connect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return THttpFailure::Tls;
    case CURLE_OPERATION_TIMEDOUT:
        return THttpFailure::Timeout;
    case CURLE_ABORTED_BY_CALLBACK:
        return THttpFailure::Cancelled;
    case CURLE_TOO_MANY_REDIRECTS:
        return THttpFailure::Redirect;
    default:
        return THttpFailure::Other;
    }
}

// Builds the multipart body of the request; null when a part could not be
// set up.
curl_mime* BuildMime(CURL* curl, const QList<THttpFormPart>& parts, QString& error) {
    // Parts are added in list order. On the first failing step the whole mime is freed and error
    // names the part and gives libcurl's message, so Perform returns before attaching anything.
    curl_mime* mime = curl_mime_init(curl);
    for (const THttpFormPart& source : parts) {
        curl_mimepart* part = curl_mime_addpart(mime);
        CURLcode code = curl_mime_name(part, source.name.constData());
        if (code == CURLE_OK && !source.filePath.isEmpty()) {
            code = curl_mime_filedata(part, source.filePath.toLocal8Bit().constData());
        } else if (code == CURLE_OK) {
            code = curl_mime_data(part, source.data.constData(), static_cast<size_t>(source.data.size()));
        }
        if (code == CURLE_OK && !source.contentType.isEmpty()) {
            code = curl_mime_type(part, source.contentType.constData());
        }
        if (code == CURLE_OK && !source.transferEncoding.isEmpty()) {
            code = curl_mime_encoder(part, source.transferEncoding.constData());
        }
        if (code != CURLE_OK) {
            error = QStringLiteral("multipart part %1: %2")
                        .arg(QString::fromUtf8(source.name), QString::fromUtf8(curl_easy_strerror(code)));
            curl_mime_free(mime);
            return nullptr;
        }
    }
    return mime;
}

} // namespace

THttpFormPart THttpFormPart::File(const QByteArray& name, const QString& path) {
    THttpFormPart part;
    part.name = name;
    part.filePath = path;
    part.contentType = "application/octet-stream";
    return part;
}

THttpFormPart THttpFormPart::Text(const QByteArray& name, const QByteArray& utf8) {
    THttpFormPart part;
    part.name = name;
    part.data = utf8;
    part.contentType = "text/plain; charset=UTF-8";
    part.transferEncoding = "binary";
    return part;
}

// Linear search where the first match wins. The name must be given in lower case. An absent header
// and an empty value both give an empty array.
QByteArray THttpResponse::header(const QByteArray& lowerCaseName) const {
    for (const auto& [name, value] : headers) {
        if (name == lowerCaseName) {
            return value;
        }
    }
    return {};
}

// A failed exchange yields no validators. An error status or a 304 still has its headers read.
THttpValidators THttpValidators::Of(const THttpResponse& response) {
    if (!response.transported()) {
        return {};
    }
    return {response.header("etag"), response.header("last-modified")};
}

QList<QPair<QByteArray, QByteArray>> THttpValidators::ConditionHeaders() const {
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!etag.isEmpty()) {
        headers.append({"If-None-Match", etag});
    }
    if (!lastModified.isEmpty()) {
        headers.append({"If-Modified-Since", lastModified});
    }
    return headers;
}

// Built once as a function-local static. A status not listed, such as 418, gives "HTTP 418".
QByteArray StandardReasonPhrase(int status) {
    static const QHash<int, QByteArray> phrases = {
        {200, "OK"},
        {201, "Created"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    return phrases.value(status, "HTTP " + QByteArray::number(status));
}

// Checks run in order: the target must be a valid http or https address with a host; https never
// drops to http; the same origin always passes; another origin must be listed; then a 307 or 308
// that would resend a body there is refused. A 301 carrying a POST to a listed host passes,
// because its body is dropped.
QString RedirectRefusal(const QUrl& current, const QUrl& target, int status, bool hasBody,
                        const QStringList& hosts) {
    const QString scheme = target.scheme();
    if (!target.isValid() || target.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return QStringLiteral("허용되지 않는 주소로 이동하라는 응답입니다: %1").arg(target.toString());
    }
    if (current.scheme() == QLatin1String("https") && scheme != QLatin1String("https")) {
        return QStringLiteral("암호화되지 않은 주소로 이동하라는 응답을 따르지 않았습니다: %1")
            .arg(OriginOf(target));
    }
    const bool sameOrigin = scheme == current.scheme() &&
                            target.host().compare(current.host(), Qt::CaseInsensitive) == 0 &&
                            PortOf(target) == PortOf(current);
    if (sameOrigin) {
        return {};
    }
    if (!HostAllowed(target, hosts)) {
        return QStringLiteral("다른 서버로 이동하라는 응답을 따르지 않았습니다: %1").arg(OriginOf(target));
    }
    if (hasBody && (status == 307 || status == 308)) {
        return QStringLiteral("요청 내용을 다른 서버로 다시 보내라는 응답을 따르지 않았습니다: %1")
            .arg(OriginOf(target));
    }
    return {};
}

// Either handle may come back null. Perform checks both and reports the failure instead of using
// them.
THttpConnection::THttpConnection() {
    GlobalInit();
    m_curl = curl_easy_init();
    m_multi = curl_multi_init();
}

THttpConnection::~THttpConnection() {
    if (m_curl) {
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
    }
    if (m_multi) {
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    }
}

// A function-local static, so it exists before its first use from any thread.
std::shared_mutex& EnvironmentLock() {
    static std::shared_mutex lock;
    return lock;
}

// The connection is destroyed on return, so nothing stays open.
THttpResponse PerformHttp(const THttpRequest& request, const THttpOptions& options) {
    THttpConnection connection;
    return connection.Perform(request, options);
}

namespace {

// How often a running transfer looks at its cancel flag and its deadline
// while nothing happens on its sockets.
constexpr int kPollMs = 25;

enum class TLoopEnd { Done, Cancelled, Deadline, Failed };

// Runs the transfer of the easy handle on the multi handle until it ends,
// is cancelled or passes its deadline. code is the transfer's result when it
// ended by itself.
TLoopEnd RunTransfer(CURLM* multi, CURL* curl, const THttpRequest& request,
                     std::chrono::steady_clock::time_point deadline, CURLcode& code) {
    // On failure code keeps the CURLE_FAILED_INIT that Perform set before the call.
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
        return TLoopEnd::Failed;
    }
    TLoopEnd end = TLoopEnd::Failed;
    for (;;) {
        int running = 0;
        CURLMcode performed = CURLM_OK;
        {
            // Only perform is done under the shared lock. Polling and message reading happen
            // outside it, so an exclusive holder waits at most for one perform call.
            std::shared_lock environment(EnvironmentLock());
            performed = curl_multi_perform(multi, &running);
        }
        if (performed != CURLM_OK) {
            break;
        }
        int left = 0;
        bool finished = false;
        // Every queued message is drained, but only this handle's DONE ends the loop.
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                code = message->data.result;
                finished = true;
            }
        }
        if (finished) {
            end = TLoopEnd::Done;
            break;
        }
        // Checked after each perform as well as in OnProgress, so a set flag is seen within about
        // kPollMs even when libcurl calls no callback.
        if (Cancelled(request)) {
            end = TLoopEnd::Cancelled;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            end = TLoopEnd::Deadline;
            break;
        }
        // With 10 ms left the wait is 10; with 2 s left, or no deadline (time_point::max), it is
        // 25. Less than 1 ms left still waits 1 ms.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        const int wait = static_cast<int>(std::clamp<long long>(remaining, 1, kPollMs));
        // The poll returns early when a socket becomes ready.
        if (curl_multi_poll(multi, nullptr, 0, wait, nullptr) != CURLM_OK) {
            break;
        }
    }
    // A transfer removed before it ended is abandoned and its connection
    // closed; a finished one leaves its connection open for the next.
    curl_multi_remove_handle(multi, curl);
    return end;
}

} // namespace

THttpResponse THttpConnection::Perform(const THttpRequest& request, const THttpOptions& options) {
    THttpResponse response;
    auto* curl = static_cast<CURL*>(m_curl);
    auto* multi = static_cast<CURLM*>(m_multi);
    if (!curl || !multi) {
        response.errorText = QStringLiteral("HTTP client could not be created");
        return response;
    }
    // Every request starts from clean options; the open connection stays.
    curl_easy_reset(curl);
    const auto start = std::chrono::steady_clock::now();
    TransferState state;
    state.request = &request;
    state.options = &options;
    state.response = &response;
    state.lastActivity = start;
    // A setting below 1 is treated as one second.
    state.stallLimit = std::chrono::seconds(std::max(1, options.stallTimeoutSeconds));
    state.currentUrl = QUrl(request.url);
    // A POST counts as carrying a body even when that body is empty.
    state.hasBody = !request.parts.isEmpty() || request.method == "POST";
    // libcurl writes its message here. It must stay valid until it is detached at the end.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    const QByteArray url = request.url.toUtf8();
    const bool secure = state.currentUrl.scheme() == QLatin1String("https");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // From an https address, libcurl itself also refuses redirects to anything but https.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));

    // Verifies the certificate chain and, with 2, that the certificate names the host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = options.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    }

    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeoutSeconds));

    curl_mime* mime = nullptr;
    // Parts take precedence over method: a multipart request is sent as a POST whatever the method
    // says.
    if (!request.parts.isEmpty()) {
        mime = BuildMime(curl, request.parts, response.errorText);
        if (!mime) {
            return response;
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // Setting the size makes libcurl send every byte of a binary body, NULs included. The data
        // is read from request.body, which outlives the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    } else if (request.method != "GET") {
        // Any other method is sent by name, without request.body.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    }
    // No "Expect: 100-continue" round trip before large bodies.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (request.sink) {
        // Fewer, larger pieces for bodies that are streamed to disk.
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
    }

    // The deadline counts from before the options were set, so it covers every redirect hop.
    const auto deadline = options.deadlineSeconds > 0 ? start + std::chrono::seconds(options.deadlineSeconds)
                                                      : std::chrono::steady_clock::time_point::max();
    CURLcode code = CURLE_FAILED_INIT;
    const TLoopEnd end = RunTransfer(multi, curl, request, deadline, code);
    // Checked in this order: cancel, then deadline, then too large, then refused redirect, then
    // stall, sink failure and libcurl's code. A progress callback that returns false with the flag
    // unset reaches Classify and becomes Cancelled, with libcurl's message as the text.
    if (end == TLoopEnd::Cancelled || (code == CURLE_ABORTED_BY_CALLBACK && Cancelled(request))) {
        response.failure = THttpFailure::Cancelled;
        response.errorText = QStringLiteral("요청이 취소되었습니다.");
    } else if (end == TLoopEnd::Deadline) {
        response.failure = THttpFailure::Deadline;
        response.errorText = QStringLiteral("%1초 안에 끝나지 않았습니다.").arg(options.deadlineSeconds);
    } else if (state.tooLarge) {
        response.failure = THttpFailure::TooLarge;
        response.errorText = QStringLiteral("응답이 %1바이트를 넘습니다.").arg(options.maxBodyBytes);
    } else if (!state.redirectRefused.isEmpty()) {
        response.failure = THttpFailure::Redirect;
        response.errorText = state.redirectRefused;
    } else {
        response.failure = state.stalled      ? THttpFailure::Timeout
                           : state.sinkFailed ? THttpFailure::Cancelled
                                              : Classify(code);
        if (code != CURLE_OK) {
            response.errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        }
    }
    // Partial bodies are discarded too, for example after TooLarge. Status and headers are still
    // filled in below.
    if (!response.transported()) {
        // Nothing of a failed exchange is kept.
        response.body = QByteArray();
    }
    long status = 0;
    // This is the status of the last response received; it stays 0 when none arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
        response.contentLength = length;
    }
    // The handle must not keep pointers to what is freed here.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);
    curl_mime_free(mime);
    return response;
}

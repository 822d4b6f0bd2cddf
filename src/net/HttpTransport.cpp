#include "net/HttpTransport.h"

#include <QHash>
#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <mutex>

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TransferState {
    const THttpRequest* request = nullptr;
    THttpResponse* response = nullptr;
    // Status of the response being received; its body goes to the sink only
    // when it is not an error.
    int currentStatus = 0;
    bool sinkFailed = false;
    // Stall detection: when bytes last moved in either direction.
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t lastBytes = -1;
    std::chrono::seconds stallLimit{60};
    bool stalled = false;
};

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
    state->response->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    QByteArray line(data, static_cast<qsizetype>(bytes));
    line = line.trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response begins (the first one, or one after a redirect or
        // an interim 100 Continue): only the last one counts.
        state->response->headers.clear();
        const QList<QByteArray> parts = line.split(' ');
        state->currentStatus = parts.value(1).toInt();
        const QByteArray reason =
            parts.size() >= 3 ? line.mid(parts[0].size() + parts[1].size() + 2).trimmed() : QByteArray();
        state->response->statusText = reason.isEmpty() ? StandardReasonPhrase(state->currentStatus) : reason;
        return bytes;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) {
        state->response->headers.append(
            {line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return bytes;
}

int OnProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
    auto* state = static_cast<TransferState*>(user);
    // curl calls this about once a second even when nothing moves.
    const auto now = std::chrono::steady_clock::now();
    if (downNow + upNow != state->lastBytes) {
        state->lastBytes = downNow + upNow;
        state->lastActivity = now;
    } else if (now - state->lastActivity >= state->stallLimit) {
        state->stalled = true;
        return 1;
    }
    if (state->request->downloadProgress && !state->request->downloadProgress(downNow, downTotal)) {
        return 1;
    }
    if (state->request->uploadProgress && !state->request->uploadProgress(upNow, upTotal)) {
        return 1;
    }
    return 0;
}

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
    default:
        return THttpFailure::Other;
    }
}

// Builds the multipart body of the request; null when a part could not be
// set up.
curl_mime* BuildMime(CURL* curl, const QList<THttpFormPart>& parts, QString& error) {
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

QByteArray THttpResponse::header(const QByteArray& lowerCaseName) const {
    for (const auto& [name, value] : headers) {
        if (name == lowerCaseName) {
            return value;
        }
    }
    return {};
}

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

THttpConnection::THttpConnection() {
    GlobalInit();
    m_curl = curl_easy_init();
}

THttpConnection::~THttpConnection() {
    if (m_curl) {
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
    }
}

THttpResponse PerformHttp(const THttpRequest& request, const THttpOptions& options) {
    THttpConnection connection;
    return connection.Perform(request, options);
}

THttpResponse THttpConnection::Perform(const THttpRequest& request, const THttpOptions& options) {
    THttpResponse response;
    auto* curl = static_cast<CURL*>(m_curl);
    if (!curl) {
        response.errorText = QStringLiteral("HTTP client could not be created");
        return response;
    }
    // Every request starts from clean options; the open connection stays.
    curl_easy_reset(curl);
    TransferState state;
    state.request = &request;
    state.response = &response;
    state.lastActivity = std::chrono::steady_clock::now();
    state.stallLimit = std::chrono::seconds(std::max(1, options.stallTimeoutSeconds));
    char errorBuffer[CURL_ERROR_SIZE] = {};

    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);

    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = options.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    }

    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeoutSeconds));

    curl_mime* mime = nullptr;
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
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    } else if (request.method != "GET") {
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

    const CURLcode code = curl_easy_perform(curl);
    response.failure = state.stalled      ? THttpFailure::Timeout
                       : state.sinkFailed ? THttpFailure::Cancelled
                                          : Classify(code);
    if (code != CURLE_OK) {
        response.errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    }
    long status = 0;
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

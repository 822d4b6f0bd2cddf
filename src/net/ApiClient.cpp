/*
 * Carries each API call from request to outcome. A POST or GET becomes an HTTP request with fixed
 * headers, and Exchange sends it over the one shared connection on the worker thread while
 * RunWaiting holds the calling thread in the installed waiter. The failure kind then decides
 * whether the user is told and the call settles, or whether the reply goes on to an envelope
 * parser. The message texts for each kind are built here, and TQuietCalls redirects those messages
 * for its lifetime. Calls never nest: m_calling makes a second call end at once.
 */
#include "net/ApiClient.h"

#include "platform/CodePage.h"

using namespace Qt::StringLiterals;

QList<QPair<QByteArray, QByteArray>> ApiRequestHeaders(const QString& mode) {
    // Only Content-Type depends on mode: exactly "form" gives the form type, any other text gives
    // JSON.
    const QByteArray type = mode == "form"_L1 ? "application/x-www-form-urlencoded" : "application/json";
    return {
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
        {"Accept", "application/json"},
        {"Accept-Charset", "utf-8"},
        {"Accept-Language", "utf-8"},
        {"Content-Encoding", "utf-8"},
        {"Content-Type", type + "; charset=utf-8"},
    };
}

namespace {
QString SizeText(qint64 bytes) {
    const qint64 mebibyte = 1024 * 1024;
    // Whole mebibytes print as such, anything else as a byte count: 2097152 gives "2 MiB", 2097153
    // a byte count.
    if (bytes % mebibyte == 0) {
        return u"%1 MiB"_s.arg(bytes / mebibyte);
    }
    return u"%1바이트"_s.arg(bytes);
}
} // namespace

QString CallDeadlineText(int seconds) {
    return u"서버가 %1초 안에 응답을 마치지 않아 요청을 중단했습니다.\r\n"
           u"네트워크 상태를 확인한 뒤 다시 시도하세요."_s.arg(seconds);
}

QString ReplyTooLargeText(qint64 limitBytes) {
    return u"서버의 응답이 너무 커서(%1 초과) 받지 않았습니다."_s.arg(SizeText(limitBytes));
}

QString RequestTooLargeText(qint64 size, qint64 limitBytes) {
    return u"보낼 요청이 너무 커서(%1바이트, 서버가 받는 최대 크기 %2) 보내지 않았습니다.\r\n"
           u"한 번에 보내는 항목 수를 줄여 다시 시도하세요."_s.arg(size).arg(SizeText(limitBytes));
}

QString RedirectRefusedText(const QString& detail) {
    return u"서버가 요청을 허용되지 않은 곳으로 넘기려 하여 따르지 않았습니다.\r\n"_s + detail;
}

TApiClient::TApiClient(const TSettings& settings, const TFolderLayout& layout, IPrompter& prompter)
    : m_settings(settings), m_layout(layout), m_prompter(prompter),
      m_connection(std::make_unique<THttpConnection>()) {
    // One call at a time; the thread stays for the next call a while.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(u"api-client"_s);
}

TApiClient::~TApiClient() {
    m_worker.waitForDone();
}

THttpOptions TApiClient::httpOptions() const {
    // Starts from the transfer options and replaces only the deadline, so every other limit is
    // shared by calls and transfers.
    THttpOptions options = fileTransferOptions();
    options.deadlineSeconds = m_settings.callDeadlineSeconds;
    return options;
}

THttpOptions TApiClient::fileTransferOptions() const {
    THttpOptions options;
    options.caFile = m_settings.caFile;
    options.connectTimeoutSeconds = m_settings.connectTimeoutSeconds;
    options.stallTimeoutSeconds = m_settings.stallTimeoutSeconds;
    options.maxBodyBytes = m_settings.maxReplyBytes;
    options.redirectHosts = m_settings.redirectHosts;
    options.deadlineSeconds = m_settings.transferDeadlineSeconds;
    return options;
}

QString TApiClient::Url(const QString& path) const { return m_settings.serverUrl + path; }

bool TApiClient::RunWaiting(const std::function<void(const std::atomic<bool>* cancel)>& work) {
    // The flag is set before the worker starts, so a call begun from inside the wait below finds
    // it set and returns false without running.
    if (m_calling) {
        return false;
    }
    m_calling = true;
    TCallInProgress call;
    // The task captures work and call by reference, and both live in this frame, so the frame must
    // not end while the worker still uses them.
    m_worker.start([&] {
        work(call.cancelFlag());
        call.MarkFinished();
    });
    // Wait may return once isFinished is true, but MarkFinished sets that before it emits
    // finished. The worker can therefore still be inside MarkFinished here.
    m_waiter->Wait(call);
    // The worker has ended the work; what it still holds of the caller's
    // frame is let go before the frame is.
    call.WaitFinished();
    m_worker.waitForDone();
    m_calling = false;
    return true;
}

TApiClient::TExchange TApiClient::Exchange(THttpRequest& request) {
    TExchange exchange;
    // Checked before the size limit, so a nested call only logs a warning and shows the user
    // nothing.
    if (m_calling) {
        qWarning("API call to %s not sent: another call is waiting for its reply", qPrintable(request.url));
        exchange.settled = true;
        return exchange;
    }
    // A maxRequestBytes of 0 or less turns the check off.
    if (m_settings.maxRequestBytes > 0 && request.body.size() > m_settings.maxRequestBytes) {
        // The server would refuse it unread; the user learns why before
        // anything is sent.
        Prompter().Fail(RequestTooLargeText(request.body.size(), m_settings.maxRequestBytes));
        exchange.settled = true;
        return exchange;
    }
    const THttpOptions options = httpOptions();
    THttpResponse response;
    // One connection serves the calls one after another (the server keeps it
    // open); nothing else of a call (cookies, headers) is kept.
    RunWaiting([&](const std::atomic<bool>* cancel) {
        // The cancel flag is attached only while Perform runs, so the request never keeps a
        // pointer to a finished call's flag.
        request.cancel = cancel;
        response = m_connection->Perform(request, options);
        request.cancel = nullptr;
    });

    // settled is true for each early return below; only the failures that fall through reset it.
    exchange.settled = true;
    switch (response.failure) {
    case THttpFailure::Tls:
        Prompter().Fail(QString::fromUtf8(kUntrustedServerText));
        return exchange;
    case THttpFailure::Cancelled:
        exchange.cancelled = true;
        Prompter().Inform(QString::fromUtf8(kCallCancelledText));
        return exchange;
    case THttpFailure::Deadline:
        Prompter().Fail(CallDeadlineText(options.deadlineSeconds));
        return exchange;
    case THttpFailure::TooLarge:
        Prompter().Fail(ReplyTooLargeText(options.maxBodyBytes));
        return exchange;
    case THttpFailure::Redirect:
        Prompter().Fail(RedirectRefusedText(response.errorText));
        return exchange;
    case THttpFailure::None:
    // These are not told here. settled goes back to false, and with nothing transported
    // PostRequest hands the envelope an empty reply.
    case THttpFailure::Connect:
    case THttpFailure::Timeout:
    case THttpFailure::Other:
        break;
    }
    exchange.settled = false;
    if (!response.transported()) {
        return exchange;
    }
    exchange.status = response.status;
    exchange.errorStatus = response.isErrorStatus();
    exchange.statusText = std::move(response.statusText);
    exchange.body = std::move(response.body);
    return exchange;
}

void TApiClient::PostRequest(const QString& url, const QString& params, const QString& mode, TPostResult& result,
                             bool jsonReply) {
    THttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = ApiRequestHeaders(mode);
    // The body is converted to code page 949 bytes first, so Exchange's size check measures those
    // bytes.
    request.body = ToCodePage949(params);
    TExchange exchange = Exchange(request);
    if (exchange.settled) {
        // Its message has been shown; the caller sees the outcome of a
        // failed transport.
        result = TPostResult();
        result.cancelled = exchange.cancelled;
        return;
    }
    if (exchange.errorStatus && jsonReply) {
        // The server answered but would not do it: what it said (or its
        // status) is the message, once, and there is no reply to read.
        result = TPostResult();
        result.status = exchange.status;
        Prompter().Fail(HttpErrorReplyText(exchange.status, exchange.statusText, exchange.body));
        return;
    }
    // A legacy reply of an error status is its status text, as the envelope
    // expects it.
    const QByteArray reply = exchange.errorStatus ? exchange.statusText : exchange.body;
    // The JSON envelope also gets the reply log path; the legacy one gets the reply decoded from
    // UTF-8.
    result = jsonReply ? ParseJsonEnvelope(reply, Prompter(), m_layout.GetReplyLogPath())
                       : ParseLegacyEnvelope(QString::fromUtf8(reply), Prompter());
    // Set after parsing, so it overrides whatever the envelope put there; it is 0 when nothing was
    // transported.
    result.status = exchange.status;
}

QString TApiClient::GetRequest(const QString& url) {
    THttpRequest request;
    request.method = "GET";
    request.url = url;
    request.headers = ApiRequestHeaders(u"json"_s);
    const TExchange exchange = Exchange(request);
    // A settled failure and an empty body look the same to the caller: both give an empty string.
    if (exchange.settled) {
        return {};
    }
    return QString::fromUtf8(exchange.errorStatus ? exchange.statusText : exchange.body);
}

// Saving the previous target lets scopes nest: the inner scope restores the outer scope's
// collector when it ends.
TQuietCalls::TQuietCalls(TApiClient& api) : m_api(api), m_before(api.m_quiet) {
    m_api.m_quiet = &m_messages;
}

TQuietCalls::~TQuietCalls() {
    // Scopes must end in reverse order of creation. An out-of-order end would restore a collector
    // that has already been destroyed.
    m_api.m_quiet = m_before;
}

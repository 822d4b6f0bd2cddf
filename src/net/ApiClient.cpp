#include "net/ApiClient.h"

#include "platform/CodePage.h"

using namespace Qt::StringLiterals;

QList<QPair<QByteArray, QByteArray>> ApiRequestHeaders(const QString& mode) {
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

QString CallDeadlineText(int seconds) {
    return u"서버가 %1초 안에 응답을 마치지 않아 요청을 중단했습니다.\r\n"
           u"네트워크 상태를 확인한 뒤 다시 시도하세요."_s.arg(seconds);
}

QString ReplyTooLargeText(qint64 limitBytes) {
    const qint64 mebibyte = 1024 * 1024;
    const QString limit =
        limitBytes % mebibyte == 0 ? u"%1 MiB"_s.arg(limitBytes / mebibyte) : u"%1바이트"_s.arg(limitBytes);
    return u"서버의 응답이 너무 커서(%1 초과) 받지 않았습니다."_s.arg(limit);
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
    THttpOptions options;
    options.caFile = m_settings.caFile;
    options.connectTimeoutSeconds = m_settings.connectTimeoutSeconds;
    options.stallTimeoutSeconds = m_settings.stallTimeoutSeconds;
    options.maxBodyBytes = m_settings.maxReplyBytes;
    options.redirectHosts = m_settings.redirectHosts;
    return options;
}

QString TApiClient::Url(const QString& path) const { return m_settings.serverUrl + path; }

QByteArray TApiClient::Exchange(THttpRequest& request, bool& settled) {
    settled = false;
    if (m_calling) {
        qWarning("API call to %s not sent: another call is waiting for its reply", qPrintable(request.url));
        settled = true;
        return {};
    }
    m_calling = true;
    THttpOptions options = httpOptions();
    options.deadlineSeconds = m_settings.callDeadlineSeconds;
    TCallInProgress call;
    request.cancel = call.cancelFlag();
    THttpResponse response;
    // One connection serves the calls one after another (the server keeps it
    // open); nothing else of a call (cookies, headers) is kept.
    m_worker.start([&] {
        response = m_connection->Perform(request, options);
        call.MarkFinished();
    });
    m_waiter->Wait(call);
    // The worker has ended the exchange; what it still holds of this frame
    // is let go before the frame is.
    call.WaitFinished();
    m_worker.waitForDone();
    request.cancel = nullptr;
    m_calling = false;

    settled = true;
    switch (response.failure) {
    case THttpFailure::Tls:
        Prompter().Fail(QString::fromUtf8(kUntrustedServerText));
        return {};
    case THttpFailure::Cancelled:
        Prompter().Inform(QString::fromUtf8(kCallCancelledText));
        return {};
    case THttpFailure::Deadline:
        Prompter().Fail(CallDeadlineText(options.deadlineSeconds));
        return {};
    case THttpFailure::TooLarge:
        Prompter().Fail(ReplyTooLargeText(options.maxBodyBytes));
        return {};
    case THttpFailure::Redirect:
        Prompter().Fail(RedirectRefusedText(response.errorText));
        return {};
    case THttpFailure::None:
    case THttpFailure::Connect:
    case THttpFailure::Timeout:
    case THttpFailure::Other:
        break;
    }
    settled = false;
    if (!response.transported()) {
        return {};
    }
    if (response.isErrorStatus()) {
        return response.statusText;
    }
    return std::move(response.body);
}

void TApiClient::PostRequest(const QString& url, const QString& params, const QString& mode, TPostResult& result,
                             bool jsonReply) {
    THttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = ApiRequestHeaders(mode);
    request.body = ToCodePage949(params);
    bool settled = false;
    const QByteArray reply = Exchange(request, settled);
    if (settled) {
        // Its message has been shown; the caller sees the outcome of a
        // failed transport.
        result = TPostResult();
        return;
    }
    result = jsonReply ? ParseJsonEnvelope(reply, Prompter(), m_layout.GetReplyLogPath())
                       : ParseLegacyEnvelope(QString::fromUtf8(reply), Prompter());
}

QString TApiClient::GetRequest(const QString& url) {
    THttpRequest request;
    request.method = "GET";
    request.url = url;
    request.headers = ApiRequestHeaders(u"json"_s);
    bool settled = false;
    return QString::fromUtf8(Exchange(request, settled));
}

TQuietCalls::TQuietCalls(TApiClient& api) : m_api(api), m_before(api.m_quiet) {
    m_api.m_quiet = &m_messages;
}

TQuietCalls::~TQuietCalls() {
    m_api.m_quiet = m_before;
}

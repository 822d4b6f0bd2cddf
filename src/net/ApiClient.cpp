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

TApiClient::TApiClient(const TSettings& settings, const TFolderLayout& layout, IPrompter& prompter)
    : m_settings(settings), m_layout(layout), m_prompter(prompter), m_connection(std::make_unique<THttpConnection>()) {}

TApiClient::~TApiClient() = default;

THttpOptions TApiClient::httpOptions() const {
    return {m_settings.caFile, m_settings.connectTimeoutSeconds, m_settings.stallTimeoutSeconds};
}

QString TApiClient::Url(const QString& path) const { return m_settings.serverUrl + path; }

QByteArray TApiClient::Exchange(THttpRequest& request, bool& untrusted) {
    // One connection serves the calls one after another (the server keeps it
    // open); nothing else of a call (cookies, headers) is kept.
    const THttpResponse response = m_connection->Perform(request, httpOptions());
    untrusted = response.failure == THttpFailure::Tls;
    if (untrusted) {
        m_prompter.Fail(QString::fromUtf8(kUntrustedServerText));
        return {};
    }
    if (!response.transported()) {
        return {};
    }
    if (response.isErrorStatus()) {
        return response.statusText;
    }
    return response.body;
}

void TApiClient::PostRequest(const QString& url, const QString& params, const QString& mode, TPostResult& result,
                             bool jsonReply) {
    THttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = ApiRequestHeaders(mode);
    request.body = ToCodePage949(params);
    bool untrusted = false;
    const QByteArray reply = Exchange(request, untrusted);
    if (untrusted) {
        // The certificate message has been shown; the caller sees the
        // outcome of a failed transport.
        result = TPostResult();
        return;
    }
    result = jsonReply ? ParseJsonEnvelope(reply, m_prompter, m_layout.GetReplyLogPath())
                       : ParseLegacyEnvelope(QString::fromUtf8(reply), m_prompter);
}

QString TApiClient::GetRequest(const QString& url) {
    THttpRequest request;
    request.method = "GET";
    request.url = url;
    request.headers = ApiRequestHeaders(u"json"_s);
    bool untrusted = false;
    return QString::fromUtf8(Exchange(request, untrusted));
}

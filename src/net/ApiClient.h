#pragma once

#include "net/Envelope.h"
#include "net/HttpTransport.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "store/FolderLayout.h"

#include <QString>

#include <memory>

inline constexpr char kUntrustedServerText[] =
    "서버의 보안 인증서를 확인할 수 없어 연결하지 않았습니다.\r\n"
    "신뢰하는 인증서(CA 파일) 설정을 확인하세요.";

// Every call to the server's API goes through here: a POST of a parameter
// text on a fresh connection, then the reply read with the JSON or the legacy
// envelope. Synchronous; failures end in the returned outcome and the
// envelope's message boxes, never in an exception.
class TApiClient {
public:
    TApiClient(const TSettings& settings, const TFolderLayout& layout, IPrompter& prompter);
    ~TApiClient();
    TApiClient(const TApiClient&) = delete;
    TApiClient& operator=(const TApiClient&) = delete;

    // mode "form" sends a form body; any other mode a JSON body. The body
    // travels as code page 949 bytes.
    void PostRequest(const QString& url, const QString& params, const QString& mode, TPostResult& result,
                     bool jsonReply);
    // The reply body of a GET, the status text on an HTTP error status, empty
    // on any other failure.
    QString GetRequest(const QString& url);

    // The content server's base URL followed by the path.
    QString Url(const QString& path) const;

    THttpOptions httpOptions() const;
    IPrompter& prompter() const { return m_prompter; }

private:
    // The reply text (UTF-8) by the envelope's rules: the body, the status
    // text of an HTTP error status, or empty after a transport failure. Shows
    // the certificate message itself and reports it through untrusted.
    QByteArray Exchange(THttpRequest& request, bool& untrusted);

    const TSettings& m_settings;
    const TFolderLayout& m_layout;
    IPrompter& m_prompter;
    std::unique_ptr<THttpConnection> m_connection;
};

// The request headers every API call sends.
QList<QPair<QByteArray, QByteArray>> ApiRequestHeaders(const QString& mode);

#pragma once

#include "net/CallWaiter.h"
#include "net/Envelope.h"
#include "net/HttpTransport.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "store/FolderLayout.h"

#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>

#include <memory>

inline constexpr char kUntrustedServerText[] =
    "서버의 보안 인증서를 확인할 수 없어 연결하지 않았습니다.\r\n"
    "신뢰하는 인증서(CA 파일) 설정을 확인하세요.";

inline constexpr char kCallCancelledText[] =
    "서버 요청을 취소했습니다.\r\n"
    "서버가 이미 처리했을 수도 있으니 목록을 다시 불러와 확인하세요.";

// Every call to the server's API goes through here: a POST of a parameter
// text, then the reply read with the JSON or the legacy envelope.
// Failures end in the returned outcome and the envelope's message boxes,
// never in an exception.
//
// A call is synchronous for its caller, but the exchange itself runs on the
// client's worker thread while the calling thread waits through the
// installed waiter (the program's keeps the windows painting and offers to
// cancel). Besides the stall time-out each call has an overall deadline.
// A cancelled call, one past its deadline, one whose reply is larger than
// the limit and one that a redirect would take elsewhere end like a failed
// transport (ret false, no object) with one message that says why.
//
// One call at a time: a call made while another one waits (by a timer or
// queued work that the wait lets run) is not sent at all. It ends at once
// like a failed transport, without a message, and leaves the waiting call
// and its connection untouched.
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

    // The options of the calls and of the small transfers that stand in for
    // them (pictures): trust, time-outs, reply limit, redirect hosts and the
    // call deadline.
    THttpOptions httpOptions() const;
    // The same for content files moved with a progress window (packages,
    // lectures, uploads): their deadline is the transfer deadline.
    THttpOptions fileTransferOptions() const;

    // Runs work on the client's worker thread while the calling thread waits
    // as it waits for a call (the program's waiter keeps the windows painting
    // and offers to cancel: the flag handed to work is set then). False,
    // without running it, while another call waits.
    bool RunWaiting(const std::function<void(const std::atomic<bool>* cancel)>& work);
    IPrompter& prompter() const { return m_prompter; }

    // How the calling thread waits while an exchange runs; nullptr: it
    // blocks. The waiter must outlive every call made through it.
    void SetWaiter(ICallWaiter* waiter) { m_waiter = waiter ? waiter : &m_plainWaiter; }
    // True while a call waits for its exchange.
    bool isCalling() const { return m_calling; }

private:
    // The reply (UTF-8) with its status, or nothing after a transport
    // failure. settled is set when the call failed in a way that has been
    // told to the user already (or that is not to be told): the envelope is
    // not read then.
    struct TExchange {
        bool settled = false;
        bool cancelled = false;
        int status = 0;
        bool errorStatus = false;
        QByteArray statusText;
        QByteArray body;
    };
    TExchange Exchange(THttpRequest& request);
    // Where the calls' messages go: the user, or a quiet scope's list.
    IPrompter& Prompter() const { return m_quiet ? *m_quiet : m_prompter; }
    friend class TQuietCalls;

    const TSettings& m_settings;
    const TFolderLayout& m_layout;
    IPrompter& m_prompter;
    std::unique_ptr<THttpConnection> m_connection;
    TPlainCallWaiter m_plainWaiter;
    ICallWaiter* m_waiter = &m_plainWaiter;
    bool m_calling = false;
    IPrompter* m_quiet = nullptr;
    // Runs the exchanges; declared last, so that it is gone (its thread
    // joined) before the connection it uses.
    QThreadPool m_worker;
};

// A prompter that keeps the messages instead of showing them and answers
// every question with no.
class TCollectingPrompter : public IPrompter {
public:
    void Inform(const QString& text) override { messages << text; }
    void Warn(const QString& text) override { messages << text; }
    void Fail(const QString& text) override { messages << text; }
    bool Ask(const QString& text) override { return messages << text, false; }
    bool AskWarning(const QString& text) override { return messages << text, false; }

    QStringList messages;
};

// While it lives, the client's calls tell the user nothing: their messages
// are kept in messages() instead. For callers that report a failed call
// their own way (a publishing run writes its log line).
class TQuietCalls {
public:
    explicit TQuietCalls(TApiClient& api);
    ~TQuietCalls();
    TQuietCalls(const TQuietCalls&) = delete;
    TQuietCalls& operator=(const TQuietCalls&) = delete;

    const QStringList& messages() const { return m_messages.messages; }

private:
    TApiClient& m_api;
    IPrompter* m_before;
    TCollectingPrompter m_messages;
};

// The messages of calls that ended without a reply to read.
QString CallDeadlineText(int seconds);
QString ReplyTooLargeText(qint64 limitBytes);
// A request larger than the server takes (maxRequestBytes of the settings).
QString RequestTooLargeText(qint64 size, qint64 limitBytes);
QString RedirectRefusedText(const QString& detail);

// The request headers every API call sends.
QList<QPair<QByteArray, QByteArray>> ApiRequestHeaders(const QString& mode);

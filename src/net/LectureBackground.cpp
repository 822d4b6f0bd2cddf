#include "net/LectureBackground.h"

#include "net/Transfer.h"
#include "store/Addressing.h"

using namespace Qt::StringLiterals;

QString FetchLectureBackground(TSession& session, qint32 key, const QString& contentType,
                               const QString& answerKind) {
    const QString url = GetPreviewUrl(session.settings.serverUrl, key, contentType, u"zoom"_s, answerKind);
    const QString path = session.layout.GetLectureBackgroundPath();
    const THttpOptions options = session.api.httpOptions();
    TFetchResult fetched;
    // A picture fetched like a call: off the window's thread, ended by the
    // call deadline, and the user may stop it.
    const bool ran = session.api.RunWaiting([&](const std::atomic<bool>* cancel) {
        TTransferListener listener;
        listener.cancel = cancel;
        fetched = FetchFile(url, path, options, listener, false);
    });
    if (!ran) {
        return {};
    }
    if (fetched.ok) {
        return path;
    }
    if (fetched.status != 404) {
        session.prompter.Fail(fetched.errorText);
    }
    return {};
}

#include "net/LectureBackground.h"

#include "net/Transfer.h"
#include "store/Addressing.h"

using namespace Qt::StringLiterals;

QString FetchLectureBackground(TSession& session, qint32 key, const QString& contentType,
                               const QString& answerKind) {
    const QString url = GetPreviewUrl(session.settings.serverUrl, key, contentType, u"zoom"_s, answerKind);
    const QString path = session.layout.GetLectureBackgroundPath();
    const TFetchResult fetched = FetchFile(url, path, session.api.httpOptions(), {}, false);
    if (fetched.ok) {
        return path;
    }
    if (fetched.status != 404) {
        session.prompter.Fail(fetched.errorText);
    }
    return {};
}

#include "net/Envelope.h"

#include "model/JsonRead.h"
#include "store/FileUtils.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

TPostResult ParseJsonEnvelope(const QString& reply, IPrompter& prompter, const QString& logPath) {
    TPostResult result;
    if (reply.isEmpty()) {
        prompter.Inform(QString::fromUtf8(kEmptyReplyText));
        return result;
    }
    if (!logPath.isEmpty()) {
        WriteTextFile(logPath, reply);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        prompter.Inform(QString::fromUtf8(kBadReplyText));
        return result;
    }
    result.json = document.object();
    result.ret = JsonText(*result.json, "code"_L1) == "OK"_L1;
    return result;
}

TPostResult ParseLegacyEnvelope(const QString& reply, IPrompter& prompter) {
    TPostResult result;
    if (reply.isEmpty()) {
        prompter.Inform(QString::fromUtf8(kEmptyReplyText));
        return result;
    }
    result.ret = true;
    static const QString okMarker = u"SERVER_RET = OK<BR>"_s;
    static const QString failMarker = u"SERVER_RET = FAIL<BR>"_s;
    static const QString endMarker = u"<END_DATA>"_s;
    qsizetype start = reply.indexOf(okMarker);
    if (start >= 0) {
        start += okMarker.size();
    } else {
        start = reply.indexOf(failMarker);
        if (start >= 0) {
            start += failMarker.size();
        }
    }
    if (start >= 0) {
        const qsizetype end = reply.indexOf(endMarker, start);
        if (end >= 0) {
            result.ret_value = reply.mid(start, end - start);
        }
    }
    return result;
}

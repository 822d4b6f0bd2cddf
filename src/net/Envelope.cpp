#include "net/Envelope.h"

#include "model/JsonRead.h"
#include "platform/CodePage.h"
#include "platform/SafeFile.h"

using namespace Qt::StringLiterals;

TJsonRef TPostResult::value() const { return json ? json->root()["value"] : TJsonRef(); }

TPostResult ParseJsonEnvelope(const QByteArray& reply, IPrompter& prompter, const QString& logPath) {
    TPostResult result;
    if (reply.isEmpty()) {
        prompter.Inform(QString::fromUtf8(kEmptyReplyText));
        return result;
    }
    // The reply is text: bytes that are not UTF-8 are read as replacement
    // characters, as any text decoder would.
    const QByteArray text = IsValidUtf8(reply) ? reply : QString::fromUtf8(reply).toUtf8();
    if (!logPath.isEmpty()) {
        WriteFileAtomically(logPath, text + kAnsiLineBreak);
    }
    std::optional<TJsonDoc> document = TJsonDoc::Parse(text);
    if (!document || !document->root().isObject()) {
        prompter.Inform(QString::fromUtf8(kBadReplyText));
        return result;
    }
    result.ret = JsonText(document->root(), "code") == "OK"_L1;
    result.json = std::move(document);
    return result;
}

void ShowRefusal(IPrompter& prompter, const TPostResult& result, const QString& refusedText) {
    if (result.ret || !result.json) {
        return;
    }
    const TJsonRef value = result.json->root()["value"];
    const QString text = value.isObject() ? JsonText(value, "fail_msg") : QString();
    prompter.Fail(text.isEmpty() || text == "-"_L1 ? refusedText : text);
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

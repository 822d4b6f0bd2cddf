#include "net/Envelope.h"

#include "model/DisplayText.h"
#include "model/JsonRead.h"
#include "platform/CodePage.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The reply log holds the reply's own bytes and a line break, written from
// the reply itself (no joined copy of a reply that may be large). It is
// replaced on every reply and can always be had again, so it is not forced
// to disk.
void WriteReplyLog(const QString& path, const QByteArray& text) {
    TReplacingFile file(path);
    if (!file.open()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!file.open()) {
            return;
        }
    }
    if (file.write(text.constData(), text.size()) && file.write(kAnsiLineBreak, qstrlen(kAnsiLineBreak))) {
        file.commit();
    }
}

} // namespace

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
        WriteReplyLog(logPath, text);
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
    // The server's reason is quoted as text, bounded, before anything lays
    // it out.
    const QString text = value.isObject() ? DisplayLines(JsonText(value, "fail_msg"), kDisplayMessageChars) : QString();
    prompter.Fail(text.isEmpty() || text == "-"_L1 ? refusedText : text);
}

namespace {
const QString okMarker = u"SERVER_RET = OK<BR>"_s;
const QString failMarker = u"SERVER_RET = FAIL<BR>"_s;
const QString endMarker = u"<END_DATA>"_s;
} // namespace

bool IsLegacyAccepted(const QString& reply) {
    return reply.contains(okMarker);
}

TPostResult ParseLegacyEnvelope(const QString& reply, IPrompter& prompter) {
    TPostResult result;
    if (reply.isEmpty()) {
        prompter.Inform(QString::fromUtf8(kEmptyReplyText));
        return result;
    }
    result.ret = true;
    qsizetype start = reply.indexOf(okMarker);
    if (start >= 0) {
        start += okMarker.size();
        result.legacy_ok = true;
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
        } else {
            result.legacy_ok = false;
        }
    }
    return result;
}

namespace {

// At most this much of what the server said is quoted.
constexpr qsizetype kQuotedChars = 300;

QString Shortened(const QString& text) { return DisplayLines(text, kQuotedChars + 1); }

// The readable text of a body that is not a reply object: markup left out,
// white space folded.
QString PlainBodyText(const QByteArray& body) {
    QString text = QString::fromUtf8(body.left(16 * 1024));
    text.remove(QRegularExpression(u"<[^>]*>"_s));
    return text.simplified();
}

} // namespace

QString HttpErrorReplyText(int status, const QByteArray& reason, const QByteArray& body) {
    const QString head = u"서버가 요청을 처리하지 못했습니다 (HTTP %1 %2)."_s.arg(status).arg(QString::fromUtf8(reason));
    QString said;
    if (const std::optional<TJsonDoc> document = TJsonDoc::Parse(body); document && document->root().isObject()) {
        const TJsonRef value = document->root()["value"];
        said = value.isObject() ? JsonText(value, "fail_msg") : QString();
        if (said.isEmpty() || said == "-"_L1) {
            said = JsonText(document->root(), "fail_msg");
        }
        if (said == "-"_L1) {
            said.clear();
        }
    } else {
        said = PlainBodyText(body);
    }
    return said.isEmpty() ? head : head + u"\r\n"_s + Shortened(said);
}

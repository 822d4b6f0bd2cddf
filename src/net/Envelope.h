#pragma once

#include "model/Json.h"
#include "platform/Prompter.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The outcome of one API call.
struct TPostResult {
    // Legacy replies only: the payload between the marker and "<END_DATA>".
    QString ret_value;
    // JSON replies only: the whole reply object.
    std::optional<TJsonDoc> json;
    // JSON: the reply is an object whose "code" is exactly "OK".
    // Legacy: any non-empty reply.
    bool ret = false;
    // Legacy replies only: the reply carried the "SERVER_RET = OK<BR>"
    // marker, so ret_value is a payload and not a refusal or nothing.
    bool legacy_ok = false;
    // The HTTP status of the reply; 0 when no reply arrived.
    int status = 0;
    // The user stopped the call while it waited (and has been told so).
    bool cancelled = false;

    // The reply's member "value"; undefined when there is none.
    TJsonRef value() const;
};

inline constexpr char kEmptyReplyText[] = "잘못된 데이터 입니다.";
inline constexpr char kBadReplyText[] = "잘못된 값을 받아왔습니다.";

// Reads a JSON reply (UTF-8 text). A non-empty reply is first written to the
// reply log (when logPath is not empty). Shows the envelope's own messages.
TPostResult ParseJsonEnvelope(const QByteArray& reply, IPrompter& prompter, const QString& logPath);
// After a failed call: when the server answered but refused (a reply object
// whose "code" is not "OK"), shows its "fail_msg", or refusedText when it
// gives none. Other failures have been shown by the client already.
void ShowRefusal(IPrompter& prompter, const TPostResult& result, const QString& refusedText);

// Reads a legacy reply ("SERVER_RET = OK<BR>" payload "<END_DATA>").
TPostResult ParseLegacyEnvelope(const QString& reply, IPrompter& prompter);

// What the user is told when the server answered a call with an HTTP error
// status: the server's own words when its body carries them (a reply
// object's "fail_msg", or a short plain text), else the status and its
// reason. The body is quoted at most a few lines long.
QString HttpErrorReplyText(int status, const QByteArray& reason, const QByteArray& body);
// True when a legacy reply carries the "SERVER_RET = OK<BR>" marker. The
// envelope itself reports any non-empty reply as received, refusals
// ("SERVER_RET = FAIL<BR>") and unreadable text included; callers for whom
// those are failures ask.
bool IsLegacyAccepted(const QString& reply);

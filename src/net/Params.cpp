/*
 * Builds form parameter texts by appending name=value pairs and percent-encodes bytes with a fixed
 * set of characters kept. It also derives the texts shown for server failure replies and for HTTP
 * error statuses.
 */
#include "net/Params.h"

#include "model/DisplayText.h"
#include "model/JsonRead.h"

using namespace Qt::StringLiterals;

namespace {
QString Joined(const QString& params, const QString& name, const QString& encodedValue) {
    QString out = params;
    // The separator goes only between pairs: with empty params the result is "a=1", and adding b
    // then gives "a=1&b=2".
    if (!out.isEmpty()) {
        out += u'&';
    }
    out += name;
    out += u'=';
    out += encodedValue;
    return out;
}
} // namespace

QString AddIntParam(const QString& name, qint32 value, const QString& params) {
    return Joined(params, name, QString::number(value));
}

QString AddStrParam(const QString& name, const QString& value, const QString& params) {
    return Joined(params, name, UrlEncode(value.toUtf8()));
}

QString UrlEncode(const QByteArray& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    // Each byte is handled on its own, so a character that is several bytes in UTF-8 becomes
    // several %XX groups.
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '!' || c == '$' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '-' ||
                          c == '.' || c == '_' || c == '@';
        if (keep) {
            out += QLatin1Char(static_cast<char>(c));
        } else if (c == ' ') {
            out += u'+';
        } else {
            out += u'%';
            // The high nibble comes first: byte 0x2F gives hex[2] and hex[15], so "%2F".
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0x0F]);
        }
    }
    return out;
}

QString GetFailMsg(const QString& defaultText, const std::optional<TJsonDoc>& reply) {
    // No reply, or a reply whose "value" is not an object, falls back to the caller's text; an
    // object without "fail_msg" yields the empty text.
    if (!reply) {
        return defaultText;
    }
    const TJsonRef value = reply->root()["value"];
    if (!value.isObject()) {
        return defaultText;
    }
    return DisplayLines(JsonText(value, "fail_msg"), kDisplayMessageChars);
}

QString ProtocolErrorText(int status, const QString& statusText) {
    return u"Indy raised a protocol error!\r\nHTTP status code: "_s + QString::number(status) + u"\r\nError message"_s +
           statusText;
}

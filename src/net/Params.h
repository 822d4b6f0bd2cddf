#pragma once

#include "model/Json.h"

#include <QString>

#include <optional>

// Form parameter texts: name=value pairs joined by "&". Names are written as
// given; text values are percent-encoded UTF-8.
QString AddIntParam(const QString& name, qint32 value, const QString& params);
QString AddStrParam(const QString& name, const QString& value, const QString& params);

// Percent-encoding of bytes: letters, digits and ! $ ' ( ) * - . _ @ stay,
// the space becomes "+", every other byte "%XX" (upper-case hex).
QString UrlEncode(const QByteArray& bytes);

// The server's failure text as it is shown (DisplayLines, at most
// kDisplayMessageChars characters): member "fail_msg" of the reply's "value" object
// (empty when "value" has none), or defaultText when the reply carries no
// "value" object at all.
QString GetFailMsg(const QString& defaultText, const std::optional<TJsonDoc>& reply);

// The text shown or stored when a file transfer ends with an HTTP error
// status.
QString ProtocolErrorText(int status, const QString& statusText);

/*
 * Turns members of server replies, held as TJsonRef values, into texts, integers, reals, keys and
 * lists by lenient rules, and defines the one error type for members of the wrong kind. Member
 * readers such as JsonText and JsonInt look the member up by name and pass it to the value
 * readers, which switch on its JSON kind. JsonReplyList finds the array a reply holds, and
 * ForEachListedRecord walks it, screening each entry with JsonKey before handing it to a callback.
 * TReplyFormatError, thrown by JsonObject and JsonArray, is caught per entry there, so one bad
 * record is counted and skipped rather than ending the walk.
 */
#include "model/JsonRead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

// The member name goes both into the what() text, converted to a std::string, and into m_member,
// so a catcher can read it back as a QString.
TReplyFormatError::TReplyFormatError(const QString& member)
    : std::runtime_error("reply member of an unexpected kind: " + member.toStdString()), m_member(member) {}

namespace {

// Rounds halves away from zero and saturates: NaN gives 0, -2.5 gives -3, 3e9 and +infinity give
// 2147483647.
qint32 ClampToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::round(value);
    // The range checks are made in double before the cast, because casting an out-of-range double
    // to qint32 is undefined behaviour.
    if (rounded >= static_cast<double>(std::numeric_limits<qint32>::max())) {
        return std::numeric_limits<qint32>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<qint32>::min())) {
        return std::numeric_limits<qint32>::min();
    }
    return static_cast<qint32>(rounded);
}

// Whole numbers as plain digits, others in the shortest exact form.
QString NumberText(double number) {
    // The magnitude bound keeps the qint64 cast in range, so 1e6 prints "1000000" instead of an
    // exponent form; NaN, infinities and fractions take the 'g' path and are never cast.
    if (std::floor(number) == number && std::fabs(number) < 1e15) {
        return QString::number(static_cast<qint64>(number));
    }
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString NumberText(const TJsonRef& value) {
    // Integers are printed from toInteger, so one beyond the 1e15 bound still prints as digits
    // instead of in the 'g' form the double overload would give it.
    if (value.isInteger()) {
        return QString::number(value.toInteger());
    }
    return NumberText(value.toDouble());
}

QString NameOf(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

QString JsonValueText(const TJsonRef& value) {
    switch (value.type()) {
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Null:
        return QStringLiteral("-");
    case QJsonValue::String: {
        const std::string_view text = value.stringView();
        // Only these two exact spellings match; "Null" or " null" stay as text.
        if (text == "null" || text == "NULL") {
            return QStringLiteral("-");
        }
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case QJsonValue::Double:
        return NumberText(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(value.toJson());
    }
    return {};
}

QString QJsonValueText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Null:
        return QStringLiteral("-");
    case QJsonValue::String: {
        const QString text = value.toString();
        if (text == QLatin1String("null") || text == QLatin1String("NULL")) {
            return QStringLiteral("-");
        }
        return text;
    }
    case QJsonValue::Double:
        return NumberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

// Numeric texts are trimmed and parsed as doubles, then rounded: " 12.6 " gives 13, "abc" gives 0,
// true gives 1, and absent, null, arrays and objects give 0.
qint32 JsonValueInt(const TJsonRef& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        return ClampToInt(value.toDouble());
    case QJsonValue::String: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? ClampToInt(number) : 0;
    }
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

std::optional<qint32> JsonKey(const TJsonRef& object, std::string_view name) {
    const TJsonRef value = object[name];
    constexpr qint64 lowest = std::numeric_limits<qint32>::min();
    constexpr qint64 highest = std::numeric_limits<qint32>::max();
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return 0;
    case QJsonValue::Double: {
        if (value.isInteger()) {
            const qint64 number = value.toInteger();
            // 2147483648 fails here and gives nullopt rather than wrapping to a negative key.
            if (number < lowest || number > highest) {
                return std::nullopt;
            }
            return static_cast<qint32>(number);
        }
        // Written with a fraction or an exponent: a key only when whole.
        const double number = value.toDouble();
        // isfinite rejects infinities and NaN before trunc; 1.5 fails the whole-number test, 3e9
        // the range test, while 12.0 passes as 12.
        if (!std::isfinite(number) || std::trunc(number) != number || number < static_cast<double>(lowest) ||
            number > static_cast<double>(highest)) {
            return std::nullopt;
        }
        return static_cast<qint32>(number);
    }
    case QJsonValue::String: {
        // Digits with an optional sign; toInt refuses what lies out of range.
        const QString text = value.toString().trimmed();
        bool ok = false;
        // toInt fails on "1.5", "abc", "2147483648" and an empty text, so each gives nullopt, not
        // 0, even though an absent member gives 0.
        const qint32 number = text.toInt(&ok, 10);
        if (!ok) {
            return std::nullopt;
        }
        return number;
    }
    default:
        return std::nullopt;
    }
}

std::optional<TJsonRef> JsonReplyList(const TJsonRef& value, std::string_view member) {
    TJsonRef list = value;
    if (!member.empty()) {
        if (value.isNull()) {
            return TJsonRef();
        }
        if (!value.isObject()) {
            return std::nullopt;
        }
        list = value[member];
        // With an empty member, list is the value itself, so an absent value skips this branch and
        // fails the isArray check below.
        if (list.isUndefined()) {
            return TJsonRef();
        }
    }
    if (list.isNull()) {
        return TJsonRef();
    }
    if (!list.isArray()) {
        return std::nullopt;
    }
    return list;
}

// position counts only accepted records, so add sees no gaps: if the 2nd entry is not an object,
// the 3rd is passed as position 2.
int ForEachListedRecord(const TJsonRef& list, std::span<const std::string_view> keys,
                        const std::function<void(const TJsonRef&, int)>& add) {
    int position = 0;
    int leftOut = 0;
    for (const TJsonRef entry : list) {
        // An empty keys span accepts every object, since all_of over no elements is true.
        const bool keyed = entry.isObject() &&
                           std::all_of(keys.begin(), keys.end(),
                                       [&](std::string_view key) { return JsonKey(entry, key).has_value(); });
        if (!keyed) {
            ++leftOut;
            continue;
        }
        try {
            add(entry, position + 1);
            ++position;
        } catch (const TReplyFormatError&) {
            ++leftOut;
        }
    }
    return leftOut;
}

QString JsonText(const TJsonRef& object, std::string_view name) { return JsonValueText(object[name]); }

qint32 JsonInt(const TJsonRef& object, std::string_view name) { return JsonValueInt(object[name]); }

// Unlike JsonInt there is no rounding, and a boolean reads as 0.0, not 1.
double JsonReal(const TJsonRef& object, std::string_view name) {
    const TJsonRef value = object[name];
    if (value.isDouble()) {
        return value.toDouble();
    }
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? number : 0.0;
    }
    return 0.0;
}

// Any kind other than object, such as an array or a number, throws with the member's name, which
// ForEachListedRecord turns into a left-out entry.
std::optional<TJsonRef> JsonObject(const TJsonRef& object, std::string_view name) {
    const TJsonRef value = object[name];
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isObject()) {
        throw TReplyFormatError(NameOf(name));
    }
    return value;
}

TJsonRef JsonArray(const TJsonRef& object, std::string_view name) {
    const TJsonRef value = object[name];
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isArray()) {
        throw TReplyFormatError(NameOf(name));
    }
    return value;
}

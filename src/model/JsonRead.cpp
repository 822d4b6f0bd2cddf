#include "model/JsonRead.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

TReplyFormatError::TReplyFormatError(const QString& member)
    : std::runtime_error("reply member of an unexpected kind: " + member.toStdString()), m_member(member) {}

namespace {

qint32 ClampToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::round(value);
    if (rounded >= static_cast<double>(std::numeric_limits<qint32>::max())) {
        return std::numeric_limits<qint32>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<qint32>::min())) {
        return std::numeric_limits<qint32>::min();
    }
    return static_cast<qint32>(rounded);
}

QString NumberText(double value) {
    // Whole numbers as plain digits; others in the shortest exact form.
    if (std::floor(value) == value && std::fabs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString JsonValueText(const QJsonValue& value) {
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

qint32 JsonValueInt(const QJsonValue& value) {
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

QString JsonText(const QJsonObject& object, QLatin1StringView name) { return JsonValueText(object.value(name)); }

qint32 JsonInt(const QJsonObject& object, QLatin1StringView name) { return JsonValueInt(object.value(name)); }

double JsonReal(const QJsonObject& object, QLatin1StringView name) {
    const QJsonValue value = object.value(name);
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

std::optional<QJsonObject> JsonObject(const QJsonObject& object, QLatin1StringView name) {
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isObject()) {
        throw TReplyFormatError(QString(name));
    }
    return value.toObject();
}

QJsonArray JsonArray(const QJsonObject& object, QLatin1StringView name) {
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isArray()) {
        throw TReplyFormatError(QString(name));
    }
    return value.toArray();
}

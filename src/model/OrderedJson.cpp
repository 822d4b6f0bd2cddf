/*
 * Builds compact JSON text from TOrderedJson trees whose object members keep the order they were
 * added in. Object and Array set kind and contents at once, while Add and Append switch a value to
 * object or array as they grow it. ToJson starts a recursive Write into one byte array; Write puts
 * out brackets, commas and colons itself and passes scalars and member names to WriteScalar.
 */
#include "model/OrderedJson.h"

#include <algorithm>
#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>

// The kind is set explicitly, so an empty list still writes "{}" rather than null.
TOrderedJson TOrderedJson::Object(std::initializer_list<Member> members) {
    TOrderedJson object;
    object.m_kind = TKind::Object;
    object.m_members.assign(members.begin(), members.end());
    return object;
}

TOrderedJson TOrderedJson::Array(std::vector<TOrderedJson> elements) {
    TOrderedJson array;
    array.m_kind = TKind::Array;
    array.m_elements = std::move(elements);
    return array;
}

// Turns even a scalar into an object; m_value stays set but Write no longer reads it.
TOrderedJson& TOrderedJson::Add(const QString& name, TOrderedJson value) {
    m_kind = TKind::Object;
    m_members.emplace_back(name, std::move(value));
    return *this;
}

TOrderedJson& TOrderedJson::Append(TOrderedJson value) {
    m_kind = TKind::Array;
    m_elements.push_back(std::move(value));
    return *this;
}

QByteArray TOrderedJson::ToJson() const {
    QByteArray out;
    Write(out);
    return out;
}

namespace {

// Qt writes JSON only for a container: a single value is written inside an
// array and taken out of its brackets. The values requests are made of
// (texts without characters to escape, whole numbers) are written directly,
// as Qt writes them: a large placement request has a hundred thousand.
void WriteScalar(const QJsonValue& value, QByteArray& out) {
    if (value.isString()) {
        const QString text = value.toString();
        const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
            // Control characters below 0x20, quotes, backslashes and surrogate halves need
            // escaping or pairing, so texts holding any of them go to Qt.
            return c.unicode() >= 0x20 && c != u'"' && c != u'\\' && !c.isSurrogate();
        });
        if (plain) {
            out += '"';
            out += text.toUtf8();
            out += '"';
            return;
        }
    } else if (value.isDouble()) {
        const double number = value.toDouble();
        // Negative zero is left to Qt because the qint64 cast would drop its sign and print "0".
        if (number == std::floor(number) && std::fabs(number) < 1e15 && !(number == 0 && std::signbit(number))) {
            out += QByteArray::number(static_cast<qint64>(number));
            return;
        }
    }
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Strips the leading '[' and trailing ']' of the one-element array, leaving the bare value.
    out += QByteArrayView(text).sliced(1, text.size() - 2);
}

} // namespace

void TOrderedJson::Write(QByteArray& out) const {
    switch (m_kind) {
    case TKind::Value:
        WriteScalar(m_value, out);
        return;
    case TKind::Object:
        out += '{';
        for (size_t i = 0; i < m_members.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            // Member names go through WriteScalar as strings, so they get the same quoting and
            // escaping as text values.
            WriteScalar(m_members[i].first, out);
            out += ':';
            m_members[i].second.Write(out);
        }
        out += '}';
        return;
    case TKind::Array:
        out += '[';
        for (size_t i = 0; i < m_elements.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            m_elements[i].Write(out);
        }
        out += ']';
        return;
    }
}

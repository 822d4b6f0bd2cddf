#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// A JSON value for request bodies and files whose objects keep their
// members in the order they were added (Qt's QJsonObject sorts them, and the
// server expects the order each request names). Scalars and Qt JSON values
// go in as they are; objects and arrays of ordered values nest.
class TOrderedJson {
public:
    using Member = std::pair<QString, TOrderedJson>;

    TOrderedJson() = default;  // null
    TOrderedJson(const QJsonValue& value) : m_value(value) {}
    TOrderedJson(const QJsonArray& array) : m_value(array) {}
    TOrderedJson(const QJsonObject& object) : m_value(object) {}
    TOrderedJson(const QString& text) : m_value(text) {}
    TOrderedJson(const char* text) : m_value(QString::fromUtf8(text)) {}
    TOrderedJson(int number) : m_value(number) {}
    TOrderedJson(qint64 number) : m_value(number) {}
    TOrderedJson(double number) : m_value(number) {}
    TOrderedJson(bool flag) : m_value(flag) {}

    // An object with these members, in this order.
    static TOrderedJson Object(std::initializer_list<Member> members = {});
    // An array of these elements.
    static TOrderedJson Array(std::vector<TOrderedJson> elements = {});

    // Adds a member at the end of an object.
    TOrderedJson& Add(const QString& name, TOrderedJson value);
    // Adds an element at the end of an array.
    TOrderedJson& Append(TOrderedJson value);

    // Compact UTF-8 JSON text.
    QByteArray ToJson() const;
    QString ToText() const { return QString::fromUtf8(ToJson()); }

private:
    enum class TKind { Value, Object, Array };
    void Write(QByteArray& out) const;

    TKind m_kind = TKind::Value;
    QJsonValue m_value;
    std::vector<Member> m_members;
    std::vector<TOrderedJson> m_elements;
};

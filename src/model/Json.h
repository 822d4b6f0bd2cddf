#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class TJsonRef;

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(QByteArrayView bytes);

// A parsed JSON text (a server reply, a description file), read-only. Parsing
// and reading are fast enough for replies of many thousands of records; for
// building JSON, use Qt's QJsonObject. Copies share the parsed document.
class TJsonDoc {
public:
    // Parses UTF-8 text. nullopt when the text is not JSON (or not UTF-8);
    // error then names the problem.
    static std::optional<TJsonDoc> Parse(QByteArrayView utf8, QString* error = nullptr);

    TJsonRef root() const;

private:
    friend struct TJsonAccess;
    struct Impl;
    std::shared_ptr<const Impl> m_impl;
};

// One value inside a TJsonDoc. It does not keep the document alive: use it
// while the document lives (as one would a string view). A default ref, or
// the member of a value that has none, is "undefined".
class TJsonRef {
public:
    TJsonRef();

    QJsonValue::Type type() const;
    bool isUndefined() const { return type() == QJsonValue::Undefined; }
    bool isNull() const { return type() == QJsonValue::Null; }
    bool isBool() const { return type() == QJsonValue::Bool; }
    bool isDouble() const { return type() == QJsonValue::Double; }
    bool isString() const { return type() == QJsonValue::String; }
    bool isArray() const { return type() == QJsonValue::Array; }
    bool isObject() const { return type() == QJsonValue::Object; }
    // A number without a fraction or exponent (then toInteger is exact).
    bool isInteger() const;

    // The member of an object; undefined when absent or when this is not an
    // object.
    TJsonRef operator[](std::string_view name) const;
    bool contains(std::string_view name) const { return !(*this)[name].isUndefined(); }

    // Elements of an array or members of an object.
    qsizetype size() const;

    QString toString() const;               // empty unless a string
    std::string_view stringView() const;    // UTF-8; empty unless a string
    double toDouble() const;                // 0 unless a number
    qint64 toInteger() const;               // 0 unless a number
    bool toBool() const;                    // false unless a boolean
    // The value as compact JSON text.
    QByteArray toJson() const;
    // A copy in Qt's JSON model (for editing or sending back).
    QJsonValue toQJsonValue() const;

    // Iteration over the elements of an array (nothing for other kinds).
    class ArrayIterator {
    public:
        TJsonRef operator*() const;
        ArrayIterator& operator++();
        bool operator!=(const ArrayIterator& other) const;

    private:
        friend struct TJsonAccess;
        alignas(8) unsigned char m_storage[16] = {};
    };
    ArrayIterator begin() const;
    ArrayIterator end() const;

    // Calls fn(name, value) for every member of an object, in text order.
    void forEachMember(const std::function<void(std::string_view name, const TJsonRef& value)>& fn) const;

private:
    friend struct TJsonAccess;
    alignas(8) unsigned char m_storage[16];
};

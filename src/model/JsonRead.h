#pragma once

#include "model/Json.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

// The rules by which members of server replies are read into records:
//  - text: absent -> empty; null, "null" and "NULL" -> "-"; numbers as digits.
//  - integer: absent or null -> 0; numbers and numeric texts rounded to the
//    nearest integer; anything else -> 0.
//  - object: absent (or null) -> none; any other kind is a reply the program
//    cannot read, reported by throwing TReplyFormatError.

class TReplyFormatError : public std::runtime_error {
public:
    explicit TReplyFormatError(const QString& member);
    QString member() const { return m_member; }

private:
    QString m_member;
};

QString JsonText(const TJsonRef& object, std::string_view name);
qint32 JsonInt(const TJsonRef& object, std::string_view name);
double JsonReal(const TJsonRef& object, std::string_view name);
std::optional<TJsonRef> JsonObject(const TJsonRef& object, std::string_view name);
// An array member; absent or null gives an empty (undefined) array, another
// kind throws.
TJsonRef JsonArray(const TJsonRef& object, std::string_view name);

// A key member: the number that tells a record apart, by which carts,
// deletes, moves and cards know it. Absent or null reads as 0 (none), as for
// any integer member; a whole number in the 32-bit range, or a text holding
// one ("12"), reads as that number; anything else (true, 1.5, 1e30,
// 2147483648, "1.5", "abc") is no key: nullopt, never a number near it.
std::optional<qint32> JsonKey(const TJsonRef& object, std::string_view name);

// The list a reply holds: its "value" (member empty) or a member of it
// ("lectureArray"). An array is the list; null, and an absent member of an
// object "value", are the server's way of saying there is nothing (an empty
// list). Anything else (no "value" at all, a text, an object or a number
// where the array belongs) is a reply the program cannot read: nullopt.
std::optional<TJsonRef> JsonReplyList(const TJsonRef& value, std::string_view member = {});

// Gives each record of a reply list to add, with its position among the
// records given (from 1). Entries are left out, and counted in what is
// returned, when they are not objects, when one of their key members is no
// key (JsonKey), or when add throws TReplyFormatError (a member of the wrong
// kind).
int ForEachListedRecord(const TJsonRef& list, std::span<const std::string_view> keys,
                        const std::function<void(const TJsonRef& object, int position)>& add);

// The same rules for a value already taken out of its object.
QString JsonValueText(const TJsonRef& value);
qint32 JsonValueInt(const TJsonRef& value);
// The text rule for a value of Qt's JSON model (rows built by the program
// itself, such as spreadsheet rows).
QString QJsonValueText(const QJsonValue& value);

// Reads every object of a reply list with the given reader into an owning
// list. Readers that return no record (an entry to skip) are allowed. Throws
// TReplyFormatError when an entry is not an object or its reader fails.
template <typename Record, typename Reader>
std::vector<std::unique_ptr<Record>> ReadRecordList(const TJsonRef& array, Reader&& reader) {
    std::vector<std::unique_ptr<Record>> list;
    list.reserve(static_cast<size_t>(array.size()));
    for (const TJsonRef entry : array) {
        if (!entry.isObject()) {
            throw TReplyFormatError(QStringLiteral("[]"));
        }
        std::unique_ptr<Record> record = reader(entry);
        if (record) {
            list.push_back(std::move(record));
        }
    }
    return list;
}

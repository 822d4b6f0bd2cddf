/*
 * Puts simdjson's DOM parser behind TJsonDoc and TJsonRef without showing its types. A parsed
 * document holds a parser taken from a small shared pool and gives it back on destruction. Each
 * TJsonRef and array iterator carries a raw byte copy of the parser's element or iterator, which
 * TJsonAccess copies in and out with memcpy. Every reader first checks whether the copied element
 * belongs to a document, so default refs and missing members read as undefined.
 */
#include "model/Json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <simdjson.h>

#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace dom = simdjson::dom;

// The public types hold these parser types as raw bytes in 16-byte, 8-aligned storage and copy
// them with memcpy; these checks stop the build if the library's types grow past that or stop
// being trivially copyable.
static_assert(sizeof(dom::element) <= 16 && alignof(dom::element) <= 8);
static_assert(sizeof(dom::array::iterator) <= 16 && alignof(dom::array::iterator) <= 8);
static_assert(std::is_trivially_copyable_v<dom::element>);
static_assert(std::is_trivially_copyable_v<dom::array::iterator>);

namespace {

// Parsers keep their buffers between documents; a few are kept for reuse so
// that reading a large reply does not start with allocating and faulting in
// fresh buffers every time.
class ParserPool {
public:
    // Reuses the parser returned most recently when there is one, and otherwise makes a new one;
    // the mutex guards only the free list, since a taken parser belongs to its caller alone.
    std::unique_ptr<dom::parser> Take() {
        std::lock_guard lock(m_mutex);
        if (m_free.empty()) {
            return std::make_unique<dom::parser>();
        }
        std::unique_ptr<dom::parser> parser = std::move(m_free.back());
        m_free.pop_back();
        return parser;
    }
    void Give(std::unique_ptr<dom::parser> parser) {
        // A parser whose capacity exceeds 32 << 20 = 33554432 bytes is not kept and is freed when
        // this function returns. Once four parsers are waiting, any further one is freed too.
        if (!parser || parser->capacity() > kLargestKept) {
            return;
        }
        std::lock_guard lock(m_mutex);
        if (m_free.size() < kKept) {
            m_free.push_back(std::move(parser));
        }
    }

private:
    static constexpr size_t kKept = 4;
    static constexpr size_t kLargestKept = 32u << 20;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<dom::parser>> m_free;
};

// Created on first use and shared by every document, on any thread.
ParserPool& Pool() {
    static ParserPool pool;
    return pool;
}

} // namespace

struct TJsonDoc::Impl {
    // root points into this parser's buffers, so the parser must not return to the pool while any
    // TJsonDoc copy still shares this Impl.
    Impl() : parser(Pool().Take()) {}
    ~Impl() { Pool().Give(std::move(parser)); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    std::unique_ptr<dom::parser> parser;
    dom::element root;
};

// The bridge between the opaque storage of the public types and the parser's
// own value and iterator types.
struct TJsonAccess {
    static dom::element Element(const TJsonRef& ref) {
        dom::element e;
        std::memcpy(static_cast<void*>(&e), ref.m_storage, sizeof(e));
        return e;
    }
    static TJsonRef Wrap(const dom::element& e) {
        TJsonRef ref;
        std::memcpy(ref.m_storage, static_cast<const void*>(&e), sizeof(e));
        return ref;
    }
    static dom::array::iterator Iterator(const TJsonRef::ArrayIterator& it) {
        dom::array::iterator raw;
        std::memcpy(static_cast<void*>(&raw), it.m_storage, sizeof(raw));
        return raw;
    }
    static void SetIterator(TJsonRef::ArrayIterator& it, const dom::array::iterator& raw) {
        std::memcpy(it.m_storage, static_cast<const void*>(&raw), sizeof(raw));
    }
};

namespace {

// The undefined value: an element that refers to no document.
bool IsDefined(const dom::element& e) {
    // Reads the element's first pointer-sized field. A default TJsonRef zeroes its storage, so
    // that field is null for refs that never came from a document.
    struct Raw {
        const void* doc;
        size_t index;
    };
    static_assert(sizeof(Raw) == sizeof(dom::element));
    Raw raw;
    std::memcpy(&raw, static_cast<const void*>(&e), sizeof(raw));
    return raw.doc != nullptr;
}

TJsonRef Wrap(const dom::element& e) { return TJsonAccess::Wrap(e); }

} // namespace

bool IsValidUtf8(QByteArrayView bytes) {
    return simdjson::validate_utf8(bytes.data(), static_cast<size_t>(bytes.size()));
}

std::optional<TJsonDoc> TJsonDoc::Parse(QByteArrayView utf8, QString* error) {
    if (utf8.isEmpty()) {
        // Nothing is no JSON text (and the parser must not see a null buffer).
        if (error) {
            *error = QStringLiteral("empty text");
        }
        return std::nullopt;
    }
    // If the parse below fails, this Impl is still destroyed, which hands its parser back to the
    // pool.
    auto impl = std::make_shared<Impl>();
    // The final true allows the parser to work from its own padded copy of the text, because a
    // QByteArrayView gives no padding past its end.
    const auto result = impl->parser->parse(reinterpret_cast<const uint8_t*>(utf8.data()),
                                           static_cast<size_t>(utf8.size()), true);
    if (result.error() != simdjson::SUCCESS) {
        if (error) {
            *error = QString::fromUtf8(simdjson::error_message(result.error()));
        }
        return std::nullopt;
    }
    impl->root = result.value_unsafe();
    TJsonDoc doc;
    doc.m_impl = std::move(impl);
    return doc;
}

// A TJsonDoc without an Impl, as made by its default constructor, has an undefined root.
TJsonRef TJsonDoc::root() const { return m_impl ? Wrap(m_impl->root) : TJsonRef(); }

TJsonRef::TJsonRef() { std::memset(m_storage, 0, sizeof(m_storage)); }

#define ELEMENT TJsonAccess::Element(*this)

QJsonValue::Type TJsonRef::type() const {
    const dom::element e = ELEMENT;
    if (!IsDefined(e)) {
        return QJsonValue::Undefined;
    }
    // All three parser number kinds report as Double, as in Qt's model; isInteger tells the
    // integers apart.
    switch (e.type()) {
    case dom::element_type::ARRAY:
        return QJsonValue::Array;
    case dom::element_type::OBJECT:
        return QJsonValue::Object;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        return QJsonValue::Double;
    case dom::element_type::STRING:
        return QJsonValue::String;
    case dom::element_type::BOOL:
        return QJsonValue::Bool;
    case dom::element_type::NULL_VALUE:
        return QJsonValue::Null;
    }
    return QJsonValue::Undefined;
}

bool TJsonRef::isInteger() const {
    const dom::element e = ELEMENT;
    return IsDefined(e) && (e.is_int64() || e.is_uint64());
}

TJsonRef TJsonRef::operator[](std::string_view name) const {
    const dom::element e = ELEMENT;
    dom::object object;
    if (!IsDefined(e) || e.get_object().get(object) != simdjson::SUCCESS) {
        return {};
    }
    dom::element member;
    if (object.at_key(name).get(member) != simdjson::SUCCESS) {
        return {};
    }
    return Wrap(member);
}

qsizetype TJsonRef::size() const {
    const dom::element e = ELEMENT;
    if (!IsDefined(e)) {
        return 0;
    }
    dom::array array;
    if (e.get_array().get(array) == simdjson::SUCCESS) {
        return static_cast<qsizetype>(array.size());
    }
    dom::object object;
    if (e.get_object().get(object) == simdjson::SUCCESS) {
        return static_cast<qsizetype>(object.size());
    }
    return 0;
}

std::string_view TJsonRef::stringView() const {
    const dom::element e = ELEMENT;
    std::string_view text;
    // The view points into the parser's string storage and is valid only while the document lives.
    if (!IsDefined(e) || e.get_string().get(text) != simdjson::SUCCESS) {
        return {};
    }
    return text;
}

QString TJsonRef::toString() const {
    const std::string_view text = stringView();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

double TJsonRef::toDouble() const {
    const dom::element e = ELEMENT;
    double value = 0.0;
    if (!IsDefined(e) || e.get_double().get(value) != simdjson::SUCCESS) {
        return 0.0;
    }
    return value;
}

qint64 TJsonRef::toInteger() const {
    const dom::element e = ELEMENT;
    if (!IsDefined(e)) {
        return 0;
    }
    int64_t integer = 0;
    if (e.get_int64().get(integer) == simdjson::SUCCESS) {
        return integer;
    }
    uint64_t unsignedInteger = 0;
    // Only integers above int64's range reach this step, so they are clamped to the largest
    // qint64.
    if (e.get_uint64().get(unsignedInteger) == simdjson::SUCCESS) {
        return std::numeric_limits<qint64>::max();
    }
    double real = 0.0;
    if (e.get_double().get(real) == simdjson::SUCCESS) {
        // The bounds lie just below 2^63 (about 9.223e18), so the cast never overflows. Values
        // between them are truncated toward zero: 3.9 gives 3 and -3.9 gives -3.
        if (real >= 9.2e18) {
            return std::numeric_limits<qint64>::max();
        }
        if (real <= -9.2e18) {
            return std::numeric_limits<qint64>::min();
        }
        return static_cast<qint64>(real);
    }
    return 0;
}

bool TJsonRef::toBool() const {
    const dom::element e = ELEMENT;
    bool value = false;
    if (!IsDefined(e) || e.get_bool().get(value) != simdjson::SUCCESS) {
        return false;
    }
    return value;
}

QByteArray TJsonRef::toJson() const {
    const dom::element e = ELEMENT;
    if (!IsDefined(e)) {
        return {};
    }
    const std::string text = simdjson::minify(e);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonValue TJsonRef::toQJsonValue() const {
    switch (type()) {
    case QJsonValue::Null:
        return QJsonValue(QJsonValue::Null);
    case QJsonValue::Bool:
        return toBool();
    case QJsonValue::Double:
        return isInteger() ? QJsonValue(toInteger()) : QJsonValue(toDouble());
    case QJsonValue::String:
        return toString();
    case QJsonValue::Array: {
        QJsonArray array;
        for (const TJsonRef item : *this) {
            array.append(item.toQJsonValue());
        }
        return array;
    }
    case QJsonValue::Object: {
        QJsonObject object;
        forEachMember([&](std::string_view name, const TJsonRef& value) {
            // QJsonObject::insert replaces an existing key, so when a name repeats, the last
            // member in text order wins.
            object.insert(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), value.toQJsonValue());
        });
        return object;
    }
    case QJsonValue::Undefined:
        break;
    }
    return QJsonValue(QJsonValue::Undefined);
}

void TJsonRef::forEachMember(const std::function<void(std::string_view, const TJsonRef&)>& fn) const {
    const dom::element e = ELEMENT;
    dom::object object;
    if (!IsDefined(e) || e.get_object().get(object) != simdjson::SUCCESS) {
        return;
    }
    for (const dom::key_value_pair field : object) {
        fn(field.key, Wrap(field.value));
    }
}

// For anything but an array, begin and end both stay zeroed and compare equal, so a range-for over
// them runs zero times.
TJsonRef::ArrayIterator TJsonRef::begin() const {
    ArrayIterator it;
    const dom::element e = ELEMENT;
    dom::array array;
    if (IsDefined(e) && e.get_array().get(array) == simdjson::SUCCESS) {
        TJsonAccess::SetIterator(it, array.begin());
    }
    return it;
}

TJsonRef::ArrayIterator TJsonRef::end() const {
    ArrayIterator it;
    const dom::element e = ELEMENT;
    dom::array array;
    if (IsDefined(e) && e.get_array().get(array) == simdjson::SUCCESS) {
        TJsonAccess::SetIterator(it, array.end());
    }
    return it;
}

TJsonRef TJsonRef::ArrayIterator::operator*() const { return Wrap(*TJsonAccess::Iterator(*this)); }

TJsonRef::ArrayIterator& TJsonRef::ArrayIterator::operator++() {
    // Steps the parser's own iterator and stores it back, since the storage holds only its bytes.
    auto raw = TJsonAccess::Iterator(*this);
    ++raw;
    TJsonAccess::SetIterator(*this, raw);
    return *this;
}

bool TJsonRef::ArrayIterator::operator!=(const ArrayIterator& other) const {
    // Iterators compare by their bytes, so two zeroed iterators are equal, as are two raw
    // iterators at the same place.
    return std::memcmp(m_storage, other.m_storage, sizeof(m_storage)) != 0;
}

// Code page 949 both ways: bytes from outside decoded, any text encoded.

#include "FuzzSupport.h"
#include "platform/CodePage.h"

using namespace Qt::StringLiterals;

namespace {

bool IsHangulSyllable(char32_t c) {
    return c >= 0xAC00 && c <= 0xD7A3;
}

QString Code(uint c) {
    return u"%1"_s.arg(qulonglong(c), 4, 16, QChar(u'0')).toUpper();
}

QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.left(64).toHex(' '));
}

// Decoding: every byte sequence gives text; text that came from the code
// page encodes back to bytes that decode to the same text.
void CheckDecoding(const QByteArray& bytes) {
    const QString text = FromCodePage949(bytes);
    const QList<uint> chars = text.toUcs4();
    FUZZ_CHECK(chars.size() <= bytes.size(),
               u"%1 bytes decode to %2 characters: %3"_s.arg(bytes.size()).arg(chars.size()).arg(Hex(bytes)));
    for (uint c : chars) {
        FUZZ_CHECK(c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF),
                   u"decoding gives a broken character: "_s + Hex(bytes));
    }

    bool ascii = true;
    for (char b : bytes) {
        ascii = ascii && static_cast<unsigned char>(b) < 0x80;
    }
    if (ascii) {
        FUZZ_CHECK(text == QString::fromLatin1(bytes), u"ASCII decodes to something else: "_s + Hex(bytes));
    }

    const QByteArray again = ToCodePage949(text);
    FUZZ_CHECK(FromCodePage949(again) == text,
               u"decoded text does not survive encoding: %1 -> %2"_s.arg(Hex(bytes), Hex(again)));
}

// Encoding: one character in, one character out (itself or '?'); ASCII and
// every modern Hangul syllable are kept. The exception: the C library's
// converter leaves out the invisible tag characters U+E0000 to U+E007F (as
// in the flag emoji of England) instead of marking them.
void CheckEncoding(const QString& input) {
    // One code point per character; a broken surrogate counts as one.
    QList<uint> in = input.toUcs4();
    in.removeIf([](uint c) { return c >= 0xE0000 && c <= 0xE007F; });
    const QByteArray encoded = ToCodePage949(input);
    const QList<uint> out = FromCodePage949(encoded).toUcs4();
    const QString shown = input.left(40);
    FUZZ_CHECK(
        in.size() == out.size(),
        u"%1 characters encode to %2: %3 -> %4"_s.arg(in.size()).arg(out.size()).arg(shown, Hex(encoded)));
    for (qsizetype i = 0; i < in.size(); ++i) {
        FUZZ_CHECK(out[i] == in[i] || out[i] == u'?',
                   u"character U+%1 comes back as U+%2"_s.arg(Code(in[i]), Code(out[i])));
        if (in[i] < 0x80 || IsHangulSyllable(in[i])) {
            FUZZ_CHECK(out[i] == in[i], u"character U+%1 is lost"_s.arg(Code(in[i])));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = FuzzBytes(data, size);
    CheckDecoding(bytes);
    // The same bytes as text twice: as UTF-8, and as raw UTF-16 code units
    // (which may hold broken surrogate pairs).
    CheckEncoding(QString::fromUtf8(bytes));
    CheckEncoding(QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2));
    return 0;
}

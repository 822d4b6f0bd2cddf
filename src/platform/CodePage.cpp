#include "platform/CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace {

// Converts with iconv; a sequence the target cannot hold becomes '?' and the
// conversion goes on with the next input character.
QByteArray Convert(const char* to, const char* from, const QByteArray& input, int inputCharWidth) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    QByteArray out;
    out.reserve(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(sizeof(buffer) - outLeft));
        if (rc != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL: skip one input character and mark the gap.
        out.append('?');
        size_t skip = 1;
        if (inputCharWidth == 0) {
            // UTF-8 input: skip the lead byte and its continuation bytes.
            while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) {
                ++skip;
            }
        } else {
            skip = std::min<size_t>(static_cast<size_t>(inputCharWidth), inLeft);
        }
        in += skip;
        inLeft -= skip;
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<qsizetype>(sizeof(buffer) - outLeft));
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray ToCodePage949(const QString& text) { return Convert("CP949", "UTF-8", text.toUtf8(), 0); }

QString FromCodePage949(const QByteArray& bytes) {
    // A broken double-byte sequence costs one byte, then decoding resumes.
    return QString::fromUtf8(Convert("UTF-8", "CP949", bytes, 1));
}

QByteArray ToAnsi(const QString& text) { return text.toUtf8(); }

QString FromAnsi(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

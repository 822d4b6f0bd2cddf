#include "store/PictureReader.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// The largest picture read here (rows as inflated); larger ones are left to
// Qt's reader and its own limit.
constexpr size_t kMaxInflated = size_t{256} * 1024 * 1024;
constexpr quint32 kMaxSide = 1u << 16;

quint32 BigEndian32(const unsigned char* p) {
    return (quint32{p[0]} << 24) | (quint32{p[1]} << 16) | (quint32{p[2]} << 8) | quint32{p[3]};
}

bool IsType(const unsigned char* type, const char (&name)[5]) { return std::memcmp(type, name, 4) == 0; }

// One inflater per thread: the picture workers read pictures side by side.
libdeflate_decompressor* Inflater() {
    struct TFree {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    thread_local std::unique_ptr<libdeflate_decompressor, TFree> inflater(libdeflate_alloc_decompressor());
    return inflater.get();
}

// The neighbour (left a, above b, above left c) nearest to a + b - c, ties
// going to a, then b. Without branches: which one it is varies from byte to
// byte, so a branch would be mispredicted half the time.
int Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int nearer = pb < pa ? b : a;
    return pc < std::min(pa, pb) ? c : nearer;
}

// Undoes one row's filter: out = in + predictor, the predictor made from the
// row being written (left) and the row above (prev). Bpp bytes per pixel.
template <int Bpp>
bool Unfilter(int filter, unsigned char* __restrict out, const unsigned char* __restrict in,
              const unsigned char* __restrict prev, size_t stride) {
    switch (filter) {
    case 0:
        std::memcpy(out, in, stride);
        return true;
    case 1:
        std::memcpy(out, in, Bpp);
        for (size_t i = Bpp; i < stride; ++i) {
            out[i] = static_cast<unsigned char>(in[i] + out[i - Bpp]);
        }
        return true;
    case 2:
        for (size_t i = 0; i < stride; ++i) {
            out[i] = static_cast<unsigned char>(in[i] + prev[i]);
        }
        return true;
    case 3:
        for (size_t i = 0; i < Bpp; ++i) {
            out[i] = static_cast<unsigned char>(in[i] + (prev[i] >> 1));
        }
        for (size_t i = Bpp; i < stride; ++i) {
            out[i] = static_cast<unsigned char>(in[i] + ((out[i - Bpp] + prev[i]) >> 1));
        }
        return true;
    case 4:
        // The first pixel has no left neighbours: the predictor is the one above.
        for (size_t i = 0; i < Bpp; ++i) {
            out[i] = static_cast<unsigned char>(in[i] + prev[i]);
        }
        for (size_t i = Bpp; i < stride; ++i) {
            out[i] = static_cast<unsigned char>(in[i] + Paeth(out[i - Bpp], prev[i], prev[i - Bpp]));
        }
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<QImage> ReadPlainPng(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = static_cast<size_t>(bytes.size());
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        return std::nullopt;
    }
    quint32 width = 0;
    quint32 height = 0;
    int bpp = 0;
    bool ended = false;
    // The compressed stream: the one IDAT chunk itself, or the chunks joined.
    const unsigned char* stream = nullptr;
    size_t streamSize = 0;
    QByteArray joined;
    for (size_t pos = sizeof kSignature; !ended;) {
        if (size - pos < 12) {
            return std::nullopt; // no IEND: cut short
        }
        const size_t length = BigEndian32(data + pos);
        const unsigned char* type = data + pos + 4;
        const unsigned char* body = data + pos + 8;
        if (length > size - pos - 12) {
            return std::nullopt;
        }
        const bool first = pos == sizeof kSignature;
        if (first != IsType(type, "IHDR")) {
            return std::nullopt;
        }
        if (first) {
            if (length != 13) {
                return std::nullopt;
            }
            width = BigEndian32(body);
            height = BigEndian32(body + 4);
            const int depth = body[8];
            const int colorType = body[9];
            // Depth 8, RGB or RGBA, deflate, the one filter method, no interlacing.
            if (depth != 8 || (colorType != 2 && colorType != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0) {
                return std::nullopt;
            }
            bpp = colorType == 2 ? 3 : 4;
        } else if (IsType(type, "IDAT")) {
            if (stream == nullptr) {
                stream = body;
                streamSize = length;
            } else {
                if (joined.isEmpty()) {
                    joined.append(reinterpret_cast<const char*>(stream), static_cast<qsizetype>(streamSize));
                }
                joined.append(reinterpret_cast<const char*>(body), static_cast<qsizetype>(length));
            }
        } else if (IsType(type, "IEND")) {
            ended = true;
        } else if (IsType(type, "tRNS") || ((type[0] & 0x20) == 0 && !IsType(type, "PLTE"))) {
            // A transparent colour, or a critical chunk this path does not know.
            return std::nullopt;
        }
        pos += 12 + length;
    }
    if (!joined.isEmpty()) {
        stream = reinterpret_cast<const unsigned char*>(joined.constData());
        streamSize = static_cast<size_t>(joined.size());
    }
    if (stream == nullptr || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        return std::nullopt;
    }
    const size_t stride = size_t{width} * static_cast<size_t>(bpp);
    const size_t inflatedSize = (stride + 1) * height;
    // Deflate packs at most 1032 bytes into one: a header that promises more
    // than its stream can hold is not believed (nor its rows allocated).
    if (inflatedSize > kMaxInflated || inflatedSize / 1032 > streamSize) {
        return std::nullopt;
    }
    // Not cleared first: the inflater fills every byte or the file is not read.
    const std::unique_ptr<unsigned char[]> rows(new (std::nothrow) unsigned char[inflatedSize]);
    if (!rows) {
        return std::nullopt;
    }
    libdeflate_decompressor* inflater = Inflater();
    if (inflater == nullptr) {
        return std::nullopt;
    }
    // Exactly the rows the header promises, or the file is not read here.
    if (libdeflate_zlib_decompress(inflater, stream, streamSize, rows.get(), inflatedSize, nullptr) !=
        LIBDEFLATE_SUCCESS) {
        return std::nullopt;
    }
    QImage image(static_cast<int>(width), static_cast<int>(height),
                 bpp == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    if (image.isNull()) {
        return std::nullopt;
    }
    const std::vector<unsigned char> zeroRow(stride, 0);
    const unsigned char* prev = zeroRow.data();
    for (quint32 y = 0; y < height; ++y) {
        const unsigned char* row = rows.get() + y * (stride + 1);
        unsigned char* out = image.scanLine(static_cast<int>(y));
        const bool ok = bpp == 3 ? Unfilter<3>(row[0], out, row + 1, prev, stride)
                                 : Unfilter<4>(row[0], out, row + 1, prev, stride);
        if (!ok) {
            return std::nullopt;
        }
        prev = out;
    }
    return image;
}

QImage ReadPicture(const QByteArray& bytes) {
    if (std::optional<QImage> plain = ReadPlainPng(bytes)) {
        return std::move(*plain);
    }
    return QImage::fromData(bytes);
}

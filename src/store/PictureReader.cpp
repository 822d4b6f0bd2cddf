#include "store/PictureReader.h"

#include <QBuffer>
#include <QImageReader>

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// The largest picture read here (its pixels at 4 bytes each), whatever the
// allocation limit allows; larger ones are left to Qt's reader.
constexpr qint64 kMaxPixelBytes = qint64{256} * 1024 * 1024;
constexpr quint32 kMaxSide = 1u << 16;
// libpng refuses a chunk longer than this (its default chunk allocation
// limit); such files are left to it.
constexpr size_t kMaxChunk = 8000000;

quint32 BigEndian32(const unsigned char* p) {
    return (quint32{p[0]} << 24) | (quint32{p[1]} << 16) | (quint32{p[2]} << 8) | quint32{p[3]};
}

bool IsType(const unsigned char* type, const char (&name)[5]) { return std::memcmp(type, name, 4) == 0; }

// Chunk types are four ASCII letters; libpng stops at anything else.
bool IsLetterType(const unsigned char* type) {
    return std::all_of(type, type + 4, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// A critical chunk (upper-case first letter) must be read; an ancillary one
// may be skipped.
bool IsCritical(const unsigned char* type) { return (type[0] & 0x20) == 0; }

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

// One unfiltered row as the pixels of the picture: opaque for RGB,
// premultiplied for RGBA (as Qt premultiplies).
void PackRgb(QRgb* out, const unsigned char* row, size_t width) {
    for (size_t x = 0; x < width; ++x, row += 3) {
        out[x] = qRgb(row[0], row[1], row[2]);
    }
}

void PackRgba(QRgb* out, const unsigned char* row, size_t width) {
    for (size_t x = 0; x < width; ++x, row += 4) {
        out[x] = qPremultiply(qRgba(row[0], row[1], row[2], row[3]));
    }
}

void FreePixels(void* pixels) { std::free(pixels); }

} // namespace

bool FitsAllocationLimit(qint64 width, qint64 height) {
    if (width <= 0 || height <= 0 || width > (qint64{1} << 30) || height > (qint64{1} << 30)) {
        return false;
    }
    // As Qt's reader counts: whole rows of 32-bit pixels, refused when above
    // the limit in MiB (0: no limit).
    const int limitMiB = QImageReader::allocationLimit();
    return limitMiB == 0 || width * 4 * height <= qint64{limitMiB} * 1024 * 1024;
}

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
    bool streamClosed = false;
    QByteArray joined;
    for (size_t pos = sizeof kSignature; !ended;) {
        if (size - pos < 12) {
            return std::nullopt; // no IEND: cut short
        }
        const size_t length = BigEndian32(data + pos);
        const unsigned char* type = data + pos + 4;
        const unsigned char* body = data + pos + 8;
        if (length > size - pos - 12 || length > kMaxChunk || !IsLetterType(type)) {
            return std::nullopt;
        }
        // A damaged critical chunk makes libpng give up on the file; a
        // damaged ancillary one is skipped (as it is here).
        if (IsCritical(type) &&
            libdeflate_crc32(0, type, length + 4) != BigEndian32(body + length)) {
            return std::nullopt;
        }
        const bool first = pos == sizeof kSignature;
        if (first != IsType(type, "IHDR")) {
            return std::nullopt;
        }
        const bool idat = IsType(type, "IDAT");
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
        } else if (idat) {
            // The image data is one run of chunks: libpng stops at an IDAT
            // that follows another chunk.
            if (streamClosed) {
                return std::nullopt;
            }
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
        } else if (IsType(type, "tRNS") || IsType(type, "PLTE") || IsCritical(type)) {
            // A transparent colour, a palette (which libpng checks by rules
            // of its own), or a critical chunk this path does not know.
            return std::nullopt;
        }
        if (!idat && stream != nullptr) {
            streamClosed = true;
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
    const size_t pixelBytes = size_t{width} * 4 * height;
    // Qt's reader would refuse to make room for it: so does this path,
    // before anything is allocated. Deflate packs at most 1032 bytes into
    // one: a header that promises more than its stream can hold is not
    // believed either.
    if (!FitsAllocationLimit(width, height) || pixelBytes > static_cast<size_t>(kMaxPixelBytes) ||
        inflatedSize / 1032 > streamSize) {
        return std::nullopt;
    }
    libdeflate_decompressor* inflater = Inflater();
    if (inflater == nullptr) {
        return std::nullopt;
    }
    // One block that becomes the picture: the rows are inflated into its end
    // and unfiltered row by row to its start. A row of pixels is never
    // longer than its filtered row plus the bytes the rows below it take
    // less than their pixels, so row y written never reaches row y + 1 still
    // to be read. (RGBA rows are a byte longer than their pixels: the block
    // is the rows' size then.)
    const size_t blockSize = std::max(pixelBytes, inflatedSize);
    std::unique_ptr<unsigned char, decltype(&FreePixels)> block(static_cast<unsigned char*>(std::malloc(blockSize)),
                                                               &FreePixels);
    if (!block) {
        return std::nullopt;
    }
    unsigned char* rows = block.get() + (blockSize - inflatedSize);
    // Not cleared first: the inflater fills every byte, exactly the rows the
    // header promises, or the file is not read here.
    if (libdeflate_zlib_decompress(inflater, stream, streamSize, rows, inflatedSize, nullptr) != LIBDEFLATE_SUCCESS) {
        return std::nullopt;
    }
    // The row being unfiltered and the one above it, as the file's bytes.
    std::vector<unsigned char> lines(2 * stride, 0);
    unsigned char* prev = lines.data();
    unsigned char* line = lines.data() + stride;
    const size_t pixelStride = size_t{width} * 4;
    for (size_t y = 0; y < height; ++y) {
        const unsigned char* row = rows + y * (stride + 1);
        const bool ok = bpp == 3 ? Unfilter<3>(row[0], line, row + 1, prev, stride)
                                 : Unfilter<4>(row[0], line, row + 1, prev, stride);
        if (!ok) {
            return std::nullopt;
        }
        auto* out = reinterpret_cast<QRgb*>(block.get() + y * pixelStride);
        if (bpp == 3) {
            PackRgb(out, line, width);
        } else {
            PackRgba(out, line, width);
        }
        std::swap(prev, line);
    }
    QImage image(block.get(), static_cast<int>(width), static_cast<int>(height), static_cast<qsizetype>(pixelStride),
                 bpp == 3 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied, FreePixels, block.get());
    if (image.isNull()) {
        return std::nullopt;
    }
    // The picture frees the block now.
    (void)block.release();
    return image;
}

qint64 PictureBytes(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (bytes.size() >= 24 && std::memcmp(data, kSignature, sizeof kSignature) == 0 && IsType(data + 12, "IHDR")) {
        return qint64{BigEndian32(data + 16)} * BigEndian32(data + 20) * 4;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    return size.isValid() ? qint64{size.width()} * size.height() * 4 : 0;
}

QImage ReadPicture(const QByteArray& bytes) {
    if (std::optional<QImage> plain = ReadPlainPng(bytes)) {
        return std::move(*plain);
    }
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        return {};
    }
    const QImage::Format paintable = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return std::move(image).convertToFormat(paintable);
}

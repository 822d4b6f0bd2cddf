// The picture reader's fast path: any bytes read without a fault; what it
// reads has the header's size, is within the reader's allocation limit, has
// the right checksum in every critical chunk, and is read by Qt's reader too
// with the same pixels.
//
// Mutated bytes seldom keep their chunk checksums, and a file with a wrong
// one is refused before its pixels are looked at: so every input is also
// tried with its checksums made right. The allocation limit is set low, so
// that pictures of a few KB reach it.

#include "FuzzSupport.h"
#include "store/PictureReader.h"

#include <QImageReader>
#include <QtEndian>

#include <zlib.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// 1 MiB: 512 x 512 pixels of 4 bytes.
constexpr int kLimitMiB = 1;

quint32 Crc(const char* data, size_t size) {
    return static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

// Walks the chunks after the signature: f(at, length) for each whole one.
template <typename F> void EachChunk(const QByteArray& bytes, F f) {
    for (qsizetype at = 8; bytes.size() - at >= 12;) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (length > static_cast<quint64>(bytes.size() - at - 12)) {
            return;
        }
        f(at, static_cast<qsizetype>(length));
        at += 12 + static_cast<qsizetype>(length);
    }
}

// The bytes with every whole chunk's checksum made right.
QByteArray WithRightChecksums(QByteArray bytes) {
    EachChunk(bytes, [&](qsizetype at, qsizetype length) {
        qToBigEndian(Crc(bytes.constData() + at + 4, static_cast<size_t>(length) + 4), bytes.data() + at + 8 + length);
    });
    return bytes;
}

// Every critical chunk up to the end chunk has its right checksum.
bool CriticalChecksumsRight(const QByteArray& bytes) {
    bool right = true;
    bool ended = false;
    EachChunk(bytes, [&](qsizetype at, qsizetype length) {
        const char* type = bytes.constData() + at + 4;
        if (ended || (type[0] & 0x20) != 0) {
            return;
        }
        right = right && Crc(type, static_cast<size_t>(length) + 4) ==
                             qFromBigEndian<quint32>(bytes.constData() + at + 8 + length);
        ended = std::memcmp(type, "IEND", 4) == 0;
    });
    return right;
}

bool SamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<size_t>(a.width()) * 4) != 0) {
            return false;
        }
    }
    return true;
}

void Check(const QByteArray& bytes) {
    const std::optional<QImage> read = ReadPlainPng(bytes);
    if (!read) {
        return;
    }
    // A picture read means a PNG header came first: its size is at 16.
    FUZZ_CHECK(bytes.size() >= 24, u"a picture from %1 bytes"_s.arg(bytes.size()));
    const qint64 width = qFromBigEndian<quint32>(bytes.constData() + 16);
    const qint64 height = qFromBigEndian<quint32>(bytes.constData() + 20);
    FUZZ_CHECK(read->width() == width && read->height() == height,
               u"%1 x %2 read, the header says %3 x %4"_s.arg(read->width()).arg(read->height()).arg(width).arg(height));
    FUZZ_CHECK(read->format() == QImage::Format_RGB32 || read->format() == QImage::Format_ARGB32_Premultiplied,
               u"format %1"_s.arg(int(read->format())));
    FUZZ_CHECK(width * height * 4 <= qint64{kLimitMiB} << 20,
               u"%1 x %2 read over the %3 MiB limit"_s.arg(width).arg(height).arg(kLimitMiB));
    FUZZ_CHECK(CriticalChecksumsRight(bytes), u"read with a wrong checksum in a critical chunk"_s);
    const QImage qt = QImage::fromData(bytes, "PNG");
    FUZZ_CHECK(!qt.isNull(), u"read a file Qt's reader refuses"_s);
    FUZZ_CHECK(SamePixels(qt.convertToFormat(read->format()), *read), u"Qt's reader sees other pixels"_s);
    FUZZ_CHECK(SamePixels(ReadPicture(bytes), *read), u"ReadPicture reads other pixels"_s);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QImageReader::setAllocationLimit(kLimitMiB);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = FuzzBytes(data, size);
    Check(bytes);
    const QByteArray repaired = WithRightChecksums(bytes);
    if (repaired != bytes) {
        Check(repaired);
    }
    return 0;
}

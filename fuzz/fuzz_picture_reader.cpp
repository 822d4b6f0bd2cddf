// The picture reader's fast path: any bytes read without a fault; what it
// reads has the header's size and one of its two formats, and where Qt's
// reader reads the same file, both see the same pixels.

#include "FuzzSupport.h"
#include "store/PictureReader.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = FuzzBytes(data, size);
    const std::optional<QImage> read = ReadPlainPng(bytes);
    if (!read) {
        return 0;
    }
    // A picture read means a PNG header came first: its size is at 16.
    FUZZ_CHECK(bytes.size() >= 24, u"a picture from %1 bytes"_s.arg(bytes.size()));
    const int width = static_cast<int>(qFromBigEndian<quint32>(bytes.constData() + 16));
    const int height = static_cast<int>(qFromBigEndian<quint32>(bytes.constData() + 20));
    FUZZ_CHECK(read->width() == width && read->height() == height,
               u"%1 x %2 read, the header says %3 x %4"_s.arg(read->width()).arg(read->height()).arg(width).arg(height));
    FUZZ_CHECK(read->format() == QImage::Format_RGB888 || read->format() == QImage::Format_RGBA8888,
               u"format %1"_s.arg(int(read->format())));
    const QImage qt = QImage::fromData(bytes, "PNG");
    if (!qt.isNull()) {
        FUZZ_CHECK(qt.convertToFormat(read->format()) == *read, u"Qt's reader sees other pixels"_s);
    }
    return 0;
}

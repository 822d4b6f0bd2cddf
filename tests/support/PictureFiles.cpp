/*
 * Builds PNG bytes by hand: chunks framed with a big-endian length and CRC, and an all-black RGB
 * picture. The picture's rows are deflated as they stream from a reused block of zeros, so the
 * inflated rows never exist in memory.
 */
#include "PictureFiles.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace {

QByteArray BigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace

QByteArray PngChunk(const char* type, const QByteArray& body) {
    // The CRC covers the type and body but not the length, as PNG requires.
    const QByteArray typed = QByteArray(type) + body;
    const auto crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), static_cast<uInt>(typed.size())));
    return BigEndian(static_cast<quint32>(body.size())) + typed + BigEndian(crc);
}

QByteArray ZeroRgbPng(quint32 width, quint32 height) {
    z_stream zs{};
    // Runs of one byte are all there is: the RLE strategy finds them fastest.
    if (deflateInit2(&zs, 9, Z_DEFLATED, 15, 9, Z_RLE) != Z_OK) {
        return {};
    }
    const QByteArray zeros(1 << 20, '\0');
    QByteArray stream;
    QByteArray out(1 << 16, Qt::Uninitialized);
    // Each row: its filter byte (none) and its pixels.
    qint64 left = (qint64{width} * 3 + 1) * height;
    int flush = Z_NO_FLUSH;
    do {
        // Once deflate has consumed the last piece, the same zero block is handed over again, at
        // most 1 MiB at a time.
        if (zs.avail_in == 0 && left > 0) {
            const qint64 piece = std::min<qint64>(left, zeros.size());
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
            zs.avail_in = static_cast<uInt>(piece);
            left -= piece;
        }
        // Finishing starts with the very call that receives the last piece of input.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        deflate(&zs, flush);
        stream.append(out.constData(), out.size() - static_cast<qsizetype>(zs.avail_out));
    } while (!(flush == Z_FINISH && zs.avail_out != 0));
    deflateEnd(&zs);
    QByteArray header = BigEndian(width) + BigEndian(height);
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, one filter method, no interlacing
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", stream) +
           PngChunk("IEND", {});
}

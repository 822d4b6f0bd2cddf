#include "store/PictureReader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QtEndian>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char ch : bytes) {
        crc ^= static_cast<unsigned char>(ch);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray BigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray Chunk(const char* type, const QByteArray& body) {
    const QByteArray typed = QByteArray(type) + body;
    return BigEndian(static_cast<quint32>(body.size())) + typed + BigEndian(Crc32(typed));
}

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// How a PNG is put together, so that a test can change one thing.
struct TPngParts {
    QByteArray header;  // IHDR's body
    QByteArray rows;    // each row: its filter byte, then the filtered bytes
    int streamParts = 1; // IDAT chunks the compressed rows are split over
    QByteArray before;  // chunks between IHDR and the first IDAT
    bool end = true;    // IEND

    QByteArray Bytes() const {
        const QByteArray stream = qCompress(rows).mid(4); // a zlib stream without Qt's length prefix
        QByteArray png = kSignature + Chunk("IHDR", header) + before;
        const qsizetype part = (stream.size() + streamParts - 1) / streamParts;
        for (qsizetype at = 0; at < stream.size(); at += part) {
            png += Chunk("IDAT", stream.mid(at, part));
        }
        return end ? png + Chunk("IEND", {}) : png;
    }
};

QByteArray Header(quint32 width, quint32 height, int depth, int colorType, int interlace = 0) {
    QByteArray header = BigEndian(width) + BigEndian(height);
    for (const int byte : {depth, colorType, 0, 0, interlace}) {
        header += char(byte);
    }
    return header;
}

// The picture (RGB888 or RGBA8888) as PNG parts, row y filtered with
// filterOf(y) as the format defines the five filters.
TPngParts Encode(const QImage& image, const std::function<int(int)>& filterOf) {
    const int bpp = image.format() == QImage::Format_RGB888 ? 3 : 4;
    const int stride = image.width() * bpp;
    TPngParts parts;
    parts.header = Header(image.width(), image.height(), 8, bpp == 3 ? 2 : 6);
    const QByteArray zero(stride, '\0');
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = image.constScanLine(y);
        const auto* above = y > 0 ? image.constScanLine(y - 1) : reinterpret_cast<const uchar*>(zero.constData());
        const int filter = filterOf(y);
        parts.rows += char(filter);
        for (int i = 0; i < stride; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = above[i];
            const int c = i >= bpp ? above[i - bpp] : 0;
            const int predictor = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? Paeth(a, b, c) : 0;
            parts.rows += char((row[i] - predictor) & 0xff);
        }
    }
    return parts;
}

// Bytes that take every value and change sharply from pixel to pixel and row
// to row, so that every predictor wraps around somewhere.
QImage Noise(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i) {
            state = state * 1103515245u + 12345u;
            // Half smooth (small steps), half anything.
            row[i] = static_cast<uchar>((y + i) % 7 < 3 ? (state >> 16) : (y * 3 + i) & 0xff);
        }
    }
    return image;
}

QImage QtRead(const QByteArray& bytes, QImage::Format format) {
    return QImage::fromData(bytes, "PNG").convertToFormat(format);
}

QByteArray Written(const QImage& image, const char* format = "PNG") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A page drawn as the server draws its card pictures: text and lines on white.
QImage DrawnPage() {
    QImage page(310, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkBlue, 1.5));
    for (int i = 0; i < 12; ++i) {
        painter.drawLine(10, 20 + i * 14, 300 - i * 9, 24 + i * 13);
        painter.drawEllipse(QPointF(40 + i * 20, 100), 6 + i, 4 + i / 2);
    }
    painter.fillRect(200, 150, 80, 30, QColor(250, 240, 200));
    return page;
}

} // namespace

TEST(PictureReader, ReadsEveryFilterOfRgbAndRgbaAsTheFormatDefinesIt) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::function<int(int)> filterOf;
        int streamParts;
    } cases[] = {
        {"none", 37, 9, [](int) { return 0; }, 1},
        {"left", 37, 9, [](int) { return 1; }, 1},
        {"above", 37, 9, [](int) { return 2; }, 1},
        {"average", 37, 9, [](int) { return 3; }, 1},
        {"paeth", 37, 9, [](int) { return 4; }, 1},
        {"all five, row after row", 64, 25, [](int y) { return (y * 3) % 5; }, 1},
        {"stream over several chunks", 64, 25, [](int y) { return 4 - y % 5; }, 7},
        {"one pixel wide", 1, 11, [](int y) { return y % 5; }, 1},
        {"one row", 50, 1, [](int) { return 4; }, 1},
    };
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGBA8888}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (format == QImage::Format_RGB888 ? " RGB" : " RGBA"));
            const QImage source = Noise(c.width, c.height, format);
            TPngParts parts = Encode(source, c.filterOf);
            parts.streamParts = c.streamParts;
            const QByteArray png = parts.Bytes();
            const std::optional<QImage> read = ReadPlainPng(png);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->format(), format);
            EXPECT_EQ(*read, source);
            // Qt's reader agrees: the file is a valid PNG and means these pixels.
            EXPECT_EQ(QtRead(png, format), source);
            EXPECT_EQ(ReadPicture(png), source);
        }
    }
}

TEST(PictureReader, ReadsWhatQtsWriterWrites) {
    const QImage page = DrawnPage();
    QImage translucent = page.convertToFormat(QImage::Format_ARGB32);
    {
        QPainter painter(&translucent);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 100, 60, QColor(30, 60, 90, 120));
        painter.fillRect(150, 80, 40, 40, Qt::transparent);
    }
    for (const QImage& image : {page, translucent}) {
        const QByteArray png = Written(image);
        const std::optional<QImage> read = ReadPlainPng(png);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(PictureReader, OtherPicturesGoToQtsReader) {
    const QImage page = DrawnPage();
    TPngParts colourKey = Encode(Noise(8, 8, QImage::Format_RGB888), [](int) { return 0; });
    colourKey.before = Chunk("tRNS", QByteArray(6, '\0'));
    TPngParts unknownCritical = Encode(Noise(8, 8, QImage::Format_RGB888), [](int) { return 0; });
    unknownCritical.before = Chunk("ABCD", QByteArray("x"));
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"palette", Written(page.convertToFormat(QImage::Format_Indexed8))},
        {"gray", Written(page.convertToFormat(QImage::Format_Grayscale8))},
        {"16 bits a sample", Written(page.convertToFormat(QImage::Format_RGBX64))},
        {"transparent colour", colourKey.Bytes()},
        {"not a PNG", Written(page, "BMP")},
        {"an unknown critical chunk", unknownCritical.Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadPlainPng(c.bytes).has_value());
        const QImage expected = QImage::fromData(c.bytes);
        EXPECT_EQ(ReadPicture(c.bytes), expected);
    }
    // Those Qt reads are pictures; the unknown critical chunk is not one.
    EXPECT_FALSE(ReadPicture(Written(page.convertToFormat(QImage::Format_Indexed8))).isNull());
    EXPECT_FALSE(ReadPicture(colourKey.Bytes()).isNull());
    EXPECT_FALSE(ReadPicture(Written(page, "BMP")).isNull());
}

TEST(PictureReader, DamagedFilesAreNeverReadHalfway) {
    const QImage source = Noise(40, 20, QImage::Format_RGB888);
    const TPngParts good = Encode(source, [](int y) { return y % 5; });
    const QByteArray png = good.Bytes();
    auto changed = [&](const std::function<void(TPngParts&)>& change) {
        TPngParts parts = good;
        change(parts);
        return parts.Bytes();
    };
    QByteArray lengthPastEnd = png;
    qToBigEndian(quint32{0x7ffffff0}, lengthPastEnd.data() + 33); // the first IDAT's length
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut in the stream", png.left(png.size() / 2)},
        {"cut before the end chunk", png.left(png.size() - 12)},
        {"fewer rows than the header says", changed([](TPngParts& p) { qToBigEndian(quint32{21}, p.header.data() + 4); })},
        {"more rows than the header says", changed([](TPngParts& p) { qToBigEndian(quint32{19}, p.header.data() + 4); })},
        {"unknown filter", changed([](TPngParts& p) { p.rows[121 * 3] = 5; })},
        {"interlaced", changed([](TPngParts& p) { p.header[12] = 1; })},
        {"no width", changed([](TPngParts& p) { qToBigEndian(quint32{0}, p.header.data()); })},
        {"wider than any picture", changed([](TPngParts& p) { qToBigEndian(quint32{0x7fffffff}, p.header.data()); })},
        {"a chunk longer than the file", lengthPastEnd},
        {"no header chunk first", kSignature + png.mid(8 + 25)},
        {"the signature alone", kSignature},
        {"nothing", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadPlainPng(c.bytes).has_value());
        // Whatever Qt's reader makes of it, the fast path added nothing.
        EXPECT_EQ(ReadPicture(c.bytes), QImage::fromData(c.bytes));
    }
}

#include "store/PictureReader.h"

#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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

// A picture as the program paints it.
QImage Paintable(const QImage& image) {
    if (image.isNull()) {
        return image;
    }
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// The two readers agree on the file: what the fast path reads, Qt's reader
// reads too, with the same pixels; and ReadPicture gives what Qt's reader
// gives, ready to paint.
void ExpectAsQtReadsIt(const QByteArray& bytes) {
    const QImage qt = QImage::fromData(bytes);
    if (const std::optional<QImage> fast = ReadPlainPng(bytes)) {
        ASSERT_FALSE(qt.isNull()) << "read a file Qt's reader refuses";
        EXPECT_EQ(*fast, qt.convertToFormat(fast->format()));
    }
    EXPECT_EQ(ReadPicture(bytes), Paintable(qt));
}

// Where each chunk of a PNG starts (its length field), in file order.
struct TChunkAt {
    QByteArray type;
    qsizetype at = 0;
    qsizetype length = 0;
};
std::vector<TChunkAt> ChunksOf(const QByteArray& png) {
    std::vector<TChunkAt> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        chunks.push_back({png.mid(at + 4, 4), at, length});
        at += 12 + length;
    }
    return chunks;
}

// The PNG with the checksum of the n-th chunk of the type off by one bit.
QByteArray WithBadChecksum(QByteArray png, const char* type, int n = 0) {
    for (const TChunkAt& chunk : ChunksOf(png)) {
        if (chunk.type == type && n-- == 0) {
            png[chunk.at + 8 + chunk.length + 3] = char(png[chunk.at + 8 + chunk.length + 3] ^ 1);
            return png;
        }
    }
    ADD_FAILURE() << "no chunk " << type;
    return png;
}

// The PNG with a chunk put in after the n-th chunk of the type.
QByteArray WithChunkAfter(QByteArray png, const char* type, const QByteArray& chunk, int n = 0) {
    for (const TChunkAt& at : ChunksOf(png)) {
        if (at.type == type && n-- == 0) {
            return png.insert(at.at + 12 + at.length, chunk);
        }
    }
    ADD_FAILURE() << "no chunk " << type;
    return png;
}

// Sets Qt's reader's allocation limit for a while.
class TAllocationLimit {
public:
    explicit TAllocationLimit(int mebibytes) : m_was(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(mebibytes);
    }
    ~TAllocationLimit() { QImageReader::setAllocationLimit(m_was); }
    TAllocationLimit(const TAllocationLimit&) = delete;
    TAllocationLimit& operator=(const TAllocationLimit&) = delete;

private:
    int m_was;
};

#if defined(__SANITIZE_ADDRESS__)
#define NUMIRA_SEES_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUMIRA_SEES_ALLOCATIONS 1
#endif
#endif

#ifdef NUMIRA_SEES_ALLOCATIONS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                        void (*free_hook)(const volatile void*));
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};
void NoteAllocation(const volatile void*, size_t size) {
    if (g_watching.load(std::memory_order_relaxed)) {
        size_t seen = g_largest.load();
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
}
void NoteFree(const volatile void*) {}
#endif

// The largest single allocation made while run ran, where the build lets
// the test see allocations (AddressSanitizer's hooks); nothing otherwise.
std::optional<size_t> LargestAllocation(const std::function<void()>& run) {
#ifdef NUMIRA_SEES_ALLOCATIONS
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    if (installed) {
        g_largest = 0;
        g_watching = true;
        run();
        g_watching = false;
        return g_largest.load();
    }
#endif
    run();
    return std::nullopt;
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
            // Ready to paint: opaque RGB, or premultiplied with its alpha.
            EXPECT_EQ(read->format(), format == QImage::Format_RGB888 ? QImage::Format_RGB32
                                                                      : QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(*read, source.convertToFormat(read->format()));
            // Qt's reader agrees: the file is a valid PNG and means these pixels.
            EXPECT_EQ(QtRead(png, format), source);
            ExpectAsQtReadsIt(png);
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
        EXPECT_EQ(*read, image.convertToFormat(read->format()));
        ExpectAsQtReadsIt(png);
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
        EXPECT_EQ(ReadPicture(c.bytes), Paintable(QImage::fromData(c.bytes)));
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
        EXPECT_EQ(ReadPicture(c.bytes), Paintable(QImage::fromData(c.bytes)));
    }
}

TEST(PictureReader, ReadsWhatQtsReaderReadsUnderItsAllocationLimit) {
    // A small limit, so that small pictures reach it: 1 MiB is 512 x 512
    // pixels of 4 bytes, as Qt's reader counts them, for RGB and RGBA alike.
    const TAllocationLimit limit(1);
    struct Case {
        const char* name;
        int width;
        int height;
        QImage::Format format;
        bool read;
    } cases[] = {
        {"RGB at the limit", 512, 512, QImage::Format_RGB888, true},
        {"RGB a row over it", 512, 513, QImage::Format_RGB888, false},
        {"RGB a column over it", 513, 512, QImage::Format_RGB888, false},
        {"RGBA at the limit", 512, 512, QImage::Format_RGBA8888, true},
        {"RGBA a row over it", 512, 513, QImage::Format_RGBA8888, false},
        {"RGB that would fit at 3 bytes a pixel", 560, 560, QImage::Format_RGB888, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray png = Encode(Noise(c.width, c.height, c.format), [](int y) { return y % 5; }).Bytes();
        EXPECT_EQ(ReadPlainPng(png).has_value(), c.read);
        EXPECT_EQ(QImage::fromData(png).isNull(), !c.read);
        ExpectAsQtReadsIt(png);
    }
    // The limit is the reader's: without one, the same files read.
    const TAllocationLimit none(0);
    EXPECT_TRUE(ReadPlainPng(Encode(Noise(600, 600, QImage::Format_RGB888), [](int) { return 1; }).Bytes()));
}

TEST(PictureReader, APictureBombIsRefusedWithoutMakingRoomForIt) {
    // 9450 x 9450 RGB: a quarter of a MB that inflates to 268 MB of rows,
    // 357 MB of pixels, above what Qt's reader allows by default (128 MB).
    const QByteArray bomb = ZeroRgbPng(9450, 9450);
    ASSERT_LT(bomb.size(), 300 * 1024);
    ASSERT_GT(qint64{9450} * 9450 * 4, qint64{QImageReader::allocationLimit()} << 20);
    std::optional<QImage> fast;
    QImage read;
    QImage qt;
    const std::optional<size_t> largest = LargestAllocation([&] {
        fast = ReadPlainPng(bomb);
        read = ReadPicture(bomb);
        qt = QImage::fromData(bomb);
    });
    EXPECT_FALSE(fast.has_value());
    EXPECT_TRUE(read.isNull());
    EXPECT_TRUE(qt.isNull());
    if (largest) {
        EXPECT_LT(*largest, size_t{8} << 20) << "an allocation of " << *largest << " bytes";
    }
    // A picture of the same kind within the limit reads, all black.
    const QImage small = ReadPicture(ZeroRgbPng(300, 200));
    ASSERT_EQ(small.size(), QSize(300, 200));
    EXPECT_EQ(small.pixel(299, 199), qRgb(0, 0, 0));
}

TEST(PictureReader, DamagedChunksAreReadAsQtsReaderReadsThem) {
    const QImage source = Noise(40, 20, QImage::Format_RGBA8888);
    TPngParts parts = Encode(source, [](int y) { return y % 5; });
    parts.streamParts = 3;
    parts.before = Chunk("tEXt", QByteArray("Title\0page", 10));
    const QByteArray png = parts.Bytes();
    struct Case {
        const char* name;
        QByteArray bytes;
        bool read; // by both readers
    } cases[] = {
        {"as written", png, true},
        {"header checksum", WithBadChecksum(png, "IHDR"), false},
        {"first image data checksum", WithBadChecksum(png, "IDAT"), false},
        {"last image data checksum", WithBadChecksum(png, "IDAT", 2), false},
        {"end checksum", WithBadChecksum(png, "IEND"), false},
        // An ancillary chunk with a wrong checksum is skipped, not fatal.
        {"text checksum", WithBadChecksum(png, "tEXt"), true},
        {"image data split by another chunk", WithChunkAfter(png, "IDAT", Chunk("tEXt", "a\0b")), false},
        {"a chunk type that is not letters", WithChunkAfter(png, "IHDR", Chunk("tE1t", "a\0b")), false},
        {"an unknown ancillary chunk", WithChunkAfter(png, "IHDR", Chunk("raNd", "abc")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadPlainPng(c.bytes).has_value(), c.read);
        EXPECT_EQ(QImage::fromData(c.bytes).isNull(), !c.read);
        ExpectAsQtReadsIt(c.bytes);
    }
}

TEST(PictureReader, PictureBytesComeFromTheHeader) {
    const QByteArray header = kSignature + Chunk("IHDR", Header(9450, 9450, 8, 2));
    EXPECT_EQ(PictureBytes(header), qint64{9450} * 9450 * 4);
    EXPECT_EQ(PictureBytes(Written(DrawnPage(), "BMP")), qint64{310} * 200 * 4);
    EXPECT_EQ(PictureBytes(QByteArray("not a picture")), 0);
}

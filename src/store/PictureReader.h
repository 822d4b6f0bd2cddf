#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Reads a picture file the server sent (the card and preview pictures).
//
// The server's pictures are 8-bit RGB or RGBA PNG files without interlacing;
// those are read here in one pass, at about three times the speed of the
// general reader, which a page of 50 cards feels. Every other file, and
// every file this path cannot read, goes to Qt's reader, so what can be read
// is the same either way: this path reads only what Qt's reader reads too,
// with the same pixels. So it keeps Qt's rules where they refuse a file:
// the reader's allocation limit (QImageReader::allocationLimit(), checked
// before anything is allocated for the pixels), the chunk checksums of the
// critical chunks, the image data in one run of chunks, chunk types of
// letters and libpng's largest chunk.
//
// The picture comes ready to paint: Format_RGB32 without an alpha channel,
// Format_ARGB32_Premultiplied with one; null when unreadable.
QImage ReadPicture(const QByteArray& bytes);

// The fast path alone: nothing when the file is not an 8-bit RGB or RGBA PNG
// without interlacing, transparency chunk, palette or unknown critical chunk,
// when it is larger than the allocation limit allows, or when it is damaged
// (a chunk running past the end or with a wrong checksum, a compressed
// stream that does not inflate to exactly the rows the header promises, an
// unknown filter). The rows are inflated into the picture's own memory and
// unfiltered from there, so the picture is the one large allocation.
std::optional<QImage> ReadPlainPng(const QByteArray& bytes);

// The bytes the picture's pixels take once read (4 a pixel), from its header
// alone; 0 when the header cannot be read.
qint64 PictureBytes(const QByteArray& bytes);

// Whether Qt's reader makes room for a picture of width x height at 32 bits
// a pixel under its allocation limit (QImageReader::allocationLimit()).
bool FitsAllocationLimit(qint64 width, qint64 height);

#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Reads a picture file the server sent (the card and preview pictures).
//
// The server's pictures are 8-bit RGB or RGBA PNG files without interlacing;
// those are read here in one pass (the whole compressed stream inflated at
// once, then each row unfiltered straight into the picture), at about three times
// the speed of the general reader, which a page of 50 cards feels. Every
// other file, and every file this path cannot read, goes to Qt's reader, so
// what can be read is the same either way.
//
// The picture comes as Format_RGB888 (RGB) or Format_RGBA8888 (RGBA) from the
// fast path, in the reader's own format otherwise; null when unreadable.
QImage ReadPicture(const QByteArray& bytes);

// The fast path alone: nothing when the file is not an 8-bit RGB or RGBA PNG
// without interlacing, transparency chunk or unknown critical chunk, or when
// it is damaged (a chunk running past the end, a compressed stream that does
// not inflate to exactly the rows the header promises, an unknown filter).
std::optional<QImage> ReadPlainPng(const QByteArray& bytes);

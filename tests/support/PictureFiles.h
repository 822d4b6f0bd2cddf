#pragma once

// Picture files made for tests: PNG chunks and picture bombs.

#include <QByteArray>

// A PNG chunk: its length, type, body and checksum.
QByteArray PngChunk(const char* type, const QByteArray& body);

// An RGB PNG of width x height pixels whose rows are all zero (black), as
// small as deflate makes it: 9450 x 9450 takes about a quarter of a MB and
// inflates to 268 MB of rows.
QByteArray ZeroRgbPng(quint32 width, quint32 height);

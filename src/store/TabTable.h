#pragma once

#include "platform/Prompter.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <vector>

// The text of a tab-separated file as Korean spreadsheet programs save it. A
// byte-order mark (UTF-8, UTF-16 LE or BE) selects the encoding; without one
// the bytes are UTF-8 when they are valid UTF-8 and code page 949 otherwise.
QString DecodeTabText(const QByteArray& bytes);

// One line of a tab-separated text: its number in the file (from 1) and its
// pieces.
struct TTabLine {
    int lineNo = 0;
    QStringList cells;
};

// The lines of a tab-separated text (LF or CRLF line ends, a last line with
// or without a break), empty lines left out.
std::vector<TTabLine> SplitTabLines(const QString& text);

// Reads a tab-separated text file: the first line names the columns, every
// following line becomes one object with the n-th piece as text under the
// n-th name (a short line leaves the missing columns empty, pieces beyond the
// named columns are dropped). Empty lines are not rows. A missing file is
// reported through the prompter and gives an empty array.
QJsonArray ReadTabTable(const QString& fileName, IPrompter& prompter);

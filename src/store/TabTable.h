#pragma once

#include "platform/Prompter.h"

#include <QJsonArray>
#include <QString>

// Reads a tab-separated text file: the first line names the columns, every
// following line becomes one object with the n-th piece as text under the
// n-th name (a short line leaves the missing columns empty, pieces beyond the
// named columns are dropped). A byte-order mark (UTF-8, UTF-16 LE or BE)
// selects the encoding; without one the text is in the ANSI code page. Empty
// lines are not rows. A missing file is reported through the prompter and
// gives an empty array.
QJsonArray ReadTabTable(const QString& fileName, IPrompter& prompter);

// The tab table reader: any file reads without a fault, and a table written
// in any of the encodings the reader knows reads back as written. The same
// bytes as a placement file: a short error text or rows of plain keys, and
// the file's size limit holds.

#include "FuzzSupport.h"
#include "store/PlacementFile.h"
#include "store/TabTable.h"

#include <QJsonObject>
#include <QSet>
#include <QStringEncoder>
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString TablePath() {
    return FuzzScratchFolder() + u"/table.txt"_s;
}

QJsonArray ReadTable(const QByteArray& file) {
    FUZZ_CHECK(WriteWholeFile(TablePath(), file), u"cannot write the table file"_s);
    TFuzzPrompter prompter;
    const QJsonArray rows = ReadTabTable(TablePath(), prompter);
    FUZZ_CHECK(prompter.kinds.isEmpty(), u"a table that exists was reported: "_s + prompter.texts.join(u'|'));
    return rows;
}

// Any bytes: every row is an object with the same members, all texts that
// hold neither a tab nor a line break, and there are fewer rows than lines.
void CheckAnyFile(const QByteArray& file) {
    const QJsonArray rows = ReadTable(file);
    FUZZ_CHECK(rows.size() <= file.count('\n'),
               u"%1 rows from %2 line breaks"_s.arg(rows.size()).arg(file.count('\n')));
    QStringList names;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        FUZZ_CHECK(rows.at(i).isObject(), u"row %1 is not an object"_s.arg(i));
        const QJsonObject row = rows.at(i).toObject();
        if (i == 0) {
            names = row.keys();
        }
        FUZZ_CHECK(row.keys() == names, u"row %1 has other columns than row 0"_s.arg(i));
        for (auto it = row.begin(); it != row.end(); ++it) {
            FUZZ_CHECK(it.value().isString(), u"a cell that is not text"_s);
            const QString cell = it.value().toString();
            FUZZ_CHECK(!cell.contains(u'\t') && !cell.contains(u'\n'),
                       u"a cell holds a separator: "_s + cell.left(80));
            FUZZ_CHECK(!it.key().contains(u'\t') && !it.key().contains(u'\n'),
                       u"a column name holds a separator"_s);
        }
    }
}

// A piece of text for a name or a cell: no tab, no line break.
QString Piece(FuzzedDataProvider& input, size_t maxBytes) {
    QString text = QString::fromUtf8(input.ConsumeRandomLengthString(maxBytes));
    text.remove(u'\t');
    text.remove(u'\n');
    text.remove(u'\r');
    return text;
}

// A table made from the input, written as a file, reads back as made.
void CheckRoundTrip(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int encoding = input.ConsumeIntegralInRange(0, 3); // plain, UTF-8, UTF-16 LE, UTF-16 BE
    const bool crlf = input.ConsumeBool();
    const int columns = input.ConsumeIntegralInRange(1, 6);
    const int rowCount = input.ConsumeIntegralInRange(0, 8);

    QStringList names;
    QSet<QString> seen;
    while (names.size() < columns) {
        QString name = Piece(input, 12);
        // Names are unique and not empty. The text does not start with
        // U+FEFF: that reads as a byte-order mark (a second one after a
        // mark), not as part of the name.
        if (name.isEmpty() || seen.contains(name)) {
            name = u"col%1"_s.arg(names.size());
        }
        if (names.isEmpty() && name.startsWith(QChar(0xFEFF))) {
            name = u"col0"_s;
        }
        if (seen.contains(name)) {
            break;
        }
        seen.insert(name);
        names << name;
    }

    QList<QStringList> table;
    for (int r = 0; r < rowCount; ++r) {
        QStringList cells;
        // Short rows leave the last columns empty.
        const int filled = input.ConsumeIntegralInRange(1, int(names.size()));
        for (int c = 0; c < filled; ++c) {
            cells << Piece(input, 16);
        }
        table << cells;
    }

    const QString lineBreak = crlf ? u"\r\n"_s : u"\n"_s;
    QString text = names.join(u'\t') + lineBreak;
    for (const QStringList& cells : table) {
        text += cells.join(u'\t') + lineBreak;
        // An empty line is not a row.
        if (input.ConsumeBool()) {
            text += lineBreak;
        }
    }

    QByteArray file;
    switch (encoding) {
    case 0:
        file = text.toUtf8();
        break;
    case 1:
        file = "\xEF\xBB\xBF" + text.toUtf8();
        break;
    case 2:
        file = "\xFF\xFE" + QStringEncoder(QStringEncoder::Utf16LE)(text);
        break;
    default:
        file = "\xFE\xFF" + QStringEncoder(QStringEncoder::Utf16BE)(text);
        break;
    }

    const QJsonArray rows = ReadTable(file);
    QList<QStringList> expected;
    for (const QStringList& cells : table) {
        if (!cells.join(u'\t').isEmpty()) {
            expected << cells;
        }
    }
    FUZZ_CHECK(
        rows.size() == expected.size(),
        u"%1 rows written (encoding %2), %3 read"_s.arg(expected.size()).arg(encoding).arg(rows.size()));
    for (qsizetype r = 0; r < expected.size(); ++r) {
        const QJsonObject row = rows.at(r).toObject();
        FUZZ_CHECK(row.size() == names.size(), u"row %1 has %2 columns"_s.arg(r).arg(row.size()));
        for (qsizetype c = 0; c < names.size(); ++c) {
            const QString cell = c < expected[r].size() ? expected[r][c] : QString();
            FUZZ_CHECK(row.value(names[c]).toString() == cell,
                       u"row %1 column '%2' reads '%3', written '%4' (encoding %5)"_s.arg(r)
                           .arg(names[c], row.value(names[c]).toString(), cell)
                           .arg(encoding));
        }
    }
}

bool IsPlainKey(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value > 0 && value <= 2147483647 && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Any bytes as a placement file: either a fault, told in a text short
// enough for a message box whatever the file holds, and no rows; or rows of
// plain keys in the order of their lines. Above its limit the file is not
// read at all.
void CheckPlacementFile(const QByteArray& file) {
    TPlacementFileReader reader(file);
    int steps = 0;
    while (reader.Step(7)) {
        FUZZ_CHECK(++steps <= file.size() + 1, u"the reader does not get on"_s);
    }
    const QString error = reader.ErrorText();
    // Ten named lines of three faults each, every value quoted short.
    FUZZ_CHECK(error.size() <= 3000, u"an error text of %1 characters"_s.arg(error.size()));
    if (!error.isEmpty()) {
        FUZZ_CHECK(reader.rows().empty(), u"rows kept beside a fault"_s);
    } else {
        FUZZ_CHECK(!reader.rows().empty(), u"no fault and nothing to place"_s);
    }
    int lastLine = 0;
    for (const TPlacementRow& row : reader.rows()) {
        FUZZ_CHECK(IsPlainKey(row.exam_key) && IsPlainKey(row.cl_key) && IsPlainKey(row.pat_key),
                   u"a row with a key that is not plain digits: "_s + row.exam_key.left(20) + u'|' +
                       row.cl_key.left(20) + u'|' + row.pat_key.left(20));
        FUZZ_CHECK(row.lineNo > lastLine, u"rows out of line order"_s);
        lastLine = row.lineNo;
    }

    if (file.isEmpty()) {
        return;
    }
    const QString path = FuzzScratchFolder() + u"/placement.txt"_s;
    FUZZ_CHECK(WriteWholeFile(path, file), u"cannot write the placement file"_s);
    QString refusal;
    const std::optional<QByteArray> whole = ReadPlacementFile(path, file.size(), &refusal);
    FUZZ_CHECK(whole && *whole == file, u"a file at its limit was not read whole: "_s + refusal);
    const qint64 limit = file.size() / 2;
    if (limit > 0) {
        FUZZ_CHECK(!ReadPlacementFile(path, limit, &refusal), u"a file above its limit was read"_s);
        FUZZ_CHECK(refusal.contains(u"이하의 파일만"_s), u"the refusal does not name the limit: "_s + refusal);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckAnyFile(FuzzBytes(data, size));
    CheckRoundTrip(data, size);
    CheckPlacementFile(FuzzBytes(data, size));
    return 0;
}

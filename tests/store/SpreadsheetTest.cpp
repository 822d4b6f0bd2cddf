/*
 * Checks the .xlsx export by unpacking the written workbook's shared strings and first sheet into
 * a map of cell text and comparing it with the expected cells. It also checks that a failed export
 * leaves no file behind. The export takes a header list and an object whose "row_array" holds rows
 * keyed by 1-based column numbers as text.
 */
#include "ArchiveKit.h"
#include "store/Spreadsheet.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace archive_kit;

namespace {

// The text cells of the first worksheet of an .xlsx file by reference
// ("A1" -> text), read straight from the workbook's XML parts.
QMap<QString, QString> ReadCells(const QString& path) {
    // Shared strings are indexed by position. Each si element opens a new entry and every t inside
    // it is appended, so text split into runs comes back whole.
    QStringList shared;
    QXmlStreamReader strings(ReadEntry(path, "xl/sharedStrings.xml").value_or(QByteArray()));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si") {
            shared << QString();
        } else if (strings.isStartElement() && strings.name() == u"t") {
            shared.last() += strings.readElementText();
        }
    }
    QMap<QString, QString> cells;
    QXmlStreamReader sheet(ReadEntry(path, "xl/worksheets/sheet1.xml").value_or(QByteArray()));
    QString reference;
    QString type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == u"c") {
            // The reference and type of the enclosing c element stay set until its v arrives. A
            // cell of type "s" holds an index into the shared strings.
            reference = sheet.attributes().value("r").toString();
            type = sheet.attributes().value("t").toString();
        } else if (sheet.isStartElement() && sheet.name() == u"v") {
            const QString value = sheet.readElementText();
            // Any value that is not a shared string is tagged "number:". An expected map without
            // that prefix therefore proves that every cell, even 1234567 and 2.5, was written as
            // text.
            cells.insert(reference, type == "s" ? shared.value(value.toInt()) : "number:" + value);
        }
    }
    EXPECT_FALSE(sheet.hasError()) << sheet.errorString().toStdString();
    return cells;
}

QJsonObject Row(std::initializer_list<std::pair<const char*, QJsonValue>> members) {
    QJsonObject row;
    for (const auto& [name, value] : members) {
        row.insert(QLatin1String(name), value);
    }
    return row;
}

} // namespace

TEST(Spreadsheet, CellsFollowTheColumnNumbersAndTheReadingRules) {
    QTemporaryDir temp;
    // The file already exists, so the export must replace it; the snapshot check below shows no
    // second file is left beside it.
    const QString file = temp.path() + "/중학 1_linkexam.xlsx";
    WriteFile(file, "an older export");
    QJsonArray rows;
    rows.append(Row({{"1", 1234567}, {"2", "LX-001"}, {"3", "일차함수의 그래프"}, {"4", 2.5}}));
    // Null, "null" and "NULL" all show as "-", while "-7" stays text.
    rows.append(Row({{"1", QJsonValue::Null}, {"2", "null"}, {"3", "NULL"}, {"4", "-7"}}));
    // Columns beyond the member count are not read; a gap stays empty.
    rows.append(Row({{"2", "b"}, {"3", "c"}, {"10", "never"}}));

    QString error;
    ASSERT_TRUE(ExportToSpreadsheet(file, {"문항 키", "코드", "이름", "값"}, QJsonObject{{"row_array", rows}},
                                    &error))
        << error.toStdString();

    // Row 1 holds the headers, so the first data row lands in row 2. A4 is absent because that row
    // has no member "1".
    const QMap<QString, QString> expected = {
        {"A1", "문항 키"},
        {"B1", "코드"},
        {"C1", "이름"},
        {"D1", "값"},
        {"A2", "1234567"},
        {"B2", "LX-001"},
        {"C2", "일차함수의 그래프"},
        {"D2", "2.5"},
        {"A3", "-"},
        {"B3", "-"},
        {"C3", "-"},
        {"D3", "-7"},
        {"B4", "b"},
        {"C4", "c"},
    };
    EXPECT_EQ(ReadCells(file), expected);
    EXPECT_EQ(Snapshot(temp.path()).keys(), QStringList{"중학 1_linkexam.xlsx"});
}

TEST(Spreadsheet, FailedExportLeavesNoFile) {
    QTemporaryDir temp;
    QString error;
    EXPECT_FALSE(ExportToSpreadsheet(temp.path() + "/missing/out.xlsx", {"a"}, {}, &error));
    EXPECT_FALSE(error.isEmpty());

    // A text longer than a cell can hold stops the export.
    QJsonArray rows{QJsonObject{{"1", QString(40000, u'x')}}};
    error.clear();
    EXPECT_FALSE(
        ExportToSpreadsheet(temp.path() + "/out.xlsx", {"a"}, QJsonObject{{"row_array", rows}}, &error));
    EXPECT_FALSE(error.isEmpty());
    // Neither failure leaves the output or any half-written file in the folder.
    EXPECT_TRUE(Snapshot(temp.path()).isEmpty());
}

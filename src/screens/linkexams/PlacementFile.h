#pragma once

#include "model/OrderedJson.h"
#include "store/TabTable.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

// One row of a placement file: an exam to file under a pattern of a
// link-exam category. The values are kept as the file gives them (trimmed).
struct TPlacementRow {
    int lineNo = 0;
    QString exam_key;
    QString cl_key;
    QString pat_key;
};

// Reads a placement file ("배치 파일"): a tab-separated text whose first line
// names the columns exam_key, cl_key and pat_key (in any order; other columns
// are left out), then one exam per line with a positive whole number in each
// of the three. Blank lines are skipped. Every line with a fault is named in
// the error text, and a file with any fault gives no rows at all: a file is
// placed whole or not at all. The lines are read a batch at a time so that a
// large file can show progress.
class TPlacementFileReader {
public:
    static inline const QStringList kColumns = {QStringLiteral("exam_key"), QStringLiteral("cl_key"),
                                                QStringLiteral("pat_key")};

    explicit TPlacementFileReader(const QByteArray& bytes);

    // Reads up to count more lines; false once every line is read.
    bool Step(int count);
    void ReadAll() {
        while (Step(1000)) {
        }
    }
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    int linesRead() const { return m_next; }

    // After reading: the rows, or none when the file has a fault.
    const std::vector<TPlacementRow>& rows() const { return m_rows; }
    // Empty when the file can be placed.
    QString ErrorText() const;

private:
    void ReadHeader();
    void ReadLine(const TTabLine& line);

    std::vector<TTabLine> m_lines;
    size_t m_next = 0;
    QString m_headerError;
    std::vector<int> m_column;  // the file's column of exam_key, cl_key, pat_key
    std::vector<TPlacementRow> m_rows;
    QStringList m_problems;
    int m_problemCount = 0;
};

// The "exam_array" of the request: the rows as objects of texts, members in
// the order exam_key, cl_key, pat_key.
TOrderedJson PlacementExamArray(const std::vector<TPlacementRow>& rows);

// The six titles of the result spreadsheet and its "row_array" built from
// the reply's placed link exams.
QStringList PlacementResultTitles();
QJsonObject PlacementResultRows(const QJsonArray& placed);

// The text shown when the server refused the rows: code "ETC1" (exams
// placed before) and "ETC2" (unknown categories) list the elements of value;
// any other code, or no array, gives the general text.
QString PlacementFailureText(const QString& code, const QJsonValue& value);

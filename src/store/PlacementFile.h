#pragma once

#include "model/OrderedJson.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

// One row of a placement file: an exam to file under a pattern of a
// link-exam category. The values are kept as the file gives them (trimmed).
struct TPlacementRow {
    int lineNo = 0;
    QString exam_key;
    QString cl_key;
    QString pat_key;
    // Every column the first line names, in the file's order, with the
    // line's text (empty where the line is short). Rows made without a file
    // leave it empty and send the three keys.
    std::vector<std::pair<QString, QString>> members;
};

// The bytes of a placement file, or nothing with the reason in error: a
// missing file ("해당 경로의 파일이 없습니다."), one that cannot be read, or one
// larger than maxBytes, which is refused before anything of it is read.
std::optional<QByteArray> ReadPlacementFile(const QString& path, qint64 maxBytes, QString* error);

// Reads a placement file ("배치 파일"): a tab-separated text whose first line
// names the columns, among them exam_key, cl_key and pat_key (in any order),
// then one exam per line with a positive whole number (plain decimal digits)
// in each of the three. Every named column goes to the server as text; a
// column without a name, or one named a second time, is left out. Blank lines are skipped. Every line
// with a fault is named in the error text (the first ten, each value quoted
// by a short prefix), and a file with any fault gives no rows at all: a file
// is placed whole or not at all. The text is read a batch of lines at a time
// so that a large file can show progress, without splitting the whole file
// into pieces first.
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
    // Progress: the characters of the text read so far, and all of them.
    qsizetype charactersRead() const { return m_pos; }
    qsizetype characterCount() const { return m_text.size(); }
    // The lines read so far, blank ones included.
    int linesRead() const { return m_lineNo; }

    // After reading: the rows, or none when the file has a fault.
    const std::vector<TPlacementRow>& rows() const { return m_rows; }
    // Empty when the file can be placed.
    QString ErrorText() const;

private:
    // The next line without its line break; advances the position.
    QStringView NextLine();
    void ReadHeader();
    void ReadLine(QStringView line);

    QString m_text;
    qsizetype m_pos = 0;
    int m_lineNo = 0;
    QString m_headerError;
    std::array<int, 3> m_column{-1, -1, -1}; // the file's column of exam_key, cl_key, pat_key
    // The named columns sent: the file's column and its name.
    std::vector<std::pair<int, QString>> m_named;
    int m_lastColumn = -1;
    std::vector<TPlacementRow> m_rows;
    QStringList m_problems;
    int m_problemCount = 0;
};

// The "exam_array" of the request: the rows as objects of texts, with the
// members the file names in its order (exam_key, cl_key, pat_key for rows
// made without a file).
TOrderedJson PlacementExamArray(const std::vector<TPlacementRow>& rows);
// The whole request of addLinkExamFiles for the rows [first, first + count).
QString PlacementRequest(qint32 userKey, const std::vector<TPlacementRow>& rows, size_t first, size_t count);

// A run of rows sent in one request.
struct TPlacementBatch {
    size_t first = 0;
    size_t count = 0;
    int firstLine = 0;
    int lastLine = 0;
};
// The rows cut into runs, in order, whose requests each take at most
// maxBytes (a server takes requests up to a size); one run when they all
// fit. No cut when maxBytes is 0.
std::vector<TPlacementBatch> PlacementBatches(qint32 userKey, const std::vector<TPlacementRow>& rows,
                                              qint64 maxBytes);

// What the user is told after a placement sent in several runs: how many
// runs, which were placed (with their lines) and which were not. failed is
// the index of the run that failed, or the number of runs when all were
// placed.
QString PlacementBatchReport(const std::vector<TPlacementBatch>& batches, size_t failed);

// The six titles of the result spreadsheet and its "row_array" built from
// the reply's placed link exams.
QStringList PlacementResultTitles();
QJsonObject PlacementResultRows(const QJsonArray& placed);

// The text shown when the server refused the rows: code "ETC1" (exams
// placed before) and "ETC2" (unknown categories) list the elements of value;
// any other code, or no array, gives the general text.
QString PlacementFailureText(const QString& code, const QJsonValue& value);

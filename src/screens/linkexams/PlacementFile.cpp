/*
 * Turns a tab-separated placement file into checked rows, and builds the request array and the
 * reply texts around placing them. The reader decodes and splits the bytes and checks the first
 * line when it is constructed. Step then reads the data lines in batches until none are left. rows
 * and ErrorText hold their final answer only after Step has returned false. The free functions
 * turn the accepted rows into the ordered "exam_array", copy the server's placed elements into
 * numbered columns, and word the server's refusal codes.
 */
#include "screens/linkexams/PlacementFile.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// At most this many faulty lines are named; the rest are counted.
constexpr int kNamedProblems = 10;

// A key must parse as a whole number from 1 up to the qint32 maximum: "0", "-3", "12a" and
// "2147483648" all fail, the last three because of the parse or the range check.
bool IsKey(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value > 0 && value <= std::numeric_limits<qint32>::max();
}

// A member of a reply element as text: numbers in digits, texts as they are.
QString MemberText(const QJsonObject& object, const char* name) {
    // A missing member, null or bool is not a double, so it falls through to toString and gives
    // empty text.
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isDouble()) {
        // toInteger turns 17.0 into "17"; a number with a fraction is not whole, so it gives its
        // default, 0.
        return QString::number(value.toInteger());
    }
    return value.toString();
}

} // namespace

// The header is checked first. On a header fault m_next jumps to the end, so Step reads no data
// line and returns false at once.
TPlacementFileReader::TPlacementFileReader(const QByteArray& bytes) : m_lines(SplitTabLines(DecodeTabText(bytes))) {
    ReadHeader();
    if (!m_headerError.isEmpty()) {
        m_next = m_lines.size();
    }
}

void TPlacementFileReader::ReadHeader() {
    if (m_lines.empty()) {
        m_headerError = u"배치 파일이 비어 있습니다."_s;
        return;
    }
    const TTabLine& header = m_lines.front();
    QStringList names;
    // Titles are trimmed, so " pat_key " still matches its column.
    for (const QString& cell : header.cells) {
        names << cell.trimmed();
    }
    QStringList missing;
    // Each required title must appear exactly once, in any position. m_column is filled in
    // kColumns order, so m_column[0] is the file's column for exam_key.
    for (const QString& column : kColumns) {
        const qsizetype first = names.indexOf(column);
        if (first < 0) {
            missing << column;
        } else if (names.indexOf(column, first + 1) >= 0) {
            m_headerError = u"배치 파일의 첫 줄에 %1 제목이 두 번 있습니다."_s.arg(column);
            return;
        }
        m_column.push_back(static_cast<int>(first));
    }
    if (!missing.isEmpty()) {
        m_headerError = u"배치 파일의 첫 줄은 제목 줄로, exam_key, cl_key, pat_key가 있어야 합니다.\r\n"
                        u"%1번째 줄에 없는 제목: %2"_s.arg(header.lineNo).arg(missing.join(u", "_s));
        return;
    }
    // The data starts after the title line. m_next is left at 0 only when the header failed, and
    // the constructor has then moved it to the end.
    m_next = 1;
}

// For example, 2500 lines read with ReadAll: m_next starts at 1, then goes to 1001 (true), 2001
// (true) and 2500 (false). Only that last call clears the rows of a faulty file.
bool TPlacementFileReader::Step(int count) {
    for (int i = 0; i < count && m_next < m_lines.size(); ++i) {
        ReadLine(m_lines[m_next++]);
    }
    if (m_next < m_lines.size()) {
        return true;
    }
    if (m_problemCount > 0) {
        m_rows.clear();
    }
    return false;
}

void TPlacementFileReader::ReadLine(const TTabLine& line) {
    // A line of empty cells (as spreadsheet programs leave below a table).
    if (std::all_of(line.cells.begin(), line.cells.end(), [](const QString& cell) { return cell.trimmed().isEmpty(); })) {
        return;
    }
    TPlacementRow row;
    row.lineNo = line.lineNo;
    // The pointers follow kColumns order, so index c picks the field, its file column m_column[c]
    // and its title together.
    QString* values[] = {&row.exam_key, &row.cl_key, &row.pat_key};
    QStringList faults;
    for (size_t c = 0; c < 3; ++c) {
        const int column = m_column[c];
        *values[c] = column < line.cells.size() ? line.cells.at(column).trimmed() : QString();
        if (values[c]->isEmpty()) {
            faults << u"%1 값이 없습니다"_s.arg(kColumns.at(static_cast<qsizetype>(c)));
        } else if (!IsKey(*values[c])) {
            faults << u"%1 값 \"%2\"이(가) 올바른 번호가 아닙니다"_s.arg(kColumns.at(static_cast<qsizetype>(c)), *values[c]);
        }
    }
    if (faults.isEmpty()) {
        m_rows.push_back(std::move(row));
        return;
    }
    // Every faulty line is counted, but only the first kNamedProblems get a text of their own.
    if (++m_problemCount <= kNamedProblems) {
        m_problems << u"%1번째 줄: %2."_s.arg(line.lineNo).arg(faults.join(u", "_s));
    }
}

QString TPlacementFileReader::ErrorText() const {
    // The checks are made in order: header fault, then faulty lines, then nothing to place. The
    // empty case counts only once every line is read, because rows fill up gradually.
    if (!m_headerError.isEmpty()) {
        return m_headerError;
    }
    if (m_problemCount > 0) {
        QString text = u"배치 파일에 잘못된 줄이 있어 아무 문항도 배치하지 않았습니다.\r\n"_s + m_problems.join(u"\r\n"_s);
        if (m_problemCount > kNamedProblems) {
            text += u"\r\n그 밖에 잘못된 줄 %1개"_s.arg(m_problemCount - kNamedProblems);
        }
        return text;
    }
    if (m_rows.empty() && m_next >= m_lines.size()) {
        return u"배치 파일에 배치할 문항이 없습니다."_s;
    }
    return {};
}

TOrderedJson PlacementExamArray(const std::vector<TPlacementRow>& rows) {
    TOrderedJson array = TOrderedJson::Array();
    for (const TPlacementRow& row : rows) {
        // The values go out as the file's trimmed texts, not as numbers.
        array.Append(TOrderedJson::Object({{u"exam_key"_s, row.exam_key},
                                           {u"cl_key"_s, row.cl_key},
                                           {u"pat_key"_s, row.pat_key}}));
    }
    return array;
}

QStringList PlacementResultTitles() {
    return {u"링크번호"_s, u"링크코드"_s, u"문제번호"_s, u"카테고리키"_s, u"유형번호"_s, u"난이도"_s};
}

// Each placed element becomes an object keyed "1" to "6", in the same order as
// PlacementResultTitles; for example "3" holds exam_key.
QJsonObject PlacementResultRows(const QJsonArray& placed) {
    static const char* const members[] = {"linkexam_key", "linkexam_code", "exam_key", "cl_key", "pat_key",
                                          "difficulty"};
    QJsonArray rows;
    for (const QJsonValue& element : placed) {
        const QJsonObject object = element.toObject();
        QJsonObject row;
        for (int i = 0; i < 6; ++i) {
            row.insert(QString::number(i + 1), MemberText(object, members[i]));
        }
        rows.append(row);
    }
    return QJsonObject{{u"row_array"_s, rows}};
}

QString PlacementFailureText(const QString& code, const QJsonValue& value) {
    const bool known = code == "ETC1"_L1 || code == "ETC2"_L1;
    // The element list is used only for ETC1 or ETC2 with an array value. An ETC1 line names the
    // exam_key and an ETC2 line the cl_key, and the closing phrase is added once, after the last
    // line.
    if (!known || !value.isArray()) {
        return u"문항배치에 실패하였습니다.\r\nExcel 파일의 데이터를 확인하세요."_s;
    }
    const bool placedBefore = code == "ETC1"_L1;
    QStringList lines;
    for (const QJsonValue& element : value.toArray()) {
        const QJsonObject object = element.toObject();
        lines << (placedBefore ? u"강의번호 : %1"_s.arg(MemberText(object, "exam_key"))
                               : u"카테고리 키 : %1"_s.arg(MemberText(object, "cl_key")));
    }
    return lines.join(u"\r\n"_s) + (placedBefore ? u" 이미 배치된 문항입니다."_s : u" 없는 카테고리 입니다."_s);
}

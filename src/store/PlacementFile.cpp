/*
 * Reads a tab-separated placement file into checked rows and turns them into the server's request
 * text, cut into runs that fit a size limit, plus the texts shown for the server's answer.
 * ReadPlacementFile gets the bytes under a size limit. TPlacementFileReader decodes them once and
 * reads the header in its constructor; Step is then called until it returns false, after which
 * rows() and ErrorText() hold the result. PlacementBatches measures each row's JSON to cut the
 * rows into runs, and PlacementRequest builds the text of each run.
 */
#include "store/PlacementFile.h"

#include "store/TabTable.h"

#include <QFile>
#include <QJsonArray>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// At most this many faulty lines are named; the rest are counted.
constexpr int kNamedProblems = 10;
// A faulty value is quoted by at most this many characters.
constexpr qsizetype kQuotedChars = 20;

// A key is plain decimal digits for a number from 1 to 2^31 - 1: no sign, no
// blank, nothing else between the digits.
bool IsKey(QStringView text) {
    // Ten digits are the most 2^31 - 1 needs, so capping the length first keeps the running value
    // well inside qint64. Leading zeros pass ("0042" is 42), "0" fails, and "9999999999" fails the
    // final check.
    if (text.isEmpty() || text.size() > 10) {
        return false;
    }
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return value > 0 && value <= std::numeric_limits<qint32>::max();
}

// A value as the error text shows it: a short prefix, with characters that
// cannot be shown (control and format characters) as "?".
QString Quoted(QStringView value) {
    // left() counts UTF-16 units; the ellipsis is added only when something was cut, e.g. a
    // 25-character value shows as 20 characters and "…".
    QString text = value.left(kQuotedChars).toString();
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            c = u'?';
        }
    }
    if (value.size() > kQuotedChars) {
        text += u"…"_s;
    }
    return text;
}

bool IsBlank(QStringView line) {
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

// A member of a reply element as text: numbers in digits, texts as they are.
QString MemberText(const QJsonObject& object, const char* name) {
    const QJsonValue value = object.value(QLatin1String(name));
    // A JSON number arrives as a double; toInteger prints a whole number in plain digits. A
    // missing member gives an empty text.
    if (value.isDouble()) {
        return QString::number(value.toInteger());
    }
    return value.toString();
}

QString SizeText(qint64 bytes) {
    const qint64 mebibyte = 1024 * 1024;
    // Whole mebibytes read as MiB (10485760 gives "10 MiB"); any other size is given in bytes.
    return bytes % mebibyte == 0 ? u"%1 MiB"_s.arg(bytes / mebibyte) : u"%1바이트"_s.arg(bytes);
}

} // namespace

std::optional<QByteArray> ReadPlacementFile(const QString& path, qint64 maxBytes, QString* error) {
    const auto fail = [error](const QString& text) {
        if (error) {
            *error = text;
        }
        return std::nullopt;
    };
    QFile file(path);
    if (!file.exists()) {
        return fail(u"해당 경로의 파일이 없습니다."_s);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(u"배치 파일을 읽을 수 없습니다.\r\n%1"_s.arg(file.errorString()));
    }
    // The larger of the two sizes is shown, so a file that grew past the limit after its size was
    // checked is still reported above it.
    const auto tooLarge = [&] {
        return fail(u"배치 파일이 너무 큽니다 (%1). %2 이하의 파일만 배치할 수 있습니다."_s.arg(
            SizeText(std::max(file.size(), maxBytes + 1)), SizeText(maxBytes)));
    };
    if (maxBytes > 0 && file.size() > maxBytes) {
        return tooLarge();
    }
    // A file that grows while it is read is cut at the limit and refused.
    QByteArray bytes = maxBytes > 0 ? file.read(maxBytes + 1) : file.readAll();
    if (maxBytes > 0 && bytes.size() > maxBytes) {
        return tooLarge();
    }
    if (file.error() != QFileDevice::NoError) {
        return fail(u"배치 파일을 읽을 수 없습니다.\r\n%1"_s.arg(file.errorString()));
    }
    return bytes;
}

TPlacementFileReader::TPlacementFileReader(const QByteArray& bytes) : m_text(DecodeTabText(bytes)) {
    ReadHeader();
    // After a header fault the position jumps to the end, so Step reads no lines and ErrorText
    // reports only the header fault.
    if (!m_headerError.isEmpty()) {
        m_pos = m_text.size();
    }
}

QStringView TPlacementFileReader::NextLine() {
    qsizetype end = m_text.indexOf(u'\n', m_pos);
    if (end < 0) {
        end = m_text.size();
    }
    QStringView line = QStringView(m_text).sliced(m_pos, end - m_pos);
    // The minimum keeps the position at the end for a last line without a break; a final "\n"
    // leaves nothing after it, so no extra empty line is counted.
    m_pos = std::min(end + 1, m_text.size());
    ++m_lineNo;
    if (line.endsWith(u'\r')) {
        line.chop(1);
    }
    return line;
}

void TPlacementFileReader::ReadHeader() {
    // The first line that is not empty.
    QStringView header;
    // Only truly empty lines are skipped; a line of spaces or tabs becomes the header. Skipped
    // lines still raise m_lineNo, so the error names the header's own line.
    while (header.isEmpty() && m_pos < m_text.size()) {
        header = NextLine();
    }
    if (header.isEmpty()) {
        m_headerError = u"배치 파일이 비어 있습니다."_s;
        return;
    }
    int index = 0;
    for (const QStringView cell : header.tokenize(u'\t')) {
        const QStringView name = cell.trimmed();
        // The first column with a name wins; a later column of the same name is not sent. The
        // three key columns are named too, so m_lastColumn is never left of any of them.
        const bool named = !name.isEmpty() && std::none_of(m_named.begin(), m_named.end(), [&](const auto& column) {
            return column.second == name;
        });
        if (named) {
            m_named.emplace_back(index, name.toString());
            m_lastColumn = index;
        }
        // The trimmed name is compared, so " exam_key " counts; a key title seen twice ends the
        // header at once.
        for (size_t c = 0; c < m_column.size(); ++c) {
            if (name != kColumns.at(static_cast<qsizetype>(c))) {
                continue;
            }
            if (m_column[c] >= 0) {
                m_headerError = u"배치 파일의 첫 줄에 %1 제목이 두 번 있습니다."_s.arg(kColumns.at(static_cast<qsizetype>(c)));
                return;
            }
            m_column[c] = index;
        }
        ++index;
    }
    QStringList missing;
    for (size_t c = 0; c < m_column.size(); ++c) {
        if (m_column[c] < 0) {
            missing << kColumns.at(static_cast<qsizetype>(c));
        }
    }
    if (!missing.isEmpty()) {
        m_headerError = u"배치 파일의 첫 줄은 제목 줄로, exam_key, cl_key, pat_key가 있어야 합니다.\r\n"
                        u"%1번째 줄에 없는 제목: %2"_s.arg(m_lineNo).arg(missing.join(u", "_s));
    }
}

bool TPlacementFileReader::Step(int count) {
    for (int i = 0; i < count && m_pos < m_text.size(); ++i) {
        ReadLine(NextLine());
    }
    // Text remains, so the caller should call again; on the last call rows are dropped if any line
    // had a fault.
    if (m_pos < m_text.size()) {
        return true;
    }
    if (m_problemCount > 0) {
        m_rows.clear();
    }
    return false;
}

void TPlacementFileReader::ReadLine(QStringView line) {
    // An empty line, or one of empty cells (as spreadsheet programs leave
    // below a table).
    if (IsBlank(line)) {
        return;
    }
    // The named columns are taken out of the line; the three keys checked.
    std::array<QStringView, 3> cells;
    // values runs parallel to m_named, which is in column order, so one cursor walks it while the
    // cells are tokenized.
    std::vector<QStringView> values(m_named.size());
    int index = 0;
    size_t named = 0;
    for (const QStringView cell : line.tokenize(u'\t')) {
        for (size_t c = 0; c < m_column.size(); ++c) {
            if (m_column[c] == index) {
                cells[c] = cell.trimmed();
            }
        }
        if (named < m_named.size() && m_named[named].first == index) {
            values[named++] = cell.trimmed();
        }
        // Cells right of the last named column are never looked at. A line too short for a key
        // column leaves that cell empty, which is reported as a missing value.
        if (++index > m_lastColumn) {
            break;
        }
    }
    QStringList faults;
    for (size_t c = 0; c < cells.size(); ++c) {
        const QString& column = kColumns.at(static_cast<qsizetype>(c));
        if (cells[c].isEmpty()) {
            faults << u"%1 값이 없습니다"_s.arg(column);
        } else if (!IsKey(cells[c])) {
            faults << u"%1 값 \"%2\"이(가) 올바른 번호가 아닙니다"_s.arg(column, Quoted(cells[c]));
        }
    }
    if (faults.isEmpty()) {
        // Rows are gathered only until the first fault; after that none are added and those
        // already kept are cleared below.
        if (m_problemCount == 0) {
            TPlacementRow row{m_lineNo, cells[0].toString(), cells[1].toString(), cells[2].toString(), {}};
            row.members.reserve(m_named.size());
            for (size_t i = 0; i < m_named.size(); ++i) {
                row.members.emplace_back(m_named[i].second, values[i].toString());
            }
            m_rows.push_back(std::move(row));
        }
        return;
    }
    // Rows are not kept once the file has a fault.
    m_rows.clear();
    // Every faulty line is counted, but only the first ten get a text; the rest appear as a count
    // in ErrorText.
    if (++m_problemCount <= kNamedProblems) {
        m_problems << u"%1번째 줄: %2."_s.arg(m_lineNo).arg(faults.join(u", "_s));
    }
}

QString TPlacementFileReader::ErrorText() const {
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
    // The "nothing to place" text is given only once the whole text is read, so a call while
    // reading is still going on returns empty.
    if (m_rows.empty() && m_pos >= m_text.size()) {
        return u"배치 파일에 배치할 문항이 없습니다."_s;
    }
    return {};
}

namespace {

TOrderedJson RowObject(const TPlacementRow& row) {
    // With members the key columns appear among them, in the file's column order, not necessarily
    // first.
    if (row.members.empty()) {
        return TOrderedJson::Object(
            {{u"exam_key"_s, row.exam_key}, {u"cl_key"_s, row.cl_key}, {u"pat_key"_s, row.pat_key}});
    }
    TOrderedJson object = TOrderedJson::Object();
    for (const auto& [name, text] : row.members) {
        object.Add(name, text);
    }
    return object;
}

TOrderedJson ExamArray(const std::vector<TPlacementRow>& rows, size_t first, size_t count) {
    TOrderedJson array = TOrderedJson::Array();
    // The bound on rows.size() keeps a count that runs past the end from reading beyond the rows.
    for (size_t i = first; i < first + count && i < rows.size(); ++i) {
        array.Append(RowObject(rows[i]));
    }
    return array;
}

TOrderedJson Request(qint32 userKey, TOrderedJson examArray) {
    return TOrderedJson::Object({{u"user_key"_s, userKey}, {u"exam_array"_s, std::move(examArray)}});
}

} // namespace

TOrderedJson PlacementExamArray(const std::vector<TPlacementRow>& rows) {
    return ExamArray(rows, 0, rows.size());
}

QString PlacementRequest(qint32 userKey, const std::vector<TPlacementRow>& rows, size_t first, size_t count) {
    return Request(userKey, ExamArray(rows, first, count)).ToText();
}

std::vector<TPlacementBatch> PlacementBatches(qint32 userKey, const std::vector<TPlacementRow>& rows,
                                              qint64 maxBytes) {
    std::vector<TPlacementBatch> batches;
    // The request is sent in code page 949, which takes no more bytes than
    // the UTF-8 counted here (digits a byte each, Korean two instead of
    // three). Each row adds its object and, after the first, a comma.
    const qint64 frame = Request(userKey, TOrderedJson::Array()).ToJson().size();
    qint64 size = frame;
    for (size_t i = 0; i < rows.size(); ++i) {
        const qint64 row = RowObject(rows[i]).ToJson().size();
        // The first row always joins the first run, and a row larger than the limit on its own
        // still gets a run of its own.
        const bool fits = batches.empty() || maxBytes <= 0 ||
                          size + (batches.back().count > 0 ? 1 : 0) + row <= maxBytes;
        if (!fits) {
            size = frame;
        }
        if (batches.empty() || !fits) {
            batches.push_back({i, 0, rows[i].lineNo, rows[i].lineNo});
        }
        TPlacementBatch& batch = batches.back();
        size += (batch.count > 0 ? 1 : 0) + row;
        ++batch.count;
        batch.lastLine = rows[i].lineNo;
    }
    return batches;
}

QString PlacementBatchReport(const std::vector<TPlacementBatch>& batches, size_t failed) {
    const auto lines = [&](size_t from, size_t to) {
        return u"%1–%2번째 줄"_s.arg(batches[from].firstLine).arg(batches[to].lastLine);
    };
    const size_t total = batches.size();
    QString text = u"배치 파일이 커서 %1번에 나누어 보냈습니다.\r\n"_s.arg(total);
    // failed equal to the run count means every run was placed.
    if (failed >= total) {
        return text + u"%1번 모두 배치되었습니다 (%2)."_s.arg(total).arg(lines(0, total - 1));
    }
    if (failed == 0) {
        return text + u"첫 번째 묶음(%1)이 배치되지 않아 아무 문항도 배치하지 않았습니다."_s.arg(lines(0, 0));
    }
    // failed is also the number of runs placed. Example: 4 runs with failed 2 report runs 1–2 as
    // placed and from run 3 on as not placed, each with the span from its first line to its last.
    const QString placed = failed == 1 ? u"1번째 묶음"_s : u"1–%1번째 묶음"_s.arg(failed);
    return text + u"%1(%2)은 배치되었고, %3번째 묶음(%4)부터는 배치되지 않았습니다."_s
                      .arg(placed, lines(0, failed - 1))
                      .arg(failed + 1)
                      .arg(lines(failed, total - 1));
}

QStringList PlacementResultTitles() {
    return {u"링크번호"_s, u"링크코드"_s, u"문제번호"_s, u"카테고리키"_s, u"유형번호"_s, u"난이도"_s};
}

QJsonObject PlacementResultRows(const QJsonArray& placed) {
    static const char* const members[] = {"linkexam_key", "linkexam_code", "exam_key", "cl_key", "pat_key",
                                          "difficulty"};
    QJsonArray rows;
    for (const QJsonValue& element : placed) {
        const QJsonObject object = element.toObject();
        QJsonObject row;
        // The members are keyed "1" to "6", in the order of PlacementResultTitles.
        for (int i = 0; i < 6; ++i) {
            row.insert(QString::number(i + 1), MemberText(object, members[i]));
        }
        rows.append(row);
    }
    return QJsonObject{{u"row_array"_s, rows}};
}

QString PlacementFailureText(const QString& code, const QJsonValue& value) {
    const bool known = code == "ETC1"_L1 || code == "ETC2"_L1;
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
    // The closing phrase is added once, after the last listed key, not to every line.
    return lines.join(u"\r\n"_s) + (placedBefore ? u" 이미 배치된 문항입니다."_s : u" 없는 카테고리 입니다."_s);
}

/*
 * Turns tab-separated text files into JSON rows. DecodeTabText picks an encoding from the bytes,
 * SplitTabLines cuts the text into numbered lines and cells, and ReadTabTable maps each data
 * line's cells onto the names in the first line. The prompter is used only when the file cannot be
 * opened.
 */
#include "store/TabTable.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QJsonObject>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

QString DecodeTabText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The mark's bytes are skipped so they never become a character at the start of the first
        // column name.
        return QString::fromUtf8(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder(bytes.mid(2));
    }
    // Without a mark: a Korean spreadsheet program saves "text (tab
    // separated)" in code page 949, other programs in UTF-8. Code page 949
    // text with Korean letters is almost never valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // An invalid sequence is recorded in hasError instead of stopping the decode, so the result is
    // kept only when none was seen; otherwise the whole buffer is decoded again as code page 949.
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return FromCodePage949(bytes);
}

std::vector<TTabLine> SplitTabLines(const QString& text) {
    std::vector<TTabLine> lines;
    int lineNo = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNo;
        // Splitting on LF leaves the CR of a CRLF end; it is removed before the empty check so a
        // blank CRLF line is skipped too.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.isEmpty()) {
            continue;
        }
        TTabLine entry;
        entry.lineNo = lineNo;
        for (QStringView piece : line.split(u'\t')) {
            entry.cells << piece.toString();
        }
        lines.push_back(std::move(entry));
    }
    return lines;
}

QJsonArray ReadTabTable(const QString& fileName, IPrompter& prompter) {
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        prompter.Inform(u"해당 경로의 파일이 없습니다."_s);
        return {};
    }
    const std::vector<TTabLine> lines = SplitTabLines(DecodeTabText(file.readAll()));
    QJsonArray rows;
    if (lines.empty()) {
        return rows;
    }
    // The first non-empty line names the columns even when blank lines come before it; with a
    // repeated name, the later column's value overwrites the earlier one in each row.
    const QStringList& names = lines.front().cells;
    for (size_t l = 1; l < lines.size(); ++l) {
        const QStringList& pieces = lines[l].cells;
        QJsonObject row;
        for (qsizetype i = 0; i < names.size(); ++i) {
            // For example, names a, b, c and the line "1\t2" give {"a":"1","b":"2","c":""}; a
            // fourth piece would be ignored.
            row.insert(names.at(i), i < pieces.size() ? pieces.at(i) : QString());
        }
        rows.append(row);
    }
    return rows;
}

/*
 * Writes rows to an .xlsx file through libxlsxwriter under a hidden temporary name beside the
 * target, then passes the finished file to CommitWrittenFile. FillSheet puts the headers in sheet
 * row 0 and the JSON rows below them, stopping at the first library error. ExportToSpreadsheet
 * owns the workbook, closes it once it has been created, and turns the first error into a Korean
 * message. On a write failure the temporary file is removed.
 */
#include "store/Spreadsheet.h"

#include "model/JsonRead.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QUuid>

#include <xlsxwriter.h>


using namespace Qt::StringLiterals;

namespace {

void SetError(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
}

QString ErrorText(lxw_error code) {
    return QString::fromUtf8(lxw_strerror(code));
}

lxw_error WriteCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QString& text) {
    // Empty text leaves the cell blank instead of writing an empty string cell, and success is
    // returned so FillSheet keeps going.
    if (text.isEmpty()) {
        return LXW_NO_ERROR;
    }
    return worksheet_write_string(sheet, row, column, text.toUtf8().constData(), nullptr);
}

// Fills the sheet; the first failure stops it.
lxw_error FillSheet(lxw_worksheet* sheet, const QStringList& headers, const QJsonObject& rows) {
    for (qsizetype c = 0; c < headers.size(); ++c) {
        if (const lxw_error code = WriteCell(sheet, 0, static_cast<lxw_col_t>(c), headers.at(c))) {
            return code;
        }
    }
    const QJsonArray rowArray = rows.value("row_array"_L1).toArray();
    for (qsizetype r = 0; r < rowArray.size(); ++r) {
        const QJsonObject row = rowArray.at(r).toObject();
        // The loop bound is the object's member count, not its highest key: a row {"1":..,"3":..}
        // has size 2, so "1" and "2" are read and "3" never is.
        for (qsizetype c = 1; c <= row.size(); ++c) {
            const QString text = QJsonValueText(row.value(QString::number(c)));
            if (const lxw_error code =
                    WriteCell(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c - 1), text)) {
                return code;
            }
        }
    }
    return LXW_NO_ERROR;
}

} // namespace

bool ExportToSpreadsheet(const QString& fileName, const QStringList& headers, const QJsonObject& rows,
                         QString* error) {
    const QFileInfo target(fileName);
    // Checked first so a missing folder gets its own message instead of an unexplained failure
    // from workbook_new.
    if (!QFileInfo(target.absolutePath()).isDir()) {
        SetError(error, u"엑셀 파일을 저장할 폴더가 없습니다: %1"_s.arg(target.absolutePath()));
        return false;
    }
    // For example, /out/a.xlsx is first written as /out/.~a.xlsx.<32 hex digits>.tmp, in the same
    // folder as the target, and a fresh UUID keeps concurrent exports apart.
    const QString partial = target.absolutePath() + u"/.~"_s + target.fileName() + u'.' +
                            QUuid::createUuid().toString(QUuid::Id128) + u".tmp"_s;
    const QByteArray partialName = QFile::encodeName(partial);

    lxw_workbook* workbook = workbook_new(partialName.constData());
    if (!workbook) {
        SetError(error, u"엑셀 파일을 만들 수 없습니다: %1"_s.arg(fileName));
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    // A null worksheet is treated as an allocation failure so it goes through the same
    // close-and-remove path.
    lxw_error code = sheet ? FillSheet(sheet, headers, rows) : LXW_ERROR_MEMORY_MALLOC_FAILED;
    // The workbook is written only here; it is closed in every case so its
    // memory and temporary files are released.
    const lxw_error closed = workbook_close(workbook);
    // A fill error takes precedence over a close error, so the message names the first thing that
    // went wrong.
    if (code == LXW_NO_ERROR) {
        code = closed;
    }
    if (code != LXW_NO_ERROR) {
        QFile::remove(partial);
        SetError(error, u"엑셀 파일을 쓸 수 없습니다: %1 (%2)"_s.arg(fileName, ErrorText(code)));
        return false;
    }

    // Reaches the disk before it takes the file's name, as every file the
    // program writes.
    QString commitError;
    if (!CommitWrittenFile(partial, target.absoluteFilePath(), &commitError)) {
        SetError(error, u"엑셀 파일을 쓸 수 없습니다: %1 (%2)"_s.arg(fileName, commitError));
        return false;
    }
    return true;
}

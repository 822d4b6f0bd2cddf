#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Writes an .xlsx workbook with one worksheet: the header texts in row 1,
// then one row per object of the array member "row_array" of rows, in order.
// The cells of a row are the object's members named "1", "2", ... up to its
// member count, written as text by the reply reading rules (null, "null" and
// "NULL" show as "-", numbers as digits). The workbook is written under a
// temporary name in the target folder and renamed when complete, so a
// failed export leaves no broken file. False with the reason in error when
// the workbook cannot be written.
bool ExportToSpreadsheet(const QString& fileName, const QStringList& headers, const QJsonObject& rows,
                         QString* error = nullptr);

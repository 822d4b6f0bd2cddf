#pragma once

#include "model/Json.h"
#include "model/Records.h"
#include "screens/common/RowList.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

// The rules of the error report screen and its dialog, without widgets.

// The kinds of error a report names, in their fixed order: code, the card's
// label and the dialog's check box.
struct TReportKind {
    const char* code;
    const char* label;
    const char* checkBox;
};
const std::array<TReportKind, 10>& ReportKinds();
// The kind codes of a report's "cs_options" (codes joined by "."), in their
// order there; unknown codes are left out.
QStringList ReportKindCodes(const QString& options);
// The card's labels of those codes.
QStringList ReportKindLabels(const QString& options);

// A report status's place in the report status lists ("writed" 0 …
// "complete" 4); -1 for anything else. The dimmed picture is five places on.
int ReportStatusIndex(const QString& status);
inline constexpr int kDimmedReportStatusOffset = 5;

// The seven columns of the report list.
TColumns ReportColumns();

// A staff member who processes reports, with the numbers of the listed
// reports in each status (writed, inprocess, hold, sendback, complete).
struct TCsStaff {
    qint32 user_key = 0;
    QString user_name;
    QString user_id;
    std::array<qint32, 5> counts{};
};
std::unique_ptr<TCsStaff> ReadCsStaff(const TJsonRef& object);

// The result buttons of the report dialog: caption and the status it
// chooses.
struct TReportResult {
    const char* name;
    const char* caption;
    const char* status;
};
const std::vector<TReportResult>& ReportResults();
inline constexpr char kReportApologyText[] =
    "해당 오류로 인해 불편을 드려 죄송합니다.\r\n클릭한 라디오버튼으로 신고를 처리하였습니다.";

// The processing answer's lines joined as the server has always received
// them: with the six characters "#13#10" between lines.
QString JoinProcessAnswer(const QStringList& lines);
// A comment's lines joined with CR LF.
QString JoinComment(const QStringList& lines);

// The list request: the open reports (empty dates), or those of a period.
QString ReportListRequest(const QString& startDate, const QString& endDate);

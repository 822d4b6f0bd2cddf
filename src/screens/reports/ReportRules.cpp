/*
 * Holds the report screen's widget-free tables and conversions: the kind table, the parsing of
 * cs_options, the status index, the column table, reading staff from JSON, the result table, line
 * joining and the list request body. The tables are function-local statics built once and returned
 * by reference, so row widgets can index them by position. ReportKindCodes is the single filter
 * for kind codes, and both ReportKindLabels and TFrameCs build on its output.
 */
#include "screens/reports/ReportRules.h"

#include "model/JsonRead.h"
#include "model/OrderedJson.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

const std::array<TReportKind, 10>& ReportKinds() {
    // The order is fixed because TFrameCs matches its kind labels to this table by index.
    static const std::array<TReportKind, 10> kinds = {{
        {"lecerr", "강의오류", "1. 강의 오류"},
        {"exerr", "문제오류", "2. 문제 오류"},
        {"anserr", "답안오류", "3. 답안 오류"},
        {"typerr", "오타있음", "4. 오타 있음"},
        {"unierr", "단원분류 잘못됨", "5. 단원분류 잘못됨"},
        {"paterr", "유형분류 잘못됨", "6. 유형 분류 잘못됨"},
        {"diferr", "난이도 부적절", "7. 난이도 부적절"},
        {"duerr", "중복문제", "8. 중복 문제"},
        {"corerr", "교과과정 분류 잘못됨", "9. 교과과정 분류 잘못됨"},
        {"etcerr", "그외 기타", "10. 그외 기타"},
    }};
    return kinds;
}

QStringList ReportKindCodes(const QString& options) {
    QStringList codes;
    // Pieces are split on ".", empty ones are skipped and each piece is trimmed; only known codes
    // are kept, each once, at its first place. For example, " exerr..foo.exerr" gives ["exerr"].
    for (const QString& code : options.split(u'.', Qt::SkipEmptyParts)) {
        const QString trimmed = code.trimmed();
        const auto& kinds = ReportKinds();
        if (std::any_of(kinds.begin(), kinds.end(), [&](const TReportKind& kind) { return trimmed == QLatin1String(kind.code); }) &&
            !codes.contains(trimmed)) {
            codes << trimmed;
        }
    }
    return codes;
}

QStringList ReportKindLabels(const QString& options) {
    QStringList labels;
    for (const QString& code : ReportKindCodes(options)) {
        // The labels come in the order of the codes, not the order of the table.
        for (const TReportKind& kind : ReportKinds()) {
            if (code == QLatin1String(kind.code)) {
                labels << QString::fromUtf8(kind.label);
            }
        }
    }
    return labels;
}

int ReportStatusIndex(const QString& status) {
    static const QStringList statuses = {u"writed"_s, u"inprocess"_s, u"hold"_s, u"sendback"_s, u"complete"_s};
    // The match is exact and case-sensitive: "hold" gives 2, "Hold" gives -1.
    return static_cast<int>(statuses.indexOf(status));
}

TColumns ReportColumns() {
    // The column order matches the cell indexes TFrameCs uses: 0 for selection, 1 for the running
    // number, 2 for the code, 3 for the content, 4 for the report date, 5 for the status and 6 for
    // the processing date.
    return std::make_shared<const TColumnTable>(
        std::vector<TColumnSpec>{{u"선택"_s, 4},
                                 {u"순번"_s, 4},
                                 {u"CODE"_s, 10},
                                 {u"신고내용"_s, 50},
                                 {u"신고일"_s, 12, kDateColumnSample},
                                 {u"처리결과"_s, 8},
                                 {u"처리일"_s, 12, kDateColumnSample}});
}

std::unique_ptr<TCsStaff> ReadCsStaff(const TJsonRef& object) {
    auto staff = std::make_unique<TCsStaff>();
    staff->user_key = JsonInt(object, "user_key");
    staff->user_name = JsonText(object, "user_name");
    staff->user_id = JsonText(object, "user_id");
    // The keys are in status index order, so counts[i] feeds the card's badge i.
    const char* const counts[] = {"writed_cnt", "inprocess_cnt", "hold_cnt", "sendback_cnt", "complete_cnt"};
    for (size_t i = 0; i < staff->counts.size(); ++i) {
        staff->counts[i] = JsonInt(object, counts[i]);
    }
    return staff;
}

const std::vector<TReportResult>& ReportResults() {
    static const std::vector<TReportResult> results = {
        {"radioLectureFixed", "강의 오류 수정 완료", "inprocess"},
        {"radioExamFixed", "문제 오류 수정 완료", "hold"},
        {"radioAnswerFixed", "답안 오류 수정 완료", "sendback"},
        {"radioUnitFixed", "단원 분류 수정 완료", "complete"},
        {"radioPatFixed", "유형 분류 수정 완료", "writed"},
        {"radioDifficultyFixed", "난이도 조정 완료", "writed"},
        {"radioCurriculumFixed", "교과 과정 분류 조정 완료", "writed"},
        {"radioNoError", "오류 사항 없음", "writed"},
        {"radioNotFound", "오류 파악 실패", "writed"},
    };
    return results;
}

QString JoinProcessAnswer(const QStringList& lines) { return lines.join(u"#13#10"_s); }

QString JoinComment(const QStringList& lines) { return lines.join(u"\r\n"_s); }

QString ReportListRequest(const QString& startDate, const QString& endDate) {
    // Only when both dates are empty is the open-status form used; with a single empty date, the
    // period form is sent with that date empty.
    if (startDate.isEmpty() && endDate.isEmpty()) {
        QJsonArray open;
        for (const char* status : {"writed", "inprocess", "hold"}) {
            open.append(QJsonObject{{u"cs_status"_s, QString::fromLatin1(status)}});
        }
        // Gives
        // {"cs_status_list":[{"cs_status":"writed"},{"cs_status":"inprocess"},{"cs_status":"hold"}]}.
        return TOrderedJson::Object({{u"cs_status_list"_s, open}}).ToText();
    }
    return TOrderedJson::Object({{u"start_date"_s, startDate}, {u"end_date"_s, endDate}}).ToText();
}

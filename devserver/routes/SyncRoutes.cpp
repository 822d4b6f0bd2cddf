// Synchronisation with the sister services: the data of the link exams to be
// published (each exam with its board lecture) and the school-service key a
// published link exam was given.

#include "Content.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "routes/Routes.h"

#include <QJsonArray>
#include <cmath>

namespace devserver {

namespace {

using Handler = void (*)(Database&, RequestParams&, httplib::Response&);

// An integer member: a whole number or a text of one, from min to INT32_MAX.
std::optional<qint64> IntMember(const QJsonObject& object, const char* name, qint64 min) {
    const QJsonValue value = object.value(QLatin1String(name));
    double number = 0;
    bool ok = true;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        number = static_cast<double>(value.toString().trimmed().toLongLong(&ok));
    } else {
        ok = false;
    }
    if (!ok || number != std::floor(number) || number < static_cast<double>(min) || number > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

// The board lecture of an exam: its base lecture when that is a board
// lecture that has been made; 0 when there is none.
qint64 BoardLectureKey(Database& db, qint64 examKey) {
    const auto rows =
        db.Query("SELECT l.lecture_key FROM exams e JOIN lectures l ON l.lecture_key = e.base_lecture "
                 "WHERE e.exam_key = ? AND l.lecture_type = 'e-ryx' AND l.status <> 'request'",
                 {std::int64_t{examKey}});
    return rows.empty() ? 0 : AsInt(rows[0][0]);
}

// Per pair of exam and link exam, in order: the exam as the exam lists write
// it, with its board lecture, the content type and the link exam.
void GetSyncExamList(Database& db, RequestParams& p, httplib::Response& res) {
    if (Refused(p, res)) {
        return;
    }
    const QJsonValue array = p.json().value(QStringLiteral("examArray"));
    if (!array.isArray()) {
        ReplyFail(res, array.isUndefined() ? QStringLiteral("필수 항목이 없습니다: examArray")
                                           : QStringLiteral("목록이 아닙니다: examArray"));
        return;
    }
    if (array.toArray().isEmpty()) {
        ReplyFail(res, QStringLiteral("목록이 비어 있습니다: examArray"));
        return;
    }
    QJsonArray items;
    for (const QJsonValue& entry : array.toArray()) {
        const std::optional<qint64> examKey = IntMember(entry.toObject(), "exam_key", 1);
        const std::optional<qint64> linkExamKey = IntMember(entry.toObject(), "linkexam_key", 1);
        if (!entry.isObject() || !examKey || !linkExamKey) {
            ReplyFail(res,
                      QStringLiteral("examArray 항목의 exam_key 또는 linkexam_key 값이 올바르지 않습니다."));
            return;
        }
        const auto linkExam =
            db.Query("SELECT exam_key FROM link_exams WHERE linkexam_key = ?", {std::int64_t{*linkExamKey}});
        if (linkExam.empty()) {
            ReplyFail(res, QStringLiteral("없는 링크문항입니다: %1").arg(*linkExamKey));
            return;
        }
        if (AsInt(linkExam[0][0]) != *examKey) {
            ReplyFail(
                res,
                QStringLiteral("링크문항 %1의 문항번호는 %2가 아닙니다.").arg(*linkExamKey).arg(*examKey));
            return;
        }
        const std::optional<Row> exam = FindExam(db, *examKey);
        if (!exam) {
            ReplyFail(res, QStringLiteral("없는 문항입니다: %1").arg(*examKey));
            return;
        }
        QJsonObject item = ExamObject(*exam);
        item.insert(QStringLiteral("lecture_key"), BoardLectureKey(db, *examKey));
        item.insert(QStringLiteral("content_type"), QStringLiteral("exam"));
        item.insert(QStringLiteral("linkexam_key"), *linkExamKey);
        items.append(item);
    }
    ReplyOk(res, items);
}

// The school-service keys of published link exams, all recorded or none.
// "exam_array" is a list of objects, or one bare object.
void AddLinkExamSync(Database& db, RequestParams& p, httplib::Response& res) {
    p.requireInt("user_key");
    if (Refused(p, res)) {
        return;
    }
    const QJsonValue member = p.json().value(QStringLiteral("exam_array"));
    QJsonArray entries;
    if (member.isObject()) {
        entries.append(member);
    } else if (member.isArray()) {
        entries = member.toArray();
    } else {
        ReplyFail(res, member.isUndefined() ? QStringLiteral("필수 항목이 없습니다: exam_array")
                                            : QStringLiteral("목록이 아닙니다: exam_array"));
        return;
    }
    if (entries.isEmpty()) {
        ReplyFail(res, QStringLiteral("목록이 비어 있습니다: exam_array"));
        return;
    }
    std::vector<std::pair<qint64, qint64>> records;
    for (const QJsonValue& entry : entries) {
        const std::optional<qint64> linkExamKey = IntMember(entry.toObject(), "linkexam_key", 1);
        const std::optional<qint64> schoolKey = IntMember(entry.toObject(), "vx_lecture_key", 0);
        if (!entry.isObject() || !linkExamKey || !schoolKey) {
            ReplyFail(res, QStringLiteral(
                               "exam_array 항목의 linkexam_key 또는 vx_lecture_key 값이 올바르지 않습니다."));
            return;
        }
        records.emplace_back(*linkExamKey, *schoolKey);
    }
    Change(db, res, [&](QString& why, QJsonValue&) {
        for (const auto& [linkExamKey, schoolKey] : records) {
            if (db.Query("SELECT 1 FROM link_exams WHERE linkexam_key = ?", {std::int64_t{linkExamKey}})
                    .empty()) {
                why = QStringLiteral("없는 링크문항입니다: %1").arg(linkExamKey);
                return;
            }
        }
        for (const auto& [linkExamKey, schoolKey] : records) {
            db.Exec("UPDATE link_exams SET vx_lecture_key = ? WHERE linkexam_key = ?",
                    {std::int64_t{schoolKey}, std::int64_t{linkExamKey}});
        }
    });
}

} // namespace

void RegisterSyncRoutes(httplib::Server& server, ServerContext& context) {
    Database& db = context.db;
    const std::pair<std::string, Handler> routes[] = {
        {std::string(kApiRoot) + "/contents_manage/exam_manage/exam_manage/getSyncExamList.json",
         GetSyncExamList},
        {std::string(kApiRoot) + "/contents_manage/linkexam_manage/linkexam_manage/addLinkExamSync.json",
         AddLinkExamSync},
    };
    for (const auto& [path, handler] : routes) {
        RegisterParamsPost(server, path,
                           [&db, handler = handler](RequestParams& params, httplib::Response& res) {
                               handler(db, params, res);
                           });
    }
}

} // namespace devserver

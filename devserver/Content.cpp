/*
 * Turns exam rows and request bodies into the shapes the routes use. ExamObject names the values
 * of a row read with kExamColumns by their position, and FindExam fetches such a row. ReadKeyList
 * checks a request's array and collects its keys. NowText formats the current Clock time, and
 * FolderKeyPath walks a folder's parents in the categories table.
 */
#include "Content.h"

#include "platform/Clock.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace devserver {

// ExamObject names each value by its index, so this list and kNames must keep the same columns in
// the same order; a column added here without a name there is dropped.
const char kExamColumns[] =
    "exam_key, examtext_key, exam_name, difficulty, obj_option, sbj_option, des_option, base_lecture, "
    "hint_lecture, detail_lecture, obj_answer, sbj_answer, create_datetime, twins_key, activity_section_id, "
    "content_section_id, exam_level, stage_id, cl_key, examtext_local, make_user_key";

QJsonObject ExamObject(const Row& row) {
    static const char* const kNames[] = {
        "exam_key",           "examtext_key", "exam_name",       "difficulty",   "obj_option",
        "sbj_option",         "des_option",   "base_lecture",    "hint_lecture", "detail_lecture",
        "obj_answer",         "sbj_answer",   "create_datetime", "twins_key",    "activity_section_id",
        "content_section_id", "exam_level",   "stage_id",        "cl_key",       "examtext_local",
        "make_user_key",
    };
    QJsonObject exam;
    // Guards against a row shorter or longer than the name list; values past the last name are
    // ignored.
    const size_t count = std::min(row.size(), std::size(kNames));
    for (size_t i = 0; i < count; ++i) {
        const Value& v = row[i];
        // Integers become JSON numbers, and text, reals and nulls go through AsText, so a null
        // column becomes "" and a real 2.5 becomes "2.500000".
        if (std::holds_alternative<std::int64_t>(v)) {
            exam.insert(QLatin1String(kNames[i]), static_cast<qint64>(std::get<std::int64_t>(v)));
        } else {
            exam.insert(QLatin1String(kNames[i]), QString::fromStdString(AsText(v)));
        }
    }
    return exam;
}

std::optional<Row> FindExam(Database& db, qint64 examKey) {
    // exam_key is the table's primary key, so at most one row comes back.
    auto rows = db.Query(std::string("SELECT ") + kExamColumns + " FROM exams WHERE exam_key = ?",
                         {std::int64_t{examKey}});
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

std::optional<std::vector<qint32>> ReadKeyList(const QJsonObject& body, const char* arrayName,
                                               const char* keyName, QString* problem) {
    const auto fail = [&](const QString& why) -> std::optional<std::vector<qint32>> {
        if (problem) {
            *problem = why;
        }
        return std::nullopt;
    };
    const QString array = QLatin1String(arrayName);
    if (!body.contains(array)) {
        return fail(QStringLiteral("필수 항목이 없습니다: %1").arg(array));
    }
    if (!body.value(array).isArray()) {
        return fail(QStringLiteral("목록이 아닙니다: %1").arg(array));
    }
    const QJsonArray items = body.value(array).toArray();
    if (items.isEmpty()) {
        return fail(QStringLiteral("목록이 비어 있습니다: %1").arg(array));
    }
    std::vector<qint32> keys;
    for (const QJsonValue& item : items) {
        const QJsonValue value = item.toObject().value(QLatin1String(keyName));
        double number = 0;
        bool ok = item.isObject();
        // Number keys are read as doubles and string keys are parsed after trimming, so " 7 " and
        // 7.0 both give 7, while the string "7.5" fails toLongLong and the number 7.5 fails the
        // floor check below.
        if (ok && value.isDouble()) {
            number = value.toDouble();
        } else if (ok && value.isString()) {
            number = value.toString().trimmed().toLongLong(&ok);
        } else {
            ok = false;
        }
        if (!ok || number != std::floor(number) || number < 1 || number > INT32_MAX) {
            return fail(
                QStringLiteral("%1 항목의 %2 값이 올바르지 않습니다.").arg(array, QLatin1String(keyName)));
        }
        const auto key = static_cast<qint32>(number);
        // A linear search keeps the first position of a repeated key: [3, 7, 3] gives [3, 7].
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
        }
    }
    return keys;
}

std::string NowText() {
    return Clock::Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
}

std::vector<qint32> FolderKeyPath(Database& db, qint64 key) {
    std::vector<qint32> path;
    // Each parent goes in front, so folder 12 under folder 5, itself at the top, gives [5, 12]; a
    // missing row or a parent_key of 0 ends the walk.
    while (key > 0) {
        path.insert(path.begin(), static_cast<qint32>(key));
        const auto rows = db.Query("SELECT parent_key FROM categories WHERE cl_key = ?", {key});
        key = rows.empty() ? 0 : AsInt(rows[0][0]);
    }
    return path;
}

} // namespace devserver

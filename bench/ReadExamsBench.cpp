// Reading a reply of 10,000 exams into records: parse the reply text, then run
// the exam reader over every object (the records are freed in each round too).

#include "model/JsonRead.h"
#include "model/Records.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Builds a reply in the server's envelope with count exam objects whose field types vary. Every
// seventh examtext_key is a string and the rest are the number 0; some fields are JSON null and
// one is the text "null"; cl_key is a numeric string. For i = 0: exam_key 100000, examtext_key
// "5000", base_lecture 100001, difficulty d1, obj_option D.
QByteArray MakeReply(int count) {
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        const int key = 100000 + i;
        list.append(QJsonObject{
            {"exam_key", key},
            {"examtext_key", i % 7 == 0 ? QJsonValue(QString::number(5000 + i)) : QJsonValue(0)},
            {"exam_name", QStringLiteral("중1 정수와 유리수 문항 %1").arg(i)},
            {"difficulty", QStringLiteral("d%1").arg(1 + i % 4)},
            {"obj_option", i % 3 == 0 ? "D" : "N"},
            {"sbj_option", i % 3 == 1 ? "D" : "Y"},
            {"des_option", i % 3 == 2 ? "D" : "N"},
            {"base_lecture", i % 5 == 0 ? key + 1 : 0},
            {"hint_lecture", 0},
            {"detail_lecture", QJsonValue::Null},
            {"obj_answer", "3"},
            {"sbj_answer", "null"},
            {"create_datetime", "2026-11-30 10:15:00"},
            {"twins_key", QJsonValue::Null},
            {"activity_section_id", "understanding"},
            {"content_section_id", "yonsan"},
            {"exam_level", "mm"},
            {"stage_id", "mid"},
            {"cl_key", QString::number(300 + i % 40)},
        });
    }
    // Compact output, so reply_MB counts no indentation.
    return QJsonDocument(QJsonObject{{"code", "OK"}, {"value", QJsonObject{{"exam_list", list}}}})
        .toJson(QJsonDocument::Compact);
}

void BM_ReadExamReply(benchmark::State& state) {
    const QByteArray reply = MakeReply(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Parsing sits inside the loop, so each iteration times parsing plus reading, and the
        // records are freed at the end of every iteration.
        const std::optional<TJsonDoc> doc = TJsonDoc::Parse(reply);
        const TJsonRef list = JsonArray(*JsonObject(doc->root(), "value"), "exam_list");
        auto exams = ReadRecordList<TExamInfo>(list, ReadExamInfo);
        // Keeps the compiler from dropping the records as unused.
        benchmark::DoNotOptimize(exams.data());
    }
    // Items are exams, so the report gives exams read per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Reply size in decimal megabytes, the same for every iteration.
    state.counters["reply_MB"] = static_cast<double>(reply.size()) / 1e6;
}
BENCHMARK(BM_ReadExamReply)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

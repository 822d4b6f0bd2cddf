#include "DemoExamParts.h"

#include "Seed.h"

#include <string>

namespace devserver {

void SeedDemoExamParts(Database& db) {
    db.Transaction([&] {
        if (!db.Query("SELECT 1 FROM seed_marks WHERE name = 'demo-exam-parts'").empty()) {
            return;
        }
        db.Exec("INSERT INTO seed_marks (name) VALUES ('demo-exam-parts')");
        if (!db.Query("SELECT 1 FROM exam_parts LIMIT 1").empty()) {
            return;
        }
        // Every fourth exam carries one or two tags: the textbook or a past
        // paper, now and then with a second one beside it.
        const auto exams =
            db.Query("SELECT exam_key FROM exams WHERE (exam_key - ?) % 4 = 0 ORDER BY exam_key",
                     {std::int64_t{kDemoFirstExamKey}});
        for (const Row& row : exams) {
            const std::int64_t key = AsInt(row[0]);
            const std::int64_t n = (key - kDemoFirstExamKey) / 4;
            const std::int64_t first = 1 + n % 5;
            db.Exec("INSERT INTO exam_parts (exam_key, part_id) VALUES (?, ?)",
                    {key, "F" + std::to_string(first)});
            if (n % 3 == 0) {
                db.Exec("INSERT OR IGNORE INTO exam_parts (exam_key, part_id) VALUES (?, ?)",
                        {key, "F" + std::to_string(6 + n % 9)});
            }
        }
    });
}

} // namespace devserver

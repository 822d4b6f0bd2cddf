// Exams of the exam screen: the list of a folder, the search by number,
// deletion, twin groups and same-exam groups.

#include "Content.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "routes/Routes.h"

#include <QJsonArray>

namespace devserver {

namespace {

// The exams of the list, or the first key that is no exam.
std::optional<std::vector<Row>> ExamsOf(Database& db, const std::vector<qint32>& keys, QString& problem) {
    // Stops at the first missing key, so later missing keys are not reported; rows come back in
    // the order of keys, and a repeated key gives a repeated row.
    std::vector<Row> exams;
    for (const qint32 key : keys) {
        std::optional<Row> exam = FindExam(db, key);
        if (!exam) {
            problem = QStringLiteral("없는 문항입니다: %1").arg(key);
            return std::nullopt;
        }
        exams.push_back(std::move(*exam));
    }
    return exams;
}

std::string DifficultyOf(const Row& exam) {
    // Column 3 of an exam row is taken as its difficulty, and AddTwins compares twin group members
    // by it.
    return AsText(exam.at(3));
}

void GetExamList(Database& db, RequestParams& p, httplib::Response& res) {
    // RequireExamFolder writes the failure reply itself, using this message when the key is not an
    // exam folder.
    const std::optional<qint32> folder = RequireExamFolder(db, p, res, QStringLiteral("문항 폴더가 아닙니다: %1"));
    if (!folder) {
        return;
    }
    QJsonArray exams;
    // Exams are returned in key order as a bare array, not wrapped in an object.
    for (const Row& row :
         db.Query(std::string("SELECT ") + kExamColumns + " FROM exams WHERE cl_key = ? ORDER BY exam_key",
                  {std::int64_t{*folder}})) {
        exams.append(ExamObject(row));
    }
    ReplyOk(res, exams);
}

void SearchExam(Database& db, RequestParams& p, httplib::Response& res) {
    const QString typed = p.requireText("pExamKey");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    // TypedKey turns the typed text into a key; text it cannot read gets the numbers-only message.
    const std::optional<qint64> key = TypedKey(typed);
    if (!key) {
        ReplyFail(res, QStringLiteral("문항번호는 숫자로만 입력하세요: %1").arg(typed));
        return;
    }
    const std::optional<Row> exam = FindExam(db, *key);
    if (!exam) {
        ReplyFail(res, QStringLiteral("없는 문항입니다: %1").arg(*key));
        return;
    }
    ReplyOk(res, ExamObject(*exam));
}

void DeleteExams(Database& db, RequestParams& p, httplib::Response& res) {
    p.requireInt("userKey");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    QString problem;
    // When examArray cannot be read, ReadKeyList sets problem and returns nothing.
    const std::optional<std::vector<qint32>> keys = ReadKeyList(p.json(), "examArray", "exam_key", &problem);
    if (keys) {
        // Every key is checked before any delete, inside one transaction, so a single unknown key
        // means none of the list is deleted.
        db.Transaction([&] {
            if (!ExamsOf(db, *keys, problem)) {
                return;
            }
            for (const qint32 key : *keys) {
                db.Exec("DELETE FROM exams WHERE exam_key = ?", {std::int64_t{key}});
            }
        });
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res);
}

// Exams of one difficulty that stand in for one another. twins_key 0 opens a
// new group; another key adds the exams to that group.
void AddTwins(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 requested = p.requireInt("twins_key");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    QString problem;
    const std::optional<std::vector<qint32>> keys = ReadKeyList(p.json(), "exam_list", "exam_key", &problem);
    qint64 twinsKey = requested;
    // The size check comes before any lookup, so a list with only one exam fails even when that
    // exam exists; a repeated key still counts twice toward the two.
    if (keys && keys->size() < 2) {
        problem = QStringLiteral("쌍둥이 문제로 설정할 문제를 두 문항 이상 보내세요.");
    } else if (keys && requested < 0) {
        problem = QStringLiteral("쌍둥이 번호가 올바르지 않습니다: %1").arg(requested);
    } else if (keys) {
        db.Transaction([&] {
            const std::optional<std::vector<Row>> exams = ExamsOf(db, *keys, problem);
            if (!exams) {
                return;
            }
            // members holds the sent exams plus, when joining an existing group, that group's
            // current exams, so the difficulty test also covers members already in it: adding d2
            // exams to a group of d1 exams fails.
            std::vector<Row> members = *exams;
            if (requested > 0) {
                if (db.Query("SELECT 1 FROM twin_groups WHERE twins_key = ?", {std::int64_t{requested}})
                        .empty()) {
                    problem = QStringLiteral("없는 쌍둥이 번호입니다: %1").arg(requested);
                    return;
                }
                for (Row& row :
                     db.Query(std::string("SELECT ") + kExamColumns + " FROM exams WHERE twins_key = ?",
                              {std::int64_t{requested}})) {
                    members.push_back(std::move(row));
                }
            }
            for (const Row& exam : members) {
                // Every member is compared with the first, so one mismatch anywhere fails the
                // whole request.
                if (DifficultyOf(exam) != DifficultyOf(members.front())) {
                    problem = QStringLiteral("같은 난이도의 문제만 쌍둥이 문제로 설정할수 있습니다.");
                    return;
                }
            }
            if (requested == 0) {
                db.Exec("INSERT INTO twin_groups (create_datetime) VALUES (?)", {NowText()});
                // A new group's key comes from this insert and is the key the reply returns; for
                // an existing group, the requested key is returned unchanged.
                twinsKey = db.LastInsertId();
            }
            for (const qint32 key : *keys) {
                db.Exec("UPDATE exams SET twins_key = ? WHERE exam_key = ?",
                        {std::int64_t{twinsKey}, std::int64_t{key}});
            }
        });
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res, QJsonObject{{"twins_key", twinsKey}});
}

void AddSame(Database& db, RequestParams& p, httplib::Response& res) {
    // Same-exam groups reuse AddSameGroup, set up with this route's field and table names, its
    // messages and an existence test built on FindExam.
    AddSameGroup(db, p, res,
                 {"exam_list", "exam_key", "same_groups", "same_group_exams", "exam_key",
                  QStringLiteral("동일 문제로 설정할 문제를 두 문항 이상 보내세요."),
                  [](Database& d, qint64 key) { return FindExam(d, key).has_value(); },
                  QStringLiteral("없는 문항입니다: %1")});
}

} // namespace

void RegisterExamRoutes(httplib::Server& server, ServerContext& context) {
    const std::string base = std::string(kApiRoot) + "/contents_manage/exam_manage/exam_manage/";
    Database& db = context.db;
    const std::pair<const char*, void (*)(Database&, RequestParams&, httplib::Response&)> routes[] = {
        {"getExamList.json", GetExamList}, {"searchExam.json", SearchExam}, {"deleteExam.json", DeleteExams},
        {"addTwinsExam.json", AddTwins},   {"addSameExam.json", AddSame},
    };
    for (const auto& [name, handler] : routes) {
        // Each entry's handler is copied into its own lambda, while db is held by reference.
        RegisterParamsPost(
            server, base + name,
            [&db, handler = handler](RequestParams& p, httplib::Response& res) { handler(db, p, res); });
    }
}

} // namespace devserver

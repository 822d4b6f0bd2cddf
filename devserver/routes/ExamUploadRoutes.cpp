// Exam and passage files that the manager uploads after the exam editor
// saved them: new passages and exams (made from local ones), changed files
// of server passages and exams, and the change of an exam's answer types.
// The uploaded files land in the file area where the packages and pictures
// are served from, named after the item's server key.

#include "Content.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "Seed.h"
#include "routes/Routes.h"
#include "routes/Uploads.h"

#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace devserver {

namespace {

// As for the exam information's editing.
constexpr int kMaxExamNameLength = 200;

// The three answer types in a fixed order: entry i of kAnswerTypes pairs with entry i of
// kOptionMembers, and the option lists below keep the same order (obj, sbj, des), so options[1]
// holds the sbj_option value.
const QStringList kAnswerTypes = {QStringLiteral("obj"), QStringLiteral("sbj"), QStringLiteral("des")};
const QStringList kOptionMembers = {QStringLiteral("obj_option"), QStringLiteral("sbj_option"),
                                    QStringLiteral("des_option")};

// The file names an item may have after its key and a hyphen.
QSet<QString> ExamFileSuffixes() {
    // Built from the three answer types: two packages plus, per type, a zoom picture, a card
    // picture and four web pictures, 20 names in all; for example "web-sbj-answer.png" and
    // "examcard-des.png".
    QSet<QString> names = {QStringLiteral("exam.zip"), QStringLiteral("print.zip")};
    for (const QString& type : kAnswerTypes) {
        names << QStringLiteral("examzoom-%1.png").arg(type) << QStringLiteral("examcard-%1.png").arg(type);
        for (const char* page : {"exam", "answer", "explain", "objective"}) {
            names << QStringLiteral("web-%1-%2.png").arg(type, QLatin1String(page));
        }
    }
    return names;
}

// Passages have a fixed set of four file names with no per-type variants.
QSet<QString> PassageFileSuffixes() {
    return {QStringLiteral("text.zip"), QStringLiteral("print.zip"), QStringLiteral("zoom-text.png"),
            QStringLiteral("web-text.png")};
}

// The set is moved into the lambda, so the returned checker owns it and stays valid after the
// caller's temporary is gone.
std::function<bool(const QString&)> Known(QSet<QString> suffixes) {
    return [suffixes = std::move(suffixes)](const QString& suffix) { return suffixes.contains(suffix); };
}

// IsPassageKey is tested first, so a key outside the passage range never reaches the query.
bool PassageExists(Database& db, qint64 key) {
    return IsPassageKey(key) &&
           !db.Query("SELECT 1 FROM passages WHERE examtext_key = ?", {std::int64_t{key}}).empty();
}

// The answer options after the description's: each "D", "Y" or "N", at
// most one "D". current holds the options kept where the description has none.
bool ReadOptions(const QJsonObject& description, QStringList& current, QString& problem) {
    // Each of the three members is optional; a missing one leaves current[i] as the caller filled
    // it, so current must already hold three entries before the call.
    for (int i = 0; i < 3; ++i) {
        const QJsonValue value = description.value(kOptionMembers[i]);
        if (value.isUndefined()) {
            continue;
        }
        const QString option = value.toString();
        if (option != "D" && option != "Y" && option != "N") {
            problem = QStringLiteral("%1 값이 올바르지 않습니다: %2").arg(kOptionMembers[i], option);
            return false;
        }
        current[i] = option;
    }
    // The single-"D" rule is checked on the merged list, so a new "D" next to a kept one also
    // fails; for example current D, N, N plus sbj_option "D" gives D, D, N and is refused.
    if (current.count(QStringLiteral("D")) > 1) {
        problem = QStringLiteral("기본 문제는 하나만 정할 수 있습니다.");
        return false;
    }
    return true;
}

// The passage an exam is linked to: 0 or a passage of this server.
bool CheckPassageLink(Database& db, const QJsonObject& description, qint64& passage, QString& problem) {
    // IntMember reports a malformed value through problem, so problem is checked before key is
    // trusted.
    const std::optional<qint64> key = IntMember(description, "examtext_key", problem);
    if (!problem.isEmpty()) {
        return false;
    }
    // Zero is accepted without a lookup and unlinks the exam; any other key must name a passage of
    // this server.
    if (key && *key != 0 && !PassageExists(db, *key)) {
        problem = QStringLiteral("없는 지문입니다: %1").arg(*key);
        return false;
    }
    // When the member is absent, passage keeps the caller's value: 0 for a new exam, the stored
    // link for an edited one.
    if (key) {
        passage = *key;
    }
    return true;
}

// Creates the passage row under a new server key and stores the uploaded files under that key.
void CreateExamText(ServerContext& context, const UploadForm& form, httplib::Response& res) {
    const std::optional<QJsonObject> description = RequireUploadDescription(form, "pExamTextInfo", res);
    if (!description) {
        return;
    }
    Database& db = context.db;
    QString problem;
    // The folder and file checks below run only while problem is still empty, so the reply carries
    // the first failure found.
    const qint64 folder = IntMember(*description, "cl_key", problem).value_or(0);
    const qint64 localKey = IntMember(*description, "examtext_key", problem).value_or(0);
    const qint64 examKey = IntMember(*description, "exam_key", problem).value_or(0);
    const qint64 maker = IntMember(*description, "make_user_key", problem).value_or(0);
    if (problem.isEmpty() && !IsExamFolder(db, folder)) {
        problem = QStringLiteral("문항 폴더가 아닙니다: %1").arg(folder);
    }
    // The uploaded files are still named after the editor's local key, so they are checked against
    // localKey; StoreFiles below is given the new server key instead.
    const std::vector<NamedFile> files =
        problem.isEmpty()
            ? CheckFiles(form.files("pExamTextFileList"), Known(PassageFileSuffixes()), localKey, problem)
            : std::vector<NamedFile>{};
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    qint64 key = 0;
    // The new key is read inside the same transaction as the INSERT, so the key taken and the row
    // written with it form one step.
    db.Transaction([&] {
        key = NextKey(db, "SELECT MAX(examtext_key) FROM passages", kDemoFirstPassageKey);
        // At the limit no row is inserted and no file stored; problem then turns the reply into a
        // failure after the transaction.
        if (key >= kPassageKeyLimit) {
            problem = QStringLiteral("더 이상 지문을 만들 수 없습니다.");
            return;
        }
        // The exam it came with, when that is an exam of this server.
        const qint64 linked = FindExam(db, examKey) ? examKey : 0;
        db.Exec(
            "INSERT INTO passages (examtext_key, cl_key, exam_key, make_user_key, create_datetime) "
            "VALUES (?, ?, ?, ?, ?)",
            {std::int64_t{key}, std::int64_t{folder}, std::int64_t{linked}, std::int64_t{maker}, NowText()});
        StoreFiles(context, key, "examtext", files);
    });
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res, QJsonObject{{"examTextKey", key}});
}

// Replaces the files of an existing server passage; its database row is left as it is.
void EditExamText(ServerContext& context, const UploadForm& form, httplib::Response& res) {
    const std::optional<QJsonObject> description = RequireUploadDescription(form, "pExamTextInfo", res);
    if (!description) {
        return;
    }
    QString problem;
    // The key comes from examtext_key; without that member it is taken from the uploaded files'
    // names through KeyOfFiles.
    const qint64 key = IntMember(*description, "examtext_key", problem)
                           .value_or(KeyOfFiles(form.files("pExamTextFileList")));
    if (problem.isEmpty() && !PassageExists(context.db, key)) {
        problem = QStringLiteral("없는 지문입니다: %1").arg(key);
    }
    const std::vector<NamedFile> files =
        problem.isEmpty() ? CheckFiles(form.files("pExamTextFileList"), Known(PassageFileSuffixes()), key, problem)
                          : std::vector<NamedFile>{};
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    // Nothing in the database changes here, so there is no transaction; only the files are
    // written.
    StoreFiles(context, key, "examtext", files);
    ReplyOk(res, QJsonObject{{"examTextKey", key}});
}

// Creates an exam row under a new server key from the editor's description and stores its files
// under that key.
void CreateExam(ServerContext& context, const UploadForm& form, httplib::Response& res) {
    const std::optional<QJsonObject> description = RequireUploadDescription(form, "pExamInfo", res);
    if (!description) {
        return;
    }
    Database& db = context.db;
    QString problem;
    const qint64 folder = IntMember(*description, "cl_key", problem).value_or(0);
    const std::optional<qint64> maker = IntMember(*description, "make_user_key", problem);
    const qint64 localKey = IntMember(*description, "exam_key", problem).value_or(0);
    if (problem.isEmpty() && !IsExamFolder(db, folder)) {
        problem = QStringLiteral("문항 폴더가 아닙니다: %1").arg(folder);
    }
    // make_user_key is required and must be positive, whereas the folder and local key fall back
    // to 0 when absent.
    if (problem.isEmpty() && (!maker || *maker <= 0)) {
        problem = QStringLiteral("make_user_key 값이 없습니다.");
    }
    // Options start as N, N, N; ReadOptions overwrites only those the description sets.
    QStringList options = {QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N")};
    qint64 passage = 0;
    const QString name = TextMember(*description, "exam_name", QString(), problem);
    if (problem.isEmpty() && name.size() > kMaxExamNameLength) {
        problem = QStringLiteral("문항명은 %1자까지 쓸 수 있습니다.").arg(kMaxExamNameLength);
    }
    // difficulty defaults to d2 when absent, and whatever is read must be one of d1 to d4.
    const QString difficulty = TextMember(*description, "difficulty", QStringLiteral("d2"), problem);
    const QString stage = TextMember(*description, "stage_id", QString(), problem);
    const QString objAnswer = TextMember(*description, "obj_answer", QString(), problem);
    const QString sbjAnswer = TextMember(*description, "sbj_answer", QString(), problem);
    if (problem.isEmpty() && !QStringList{"d1", "d2", "d3", "d4"}.contains(difficulty)) {
        problem = QStringLiteral("난이도가 올바르지 않습니다: %1").arg(difficulty);
    }
    if (problem.isEmpty()) {
        ReadOptions(*description, options, problem);
    }
    if (problem.isEmpty()) {
        CheckPassageLink(db, *description, passage, problem);
    }
    // As for passages, the files still carry the local exam key in their names.
    const std::vector<NamedFile> files =
        problem.isEmpty() ? CheckFiles(form.files("pExamFileList"), Known(ExamFileSuffixes()), localKey, problem)
                          : std::vector<NamedFile>{};
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    qint64 key = 0;
    // Unlike the passage route, no upper key limit is checked before the INSERT.
    db.Transaction([&] {
        key = NextKey(db, "SELECT MAX(exam_key) FROM exams", kDemoFirstExamKey);
        db.Exec(
            "INSERT INTO exams (exam_key, examtext_key, examtext_local, exam_name, difficulty, obj_option, "
            "sbj_option, des_option, obj_answer, sbj_answer, create_datetime, stage_id, cl_key, "
            "make_user_key) "
            "VALUES (?, ?, 'examtext', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {std::int64_t{key}, std::int64_t{passage}, name.toStdString(), difficulty.toStdString(),
             options[0].toStdString(), options[1].toStdString(), options[2].toStdString(),
             objAnswer.toStdString(), sbjAnswer.toStdString(), NowText(), stage.toStdString(),
             std::int64_t{folder}, std::int64_t{*maker}});
        StoreFiles(context, key, "exam", files);
    });
    // The reply names the key exam_key, not in the camel-case form the passage routes use.
    ReplyOk(res, QJsonObject{{"exam_key", key}});
}

// Updates an existing server exam's options, stage and passage link and replaces its files; name,
// difficulty and answers are not touched.
void EditExamFile(ServerContext& context, const UploadForm& form, httplib::Response& res) {
    const std::optional<QJsonObject> description = RequireUploadDescription(form, "pExamInfo", res);
    if (!description) {
        return;
    }
    Database& db = context.db;
    QString problem;
    // The key comes from exam_key, or from the uploaded files' names when that member is absent.
    const qint64 key =
        IntMember(*description, "exam_key", problem).value_or(KeyOfFiles(form.files("pExamFileList")));
    const std::optional<Row> exam = problem.isEmpty() ? FindExam(db, key) : std::nullopt;
    if (problem.isEmpty() && !exam) {
        problem = QStringLiteral("없는 문항입니다: %1").arg(key);
    }
    QStringList options;
    qint64 passage = 0;
    QString stage;
    // The exam's stored values fill in whatever the description leaves out, so the UPDATE below
    // writes unchanged members back with their current values.
    if (exam) {
        const QJsonObject current = ExamObject(*exam);
        for (const QString& member : kOptionMembers) {
            options << current.value(member).toString();
        }
        passage = current.value(QLatin1String("examtext_key")).toInteger();
        stage = TextMember(*description, "stage_id", current.value(QLatin1String("stage_id")).toString(),
                           problem);
    }
    // options holds three entries here, because a missing exam already set problem and so skips
    // this call.
    if (problem.isEmpty()) {
        ReadOptions(*description, options, problem);
    }
    if (problem.isEmpty()) {
        CheckPassageLink(db, *description, passage, problem);
    }
    // Here the files must already carry the server key in their names.
    const std::vector<NamedFile> files =
        problem.isEmpty() ? CheckFiles(form.files("pExamFileList"), Known(ExamFileSuffixes()), key, problem)
                          : std::vector<NamedFile>{};
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    db.Transaction([&] {
        db.Exec("UPDATE exams SET obj_option = ?, sbj_option = ?, des_option = ?, stage_id = ?, examtext_key "
                "= ?, "
                "examtext_local = 'examtext' WHERE exam_key = ?",
                {options[0].toStdString(), options[1].toStdString(), options[2].toStdString(),
                 stage.toStdString(), std::int64_t{passage}, std::int64_t{key}});
        StoreFiles(context, key, "exam", files);
    });
    ReplyOk(res);
}

// Sets all three options of an existing exam from plain request parameters, with an optional
// deleted answer type whose option must end up "N"; no files are involved.
void EditExamType(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 key = p.requireInt("exam_key");
    const QString delType = p.text("del_exam_type");
    QStringList options;
    for (const QString& member : kOptionMembers) {
        // All three options are required, so a request that leaves one out is refused before any
        // lookup.
        options << p.requireText(member.toLatin1().constData());
    }
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    QString problem;
    // The given texts are wrapped in an object so that ReadOptions applies the same D/Y/N and
    // single-"D" rules as the uploads.
    QJsonObject given;
    for (int i = 0; i < 3; ++i) {
        given.insert(kOptionMembers[i], options[i]);
    }
    // The branches run in order: existence, then a valid del_exam_type, then the options; by the
    // last branch delType is empty or an answer type, so indexOf finds its slot, e.g. "sbj" gives
    // index 1 and sbj_option must be "N".
    if (!FindExam(db, key)) {
        problem = QStringLiteral("없는 문항입니다: %1").arg(key);
    } else if (!delType.isEmpty() && !kAnswerTypes.contains(delType)) {
        problem = QStringLiteral("del_exam_type 값이 올바르지 않습니다: %1").arg(delType);
    } else if (ReadOptions(given, options, problem) && !delType.isEmpty() &&
               options[kAnswerTypes.indexOf(delType)] != "N") {
        problem = QStringLiteral("삭제한 문제의 값은 N 이어야 합니다: %1").arg(delType);
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    // Only the three options change; the exam's files and other members stay.
    db.Exec(
        "UPDATE exams SET obj_option = ?, sbj_option = ?, des_option = ? WHERE exam_key = ?",
        {options[0].toStdString(), options[1].toStdString(), options[2].toStdString(), std::int64_t{key}});
    ReplyOk(res);
}

} // namespace

// Registers the four multipart uploads through one table and the single plain-parameter post of
// this file.
void RegisterExamUploadRoutes(httplib::Server& server, ServerContext& context) {
    const std::string exams = std::string(kApiRoot) + "/contents_manage/exam_manage/exam_manage/";
    const std::string passages = std::string(kApiRoot) + "/contents_manage/exam_manage/examtext_manage/";
    const std::pair<std::string, void (*)(ServerContext&, const UploadForm&, httplib::Response&)> uploads[] =
        {
            {passages + "createExamText.json", CreateExamText},
            {passages + "editExamText.json", EditExamText},
            {exams + "createExam.json", CreateExam},
            {exams + "editExamFile.json", EditExamFile},
        };
    // The function pointer is copied into each lambda while context is captured by reference, so
    // the context must outlive the server.
    for (const auto& [path, handler] : uploads) {
        RegisterUpload(
            server, path,
            [&context, handler = handler](const httplib::Request&, const UploadForm& form,
                                          httplib::Response& res) { handler(context, form, res); });
    }
    // editExamType carries plain parameters rather than files and touches only the database.
    RegisterParamsPost(server, exams + "editExamType.json", [&context](RequestParams& params, httplib::Response& res) {
        EditExamType(context.db, params, res);
    });
}

} // namespace devserver

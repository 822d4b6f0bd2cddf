// Link exams: the list of a link-exam folder with its pattern summaries, the
// search, placing exams (one pattern at a time or from a placement file),
// moving, changing the pattern, editing and deleting, the look-ups of the
// info dialog and the pattern cards, and the exams of a folder that are not
// placed yet.

#include "Content.h"
#include "LinkExams.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "routes/Routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <map>
#include <set>

namespace devserver {

namespace {

// Serves the link-exam routes of the dev server. Each handler reads its parameters through
// RequestParams and stops as soon as Refused reports a missing or bad one. It then either reads
// rows and replies, or does its writes inside Change, whose callback refuses by setting why and
// answers by setting value. Reads go through the shared link-exam select, with WHERE clauses built
// here. Placing and moving keep the rule that a folder holds an exam at most once, and DropLeader
// runs whenever a link exam is deleted or changes difficulty or pattern. RegisterLinkExamRoutes
// binds each handler to a POST path.
constexpr int kMaxNameLength = 200;
// The most codes one search takes.
constexpr int kMaxSearchCodes = 500;

using Handler = void (*)(Database&, RequestParams&, httplib::Response&);

// The where text goes between the shared select and its ORDER BY, so it must begin with WHERE. The
// values bind to its ? marks in order.
std::vector<Row> LinkExamRowsWhere(Database& db, const std::string& where, const std::vector<Value>& values) {
    return db.Query(kLinkExamSelect + where + kLinkExamOrder, values);
}

// Converts each row with LinkExamObject and keeps the select's order.
QJsonArray LinkExamsWhere(Database& db, const std::string& where, const std::vector<Value>& values) {
    QJsonArray array;
    for (const Row& row : LinkExamRowsWhere(db, where, values)) {
        array.append(LinkExamObject(row));
    }
    return array;
}

// Per pattern of the folder: how many of its link exams lie there, in all
// and by difficulty; in the order of the link exams.
QJsonArray PatternSummaries(Database& db, qint64 folder) {
    QJsonArray summaries;
    // Each comparison gives 1 or 0, so SUM counts the matches. For example, a pattern with link
    // exams d4, d4 and d2 gives pat_exam_cnt 3, d4_exam_cnt 2, d2_exam_cnt 1 and 0 for the rest.
    // The LEFT JOIN keeps link exams whose pattern row is gone, and their name becomes an empty
    // string.
    for (const Row& r : db.Query(
             "SELECT l.pat_key, COALESCE(p.pat_name, ''), COUNT(*), SUM(l.difficulty = 'd4'), "
             "SUM(l.difficulty = 'd3'), SUM(l.difficulty = 'd2'), SUM(l.difficulty = 'd1') "
             "FROM link_exams l LEFT JOIN patterns p ON p.pat_key = l.pat_key WHERE l.cl_key = ? GROUP BY l.pat_key "
             "ORDER BY p.munit_key, p.sunit_key, p.punit_key, p.block_order, l.pat_key",
             {std::int64_t{folder}})) {
        summaries.append(QJsonObject{
            {"pat_key", static_cast<qint64>(AsInt(r[0]))},
            {"pat_name", QString::fromStdString(AsText(r[1]))},
            {"pat_exam_cnt", static_cast<qint64>(AsInt(r[2]))},
            {"d4_exam_cnt", static_cast<qint64>(AsInt(r[3]))},
            {"d3_exam_cnt", static_cast<qint64>(AsInt(r[4]))},
            {"d2_exam_cnt", static_cast<qint64>(AsInt(r[5]))},
            {"d1_exam_cnt", static_cast<qint64>(AsInt(r[6]))},
        });
    }
    return summaries;
}

// Reads the integer parameter called name and checks that it is a link-exam folder. On nullopt the
// reply has already been written, by Refused or ReplyFail, so callers only return.
std::optional<qint32> RequireLinkExamFolder(Database& db, RequestParams& p, const char* name,
                                            httplib::Response& res) {
    const qint32 folder = p.requireInt(name);
    if (Refused(p, res)) {
        return std::nullopt;
    }
    QString problem;
    if (!IsLinkExamFolder(db, folder, problem)) {
        ReplyFail(res, problem);
        return std::nullopt;
    }
    return folder;
}

// The link exam of that key: (exam_key, pat_key, cl_key, difficulty, options).
std::optional<Row> FindLinkExam(Database& db, qint64 key, QString& problem) {
    // A key of zero or less skips the query and gets the same not-found problem. Callers read the
    // row by position (exam at 0, difficulty at 3, options obj, sbj and des at 4 to 6), so this
    // column order must stay.
    auto rows = key > 0 ? db.Query("SELECT exam_key, pat_key, cl_key, difficulty, obj_option, sbj_option, "
                                   "des_option FROM link_exams WHERE linkexam_key = ?",
                                   {std::int64_t{key}})
                        : std::vector<Row>{};
    if (rows.empty()) {
        problem = QStringLiteral("없는 링크문항입니다: %1").arg(key);
        return std::nullopt;
    }
    return std::move(rows.front());
}

// Returns an empty string when the name is acceptable, otherwise the message to show. The trimmed
// text is counted in code points through toUcs4, so a character outside the BMP counts once: 200
// characters pass and 201 fail.
QString CheckName(const QString& name) {
    const QString stored = name.trimmed();
    if (stored.isEmpty()) {
        return QStringLiteral("문항 제목을 입력하세요.");
    }
    if (stored.toUcs4().size() > kMaxNameLength) {
        return QStringLiteral("문항 제목은 %1자까지 쓸 수 있습니다.").arg(kMaxNameLength);
    }
    if (HasControlCharacters(stored)) {
        return QStringLiteral("문항 제목에 쓸 수 없는 문자(제어 문자나 보이지 않는 서식 문자)가 있습니다.");
    }
    return {};
}

// ---------------------------------------------------------------- reading

void GetLinkExamList(Database& db, RequestParams& p, httplib::Response& res) {
    // On a bad or missing folder the reply is already written.
    const std::optional<qint32> folder = RequireLinkExamFolder(db, p, "pClKey", res);
    if (!folder) {
        return;
    }
    // A folder holds hundreds: the list is written as text.
    const std::vector<Row> rows = LinkExamRowsWhere(db, "WHERE l.cl_key = ?", {std::int64_t{*folder}});
    // The link-exam array is spliced in as ready JSON text and the summaries are serialized
    // compactly, so the reply has exactly the two keys linkExamArray and linkExamPatArray.
    ReplyOkJson(res, R"({"linkExamArray":)" + LinkExamArrayJson(rows) + R"(,"linkExamPatArray":)" +
                         QJsonDocument(PatternSummaries(db, *folder)).toJson(QJsonDocument::Compact).toStdString() +
                         "}");
}

// Same summaries as in the full list, without the link exams themselves.
void GetLinkExamPatList(Database& db, RequestParams& p, httplib::Response& res) {
    const std::optional<qint32> folder = RequireLinkExamFolder(db, p, "pClKey", res);
    if (folder) {
        ReplyOk(res, PatternSummaries(db, *folder));
    }
}

// By exam key (every link exam of the exam) or by codes: the typed codes
// without their leading "N", separated by commas. Neither: an empty list.
void SearchLinkExam(Database& db, RequestParams& p, httplib::Response& res) {
    const QString typed = p.requireText("pLinkExamCodes");
    const qint32 examKey = p.requireInt("pExamKey");
    if (Refused(p, res)) {
        return;
    }
    if (examKey < 0) {
        ReplyFail(res, QStringLiteral("문항번호가 올바르지 않습니다: %1").arg(examKey));
        return;
    }
    std::vector<std::string> codes;
    // Example: "12, a3,," splits into "12" and " a3" (empty parts are skipped), which become N12
    // and NA3. A part of spaces only trims to empty and is dropped at the next check.
    for (const QString& part : typed.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString code = part.trimmed().toUpper();
        if (!code.isEmpty()) {
            codes.push_back("N" + code.toStdString());
        }
    }
    // The limit counts codes after cleaning, so 501 non-empty codes are refused.
    if (codes.size() > static_cast<size_t>(kMaxSearchCodes)) {
        ReplyFail(res, QStringLiteral("한 번에 %1개까지 찾을 수 있습니다.").arg(kMaxSearchCodes));
        return;
    }
    // Nothing asked for is not a fault: it gets an empty list with an ok reply.
    if (examKey == 0 && codes.empty()) {
        ReplyOk(res, QJsonObject{{"linkExamArray", QJsonArray()}});
        return;
    }
    // The exam condition is always present, even when examKey is 0, and each code adds an OR. For
    // example, key 7 with code N12 gives exam_key = 7 OR linkexam_code = N12.
    std::string where = "WHERE l.exam_key = ?";
    std::vector<Value> values{std::int64_t{examKey}};
    for (const std::string& code : codes) {
        where += " OR l.linkexam_code = ?";
        values.emplace_back(code);
    }
    const QJsonArray found = LinkExamsWhere(db, where, values);
    // When examKey is positive the exam-number message is chosen even if codes were typed too.
    if (found.isEmpty()) {
        ReplyFail(res, examKey > 0 ? QStringLiteral("해당 문항번호의 링크문항이 없습니다: %1").arg(examKey)
                                   : QStringLiteral("없는 링크문항 코드입니다: %1").arg(typed));
        return;
    }
    ReplyOk(res, QJsonObject{{"linkExamArray", found}});
}

void GetPatLinkExamList(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 pattern = p.requireInt("pPatKey");
    if (Refused(p, res)) {
        return;
    }
    QString problem;
    // The pattern must exist; otherwise FindPattern's problem is the reply.
    if (!FindPattern(db, pattern, problem)) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res, LinkExamsWhere(db, "WHERE l.pat_key = ?", {std::int64_t{pattern}}));
}

// The exam behind a link exam and the answer type its card shows: the
// default type, else the first one offered.
void GetLinkExamInfo(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 key = p.requireInt("pLinkExamKey");
    if (Refused(p, res)) {
        return;
    }
    QString problem;
    const std::optional<Row> linkExam = FindLinkExam(db, key, problem);
    if (!linkExam) {
        ReplyFail(res, problem);
        return;
    }
    static const char* const kTypes[] = {"obj", "sbj", "des"};
    QString type;
    // The "D" pass runs over all three options before the "Y" pass. Options (Y, D, N) give sbj,
    // (Y, N, Y) give obj, and when neither value occurs the reply falls back to obj. Once type is
    // set, the inner loop's condition keeps the later pass from changing it.
    for (const char* wanted : {"D", "Y"}) {
        for (size_t i = 0; i < 3 && type.isEmpty(); ++i) {
            if (AsText(linkExam->at(4 + i)) == wanted) {
                type = QLatin1String(kTypes[i]);
            }
        }
    }
    ReplyOk(res, QJsonObject{{"exam_key", static_cast<qint64>(AsInt(linkExam->at(0)))},
                             {"exam_type", type.isEmpty() ? QStringLiteral("obj") : type}});
}

// The exam's tags, and the exam sets and study books that use the link exam.
void GetLinkExamConnectInfo(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 examKey = p.requireInt("pExamKey");
    const qint32 key = p.requireInt("pLinkExamKey");
    if (Refused(p, res)) {
        return;
    }
    QString problem;
    const std::optional<Row> linkExam = FindLinkExam(db, key, problem);
    if (!linkExam) {
        ReplyFail(res, problem);
        return;
    }
    // The exam key sent must be the one the link exam belongs to; a mismatch names both keys.
    if (AsInt(linkExam->at(0)) != examKey) {
        ReplyFail(res, QStringLiteral("링크문항 %1의 문항번호는 %2가 아닙니다.").arg(key).arg(examKey));
        return;
    }
    QJsonArray parts;
    // Parts are ordered by the number after their first character, so P2 comes before P10, unlike
    // plain text order.
    for (const Row& r : db.Query("SELECT part_id FROM exam_parts WHERE exam_key = ? "
                                 "ORDER BY CAST(substr(part_id, 2) AS INTEGER)",
                                 {std::int64_t{examKey}})) {
        parts.append(QJsonObject{{"part_id", QString::fromStdString(AsText(r[0]))}});
    }
    QJsonArray sets;
    // DISTINCT keeps a set once even when its items hold the link exam several times; the study
    // books below do the same.
    for (const Row& r : db.Query("SELECT DISTINCT s.examset_key, s.examset_code, s.examset_name FROM exam_set_items i "
                                 "JOIN exam_sets s ON s.examset_key = i.examset_key WHERE i.linkexam_key = ? "
                                 "ORDER BY s.examset_key",
                                 {std::int64_t{key}})) {
        sets.append(QJsonObject{{"examset_key", static_cast<qint64>(AsInt(r[0]))},
                                {"examset_code", QString::fromStdString(AsText(r[1]))},
                                {"examset_name", QString::fromStdString(AsText(r[2]))}});
    }
    QJsonArray books;
    for (const Row& r : db.Query("SELECT DISTINCT b.studybook_key, b.studybook_code, b.studybook_name FROM "
                                 "study_book_items i JOIN study_books b ON b.studybook_key = i.studybook_key "
                                 "WHERE i.linkexam_key = ? ORDER BY b.studybook_key",
                                 {std::int64_t{key}})) {
        books.append(QJsonObject{{"studybook_key", static_cast<qint64>(AsInt(r[0]))},
                                 {"studybook_code", QString::fromStdString(AsText(r[1]))},
                                 {"studybook_name", QString::fromStdString(AsText(r[2]))}});
    }
    ReplyOk(res, QJsonObject{{"examPartArray", parts}, {"examSetArray", sets}, {"matchBookArray", books}});
}

// The exams of an exam folder that the link-exam folder does not hold yet.
void GetExceptExamList(Database& db, RequestParams& p, httplib::Response& res) {
    // The exam folder is checked first, then the link-exam folder. Each check writes its own
    // failure reply.
    const std::optional<qint32> folder = RequireExamFolder(db, p, res, QStringLiteral("문항 폴더가 아닙니다: %1"));
    if (!folder) {
        return;
    }
    const std::optional<qint32> linkFolder = RequireLinkExamFolder(db, p, "pLinkExamClKey", res);
    if (!linkFolder) {
        return;
    }
    QJsonArray exams;
    // Exams of the exam folder, minus those that already have a link exam in the link-exam folder,
    // ordered by exam key.
    for (const Row& row : db.Query(std::string("SELECT ") + kExamColumns +
                                       " FROM exams WHERE cl_key = ? AND exam_key NOT IN "
                                       "(SELECT exam_key FROM link_exams WHERE cl_key = ?) ORDER BY exam_key",
                                   {std::int64_t{*folder}, std::int64_t{*linkFolder}})) {
        exams.append(ExamObject(row));
    }
    ReplyOk(res, exams);
}

// ---------------------------------------------------------------- placing

// Exams placed under one pattern of a folder; none of them may be there yet.
void AddLinkExams(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 user = p.requireInt("user_key");
    const qint32 folder = p.requireInt("cl_key");
    const qint32 pattern = p.requireInt("pat_key");
    if (Refused(p, res)) {
        return;
    }
    QString problem;
    // Reads the exam_key of each object in exam_array; a malformed list is refused before anything
    // is written.
    const std::optional<std::vector<qint32>> keys = ReadKeyList(p.json(), "exam_array", "exam_key", &problem);
    if (!keys) {
        ReplyFail(res, problem);
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue& value) {
        if (!IsLinkExamFolder(db, folder, why) || !LivePattern(db, pattern, why)) {
            return;
        }
        std::vector<Row> exams;
        QStringList placed;
        // A missing exam stops at once. Exams already placed are collected so that one message
        // lists them all, for example "3, 8".
        for (const qint32 key : *keys) {
            std::optional<Row> exam = FindExam(db, key);
            if (!exam) {
                why = QStringLiteral("없는 문항입니다: %1").arg(key);
                return;
            }
            if (IsPlaced(db, folder, key)) {
                placed << QString::number(key);
            }
            exams.push_back(std::move(*exam));
        }
        if (!placed.isEmpty()) {
            why = QStringLiteral("이미 이 폴더에 배치된 문항입니다: %1").arg(placed.join(QStringLiteral(", ")));
            return;
        }
        // Inserts start only after every exam has passed, so a refusal inserts none of them.
        QJsonArray added;
        for (const Row& exam : exams) {
            const qint64 key = InsertLinkExam(db, exam, folder, pattern, user);
            // Re-reads each new row through the shared select so that the reply has the same shape
            // as the list; at(0) holds because the key was just inserted.
            added.append(LinkExamsWhere(db, "WHERE l.linkexam_key = ?", {std::int64_t{key}}).at(0));
        }
        value = added;
    });
}

// One row of a placement file: texts (numbers are taken too) that must be
// positive keys.
struct FileRow {
    // Filled by RowKey, so each field ends up between 1 and INT32_MAX.
    qint64 exam = 0;
    qint64 folder = 0;
    qint64 pattern = 0;
};

// Strings are trimmed. A number is written with no decimals and must read back equal, so 12.5 is
// refused while 12 becomes "12". Any other JSON type, or a missing field, leaves the text empty
// and fails the pattern.
std::optional<qint64> RowKey(const QJsonObject& row, const char* name) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    const QJsonValue value = row.value(QLatin1String(name));
    QString text;
    if (value.isString()) {
        text = value.toString().trimmed();
    } else if (value.isDouble()) {
        text = QString::number(value.toDouble(), 'f', 0);
        if (static_cast<double>(text.toLongLong()) != value.toDouble()) {
            return std::nullopt;
        }
    }
    // At most ten digits keeps toLongLong from overflowing. A sign, a space inside the text or an
    // exponent form such as 1e20 (which prints as 21 digits) fails here.
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    const qint64 key = text.toLongLong();
    // "0" and "2147483648" both match the digits but fall outside 1 to INT32_MAX and are refused.
    return key >= 1 && key <= INT32_MAX ? std::optional<qint64>(key) : std::nullopt;
}

// The rows of a placement file, all placed or none. Folders that do not exist
// are answered with "ETC2" and their keys, exams already placed in the row's
// folder (or twice in the file) with "ETC1" and their keys; any other fault
// with "ETC3" and a message.
void AddLinkExamFiles(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 user = p.requireInt("user_key");
    if (Refused(p, res)) {
        return;
    }
    // Every fault that has no coded list of keys is answered with ETC3 and a message.
    const auto malformed = [&res](const QString& why) { ReplyFail(res, why, "ETC3"); };
    const QJsonValue array = p.json().value(QStringLiteral("exam_array"));
    if (!array.isArray() || array.toArray().isEmpty()) {
        malformed(QStringLiteral("배치할 행이 없습니다: exam_array"));
        return;
    }
    std::vector<FileRow> rows;
    int line = 0;
    // line counts rows from 1 for the messages.
    for (const QJsonValue& item : array.toArray()) {
        ++line;
        if (!item.isObject()) {
            malformed(QStringLiteral("%1번째 행이 올바르지 않습니다.").arg(line));
            return;
        }
        FileRow row;
        // The first bad key of a row ends the request, and the message names the field and its raw
        // value.
        for (const auto& [name, target] : {std::pair<const char*, qint64*>{"exam_key", &row.exam},
                                           {"cl_key", &row.folder},
                                           {"pat_key", &row.pattern}}) {
            const std::optional<qint64> key = RowKey(item.toObject(), name);
            if (!key) {
                malformed(QStringLiteral("%1번째 행의 %2 값이 올바르지 않습니다: %3")
                              .arg(line)
                              .arg(QLatin1String(name),
                                   item.toObject().value(QLatin1String(name)).toVariant().toString()));
                return;
            }
            *target = *key;
        }
        rows.push_back(row);
    }

    // The transaction callback only sets these. The reply is chosen after the transaction returns.
    QString problem;
    const char* code = "ETC3";
    // Undefined means no coded failure; ETC2 and ETC1 replace it with their arrays of keys.
    QJsonValue failure = QJsonValue::Undefined;
    QJsonArray placed;
    db.Transaction([&] {
        // Folders are checked before anything else. The && order inserts into seenFolders only for
        // missing folders, so rows with folders 5, 5 and 9, where only 5 is missing, give
        // [{cl_key: 5}].
        QJsonArray missingFolders;
        std::set<qint64> seenFolders;
        for (const FileRow& row : rows) {
            QString ignored;
            if (!IsLinkExamFolder(db, row.folder, ignored) && seenFolders.insert(row.folder).second) {
                missingFolders.append(QJsonObject{{"cl_key", row.folder}});
            }
        }
        if (!missingFolders.isEmpty()) {
            code = "ETC2";
            failure = missingFolders;
            return;
        }
        std::vector<Row> exams;
        // The first missing exam or refused pattern ends the request with an ETC3 message. Exams
        // are kept in row order.
        for (const FileRow& row : rows) {
            std::optional<Row> exam = FindExam(db, row.exam);
            if (!exam) {
                problem = QStringLiteral("없는 문항입니다: %1").arg(row.exam);
                return;
            }
            if (!LivePattern(db, row.pattern, problem)) {
                return;
            }
            exams.push_back(std::move(*exam));
        }
        QJsonArray already;
        // seen catches the same folder and exam twice in one file. With two rows of exam 4 in
        // folder 2, the second is reported; the first is reported only if exam 4 is already placed
        // there.
        std::set<std::pair<qint64, qint64>> seen;
        for (const FileRow& row : rows) {
            if (IsPlaced(db, row.folder, row.exam) || !seen.insert({row.folder, row.exam}).second) {
                already.append(QJsonObject{{"exam_key", row.exam}});
            }
        }
        if (!already.isEmpty()) {
            code = "ETC1";
            failure = already;
            return;
        }
        // exams[i] belongs to rows[i] because both were filled in the same order. Placing starts
        // only after every check has passed.
        for (size_t i = 0; i < rows.size(); ++i) {
            const qint64 key = InsertLinkExam(db, exams[i], rows[i].folder, rows[i].pattern, user);
            // The reply for a file uses this narrower set of columns, not the shared link-exam
            // object.
            const Row r = db.Query("SELECT linkexam_key, linkexam_code, exam_key, cl_key, pat_key, difficulty FROM "
                                   "link_exams WHERE linkexam_key = ?",
                                   {std::int64_t{key}})
                              .at(0);
            placed.append(QJsonObject{{"linkexam_key", static_cast<qint64>(AsInt(r[0]))},
                                      {"linkexam_code", QString::fromStdString(AsText(r[1]))},
                                      {"exam_key", static_cast<qint64>(AsInt(r[2]))},
                                      {"cl_key", static_cast<qint64>(AsInt(r[3]))},
                                      {"pat_key", static_cast<qint64>(AsInt(r[4]))},
                                      {"difficulty", QString::fromStdString(AsText(r[5]))}});
        }
    });
    // A coded failure wins over a message, and a message wins over success.
    if (!failure.isUndefined()) {
        ReplyCode(res, code, failure);
    } else if (!problem.isEmpty()) {
        malformed(problem);
    } else {
        ReplyOk(res, placed);
    }
}

// ---------------------------------------------------------------- changing

void EditLinkExam(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 key = p.requireInt("pLinkExamKey");
    const QString name = p.requireText("pLinkExamName");
    const qint32 order = p.requireInt("pBlockOrder");
    // An empty difficulty, after trimming, means the difficulty is left as it is.
    const QString difficulty = p.requireText("pDifficulty").trimmed();
    if (Refused(p, res)) {
        return;
    }
    // Checks run in order and only the first problem is reported.
    QString problem = CheckName(name);
    if (problem.isEmpty() && order < 0) {
        problem = QStringLiteral("순서는 0 이상의 정수로 입력하세요: %1").arg(order);
    }
    static const QStringList kDifficulties{QStringLiteral("d1"), QStringLiteral("d2"), QStringLiteral("d3"),
                                           QStringLiteral("d4")};
    // Only d1 to d4 are accepted, compared exactly and so case-sensitive.
    if (problem.isEmpty() && !difficulty.isEmpty() && !kDifficulties.contains(difficulty)) {
        problem = QStringLiteral("난이도가 올바르지 않습니다: %1").arg(difficulty);
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue&) {
        const std::optional<Row> linkExam = FindLinkExam(db, key, why);
        if (!linkExam) {
            return;
        }
        // Name and order are written every time, even when unchanged. The name is stored trimmed,
        // as CheckName measured it.
        db.Exec("UPDATE link_exams SET linkexam_name = ?, block_order = ? WHERE linkexam_key = ?",
                {name.trimmed().toStdString(), std::int64_t{order}, std::int64_t{key}});
        // A leader stands for its difficulty: one whose difficulty changes
        // stops being the leader of the old one.
        if (!difficulty.isEmpty() && difficulty.toStdString() != AsText(linkExam->at(3))) {
            // Runs only when a difficulty was sent and it differs from the stored one.
            db.Exec("UPDATE link_exams SET difficulty = ? WHERE linkexam_key = ?",
                    {difficulty.toStdString(), std::int64_t{key}});
            DropLeader(db, key);
        }
    });
}

void DeleteLinkExam(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 key = p.requireInt("pLinkExamKey");
    if (Refused(p, res)) {
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue&) {
        if (!FindLinkExam(db, key, why)) {
            return;
        }
        // The leader record is dropped after the row is gone, so a deleted link exam is not left
        // standing for its difficulty.
        db.Exec("DELETE FROM link_exams WHERE linkexam_key = ?", {std::int64_t{key}});
        DropLeader(db, key);
    });
}

// Every link exam of one pattern in one folder.
void DeleteLinkExamPat(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 folder = p.requireInt("pClKey");
    const qint32 pattern = p.requireInt("pPatKey");
    if (Refused(p, res)) {
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue& value) {
        if (!IsLinkExamFolder(db, folder, why) || !FindPattern(db, pattern, why)) {
            return;
        }
        // Keys are read first so that each delete can be followed by DropLeader for the same key.
        const auto keys = db.Query("SELECT linkexam_key FROM link_exams WHERE cl_key = ? AND pat_key = ?",
                                   {std::int64_t{folder}, std::int64_t{pattern}});
        if (keys.empty()) {
            why = QStringLiteral("이 폴더에는 유형 %1의 링크문항이 없습니다.").arg(pattern);
            return;
        }
        for (const Row& r : keys) {
            db.Exec("DELETE FROM link_exams WHERE linkexam_key = ?", {r[0]});
            DropLeader(db, AsInt(r[0]));
        }
        // The count is the number of rows found, which is the number deleted.
        value = QJsonObject{{"deleted_cnt", static_cast<qint64>(keys.size())}};
    });
}

// Moves link exams into a folder, after the link exams of their pattern
// there. A folder holds an exam once: a move that would place an exam twice
// is refused.
void MoveInto(Database& db, qint64 target, const std::vector<qint64>& keys, QString& why) {
    // moving lets link exams that are themselves part of this move, for example one already in the
    // target folder, not count as conflicts.
    std::set<qint64> moving(keys.begin(), keys.end());
    std::map<qint64, qint64> examOf;
    std::set<qint64> exams;
    for (const qint64 key : keys) {
        const std::optional<Row> linkExam = FindLinkExam(db, key, why);
        if (!linkExam) {
            return;
        }
        const qint64 exam = AsInt(linkExam->at(0));
        // Two link exams of the same exam would land in the same folder, so the whole move is
        // refused. Nothing has been written yet.
        if (!exams.insert(exam).second) {
            why = QStringLiteral("같은 문항의 링크문항을 한 폴더로 함께 옮길 수 없습니다: 문항 %1").arg(exam);
            return;
        }
        examOf[key] = exam;
    }
    // Any link exam in the target folder with the same exam that is not itself moving blocks the
    // move.
    for (const qint64 key : keys) {
        for (const Row& r : db.Query("SELECT linkexam_key FROM link_exams WHERE cl_key = ? AND exam_key = ?",
                                     {std::int64_t{target}, std::int64_t{examOf[key]}})) {
            if (!moving.count(AsInt(r[0]))) {
                why = QStringLiteral("옮길 폴더에 이미 배치된 문항입니다: %1").arg(examOf[key]);
                return;
            }
        }
    }
    // Updates run one at a time, so each sees the orders given before it. With target orders 1 to
    // 4 for a pattern, two moved link exams of it get 5 and 6; an empty pattern group starts at 1.
    // Rows already in the target are skipped and keep their order.
    for (const qint64 key : keys) {
        db.Exec("UPDATE link_exams SET cl_key = ?, block_order = (SELECT COALESCE(MAX(o.block_order), 0) + 1 FROM "
                "link_exams o WHERE o.cl_key = ? AND o.pat_key = link_exams.pat_key) WHERE linkexam_key = ? AND "
                "cl_key <> ?",
                {std::int64_t{target}, std::int64_t{target}, std::int64_t{key}, std::int64_t{target}});
    }
}

void MoveLinkExamCateg(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 target = p.requireInt("clKey");
    if (Refused(p, res)) {
        return;
    }
    QString problem;
    // Keys are read as qint32 and widened for MoveInto below.
    const std::optional<std::vector<qint32>> keys = ReadKeyList(p.json(), "linkExamArray", "linkexam_key", &problem);
    if (!keys) {
        ReplyFail(res, problem);
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue&) {
        if (IsLinkExamFolder(db, target, why)) {
            MoveInto(db, target, std::vector<qint64>(keys->begin(), keys->end()), why);
        }
    });
}

// A whole pattern group from one folder to another. The screen sends form
// fields with the JSON content type; a real JSON object is taken as well.
void MoveLinkExamPatCateg(const httplib::Request& req, const std::string& body, httplib::Response& res,
                          Database& db) {
    httplib::Request form;
    form.headers.emplace("Content-Type", "application/x-www-form-urlencoded");
    const std::string trimmed = QString::fromStdString(body).trimmed().toStdString();
    const bool jsonBody = !trimmed.empty() && trimmed.front() == '{';
    RequestParams p(jsonBody ? req : form, body);
    const qint32 pattern = p.requireInt("pPatKey");
    const qint32 target = p.requireInt("pMoveClKey");
    const qint32 source = p.requireInt("pOrgClKey");
    if (Refused(p, res)) {
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue&) {
        if (!IsLinkExamFolder(db, source, why) || !IsLinkExamFolder(db, target, why) ||
            !FindPattern(db, pattern, why)) {
            return;
        }
        std::vector<qint64> keys;
        // Ordering by block_order makes the group keep its relative order after MoveInto appends
        // it in the target folder.
        for (const Row& r : db.Query("SELECT linkexam_key FROM link_exams WHERE cl_key = ? AND pat_key = ? ORDER BY "
                                     "block_order, linkexam_key",
                                     {std::int64_t{source}, std::int64_t{pattern}})) {
            keys.push_back(AsInt(r[0]));
        }
        if (keys.empty()) {
            // An empty group is refused rather than treated as a move of nothing.
            why = QStringLiteral("폴더 %1에는 유형 %2의 링크문항이 없습니다.").arg(source).arg(pattern);
            return;
        }
        MoveInto(db, target, keys, why);
    });
}

// Link exams put under another pattern; a pattern they leave no longer names
// them as leaders.
void UpdateLinkExamPat(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 pattern = p.requireInt("pat_key");
    if (Refused(p, res)) {
        return;
    }
    QString problem;
    const std::optional<std::vector<qint32>> keys =
        ReadKeyList(p.json(), "linkexam_array", "linkexam_key", &problem);
    if (!keys) {
        ReplyFail(res, problem);
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue&) {
        if (!LivePattern(db, pattern, why)) {
            return;
        }
        // Every key is checked before any update, so one unknown key changes nothing.
        for (const qint32 key : *keys) {
            if (!FindLinkExam(db, key, why)) {
                return;
            }
        }
        for (const qint32 key : *keys) {
            // Each link exam goes after the last one of the new pattern in its own folder. Rows
            // already under the pattern are skipped by pat_key <> ?.
            db.Exec("UPDATE link_exams SET pat_key = ?, block_order = (SELECT COALESCE(MAX(o.block_order), 0) + 1 "
                    "FROM link_exams o WHERE o.cl_key = link_exams.cl_key AND o.pat_key = ?) WHERE linkexam_key = ? "
                    "AND pat_key <> ?",
                    {std::int64_t{pattern}, std::int64_t{pattern}, std::int64_t{key}, std::int64_t{pattern}});
            // Called for every key, including those that were skipped because they already had
            // this pattern.
            DropLeader(db, key, pattern);
        }
    });
}

} // namespace

void RegisterLinkExamRoutes(httplib::Server& server, ServerContext& context) {
    Database& db = context.db;
    const std::string base = std::string(kApiRoot) + "/contents_manage/linkexam_manage/linkexam_manage/";
    // Each entry is a path and a handler that takes parsed params; the table is registered in the
    // loop below.
    const std::pair<std::string, Handler> routes[] = {
        {base + "getHOLinkExamList.json", GetLinkExamList},
        {base + "getHOLinkExamPatList.json", GetLinkExamPatList},
        {base + "searchLinkExam.json", SearchLinkExam},
        {base + "getHOPatLinkExamList.json", GetPatLinkExamList},
        {base + "getLinkExamInfo.json", GetLinkExamInfo},
        {base + "getHOLinkExamConnectInfo.json", GetLinkExamConnectInfo},
        {base + "addHOLinkExam.json", AddLinkExams},
        {base + "addLinkExamFiles.json", AddLinkExamFiles},
        {base + "editLinkExam.json", EditLinkExam},
        {base + "delLinkExam.json", DeleteLinkExam},
        {base + "deleteLinkExamPat.json", DeleteLinkExamPat},
        {base + "moveLinkExamCateg.json", MoveLinkExamCateg},
        {base + "updateLinkExamPat.json", UpdateLinkExamPat},
        {std::string(kApiRoot) + "/contents_manage/exam_manage/exam_manage/getLinkExamExceptExamList.json",
         GetExceptExamList},
    };
    for (const auto& [path, handler] : routes) {
        // The handler pointer is copied into each lambda, and db is captured by reference.
        RegisterPost(server, path,
                     [&db, handler = handler](const httplib::Request& req, const std::string& body,
                                              httplib::Response& res) {
                         // Every request gets its own RequestParams, built from its headers and
                         // body.
                         RequestParams params(req, body);
                         handler(db, params, res);
                     });
    }
    // Registered on its own because this handler chooses how to parse the body before building
    // RequestParams.
    RegisterPost(server, base + "moveLinkExamPatCateg.json",
                 [&db](const httplib::Request& req, const std::string& body, httplib::Response& res) {
                     MoveLinkExamPatCateg(req, body, res, db);
                 });
}

} // namespace devserver

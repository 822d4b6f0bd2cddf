// Lectures: the lookup by which the cards and dialogs play a lecture, the
// lecture screen (folders, makers, search, requests of a maker, deletion),
// the maker's production screen with its uploads of finished recordings,
// the selection dialog's link of a lecture to an exam's slot, and the
// add-lecture dialog's new lectures with their files.

#include "Content.h"
#include "DemoFiles.h"
#include "DemoLectures.h"
#include "Lectures.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "routes/Routes.h"
#include "routes/Uploads.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>
#include <filesystem>
#include <set>

namespace devserver {

namespace {

// As for exam names.
constexpr int kMaxLectureNameLength = 200;
// A lecture runs for at most a day.
constexpr qint64 kMaxPlaySeconds = 24 * 3600;

// The statuses a lecture list may be filtered by; "-" is what CreateLecture gives a recorded
// lecture that is still to be recorded.
const QStringList kStatuses = {QStringLiteral("active"), QStringLiteral("created"), QStringLiteral("request"),
                               QStringLiteral("inactive"), QStringLiteral("-")};

// The LEFT JOIN keeps lectures whose maker has no user row; their user columns then come back
// null.
std::string LectureSelect() {
    return std::string("SELECT ") + kLectureColumns +
           " FROM lectures l LEFT JOIN users u ON u.user_key = l.make_user_key";
}

// Reads through the same select as the lists, so the object has the members of a list entry;
// nullopt when the key is unknown.
std::optional<QJsonObject> FindLecture(Database& db, qint64 key) {
    const auto rows = db.Query(LectureSelect() + " WHERE l.lecture_key = ?", {std::int64_t{key}});
    if (rows.empty()) {
        return std::nullopt;
    }
    return LectureObject(rows.front());
}

// A maker with the numbers of their lectures by content type and status,
// over all their lectures.
constexpr char kMakerSelect[] =
    "SELECT u.user_key, u.user_name, u.user_id, "
    "COUNT(CASE WHEN l.content_type = 'concept' AND l.status = 'active' THEN 1 END), "
    "COUNT(CASE WHEN l.content_type = 'concept' AND l.status = 'created' THEN 1 END), "
    "COUNT(CASE WHEN l.content_type = 'concept' AND l.status = 'request' THEN 1 END), "
    "COUNT(CASE WHEN l.content_type = 'exam' AND l.status = 'active' THEN 1 END), "
    "COUNT(CASE WHEN l.content_type = 'exam' AND l.status = 'created' THEN 1 END), "
    "COUNT(CASE WHEN l.content_type = 'exam' AND l.status = 'request' THEN 1 END) "
    "FROM users u LEFT JOIN lectures l ON l.make_user_key = u.user_key ";

// kNames follows the column order of kMakerSelect: columns 1 and 2 are texts, all others integers.
// A maker without lectures gets zero counts from the LEFT JOIN.
QJsonArray MakerArray(const std::vector<Row>& rows) {
    static const char* const kNames[] = {"user_key",       "user_name",       "user_id",
                                         "concept_active", "concept_created", "concept_request",
                                         "exam_active",    "exam_created",    "exam_request"};
    QJsonArray array;
    for (const Row& row : rows) {
        QJsonObject maker;
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (i == 1 || i == 2) {
                maker.insert(QLatin1String(kNames[i]), QString::fromStdString(AsText(row[i])));
            } else {
                maker.insert(QLatin1String(kNames[i]), static_cast<qint64>(AsInt(row[i])));
            }
        }
        array.append(maker);
    }
    return array;
}

// Serves as the existence check for users: nullopt means no such user key.
std::optional<QString> UserName(Database& db, qint64 key) {
    const auto rows = db.Query("SELECT user_name FROM users WHERE user_key = ?", {std::int64_t{key}});
    if (rows.empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(AsText(rows[0][0]));
}

bool LectureExists(Database& db, qint64 key) {
    return !db.Query("SELECT 1 FROM lectures WHERE lecture_key = ?", {std::int64_t{key}}).empty();
}

// ---- the lookup ------------------------------------------------------------------------

// The lecture a card or dialog asks for. A card sends the key of its base
// slot whichever of its lecture marks was pressed, so the key counts only
// when that lecture is matched to the item at the level asked for;
// otherwise the item's first lecture of that level is meant. Without an item
// (content key 0) the key alone names the lecture.
void GetLectureInfo(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 lectureKey = p.requireInt("pLectureKey");
    const qint32 contentKey = p.requireInt("pContentKey");
    const QString contentType = p.requireText("pContentType");
    const QString level = p.requireText("pLectureLevel");
    if (Refused(p, res)) {
        return;
    }
    if (contentType != QLatin1String("exam") && contentType != QLatin1String("concept")) {
        ReplyFail(res, QStringLiteral("알 수 없는 컨텐츠 종류입니다: %1").arg(contentType));
        return;
    }
    std::vector<Row> rows;
    // Example: key 5 for exam 12 at a level: if lecture 5 is matched to exam 12 at that level it
    // is returned; otherwise the level's first lecture by order_no, then by key, so a card's
    // base-slot key still opens the lecture of the pressed mark.
    if (contentKey > 0) {
        const std::string matched =
            LectureSelect() +
            " JOIN lecture_matches m ON m.lecture_key = l.lecture_key WHERE m.content_type = ? AND "
            "m.content_key = ? AND m.lecture_level = ?";
        const std::vector<Value> item{contentType.toStdString(), std::int64_t{contentKey},
                                      level.toStdString()};
        if (lectureKey > 0) {
            std::vector<Value> exact = item;
            exact.push_back(std::int64_t{lectureKey});
            rows = db.Query(matched + " AND l.lecture_key = ?", exact);
        }
        if (rows.empty()) {
            rows = db.Query(matched + " ORDER BY l.order_no, l.lecture_key LIMIT 1", item);
        }
    } else if (lectureKey > 0) {
        // Without an item the key alone is looked up; when both keys are 0 or negative nothing is
        // queried and the request fails below.
        rows = db.Query(LectureSelect() + " WHERE l.lecture_key = ?", {std::int64_t{lectureKey}});
    }
    if (rows.empty()) {
        ReplyFail(res, QStringLiteral("강의를 찾을 수 없습니다."));
        return;
    }
    ReplyOk(res, LectureObject(rows.front()));
}

// ---- the lecture screen ------------------------------------------------------------------

// The lectures filed under a folder (not its subfolders), oldest first; an
// empty pStatus gives every status, another only lectures of that status.
void GetLectureList(Database& db, RequestParams& p, httplib::Response& res) {
    // The tree's root (key 0) is no folder: no lecture lies in it.
    if (p.integer("pClKey") == 0 && p.has("pStatus") &&
        (p.text("pStatus").isEmpty() || kStatuses.contains(p.text("pStatus")))) {
        // Only the root with a present and valid pStatus gets the empty list at once; any other
        // request with folder 0 goes through the folder check below like other keys.
        ReplyOkJson(res, R"({"lecture_cnt":0,"lectureArray":[]})");
        return;
    }
    const std::optional<qint32> folder =
        RequireExamFolder(db, p, res, QStringLiteral("강의가 들어 있는 폴더가 아닙니다: %1"));
    if (!folder) {
        return;
    }
    // pStatus is read after the folder check, so a bad folder is the failure reported first.
    const QString status = p.requireText("pStatus");
    if (Refused(p, res)) {
        return;
    }
    if (!status.isEmpty() && !kStatuses.contains(status)) {
        ReplyFail(res, QStringLiteral("알 수 없는 강의 상태입니다: %1").arg(status));
        return;
    }
    // The two queries differ only in the status filter; an empty status lists lectures of every
    // status.
    const auto rows =
        status.isEmpty()
            ? db.Query(LectureSelect() + " WHERE l.cl_key = ? ORDER BY l.lecture_key",
                       {std::int64_t{*folder}})
            : db.Query(LectureSelect() + " WHERE l.cl_key = ? AND l.status = ? ORDER BY l.lecture_key",
                       {std::int64_t{*folder}, status.toStdString()});
    // lecture_cnt is the number of rows returned; the JSON is built as text around the array from
    // LectureArrayJson.
    ReplyOkJson(res, R"({"lecture_cnt":)" + std::to_string(rows.size()) + R"(,"lectureArray":)" +
                         LectureArrayJson(rows) + "}");
}

// The screen sends the code upper-cased without blanks and without its "L";
// "12" finds L000012 as well as "000012" does.
void SearchLecture(Database& db, RequestParams& p, httplib::Response& res) {
    QString code = p.requireText("pLectureCode");
    if (Refused(p, res)) {
        return;
    }
    // Example: " l 12 " becomes "L12" and then "12"; only one leading L is dropped.
    code = code.toUpper().remove(QRegularExpression(QStringLiteral("\\s")));
    if (code.startsWith(QLatin1Char('L'))) {
        code.remove(0, 1);
    }
    if (code.isEmpty()) {
        ReplyFail(res, QStringLiteral("강의 코드를 입력하세요."));
        return;
    }
    // The exact code is tried first; when nothing matches and TypedKey reads the code as a number,
    // codes of the form L plus digits are compared by numeric value, so "12" and "000012" both
    // reach L000012, the lowest key winning among equal values.
    auto rows = db.Query(LectureSelect() + " WHERE l.lecture_code = ?", {("L" + code).toStdString()});
    if (const std::optional<qint64> number = TypedKey(code); rows.empty() && number) {
        rows = db.Query(
            LectureSelect() +
                " WHERE l.lecture_code GLOB 'L[0-9]*' AND CAST(substr(l.lecture_code, 2) AS INTEGER) = ? "
                "ORDER BY l.lecture_key LIMIT 1",
            {std::int64_t{*number}});
    }
    if (rows.empty()) {
        // The message shows the code with its L restored.
        ReplyFail(res, QStringLiteral("그 코드의 강의가 없습니다: L%1").arg(code));
        return;
    }
    ReplyOk(res, LectureObject(rows.front()));
}

// The makers of the folder's lectures, each with the numbers of all their
// lectures.
void GetLectureMakeUserList(Database& db, RequestParams& p, httplib::Response& res) {
    const std::optional<qint32> folder =
        RequireExamFolder(db, p, res, QStringLiteral("강의가 들어 있는 폴더가 아닙니다: %1"));
    if (!folder) {
        return;
    }
    // The subquery picks makers with at least one lecture in this folder, while the counts of
    // kMakerSelect still run over all their lectures in every folder.
    ReplyOk(res, MakerArray(
                     db.Query(std::string(kMakerSelect) +
                                  "WHERE u.user_key IN (SELECT make_user_key FROM lectures WHERE cl_key = ?) "
                                  "GROUP BY u.user_key ORDER BY u.user_key",
                              {std::int64_t{*folder}})));
}

// Hands the lectures to a maker: they are listed for the maker as requested
// now, by the signed-in user as their manager.
void AddRequestLecture(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 maker = p.requireInt("user_key");
    const qint32 client = p.requireInt("client_user_key");
    if (Refused(p, res)) {
        return;
    }
    // Both users and every listed key are checked before the first UPDATE, so one bad entry leaves
    // all lectures unchanged.
    Change(db, res, [&](QString& problem, QJsonValue&) {
        const std::optional<QString> makerName = UserName(db, maker);
        const std::optional<QString> clientName = UserName(db, client);
        if (!makerName || !clientName) {
            // The key reported is the maker's when the maker is missing, otherwise the client's.
            problem = QStringLiteral("없는 사용자입니다: %1").arg(makerName ? client : maker);
            return;
        }
        QString listProblem;
        const std::optional<std::vector<qint32>> keys =
            ReadKeyList(p.json(), "lecture_array", "lecture_key", &listProblem);
        if (!keys) {
            problem = listProblem;
            return;
        }
        for (const qint32 key : *keys) {
            if (!LectureExists(db, key)) {
                problem = QStringLiteral("없는 강의입니다: %1").arg(key);
                return;
            }
        }
        // Each lecture takes the maker, the client, the request time and the client's name as
        // manager_name, replacing any earlier maker.
        for (const qint32 key : *keys) {
            db.Exec("UPDATE lectures SET status = 'request', request_datetime = ?, make_user_key = ?, "
                    "client_user_key = ?, manager_name = ? WHERE lecture_key = ?",
                    {NowText(), std::int64_t{maker}, std::int64_t{client}, clientName->toStdString(),
                     std::int64_t{key}});
        }
    });
}

// The lecture's folder of the file area with whatever it holds.
void RemoveLectureFiles(const ServerContext& context, qint64 key) {
    // The error code keeps a failed or missing folder from throwing; its outcome is ignored.
    std::error_code ec;
    std::filesystem::remove_all(
        std::filesystem::path(context.filesDir) / "websvr/contents/common" / LectureFileFolder(key), ec);
}

// Removes the lectures with their matches; the exams' lecture marks follow,
// and their files leave the file area.
void DelLecture(const ServerContext& context, RequestParams& p, httplib::Response& res) {
    Database& db = context.db;
    std::vector<qint32> removed;
    QString problem;
    db.Transaction([&] {
        QString listProblem;
        const std::optional<std::vector<qint32>> keys =
            ReadKeyList(p.json(), "lecture_array", "lecture_key", &listProblem);
        if (!keys) {
            problem = listProblem;
            return;
        }
        // Every key is checked before any deletion, so an unknown key deletes nothing.
        for (const qint32 key : *keys) {
            if (!LectureExists(db, key)) {
                problem = QStringLiteral("없는 강의입니다: %1").arg(key);
                return;
            }
        }
        // The exams matched to the lectures are gathered before their matches are deleted and
        // synced once each after all deletions; the set merges an exam shared by several lectures
        // and repeated keys.
        std::set<qint64> exams;
        for (const qint32 key : *keys) {
            for (const Row& row :
                 db.Query("SELECT content_key FROM lecture_matches WHERE lecture_key = ? AND "
                          "content_type = 'exam'",
                          {std::int64_t{key}})) {
                exams.insert(AsInt(row[0]));
            }
            db.Exec("DELETE FROM lecture_matches WHERE lecture_key = ?", {std::int64_t{key}});
            db.Exec("DELETE FROM lectures WHERE lecture_key = ?", {std::int64_t{key}});
        }
        for (const qint64 exam : exams) {
            SyncExamLectureSlots(db, exam);
        }
        removed = *keys;
    });
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    // Files are removed only after the transaction and only when no problem occurred, so a refused
    // request keeps every file.
    for (const qint32 key : removed) {
        RemoveLectureFiles(context, key);
    }
    ReplyOk(res);
}

// ---- the production screen ---------------------------------------------------------------

void GetLectureMakeUser(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 user = p.requireInt("pMakeUserKey");
    if (Refused(p, res)) {
        return;
    }
    // Grouped to a single user: a user without lectures still gives one row with zero counts, and
    // only an unknown key gives no row.
    const auto rows = db.Query(std::string(kMakerSelect) + "WHERE u.user_key = ? GROUP BY u.user_key",
                               {std::int64_t{user}});
    if (rows.empty()) {
        ReplyFail(res, QStringLiteral("없는 사용자입니다: %1").arg(user));
        return;
    }
    ReplyOk(res, MakerArray(rows));
}

// Reads a required date in yyyy-MM-dd form; on failure a reply has already been written and
// nullopt is returned.
std::optional<QDate> DateParam(RequestParams& p, const char* name, httplib::Response& res) {
    const QString text = p.requireText(name);
    if (Refused(p, res)) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        ReplyFail(res, QStringLiteral("날짜가 올바르지 않습니다: %1").arg(text));
        return std::nullopt;
    }
    return date;
}

// The lectures requested of the maker from the start date up to the end
// date (not included: the screen sends 1 January of the next year), in the
// order they were requested.
void GetLectureListByMakeUser(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 user = p.requireInt("pMakeUserKey");
    if (Refused(p, res)) {
        return;
    }
    const std::optional<QDate> start = DateParam(p, "pStartDate", res);
    // The end date is read only when the start was valid, so at most one failure reply is written.
    const std::optional<QDate> end = start ? DateParam(p, "pEndDate", res) : std::nullopt;
    if (!end) {
        return;
    }
    // An end equal to the start is accepted and, since the end is excluded, yields an empty list.
    if (*end < *start) {
        ReplyFail(res, QStringLiteral("기간이 올바르지 않습니다: %1 ~ %2")
                           .arg(start->toString(Qt::ISODate), end->toString(Qt::ISODate)));
        return;
    }
    if (!UserName(db, user)) {
        ReplyFail(res, QStringLiteral("없는 사용자입니다: %1").arg(user));
        return;
    }
    // The dates are compared as ISO texts against request_datetime, the start included and the end
    // excluded.
    const auto rows = db.Query(
        LectureSelect() + " WHERE l.make_user_key = ? AND l.request_datetime >= ? AND l.request_datetime < ? "
                          "ORDER BY l.request_datetime, l.lecture_key",
        {std::int64_t{user}, start->toString(Qt::ISODate).toStdString(),
         end->toString(Qt::ISODate).toStdString()});
    ReplyOkJson(res, R"({"lectureArray":)" + LectureArrayJson(rows) + "}");
}

// ---- uploads -----------------------------------------------------------------------------

// The members of an upload's JSON description, read with the reading rules
// of replies (numbers may come as numeric texts); the first problem is kept.
class Description {
public:
    explicit Description(QJsonObject object) : m_object(std::move(object)) {}

    // Accepts a JSON number with a whole value within the 32-bit range, or a string that trims to
    // a 32-bit integer: 42, 42.0 and " 42 " give 42, while 4.5, true or "4x" fail. A failure
    // records the problem and returns 0, so callers read every member and check problem() once.
    qint64 Int(const char* name) {
        const QJsonValue value = m_object.value(QLatin1String(name));
        if (value.isUndefined() || value.isNull()) {
            Fail(QStringLiteral("필수 항목이 없습니다: %1").arg(QLatin1String(name)));
            return 0;
        }
        if (value.isDouble() && value.toDouble() == static_cast<double>(value.toInteger()) &&
            std::abs(value.toDouble()) <= INT32_MAX) {
            return value.toInteger();
        }
        bool ok = false;
        const qint64 number = value.isString() ? value.toString().trimmed().toLongLong(&ok) : 0;
        if (!ok || number < INT32_MIN || number > INT32_MAX) {
            Fail(QStringLiteral("%1 값이 정수가 아닙니다.").arg(QLatin1String(name)));
            return 0;
        }
        return number;
    }

    // Only JSON strings pass; a number is refused with the not-a-string message, a missing or null
    // member with the missing message.
    QString Text(const char* name) {
        const QJsonValue value = m_object.value(QLatin1String(name));
        if (!value.isString()) {
            Fail(value.isUndefined() || value.isNull()
                     ? QStringLiteral("필수 항목이 없습니다: %1").arg(QLatin1String(name))
                     : QStringLiteral("%1 값이 문자열이 아닙니다.").arg(QLatin1String(name)));
            return {};
        }
        return value.toString();
    }

    // Only the first problem is kept, so later failures of the same description do not replace it.
    void Fail(const QString& problem) {
        if (m_problem.isEmpty()) {
            m_problem = problem;
        }
    }
    const QString& problem() const { return m_problem; }

private:
    QJsonObject m_object;
    QString m_problem;
};

// The one file of the field, or null after a reply.
const UploadPart* RequireOneFile(const UploadForm& form, httplib::Response& res) {
    // Exactly one file must come in pLectureFile; none and several get different messages.
    const std::vector<const UploadPart*> files = form.files("pLectureFile");
    if (files.size() != 1) {
        ReplyFail(res, files.empty() ? QStringLiteral("강의 파일(pLectureFile)이 없습니다.")
                                     : QStringLiteral("강의 파일은 하나만 올릴 수 있습니다."));
        return nullptr;
    }
    return files.front();
}

std::optional<Description> RequireDescription(const UploadForm& form, httplib::Response& res) {
    // When form.json yields nothing the reply is written here and the caller only returns.
    const std::optional<QJsonObject> object = form.json("pLectureInfo");
    if (!object) {
        ReplyFail(res, QStringLiteral("강의 정보(pLectureInfo)가 없거나 JSON 객체가 아닙니다."));
        return std::nullopt;
    }
    return Description(*object);
}

// What a lecture file of the kind starts with: a recorded lecture is a ZIP
// archive, a video an MP4 file ("ftyp" box first), an image a PNG picture.
bool HasContentOfKind(const std::string& content, const QString& kind) {
    // rfind(..., 0) == 0 tests for a prefix without searching the rest of the content.
    if (kind == QLatin1String("ryx")) {
        return content.rfind(std::string("PK\x03\x04", 4), 0) == 0;
    }
    if (kind == QLatin1String("mp4")) {
        // The size check keeps compare from reading past a short file; the four bytes at offset 4
        // must be the box type.
        return content.size() >= 12 && content.compare(4, 4, "ftyp") == 0;
    }
    if (kind == QLatin1String("img")) {
        return content.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
    }
    // Any other kind matches no content, so an unknown kind is refused.
    return false;
}

// The file's extension in the file area: ".ryx", ".mp4" or ".png".
QString Extension(const QString& kind) {
    // Only img maps to another extension; ryx and mp4 are used as they stand.
    return kind == QLatin1String("img") ? QStringLiteral("png") : kind;
}

// Any type other than exam gets the concept prefix; callers check the content type first.
QString ContentPrefix(const QString& contentType) {
    return contentType == QLatin1String("exam") ? QStringLiteral("e-") : QStringLiteral("c-");
}

// The name of the lecture's file in its folder of the file area:
// "<key>-<content type>.<ryx|mp4|png>".
std::string LectureFileName(qint64 key, const QString& contentType, const QString& kind) {
    // For example key 7, content type exam and kind img give "7-exam.png".
    return QStringLiteral("%1-%2.%3").arg(key).arg(contentType, Extension(kind)).toStdString();
}

// Stores the lecture's file where the file area serves it.
bool StoreLectureFile(const ServerContext& context, qint64 key, const QString& contentType,
                      const QString& kind, const std::string& content, QString& problem) {
    std::string error;
    // The file goes to the lecture's folder from LectureFileFolder under the name above; the
    // storage error text is passed on in problem.
    if (!StoreUploadedFile(context, LectureFileFolder(key), LectureFileName(key, contentType, kind), content,
                           &error)) {
        problem = QStringLiteral("강의 파일을 저장하지 못했습니다: %1").arg(QString::fromStdString(error));
        return false;
    }
    return true;
}

// The finished recording of a requested lecture, uploaded by its maker from
// the production screen: the lecture becomes "created" with its playing time.
void UploadLecture(ServerContext& context, const UploadForm& form, httplib::Response& res) {
    std::optional<Description> d = RequireDescription(form, res);
    if (!d) {
        return;
    }
    // All members are read before the one problem check, so the reply names the first missing or
    // malformed member.
    const qint64 key = d->Int("lecture_key");
    const qint64 maker = d->Int("make_user_key");
    const qint64 seconds = d->Int("play_seconds");
    const QString contentType = d->Text("content_type");
    const QString lectureType = d->Text("lecture_type");
    if (!d->problem().isEmpty()) {
        ReplyFail(res, d->problem());
        return;
    }
    const UploadPart* file = RequireOneFile(form, res);
    if (!file) {
        return;
    }
    const std::optional<QJsonObject> lecture = FindLecture(context.db, key);
    if (!lecture) {
        ReplyFail(res, QStringLiteral("없는 강의입니다: %1").arg(key));
        return;
    }
    const QString name = QString::fromStdString(file->filename);
    // The name must be A or B, nine digits and .ryx, the digits equal to the key and the letter A
    // for concept lectures, B for any other type; lecture 123 of a concept must come as
    // A000000123.ryx.
    static const QRegularExpression kRecording(QStringLiteral("^([AB])([0-9]{9})\\.ryx$"));
    const QRegularExpressionMatch match = kRecording.match(name);
    const QString expectedLetter =
        contentType == QLatin1String("concept") ? QStringLiteral("A") : QStringLiteral("B");
    if (!match.hasMatch() || match.captured(2).toLongLong() != key || match.captured(1) != expectedLetter) {
        ReplyFail(res, QStringLiteral("강의에 맞지 않는 파일 이름입니다: %1").arg(name));
        return;
    }
    // Content and lecture type must equal the stored ones, so an upload cannot change a lecture's
    // kind.
    if (contentType != lecture->value("content_type").toString() ||
        lectureType != lecture->value("lecture_type").toString()) {
        ReplyFail(res, QStringLiteral("강의의 종류가 맞지 않습니다: %1 %2").arg(contentType, lectureType));
        return;
    }
    if (!lectureType.endsWith(QLatin1String("-ryx"))) {
        ReplyFail(res, QStringLiteral("녹화 강의만 올릴 수 있습니다: %1").arg(lectureType));
        return;
    }
    // Only the maker the lecture is stored with may upload its recording.
    if (maker != lecture->value("make_user_key").toInteger()) {
        ReplyFail(res, QStringLiteral("이 강의를 요청받은 제작자가 아닙니다: %1").arg(maker));
        return;
    }
    // Zero seconds is refused here, unlike in CreateLecture, so a created recording always has a
    // playing time.
    if (seconds <= 0 || seconds > kMaxPlaySeconds) {
        ReplyFail(res, QStringLiteral("재생 시간이 올바르지 않습니다: %1").arg(seconds));
        return;
    }
    if (!HasContentOfKind(file->content, QStringLiteral("ryx"))) {
        ReplyFail(res, QStringLiteral("녹화 강의 파일이 아닙니다: %1").arg(name));
        return;
    }
    QString problem;
    // The file is written before the row changes; a failed write leaves the lecture in its earlier
    // state.
    if (!StoreLectureFile(context, key, contentType, QStringLiteral("ryx"), file->content, problem)) {
        ReplyFail(res, problem);
        return;
    }
    context.db.Transaction([&] {
        // The lecture is looked up again inside the transaction, as it may have been deleted while
        // the file was written.
        if (!LectureExists(context.db, key)) {
            problem = QStringLiteral("없는 강의입니다: %1").arg(key);
            return;
        }
        // The stored file_name comes from the same LectureFileName call as the file just written,
        // so the row names that file.
        context.db.Exec("UPDATE lectures SET status = 'created', play_seconds = ?, update_datetime = ?, "
                        "file_name = ? WHERE lecture_key = ?",
                        {std::int64_t{seconds}, NowText(),
                         LectureFileName(key, contentType, QStringLiteral("ryx")), std::int64_t{key}});
    });
    if (!problem.isEmpty()) {
        // Deleted meanwhile: its file goes with it.
        RemoveLectureFiles(context, key);
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res);
}

// A new lecture for an exam or a concept at a level, from the add-lecture
// dialog: a video or a picture with its file ("created"), or a recorded
// lecture with its one-page template ("-", still to be recorded). It gets a
// new key and code, is matched to the item's slot, and its file is served
// from the lecture's folder of the file area.
void CreateLecture(ServerContext& context, const UploadForm& form, httplib::Response& res) {
    std::optional<Description> d = RequireDescription(form, res);
    if (!d) {
        return;
    }
    // As in UploadLecture, every member is read first and the first problem is reported.
    const qint64 contentKey = d->Int("content_key");
    const qint64 seconds = d->Int("play_seconds");
    const QString level = d->Text("lecture_level");
    const qint64 blockOrder = d->Int("block_order");
    const QString contentType = d->Text("content_type");
    const QString lectureType = d->Text("lecture_type");
    const qint64 maker = d->Int("make_user_key");
    const QString name = d->Text("lecture_name");
    const qint64 folder = d->Int("cl_key");
    if (!d->problem().isEmpty()) {
        ReplyFail(res, d->problem());
        return;
    }
    if (contentType != QLatin1String("exam") && contentType != QLatin1String("concept")) {
        ReplyFail(res, QStringLiteral("알 수 없는 컨텐츠 종류입니다: %1").arg(contentType));
        return;
    }
    // The level must be the code LevelCodeOf gives for the block order, so level and block_order
    // cannot disagree.
    if (LevelCodeOf(contentType, blockOrder) != level) {
        ReplyFail(res, QStringLiteral("강의 단계가 맞지 않습니다: %1 (%2)").arg(level).arg(blockOrder));
        return;
    }
    // The kind is what follows the two-character prefix: "e-mp4" gives "mp4", and a type with the
    // other prefix, such as "c-mp4" for an exam, is refused.
    const QString kind = lectureType.mid(2);
    if (!lectureType.startsWith(ContentPrefix(contentType)) ||
        !QStringList({QStringLiteral("mp4"), QStringLiteral("ryx"), QStringLiteral("img")}).contains(kind)) {
        ReplyFail(res, QStringLiteral("강의 종류가 올바르지 않습니다: %1").arg(lectureType));
        return;
    }
    if (name.trimmed().isEmpty()) {
        ReplyFail(res, QStringLiteral("강의 이름이 비어 있습니다."));
        return;
    }
    // The length counts QString characters (UTF-16 units) against kMaxLectureNameLength.
    if (name.size() > kMaxLectureNameLength) {
        ReplyFail(res, QStringLiteral("강의 이름이 너무 깁니다 (최대 %1자).").arg(kMaxLectureNameLength));
        return;
    }
    if (HasControlCharacters(name)) {
        ReplyFail(res, QStringLiteral("강의 이름에 쓸 수 없는 문자가 있습니다."));
        return;
    }
    // Zero is allowed here, unlike in UploadLecture.
    if (seconds < 0 || seconds > kMaxPlaySeconds) {
        ReplyFail(res, QStringLiteral("재생 시간이 올바르지 않습니다: %1").arg(seconds));
        return;
    }
    const UploadPart* file = RequireOneFile(form, res);
    if (!file) {
        return;
    }
    const QString fileName = QString::fromStdString(file->filename);
    // A recorded lecture's template must be named exactly e.ryx or c.ryx by content type; other
    // kinds need only the matching extension in any letter case, such as ".PNG" for img.
    const bool named = kind == QLatin1String("ryx")
                           ? fileName == (contentType == QLatin1String("exam") ? QStringLiteral("e.ryx")
                                                                               : QStringLiteral("c.ryx"))
                           : fileName.endsWith(QLatin1Char('.') + Extension(kind), Qt::CaseInsensitive);
    if (!named || !HasContentOfKind(file->content, kind)) {
        ReplyFail(res, QStringLiteral("강의 종류에 맞지 않는 파일입니다: %1").arg(fileName));
        return;
    }
    // PictureTooLarge returns a message when the file is refused for its size and an empty text
    // otherwise.
    if (const QString tooLarge = PictureTooLarge(fileName, file->content); !tooLarge.isEmpty()) {
        ReplyFail(res, tooLarge);
        return;
    }

    Database& db = context.db;
    qint64 key = 0;
    QString problem;
    // The existence checks run in the same transaction as the insert, so nothing is written when
    // any of them fails.
    db.Transaction([&] {
        const std::optional<QString> makerName = UserName(db, maker);
        if (!makerName) {
            problem = QStringLiteral("없는 사용자입니다: %1").arg(maker);
            return;
        }
        // The folder must be a category of family exam, for concept lectures as well as exam
        // lectures.
        const auto family =
            db.Query("SELECT family FROM categories WHERE cl_key = ?", {std::int64_t{folder}});
        if (family.empty() || AsText(family[0][0]) != "exam") {
            problem = QStringLiteral("없는 폴더입니다: %1").arg(folder);
            return;
        }
        if (!ContentExists(db, contentType, contentKey)) {
            problem = contentType == QLatin1String("exam")
                          ? QStringLiteral("없는 문항입니다: %1").arg(contentKey)
                          : QStringLiteral("없는 개념입니다: %1").arg(contentKey);
            return;
        }
        // ContentExists has just found the exam, so its first row can be read; the exam must lie
        // in the given folder.
        if (contentType == QLatin1String("exam") &&
            AsInt(db.Query("SELECT cl_key FROM exams WHERE exam_key = ?",
                           {std::int64_t{contentKey}})[0][0]) != folder) {
            problem = QStringLiteral("문항 %1 이 들어 있는 폴더가 아닙니다: %2").arg(contentKey).arg(folder);
            return;
        }
        // order_no is one more than the item's matches at that level, counted before MatchLecture
        // adds this one: with two matches the new lecture gets 3. A recorded lecture starts as
        // "-", the others as "created".
        db.Exec(
            "INSERT INTO lectures (lecture_type, lecture_name, play_seconds, status, lecture_level, "
            "content_key, content_type, manager_name, make_user_key, update_datetime, order_no, block_order, "
            "cl_key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT COUNT(*) + 1 FROM lecture_matches WHERE "
            "content_type = ? AND content_key = ? AND lecture_level = ?), ?, ?)",
            {lectureType.toStdString(), name.toStdString(), std::int64_t{seconds},
             std::string(kind == QLatin1String("ryx") ? "-" : "created"), level.toStdString(),
             std::int64_t{contentKey}, contentType.toStdString(), makerName->toStdString(),
             std::int64_t{maker}, NowText(), contentType.toStdString(), std::int64_t{contentKey},
             level.toStdString(), std::int64_t{blockOrder}, std::int64_t{folder}});
        // The code and file name depend on the new key, so they are written in a second step once
        // LastInsertId gives it.
        key = db.LastInsertId();
        db.Exec("UPDATE lectures SET lecture_code = ?, file_name = ? WHERE lecture_key = ?",
                {LectureCode(key).toStdString(), LectureFileName(key, contentType, kind), std::int64_t{key}});
        MatchLecture(db, contentType, contentKey, level, key, blockOrder);
    });
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    // The file is written after the rows are committed, so a failed write has to delete them again
    // in a second transaction, and an exam's slots are synced once its match is gone.
    if (!StoreLectureFile(context, key, contentType, kind, file->content, problem)) {
        // Without its file the lecture is not made.
        db.Transaction([&] {
            db.Exec("DELETE FROM lecture_matches WHERE lecture_key = ?", {std::int64_t{key}});
            db.Exec("DELETE FROM lectures WHERE lecture_key = ?", {std::int64_t{key}});
            if (contentType == QLatin1String("exam")) {
                SyncExamLectureSlots(db, contentKey);
            }
        });
        ReplyFail(res, problem);
        return;
    }
    // The reply carries the full lecture object, or an empty object if it can no longer be read.
    ReplyOk(res, FindLecture(db, key).value_or(QJsonObject()));
}

// ---- the selection dialog ----------------------------------------------------------------

// Links a chosen lecture to an item's slot. The dialog sends the exam's key
// as "concept_key".
void AddMatchLecture(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 contentKey = p.requireInt("concept_key");
    const QString level = p.requireText("lecture_level");
    const QString contentType = p.requireText("content_type");
    const qint32 lectureKey = p.requireInt("lecture_key");
    const qint32 blockOrder = p.requireInt("block_order");
    if (Refused(p, res)) {
        return;
    }
    if (contentType != QLatin1String("exam") && contentType != QLatin1String("concept")) {
        ReplyFail(res, QStringLiteral("알 수 없는 컨텐츠 종류입니다: %1").arg(contentType));
        return;
    }
    if (LevelCodeOf(contentType, blockOrder) != level) {
        ReplyFail(res, QStringLiteral("강의 단계가 맞지 않습니다: %1 (%2)").arg(level).arg(blockOrder));
        return;
    }
    // The content and the lecture are checked inside Change before MatchLecture links them.
    Change(db, res, [&](QString& problem, QJsonValue&) {
        if (!ContentExists(db, contentType, contentKey)) {
            problem = contentType == QLatin1String("exam")
                          ? QStringLiteral("없는 문항입니다: %1").arg(contentKey)
                          : QStringLiteral("없는 개념입니다: %1").arg(contentKey);
            return;
        }
        if (!LectureExists(db, lectureKey)) {
            problem = QStringLiteral("없는 강의입니다: %1").arg(lectureKey);
            return;
        }
        MatchLecture(db, contentType, contentKey, level, lectureKey, blockOrder);
    });
}

} // namespace

void RegisterLectureRoutes(httplib::Server& server, ServerContext& context) {
    const std::string lectureManage =
        std::string(kApiRoot) + "/contents_manage/lecture_manage/lecture_manage/";
    // db refers to context.db, so lambdas capturing it by reference use context.db itself and stay
    // valid after this function returns, as long as the context lives.
    Database& db = context.db;
    // The helper fits handlers that need only the database; DelLecture and the uploads also need
    // the context for the file area and are registered separately.
    const auto post = [&](const char* name, void (*handler)(Database&, RequestParams&, httplib::Response&)) {
        RegisterParamsPost(
            server, lectureManage + name,
            [&db, handler](RequestParams& params, httplib::Response& res) { handler(db, params, res); });
    };
    post("getLectureInfo.json", GetLectureInfo);
    post("getLectureList.json", GetLectureList);
    post("searchLecture.json", SearchLecture);
    post("getLectureMakeUserList.json", GetLectureMakeUserList);
    post("addRequestLecture.json", AddRequestLecture);
    post("getLectureMakeUser.json", GetLectureMakeUser);
    post("getLectureListByMakeUser.json", GetLectureListByMakeUser);
    post("addMatchLecture.json", AddMatchLecture);
    RegisterParamsPost(
        server, lectureManage + "delLecture.json",
        [&context](RequestParams& params, httplib::Response& res) { DelLecture(context, params, res); });
    RegisterUpload(server, lectureManage + "uploadLecture.json",
                   [&context](const httplib::Request&, const UploadForm& form, httplib::Response& res) {
                       UploadLecture(context, form, res);
                   });
    RegisterUpload(server, lectureManage + "createLecture.json",
                   [&context](const httplib::Request&, const UploadForm& form, httplib::Response& res) {
                       CreateLecture(context, form, res);
                   });
}

} // namespace devserver

/*
 * Imitates a question-bank service behind one POST path. Serve parses the form body, records the
 * fields while recording is on, and applies any fault set for the request's p_process. It then
 * checks the form and dispatches to one of three processes. Two are read-only category listings
 * whose nodes are computed from formulas rather than stored. The third, insertLecture, checks a
 * JSON lecture description against a fixed member table, stores it in SQLite and hands out one key
 * per content passage. A listing page shows the stored lectures, and Lectures and Requests let
 * tests read what came in.
 */
#include "peers/PelcraPeer.h"

#include "Replies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

namespace devserver {

namespace {

using Fields = std::map<std::string, std::string>;

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// ------------------------------------------------------------ the trees

// Categories, four levels deep: a school level, a grade, a unit and a
// lesson. The top level has three nodes, every other node two to four children.
constexpr int kCategoryDepth = 4;

// depth is the number of filled levels in node, and unfilled levels are 0. The root has 3 children
// and a depth-4 node has none. Example: node {1,2,0,0} at depth 2 gives 2 + (1+4+0) % 3 = 4
// children.
int CategoryChildCount(const std::array<int, 4>& node, int depth) {
    if (depth == 0) {
        return 3;
    }
    if (depth >= kCategoryDepth) {
        return 0;
    }
    return 2 + (node[0] + 2 * node[1] + 3 * node[2]) % 3;
}

QString CategoryName(const std::array<int, 4>& node, int depth) {
    static const char* const kStages[] = {"초등 수학", "중등 수학", "고등 수학"};
    // n is the 1-based number of the node's deepest filled level. At depth 1 it indexes the three
    // stages, which stays in range because the root has exactly 3 children.
    const int n = node[static_cast<size_t>(depth - 1)];
    switch (depth) {
    case 1:
        return QString::fromUtf8(kStages[n - 1]);
    case 2:
        return QStringLiteral("%1학년").arg(n);
    case 3:
        return QStringLiteral("%1단원").arg(n);
    default:
        return QStringLiteral("%1차시").arg(n);
    }
}

// Pattern categories: grades, their big units, the middle units, and the
// patterns of a middle unit (the last level).
constexpr int kGradeCount = 3;
constexpr int kSubjectNo = 2;

// All three counts fall between 2 and 4. Example: grade 2 has 2 + 2 % 3 = 4 big units, which
// matches the four names per grade in BigUnitName's table.
int BigUnitCount(int grade) {
    return 2 + grade % 3;
}
int MiddleUnitCount(int grade, int big) {
    return 2 + (grade + big) % 3;
}
int PatternCount(int grade, int big, int middle) {
    return 2 + (grade + big + middle) % 3;
}

// grade runs 1..3 and big 1..BigUnitCount(grade), which is at most 4, so both indexes stay inside
// the tables.
QString BigUnitName(int grade, int big) {
    static const char* const kUnits[kGradeCount][4] = {
        {"수와 연산", "문자와 식", "좌표평면과 그래프", "기본 도형"},
        {"수와 식의 계산", "부등식과 연립방정식", "일차함수", "도형의 성질"},
        {"실수와 그 계산", "다항식의 곱셈과 인수분해", "이차방정식", "이차함수"},
    };
    static const char* const kRoman[] = {"Ⅰ", "Ⅱ", "Ⅲ", "Ⅳ"};
    return QStringLiteral("%1. %2").arg(QString::fromUtf8(kRoman[big - 1]),
                                        QString::fromUtf8(kUnits[grade - 1][big - 1]));
}

QString MiddleUnitName(int grade, int big, int middle) {
    static const char* const kKinds[] = {"기본", "응용", "심화", "활용"};
    // Keeps the text after the first ". ", which drops the Roman numeral, then adds the middle
    // number and one of four kinds. middle is at most 4.
    const QString unit = BigUnitName(grade, big).section(QStringLiteral(". "), 1);
    return QStringLiteral("%1. %2 %3").arg(middle).arg(unit, QString::fromUtf8(kKinds[middle - 1]));
}

QString PatternName(int pattern) {
    static const char* const kKinds[] = {"개념 확인", "계산하기", "문장제", "서술형"};
    // The number is zero-padded to two digits, so pattern 3 shows as "03".
    return QStringLiteral("유형 %1 %2")
        .arg(pattern, 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(kKinds[pattern - 1]));
}

QJsonObject PatternNode(int grade, int big, int middle, int pattern, const QString& name) {
    // pat_no packs the path into decimal digits, so grade 2, big 3, middle 1, pattern 4 gives
    // 2314. Each part stays below 10, so no two patterns share a number. Nodes above the pattern
    // level pass 0, which sets lunit_no and pat_no to 0.
    return QJsonObject{{"grade_no", grade},
                       {"subject_no", kSubjectNo},
                       {"book_no", grade},
                       {"bunit_no", big},
                       {"munit_no", middle},
                       {"lunit_no", pattern > 0 ? 1 : 0},
                       {"pat_no", pattern > 0 ? grade * 1000 + big * 100 + middle * 10 + pattern : 0},
                       {"categ_name", name}};
}

// ------------------------------------------------------------ requests

// The named fields as integers; nullopt with the reason when one is missing
// or not a decimal number.
std::optional<std::vector<int>> Integers(const Fields& fields, const std::vector<const char*>& names,
                                         QString& why) {
    // \A and \z anchor the whole text, and 1 to 10 digits keep stoll from overflowing. A text that
    // does not match becomes LLONG_MIN and fails the int range check. So "12a", "+5" and
    // "9999999999" are all refused with the same not-a-number reason.
    static const QRegularExpression digits(QStringLiteral("\\A-?[0-9]{1,10}\\z"));
    std::vector<int> values;
    for (const char* name : names) {
        const auto it = fields.find(name);
        if (it == fields.end()) {
            why = QStringLiteral("필수 항목이 없습니다: %1").arg(QLatin1String(name));
            return std::nullopt;
        }
        const long long value = digits.match(Q(it->second)).hasMatch() ? std::stoll(it->second) : LLONG_MIN;
        if (value < INT_MIN || value > INT_MAX) {
            why = QStringLiteral("%1 값이 숫자가 아닙니다: %2").arg(QLatin1String(name), Q(it->second));
            return std::nullopt;
        }
        values.push_back(static_cast<int>(value));
    }
    return values;
}

// Only the named fields besides "p_process".
bool OnlyFields(const Fields& fields, const std::vector<const char*>& names, QString& why) {
    // p_process is always allowed. Since the map is sorted, the first unknown name in alphabetical
    // order is the one reported.
    for (const auto& [name, value] : fields) {
        if (name != "p_process" &&
            std::none_of(names.begin(), names.end(), [&name = name](const char* n) { return name == n; })) {
            why = QStringLiteral("알 수 없는 항목입니다: %1").arg(Q(name));
            return false;
        }
    }
    return true;
}

void LectureCategList(const Fields& fields, httplib::Response& res) {
    // All four levels are required, and a 0 marks an unfilled level.
    const std::vector<const char*> names{"cl1", "cl2", "cl3", "cl4"};
    QString why;
    const std::optional<std::vector<int>> cl = Integers(fields, names, why);
    if (!cl || !OnlyFields(fields, names, why)) {
        return ReplyFail(res, why);
    }
    // The parent: its levels filled from the left, each within its parent.
    std::array<int, 4> node{};
    int depth = 0;
    // Walks the nonzero prefix, checking each number against the child count of the node built so
    // far. An out-of-range level sets depth to -1 as the refusal mark.
    while (depth < kCategoryDepth && (*cl)[static_cast<size_t>(depth)] != 0) {
        const int n = (*cl)[static_cast<size_t>(depth)];
        if (n < 1 || n > CategoryChildCount(node, depth)) {
            depth = -1;
            break;
        }
        node[static_cast<size_t>(depth)] = n;
        ++depth;
    }
    // Any nonzero level after the first zero is refused, so 1,0,2,0 fails while 1,2,0,0 passes.
    for (int rest = std::max(depth, 0); depth >= 0 && rest < kCategoryDepth; ++rest) {
        if ((*cl)[static_cast<size_t>(rest)] != 0) {
            depth = -1;
        }
    }
    if (depth < 0) {
        return ReplyFail(res, QStringLiteral("없는 분류입니다: %1, %2, %3, %4")
                                  .arg((*cl)[0])
                                  .arg((*cl)[1])
                                  .arg((*cl)[2])
                                  .arg((*cl)[3]));
    }
    QJsonArray children;
    // Example: cl 2,1,0,0 gives depth 2 and 2 + (2+2) % 3 = 3 children, 2,1,1,0 through 2,1,3,0.
    // With all four levels set the depth is 4, and the reply is an empty array.
    for (int n = 1; n <= CategoryChildCount(node, depth); ++n) {
        std::array<int, 4> child = node;
        child[static_cast<size_t>(depth)] = n;
        children.append(QJsonObject{{"cl1", child[0]},
                                    {"cl2", child[1]},
                                    {"cl3", child[2]},
                                    {"cl4", child[3]},
                                    {"categ_name", CategoryName(child, depth + 1)}});
    }
    ReplyOk(res, children);
}

void PatCategList(const Fields& fields, httplib::Response& res) {
    const std::vector<const char*> names{"grade_no", "bunit_no", "munit_no"};
    QString why;
    const std::optional<std::vector<int>> keys = Integers(fields, names, why);
    if (!keys || !OnlyFields(fields, names, why)) {
        return ReplyFail(res, why);
    }
    const int grade = (*keys)[0];
    const int big = (*keys)[1];
    const int middle = (*keys)[2];
    // Accepts only a prefix of nonzero keys, each within its parent's count. 0,0,0 asks for the
    // grades. 1,0,2 is refused, because a zero big unit requires a zero middle unit.
    const bool valid = (grade == 0 && big == 0 && middle == 0) ||
                       (grade >= 1 && grade <= kGradeCount &&
                        ((big == 0 && middle == 0) ||
                         (big >= 1 && big <= BigUnitCount(grade) &&
                          (middle == 0 || (middle >= 1 && middle <= MiddleUnitCount(grade, big))))));
    if (!valid) {
        return ReplyFail(res,
                         QStringLiteral("없는 유형 분류입니다: %1, %2, %3").arg(grade).arg(big).arg(middle));
    }
    QJsonArray children;
    if (grade == 0) {
        for (int g = 1; g <= kGradeCount; ++g) {
            children.append(PatternNode(g, 0, 0, 0, QStringLiteral("중학교 %1학년").arg(g)));
        }
    } else if (big == 0) {
        for (int b = 1; b <= BigUnitCount(grade); ++b) {
            children.append(PatternNode(grade, b, 0, 0, BigUnitName(grade, b)));
        }
    } else if (middle == 0) {
        for (int m = 1; m <= MiddleUnitCount(grade, big); ++m) {
            children.append(PatternNode(grade, big, m, 0, MiddleUnitName(grade, big, m)));
        }
    } else {
        // Only the last level yields pattern nodes, and these are the only ones with a nonzero
        // pat_no.
        for (int p = 1; p <= PatternCount(grade, big, middle); ++p) {
            children.append(PatternNode(grade, big, middle, p, PatternName(p)));
        }
    }
    ReplyOk(res, children);
}

// The members of "lecture_info" and what each may hold.
struct Member {
    // min and max apply only to Int members. The other kinds leave them at 0 and are checked as
    // strings.
    enum Kind { Int, Text, Name, Answer, Option, Explain };
    const char* name;
    Kind kind;
    qint64 min = 0;
    qint64 max = 0;
};

// The complete member set. Any other key is refused, and every listed key must be present. useterm
// can only be 1.
const Member kLectureMembers[] = {
    {"lecture_key", Member::Int, 1, INT_MAX},
    {"lecture_name", Member::Name},
    {"play_seconds", Member::Int, 1, INT_MAX},
    {"answer", Member::Answer},
    {"answer_type", Member::Int, 1, 3},
    {"cl1", Member::Int, 0, INT_MAX},
    {"cl2", Member::Int, 0, INT_MAX},
    {"cl3", Member::Int, 0, INT_MAX},
    {"cl4", Member::Int, 0, INT_MAX},
    {"difficulty", Member::Int, 1, 4},
    {"activity_id", Member::Int, 1324, 1327},
    {"grade_no", Member::Int, 0, INT_MAX},
    {"subject_no", Member::Int, 0, INT_MAX},
    {"useterm", Member::Int, 1, 1},
    {"book_no", Member::Int, 0, INT_MAX},
    {"bunit_no", Member::Int, 0, INT_MAX},
    {"munit_no", Member::Int, 0, INT_MAX},
    {"lunit_no", Member::Int, 0, INT_MAX},
    {"pat_no", Member::Int, 0, INT_MAX},
    {"explain_lecture", Member::Explain},
    {"obj_option", Member::Option},
    {"sbj_option", Member::Option},
    {"des_option", Member::Option},
    {"obj_answer", Member::Text},
    {"sbj_answer", Member::Text},
    {"examtext_key", Member::Int, 0, INT_MAX},
};

// The reason the lecture description is refused; empty when it is taken.
QString CheckLectureInfo(const QJsonObject& info) {
    // Unknown keys are refused before any missing one is reported, so an object with both faults
    // gets the unknown-key reason.
    for (auto it = info.begin(); it != info.end(); ++it) {
        const bool known = std::any_of(std::begin(kLectureMembers), std::end(kLectureMembers),
                                       [&](const Member& m) { return it.key() == QLatin1String(m.name); });
        if (!known) {
            return QStringLiteral("lecture_info에 알 수 없는 항목이 있습니다: %1").arg(it.key());
        }
    }
    for (const Member& m : kLectureMembers) {
        const QString name = QLatin1String(m.name);
        if (!info.contains(name)) {
            return QStringLiteral("lecture_info에 필수 항목이 없습니다: %1").arg(name);
        }
        const QJsonValue value = info.value(name);
        if (m.kind == Member::Int) {
            // An Int must be a JSON number with no fraction, inside min..max, so 2.5 and "3" are
            // both refused. The bad value is shown as a one-element array because QJsonDocument
            // serializes only arrays and objects, so "3" appears as ["3"].
            const double d = value.toDouble();
            if (!value.isDouble() || d != std::floor(d) || d < static_cast<double>(m.min) ||
                d > static_cast<double>(m.max)) {
                return QStringLiteral("lecture_info의 %1 값이 올바르지 않습니다: %2")
                    .arg(name,
                         QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)));
            }
            continue;
        }
        if (!value.isString()) {
            return QStringLiteral("lecture_info의 %1 값이 문자열이 아닙니다.").arg(name);
        }
        const QString text = value.toString();
        const QString field = QStringLiteral("lecture_info의 %1").arg(name);
        // An answer's length is that of its text, after the "1|_|" of its kind.
        const QString why = m.kind == Member::Name     ? CheckPeerName(field, text)
                            : m.kind == Member::Answer ? CheckPeerText(field, text.mid(4))
                                                       : CheckPeerText(field, text);
        if (!why.isEmpty()) {
            return why;
        }
        static const QStringList kOptions{QStringLiteral("D"), QStringLiteral("Y"), QStringLiteral("N")};
        static const QStringList kExplain{QStringLiteral("NONE"), QStringLiteral("ACTIVE"),
                                          QStringLiteral("INACTIVE")};
        // An answer starts with a kind digit from 1 to 3 followed by "|_|", and that digit must
        // equal answer_type. For example, "2|_|x" needs answer_type 2.
        static const QRegularExpression kAnswer(QStringLiteral("^([1-3])\\|_\\|"));
        bool ok = true;
        switch (m.kind) {
        case Member::Answer: {
            const QRegularExpressionMatch match = kAnswer.match(text);
            ok = match.hasMatch() &&
                 match.captured(1).toInt() == info.value(QStringLiteral("answer_type")).toInt();
            break;
        }
        case Member::Option:
            // The match is exact and case-sensitive, so "y" is refused.
            ok = kOptions.contains(text);
            break;
        case Member::Explain:
            ok = kExplain.contains(text);
            break;
        default:
            break;
        }
        if (!ok) {
            return QStringLiteral("lecture_info의 %1 값이 올바르지 않습니다: %2").arg(name, text);
        }
    }
    return {};
}

} // namespace

// The name "pelcra" also names the database file, pelcra.db.
PelcraPeer::PelcraPeer(PeerOptions options) : PeerServer(std::move(options), "pelcra") {}

PelcraPeer::~PelcraPeer() {
    // Stops here as well as in the base destructor. The route handlers capture this and use
    // m_requests, so they must be stopped before PelcraPeer's own members are destroyed.
    Stop();
}

std::vector<std::string> PelcraPeer::Migrations() const {
    // The sequence starts at 50000, so the first passage gets key 50001. examtext_key is unique,
    // so each content passage gets exactly one key.
    return {R"sql(
    CREATE TABLE lectures (
        lecture_key     INTEGER PRIMARY KEY,
        lecture_info    TEXT NOT NULL,
        examtext_key    INTEGER NOT NULL DEFAULT 0,
        update_datetime TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
    );
    -- the Pelcra key of each content passage, handed out from 50001 on
    CREATE TABLE passages (
        pelcra_key   INTEGER PRIMARY KEY AUTOINCREMENT,
        examtext_key INTEGER NOT NULL UNIQUE
    );
    INSERT INTO sqlite_sequence (name, seq) VALUES ('passages', 50000);
    )sql"};
}

void PelcraPeer::RegisterRoutes(httplib::Server& server) {
    RegisterListing(server, kListingPath, "Pelcra stand-in: registered lectures",
                    {"lecture_key", "examtext_key", "lecture_info"}, [this] {
                        ListingRows rows;
                        for (const Lecture& lecture : Lectures()) {
                            rows.push_back({std::to_string(lecture.lecture_key),
                                            std::to_string(lecture.examtext_key), lecture.lecture_info});
                        }
                        return rows;
                    });
    RegisterPost(server, kServletPath,
                 [this](const httplib::Request& req, const std::string& body, httplib::Response& res) {
                     Serve(req, body, res);
                 });
}

void PelcraPeer::Serve(const httplib::Request& req, const std::string& body, httplib::Response& res) {
    const std::multimap<std::string, std::string> form = ParseFormText(body);
    Fields fields;
    std::string repeated;
    for (const auto& [name, value] : form) {
        // The first value of a repeated name is kept, and the last repeated name is remembered.
        // The refusal waits until after the faults, so a fault set for the process still applies
        // to such a request.
        if (!fields.emplace(name, value).second) {
            repeated = name;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        // Fields are recorded before any check, so refused requests are kept too.
        if (recording()) {
            m_requests.push_back(fields);
        }
    }
    // A missing p_process is looked up as the empty key.
    const std::string process = fields.count("p_process") ? fields.at("p_process") : std::string();
    const PeerFault fault = FaultOf(process);
    // FailReply is answered here because ApplyFault leaves it to the service.
    if (fault == PeerFault::FailReply) {
        return ReplyFail(res, QStringLiteral("요청을 처리하지 못했습니다."));
    }
    if (ApplyFault(fault, res)) {
        return;
    }

    // Only the prefix is compared, so a type with a suffix such as "; charset=utf-8" is accepted.
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0) {
        return ReplyFail(res, QStringLiteral("폼 요청이 아닙니다."));
    }
    if (!repeated.empty()) {
        return ReplyFail(res, QStringLiteral("같은 항목이 두 번 왔습니다: %1").arg(Q(repeated)));
    }
    for (const auto& [name, value] : fields) {
        // Invalid UTF-8 bytes become replacement characters in the round trip, so the text no
        // longer equals the input.
        if (QString::fromUtf8(value).toUtf8().toStdString() != value) {
            return ReplyFail(res, QStringLiteral("%1 값이 UTF-8이 아닙니다.").arg(Q(name)));
        }
    }
    if (process == "getLectureCategList") {
        return LectureCategList(fields, res);
    }
    if (process == "getPatCategList") {
        return PatCategList(fields, res);
    }
    if (process != "insertLecture") {
        return ReplyFail(res, process.empty()
                                  ? QStringLiteral("p_process가 없습니다.")
                                  : QStringLiteral("알 수 없는 p_process입니다: %1").arg(Q(process)));
    }

    QString why;
    // insertLecture takes lecture_info and nothing else besides p_process.
    if (!OnlyFields(fields, {"lecture_info"}, why)) {
        return ReplyFail(res, why);
    }
    const auto infoField = fields.find("lecture_info");
    if (infoField == fields.end()) {
        return ReplyFail(res, QStringLiteral("필수 항목이 없습니다: lecture_info"));
    }
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(infoField->second), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return ReplyFail(res, QStringLiteral("lecture_info가 JSON 객체가 아닙니다."));
    }
    const QJsonObject info = document.object();
    why = CheckLectureInfo(info);
    if (!why.isEmpty()) {
        return ReplyFail(res, why);
    }
    // Both values passed the whole-number range checks above, so they convert exactly.
    const qint64 lectureKey = info.value(QStringLiteral("lecture_key")).toInteger();
    const qint64 passage = info.value(QStringLiteral("examtext_key")).toInteger();
    qint64 pelcraKey = 0;
    // A passage key of 0 means no passage, and the lecture then stores 0. A known passage reuses
    // its key: passage 7 gets 50001, passage 9 gets 50002, and passage 7 again gets 50001. REPLACE
    // overwrites a lecture with the same lecture_key, and the row's timestamp is set anew.
    db().Transaction([&] {
        if (passage > 0) {
            auto rows =
                db().Query("SELECT pelcra_key FROM passages WHERE examtext_key = ?", {std::int64_t{passage}});
            if (rows.empty()) {
                db().Exec("INSERT INTO passages (examtext_key) VALUES (?)", {std::int64_t{passage}});
                pelcraKey = db().LastInsertId();
            } else {
                pelcraKey = AsInt(rows[0][0]);
            }
        }
        db().Exec(
            "INSERT OR REPLACE INTO lectures (lecture_key, lecture_info, examtext_key) VALUES (?, ?, ?)",
            {std::int64_t{lectureKey}, infoField->second, std::int64_t{pelcraKey}});
    });
    QJsonObject reply{{"code", "OK"}};
    // With BadValue the lecture is still stored, but the reply leaves out examtext_key. Otherwise
    // the key is always sent, and it is 0 when there is no passage.
    if (fault != PeerFault::BadValue) {
        reply.insert("examtext_key", pelcraKey);
    }
    res.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json; charset=utf-8");
}

std::vector<PelcraPeer::Lecture> PelcraPeer::Lectures() const {
    std::vector<Lecture> lectures;
    for (const Row& row :
         db().Query("SELECT lecture_key, lecture_info, examtext_key FROM lectures ORDER BY lecture_key")) {
        lectures.push_back(
            {static_cast<int>(AsInt(row[0])), AsText(row[1]), static_cast<int>(AsInt(row[2]))});
    }
    return lectures;
}

void PelcraPeer::DropRecords() {
    // Called with m_mutex already held by RecordRequests.
    m_requests.clear();
}

std::vector<std::map<std::string, std::string>> PelcraPeer::Requests() const {
    // Returns a copy taken under the lock, so the caller can read it while requests keep arriving.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

} // namespace devserver

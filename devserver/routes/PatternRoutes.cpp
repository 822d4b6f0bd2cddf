// Patterns of the unit tree: the list of a unit, creating, editing and
// deleting (status "deleted"), choosing the leader link exams, and moving
// patterns to another unit.

#include "Content.h"
#include "LinkExams.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "routes/Routes.h"

#include <QJsonArray>

namespace devserver {

namespace {

// Counted in Unicode code points by CheckName (toUcs4), so a character outside the Basic
// Multilingual Plane counts as one, not two.
constexpr int kMaxNameLength = 100;
// Counted in UTF-16 units by EditPat's status.size(), unlike the name limit, which counts code
// points.
constexpr int kMaxStatusLength = 20;
// Indexed by difficulty: slot d (0 to 3) of MatchLeaders' leaders array is written to the column
// at index d here. The order must match the pD1 to pD4 parameters.
const char* const kLeaderColumns[] = {"d1_linkexam_key", "d2_linkexam_key", "d3_linkexam_key", "d4_linkexam_key"};

// Every pattern query selects these twelve columns in this order. PatternObject names the row
// cells by position, so a column added here needs its name at the same place in kNames.
constexpr char kPatternColumns[] =
    "pat_key, pat_name, status, pat_type, d1_linkexam_key, d2_linkexam_key, d3_linkexam_key, d4_linkexam_key, "
    "block_order, munit_key, sunit_key, punit_key";

// Turns one pattern row into a JSON object. Cells holding a 64-bit integer become JSON numbers,
// and any other cell is written as text through AsText.
QJsonObject PatternObject(const Row& r) {
    static const char* const kNames[] = {"pat_key",         "pat_name",        "status",          "pat_type",
                                         "d1_linkexam_key", "d2_linkexam_key", "d3_linkexam_key", "d4_linkexam_key",
                                         "block_order",     "munit_key",       "sunit_key",       "punit_key"};
    QJsonObject object;
    // Stops at the shorter of the name list and the row, so a shorter row gives an object with
    // only its leading fields.
    for (size_t i = 0; i < std::size(kNames) && i < r.size(); ++i) {
        if (std::holds_alternative<std::int64_t>(r[i])) {
            object.insert(QLatin1String(kNames[i]), static_cast<qint64>(std::get<std::int64_t>(r[i])));
        } else {
            object.insert(QLatin1String(kNames[i]), QString::fromStdString(AsText(r[i])));
        }
    }
    return object;
}

// Reads one pattern back for a reply. at(0) throws std::out_of_range when no row has the key, so
// callers look the pattern up first, as MatchLeaders does with FindPattern.
QJsonObject PatternOf(Database& db, qint64 key) {
    return PatternObject(
        db.Query(std::string("SELECT ") + kPatternColumns + " FROM patterns WHERE pat_key = ?", {std::int64_t{key}})
            .at(0));
}

// Returns the first problem as a message for the reply, or an empty string when the name may be
// stored. The checks run on the trimmed text, which is what CreatePat and EditPat store.
QString CheckName(const QString& name) {
    const QString stored = name.trimmed();
    if (stored.isEmpty()) {
        return QStringLiteral("유형명을 입력하세요.");
    }
    if (stored.toUcs4().size() > kMaxNameLength) {
        return QStringLiteral("유형명은 %1자까지 쓸 수 있습니다.").arg(kMaxNameLength);
    }
    if (HasControlCharacters(stored)) {
        return QStringLiteral("유형명에 쓸 수 없는 문자(제어 문자나 보이지 않는 서식 문자)가 있습니다.");
    }
    return {};
}

// Compared exactly, without trimming, so " base" or "Base" is refused.
QString CheckType(const QString& type) {
    static const QStringList kTypes{QStringLiteral("base"), QStringLiteral("app"), QStringLiteral("adv"),
                                    QStringLiteral("other")};
    return kTypes.contains(type) ? QString() : QStringLiteral("유형타입이 올바르지 않습니다: %1").arg(type);
}

struct Unit {
    qint32 munit = 0;
    qint32 sunit = 0;
    qint32 punit = 0;
};

// Reads the three unit keys under the given parameter names. A missing or bad key is left for the
// caller's Refused check, which must run before the Unit is used.
Unit RequireUnit(RequestParams& p, const char* munit, const char* sunit, const char* punit) {
    return Unit{p.requireInt(munit), p.requireInt(sunit), p.requireInt(punit)};
}

// Empty when patterns may live in the unit. A munit of 0 or below is refused before the lookup;
// otherwise IsPatternUnit decides.
QString UnitProblem(Database& db, const Unit& u) {
    if (u.munit <= 0) {
        return QStringLiteral("대단원 에는 유형을 추가할수 없습니다.");
    }
    if (!IsPatternUnit(db, u.munit, u.sunit, u.punit)) {
        return QStringLiteral("없는 단원입니다: %1 / %2 / %3").arg(u.munit).arg(u.sunit).arg(u.punit);
    }
    return {};
}

// The patterns of a unit that are not deleted. A major unit holds none.
void GetPatList(Database& db, RequestParams& p, httplib::Response& res) {
    const Unit u = RequireUnit(p, "pMunitKey", "pSunitKey", "pPunitKey");
    if (Refused(p, res)) {
        return;
    }
    // A munit of 0 answers with an empty list before any unit lookup, so only a negative munit
    // reaches UnitProblem's first refusal here.
    if (u.munit == 0) {
        ReplyOk(res, QJsonArray());
        return;
    }
    const QString problem = UnitProblem(db, u);
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    QJsonArray patterns;
    // Ordered by block_order, with pat_key breaking ties, so patterns with equal orders still come
    // back in a fixed sequence.
    for (const Row& r : db.Query(std::string("SELECT ") + kPatternColumns +
                                     " FROM patterns WHERE munit_key = ? AND sunit_key = ? AND punit_key = ? AND "
                                     "status <> 'deleted' ORDER BY block_order, pat_key",
                                 {std::int64_t{u.munit}, std::int64_t{u.sunit}, std::int64_t{u.punit}})) {
        patterns.append(PatternObject(r));
    }
    ReplyOk(res, patterns);
}

void CreatePat(Database& db, RequestParams& p, httplib::Response& res) {
    const QString name = p.requireText("pPatName");
    const Unit u = RequireUnit(p, "pMunitKey", "pSunitKey", "pPunitKey");
    const QString type = p.requireText("pPatType");
    if (Refused(p, res)) {
        return;
    }
    // Name first, then type: only the first problem is reported.
    QString problem = CheckName(name);
    if (problem.isEmpty()) {
        problem = CheckType(type);
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    // The unit is checked inside Change, right before the insert. An early return with why set
    // skips the insert.
    Change(db, res, [&](QString& why, QJsonValue& value) {
        why = UnitProblem(db, u);
        if (!why.isEmpty()) {
            return;
        }
        // The new pattern goes after the unit's last one: block_order is the unit's largest order
        // plus one. Deleted patterns count too, since the subquery ignores status. Orders 1, 2 and
        // 5 give 6, and an empty unit gives COALESCE(NULL, 0) + 1 = 1. The unit keys are bound
        // twice, once for the subquery and once for the row.
        db.Exec("INSERT INTO patterns (pat_name, status, pat_type, block_order, munit_key, sunit_key, punit_key, "
                "create_datetime) VALUES (?, 'active', ?, (SELECT COALESCE(MAX(block_order), 0) + 1 FROM patterns "
                "WHERE munit_key = ? AND sunit_key = ? AND punit_key = ?), ?, ?, ?, ?)",
                {name.trimmed().toStdString(), type.toStdString(), std::int64_t{u.munit}, std::int64_t{u.sunit},
                 std::int64_t{u.punit}, std::int64_t{u.munit}, std::int64_t{u.sunit}, std::int64_t{u.punit},
                 NowText()});
        value = QJsonObject{{"patKey", static_cast<qint64>(db.LastInsertId())}};
    });
}

// Name, type, status and order at once. The status "deleted" takes the
// pattern off its unit's list; its link exams stay where they are.
void EditPat(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 key = p.requireInt("pPatKey");
    const QString name = p.requireText("pPatName");
    const QString type = p.requireText("pPatType");
    const QString status = p.requireText("pStatus").trimmed();
    const qint32 order = p.requireInt("pBlockOrder");
    if (Refused(p, res)) {
        return;
    }
    QString problem = CheckName(name);
    if (problem.isEmpty()) {
        problem = CheckType(type);
    }
    // Status is free text: any trimmed value of 1 to 20 UTF-16 units without control characters is
    // taken, not only "active" or "deleted".
    if (problem.isEmpty() && (status.isEmpty() || status.size() > kMaxStatusLength || HasControlCharacters(status))) {
        problem = QStringLiteral("유형 상태가 올바르지 않습니다: %1").arg(status);
    }
    // 0 is allowed, and equal orders are not refused; the list then falls back to pat_key.
    if (problem.isEmpty() && order < 0) {
        problem = QStringLiteral("순서는 0 이상의 정수로 입력하세요: %1").arg(order);
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    // The pattern's existence is checked inside Change; FindPattern fills why when it fails.
    Change(db, res, [&](QString& why, QJsonValue&) {
        if (!FindPattern(db, key, why)) {
            return;
        }
        // Unit keys are untouched here; moving a pattern goes through MovePatCateg.
        db.Exec("UPDATE patterns SET pat_name = ?, pat_type = ?, status = ?, block_order = ? WHERE pat_key = ?",
                {name.trimmed().toStdString(), type.toStdString(), status.toStdString(), std::int64_t{order},
                 std::int64_t{key}});
    });
}

// The four leaders at once; 0 for none. A leader is a link exam of the
// pattern with the difficulty it stands for.
void MatchLeaders(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 key = p.requireInt("pPatKey");
    const qint32 leaders[] = {p.requireInt("pD1LinkExamKey"), p.requireInt("pD2LinkExamKey"),
                              p.requireInt("pD3LinkExamKey"), p.requireInt("pD4LinkExamKey")};
    if (Refused(p, res)) {
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue& value) {
        if (!FindPattern(db, key, why)) {
            return;
        }
        // All four leaders are checked before any column is written, so one bad leader, say in
        // slot d4, leaves all four columns as they were.
        for (int d = 0; d < 4; ++d) {
            const qint32 leader = leaders[d];
            if (leader == 0) {
                continue;
            }
            // A negative key is not looked up. It yields an empty result and so gets the same "no
            // such link exam" refusal as an unknown key.
            const auto found = leader > 0 ? db.Query("SELECT pat_key, difficulty FROM link_exams WHERE linkexam_key = ?",
                                                     {std::int64_t{leader}})
                                          : std::vector<Row>{};
            if (found.empty()) {
                why = QStringLiteral("없는 링크문항입니다: %1").arg(leader);
                return;
            }
            if (AsInt(found[0][0]) != key) {
                why = QStringLiteral("링크문항 %1은(는) 이 유형의 문항이 아닙니다.").arg(leader);
                return;
            }
            // The slot fixes the difficulty text: slot index 2 needs a link exam whose difficulty
            // is "d3".
            if (AsText(found[0][1]) != "d" + std::to_string(d + 1)) {
                why = QStringLiteral("링크문항 %1의 난이도는 d%2가 아닙니다.").arg(leader).arg(d + 1);
                return;
            }
        }
        // Every slot is written, zeros included, so a 0 clears a leader that was set before.
        for (int d = 0; d < 4; ++d) {
            db.Exec(std::string("UPDATE patterns SET ") + kLeaderColumns[d] + " = ? WHERE pat_key = ?",
                    {std::int64_t{leaders[d]}, std::int64_t{key}});
        }
        // The reply carries the pattern as stored after the writes.
        value = PatternOf(db, key);
    });
}

// Patterns into another unit, after the patterns already there.
void MovePatCateg(Database& db, RequestParams& p, httplib::Response& res) {
    // Unlike the other routes here, these parameter names are the column names.
    const Unit u = RequireUnit(p, "munit_key", "sunit_key", "punit_key");
    if (Refused(p, res)) {
        return;
    }
    QString problem;
    // The key list comes from the JSON body and is read after Refused. On failure, ReadKeyList
    // leaves its message in problem.
    const std::optional<std::vector<qint32>> keys = ReadKeyList(p.json(), "pat_list", "pat_key", &problem);
    if (!keys) {
        ReplyFail(res, problem);
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue&) {
        why = UnitProblem(db, u);
        if (!why.isEmpty()) {
            return;
        }
        // Every pattern is checked before any is moved, so one unknown key moves none.
        for (const qint32 key : *keys) {
            if (!FindPattern(db, key, why)) {
                return;
            }
        }
        // Each update computes its order after the previous one has run, so patterns keep list
        // order. Moving two patterns into a unit whose top order is 4 gives them 5 and 6. The NOT
        // clause skips a pattern already in the target unit, which keeps its order, so a key
        // listed twice is moved only once.
        for (const qint32 key : *keys) {
            db.Exec("UPDATE patterns SET munit_key = ?, sunit_key = ?, punit_key = ?, block_order = (SELECT "
                    "COALESCE(MAX(o.block_order), 0) + 1 FROM patterns o WHERE o.munit_key = ? AND o.sunit_key = ? "
                    "AND o.punit_key = ?) WHERE pat_key = ? AND NOT (munit_key = ? AND sunit_key = ? AND "
                    "punit_key = ?)",
                    {std::int64_t{u.munit}, std::int64_t{u.sunit}, std::int64_t{u.punit}, std::int64_t{u.munit},
                     std::int64_t{u.sunit}, std::int64_t{u.punit}, std::int64_t{key}, std::int64_t{u.munit},
                     std::int64_t{u.sunit}, std::int64_t{u.punit}});
        }
    });
}

} // namespace

void RegisterPatternRoutes(httplib::Server& server, ServerContext& context) {
    Database& db = context.db;
    const std::string base = std::string(kApiRoot) + "/contents_manage/pat_manage/pat_manage/";
    // Binds each file name under base to one handler with the shared signature.
    const std::pair<const char*, void (*)(Database&, RequestParams&, httplib::Response&)> routes[] = {
        {"getPatList.json", GetPatList},
        {"createPat.json", CreatePat},
        {"editPat.json", EditPat},
        {"patMatchLeaderLinkExam.json", MatchLeaders},
        {"movePatCateg.json", MovePatCateg},
    };
    for (const auto& [name, handler] : routes) {
        // handler is copied in through an init-capture because lambdas cannot capture structured
        // bindings before C++20. db is captured by reference, so context.db must outlive the
        // server.
        RegisterPost(server, base + name,
                     [&db, handler = handler](const httplib::Request& req, const std::string& body,
                                              httplib::Response& res) {
                         // A fresh RequestParams per request carries that request's parameters and
                         // body to the handler.
                         RequestParams params(req, body);
                         handler(db, params, res);
                     });
    }
}

} // namespace devserver

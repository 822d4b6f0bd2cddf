// Concepts: the list of a folder of the exam tree, moving concepts to
// another folder, new concepts made from the editor's local ones and the
// changed files of server concepts (uploads), and the links of concepts to
// the units of the unit tree.

#include "Concepts.h"
#include "Content.h"
#include "LinkExams.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "Seed.h"
#include "routes/Routes.h"
#include "routes/Uploads.h"

#include <QDir>
#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace devserver {

namespace {

// As for exam names.
constexpr int kMaxConceptNameLength = 200;

QJsonArray ConceptArray(const std::vector<Row>& rows) {
    QJsonArray concepts;
    for (const Row& row : rows) {
        concepts.append(ConceptObject(row));
    }
    return concepts;
}

bool ConceptExists(Database& db, qint64 key) {
    return !db.Query("SELECT 1 FROM concepts WHERE concept_key = ?", {std::int64_t{key}}).empty();
}

// ---- the concept screen ----------------------------------------------------------------

// The concepts filed under a folder (not its subfolders), in their order.
void GetConceptList(Database& db, RequestParams& p, httplib::Response& res) {
    const std::optional<qint32> folder =
        RequireExamFolder(db, p, res, QStringLiteral("개념이 들어 있는 폴더가 아닙니다: %1"));
    if (!folder) {
        return;
    }
    ReplyOk(res, ConceptArray(db.Query(std::string(kConceptSelect) +
                                           " WHERE c.cl_key = ? ORDER BY c.block_order, c.concept_key",
                                       {std::int64_t{*folder}})));
}

// Concepts into another folder, after the concepts already there, in the
// order sent; one that is no concept refuses the whole request.
void MoveConceptCateg(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 folder = p.requireInt("clKey");
    if (Refused(p, res)) {
        return;
    }
    QString problem;
    const std::optional<std::vector<qint32>> keys =
        ReadKeyList(p.json(), "conceptArray", "concept_key", &problem);
    if (!keys) {
        ReplyFail(res, problem);
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue&) {
        if (!IsExamFolder(db, folder)) {
            why = QStringLiteral("옮길 폴더를 찾을 수 없습니다: %1").arg(folder);
            return;
        }
        for (const qint32 key : *keys) {
            if (!ConceptExists(db, key)) {
                why = QStringLiteral("없는 개념입니다: %1").arg(key);
                return;
            }
        }
        for (const qint32 key : *keys) {
            db.Exec("UPDATE concepts SET cl_key = ?, block_order = (SELECT COALESCE(MAX(o.block_order), 0) "
                    "+ 1 FROM concepts o WHERE o.cl_key = ?) WHERE concept_key = ? AND cl_key <> ?",
                    {std::int64_t{folder}, std::int64_t{folder}, std::int64_t{key}, std::int64_t{folder}});
        }
    });
}

// ---- uploads -------------------------------------------------------------------------------

// The concept's name from its description: not empty, not too long, no
// control characters.
QString CheckedName(const QJsonObject& description, const QString& fallback, QString& problem) {
    const QString name = TextMember(description, "concept_name", fallback, problem).trimmed();
    if (problem.isEmpty() && name.isEmpty()) {
        problem = QStringLiteral("개념 이름이 없습니다.");
    } else if (problem.isEmpty() && name.size() > kMaxConceptNameLength) {
        problem = QStringLiteral("개념 이름은 %1자까지 쓸 수 있습니다.").arg(kMaxConceptNameLength);
    }
    return name;
}

// The number of pages from the description, or fallback when it has none.
qint64 CheckedPages(const QJsonObject& description, qint64 fallback, QString& problem) {
    const qint64 pages = IntMember(description, "image_cnt", problem).value_or(fallback);
    if (problem.isEmpty() && (pages < 0 || pages > kMaxConceptPages)) {
        problem = QStringLiteral("페이지 수가 올바르지 않습니다: %1").arg(pages);
    }
    return pages;
}

// The highest page of the uploaded pictures.
qint64 HighestPage(const std::vector<NamedFile>& files) {
    int highest = 0;
    for (const NamedFile& file : files) {
        highest = std::max(highest, ConceptPictureOfSuffix(file.suffix).value_or(0));
    }
    return highest;
}

// Page pictures of pages the concept no longer has.
void RemovePagesBeyond(const ServerContext& context, qint64 key, qint64 pages) {
    const QDir folder(QString::fromStdString(context.filesDir + "/websvr/contents/common/" +
                                             ContentFolder(key, "concept")));
    const QString prefix = QString::number(key) + QLatin1Char('-');
    for (const QString& name : folder.entryList({prefix + QStringLiteral("*-concept*.png")}, QDir::Files)) {
        const std::optional<int> page = ConceptPictureOfSuffix(name.mid(prefix.size()));
        if (page && *page > pages) {
            QFile::remove(folder.filePath(name));
        }
    }
}

// A local concept of the editor becomes a server concept: a new key, filed
// in the folder the description names, after the concepts there. Its files
// come named after its local number and are stored under the new key.
void CreateConcept(ServerContext& context, const UploadForm& form, httplib::Response& res) {
    const std::optional<QJsonObject> description = RequireUploadDescription(form, "pConceptInfo", res);
    if (!description) {
        return;
    }
    Database& db = context.db;
    QString problem;
    const qint64 folder = IntMember(*description, "cl_key", problem).value_or(0);
    const std::optional<qint64> maker = IntMember(*description, "make_user_key", problem);
    const qint64 localKey = IntMember(*description, "concept_key", problem).value_or(0);
    if (problem.isEmpty() && !IsExamFolder(db, folder)) {
        problem = QStringLiteral("개념을 넣을 폴더가 아닙니다: %1").arg(folder);
    }
    if (problem.isEmpty() && (!maker || *maker <= 0)) {
        problem = QStringLiteral("make_user_key 값이 없습니다.");
    }
    const QString name = problem.isEmpty() ? CheckedName(*description, QString(), problem) : QString();
    const std::vector<NamedFile> files =
        problem.isEmpty() ? CheckFiles(form.files("pConceptFileList"), IsConceptFileSuffix, localKey, problem)
                          : std::vector<NamedFile>{};
    const qint64 pages = problem.isEmpty() ? CheckedPages(*description, HighestPage(files), problem) : 0;
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    qint64 key = 0;
    db.Transaction([&] {
        key = NextKey(db, "SELECT MAX(concept_key) FROM concepts", kDemoFirstConceptKey);
        db.Exec(
            "INSERT INTO concepts (concept_key, cl_key, concept_name, make_user_key, create_datetime, "
            "block_order, image_cnt) VALUES (?, ?, ?, ?, ?, (SELECT COALESCE(MAX(block_order), 0) + 1 FROM "
            "concepts WHERE cl_key = ?), ?)",
            {std::int64_t{key}, std::int64_t{folder}, name.toStdString(), std::int64_t{*maker}, NowText(),
             std::int64_t{folder}, std::int64_t{pages}});
        StoreFiles(context, key, "concept", files);
    });
    ReplyOk(res, QJsonObject{{"concept_key", key}});
}

// The files of a server concept after the editor saved it; the description
// gives its key (else its files do), its name and its number of pages.
// Where it is filed stays as it is.
void EditConceptFile(ServerContext& context, const UploadForm& form, httplib::Response& res) {
    const std::optional<QJsonObject> description = RequireUploadDescription(form, "pConceptInfo", res);
    if (!description) {
        return;
    }
    Database& db = context.db;
    QString problem;
    const qint64 key =
        IntMember(*description, "concept_key", problem).value_or(KeyOfFiles(form.files("pConceptFileList")));
    const std::optional<QJsonObject> current = problem.isEmpty() ? FindConcept(db, key) : std::nullopt;
    if (problem.isEmpty() && !current) {
        problem = QStringLiteral("없는 개념입니다: %1").arg(key);
    }
    const QString name =
        problem.isEmpty()
            ? CheckedName(*description, current->value(QLatin1String("concept_name")).toString(), problem)
            : QString();
    const std::vector<NamedFile> files =
        problem.isEmpty() ? CheckFiles(form.files("pConceptFileList"), IsConceptFileSuffix, key, problem)
                          : std::vector<NamedFile>{};
    const qint64 pages = problem.isEmpty()
                             ? CheckedPages(*description,
                                            std::max(current->value(QLatin1String("image_cnt")).toInteger(),
                                                     HighestPage(files)),
                                            problem)
                             : 0;
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    db.Transaction([&] {
        db.Exec("UPDATE concepts SET concept_name = ?, image_cnt = ? WHERE concept_key = ?",
                {name.toStdString(), std::int64_t{pages}, std::int64_t{key}});
        StoreFiles(context, key, "concept", files);
    });
    RemovePagesBeyond(context, key, pages);
    ReplyOk(res, QJsonObject{{"concept_key", key}});
}

// ---- the matching screen -------------------------------------------------------------------

struct Unit {
    qint32 munit = 0;
    qint32 sunit = 0;
    qint32 punit = 0;

    std::vector<Value> values() const {
        return {std::int64_t{munit}, std::int64_t{sunit}, std::int64_t{punit}};
    }
};

Unit RequireUnit(RequestParams& p, const char* munit, const char* sunit, const char* punit) {
    return Unit{p.requireInt(munit), p.requireInt(sunit), p.requireInt(punit)};
}

// The concepts of a concept folder that are not linked to the unit, in their
// folder's order. A unit without a key (the tree's root) has none linked.
void GetUnitMatchExceptConceptList(Database& db, RequestParams& p, httplib::Response& res) {
    const std::optional<qint32> folder =
        RequireExamFolder(db, p, res, QStringLiteral("개념이 들어 있는 폴더가 아닙니다: %1"));
    if (!folder) {
        return;
    }
    const Unit u = RequireUnit(p, "pMunitKey", "pSunitKey", "pPunitKey");
    if (Refused(p, res)) {
        return;
    }
    std::vector<Value> values{std::int64_t{*folder}};
    for (const Value& v : u.values()) {
        values.push_back(v);
    }
    ReplyOk(res,
            ConceptArray(db.Query(
                std::string(kConceptSelect) +
                    " WHERE c.cl_key = ? AND NOT EXISTS (SELECT 1 FROM unit_concepts l WHERE l.munit_key = ? "
                    "AND l.sunit_key = ? AND l.punit_key = ? AND l.concept_key = c.concept_key) "
                    "ORDER BY c.block_order, c.concept_key",
                values)));
}

// The concepts linked to the unit, in the order of their links.
void GetUnitConceptList(Database& db, RequestParams& p, httplib::Response& res) {
    const Unit u = RequireUnit(p, "pMunitKey", "pSunitKey", "pPunitKey");
    if (Refused(p, res)) {
        return;
    }
    ReplyOk(res, ConceptArray(db.Query(std::string(kConceptSelect) +
                                           " JOIN unit_concepts l ON l.concept_key = c.concept_key WHERE "
                                           "l.munit_key = ? AND l.sunit_key = ? AND l.punit_key = ? "
                                           "ORDER BY l.block_order, l.rowid",
                                       u.values())));
}

// One concept of the cart: its key and its place in the cart.
struct CartEntry {
    qint32 key = 0;
    qint64 order = 0;
};

// "concept_list": an array (perhaps empty) of objects with an integer
// "concept_key" above 0 and an integer "block_order" (the cart position; the
// array position when it is left out). nullopt with problem set otherwise.
std::optional<std::vector<CartEntry>> ReadCart(const QJsonObject& body, QString& problem) {
    const QJsonValue list = body.value(QLatin1String("concept_list"));
    if (!list.isArray()) {
        problem = list.isUndefined() ? QStringLiteral("필수 항목이 없습니다: concept_list")
                                     : QStringLiteral("목록이 아닙니다: concept_list");
        return std::nullopt;
    }
    const auto integer = [](const QJsonValue& value, qint64& out) {
        bool ok = false;
        double number = 0;
        if (value.isDouble()) {
            number = value.toDouble();
            ok = number == std::floor(number) && std::abs(number) <= INT32_MAX;
        } else if (value.isString()) {
            number = static_cast<double>(value.toString().trimmed().toLongLong(&ok));
            ok = ok && std::abs(number) <= INT32_MAX;
        }
        out = static_cast<qint64>(number);
        return ok;
    };
    std::vector<CartEntry> cart;
    const QJsonArray items = list.toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        qint64 key = 0;
        qint64 order = i;
        if (!items.at(i).isObject() || !integer(item.value(QLatin1String("concept_key")), key) || key < 1 ||
            (item.contains(QLatin1String("block_order")) &&
             !integer(item.value(QLatin1String("block_order")), order))) {
            problem = QStringLiteral("concept_list 항목의 값이 올바르지 않습니다: %1번째").arg(i + 1);
            return std::nullopt;
        }
        cart.push_back({static_cast<qint32>(key), order});
    }
    std::stable_sort(cart.begin(), cart.end(),
                     [](const CartEntry& a, const CartEntry& b) { return a.order < b.order; });
    return cart;
}

// Links the cart's concepts to a unit, in cart order after the concepts
// linked already. A concept linked already keeps its link (and its place);
// an empty cart changes nothing. A concept that is not there refuses the
// whole request.
void UnitMatchConcept(Database& db, RequestParams& p, httplib::Response& res) {
    const Unit u = RequireUnit(p, "munit_key", "sunit_key", "punit_key");
    if (Refused(p, res)) {
        return;
    }
    QString problem;
    const std::optional<std::vector<CartEntry>> cart = ReadCart(p.json(), problem);
    if (!cart) {
        ReplyFail(res, problem);
        return;
    }
    Change(db, res, [&](QString& why, QJsonValue&) {
        if (u.munit <= 0 || !IsPatternUnit(db, u.munit, u.sunit, u.punit)) {
            why = QStringLiteral("개념을 연결할 수 없는 단원입니다: %1 / %2 / %3")
                      .arg(u.munit)
                      .arg(u.sunit)
                      .arg(u.punit);
            return;
        }
        for (const CartEntry& entry : *cart) {
            if (!ConceptExists(db, entry.key)) {
                why = QStringLiteral("없는 개념입니다: %1").arg(entry.key);
                return;
            }
        }
        for (const CartEntry& entry : *cart) {
            db.Exec("INSERT OR IGNORE INTO unit_concepts (munit_key, sunit_key, punit_key, concept_key, "
                    "block_order) VALUES (?, ?, ?, ?, (SELECT COALESCE(MAX(block_order), -1) + 1 FROM "
                    "unit_concepts WHERE munit_key = ? AND sunit_key = ? AND punit_key = ?))",
                    {std::int64_t{u.munit}, std::int64_t{u.sunit}, std::int64_t{u.punit},
                     std::int64_t{entry.key}, std::int64_t{u.munit}, std::int64_t{u.sunit},
                     std::int64_t{u.punit}});
        }
    });
}

} // namespace

void RegisterConceptRoutes(httplib::Server& server, ServerContext& context) {
    Database& db = context.db;
    const auto post = [&](const std::string& path,
                          void (*handler)(Database&, RequestParams&, httplib::Response&)) {
        RegisterParamsPost(server, path, [&db, handler](RequestParams& params, httplib::Response& res) {
            handler(db, params, res);
        });
    };
    const std::string concepts = std::string(kApiRoot) + "/contents_manage/concept_manage/concept_manage/";
    const std::string units = std::string(kApiRoot) + "/contents_manage/pat_manage/pat_manage/";
    post(concepts + "getConceptList.json", GetConceptList);
    post(concepts + "moveConceptCateg.json", MoveConceptCateg);
    post(concepts + "getUnitMatchExceptConceptList.json", GetUnitMatchExceptConceptList);
    post(units + "getUnitConceptList.json", GetUnitConceptList);
    post(units + "unitMatchConcept.json", UnitMatchConcept);
    const std::pair<std::string, void (*)(ServerContext&, const UploadForm&, httplib::Response&)> uploads[] =
        {
            {concepts + "createConcept.json", CreateConcept},
            {concepts + "editConceptFile.json", EditConceptFile},
        };
    for (const auto& [path, handler] : uploads) {
        RegisterUpload(
            server, path,
            [&context, handler = handler](const httplib::Request&, const UploadForm& form,
                                          httplib::Response& res) { handler(context, form, res); });
    }
}

} // namespace devserver

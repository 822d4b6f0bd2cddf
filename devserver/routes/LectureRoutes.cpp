// Lectures: the lookup by which the cards and dialogs play a lecture.

#include "DemoLectures.h"
#include "Replies.h"
#include "routes/Routes.h"

namespace devserver {

namespace {

std::string LectureSelect() {
    return std::string("SELECT ") + kLectureColumns +
           " FROM lectures l LEFT JOIN users u ON u.user_key = l.make_user_key";
}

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
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    if (contentType != QLatin1String("exam") && contentType != QLatin1String("concept")) {
        ReplyFail(res, QStringLiteral("알 수 없는 컨텐츠 종류입니다: %1").arg(contentType));
        return;
    }
    std::vector<Row> rows;
    if (contentKey > 0) {
        const std::string matched =
            LectureSelect() +
            " JOIN lecture_matches m ON m.lecture_key = l.lecture_key WHERE m.content_type = ? AND "
            "m.content_key = ? AND m.lecture_level = ?";
        const std::vector<Value> item{contentType.toStdString(), std::int64_t{contentKey}, level.toStdString()};
        if (lectureKey > 0) {
            std::vector<Value> exact = item;
            exact.push_back(std::int64_t{lectureKey});
            rows = db.Query(matched + " AND l.lecture_key = ?", exact);
        }
        if (rows.empty()) {
            rows = db.Query(matched + " ORDER BY l.order_no, l.lecture_key LIMIT 1", item);
        }
    } else if (lectureKey > 0) {
        rows = db.Query(LectureSelect() + " WHERE l.lecture_key = ?", {std::int64_t{lectureKey}});
    }
    if (rows.empty()) {
        ReplyFail(res, QStringLiteral("강의를 찾을 수 없습니다."));
        return;
    }
    ReplyOk(res, LectureObject(rows.front()));
}

} // namespace

void RegisterLectureRoutes(httplib::Server& server, ServerContext& context) {
    const std::string lectureManage = std::string(kApiRoot) + "/contents_manage/lecture_manage/lecture_manage/";
    RegisterParamsPost(server, lectureManage + "getLectureInfo.json",
                       [&db = context.db](RequestParams& params, httplib::Response& res) {
                           GetLectureInfo(db, params, res);
                       });
}

} // namespace devserver

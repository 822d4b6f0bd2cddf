/*
 * Records a same-content group for one kind of item: it validates user_key and a key list of at
 * least two existing items. It then writes a group row and its member rows in one transaction and
 * replies with the new group_key.
 */
#include "SameGroups.h"

#include "Content.h"

namespace devserver {

void AddSameGroup(Database& db, RequestParams& p, httplib::Response& res, const SameGroupKind& kind) {
    const qint32 user = p.requireInt("user_key");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    QString problem;
    const std::optional<std::vector<qint32>> keys = ReadKeyList(p.json(), kind.listMember, kind.keyMember, &problem);
    qint64 groupKey = 0;
    if (keys && keys->size() < 2) {
        problem = kind.tooFewText;
    } else if (keys) {
        db.Transaction([&] {
            for (const qint32 key : *keys) {
                // All keys are checked before the first insert, so a missing one aborts with
                // nothing written.
                if (!kind.exists(db, key)) {
                    problem = kind.missingText.arg(key);
                    return;
                }
            }
            db.Exec(std::string("INSERT INTO ") + kind.groupTable + " (user_key, create_datetime) VALUES (?, ?)",
                    {std::int64_t{user}, NowText()});
            // Taken before the member inserts, which need it as their group_key.
            groupKey = db.LastInsertId();
            for (const qint32 key : *keys) {
                db.Exec(std::string("INSERT INTO ") + kind.memberTable + " (group_key, " + kind.memberColumn +
                            ") VALUES (?, ?)",
                        {std::int64_t{groupKey}, std::int64_t{key}});
            }
        });
    }
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res, QJsonObject{{"group_key", groupKey}});
}

} // namespace devserver

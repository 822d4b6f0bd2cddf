// Passages of the passage screen and of the preview dialog: the list of a
// folder, the search by number, same-passage groups, the exams that share a
// passage, and unlinking an exam from its passage. Moving passages into a
// folder goes through the exam tree's moveExamCateg.json (CategoryRoutes).

#include "Content.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "routes/Routes.h"

#include <QJsonArray>

namespace devserver {

namespace {

using Handler = void (*)(Database&, RequestParams&, httplib::Response&);

bool PassageExists(Database& db, qint64 key) {
    return IsPassageKey(key) &&
           !db.Query("SELECT 1 FROM passages WHERE examtext_key = ?", {std::int64_t{key}}).empty();
}

QJsonObject PassageObject(qint64 key) {
    return QJsonObject{{"examtext_key", key}};
}

void GetPassageList(Database& db, RequestParams& p, httplib::Response& res) {
    const std::optional<qint32> folder = RequireExamFolder(db, p, res, QStringLiteral("지문 폴더가 아닙니다: %1"));
    if (!folder) {
        return;
    }
    QJsonArray passages;
    for (const Row& row : db.Query("SELECT examtext_key FROM passages WHERE cl_key = ? ORDER BY examtext_key",
                                   {std::int64_t{*folder}})) {
        passages.append(PassageObject(AsInt(row[0])));
    }
    ReplyOk(res, passages);
}

// The screen removes blanks before it sends; what arrives must be digits.
void SearchPassage(Database& db, RequestParams& p, httplib::Response& res) {
    const QString typed = p.requireText("pExamKey");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    const std::optional<qint64> key = TypedKey(typed);
    if (!key) {
        ReplyFail(res, QStringLiteral("지문번호는 숫자로만 입력하세요: %1").arg(typed));
        return;
    }
    if (!IsPassageKey(*key)) {
        ReplyFail(res, QStringLiteral("지문번호가 아닙니다: %1").arg(*key));
        return;
    }
    if (!PassageExists(db, *key)) {
        ReplyFail(res, QStringLiteral("없는 지문입니다: %1").arg(*key));
        return;
    }
    ReplyOk(res, QJsonArray{PassageObject(*key)});
}

// Passages that are one and the same text. No reply reads the groups back;
// they are kept for the passages they name and go with them.
void AddSamePassages(Database& db, RequestParams& p, httplib::Response& res) {
    AddSameGroup(db, p, res,
                 {"examtext_list", "examtext_key", "same_text_groups", "same_text_group_passages", "examtext_key",
                  QStringLiteral("동일지문으로 설정할 지문을 두 개 이상 보내세요."), PassageExists,
                  QStringLiteral("없는 지문입니다: %1")});
}

// Every exam of the passage, in key order. pExamKey is 0 when a passage is
// previewed and the exam shown otherwise. The exam does not change the reply:
// the dialog finds it in the group by its key. It is only checked, so that a
// dialog showing an exam that has since lost its passage hears so instead of
// showing another exam's group.
void GetPassageExams(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 passage = p.requireInt("pExamtextKey");
    const qint32 exam = p.requireInt("pExamKey");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    if (!PassageExists(db, passage)) {
        ReplyFail(res, QStringLiteral("없는 지문입니다: %1").arg(passage));
        return;
    }
    if (exam < 0) {
        ReplyFail(res, QStringLiteral("문항번호가 올바르지 않습니다: %1").arg(exam));
        return;
    }
    if (exam > 0) {
        const std::optional<Row> shown = FindExam(db, exam);
        if (!shown) {
            ReplyFail(res, QStringLiteral("없는 문항입니다: %1").arg(exam));
            return;
        }
        if (AsInt(shown->at(1)) != passage) {
            ReplyFail(res, QStringLiteral("%1 문항은 %2 지문의 문항이 아닙니다.").arg(exam).arg(passage));
            return;
        }
    }
    QJsonArray exams;
    for (const Row& row : db.Query(std::string("SELECT ") + kExamColumns +
                                       " FROM exams WHERE examtext_key = ? ORDER BY exam_key",
                                   {std::int64_t{passage}})) {
        exams.append(ExamObject(row));
    }
    ReplyOk(res, exams);
}

// The exam keeps its place and everything else; only the link goes. The
// passage stays in its folder, with the other exams that share it.
void DisconnectPassage(Database& db, RequestParams& p, httplib::Response& res) {
    const qint32 exam = p.requireInt("pExamKey");
    if (!p.ok()) {
        ReplyFail(res, p.problem());
        return;
    }
    QString problem;
    db.Transaction([&] {
        const std::optional<Row> found = FindExam(db, exam);
        if (!found) {
            problem = QStringLiteral("없는 문항입니다: %1").arg(exam);
        } else if (AsInt(found->at(1)) <= 0) {
            problem = QStringLiteral("%1 문항에는 연결된 지문이 없습니다.").arg(exam);
        } else {
            db.Exec("UPDATE exams SET examtext_key = 0 WHERE exam_key = ?", {std::int64_t{exam}});
        }
    });
    if (!problem.isEmpty()) {
        ReplyFail(res, problem);
        return;
    }
    ReplyOk(res);
}

void Register(httplib::Server& server, Database& db, const std::string& path, Handler handler) {
    RegisterParamsPost(server, path, [&db, handler](RequestParams& params, httplib::Response& res) {
        handler(db, params, res);
    });
}

} // namespace

void RegisterPassageRoutes(httplib::Server& server, ServerContext& context) {
    const std::string examManage = std::string(kApiRoot) + "/contents_manage/exam_manage/";
    const std::pair<const char*, Handler> routes[] = {
        {"examtext_manage/getExamtextList.json", GetPassageList},
        {"examtext_manage/searchExamText.json", SearchPassage},
        {"examtext_manage/addSameExamText.json", AddSamePassages},
        {"examtext_manage/getTextGroupExamList.json", GetPassageExams},
        {"exam_manage/disconnectExamText.json", DisconnectPassage},
    };
    for (const auto& [name, handler] : routes) {
        Register(server, context.db, examManage + name, handler);
    }
}

} // namespace devserver

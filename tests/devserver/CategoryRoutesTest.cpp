/*
 * Drives the folder (category) routes of the development server through TApiCaller, for five
 * folder families that differ in paths, parameter names and body formats. Families() hides those
 * differences behind list, create, rename and remove callables, so one scenario can run unchanged
 * for every family. The tests cover the full life of a folder, refusals of bad input, refusals of
 * control characters (checked afterwards against the stored rows), listing by scope parameters,
 * the unit keys of pat folders, and the guard on exam folders that still hold content. Each test
 * builds its own TDevServerHarness, so each starts from the seeded demo folders. Within a test,
 * the families share one server and must not see each other's folders.
 */
#include "ApiCalls.h"
#include "Seed.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The base paths of the five families; each request appends its own route name to one of these.
const QString kExam = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;
const QString kLinkExam = u"/application/ruzozuvaz_member/contents_manage/linkexam_manage/linkexam_manage/"_s;
const QString kPattern = u"/application/ruzozuvaz_member/contents_manage/pat_manage/pat_manage/"_s;
const QString kExamSet = u"/application/ruzozuvaz_member/contents_manage/examset_manage/examset_manage/"_s;
const QString kStudyBook = u"/application/ruzozuvaz_member/study_contents/studybook/studybook_manage/"_s;

// Form parameters are strings, so keys are formatted before being sent.
QString Num(qint64 v) {
    return QString::number(v);
}

// Replies carry the id as a string. A missing or non-numeric id becomes 0, which the tests reject
// with their "greater than 0" checks.
qint64 Key(const QJsonObject& node) {
    return node.value("id").toString().toLongLong();
}

// The requests of one family, with the parameters its screens send.
struct Family {
    const char* name;
    // parent 0 lists the top-level folders.
    std::function<QJsonObject(TApiCaller&, qint64 parent)> list;
    // depth nullopt: the family's request has none.
    std::function<QJsonObject(TApiCaller&, qint64 parent, std::optional<int> depth, const QString& name,
                              int order)>
        create;
    std::function<QJsonObject(TApiCaller&, const QJsonObject& node, const QString& name, int order)> rename;
    // Takes the node as it was created or listed, because the pat family deletes by its unit keys
    // as well as its id.
    std::function<QJsonObject(TApiCaller&, const QJsonObject& node)> remove;
    // False only for examset, whose rename sends no order. The reorder check is then skipped.
    bool takesOrderOnRename;
    // A seeded folder that belongs to a different family. Using it as a parent, a rename target or
    // a list target must be refused.
    qint64 foreignFolder; // a demo folder of another family
};

// A node with only an id, for requests against folders the test never created. The pat remove then
// reads all three unit keys as 0, because toInteger gives 0 for a missing key.
QJsonObject NodeOf(qint64 key) {
    return QJsonObject{{"id", Num(key)}};
}

QList<Family> Families() {
    // The delete shared by the families that identify a folder by pId alone; pat builds its own.
    const auto removeById = [](const QString& base) {
        return [base](TApiCaller& api, const QJsonObject& node) {
            return api.Form(base + "deleteCategItem.json", {{"pId", node.value("id").toString()}});
        };
    };
    return {
        {"exam",
         [](TApiCaller& api, qint64 parent) {
             return api.Form(kExam + "categChildList.json", {{"pId", Num(parent)}});
         },
         [](TApiCaller& api, qint64 parent, std::optional<int> depth, const QString& name, int order) {
             // value_or(1) sends depth 1 only when a caller passes nullopt. The tests here always
             // pass a depth.
             return api.Form(kExam + "createCategItem.json", {{"pParentId", Num(parent)},
                                                              {"pDepth", Num(depth.value_or(1))},
                                                              {"pText", name},
                                                              {"pOrder", Num(order)}});
         },
         [](TApiCaller& api, const QJsonObject& node, const QString& name, int order) {
             return api.Form(kExam + "editCategItem.json",
                             {{"pId", node.value("id").toString()}, {"pText", name}, {"pOrder", Num(order)}});
         },
         removeById(kExam), true, 701},
        {"linkexam",
         [](TApiCaller& api, qint64 parent) {
             // Listing also names a solution and a stage. The stage matches the one create sends,
             // so new folders appear in this list.
             return api.Form(kLinkExam + "getHOCategChildList.json",
                             {{"pId", Num(parent)}, {"pSolutionId", "kovix"}, {"pStageId", "mid"}});
         },
         [](TApiCaller& api, qint64 parent, std::optional<int> depth, const QString& name, int) {
             return api.Form(kLinkExam + "createCategItem.json", {{"pParentId", Num(parent)},
                                                                  {"pText", name},
                                                                  {"pDepth", Num(depth.value_or(1))},
                                                                  {"pSolutionId", "kovix"},
                                                                  {"pStageId", "mid"}});
         },
         // The folder dialog's rename, which sends the order too.
         [](TApiCaller& api, const QJsonObject& node, const QString& name, int order) {
             return api.Form(kLinkExam + "editCategItem.json",
                             {{"pId", node.value("id").toString()}, {"pText", name}, {"pOrder", Num(order)}});
         },
         removeById(kLinkExam), true, 123},
        {"pat",
         [](TApiCaller& api, qint64 parent) {
             return api.Form(
                 kPattern + "categChildList.json",
                 {{"pId", Num(parent)}, {"pGradeId", "m1"}, {"pReviseId", "2022"}, {"pSemesterId", "s1"}});
         },
         [](TApiCaller& api, qint64 parent, std::optional<int>, const QString& name, int order) {
             // Pat creates with a JSON body. The parent and the order go as numbers, and the depth
             // is not sent.
             return api.Json(kPattern + "createCategItem.json", {{"grade_id", "m1"},
                                                                 {"revise_id", "2022"},
                                                                 {"semester_id", "s1"},
                                                                 {"parent_id", parent},
                                                                 {"text", name},
                                                                 {"order", order}});
         },
         [](TApiCaller& api, const QJsonObject& node, const QString& name, int order) {
             // The JSON rename wants the id as a number, so the string id is converted first.
             return api.Json(kPattern + "editCategItem.json",
                             {{"id", node.value("id").toString().toInt()}, {"text", name}, {"order", order}});
         },
         [](TApiCaller& api, const QJsonObject& node) {
             // The delete names the folder under pClKey and repeats its three unit keys from the
             // node. UnitFoldersCarryTheirUnitKeys shows that keys which do not match are refused.
             return api.Form(kPattern + "deleteCategItem.json",
                             {{"pClKey", node.value("id").toString()},
                              {"pMunitKey", Num(node.value("munit_key").toInteger())},
                              {"pSunitKey", Num(node.value("sunit_key").toInteger())},
                              {"pPunitKey", Num(node.value("punit_key").toInteger())}});
         },
         true, 951},
        {"examset",
         // The screen sends the stage empty when it lists.
         [](TApiCaller& api, qint64 parent) {
             // With the stage sent empty, ScopeParametersChooseWhichFoldersAreListed shows that
             // the list spans every stage.
             return api.Form(
                 kExamSet + "categHOChildList.json",
                 {{"pId", Num(parent)}, {"pSolutionId", "kovix"}, {"pCompanyKey", "1"}, {"pStageId", ""}});
         },
         [](TApiCaller& api, qint64 parent, std::optional<int> depth, const QString& name, int order) {
             return api.Form(kExamSet + "createHOCategItem.json", {{"pSolutionId", "kovix"},
                                                                   {"pParentId", Num(parent)},
                                                                   {"pText", name},
                                                                   {"pDepth", Num(depth.value_or(1))},
                                                                   {"pCompanyKey", "1"},
                                                                   {"pStageId", "mid"},
                                                                   {"pUserKey", "12"},
                                                                   {"pOrder", Num(order)}});
         },
         [](TApiCaller& api, const QJsonObject& node, const QString& name, int) {
             // The order argument is dropped here, which is why takesOrderOnRename is false for
             // this family.
             return api.Form(kExamSet + "editCategItem.json",
                             {{"pId", node.value("id").toString()}, {"pText", name}});
         },
         removeById(kExamSet), false, 801},
        {"studybook",
         [](TApiCaller& api, qint64 parent) {
             return api.Form(kStudyBook + "categChildList.json", {{"pId", Num(parent)}, {"pStageId", "mid"}});
         },
         [](TApiCaller& api, qint64 parent, std::optional<int> depth, const QString& name, int order) {
             return api.Form(kStudyBook + "createCategItem.json", {{"pParentId", Num(parent)},
                                                                   {"pText", name},
                                                                   {"pDepth", Num(depth.value_or(1))},
                                                                   {"pOrder", Num(order)},
                                                                   {"pSolutionId", "kovix"},
                                                                   {"pStageId", "mid"}});
         },
         [](TApiCaller& api, const QJsonObject& node, const QString& name, int order) {
             return api.Form(kStudyBook + "editCategItem.json",
                             {{"pId", node.value("id").toString()}, {"pText", name}, {"pOrder", Num(order)}});
         },
         removeById(kStudyBook), true, 901},
    };
}

// The "text" field of each node, in reply order.
QStringList Names(const QJsonObject& reply) {
    QStringList names;
    for (const QJsonValue& node : Values(reply)) {
        names << node.toObject().value("text").toString();
    }
    return names;
}

// The ids in reply order. Comparing these lists checks both which folders are present and where
// they stand.
QList<qint64> Keys(const QJsonObject& reply) {
    QList<qint64> keys;
    for (const QJsonValue& node : Values(reply)) {
        keys << Key(node.toObject());
    }
    return keys;
}

} // namespace

// One server serves all five families in turn. Each family deletes what it made, and its top-level
// list must end as it began.
TEST(CategoryRoutes, FoldersOfEveryFamilyAreCreatedRenamedReorderedAndDeleted) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        const QJsonObject top = f.list(api, 0);
        ASSERT_TRUE(IsOk(top)) << FailMsg(top).toStdString();
        const QList<qint64> before = Keys(top);
        // The seeded folders must be there, or the later equality with before would prove nothing.
        ASSERT_FALSE(before.isEmpty()) << "demo folders";

        // A new folder without an order goes after its siblings.
        const QJsonObject created = f.create(api, 0, 1, u"새 단원"_s, 0);
        ASSERT_TRUE(IsOk(created)) << FailMsg(created).toStdString();
        const QJsonObject a = created.value("value").toObject();
        EXPECT_GT(Key(a), 0);
        // A top-level folder reports an empty parent, not "0".
        EXPECT_EQ(a.value("parent").toString(), "");
        EXPECT_EQ(a.value("text").toString(), u"새 단원"_s);
        EXPECT_EQ(a.value("data").toObject().value("depth").toInt(), 1);
        EXPECT_EQ(Keys(f.list(api, 0)), before + QList<qint64>{Key(a)});

        // b and c are both created with order 0 under a, so they list in creation order: b, then
        // c.
        const QJsonObject b = f.create(api, Key(a), 2, u"가 폴더"_s, 0).value("value").toObject();
        const QJsonObject c = f.create(api, Key(a), 2, u"나 폴더"_s, 0).value("value").toObject();
        const QJsonObject children = f.list(api, Key(a));
        ASSERT_EQ(Keys(children), (QList<qint64>{Key(b), Key(c)}));
        for (const QJsonValue& node : Values(children)) {
            // Children report their parent's key as a string, and the depth they were created
            // with.
            EXPECT_EQ(node.toObject().value("parent").toString(), Num(Key(a)));
            EXPECT_EQ(node.toObject().value("data").toObject().value("depth").toInt(), 2);
        }

        // A rename with order 0 keeps the place; 100 characters are allowed.
        const QString longest(100, u'가');
        ASSERT_TRUE(IsOk(f.rename(api, b, longest, 0)));
        EXPECT_EQ(Names(f.list(api, Key(a))), (QStringList{longest, u"나 폴더"_s}));
        if (f.takesOrderOnRename) {
            // Renaming b with order 9 moves it after c, which keeps order 0. The list becomes c,
            // b, and b's block_order reads 9.
            ASSERT_TRUE(IsOk(f.rename(api, b, u"가 폴더"_s, 9)));
            const QJsonObject reordered = f.list(api, Key(a));
            EXPECT_EQ(Keys(reordered), (QList<qint64>{Key(c), Key(b)}));
            EXPECT_EQ(Values(reordered).last().toObject().value("block_order").toInt(), 9);
        }

        // Nothing that holds subfolders is deleted.
        const QJsonObject refused = f.remove(api, a);
        EXPECT_TRUE(IsRefused(refused));
        EXPECT_TRUE(FailMsg(refused).contains(u"하위 폴더"_s)) << FailMsg(refused).toStdString();
        EXPECT_EQ(Keys(f.list(api, Key(a))).size(), 2);

        // Children go before their parent, because a cannot be deleted while it holds them.
        for (const QJsonObject& node : {b, c, a}) {
            EXPECT_TRUE(IsOk(f.remove(api, node)));
        }
        EXPECT_EQ(Keys(f.list(api, 0)), before);
        // Deleting a second time is refused because a no longer exists.
        EXPECT_TRUE(IsRefused(f.remove(api, a)));
    }
}

TEST(CategoryRoutes, RefusesBadRequestsOfEveryFamilyWithAMessage) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        // The first seeded top-level folder of this family. value(0) gives 0 on an empty list,
        // which ASSERT_GT stops.
        const qint64 own = Keys(f.list(api, 0)).value(0);
        ASSERT_GT(own, 0);
        const struct {
            const char* what;
            std::function<QJsonObject()> call;
        } cases[] = {
            {"blank name", [&] { return f.create(api, 0, 1, u"   "_s, 0); }},
            {"name of 101 characters", [&] { return f.create(api, 0, 1, QString(101, u'가'), 0); }},
            {"unknown parent", [&] { return f.create(api, 987654, 2, u"폴더"_s, 0); }},
            {"negative parent", [&] { return f.create(api, -3, 1, u"폴더"_s, 0); }},
            {"parent of another family", [&] { return f.create(api, f.foreignFolder, 3, u"폴더"_s, 0); }},
            {"rename of an unknown folder", [&] { return f.rename(api, NodeOf(987654), u"폴더"_s, 0); }},
            {"rename of a folder of another family",
             [&] { return f.rename(api, NodeOf(f.foreignFolder), u"폴더"_s, 0); }},
            {"rename to an empty name", [&] { return f.rename(api, NodeOf(own), u""_s, 0); }},
            {"delete of an unknown folder", [&] { return f.remove(api, NodeOf(987654)); }},
            {"list of an unknown folder", [&] { return f.list(api, 987654); }},
            {"list of a folder of another family", [&] { return f.list(api, f.foreignFolder); }},
        };
        // Every case must be refused, and the failing reply is printed with the case's name.
        for (const auto& c : cases) {
            const QJsonObject reply = c.call();
            EXPECT_TRUE(IsRefused(reply)) << c.what << ": " << QJsonDocument(reply).toJson().toStdString();
        }
        // Nothing of that reached the tree.
        EXPECT_FALSE(Names(f.list(api, 0)).contains(u"폴더"_s));
    }

    // Depth that does not fit the parent, missing and malformed parameters.
    const QJsonObject replies[] = {
        api.Form(kExam + "createCategItem.json", {{"pParentId", "0"}, {"pDepth", "3"}, {"pText", "폴더"}}),
        api.Form(kExam + "createCategItem.json", {{"pParentId", "121"}, {"pText", "폴더"}}),
        api.Form(kExam + "createCategItem.json",
                 {{"pParentId", "121"}, {"pDepth", "2"}, {"pText", "폴더"}, {"pOrder", "first"}}),
        api.Form(kExam + "categChildList.json", {}),
        api.Form(kExam + "categChildList.json", {{"pId", "12abc"}}),
        api.Form(kExam + "editCategItem.json", {{"pId", "121"}}),
        api.Form(kExam + "deleteCategItem.json", {{"pId", ""}}),
        api.Form(kLinkExam + "getHOCategChildList.json", {{"pId", "0"}, {"pSolutionId", "kovix"}}),
        api.Form(kPattern + "deleteCategItem.json", {{"pClKey", "803"}}),
        api.Json(kPattern + "createCategItem.json", {{"parent_id", 0}, {"text", "폴더"}, {"order", 0}}),
        api.Form(kExamSet + "createHOCategItem.json",
                 {{"pParentId", "0"}, {"pText", "폴더"}, {"pDepth", "1"}}),
        api.Form(kStudyBook + "categChildList.json", {{"pId", "0"}}),
    };
    // Each raw request must be refused. They cover depth 3 at top level, a missing depth, a
    // non-numeric order, a missing or malformed pId, an edit or delete without its value, a list
    // without a stage, a pat delete without unit keys, a pat create without scope, and an examset
    // create without its solution and stage.
    for (const QJsonObject& reply : replies) {
        EXPECT_TRUE(IsRefused(reply)) << QJsonDocument(reply).toJson().toStdString();
    }
}

// NUL and other control characters would be stored as they came and shown in
// the tree of every user.
TEST(CategoryRoutes, RefusesControlCharactersInWhatAFolderKeeps) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // C0 controls including NUL, tab and line feed, then DEL, two C1 controls, and the Unicode
    // line separator.
    const char16_t controls[] = {0x00, 0x01, 0x09, 0x0A, 0x1B, 0x7F, 0x85, 0x9F, 0x2028};
    // The control character goes in the middle of the name, so trimming the ends alone would not
    // remove it.
    const auto named = [](char16_t c) { return u"폴더"_s + QChar(c) + u"이름"_s; };
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        // A valid folder that the renames below try to change.
        const QJsonObject own = f.create(api, 0, 1, u"정상 폴더"_s, 0).value("value").toObject();
        ASSERT_GT(Key(own), 0);
        for (const char16_t c : controls) {
            SCOPED_TRACE(static_cast<int>(c));
            // Pat sends JSON, and for these characters this family's cases are skipped here.
            // U+0085 and U+2028 are instead sent as escapes in raw JSON further down.
            if (c > 0x7F && f.name == std::string("pat")) {
                continue; // code page 949 has no such character for a JSON body: sent raw below
            }
            // Both create and rename must be refused for every character.
            const QJsonObject created = f.create(api, 0, 1, named(c), 0);
            EXPECT_TRUE(IsRefused(created)) << QJsonDocument(created).toJson().toStdString();
            const QJsonObject renamed = f.rename(api, own, named(c), 0);
            EXPECT_TRUE(IsRefused(renamed)) << QJsonDocument(renamed).toJson().toStdString();
        }
        // The valid folder is still listed after all the refused renames.
        EXPECT_TRUE(Names(f.list(api, 0)).contains(u"정상 폴더"_s));
    }
    // The outline and comment of a unit folder may span lines; nothing else.
    const QJsonObject scope{{"grade_id", "m1"}, {"revise_id", "2022"}, {"semester_id", "s1"}};
    // Builds a pat create body from the scope plus defaults. Keys in extra replace those already
    // set, so a scope field such as grade_id can itself be made bad.
    const auto unit = [&](const QJsonObject& extra) {
        QJsonObject body = scope;
        body.insert("parent_id", 0);
        body.insert("text", u"단원"_s);
        body.insert("order", 0);
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            body.insert(it.key(), it.value());
        }
        return api.Json(kPattern + "createCategItem.json", body);
    };
    // CR, LF and tab are allowed in the outline.
    EXPECT_TRUE(IsOk(unit({{"outline", u"첫 줄\r\n둘째 줄\t끝"_s}, {"comment", u"-"_s}})));
    EXPECT_TRUE(IsRefused(unit({{"outline", u"개요"_s + QChar(0) + u"끝"_s}})));
    EXPECT_TRUE(IsRefused(unit({{"comment", u"설명"_s + QChar(0x1B)}})));
    EXPECT_TRUE(IsRefused(unit({{"grade_id", u"m1"_s + QChar(0)}})));
    // The escapes are written by hand into the raw body, so the server must refuse them after
    // decoding the JSON, not only when they arrive as raw characters.
    for (const char* text : {R"(a\u0085b)", R"(a\u2028b)"}) {
        const QByteArray escaped = R"({"grade_id":"m1","revise_id":"2022","semester_id":"s1","parent_id":0,)"
                                   R"("order":0,"text":")" +
                                   QByteArray(text) + "\"}";
        EXPECT_TRUE(IsRefused(api.RawJson(kPattern + "createCategItem.json", escaped))) << text;
    }
    // Scope parameters are checked too: a line feed after the solution id is refused.
    EXPECT_TRUE(IsRefused(api.Form(kLinkExam + "createCategItem.json", {{"pParentId", "0"},
                                                                        {"pText", u"폴더"_s},
                                                                        {"pDepth", "1"},
                                                                        {"pSolutionId", u"kovix\n"_s},
                                                                        {"pStageId", "mid"}})));

    // Nothing of that was stored: no control character anywhere, and line
    // breaks and tabs only in the outline and the comment.
    const auto stray = [](const QString& text, bool lines) {
        return std::any_of(text.begin(), text.end(), [lines](QChar c) {
            const char16_t u = c.unicode();
            const bool lineBreak = u == u'\r' || u == u'\n' || u == u'\t';
            return (u < 0x20 && !(lines && lineBreak)) || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
        });
    };
    // Scans every stored category row. Columns 4 and 5, outline and comment, are the only ones
    // allowed line breaks and tabs.
    for (const devserver::Row& row : harness.server().db().Query(
             "SELECT cl_name, solution_id, stage_id, grade_id, outline, comment FROM categories")) {
        for (size_t i = 0; i < row.size(); ++i) {
            const QString text = QString::fromStdString(devserver::AsText(row[i]));
            EXPECT_FALSE(stray(text, i >= 4)) << text.toStdString();
        }
    }
}

TEST(CategoryRoutes, ScopeParametersChooseWhichFoldersAreListed) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // Each helper returns the top-level names listed for one choice of scope parameters.
    const auto linkExams = [&](const char* stage) {
        return Names(api.Form(kLinkExam + "getHOCategChildList.json",
                              {{"pId", "0"}, {"pSolutionId", "kovix"}, {"pStageId", stage}}));
    };
    const auto units = [&](const char* grade, const char* revise, const char* semester) {
        return Names(
            api.Form(kPattern + "categChildList.json",
                     {{"pId", "0"}, {"pGradeId", grade}, {"pReviseId", revise}, {"pSemesterId", semester}}));
    };
    const auto examSets = [&](const char* solution) {
        return Names(
            api.Form(kExamSet + "categHOChildList.json",
                     {{"pId", "0"}, {"pSolutionId", solution}, {"pCompanyKey", "1"}, {"pStageId", ""}}));
    };
    const auto studyBooks = [&](const char* stage) {
        return Names(api.Form(kStudyBook + "categChildList.json", {{"pId", "0"}, {"pStageId", stage}}));
    };
    const struct {
        const char* what;
        QStringList listed;
        QString shown;
        QString hidden;
    } cases[] = {
        {"link exams elem", linkExams("elem"), u"초등 5학년 1학기"_s, u"중학교 1학년 1학기"_s},
        {"link exams mid", linkExams("mid"), u"중학교 1학년 1학기"_s, u"초등 5학년 1학기"_s},
        {"units m1 2022 s1", units("m1", "2022", "s1"), u"Ⅰ. 소인수분해"_s, u"Ⅰ. 유리수와 순환소수"_s},
        {"units m2 2022 s1", units("m2", "2022", "s1"), u"Ⅰ. 유리수와 순환소수"_s, u"Ⅰ. 소인수분해"_s},
        {"units m1 2015 s1", units("m1", "2015", "s1"), u"Ⅰ. 수와 연산"_s, u"Ⅰ. 소인수분해"_s},
        {"units h1 2022 all", units("h1", "2022", "all"), u"Ⅰ. 다항식"_s, u"Ⅰ. 수와 연산"_s},
        {"exam sets of every stage", examSets("kovix"), u"초등 단원평가"_s, u"-"_s},
        {"study books elem", studyBooks("elem"), u"초등 교과서 연계"_s, u"개념서"_s},
    };
    // Each scope must show one known seeded folder and hide one from a different scope.
    for (const auto& c : cases) {
        EXPECT_TRUE(c.listed.contains(c.shown)) << c.what << ": " << c.listed.join(", ").toStdString();
        EXPECT_FALSE(c.listed.contains(c.hidden)) << c.what;
    }
    EXPECT_TRUE(examSets("kovix").contains(u"내신 대비"_s));
    // An unknown solution yields no names.
    EXPECT_TRUE(examSets("elsewhere").isEmpty());

    // A new folder keeps the scope it was made in; a child cannot leave its
    // parent's scope, and one that names none takes its parent's.
    const QJsonObject high = api.Form(kLinkExam + "createCategItem.json", {{"pParentId", "0"},
                                                                           {"pText", "확률과 통계"},
                                                                           {"pDepth", "1"},
                                                                           {"pSolutionId", "kovix"},
                                                                           {"pStageId", "high"}});
    // The new folder is created in stage high.
    ASSERT_TRUE(IsOk(high)) << FailMsg(high).toStdString();
    EXPECT_TRUE(linkExams("high").contains(u"확률과 통계"_s));
    // It is listed only in its own stage.
    EXPECT_FALSE(linkExams("mid").contains(u"확률과 통계"_s));
    const QString highKey = high.value("value").toObject().value("id").toString();
    // A child that names a different stage from its parent is refused.
    EXPECT_TRUE(IsRefused(api.Form(kLinkExam + "createCategItem.json", {{"pParentId", highKey},
                                                                        {"pText", "경우의 수"},
                                                                        {"pDepth", "2"},
                                                                        {"pSolutionId", "kovix"},
                                                                        {"pStageId", "elem"}})));
    // A child that sends an empty stage is accepted and takes its parent's stage, which the list
    // under high confirms.
    EXPECT_TRUE(IsOk(api.Form(kLinkExam + "createCategItem.json", {{"pParentId", highKey},
                                                                   {"pText", "경우의 수"},
                                                                   {"pDepth", "2"},
                                                                   {"pSolutionId", "kovix"},
                                                                   {"pStageId", ""}})));
    EXPECT_EQ(Names(api.Form(kLinkExam + "getHOCategChildList.json",
                             {{"pId", highKey}, {"pSolutionId", "kovix"}, {"pStageId", "high"}})),
              QStringList{u"경우의 수"_s});
}

TEST(CategoryRoutes, UnitFoldersCarryTheirUnitKeys) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // Every body goes to the pat create route as JSON.
    const auto create = [&](const QJsonObject& body) {
        return api.Json(kPattern + "createCategItem.json", body);
    };
    const QJsonObject scope{{"grade_id", "m3"}, {"revise_id", "2022"}, {"semester_id", "s2"}};
    // Merges the scope into a body. Scope keys overwrite any keys of the same name already in it.
    const auto with = [&](QJsonObject body) {
        for (auto it = scope.begin(); it != scope.end(); ++it) {
            body.insert(it.key(), it.value());
        }
        return body;
    };
    // The top level under parent 0, in a scope unlike the seeded ones.
    const QJsonObject major =
        create(with({{"parent_id", 0}, {"text", "Ⅰ. 삼각비"}, {"order", 0}})).value("value").toObject();
    const qint64 m = Key(major);
    // The fuller dialog mode sends the outline and the comment as well.
    const QJsonObject minor = create(with({{"parent_id", m},
                                           {"text", "1. 삼각비의 뜻"},
                                           {"order", 0},
                                           {"outline", "삼각비의 뜻을 안다.\r\n값을 구한다."},
                                           {"comment", "-"}}))
                                  .value("value")
                                  .toObject();
    const qint64 s = Key(minor);
    // In place: the parent under "cl_key", the name under "cl_name".
    const QJsonObject group =
        create(with({{"cl_key", s}, {"cl_name", "유형 01 삼각비의 값"}})).value("value").toObject();
    // This folder was made with the in-place shape, cl_key and cl_name, instead of parent_id and
    // text.
    const qint64 p = Key(group);
    ASSERT_TRUE(m > 0 && s > 0 && p > 0);

    const struct {
        QJsonObject node;
        qint64 munit, sunit, punit;
    } cases[] = {{major, 0, 0, 0}, {minor, m, s, 0}, {group, m, s, p}};
    // Each level fills its own key slot and inherits its parent's: the major folder has 0, 0, 0;
    // the minor has m, s, 0; the group has m, s, p.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node.value("text").toString().toStdString());
        EXPECT_EQ(c.node.value("munit_key").toInteger(), c.munit);
        EXPECT_EQ(c.node.value("sunit_key").toInteger(), c.sunit);
        EXPECT_EQ(c.node.value("punit_key").toInteger(), c.punit);
    }
    EXPECT_EQ(minor.value("outline").toString(), u"삼각비의 뜻을 안다.\r\n값을 구한다."_s);
    EXPECT_EQ(minor.value("comment").toString(), u"-"_s);

    // Nothing may be created under a group folder, and the exact refusal message is checked.
    const QJsonObject underGroup = create(with({{"parent_id", p}, {"text", "세부"}, {"order", 0}}));
    EXPECT_TRUE(IsRefused(underGroup));
    EXPECT_EQ(FailMsg(underGroup), u"유형그룹 하위로 목록을 생성할수 없습니다."_s);

    // The in-place rename is a form; the dialog's a JSON body that may change
    // the outline.
    EXPECT_TRUE(IsOk(api.Form(kPattern + "editCategItem.json",
                              {{"pClKey", QString::number(p)}, {"pText", "유형 01 삼각비"}})));
    // The JSON edit also replaces the outline and the comment. The listing under the major folder
    // then shows all three new values on its single child.
    EXPECT_TRUE(IsOk(api.Json(
        kPattern + "editCategItem.json",
        {{"id", s}, {"text", "1. 삼각비"}, {"order", 0}, {"outline", "새 개요"}, {"comment", "도움말"}})));
    const QJsonArray children = Values(api.Form(
        kPattern + "categChildList.json",
        {{"pId", QString::number(m)}, {"pGradeId", "m3"}, {"pReviseId", "2022"}, {"pSemesterId", "s2"}}));
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0].toObject().value("text").toString(), u"1. 삼각비"_s);
    EXPECT_EQ(children[0].toObject().value("outline").toString(), u"새 개요"_s);
    EXPECT_EQ(children[0].toObject().value("comment").toString(), u"도움말"_s);

    // A delete whose unit keys are not the folder's is refused.
    EXPECT_TRUE(IsRefused(api.Form(kPattern + "deleteCategItem.json", {{"pClKey", QString::number(p)},
                                                                       {"pMunitKey", QString::number(m)},
                                                                       {"pSunitKey", "0"},
                                                                       {"pPunitKey", QString::number(p)}})));
    // With all three unit keys matching the group, the delete succeeds. The same request with
    // sunit 0 was refused above.
    EXPECT_TRUE(IsOk(api.Form(kPattern + "deleteCategItem.json", {{"pClKey", QString::number(p)},
                                                                  {"pMunitKey", QString::number(m)},
                                                                  {"pSunitKey", QString::number(s)},
                                                                  {"pPunitKey", QString::number(p)}})));
}

TEST(CategoryRoutes, ExamFoldersHoldingExamsOrPassagesAreNotDeleted) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const auto remove = [&](qint64 key) {
        return api.Form(kExam + "deleteCategItem.json", {{"pId", QString::number(key)}});
    };
    // The seeded folder that holds exams is refused with a message about items, and the exam list
    // still returns the full seeded count, so nothing was removed.
    const QJsonObject full = remove(devserver::kDemoManyExamsFolder);
    EXPECT_TRUE(IsRefused(full));
    EXPECT_TRUE(FailMsg(full).contains(u"문항"_s)) << FailMsg(full).toStdString();
    EXPECT_EQ(Values(api.Form(kExam + "getExamList.json",
                              {{"pClKey", QString::number(devserver::kDemoManyExamsFolder)}}))
                  .size(),
              devserver::kDemoManyExamsCount);
    EXPECT_TRUE(IsRefused(remove(devserver::kDemoInnerFolder)));

    // A folder that holds only a passage is kept too.
    const qint64 folder = Key(api.Form(kExam + "createCategItem.json",
                                       {{"pParentId", "0"}, {"pDepth", "1"}, {"pText", "지문 보관"}})
                                  .value("value")
                                  .toObject());
    ASSERT_GT(folder, 0);
    // Moving one seeded passage into the new folder leaves it holding only that passage.
    const QJsonObject move = api.Json(
        kExam + "moveExamCateg.json",
        {{"clKey", folder}, {"examArray", KeyObjects("exam_key", {devserver::kDemoFirstPassageKey})}});
    ASSERT_TRUE(IsOk(move)) << FailMsg(move).toStdString();
    const QJsonObject holding = remove(folder);
    EXPECT_TRUE(IsRefused(holding));
    EXPECT_TRUE(FailMsg(holding).contains(u"지문"_s)) << FailMsg(holding).toStdString();

    // A key 1000 above the empty seeded folder is refused, while the empty seeded folder itself
    // can be deleted.
    EXPECT_TRUE(IsRefused(remove(devserver::kDemoEmptyFolder + 1000)));
    EXPECT_TRUE(IsOk(remove(devserver::kDemoEmptyFolder)));
}

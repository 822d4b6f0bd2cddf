/*
 * Exercises the dev server's passage routes end to end: listing a folder's passages, searching one
 * by number, recording same-passage groups, listing the exams that share a passage, unlinking an
 * exam, and moving passages together with exams. Each test builds its own TDevServerHarness and
 * TApiCaller. The helpers in the anonymous namespace wrap each route as a form or JSON call and
 * pull key lists out of the replies. Some checks read the harness database directly to find a
 * passage's folder or exam keys with given properties. In several tests the refused requests run
 * first, and a later comparison of listings shows that none of them left a partial change.
 */
#include "ApiCalls.h"
#include "Seed.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Base path of the passage routes; each helper appends a route file name to it.
const QString kPassages = u"/application/ruzozuvaz_member/contents_manage/exam_manage/examtext_manage/"_s;
// Base path of the exam routes, used for listing, disconnecting and moving exams.
const QString kExams = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;

constexpr qint64 kNoPassage = 999999; // in the passage range, never handed out
constexpr qint64 kNoExam = 1999999;   // in the exam range, never handed out

// Reads one integer member from every object in the reply's list, keeping reply order. A member
// that is missing reads as 0 through toInteger, so a wrong member name gives zeros instead of a
// failure.
QList<qint64> Keys(const QJsonObject& reply, const char* member) {
    QList<qint64> keys;
    for (const QJsonValue& item : Values(reply)) {
        keys << item.toObject().value(QLatin1String(member)).toInteger();
    }
    return keys;
}

// Takes the folder as text so tests can send malformed keys such as "abc" or "" unchanged.
QJsonObject ListPassages(TApiCaller& api, const QString& folder) {
    return api.Form(kPassages + "getExamtextList.json", {{"pClKey", folder}});
}

// Numeric shortcut that returns only the passage keys, in the order the route lists them.
QList<qint64> PassagesOf(TApiCaller& api, qint64 folder) {
    return Keys(ListPassages(api, QString::number(folder)), "examtext_key");
}

QJsonObject ListExams(TApiCaller& api, qint64 folder) {
    return api.Form(kExams + "getExamList.json", {{"pClKey", QString::number(folder)}});
}

// Text overload, so refusal cases can send negative, empty or non-numeric keys.
QJsonObject Group(TApiCaller& api, const QString& passage, const QString& exam) {
    return api.Form(kPassages + "getTextGroupExamList.json", {{"pExamtextKey", passage}, {"pExamKey", exam}});
}

QJsonObject Group(TApiCaller& api, qint64 passage, qint64 exam) {
    return Group(api, QString::number(passage), QString::number(exam));
}

// Text key, so malformed exam keys reach the route exactly as typed.
QJsonObject Disconnect(TApiCaller& api, const QString& exam) {
    return api.Form(kExams + "disconnectExamText.json", {{"pExamKey", exam}});
}

// Sends a JSON body rather than a form; the keys array holds objects built by KeyObjects.
QJsonObject Move(TApiCaller& api, qint64 folder, const QJsonArray& keys) {
    return api.Json(kExams + "moveExamCateg.json", {{"clKey", folder}, {"examArray", keys}});
}

// The exams of the folder that use the passage, as the exam list gives them.
QJsonArray ExamsOfPassage(TApiCaller& api, qint64 folder, qint64 passage) {
    QJsonArray exams;
    for (const QJsonValue& exam : Values(ListExams(api, folder))) {
        // Keeps the whole exam object, not just its key, so later comparisons with group replies
        // check every member.
        if (exam.toObject().value("examtext_key").toInteger() == passage) {
            exams.append(exam);
        }
    }
    return exams;
}

// Takes the first column of the first row, so it assumes a row for the passage exists in the
// passages table.
qint64 FolderOfPassage(devserver::Database& db, qint64 passage) {
    return devserver::AsInt(
        db.Query("SELECT cl_key FROM passages WHERE examtext_key = ?", {std::int64_t{passage}}).at(0).at(0));
}

} // namespace

TEST(PassageRoutes, ListsThePassagesOfAnExamFolderInKeyOrder) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    const QJsonObject collection = ListPassages(api, QString::number(devserver::kDemoPassageFolder));
    ASSERT_TRUE(IsOk(collection)) << FailMsg(collection).toStdString();
    const QList<qint64> keys = Keys(collection, "examtext_key");
    // The seeded collection folder must list exactly its known number of passages.
    ASSERT_EQ(keys.size(), devserver::kDemoPassageFolderCount);
    // Sorted with no equal neighbours means strictly ascending, so duplicates are ruled out as
    // well.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    for (const QJsonValue& item : Values(collection)) {
        // Each listed item carries the passage key and nothing else.
        EXPECT_EQ(item.toObject().keys(), QStringList{u"examtext_key"_s});
    }

    // A curriculum folder lists the passages of its exams and no other.
    QList<qint64> used;
    // Builds the expected answer from the exam list: each distinct passage key above 0, because 0
    // marks an exam with no passage.
    for (const QJsonValue& exam : Values(ListExams(api, devserver::kDemoManyExamsFolder))) {
        const qint64 passage = exam.toObject().value("examtext_key").toInteger();
        if (passage > 0 && !used.contains(passage)) {
            used << passage;
        }
    }
    // The exam list follows exam order, so the collected passage keys are sorted before comparing
    // them with the key-ordered passage list.
    std::sort(used.begin(), used.end());
    // Requiring at least ten keeps the comparison from passing on a near-empty folder.
    ASSERT_GE(used.size(), 10);
    EXPECT_EQ(PassagesOf(api, devserver::kDemoManyExamsFolder), used);

    // An existing folder with no passages is accepted and answers with an empty array, not a
    // refusal.
    const QJsonObject empty = ListPassages(api, QString::number(devserver::kDemoEmptyFolder));
    EXPECT_TRUE(IsOk(empty));
    EXPECT_TRUE(empty.value("value").isArray());
    EXPECT_TRUE(Values(empty).isEmpty());

    // 0 is the root, 701 a link-exam folder, 801 a pattern folder.
    for (const QString& folder :
         {u"0"_s, u"987654"_s, u"701"_s, u"801"_s, u"-1"_s, u"abc"_s, u""_s, u"1e3"_s}) {
        // Covers non-folders, an unknown key, a negative key, text, an empty string and "1e3",
        // which must not be read as 1000.
        EXPECT_TRUE(IsRefused(ListPassages(api, folder))) << folder.toStdString();
    }
    // With the folder parameter missing entirely, the request is refused too.
    EXPECT_TRUE(IsRefused(api.Form(kPassages + "getExamtextList.json", {})));
}

TEST(PassageRoutes, SearchFindsOnePassageByItsNumber) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    // The route reads the typed number from a parameter named pExamKey, so the search sends it
    // under that name.
    const auto search = [&](const QString& typed) {
        return api.Form(kPassages + "searchExamText.json", {{"pExamKey", typed}});
    };
    // The last key of the collection folder, so both ends of the seeded key range are searched.
    const qint64 last = PassagesOf(api, devserver::kDemoPassageFolder).constLast();
    for (const qint64 key : {qint64{devserver::kDemoFirstPassageKey}, last}) {
        const QJsonObject found = search(QString::number(key));
        ASSERT_TRUE(IsOk(found)) << FailMsg(found).toStdString();
        // A hit returns a list that holds exactly the one passage searched for.
        EXPECT_EQ(Keys(found, "examtext_key"), QList<qint64>{key});
    }

    // An exam's number is no passage's, even though the exam exists.
    for (const QString& typed :
         {u"3OOO1"_s, u"30 001"_s, u"-30001"_s, u"+30001"_s, u""_s, u"0"_s, u"999999"_s,
          QString::number(devserver::kDemoFirstExamKey), u"99999999999"_s, u"30001.0"_s, u"３０００１"_s}) {
        // Near-miss spellings must all be refused: letter O for zero, an inner space, signs, a
        // decimal point, full-width digits, an over-long number, 0, and an existing exam's key.
        EXPECT_TRUE(IsRefused(search(typed))) << typed.toStdString();
    }
    // A search without any parameter is refused.
    EXPECT_TRUE(IsRefused(api.Form(kPassages + "searchExamText.json", {})));
}

TEST(PassageRoutes, SamePassageGroupsAreRecordedWholeOrNotAtAll) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    devserver::Database& db = harness.server().db();
    const QList<qint64> keys = PassagesOf(api, devserver::kDemoPassageFolder);
    // JSON body holding the user key and a list of objects with an examtext_key member.
    const auto same = [&](const QJsonArray& passages) {
        return api.Json(kPassages + "addSameExamText.json",
                        {{"user_key", devserver::kDemoUserKey}, {"examtext_list", passages}});
    };
    // Joins groups to their passages and orders the rows by passage key, so the row order does not
    // depend on the order in which keys were sent.
    const auto members = [&db] {
        return db.Query(
            "SELECT g.user_key, p.examtext_key FROM same_text_groups g JOIN same_text_group_passages p "
            "ON p.group_key = g.group_key ORDER BY p.examtext_key");
    };

    // Each reply is produced while the array is built, so all refused calls run in declaration
    // order before the loop checks them.
    const struct {
        const char* what;
        QJsonObject reply;
    } refused[] = {
        {"one passage", same(KeyObjects("examtext_key", {keys[0]}))},
        {"the same passage twice", same(KeyObjects("examtext_key", {keys[0], keys[0]}))},
        {"an unknown passage", same(KeyObjects("examtext_key", {keys[0], kNoPassage}))},
        {"an exam's key", same(KeyObjects("examtext_key", {keys[0], devserver::kDemoFirstExamKey}))},
        {"keys under another name", same(KeyObjects("exam_key", {keys[0], keys[1]}))},
        {"an empty list", same({})},
        {"no user", api.Json(kPassages + "addSameExamText.json",
                             {{"examtext_list", KeyObjects("examtext_key", {keys[0], keys[1]})}})},
        {"a form body", api.Form(kPassages + "addSameExamText.json",
                                 {{"user_key", "12"}, {"examtext_list", QString::number(keys[0])}})},
    };
    // c.what names the failing case in the test output.
    for (const auto& c : refused) {
        EXPECT_TRUE(IsRefused(c.reply)) << c.what;
    }
    // No refused request stored a group or any part of one, so a single bad entry rejects the
    // whole list.
    EXPECT_TRUE(members().empty());

    // Three distinct passages, sent out of key order.
    const QJsonObject reply =
        same(KeyObjects("examtext_key", {keys[2], devserver::kDemoFirstPassageKey, keys[1]}));
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    const auto rows = members();
    // One row per passage, all in one group.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(devserver::AsInt(rows[0][0]), devserver::kDemoUserKey);
    // Because rows are ordered by passage key, row 0 is the demo first passage and row 2 is
    // keys[2], whatever order they were sent in.
    EXPECT_EQ(devserver::AsInt(rows[0][1]), devserver::kDemoFirstPassageKey);
    EXPECT_EQ(devserver::AsInt(rows[2][1]), keys[2]);
}

TEST(PassageRoutes, GroupListHoldsEveryExamOfThePassageWhicheverExamIsShown) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    devserver::Database& db = harness.server().db();
    const qint64 passage = devserver::kDemoFirstPassageKey;
    // The expected group comes from the exam list of the passage's own folder, filtered to exams
    // that use it.
    const QJsonArray expected = ExamsOfPassage(api, FolderOfPassage(db, passage), passage);
    // The seed links three exams to the demo first passage.
    ASSERT_EQ(expected.size(), 3);

    // Exam 0 asks for the group with no particular exam shown.
    const QJsonObject preview = Group(api, passage, 0);
    ASSERT_TRUE(IsOk(preview)) << FailMsg(preview).toStdString();
    // The very objects of the exam list, in key order.
    EXPECT_EQ(Values(preview), expected);
    // Naming any member exam as the shown one must return the same full group.
    for (const QJsonValue& exam : expected) {
        const QJsonObject shown = Group(api, passage, exam.toObject().value("exam_key").toInteger());
        EXPECT_EQ(Values(shown), expected);
    }

    // A passage no exam uses yet has an empty group.
    const qint64 unused = PassagesOf(api, devserver::kDemoPassageFolder).constFirst();
    const QJsonObject none = Group(api, unused, 0);
    EXPECT_TRUE(IsOk(none));
    EXPECT_TRUE(none.value("value").isArray());
    EXPECT_TRUE(Values(none).isEmpty());

    // Lowest exam key whose passage is 0, that is, an exam linked to no passage.
    const qint64 withoutPassage =
        devserver::AsInt(db.Query("SELECT MIN(exam_key) FROM exams WHERE examtext_key = 0").at(0).at(0));
    // Lowest exam whose passage key is above the tested one, so it belongs to a different passage.
    const qint64 ofAnother = devserver::AsInt(
        db.Query("SELECT MIN(exam_key) FROM exams WHERE examtext_key > ?", {std::int64_t{passage}})
            .at(0)
            .at(0));
    // A real exam key of the group, later sent in the passage slot.
    const qint64 member = expected[0].toObject().value("exam_key").toInteger();
    const struct {
        const char* what;
        QString passage;
        QString exam;
    } refused[] = {
        {"an exam of another passage", QString::number(passage), QString::number(ofAnother)},
        {"an exam without a passage", QString::number(passage), QString::number(withoutPassage)},
        {"an unknown exam", QString::number(passage), QString::number(kNoExam)},
        {"a passage key as the exam", QString::number(passage), QString::number(passage)},
        {"a negative exam", QString::number(passage), u"-1"_s},
        {"an unknown passage", QString::number(kNoPassage), u"0"_s},
        {"an exam key as the passage", QString::number(member), u"0"_s},
        {"passage 0", u"0"_s, QString::number(member)},
        {"no number", u"abc"_s, u"0"_s},
        {"empty exam", QString::number(passage), u""_s},
    };
    // Every mismatch between passage and exam, and every malformed key, must be refused.
    for (const auto& c : refused) {
        EXPECT_TRUE(IsRefused(Group(api, c.passage, c.exam))) << c.what;
    }
    // The exam parameter is missing here.
    EXPECT_TRUE(IsRefused(
        api.Form(kPassages + "getTextGroupExamList.json", {{"pExamtextKey", QString::number(passage)}})));
    // The passage parameter is missing here.
    EXPECT_TRUE(IsRefused(api.Form(kPassages + "getTextGroupExamList.json", {{"pExamKey", "0"}})));
}

TEST(PassageRoutes, DisconnectUnlinksOneExamAndKeepsThePassage) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    devserver::Database& db = harness.server().db();
    const qint64 passage = devserver::kDemoFirstPassageKey;
    const qint64 folder = FolderOfPassage(db, passage);
    const QJsonArray group = ExamsOfPassage(api, folder, passage);
    ASSERT_EQ(group.size(), 3);
    // The middle exam is unlinked, so both of its neighbours remain and their order can be
    // checked.
    const qint64 unlinked = group[1].toObject().value("exam_key").toInteger();

    const QJsonObject reply = Disconnect(api, QString::number(unlinked));
    ASSERT_TRUE(IsOk(reply)) << FailMsg(reply).toStdString();
    // The group keeps the other two exams in key order.
    EXPECT_EQ(Keys(Group(api, passage, 0), "exam_key"),
              (QList<qint64>{group[0].toObject().value("exam_key").toInteger(),
                             group[2].toObject().value("exam_key").toInteger()}));
    // The exam search reply holds the exam itself as its value object.
    const QJsonObject exam = api.Form(kExams + "searchExam.json", {{"pExamKey", QString::number(unlinked)}})
                                 .value("value")
                                 .toObject();
    // After the disconnect the exam has passage 0.
    EXPECT_EQ(exam.value("examtext_key").toInteger(), 0);
    // It stays in its folder; only the link is removed.
    EXPECT_EQ(exam.value("cl_key").toInteger(), folder);
    // The passage itself is not deleted and is still listed in its folder.
    EXPECT_TRUE(PassagesOf(api, folder).contains(passage));
    // The dialog that still shows the exam with its passage hears that it has none.
    EXPECT_TRUE(IsRefused(Group(api, passage, unlinked)));

    // The first key repeats the disconnect, which is refused now that the exam has no passage.
    for (const QString& key : {QString::number(unlinked), QString::number(kNoExam), QString::number(passage),
                               u"0"_s, u"-1"_s, u"abc"_s, u""_s}) {
        EXPECT_TRUE(IsRefused(Disconnect(api, key))) << key.toStdString();
    }
    EXPECT_TRUE(IsRefused(api.Form(kExams + "disconnectExamText.json", {})));
    // None of the refused calls changed the group, which still holds two exams.
    EXPECT_EQ(Values(Group(api, passage, 0)).size(), 2);
}

TEST(PassageRoutes, MovesPassagesAndExamsIntoAFolderTogether) {
    TDevServerHarness harness;
    TApiCaller api(harness);
    devserver::Database& db = harness.server().db();
    const qint64 target = devserver::kDemoEmptyFolder;
    // A passage from a curriculum folder, moved together with passages from the collection folder.
    const qint64 curriculumPassage = devserver::kDemoFirstPassageKey;
    const qint64 curriculumFolder = FolderOfPassage(db, curriculumPassage);
    const QList<qint64> collection = PassagesOf(api, devserver::kDemoPassageFolder);
    // First exam of the many-exams folder; the move route takes exam and passage keys mixed in one
    // list.
    const qint64 exam = Keys(ListExams(api, devserver::kDemoManyExamsFolder), "exam_key").constFirst();
    // Captures every listing a move could change, so a refused move can be shown to have changed
    // nothing.
    const auto snapshot = [&] {
        return std::vector<QList<qint64>>{PassagesOf(api, devserver::kDemoPassageFolder),
                                          PassagesOf(api, curriculumFolder), PassagesOf(api, target),
                                          Keys(ListExams(api, devserver::kDemoManyExamsFolder), "exam_key"),
                                          Keys(ListExams(api, target), "exam_key")};
    };
    const auto before = snapshot();

    // Every key is sent under exam_key, whether it names a passage or an exam.
    const struct {
        const char* what;
        qint64 folder;
        QJsonArray keys;
    } refused[] = {
        {"an unknown passage among them", target, KeyObjects("exam_key", {collection[0], kNoPassage, exam})},
        {"an unknown exam among them", target, KeyObjects("exam_key", {collection[0], exam, kNoExam})},
        {"a link-exam folder", 701, KeyObjects("exam_key", {collection[0], curriculumPassage})},
        {"an unknown folder", 987654, KeyObjects("exam_key", {collection[0]})},
        {"the root", 0, KeyObjects("exam_key", {collection[0]})},
        {"keys under the passage name", target, KeyObjects("examtext_key", {collection[0]})},
    };
    for (const auto& c : refused) {
        EXPECT_TRUE(IsRefused(Move(api, c.folder, c.keys))) << c.what;
    }
    // Equal snapshots show that no refused move applied any part of its list.
    EXPECT_EQ(snapshot(), before);

    const QJsonObject moved =
        Move(api, target, KeyObjects("exam_key", {collection[5], exam, curriculumPassage, collection[1]}));
    ASSERT_TRUE(IsOk(moved)) << FailMsg(moved).toStdString();
    // The target lists the moved passages in ascending key order, not in the order sent.
    EXPECT_EQ(PassagesOf(api, target), (QList<qint64>{curriculumPassage, collection[1], collection[5]}));
    // The exam lands in the same target folder.
    EXPECT_EQ(Keys(ListExams(api, target), "exam_key"), QList<qint64>{exam});
    // Two of the moved passages came from the collection folder.
    EXPECT_EQ(PassagesOf(api, devserver::kDemoPassageFolder).size(), devserver::kDemoPassageFolderCount - 2);
    // The curriculum passage has left its former folder.
    EXPECT_FALSE(PassagesOf(api, curriculumFolder).contains(curriculumPassage));
    // The exams of a moved passage stay where they were, still linked to it.
    EXPECT_EQ(ExamsOfPassage(api, curriculumFolder, curriculumPassage).size(), 3);
}

// The two pattern dialogs: choosing a pattern from the unit tree of a
// revision, grade and semester, and adding a pattern to a unit.

#include "ModalDriver.h"
#include "ScriptedServer.h"
#include "SessionKit.h"
#include "screens/linkexams/FormAddPat.h"
#include "screens/linkexams/FormSelectedPat.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Overrides Unavailable with an empty body; both dialogs get this shell.
class TNoShell : public TShellBase {
protected:
    void Unavailable(const char*) override {}
};

// Two top units (a major unit, which holds no patterns, and a minor unit
// with two patterns); a created pattern's reply is set by the test.
QByteArray Reply(const TScriptedServer::Request& request, const QByteArray& createReply) {
    // Wraps a value in the envelope the client reads, with code OK and status 200.
    const auto ok = [](const QByteArray& value) {
        return TScriptedServer::Response(200, "OK", R"({"code":"OK","value":)" + value + "}");
    };
    // Only the request for the top level (body starting "pId=0&") gets the two units, and any
    // other parent gets an empty list. Unit 11 has zero unit keys; unit 12 carries munit 3 and
    // sunit 4.
    if (request.path.endsWith("categChildList.json")) {
        if (request.body.startsWith("pId=0&")) {
            return ok(R"([{"id":"11","text":"수와 연산","parent":"","data":{"depth":1},"state":"close",)"
                      R"("block_order":"1","munit_key":"0","sunit_key":"0","punit_key":"0"},)"
                      R"({"id":"12","text":"분수의 덧셈","parent":"","data":{"depth":1},"state":"close",)"
                      R"("block_order":"2","munit_key":"3","sunit_key":"4","punit_key":"0"}])");
        }
        return ok("[]");
    }
    // The same two patterns are returned whatever unit keys the body holds.
    if (request.path.endsWith("getPatList.json")) {
        return ok(R"([{"pat_key":501,"pat_name":"분모가 같은 분수","pat_type":"base","status":"use"},)"
                  R"({"pat_key":502,"pat_name":"대분수의 덧셈","pat_type":"adv","status":"use"}])");
    }
    // The reply comes from the test's createReply, so each case can set its own.
    if (request.path.endsWith("createPat.json")) {
        return TScriptedServer::Response(200, "OK", createReply);
    }
    return TScriptedServer::Response(404, "Not Found", "");
}

class PatDialogs : public ::testing::Test {
protected:
    // The handler reads createReply through this when a request arrives, not when the server is
    // built, so a change made later in a test applies.
    PatDialogs()
        : server([this](const TScriptedServer::Request& request) { return Reply(request, createReply); }) {
        icons.Load(QStringLiteral(NUMIRA_TEST_SHARE_DIR "/quillfen/numira"));
    }

    // A session whose program folder holds the given revision files.
    std::unique_ptr<TSessionKit> Kit(const QList<QString>& revisions) {
        // Points the session at the scripted server, with the program folder under the temporary
        // folder.
        TSettings settings = TestSettings(temp.path(), server.url());
        settings.installFolder = temp.path() + u"/programs"_s;
        // Every revision file has two elementary grades, one middle and one high school grade, so
        // buttons 1, 2, 7 and 10 are shown.
        for (const QString& revision : revisions) {
            WriteBytes(settings.installFolder + u"/quillfen/numira/manager/"_s + revision + u".json"_s,
                       R"({"e_list":[{"grade_name":"초1","grade_id":"e1"},{"grade_name":"초2","grade_id":"e2"}],)"
                       R"("m_list":[{"grade_name":"중1","grade_id":"m1"}],)"
                       R"("h_list":[{"grade_name":"고1","grade_id":"h1"}]})");
        }
        return std::make_unique<TSessionKit>(settings);
    }

    // Bodies of every request so far whose path ends with the endpoint, in the order they were
    // sent.
    QList<QByteArray> Sent(const char* endpoint) const {
        QList<QByteArray> bodies;
        for (const TScriptedServer::Request& request : server.requests()) {
            if (request.path.endsWith(endpoint)) {
                bodies << request.body;
            }
        }
        return bodies;
    }

    QTemporaryDir temp;
    QByteArray createReply = R"({"code":"OK","value":{"patKey":77}})";
    TScriptedServer server;
    TIconLists icons;
    TNoShell shell;
};

// The index-th child of the first root node, as a category node.
TCategoryNode* Child(TCategoryTree* tree, int index) {
    return TCategoryTree::NodeOf(tree->rootNode(0)->child(index));
}

} // namespace

TEST_F(PatDialogs, ChoosingAGradeAndAUnitListsItsPatternsAndSelectReturnsTheKey) {
    auto kit = Kit({u"2022"_s});
    TFormSelectedPat dialog(kit->session, shell, icons);
    dialog.show();
    // Loading checks the first revision button but asks for no tree until a grade is chosen.
    dialog.LoadForm();
    EXPECT_TRUE(dialog.findChild<QToolButton*>(u"btnRevise1"_s)->isChecked());
    EXPECT_EQ(dialog.tree()->treeCategory()->topLevelItemCount(), 0) << "no tree before a grade";
    EXPECT_TRUE(Sent("categChildList.json").isEmpty());

    // Grade buttons past the end of a list are hidden.
    EXPECT_TRUE(dialog.findChild<QToolButton*>(u"btnGrade2"_s)->isVisible());
    EXPECT_FALSE(dialog.findChild<QToolButton*>(u"btnGrade3"_s)->isVisible());
    EXPECT_FALSE(dialog.findChild<QToolButton*>(u"btnGrade8"_s)->isVisible());
    EXPECT_FALSE(dialog.findChild<QToolButton*>(u"btnGrade11"_s)->isVisible());

    // A high-school grade has one semester, "전체"; an elementary one two.
    QTest::mouseClick(dialog.findChild<QToolButton*>(u"btnGrade10"_s), Qt::LeftButton);
    auto* first = dialog.findChild<QToolButton*>(u"btnSemester1"_s);
    auto* second = dialog.findChild<QToolButton*>(u"btnSemester2"_s);
    EXPECT_EQ(first->text(), u"전체"_s);
    EXPECT_FALSE(second->isVisible());
    QTest::mouseClick(dialog.findChild<QToolButton*>(u"btnGrade1"_s), Qt::LeftButton);
    EXPECT_EQ(first->text(), u"1학기"_s);
    EXPECT_TRUE(second->isVisible());
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(Sent("categChildList.json"),
              (QList<QByteArray>{"pId=0&pGradeId=h1&pReviseId=2022&pSemesterId=all",
                                 "pId=0&pGradeId=e1&pReviseId=2022&pSemesterId=s1",
                                 "pId=0&pGradeId=e1&pReviseId=2022&pSemesterId=s2"}));

    TCategoryTree* tree = dialog.tree();
    EXPECT_EQ(tree->rootNode(0)->text(0), u"유형목록"_s);
    ASSERT_EQ(tree->rootNode(0)->childCount(), 2);
    // A major unit lists no patterns and asks for none.
    tree->treeCategoryClick(Child(tree, 0));
    EXPECT_EQ(tree->title(), u"cl_key = 11"_s);
    EXPECT_TRUE(Sent("getPatList.json").isEmpty());
    EXPECT_EQ(dialog.findChild<QFrame*>(u"pn1"_s), nullptr);

    tree->treeCategoryClick(Child(tree, 1));
    // The body carries the three unit keys of unit 12.
    EXPECT_EQ(Sent("getPatList.json"), (QList<QByteArray>{"pMunitKey=3&pSunitKey=4&pPunitKey=0"}));
    ASSERT_NE(dialog.findChild<QFrame*>(u"pn2"_s), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>(u"labelPat1"_s)->text(), u"분모가 같은 분수"_s);
    // Pattern rows are stacked 36 pixels apart.
    EXPECT_EQ(dialog.findChild<QFrame*>(u"pn2"_s)->y() - dialog.findChild<QFrame*>(u"pn1"_s)->y(), 36);

    // The second row's select button returns its pattern, key 502, and accepts the dialog.
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"btnSelPat2"_s), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedPatKey(), 502);
    EXPECT_TRUE(kit->prompter.messages.isEmpty());
}

TEST_F(PatDialogs, EscapeClosesTheSelectionWithNoPattern) {
    auto kit = Kit({u"2022"_s});
    TFormSelectedPat dialog(kit->session, shell, icons);
    dialog.LoadForm();
    // The action runs once the dialog is shown modally by exec below; Escape rejects it, and the
    // chosen key stays 0.
    WhenModal<TFormSelectedPat>([](TFormSelectedPat* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.selectedPatKey(), 0);
}

TEST_F(PatDialogs, ARevisionWithoutItsFileHidesTheGrades) {
    auto kit = Kit({u"2015"_s});
    TFormSelectedPat dialog(kit->session, shell, icons);
    dialog.show();
    dialog.LoadForm();
    // Only the 2015 file exists, so loading the first revision reports the missing grade
    // information and hides both panels.
    EXPECT_EQ(kit->prompter.messages, (QStringList{u"해당 개정년도의 학년정보가 없습니다."_s}));
    EXPECT_FALSE(dialog.findChild<QFrame*>(u"panelGrade"_s)->isVisible());
    EXPECT_FALSE(dialog.findChild<QFrame*>(u"panelSemester"_s)->isVisible());

    // The second revision has its file, so the grades appear with no further message and still no
    // tree request.
    QTest::mouseClick(dialog.findChild<QToolButton*>(u"btnRevise2"_s), Qt::LeftButton);
    EXPECT_TRUE(dialog.findChild<QFrame*>(u"panelGrade"_s)->isVisible());
    EXPECT_EQ(kit->prompter.messages.size(), 1);
    EXPECT_TRUE(Sent("categChildList.json").isEmpty()) << "a revision alone loads no tree here";
}

TEST_F(PatDialogs, AddingAPattern) {
    struct TCase {
        const char* name;
        int type;              // -1: none chosen
        QString typed;         // empty: the edit left as it was
        QByteArray reply;
        QStringList messages;
        QList<QByteArray> sent;
        bool created;
    };
    const QByteArray created = R"({"code":"OK","value":{"patKey":77}})";
    const QList<TCase> cases = {
        {"no type", -1, u"분수 비교"_s, created, {u"유형타입을 선택하세요."_s}, {}, false},
        {"the prompt left as it was", 1, {}, created, {u"유형명을 입력하세요."_s}, {}, false},
        {"a blank name", 1, u"   "_s, created, {u"유형명을 입력하세요."_s}, {}, false},
        {"created", 1, u"분수 비교"_s, created, {},
         {"pPatName=%EB%B6%84%EC%88%98+%EB%B9%84%EA%B5%90&pMunitKey=3&pSunitKey=4&pPunitKey=9&pPatType=app"}, true},
        {"no key in the reply", 3, u"기타"_s, R"({"code":"OK","value":{}})", {},
         {"pPatName=%EA%B8%B0%ED%83%80&pMunitKey=3&pSunitKey=4&pPunitKey=9&pPatType=other"}, false},
        {"key 0", 0, u"기본"_s, R"({"code":"OK","value":{"patKey":0}})", {},
         {"pPatName=%EA%B8%B0%EB%B3%B8&pMunitKey=3&pSunitKey=4&pPunitKey=9&pPatType=base"}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = server.requests().size();
        // Set before the dialog is made; the server reads it when createPat arrives.
        createReply = c.reply;
        // No revision files are written; adding a pattern does not need them.
        auto kit = Kit({});
        TCategoryInfo unit;
        unit.cl_key = 40;
        unit.munit_key = 3;
        unit.sunit_key = 4;
        // These three keys are the unit keys sent in the create request.
        unit.punit_key = 9;
        TFormAddPat dialog(kit->session, icons);
        dialog.LoadForm(unit);
        dialog.show();
        // The edit starts with the prompt text. In the "prompt left as it was" case, that text
        // counts as no name.
        EXPECT_EQ(dialog.editPatName->text(), u"유형명을 입력하세요..."_s);
        EXPECT_TRUE(dialog.chosenType().isEmpty());
        if (c.type >= 0) {
            // A second choice replaces the first.
            dialog.imageAddPatTypeClick((c.type + 2) % 4);
            QTest::mouseClick(dialog.findChild<QWidget*>(u"imageAddPatType%1"_s.arg(c.type + 1)), Qt::LeftButton);
        }
        if (!c.typed.isEmpty()) {
            dialog.editPatName->setText(c.typed);
        }
        QTest::mouseClick(dialog.btnAddPat, Qt::LeftButton);

        QList<QByteArray> sent;
        // The server is shared by all cases, so only requests made after `before` belong to this
        // one.
        for (qsizetype i = before; i < server.requests().size(); ++i) {
            sent << server.requests()[i].body;
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(kit->prompter.messages, c.messages);
        // Validation failures send nothing. A reply without a key, or with key 0, gives no message
        // but counts as not created, so the dialog stays open.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.created);
        EXPECT_EQ(dialog.isVisible(), !c.created) << "a failed creation keeps the dialog open";
    }
}

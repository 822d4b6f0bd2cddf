// The sister services' category dialog: two trees fetched level by level
// from the question-bank servlet, and the choice it hands back.

#include "ModalDriver.h"
#include "ScriptedServer.h"
#include "SessionKit.h"
#include "screens/linkexams/FormVxMatchCl.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Servlet answers only POSTs to this path; anything else gets 404.
const QByteArray kServletPath = "/servlet/controller.admin.system.lecture.LectureManageServlet";

// Wraps a JSON value in the {"code":"OK","value":...} envelope with status 200.
QByteArray Ok(const QByteArray& value) {
    return TScriptedServer::Response(200, "OK", R"({"code":"OK","value":)" + value + "}");
}

// The servlet: category levels by cl1-cl4 and pattern category levels by
// grade, big and middle unit, as the question bank lists them.
QByteArray Servlet(const TScriptedServer::Request& request) {
    // Keyed by the exact request body. Any other body, such as the one for cl1=2, gets an empty
    // list. An entry with cl4 above 0 or pat_no above 0 marks the level where the dialog stops
    // asking.
    static const std::map<QByteArray, QByteArray> lists = {
        {"p_process=getLectureCategList&cl1=0&cl2=0&cl3=0&cl4=0",
         R"([{"cl1":1,"cl2":0,"cl3":0,"cl4":0,"categ_name":"수학"},)"
         R"({"cl1":2,"cl2":0,"cl3":0,"cl4":0,"categ_name":"과학"}])"},
        {"p_process=getLectureCategList&cl1=1&cl2=0&cl3=0&cl4=0",
         R"([{"cl1":1,"cl2":3,"cl3":0,"cl4":0,"categ_name":"중학 수학"}])"},
        {"p_process=getLectureCategList&cl1=1&cl2=3&cl3=0&cl4=0",
         R"([{"cl1":1,"cl2":3,"cl3":7,"cl4":12,"categ_name":"정수와 유리수"}])"},
        {"p_process=getPatCategList&grade_no=0&bunit_no=0&munit_no=0",
         R"([{"grade_no":7,"subject_no":2,"book_no":4,"bunit_no":0,"munit_no":0,"lunit_no":0,"pat_no":0,)"
         R"("categ_name":"중1 수학"}])"},
        {"p_process=getPatCategList&grade_no=7&bunit_no=0&munit_no=0",
         R"([{"grade_no":7,"subject_no":2,"book_no":4,"bunit_no":11,"munit_no":0,"lunit_no":0,"pat_no":0,)"
         R"("categ_name":"수와 연산"}])"},
        {"p_process=getPatCategList&grade_no=7&bunit_no=11&munit_no=0",
         R"([{"grade_no":7,"subject_no":2,"book_no":4,"bunit_no":11,"munit_no":21,"lunit_no":31,"pat_no":0,)"
         R"("categ_name":"정수"},)"
         R"({"grade_no":7,"subject_no":2,"book_no":4,"bunit_no":11,"munit_no":21,"lunit_no":31,"pat_no":401,)"
         R"("categ_name":"정수의 덧셈"}])"},
    };
    if (request.method != "POST" || request.path != kServletPath) {
        return TScriptedServer::Response(404, "Not Found", "");
    }
    // Lookup is byte-exact, so a change in parameter order or spacing falls through to "[]".
    const auto it = lists.find(request.body);
    return Ok(it != lists.end() ? it->second : QByteArray("[]"));
}

// By default every request is answered by Servlet. Subclass tests could pass a different script.
class VxMatchCl : public ::testing::Test {
protected:
    explicit VxMatchCl(TScriptedServer::Script script = Servlet) : server(std::move(script)) {}

    // The main service URL is closed, so only pelcraServiceUrl reaches the scripted server.
    // Returned by pointer so the kit can be declared before the dialog and outlive it.
    std::unique_ptr<TSessionKit> Kit(const QString& pelcraUrl) {
        TSettings settings = TestSettings(temp.path(), ClosedUrl());
        settings.pelcraServiceUrl = pelcraUrl;
        return std::make_unique<TSessionKit>(settings);
    }

    // Bodies in arrival order; tests slice off the ones sent after a recorded count.
    QList<QByteArray> Bodies() const {
        QList<QByteArray> bodies;
        for (const TScriptedServer::Request& request : server.requests()) {
            bodies << request.body;
        }
        return bodies;
    }

    QTemporaryDir temp;
    TScriptedServer server;
};

// The node reached from the root by child positions.
QTreeWidgetItem* Node(QTreeWidget* tree, std::initializer_list<int> path) {
    // An empty path gives the root. A missing child at any step gives nullptr from then on instead
    // of failing.
    QTreeWidgetItem* item = tree->topLevelItem(0);
    for (const int index : path) {
        item = item ? item->child(index) : nullptr;
    }
    return item;
}

// A null item yields an empty list.
QStringList ChildNames(const QTreeWidgetItem* item) {
    QStringList names;
    for (int i = 0; item && i < item->childCount(); ++i) {
        names << item->child(i)->text(0);
    }
    return names;
}

void Click(QTreeWidget* tree, QTreeWidgetItem* item) {
    // ASSERT in a void helper only returns from the helper, so the calling test continues but is
    // already marked failed.
    ASSERT_NE(item, nullptr);
    // Scrolled into view first so the item's visual rect is valid for the click position.
    tree->scrollToItem(item);
    // A real click on the viewport, so the tree's own click handling runs, not a direct call to
    // treeCategClick.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Reads image/categ/<name>.png under the install root, converted to ARGB32 so it compares pixel
// for pixel with a rendered icon.
QImage FolderPicture(const TSessionKit& kit, const char* name) {
    return QImage(kit.layout.GetInstallRoot() + u"/manager/image/categ/"_s + QString::fromLatin1(name) + u".png"_s)
        .convertToFormat(QImage::Format_ARGB32);
}

// Rendered at the image's own size so the two pictures line up pixel for pixel.
QImage IconPicture(const QTreeWidgetItem* item, QSize size) {
    return item->icon(0).pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(VxMatchCl, ShowingRequestsBothFirstLevelsAndOpensTheRoots) {
    auto kit = Kit(server.url());
    TFormVxMatchCl dialog(kit->session, u"중1"_s);
    // The constructor alone sends nothing.
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing is asked before the dialog shows";
    dialog.show();
    // Hiding and showing again must not reload, so loading belongs to the first show only.
    dialog.hide();
    dialog.show();

    const QList<TScriptedServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2) << "a second show asks nothing again";
    for (const TScriptedServer::Request& request : requests) {
        EXPECT_EQ(request.path, kServletPath);
        EXPECT_TRUE(request.headers.value("content-type").startsWith("application/x-www-form-urlencoded"))
            << request.headers.value("content-type").toStdString();
    }
    // The category list is asked for first, then the pattern list, each at level zero.
    EXPECT_EQ(Bodies(), (QList<QByteArray>{"p_process=getLectureCategList&cl1=0&cl2=0&cl3=0&cl4=0",
                                           "p_process=getPatCategList&grade_no=0&bunit_no=0&munit_no=0"}));

    QTreeWidgetItem* categRoot = dialog.treeCateg()->topLevelItem(0);
    QTreeWidgetItem* patRoot = dialog.treePatCateg()->topLevelItem(0);
    EXPECT_EQ(categRoot->text(0), u"vx 문항관리"_s);
    EXPECT_EQ(patRoot->text(0), u"vx 유형관리"_s);
    EXPECT_EQ(ChildNames(categRoot), (QStringList{u"수학"_s, u"과학"_s}));
    EXPECT_EQ(ChildNames(patRoot), (QStringList{u"중1 수학"_s}));
    EXPECT_EQ(dialog.btnOk()->text(), u"vx meta 설정 완료"_s);
    EXPECT_TRUE(dialog.findChild<QGroupBox*>(u"groupBoxCateg"_s)->isAncestorOf(dialog.treeCateg()));
    EXPECT_TRUE(dialog.findChild<QGroupBox*>(u"groupBoxPatCateg"_s)->isAncestorOf(dialog.treePatCateg()));

    // An opened parent is expanded and shows the open folder; its children
    // the closed one, as in the category trees of the screens.
    const QImage open = FolderPicture(*kit, "open");
    // The root must show the open picture and its first child the closed one, and the two pictures
    // must differ for this to prove anything.
    const QImage closed = FolderPicture(*kit, "close");
    ASSERT_FALSE(open.isNull());
    ASSERT_NE(open, closed);
    for (QTreeWidgetItem* root : {categRoot, patRoot}) {
        EXPECT_TRUE(root->isExpanded());
        EXPECT_EQ(IconPicture(root, open.size()), open);
        EXPECT_EQ(IconPicture(root->child(0), closed.size()), closed);
    }
}

// Each click in order, on one dialog: what it asks the servlet for (nothing
// when empty) and the two group box captions afterwards.
TEST_F(VxMatchCl, ClickingNodesRequestsChildrenAndSetsCaptionsByTheRules) {
    // An empty request means the click must send nothing.
    struct Step {
        const char* what;
        bool patTree;
        std::initializer_list<int> path;
        QByteArray request;
        QString categCaption;
        QString patCaption;
    };
    const QString categStart = u"vx 문항 분류"_s;
    const QString patStart = u"vx 유형 분류"_s;
    // Captions follow the rules: a category click renames the category box whether or not it asks
    // for children, and the pattern box changes only on a pattern with pat_no above 0. Clicking
    // either root changes neither caption nor the current node.
    const Step steps[] = {
        {"the root is never made current", false, {}, {}, categStart, patStart},
        {"a category with cl4 0 asks for its children", false, {0},
         "p_process=getLectureCategList&cl1=1&cl2=0&cl3=0&cl4=0", u"수학"_s, patStart},
        {"the current node again asks nothing", false, {0}, {}, u"수학"_s, patStart},
        {"a deeper category sends all four of its numbers", false, {0, 0},
         "p_process=getLectureCategList&cl1=1&cl2=3&cl3=0&cl4=0", u"중학 수학"_s, patStart},
        {"a category with cl4 above 0 asks nothing but is named", false, {0, 0, 0}, {}, u"정수와 유리수"_s, patStart},
        {"a pattern category with pat_no 0 asks and keeps the caption", true, {0},
         "p_process=getPatCategList&grade_no=7&bunit_no=0&munit_no=0", u"정수와 유리수"_s, patStart},
        {"a pattern category sends grade, big and middle unit", true, {0, 0},
         "p_process=getPatCategList&grade_no=7&bunit_no=11&munit_no=0", u"정수와 유리수"_s, patStart},
        {"a pattern (pat_no above 0) is named and asks nothing", true, {0, 0, 1}, {}, u"정수와 유리수"_s,
         u"정수의 덧셈"_s},
        {"the pattern root is never made current", true, {}, {}, u"정수와 유리수"_s, u"정수의 덧셈"_s},
    };

    auto kit = Kit(server.url());
    TFormVxMatchCl dialog(kit->session, u"중1"_s);
    dialog.show();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Only requests sent after this count belong to this step.
        const qsizetype before = server.requests().size();
        QTreeWidget* tree = step.patTree ? dialog.treePatCateg() : dialog.treeCateg();
        Click(tree, Node(tree, step.path));
        const QList<QByteArray> sent = Bodies().mid(before);
        EXPECT_EQ(sent, step.request.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{step.request});
        EXPECT_EQ(dialog.groupBoxCateg()->title(), step.categCaption);
        EXPECT_EQ(dialog.groupBoxPatCateg()->title(), step.patCaption);
    }
    // Clicking the pattern root last did not clear the current pattern.
    EXPECT_EQ(dialog.currentCateg(), Node(dialog.treeCateg(), {0, 0, 0}));
    EXPECT_EQ(dialog.currentPatCateg(), Node(dialog.treePatCateg(), {0, 0, 1}));
    ASSERT_NE(Node(dialog.treeCateg(), {0, 0}), nullptr);
    // A node that received children is expanded.
    EXPECT_TRUE(Node(dialog.treeCateg(), {0, 0})->isExpanded());
    EXPECT_EQ(ChildNames(Node(dialog.treePatCateg(), {0, 0})), (QStringList{u"정수"_s, u"정수의 덧셈"_s}));
}

// Making a node current again asks again and appends without removing what is there. After {0},
// {1}, {0}, two copies of the same child are shown and two identical requests were sent.
TEST_F(VxMatchCl, ChildrenAreAppendedAgainEachTimeANodeIsMadeCurrentAgain) {
    auto kit = Kit(server.url());
    TFormVxMatchCl dialog(kit->session, {});
    dialog.show();
    QTreeWidget* tree = dialog.treeCateg();
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    // Direct calls run the same handling as a click, without needing the items to be visible.
    dialog.treeCategClick(Node(tree, {0}));
    dialog.treeCategClick(Node(tree, {1}));
    dialog.treeCategClick(Node(tree, {0}));
    EXPECT_EQ(ChildNames(Node(tree, {0})), (QStringList{u"중학 수학"_s, u"중학 수학"_s}));
    EXPECT_EQ(Bodies().count("p_process=getLectureCategList&cl1=1&cl2=0&cl3=0&cl4=0"), 2);
    // A level the servlet lists empty leaves the node closed.
    EXPECT_EQ(Node(tree, {1})->childCount(), 0);
    EXPECT_FALSE(Node(tree, {1})->isExpanded());
}

// By the final clicks the current category is {0, 0}, with cl3 and cl4 at 0. The current pattern
// is {0, 0, 1}, with lunit 31 and pat 401.
TEST_F(VxMatchCl, OkHandsBackCopiesOfBothCurrentRecords) {
    auto kit = Kit(server.url());
    TVxMetaInfo meta;
    {
        auto dialog = std::make_unique<TFormVxMatchCl>(kit->session, u"중1"_s);
        dialog->show();
        dialog->treeCategClick(Node(dialog->treeCateg(), {0}));
        dialog->treeCategClick(Node(dialog->treeCateg(), {0, 0}));
        dialog->treePatCategClick(Node(dialog->treePatCateg(), {0}));
        dialog->treePatCategClick(Node(dialog->treePatCateg(), {0, 0}));
        dialog->treePatCategClick(Node(dialog->treePatCateg(), {0, 0, 1}));
        WhenModal<TFormVxMatchCl>([](TFormVxMatchCl* open) { QTest::mouseClick(open->btnOk(), Qt::LeftButton); });
        ASSERT_EQ(dialog->exec(), QDialog::Accepted);
        // result() returns a TVxMetaInfo by value, so it must hold up after the dialog is
        // destroyed at the end of this block.
        meta = dialog->result();
    }
    // The dialog and its records are gone; the copies stay.
    EXPECT_EQ(meta.categ_info.cl1, 1);
    EXPECT_EQ(meta.categ_info.cl2, 3);
    EXPECT_EQ(meta.categ_info.cl3, 0);
    EXPECT_EQ(meta.categ_info.cl4, 0);
    EXPECT_EQ(meta.categ_info.categ_name, u"중학 수학"_s);
    EXPECT_EQ(meta.pat_info.grade_no, 7);
    EXPECT_EQ(meta.pat_info.subject_no, 2);
    EXPECT_EQ(meta.pat_info.book_no, 4);
    EXPECT_EQ(meta.pat_info.bunit_no, 11);
    EXPECT_EQ(meta.pat_info.munit_no, 21);
    EXPECT_EQ(meta.pat_info.lunit_no, 31);
    EXPECT_EQ(meta.pat_info.pat_no, 401);
    EXPECT_EQ(meta.pat_info.categ_name, u"정수의 덧셈"_s);
    // Nothing in the dialog sets explain_lecture.
    EXPECT_TRUE(meta.explain_lecture.isEmpty());
}

TEST_F(VxMatchCl, NothingChosenHandsBackTheRootsEmptyRecords) {
    auto kit = Kit(server.url());
    TFormVxMatchCl dialog(kit->session, {});
    dialog.show();
    // Clicking the roots chooses nothing either.
    Click(dialog.treeCateg(), Node(dialog.treeCateg(), {}));
    Click(dialog.treePatCateg(), Node(dialog.treePatCateg(), {}));
    // Even with nothing chosen, TakeResult returns a record, zeroed and unnamed.
    const std::unique_ptr<TVxMetaInfo> meta = dialog.TakeResult();
    ASSERT_NE(meta, nullptr);
    // OR-ing all four numbers is 0 only if each one is 0.
    EXPECT_EQ(meta->categ_info.cl1 | meta->categ_info.cl2 | meta->categ_info.cl3 | meta->categ_info.cl4, 0);
    EXPECT_TRUE(meta->categ_info.categ_name.isEmpty()) << "the root's name is not a category name";
    const TVxPatCategInfo& pat = meta->pat_info;
    EXPECT_EQ(pat.grade_no | pat.subject_no | pat.book_no | pat.bunit_no | pat.munit_no | pat.lunit_no | pat.pat_no, 0);
    EXPECT_TRUE(pat.categ_name.isEmpty());
}

// Replies the dialog cannot use, for the first levels: the trees keep only
// their roots and the dialog stays usable.
TEST(VxMatchClFailures, AFailedOrUnreadableReplyLeavesOnlyTheRoots) {
    // The FAIL case expects no message, while an unreachable server, an HTTP error or an
    // unreadable value each tell the user. In the last case only the one object survives, with
    // "abc" read as 0 and null read as "-".
    struct Case {
        const char* what;
        QByteArray reply;  // empty: nothing listens
        int children;      // of each root
        bool told;         // the user was told (a list it cannot read, entries left out)
    };
    const Case cases[] = {
        {"the server is down", {}, 0, true},
        {"a FAIL reply", TScriptedServer::Response(200, "OK", R"({"code":"FAIL","value":{"fail_msg":"점검중"}})"), 0,
         false},
        {"not JSON", TScriptedServer::Response(200, "OK", "<html>busy</html>"), 0, true},
        {"an HTTP error", TScriptedServer::Response(500, "Internal Server Error", "trace"), 0, true},
        {"a value that is an object", Ok(R"({"cl1":1,"categ_name":"x"})"), 0, true},
        {"a value that is a text", Ok(R"("none")"), 0, true},
        {"no value", TScriptedServer::Response(200, "OK", R"({"code":"OK"})"), 0, true},
        {"entries that are not objects are left out", Ok(R"([3,"x",null,[],{"cl1":"abc","categ_name":null}])"), 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir temp;
        std::unique_ptr<TScriptedServer> server;
        // The main URL is closed in every case, so only pelcraServiceUrl decides what the dialog
        // reaches.
        TSettings settings = TestSettings(temp.path(), ClosedUrl());
        if (c.reply.isEmpty()) {
            settings.pelcraServiceUrl = ClosedUrl();
        } else {
            // Answers every request, including both first-level lists, with the same reply.
            server = std::make_unique<TScriptedServer>(TScriptedServer::Always(c.reply));
            settings.pelcraServiceUrl = server->url();
        }
        TSessionKit kit(settings);
        TFormVxMatchCl dialog(kit.session, {});
        dialog.show();
        for (QTreeWidget* tree : {dialog.treeCateg(), dialog.treePatCateg()}) {
            ASSERT_EQ(tree->topLevelItemCount(), 1);
            EXPECT_EQ(tree->topLevelItem(0)->childCount(), c.children);
            // A root is expanded only when it received at least one child.
            EXPECT_EQ(tree->topLevelItem(0)->isExpanded(), c.children > 0);
        }
        EXPECT_EQ(!kit.prompter.messages.isEmpty(), c.told) << kit.prompter.messages.join(u" | "_s).toStdString();
        // The choice stays empty whatever the reply was.
        const TVxMetaInfo meta = dialog.result();
        EXPECT_EQ(meta.categ_info.cl1, 0);
        EXPECT_EQ(meta.pat_info.pat_no, 0);
        if (c.children > 0) {
            // What could be read of a malformed entry: numbers as 0, null as "-".
            QTreeWidgetItem* odd = dialog.treeCateg()->topLevelItem(0)->child(0);
            ASSERT_NE(odd, nullptr);
            EXPECT_EQ(odd->text(0), u"-"_s);
            // The malformed entry can still be made current, and its read values become the chosen
            // category.
            dialog.treeCategClick(odd);
            EXPECT_EQ(dialog.result().categ_info.cl1, 0);
            EXPECT_EQ(dialog.result().categ_info.categ_name, u"-"_s);
        }
    }
}

TEST_F(VxMatchCl, AFailedChildRequestLeavesTheNodeAsItWasButCurrent) {
    auto kit = Kit(server.url());
    TFormVxMatchCl dialog(kit->session, {});
    dialog.show();
    QTreeWidgetItem* math = Node(dialog.treeCateg(), {0});
    ASSERT_NE(math, nullptr);
    // The servlet goes away after listing the first level.
    kit->settings.pelcraServiceUrl = ClosedUrl();
    dialog.treeCategClick(math);
    // The failed node gets no children and stays closed, but it still becomes current and names
    // the caption, and the user is told.
    EXPECT_EQ(math->childCount(), 0);
    EXPECT_FALSE(math->isExpanded());
    EXPECT_EQ(dialog.currentCateg(), math);
    EXPECT_EQ(dialog.groupBoxCateg()->title(), u"수학"_s);
    EXPECT_FALSE(kit->prompter.messages.isEmpty());
}

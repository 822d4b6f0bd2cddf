/*
 * Tests for TCategoryTree, the folder tree a content screen shows beside its list. Each test
 * builds a tree over a TCategoryTreeConfig and lets InitCategory fetch the first level. It then
 * drives the tree through clicks, context menus and their item handlers, and label editors. It
 * checks four things: the events recorded by TFakeHost, the dialog calls recorded by shell, the
 * messages recorded by prompter, and the rows in the development server's database. Server state
 * is changed either through api.Form, behind the tree's back, or through TScriptedServer replies
 * that answer every request with set bodies.
 */
#include "Content.h"
#include "ScreenFixture.h"
#include "ScriptedServer.h"
#include "Seed.h"
#include "SessionKit.h"
#include "net/ListReply.h"
#include "screens/common/CategoryTree.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// Address prefix for the exam family's folder requests. Tests call it through api.Form to change
// folders on the server without the tree knowing, for example to add a folder after a level was
// already fetched.
const QString kExamApi = u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"_s;

// A screen around the tree that records what the tree asked of it.
class TFakeHost : public ICategoryTreeHost {
public:
    // While building is true, the tree undoes a click on another node: the first test expects the
    // selection and the current item to go back to the folder that was selected before.
    bool IsBuildingPage() const override { return building; }
    void ClearContentList() override { events << u"clear"_s; }
    void ListFolderContent(TCategoryInfo& folder) override { events << u"list %1"_s.arg(folder.cl_key); }
    void ListLocalContent() override { events << u"local"_s; }
    // The one host item is enabled only for a node whose cl_key is not 0 and only while cartFull
    // is set, so the root never enables it, even with a full cart.
    void AddContentMenuItems(QMenu& menu, TCategoryInfo& node) override {
        menu.addAction(u"해당 폴더로 문항 이동"_s)->setEnabled(node.cl_key != 0 && cartFull);
    }
    // This host never turns dropped data into keys.
    QJsonArray DropKeys(const QMimeData*, const TCategoryInfo&) override { return {}; }
    void ContentMoved() override { events << u"moved"_s; }

    bool building = false;
    bool cartFull = false;
    // Each recorded call in order, for example "clear" then "list 7". Tests compare whole lists,
    // so an extra or reordered call fails them.
    QStringList events;
};

TCategoryNode* NodeOf(QTreeWidgetItem* item) { return TCategoryTree::NodeOf(item); }

class Tree : public ::testing::Test, public TScreenFixture {
protected:
    // Returns a tree that is sized and shown, and whose root level InitCategory has already
    // fetched. host is passed by reference, so anything InitCategory asks of the host is already
    // in host.events when Make returns.
    std::unique_ptr<TCategoryTree> Make(TCategoryTreeConfig config) {
        auto tree = std::make_unique<TCategoryTree>(session, shell, icons, std::move(config), host);
        tree->resize(300, 600);
        tree->show();
        tree->InitCategory();
        return tree;
    }
    // The exam screen keeps a local root node. The tests show that its menu adds and renames
    // through the shell's dialog, while editing the selected node's label renames in place and
    // sends pOrder=0.
    static TCategoryTreeConfig ExamConfig() {
        TCategoryTreeConfig config;
        config.family = ExamCategoryFamily();
        config.localRoot = true;
        config.editing = TFolderEditing::DialogOrSelectedLabel;
        return config;
    }
    // The passage screen: folders added through the dialog, renamed in place.
    static TCategoryTreeConfig PassageConfig() {
        TCategoryTreeConfig config;
        config.family = ExamCategoryFamily();
        config.localRoot = true;
        config.editing = TFolderEditing::AddByDialog;
        config.editItemText = u"폴더 이름변경"_s;
        config.title = TFolderTitle::Key;
        config.moveSelectsTarget = true;
        return config;
    }
    // A screen that adds and renames in place and says nothing on a refusal.
    static TCategoryTreeConfig InPlaceConfig() {
        TCategoryTreeConfig config;
        config.family = LinkExamCategoryFamily(u"kovix"_s, u"mid"_s);
        config.editing = TFolderEditing::InPlace;
        config.editFailText.clear();
        return config;
    }
    // Types the name into the node's open label editor and presses Enter.
    static void TypeName(TCategoryTree& tree, QTreeWidgetItem* node, const QString& name) {
        auto* editor = qobject_cast<QLineEdit*>(tree.treeCategory()->itemWidget(node, 0));
        ASSERT_NE(editor, nullptr) << "no label editor is open";
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Counts the exam family's folders under key on the server. Key 0 is the top level, which the
    // first test compares with the root node's child count.
    qint64 ChildCount(qint64 key) {
        return devserver::AsInt(
            harness.server().db().Query("SELECT COUNT(*) FROM categories WHERE family = 'exam' AND parent_key = ?", {key}).at(0).at(0));
    }
    // Keeps the menu's order and drops disabled actions, so a list such as {"폴더 추가"} means that
    // only the first item can be used.
    static QStringList EnabledItems(QMenu* menu) {
        QStringList items;
        for (QAction* action : menu->actions()) {
            if (action->isEnabled()) {
                items << action->text();
            }
        }
        return items;
    }
    TFakeHost host;
};

} // namespace

// The first click on a folder fetches its level from the server and asks the host to list its
// content. A later click only lists, even after the server has gained a folder.
TEST_F(Tree, FirstClickFetchesAndListsLaterClicksOnlyList) {
    auto tree = Make(ExamConfig());
    TCategoryNode* root = tree->rootNode(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->childCount(), ChildCount(0));
    EXPECT_EQ(tree->localRootNode()->text(0), "로컬파일");
    // After InitCategory the host has been asked to clear the list once and to list nothing.
    EXPECT_EQ(host.events, QStringList{"clear"});  // the roots list nothing

    // child(1) is the second top-level folder of the demo data. The test later requires it to hold
    // folders of its own.
    TCategoryNode* folder = NodeOf(root->child(1));
    const qint32 key = folder->info()->cl_key;
    host.events.clear();
    tree->treeCategoryClick(folder);
    EXPECT_EQ(host.events, (QStringList{"clear", u"list %1"_s.arg(key)}));
    // Title format for a folder under ExamConfig: its key, a dash, then its label.
    EXPECT_EQ(tree->title(), u"cl_key = %1 - %2"_s.arg(key).arg(folder->text(0)));
    const int children = folder->childCount();
    EXPECT_EQ(children, ChildCount(key));
    EXPECT_GT(children, 0);

    // The server gains a folder; clicking elsewhere and back only lists.
    api.Form(kExamApi + u"createCategItem.json"_s,
             {{u"pParentId"_s, QString::number(key)}, {u"pDepth"_s, QString::number(folder->info()->depth + 1)},
              {u"pText"_s, u"새 단원"_s}, {u"pOrder"_s, u"0"_s}});
    tree->treeCategoryClick(root);
    EXPECT_EQ(tree->title(), u"cl_key = 0 - 파일목록"_s);
    host.events.clear();
    tree->treeCategoryClick(folder);
    EXPECT_EQ(host.events, (QStringList{"clear", u"list %1"_s.arg(key)}));
    // The count is unchanged, which shows that the second click did not fetch the level again.
    EXPECT_EQ(folder->childCount(), children);

    // A click while a page is built is undone.
    host.building = true;
    tree->treeCategoryClick(root);
    EXPECT_EQ(tree->selectedNode(), folder);
    EXPECT_EQ(tree->treeCategory()->currentItem(), folder);
    host.building = false;

    // The local root gets its own title and asks the host for "local" instead of a folder listing.
    tree->treeCategoryClick(tree->localRootNode());
    EXPECT_EQ(tree->title(), "로컬폴더");
    EXPECT_EQ(host.events.last(), "local");
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// Every request to this server gets a reply whose value is null. The tree must treat that as an
// empty level, not as a bad reply.
TEST_F(Tree, ANullValueAddsNoChildrenButStillLists) {
    TScriptedServer server(TScriptedServer::Always(TScriptedServer::Response(200, "OK", R"({"code":"OK","value":null})")));
    TSettings scripted = settings;
    scripted.serverUrl = server.url();
    TApiClient scriptedApi(scripted, layout, prompter);
    TSession scriptedSession{scripted, user, layout, prompter, scriptedApi};
    TCategoryTree tree(scriptedSession, shell, icons, ExamConfig(), host);
    tree.InitCategory();
    TCategoryNode* root = tree.rootNode(0);
    EXPECT_EQ(root->childCount(), 0);
    // A folder of its own, clicked for the first time.
    auto* folder = new TCategoryNode(NewCategoryInfo(5, 0, u"폴더"_s, false, false, u"close"_s, 1));
    folder->setIcon(0, root->icon(0));
    root->addChild(folder);
    // The icon's cache key is noted to show that a fetch which brings no children leaves the
    // closed icon as it is.
    const qint64 closed = folder->icon(0).cacheKey();
    host.events.clear();
    tree.treeCategoryClick(folder);
    EXPECT_EQ(folder->childCount(), 0);
    EXPECT_EQ(folder->icon(0).cacheKey(), closed);
    EXPECT_EQ(host.events, (QStringList{"clear", "list 5"}));
    // Two requests: InitCategory's root fetch, then the click's fetch, whose form body names the
    // folder's key 5.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().value(1).body, "pId=5");
}

// A level the program cannot read is said to be so, as other malformed
// replies are; folders whose key is no whole number in range are left out,
// and the tree says how many.
TEST_F(Tree, ALevelThatIsNoListOrFoldersWithoutKeysAreSaid) {
    // Each case gives a reply body, the top-level names the tree should keep, and the messages
    // prompter should have recorded.
    const struct {
        const char* what;
        QByteArray reply;
        QStringList children;
        QStringList messages;
    } cases[] = {
        {"a text as value", R"({"code":"OK","value":"[]"})", {}, {QString::fromUtf8(kBadReplyText)}},
        {"no value", R"({"code":"OK"})", {}, {QString::fromUtf8(kBadReplyText)}},
        {"an object as value", R"({"code":"OK","value":{"id":"5","text":"가"}})", {},
         {QString::fromUtf8(kBadReplyText)}},
        {"keys that are no keys",
         R"({"code":"OK","value":[{"id":"5","text":"가"},{"id":"1.5","text":"나"},{"id":true,"text":"다"},)"
         R"({"id":2147483648,"text":"라"},{"id":6,"text":"마"},{"id":"7","text":"바","data":"깊이"}]})",
         {u"가"_s, u"마"_s}, {LeftOutText(4)}},
    };
    // Each case gets its own server, session and tree. prompter is cleared first, so the messages
    // compared belong to this case only.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TScriptedServer server(TScriptedServer::Always(TScriptedServer::Response(200, "OK", c.reply)));
        TSettings scripted = settings;
        scripted.serverUrl = server.url();
        TApiClient scriptedApi(scripted, layout, prompter);
        TSession scriptedSession{scripted, user, layout, prompter, scriptedApi};
        prompter.messages.clear();
        TCategoryTree tree(scriptedSession, shell, icons, ExamConfig(), host);
        tree.InitCategory();
        QStringList children;
        for (int i = 0; i < tree.rootNode(0)->childCount(); ++i) {
            children << NodeOf(tree.rootNode(0)->child(i))->info()->cl_name;
        }
        EXPECT_EQ(children, c.children);
        EXPECT_EQ(prompter.messages, c.messages);
    }
}

// The folder menu is built only for server nodes. Its enabled items depend on whether the node is
// the root and on the host's cart.
TEST_F(Tree, TheFolderMenuFollowsTheNodeAndTheCart) {
    auto tree = Make(ExamConfig());
    TCategoryNode* root = tree->rootNode(0);
    TCategoryNode* folder = NodeOf(root->child(0));
    // No menu is built for a null node or for the local root.
    EXPECT_EQ(tree->BuildContextMenu(nullptr), nullptr);
    EXPECT_EQ(tree->BuildContextMenu(tree->localRootNode()), nullptr);
    struct Case {
        TCategoryNode* node;
        bool cartFull;
        QStringList enabled;
    } cases[] = {
        {root, false, {"폴더 추가"}},
        {root, true, {"폴더 추가"}},
        {folder, false, {"폴더 추가", "폴더 수정", "폴더 삭제"}},
        {folder, true, {"폴더 추가", "폴더 수정", "폴더 삭제", "해당 폴더로 문항 이동"}},
    };
    // BuildContextMenu also records the node it was built for as contextNode. The menu item
    // handlers used in later tests act on that node.
    for (const Case& c : cases) {
        host.cartFull = c.cartFull;
        const std::unique_ptr<QMenu> menu = tree->BuildContextMenu(c.node);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(EnabledItems(menu.get()), c.enabled);
        EXPECT_EQ(tree->contextNode(), c.node);
    }
}

TEST_F(Tree, DialogAddAndRename) {
    auto tree = Make(ExamConfig());
    TCategoryNode* root = tree->rootNode(0);
    TCategoryNode* parent = NodeOf(root->child(0));
    tree->treeCategoryClick(parent);
    // Add: the dialog's new folder becomes the selected child.
    shell.addCategAnswers.push_back([](const TCategoryInfo& data) {
        return NewCategoryInfo(900, data.cl_key, u"추가한 폴더"_s, false, false, u"close"_s, data.depth + 1);
    });
    tree->BuildContextMenu(parent);
    tree->menuItemAddCategClick();
    ASSERT_EQ(shell.calls.size(), 1);
    // The shell call ends with the parent's label, the request address and the action name
    // "add_categ".
    EXPECT_TRUE(shell.calls[0].endsWith(u"%1 createCategItem.json add_categ"_s.arg(parent->text(0))));
    TCategoryNode* added = tree->selectedNode();
    EXPECT_EQ(added->info()->cl_key, 900);
    EXPECT_EQ(added->parent(), parent);
    // After a dialog add the title is the key alone, with no label.
    EXPECT_EQ(tree->title(), "cl_key = 900");

    // Rename without an order change: the node takes the name.
    TCategoryNode* folder = NodeOf(parent->child(0));
    shell.addCategAnswers.push_back([](const TCategoryInfo& data) {
        auto renamed = CopyCategoryInfo(data);
        renamed->cl_name = u"새 이름"_s;
        return renamed;
    });
    tree->BuildContextMenu(folder);
    tree->menuItemEditCategClick();
    EXPECT_TRUE(shell.calls[1].contains("editCategItem.json edit_categ"));
    EXPECT_EQ(folder->text(0), "새 이름");
    EXPECT_EQ(tree->selectedNode(), folder);

    // Rename with another order: the level is reloaded in the server's order.
    const qint32 key = folder->info()->cl_key;
    // The server's copy is renamed and moved to order 999 first, so the reload that follows an
    // order change gets the server's name and position.
    api.Form(kExamApi + u"editCategItem.json"_s, {{u"pId"_s, QString::number(key)}, {u"pText"_s, u"맨 뒤로"_s},
                                                  {u"pOrder"_s, u"999"_s}});
    shell.addCategAnswers.push_back([](const TCategoryInfo& data) {
        auto moved = CopyCategoryInfo(data);
        moved->order = 999;
        return moved;
    });
    tree->BuildContextMenu(folder);
    tree->menuItemEditCategClick();
    // After the reload, the node with this key is last in its level and shows the server's name.
    // Selection has moved to the parent.
    TCategoryNode* last = NodeOf(parent->child(parent->childCount() - 1));
    EXPECT_EQ(last->info()->cl_key, key);
    EXPECT_EQ(last->text(0), "맨 뒤로");
    EXPECT_EQ(tree->selectedNode(), parent);
}

// Runs once with the dialog and once in place. In both, a folder made before its parent's level
// was fetched must not appear twice once the level is fetched.
TEST_F(Tree, AFolderAddedBeforeItsLevelWasFetchedShowsOnce) {
    struct Case {
        const char* name;
        bool dialog;
    } cases[] = {{"dialog", true}, {"in place", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCategoryTreeConfig config = ExamConfig();
        config.editing = c.dialog ? TFolderEditing::DialogOrSelectedLabel : TFolderEditing::InPlace;
        auto tree = Make(std::move(config));
        TCategoryNode* root = tree->rootNode(0);
        // A folder that holds folders on the server, never clicked yet.
        TCategoryNode* parent = nullptr;
        // Picks the first top-level folder that has folders on the server. Its level has not been
        // fetched yet (load_category is false and it has no child nodes).
        for (int i = 0; i < root->childCount() && !parent; ++i) {
            TCategoryNode* folder = NodeOf(root->child(i));
            if (ChildCount(folder->info()->cl_key) > 0) {
                parent = folder;
            }
        }
        ASSERT_NE(parent, nullptr);
        ASSERT_EQ(parent->childCount(), 0);
        ASSERT_FALSE(parent->info()->load_category);

        // The dialog creates the folder on the server, as the real one does.
        shell.addCategAnswers.clear();
        // The answer creates the folder on the server through api, like the real dialog. It reads
        // the new key from value.id, which comes as a string and is converted with toInt.
        shell.addCategAnswers.push_back([this](const TCategoryInfo& data) {
            const QJsonObject reply = api.Form(kExamApi + u"createCategItem.json"_s,
                                               {{u"pParentId"_s, QString::number(data.cl_key)},
                                                {u"pDepth"_s, QString::number(data.depth + 1)},
                                                {u"pText"_s, u"먼저 만든 폴더"_s},
                                                {u"pOrder"_s, u"0"_s}});
            const qint32 key = reply.value("value").toObject().value("id").toString().toInt();
            return NewCategoryInfo(key, data.cl_key, u"먼저 만든 폴더"_s, false, false, u"close"_s, data.depth + 1);
        });
        tree->BuildContextMenu(parent);
        tree->menuItemAddCategClick();
        TCategoryNode* added = tree->selectedNode();
        ASSERT_NE(added, nullptr);
        // In place, the add only opens a label editor on a node without a key. Pressing Enter in
        // TypeName creates the folder on the server.
        if (!c.dialog) {
            TypeName(*tree, added, u"먼저 만든 폴더"_s);
        }
        const qint32 key = added->info()->cl_key;
        ASSERT_GT(key, 0) << prompter.messages.join('|').toStdString();

        // This first click fetches the level, which already holds the new folder. The fetch has to
        // merge it with the node the tree already shows.
        tree->treeCategoryClick(parent);
        EXPECT_EQ(parent->childCount(), ChildCount(parent->info()->cl_key));
        int shown = 0;
        for (int i = 0; i < parent->childCount(); ++i) {
            shown += NodeOf(parent->child(i))->info()->cl_key == key ? 1 : 0;
        }
        EXPECT_EQ(shown, 1);
        // The node the user already had is the one that stays.
        EXPECT_EQ(tree->FindChild(parent, key), added);
        EXPECT_EQ(added->text(0), "먼저 만든 폴더");
        EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    }
}

// Three configurations are compared: who adds (dialog or new node), who renames (dialog or label),
// and whether the title carries the label.
TEST_F(Tree, EachScreenAddsRenamesAndTitlesItsOwnWay) {
    struct Case {
        const char* name;
        // config is copied into each Make call, so every case starts from its own tree.
        TCategoryTreeConfig config;
        QString renameItem;
        bool addsByDialog;
        bool renamesByDialog;
        bool keyOnlyTitle;
    } cases[] = {
        {"exam", ExamConfig(), u"폴더 수정"_s, true, true, false},
        {"passage", PassageConfig(), u"폴더 이름변경"_s, true, false, true},
        {"in place", InPlaceConfig(), u"폴더 수정"_s, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell.calls.clear();
        auto tree = Make(c.config);
        TCategoryNode* root = tree->rootNode(0);
        ASSERT_GE(root->childCount(), 2);
        TCategoryNode* folder = NodeOf(root->child(0));
        TCategoryNode* other = NodeOf(root->child(1));
        const qint32 key = folder->info()->cl_key;

        QStringList items;
        const std::unique_ptr<QMenu> menu = tree->BuildContextMenu(folder);
        for (QAction* action : menu->actions()) {
            items << action->text();
        }
        // The first three menu items keep this order on every screen; only the rename item's text
        // differs.
        EXPECT_EQ(items.mid(0, 3), (QStringList{"폴더 추가", c.renameItem, "폴더 삭제"}));
        // The temporary unique_ptr holding the root's menu lasts until the end of this full
        // expression, so the menu is still alive while EnabledItems reads it.
        EXPECT_EQ(EnabledItems(tree->BuildContextMenu(root).get()), QStringList{"폴더 추가"});

        if (TCategoryNode* local = tree->localRootNode()) {
            tree->treeCategoryClick(local);
            EXPECT_EQ(tree->title(), "로컬폴더");
        }
        tree->treeCategoryClick(root);
        EXPECT_EQ(tree->title(), c.keyOnlyTitle ? u"cl_key = 0"_s : u"cl_key = 0 - 파일목록"_s);
        tree->treeCategoryClick(folder);
        EXPECT_EQ(tree->title(), c.keyOnlyTitle ? u"cl_key = %1"_s.arg(key)
                                                : u"cl_key = %1 - %2"_s.arg(key).arg(folder->text(0)));

        // "폴더 추가": the dialog (cancelled here) or a new node to name.
        const int children = folder->childCount();
        tree->BuildContextMenu(folder);
        tree->menuItemAddCategClick();
        if (c.addsByDialog) {
            // The dialog call carries the folder's key and label. shell.addCategAnswers holds no
            // answer in this test, and the folder's children and the selection stay as they were.
            EXPECT_EQ(shell.calls, QStringList{u"ShowFormAddCateg %1 %2 createCategItem.json add_categ"_s.arg(key).arg(
                                       folder->text(0))});
            EXPECT_EQ(folder->childCount(), children);
            EXPECT_EQ(tree->selectedNode(), folder);
        } else {
            EXPECT_TRUE(shell.calls.isEmpty());
            ASSERT_EQ(folder->childCount(), children + 1);
            TCategoryNode* created = tree->selectedNode();
            EXPECT_EQ(created->parent(), folder);
            // Key -1 marks a node that has a label editor but no folder on the server yet.
            EXPECT_EQ(created->info()->cl_key, -1);
            auto* editor = tree->treeCategory()->itemWidget(created, 0);
            ASSERT_NE(editor, nullptr);
            // Escape leaves the new node unnamed, so the next step starts with no open editor on
            // it.
            QTest::keyClick(editor, Qt::Key_Escape);  // left unnamed
            QCoreApplication::processEvents();
        }

        // The second item on another folder: the dialog, or its label opens
        // for editing and it becomes the current folder.
        shell.calls.clear();
        TCategoryNode* selectedBefore = tree->selectedNode();
        tree->BuildContextMenu(other);
        tree->menuItemEditCategClick();
        if (c.renamesByDialog) {
            // The rename dialog gets the other folder's own key, but the second field holds the
            // root's label, its parent's name. The selection does not move.
            EXPECT_EQ(shell.calls, QStringList{u"ShowFormAddCateg %1 파일목록 editCategItem.json edit_categ"_s.arg(
                                       other->info()->cl_key)});
            EXPECT_EQ(tree->selectedNode(), selectedBefore);
        } else {
            EXPECT_TRUE(shell.calls.isEmpty());
            // In the label cases, the folder being renamed becomes both the selected node and the
            // current item, and its editor is open.
            EXPECT_EQ(tree->selectedNode(), other);
            EXPECT_EQ(tree->treeCategory()->currentItem(), other);
            EXPECT_NE(tree->treeCategory()->itemWidget(other, 0), nullptr);
        }
        EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    }
}

// What a rename by label sends, against a server that takes or refuses it.
TEST_F(Tree, RenamingByLabelSendsTheScreensRequest) {
    // The three ways a label edit can start. They differ in whether the tree is expecting a rename
    // when the editor closes.
    enum class How {
        Menu,       // the rename item of the folder menu, then the name typed
        Selected,   // the label of the selected node edited
        Unselected, // the label of a node that is neither selected nor being renamed
    };
    // Each case sets the screen, how the edit starts, whether it is on the root, whether the
    // server accepts it, and what should follow: the request body, the messages, and the name the
    // node ends with.
    struct Case {
        const char* name;
        TCategoryTreeConfig config;
        How how;
        bool root;
        bool accepted;
        QByteArray sent;  // the body of the rename request; empty for none
        QStringList messages;
        QString shown;
    } cases[] = {
        {"exam: the selected folder", ExamConfig(), How::Selected, false, true, "pId=5&pText=Renamed&pOrder=0", {},
         u"Renamed"_s},
        {"exam: refused", ExamConfig(), How::Selected, false, false, "pId=5&pText=Renamed&pOrder=0",
         {u"폴더를 수정중 에러가 발생하였습니다."_s}, u"Folder"_s},
        {"exam: a folder not selected", ExamConfig(), How::Unselected, false, true, "", {}, u"Folder"_s},
        {"passage: by the menu", PassageConfig(), How::Menu, false, true, "pId=5&pText=Renamed", {}, u"Renamed"_s},
        {"passage: refused", PassageConfig(), How::Menu, false, false, "pId=5&pText=Renamed",
         {u"폴더를 수정중 에러가 발생하였습니다."_s}, u"Folder"_s},
        {"passage: the selected folder", PassageConfig(), How::Selected, false, true, "pId=5&pText=Renamed", {},
         u"Renamed"_s},
        {"passage: the selected root", PassageConfig(), How::Selected, true, true, "", {}, u"파일목록"_s},
        {"passage: a folder not selected", PassageConfig(), How::Unselected, false, true, "", {}, u"Folder"_s},
        {"in place: refused quietly", InPlaceConfig(), How::Menu, false, false, "pId=5&pText=Renamed", {},
         u"Folder"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool accepted = c.accepted;
        // The scripted server answers every rename with OK or FAIL according to the case. A fetch
        // whose body starts with pId=0 gets one folder, key 5 named "Folder". Every other fetch
        // gets an empty level.
        TScriptedServer server([accepted](const TScriptedServer::Request& request) {
            if (request.path.endsWith("editCategItem.json")) {
                return TScriptedServer::Response(200, "OK", accepted ? R"({"code":"OK"})" : R"({"code":"FAIL"})");
            }
            if (request.body.startsWith("pId=0")) {
                return TScriptedServer::Response(
                    200, "OK",
                    R"({"code":"OK","value":[{"id":"5","text":"Folder","parent":"","data":{"depth":1},)"
                    R"("state":"close","block_order":"3"}]})");
            }
            return TScriptedServer::Response(200, "OK", R"({"code":"OK","value":[]})");
        });
        TSettings scripted = settings;
        scripted.serverUrl = server.url();
        // TSessionKit brings its own prompter, so this test reads kit.prompter.messages instead of
        // the fixture's prompter.
        TSessionKit kit(scripted);
        TCategoryTree tree(kit.session, shell, icons, c.config, host);
        tree.resize(300, 600);
        tree.show();
        tree.InitCategory();
        TCategoryNode* root = tree.rootNode(0);
        ASSERT_EQ(root->childCount(), 1);
        TCategoryNode* node = c.root ? root : NodeOf(root->child(0));
        switch (c.how) {
        case How::Menu:
            tree.BuildContextMenu(node);
            tree.menuItemEditCategClick();
            break;
        case How::Selected:
            tree.treeCategoryClick(node);
            tree.treeCategory()->editItem(node, 0);
            break;
        case How::Unselected:
            tree.treeCategory()->editItem(node, 0);
            break;
        }
        // In the Unselected case the editor was opened by editItem alone, so Enter still commits
        // text the tree did not ask for.
        TypeName(tree, node, u"Renamed"_s);

        // Only rename requests are collected. A second one fails the test, so one edit must never
        // send two renames.
        QByteArray sent;
        for (const TScriptedServer::Request& request : server.requests()) {
            if (request.path.endsWith("editCategItem.json")) {
                EXPECT_TRUE(sent.isEmpty()) << "renamed twice";
                sent = request.body;
            }
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(kit.prompter.messages, c.messages);
        // Both the label and the stored cl_name must match. On a refusal both return to "Folder",
        // not only the one shown.
        EXPECT_EQ(node->text(0), c.shown);
        EXPECT_EQ(node->info()->cl_name, c.shown);
    }
}

// Moving content into another folder tells the host "moved". Only the passage screen then makes
// the target folder current.
TEST_F(Tree, MovedContentMakesItsFolderCurrentWhereTheScreenSaysSo) {
    const qint64 passage = devserver::kDemoFirstPassageKey;
    // Reads from the server which folder holds the demo passage; it is called again after the
    // move.
    const auto folderOf = [&] {
        return devserver::AsInt(
            harness.server().db().Query("SELECT cl_key FROM passages WHERE examtext_key = ?", {passage}).at(0).at(0));
    };
    struct Case {
        const char* name;
        TCategoryTreeConfig config;
        bool targetBecomesCurrent;
    } cases[] = {{"exam", ExamConfig(), false}, {"passage", PassageConfig(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tree = Make(c.config);
        TCategoryNode* root = tree->rootNode(0);
        TCategoryNode* current = NodeOf(root->child(0));
        TCategoryNode* target = NodeOf(root->child(1));
        // The swap makes sure the target is not the folder that already holds the passage, so the
        // move changes the row that folderOf reads.
        if (target->info()->cl_key == folderOf()) {
            std::swap(current, target);
        }
        tree->treeCategoryClick(current);
        const QString title = tree->title();
        host.events.clear();
        // Passages move through the exams' address, under "exam_key".
        ASSERT_TRUE(tree->SetMoveCateg({QJsonObject{{u"exam_key"_s, passage}}}, target));
        EXPECT_EQ(folderOf(), target->info()->cl_key);
        EXPECT_EQ(host.events, QStringList{"moved"});
        TCategoryNode* expected = c.targetBecomesCurrent ? target : current;
        EXPECT_EQ(tree->selectedNode(), expected);
        EXPECT_EQ(tree->treeCategory()->currentItem(), expected);
        // The exam screen keeps the title of the folder that was current before. The passage
        // screen shows the target's key-only title.
        EXPECT_EQ(tree->title(),
                  c.targetBecomesCurrent ? u"cl_key = %1"_s.arg(target->info()->cl_key) : title);
    }
}

// Setting the selected folder's text stands for the end of a label edit. The tree sends the rename
// at once, and the stored name and the server row both change.
TEST_F(Tree, InPlaceRenameOfTheSelectedFolderSendsOrderZero) {
    auto tree = Make(ExamConfig());
    TCategoryNode* folder = NodeOf(tree->rootNode(0)->child(0));
    tree->treeCategoryClick(folder);
    const qint32 key = folder->info()->cl_key;
    folder->setText(0, u"고친 이름"_s);  // the end of the user's edit
    EXPECT_EQ(folder->info()->cl_name, "고친 이름");
    EXPECT_EQ(devserver::AsText(
                  harness.server().db().Query("SELECT cl_name FROM categories WHERE cl_key = ?", {std::int64_t{key}}).at(0).at(0)),
              "고친 이름");
    // Too long a name is refused: the message shows and the old name comes back.
    folder->setText(0, QString(101, u'가'));
    EXPECT_EQ(prompter.messages, QStringList{"폴더를 수정중 에러가 발생하였습니다."});
    EXPECT_EQ(folder->text(0), "고친 이름");
}

// Folders created in place on the link exam family carry the family's stage argument ("mid") into
// the server's stage_id column.
TEST_F(Tree, InPlaceCreateOnTheLinkExamFamily) {
    TCategoryTreeConfig config;
    config.family = LinkExamCategoryFamily(u"kovix"_s, u"mid"_s);
    config.editing = TFolderEditing::InPlace;
    config.editFailText.clear();
    auto tree = Make(std::move(config));
    TCategoryNode* root = tree->rootNode(0);
    ASSERT_GT(root->childCount(), 0);
    const int before = root->childCount();

    tree->BuildContextMenu(root);
    tree->menuItemAddCategClick();
    TCategoryNode* created = tree->selectedNode();
    ASSERT_NE(created, nullptr);
    // Before naming, the new node has key -1 and the default label. Setting its text is what
    // creates it and gives it a positive key.
    EXPECT_EQ(created->info()->cl_key, -1);
    EXPECT_EQ(created->text(0), "새폴더");
    created->setText(0, u"중단원 묶음"_s);  // the user names it
    EXPECT_GT(created->info()->cl_key, 0);
    EXPECT_EQ(tree->selectedNode(), created);
    const auto rows = harness.server().db().Query("SELECT cl_name, stage_id FROM categories WHERE cl_key = ?",
                                                  {std::int64_t{created->info()->cl_key}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(devserver::AsText(rows[0][0]), "중단원 묶음");
    EXPECT_EQ(devserver::AsText(rows[0][1]), "mid");

    // A name the server refuses removes the node again.
    tree->BuildContextMenu(root);
    tree->menuItemAddCategClick();
    // An empty name is refused on create. The message shows even though editFailText is cleared,
    // the node is removed and nothing stays selected.
    tree->selectedNode()->setText(0, QString());
    EXPECT_EQ(prompter.messages, QStringList{"폴더를 생성하지 못했습니다."});
    EXPECT_EQ(tree->selectedNode(), nullptr);
    // One more child than before: the first folder, which was accepted, stays; the refused one is
    // gone.
    EXPECT_EQ(root->childCount(), before + 1);
}

TEST_F(Tree, DeleteAsksNothingAndKeepsFoldersWithContent) {
    auto tree = Make(ExamConfig());
    const QJsonObject created = api.Form(kExamApi + u"createCategItem.json"_s,
                                         {{u"pParentId"_s, u"0"_s}, {u"pDepth"_s, u"1"_s},
                                          {u"pText"_s, u"지울 폴더"_s}, {u"pOrder"_s, u"0"_s}});
    tree->refreshCateg();  // nothing selected: the whole tree is built again
    TCategoryNode* root = tree->rootNode(0);
    // The new folder's key comes from the create reply's value.id, read as a string and converted.
    const qint32 key = created.value("value").toObject().value("id").toString().toInt();
    TCategoryNode* empty = tree->FindChild(root, key);
    ASSERT_NE(empty, nullptr);
    tree->BuildContextMenu(empty);
    // Deleting an empty folder shows no confirmation and no message. The node goes away and the
    // selection is cleared.
    tree->menuItemDeleteCategClick();
    EXPECT_EQ(tree->FindChild(root, key), nullptr);
    EXPECT_EQ(tree->selectedNode(), nullptr);
    EXPECT_TRUE(prompter.messages.isEmpty());

    // The first top-level folder of the demo data holds content, so the server refuses to delete
    // it. The tree shows a message and keeps the same node at the same place.
    TCategoryNode* full = NodeOf(root->child(0));
    tree->BuildContextMenu(full);
    tree->menuItemDeleteCategClick();
    EXPECT_EQ(prompter.messages, QStringList{"해당 폴더를 삭제하지 못했습니다."});
    EXPECT_EQ(NodeOf(root->child(0)), full);
}

// Each of the four non-exam families is run through a fetch, then an in-place create, rename and
// delete under its own root name.
TEST_F(Tree, EveryFamilyListsCreatesRenamesAndDeletesInPlace) {
    struct Case {
        const char* family;
        TCategoryFamily config;
        QString root;
    } cases[] = {
        {"linkexam", LinkExamCategoryFamily(u"kovix"_s, u"mid"_s), u"파일목록"_s},
        {"pat", PatCategoryFamily(u"m1"_s, u"2022"_s, u"s1"_s), u"단원목록"_s},
        {"examset", ExamSetCategoryFamily(u"kovix"_s, 1, u"mid"_s, 12), ExamSetRootName(u"mid"_s)},
        {"studybook", StudyBookCategoryFamily(u"kovix"_s, u"mid"_s), StudyBookRootName(u"mid"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        prompter.messages.clear();
        TCategoryTreeConfig config;
        config.family = c.config;
        config.rootNames = {c.root};
        config.editing = TFolderEditing::InPlace;
        config.editFailText.clear();
        auto tree = Make(std::move(config));
        TCategoryNode* root = tree->rootNode(0);
        EXPECT_EQ(root->text(0), c.root);
        ASSERT_GT(root->childCount(), 0);
        // Every top-level folder listed must belong to the case's family on the server, which
        // shows that the family's fetch is filtered by family.
        for (int i = 0; i < root->childCount(); ++i) {
            const qint32 key = NodeOf(root->child(i))->info()->cl_key;
            EXPECT_EQ(devserver::AsText(harness.server().db().Query(
                          "SELECT family FROM categories WHERE cl_key = ?", {std::int64_t{key}}).at(0).at(0)),
                      c.family);
        }
        // A new folder under the first folder, named in place, renamed, deleted.
        TCategoryNode* first = NodeOf(root->child(0));
        tree->treeCategoryClick(first);
        tree->BuildContextMenu(first);
        tree->menuItemAddCategClick();
        TCategoryNode* created = tree->selectedNode();
        created->setText(0, u"새 단원"_s);
        const qint32 key = created->info()->cl_key;
        ASSERT_GT(key, 0) << prompter.messages.join('|').toStdString();
        tree->BuildContextMenu(created);
        tree->menuItemEditCategClick();
        created->setText(0, u"고친 단원"_s);
        // Returns an empty string once the row is gone, so checking for "" after the delete shows
        // that the server row was removed.
        const auto name = [&] {
            const auto rows =
                harness.server().db().Query("SELECT cl_name FROM categories WHERE cl_key = ?", {std::int64_t{key}});
            return rows.empty() ? std::string() : devserver::AsText(rows[0][0]);
        };
        EXPECT_EQ(name(), "고친 단원");
        tree->BuildContextMenu(created);
        tree->menuItemDeleteCategClick();
        EXPECT_EQ(name(), "");
        EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    }
}

// A folder added in place waits for its name in the label editor: Enter
// creates it with the name shown, the default one too, and Escape takes the
// node away again. Either way no node without a key stays in the tree.
TEST_F(Tree, AFolderAddedInPlaceIsCreatedOnEnterAndGoesOnEscape) {
    struct Family {
        const char* family;
        TCategoryFamily config;
        QString root;
    } families[] = {
        {"exam", ExamCategoryFamily(), u"파일목록"_s},
        {"linkexam", LinkExamCategoryFamily(u"kovix"_s, u"mid"_s), u"파일목록"_s},
        {"pat", PatCategoryFamily(u"m1"_s, u"2022"_s, u"s1"_s), u"단원목록"_s},
        {"examset", ExamSetCategoryFamily(u"kovix"_s, 1, u"mid"_s, 12), ExamSetRootName(u"mid"_s)},
        {"studybook", StudyBookCategoryFamily(u"kovix"_s, u"mid"_s), StudyBookRootName(u"mid"_s)},
    };
    // Each ending is one key press on the new node's editor, with or without a typed name. created
    // says whether a server folder should result.
    struct Ending {
        const char* name;
        Qt::Key key;
        QString typed;  // empty: the default name left as it is
        bool created;
    } endings[] = {
        {"Enter on the default name", Qt::Key_Return, {}, true},
        {"Enter on a typed name", Qt::Key_Return, u"새 단원"_s, true},
        {"Escape on the default name", Qt::Key_Escape, {}, false},
        {"Escape on a typed name", Qt::Key_Escape, u"버릴 이름"_s, false},
    };
    // Counts children by parent key across all families, so it compares the server's count before
    // and after one key press.
    const auto children = [&](qint64 parent) {
        return devserver::AsInt(
            harness.server().db().Query("SELECT COUNT(*) FROM categories WHERE parent_key = ?", {parent}).at(0).at(0));
    };
    for (const Family& f : families) {
        for (const Ending& e : endings) {
            SCOPED_TRACE(std::string(f.family) + ": " + e.name);
            prompter.messages.clear();
            TCategoryTreeConfig config;
            config.family = f.config;
            config.rootNames = {f.root};
            config.editing = TFolderEditing::InPlace;
            config.editFailText.clear();
            auto tree = Make(std::move(config));
            TCategoryNode* first = NodeOf(tree->rootNode(0)->child(0));
            ASSERT_NE(first, nullptr);
            const qint32 parent = first->info()->cl_key;
            tree->treeCategoryClick(first);
            const qint64 before = children(parent);
            // Child nodes after the click fetched the level. Escape must leave exactly this many.
            const int shown = first->childCount();

            tree->BuildContextMenu(first);
            tree->menuItemAddCategClick();
            TCategoryNode* created = tree->selectedNode();
            ASSERT_NE(created, nullptr);
            ASSERT_EQ(created->info()->cl_key, -1);
            auto* editor = qobject_cast<QLineEdit*>(tree->treeCategory()->itemWidget(created, 0));
            ASSERT_NE(editor, nullptr) << "no label editor is open";
            if (!e.typed.isEmpty()) {
                editor->setText(e.typed);
            }
            QTest::keyClick(editor, e.key);
            QCoreApplication::processEvents();

            // The server count grows by one only on Enter; Escape creates nothing on the server.
            EXPECT_EQ(children(parent), before + (e.created ? 1 : 0));
            // No child may keep key -1 or any other key below 1, whatever the ending.
            for (int i = 0; i < first->childCount(); ++i) {
                EXPECT_GT(NodeOf(first->child(i))->info()->cl_key, 0) << first->child(i)->text(0).toStdString();
            }
            if (e.created) {
                ASSERT_EQ(tree->selectedNode(), created);
                // Enter on an untouched editor creates the folder with the default label "새폴더".
                const QString name = e.typed.isEmpty() ? u"새폴더"_s : e.typed;
                EXPECT_EQ(created->text(0), name);
                EXPECT_EQ(QString::fromStdString(devserver::AsText(
                              harness.server()
                                  .db()
                                  .Query("SELECT cl_name FROM categories WHERE cl_key = ?",
                                         {std::int64_t{created->info()->cl_key}})
                                  .at(0)
                                  .at(0))),
                          name);
            } else {
                // After Escape the level is as it was and nothing is selected.
                EXPECT_EQ(first->childCount(), shown);
                EXPECT_EQ(tree->selectedNode(), nullptr);
            }
            EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
        }
    }
}

// A folder's name from the server is one line of plain text: a direction
// override cannot turn round what follows it, a line break makes no second
// line, and a huge name is cut. Renaming starts from the name as the server
// has it.
TEST_F(Tree, AFolderNameFromTheServerIsShownAsOneIsolatedLine) {
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        {"override", u"evil\u202Egpj.exe"_s},
        {"line break", u"첫 줄\n둘째 줄"_s},
        {"markup", u"<img src=\"/dev/zero\"><b>단원</b>"_s},
        {"huge", QString(1000, u'가')},
    };
    // A folder of the first level, which the tree fetches on its own.
    const qint32 key = devserver::FolderKeyPath(harness.server().db(), devserver::kDemoInnerFolder).front();
    std::unique_ptr<TCategoryTree> tree;
    TCategoryNode* folder = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is changed on the server before each tree is built, so every case is read from
        // a fresh fetch.
        harness.server().db().Exec("UPDATE categories SET cl_name = ? WHERE cl_key = ?",
                                   {c.name.toStdString(), std::int64_t{key}});
        tree = Make(PassageConfig());
        folder = tree->FindChild(tree->rootNode(0), key);
        ASSERT_NE(folder, nullptr);
        const QString shown = folder->text(0);
        EXPECT_FALSE(shown.contains(u'\n'));
        // A right-to-left override may remain only if a first-strong isolate (U+2068) is also
        // present, which keeps the override from reaching the text after the name.
        EXPECT_FALSE(shown.contains(u'\u202E') && !shown.contains(u'\u2068'));
        // The 1000-character case must come out at 300 characters or fewer.
        EXPECT_LE(shown.size(), 300);
        EXPECT_EQ(shown.contains(u"<img"_s), c.name.contains(u"<img"_s));  // as typed, not as markup
        // The shown label may be changed, but cl_name keeps the server's name exactly.
        EXPECT_TRUE(folder->info()->cl_name == c.name);
    }
    // The name editor starts from the full name.
    tree->treeCategoryClick(folder);
    tree->BuildContextMenu(folder);
    tree->menuItemEditCategClick();
    auto* editor = qobject_cast<QLineEdit*>(tree->treeCategory()->itemWidget(folder, 0));
    ASSERT_NE(editor, nullptr);
    // cases[3] is the 1000-character name, and it is the last one written to the server. The
    // rename editor must start from that full name, not from the shortened label.
    EXPECT_TRUE(editor->text() == cases[3].name) << editor->text().size();
}

#pragma once

#include "model/Records.h"
#include "net/Session.h"
#include "screens/common/CardListWidgets.h"
#include "screens/common/CategoryFamilies.h"
#include "screens/common/IconLists.h"
#include "screens/common/Shell.h"

#include <QGroupBox>
#include <QJsonArray>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QMimeData;

// How a screen's folders are added and renamed: through the folder dialog
// or by editing the node's label in the tree.
enum class TFolderEditing {
    Dialog,                // both through the dialog
    InPlace,               // both in place
    AddByDialog,           // added through the dialog, renamed in place
    RenameByDialog,        // added in place, renamed through the dialog
    // Both through the dialog; the selected folder's label may be edited
    // too, which renames it with order 0 (the exam screen).
    DialogOrSelectedLabel,
    // Both through the dialog; the selected folder's label may be edited
    // too, which renames it with the family's request (unit trees).
    DialogOrSelectedUnitLabel,
};

// What the caption of the tree's group box shows for a folder.
enum class TFolderTitle {
    KeyAndName, // "cl_key = 12 - 단원명"
    Key,        // "cl_key = 12"
};

// How one screen uses its tree.
struct TCategoryTreeConfig {
    TCategoryFamily family;
    QStringList rootNames = {QStringLiteral("파일목록")};
    // The second root "로컬파일" for content that exists only on this computer.
    bool localRoot = false;
    TFolderEditing editing = TFolderEditing::Dialog;
    QString editItemText = QStringLiteral("폴더 수정");
    // Shown when an in-place rename fails (empty: nothing shown).
    QString editFailText = QStringLiteral("폴더를 수정중 에러가 발생하였습니다.");
    TFolderTitle title = TFolderTitle::KeyAndName;
    // Where content is moved into a folder: the path and the JSON array
    // member ("examArray", ...); empty ones take the family's.
    QString movePath;
    QString moveArrayName;
    // The first root's folders are fetched when the tree is set up; a screen
    // whose folders depend on a choice made first (a school stage) fetches
    // them itself once the choice is made.
    bool fetchFirstLevel = true;
    // Content moved into a folder makes that folder the current one;
    // otherwise the current folder stays.
    bool moveSelectsTarget = false;
    // Unit folders: the folder dialog's extra parameters ("grade_id=...&...")
    // and its modes for adding under a node and for renaming a node; unset
    // ones give no parameters, "add_categ" and "edit_categ".
    std::function<QString()> dialogParams;
    std::function<QString(const TCategoryInfo& parent)> addMode;
    std::function<QString(const TCategoryInfo& folder)> renameMode;
    // "폴더 추가" is enabled only under nodes this allows (unset: every node);
    // run on another node anyway, it shows addRefusedText.
    std::function<bool(const TCategoryInfo& node)> canAddUnder;
    QString addRefusedText;
    // A rename through the dialog reloads the renamed folder's level, so
    // that the server's order shows, whether the order changed or not.
    bool renameReloadsLevel = false;
    // Whether a right click opens the folder menu at all.
    bool folderMenu = true;
    // The menu holds the folder items ("폴더 추가", ...) before the screen's;
    // otherwise only the screen's items, and a node for which the screen adds
    // none opens no menu.
    bool folderItems = true;
    // A click on a root ("파일목록") makes it the current folder; otherwise
    // the click does nothing (trees whose roots hold no content of their own).
    bool rootSelectable = true;
    // Pixels a wheel notch scrolls the tree; 0: the view's own scrolling.
    int wheelStep = 0;
};

// What the tree needs from the screen it sits in.
class ICategoryTreeHost {
public:
    virtual ~ICategoryTreeHost() = default;
    // Tree clicks are undone while a page of cards is being built.
    virtual bool IsBuildingPage() const = 0;
    virtual void ClearContentList() = 0;
    // Lists the folder's content from page 1.
    virtual void ListFolderContent(TCategoryInfo& folder) = 0;
    // The local root was clicked: lists what exists only on this computer.
    virtual void ListLocalContent() = 0;
    // Adds the screen's own items to the folder menu of a node with a record.
    virtual void AddContentMenuItems(QMenu& menu, TCategoryInfo& node) = 0;
    // The keys ({"exam_key": k}, ...) that a drop on the folder moves; empty
    // for none.
    virtual QJsonArray DropKeys(const QMimeData* drop, const TCategoryInfo& target) = 0;
    // The content was moved into a folder: empty the cart and list again.
    virtual void ContentMoved() = 0;
};

// One node of the tree; it owns its folder record.
class TCategoryNode : public QTreeWidgetItem {
public:
    explicit TCategoryNode(std::unique_ptr<TCategoryInfo> info) : m_info(std::move(info)) {}
    TCategoryInfo* info() const { return m_info.get(); }

private:
    std::unique_ptr<TCategoryInfo> m_info;
};

class TCategoryTreeView;

// The folder tree on the left of every screen: roots, one level fetched at a
// time, the folder menu, folder editing, refreshing, and drops of content.
class TCategoryTree : public QGroupBox {
    Q_OBJECT
public:
    TCategoryTree(TSession& session, IShell& shell, const TIconLists& icons, TCategoryTreeConfig config,
                  ICategoryTreeHost& host, QWidget* parent = nullptr);
    ~TCategoryTree() override;

    QTreeWidget* treeCategory() const;
    // The folders' scope changed (a unit tree's grade, ...): later requests
    // go with the new family; the tree stays as it is.
    void SetScope(TCategoryFamily family) { m_config.family = std::move(family); }
    TCategoryNode* selectedNode() const { return m_treeNodeSelected; }
    TCategoryNode* contextNode() const { return m_treeNodeContext; }
    TCategoryNode* rootNode(int index) const;
    const TCategoryTreeConfig& config() const { return m_config; }
    TCategoryNode* localRootNode() const;
    static TCategoryNode* NodeOf(QTreeWidgetItem* item);
    // The child of the node (or the top-level node, for no parent) with the key.
    TCategoryNode* FindChild(TCategoryNode* parent, qint32 clKey) const;

    // Adds the roots and fetches the first level (unless the screen does).
    void InitCategory();
    // The folders of another family (another school stage); the tree is
    // emptied to its bare roots.
    void SetFamily(const TCategoryFamily& family);
    // Fetches the children of the node, then lists its content (folders with
    // a key only). False when the request failed.
    bool GetCategoryList(TCategoryNode* node);
    // Adds the folders of a list reply's "value" as children of the node.
    void SetCategoryData(TCategoryNode* node, const TPostResult& reply);
    // A click on a node (undone while a page is being built).
    void treeCategoryClick(QTreeWidgetItem* item);
    // Makes the node the selected (current) folder and lists its content,
    // fetching its children first when they were never fetched.
    void ShowFolder(TCategoryNode* node);
    void SetCategoryTitle(TCategoryNode* node);

    // The folder menu for the node under the mouse, with its items enabled;
    // nullptr where no menu opens. Actions work on the context node.
    std::unique_ptr<QMenu> BuildContextMenu(TCategoryNode* node);
    void treeCategoryContextPopup(const QPoint& pos);
    void menuItemAddCategClick();
    void menuItemEditCategClick();
    void menuItemDeleteCategClick();
    // The end of an in-place edit of a node's label.
    void treeCategoryEdited(TCategoryNode* node, const QString& text);
    // The label editor closed (reverted: Escape). A folder added in place
    // that has no key yet is created with the name shown, also when it is
    // still the default one, or, reverted, removed again.
    void treeCategoryEditorClosed(bool reverted);
    bool CreateCategItem(TCategoryNode* node, const QString& name);
    // Renames the server folder; the node being edited (else the selected
    // one) takes the name. False, with the message if any, when refused.
    bool EditCategItem(qint32 clKey, const QString& name);
    void refreshCateg();
    void ClearCategory();
    // Removes every child of the node's parent (the node's level).
    void DeleteChildNodes(TCategoryNode* node);

    // Moves content into the folder: {"clKey": key, "<array name>": keys}.
    bool SetMoveCateg(const QJsonArray& keys, TCategoryNode* target);
    // A drop of content on the tree at a position of the tree's viewport.
    void treeCategoryDragDrop(const QPoint& pos, const QMimeData* data);
    void treeCategoryDragOver(const QPoint& pos);
    void treeCategoryDragEnded();

    // The path shown in the folder dialog: the names from below the first
    // root down to the node (or its parent with ofParent).
    QString GetNodePath(TCategoryNode* node, bool ofParent) const;

    // Selects the node in the view without acting on it.
    void SelectNode(QTreeWidgetItem* item);
    void ReselectSelected() { SelectNode(m_treeNodeSelected); }

Q_SIGNALS:
    // The selected folder changed (a click, a folder action).
    void selectionChanged(TCategoryNode* node);

private:
    TCategoryNode* AddNode(QTreeWidgetItem* parent, std::unique_ptr<TCategoryInfo> info);
    // A folder the node already holds, read again from the server.
    void UpdateNode(TCategoryNode* node, const TCategoryInfo& read);
    void MarkHasChildren(QTreeWidgetItem* item);
    void SetSelected(TCategoryNode* node);
    void SetNodeText(QTreeWidgetItem* item, const QString& text);
    // Clears every held node pointer at or below `item`.
    void ForgetHeldNodes(const QTreeWidgetItem* item);
    // Deletes a node quietly; nothing stays selected.
    void RemoveNode(TCategoryNode* node);
    bool AddsInPlace() const;
    bool RenamesInPlace() const;
    // The selected folder's label may be edited although the menu renames
    // through the dialog.
    bool RenamesSelectedByLabel() const;
    QPoint MenuPoint() const;
    QString DialogParams() const;
    void OnItemChanged(QTreeWidgetItem* item, int column);

    TSession& m_session;
    IShell& m_shell;
    const TIconLists& m_icons;
    TCategoryTreeConfig m_config;
    ICategoryTreeHost& m_host;
    TCategoryTreeView* m_view = nullptr;
    TCategoryNode* m_treeNodeSelected = nullptr;
    TCategoryNode* m_treeNodeContext = nullptr;
    TCategoryNode* m_treeNodeEdit = nullptr;
    // A folder added in place whose name is being typed.
    TCategoryNode* m_treeNodeNew = nullptr;
    QPoint m_menuPoint;
    bool m_quiet = false;  // programmatic changes of the view are not user actions
};

// The tree view itself: takes drops of cards and reports edits.
class TCategoryTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCategoryTreeView(TCategoryTree& tree);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TCategoryTree& m_tree;
    TWheelNotches m_notches;
};

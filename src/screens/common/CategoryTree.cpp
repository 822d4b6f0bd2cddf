/*
 * Shows a content family's folder tree, loads each level from the server on demand, and runs
 * folder add, rename, delete and move requests built from the configured TCategoryFamily.
 * TCategoryTreeView is the QTreeWidget inside the group box: it turns wheel notches into pixel
 * steps and passes drag, drop and editor-close events to its TCategoryTree. The tree holds four
 * node pointers (selected, context, edit, new), which ForgetHeldNodes and ClearCategory reset
 * before nodes are deleted. An m_quiet flag silences click and itemChanged handling while the tree
 * changes items itself. Content listing, extra menu entries and drop keys are left to the
 * ICategoryTreeHost.
 */
#include "screens/common/CategoryTree.h"

#include "model/DisplayText.h"
#include "model/JsonRead.h"
#include "model/OrderedJson.h"
#include "model/TextUtils.h"
#include "net/ListReply.h"
#include "net/Params.h"
#include "screens/common/DragObject.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QHash>
#include <QHeaderView>
#include <QJsonObject>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

const QString kLocalRootName = u"로컬파일"_s;

// Indexes into the folder image list: a closed folder, and an open one set once a folder's
// children have been listed.
enum TFolderIcon { kIconClosed = 0, kIconOpen = 1 };

// An action done its own way, or the screen's way for both actions.

// Draws the folder names as the style does; the name editor takes the whole
// height of its row. The style places it in the row's text area, which the
// skin's row padding makes too low for a line edit's frame and text.
// A node shows its folder's name as a line of outside text; the name as the
// server has it stays beside it for the name editor.
constexpr int kFolderNameRole = Qt::UserRole + 1;

class TFolderNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // When the node carries its server name in kFolderNameRole, the line edit starts from that
    // name, not from the displayed line. Other editors, or nodes without the role, fall back to
    // the default.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QVariant name = index.data(kFolderNameRole);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && name.isValid()) {
            line->setText(name.toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // The style's placement is kept for left and width; only top and bottom are stretched to the
    // full row rectangle.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        QRect placed = editor->geometry();
        placed.setTop(option.rect.top());
        placed.setBottom(option.rect.bottom());
        editor->setGeometry(placed);
    }
};

} // namespace

// ---- the view ---------------------------------------------------------------

TCategoryTreeView::TCategoryTreeView(TCategoryTree& tree) : QTreeWidget(&tree), m_tree(tree) {
    setObjectName(u"treeCategory"_s);
    setHeaderHidden(true);
    setColumnCount(1);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // No default edit triggers: editing starts only through editItem, or through the triggers the
    // tree sets for label renames.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is parented to the view, so it is deleted with it.
    setItemDelegate(new TFolderNameDelegate(this));
    setIndentation(16);
    setIconSize(QSize(16, 16));
    setAnimated(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    if (m_tree.config().wheelStep > 0) {
        // The wheel scrolls by pixels, not by folders.
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
}

// With a step of zero or less, the default wheel handling applies.
void TCategoryTreeView::wheelEvent(QWheelEvent* event) {
    const int step = m_tree.config().wheelStep;
    if (step <= 0) {
        QTreeWidget::wheelEvent(event);
        return;
    }
    // A zero notch count leaves the bar where it is. For example, two upward notches with a step
    // of 30 lower the bar's value by 60 pixels.
    const int notches = m_notches.Add(event->angleDelta().y());
    if (notches != 0) {
        // Down for a negative delta, one step a notch.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - notches * step);
    }
    // The event is accepted even when no notch results, so it never passes on to the parent
    // widget.
    event->accept();
}

// Only drags carrying this program's drag object are taken; any other mime data is ignored, so it
// never reaches the tree.
void TCategoryTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (TMyDragObject::From(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TCategoryTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (!TMyDragObject::From(event->mimeData())) {
        event->ignore();
        return;
    }
    // Each move highlights the item under the cursor without changing the held selection.
    m_tree.treeCategoryDragOver(event->position().toPoint());
    event->acceptProposedAction();
}

void TCategoryTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    // Leaving the view hands back to the tree, which puts the highlight back on the held
    // selection.
    m_tree.treeCategoryDragEnded();
    QTreeWidget::dragLeaveEvent(event);
}

void TCategoryTreeView::dropEvent(QDropEvent* event) {
    if (!TMyDragObject::From(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop is accepted whatever the move request later returns.
    m_tree.treeCategoryDragDrop(event->position().toPoint(), event->mimeData());
}

void TCategoryTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // What the editor held is committed (or not) before it closes; the tree
    // then decides what the end of the edit means.
    QTreeWidget::closeEditor(editor, hint);
    // RevertModelCache marks the edit as cancelled, and a cancelled new folder is removed.
    m_tree.treeCategoryEditorClosed(hint == QAbstractItemDelegate::RevertModelCache);
}

// ---- the tree -----------------------------------------------------------------

TCategoryTree::TCategoryTree(TSession& session, IShell& shell, const TIconLists& icons, TCategoryTreeConfig config,
                             ICategoryTreeHost& host, QWidget* parent)
    : QGroupBox(parent), m_session(session), m_shell(shell), m_icons(icons), m_config(std::move(config)),
      m_host(host) {
    setObjectName(u"groupCategory"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 10, 6, 6);
    m_view = new TCategoryTreeView(*this);
    layout->addWidget(m_view);
    // Clicks caused while the tree changes items itself are dropped through m_quiet.
    connect(m_view, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!m_quiet) {
            treeCategoryClick(item);
        }
    });
    connect(m_view, &QTreeWidget::customContextMenuRequested, this, &TCategoryTree::treeCategoryContextPopup);
    // itemChanged also fires for the tree's own setText and setData calls; OnItemChanged ignores
    // those while m_quiet is set.
    connect(m_view, &QTreeWidget::itemChanged, this, &TCategoryTree::OnItemChanged);
    // In the label modes, a rename starts by clicking a folder that is already selected, or by the
    // edit key.
    if (RenamesSelectedByLabel()) {
        m_view->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    }
}

// m_quiet is set for good before the clear, so deleting the items fires no handler while the tree
// is being destroyed.
TCategoryTree::~TCategoryTree() {
    m_quiet = true;
    ClearCategory();
}

QTreeWidget* TCategoryTree::treeCategory() const { return m_view; }

// Every item the tree adds is a TCategoryNode, so the static cast holds; a null item gives null.
TCategoryNode* TCategoryTree::NodeOf(QTreeWidgetItem* item) { return static_cast<TCategoryNode*>(item); }

// An index past the last root gives null instead of asking the view.
TCategoryNode* TCategoryTree::rootNode(int index) const {
    return index < m_view->topLevelItemCount() ? NodeOf(m_view->topLevelItem(index)) : nullptr;
}

// A null parent searches the roots. The local root is skipped even when its key matches, so key 0
// finds only a server node.
TCategoryNode* TCategoryTree::FindChild(TCategoryNode* parent, qint32 clKey) const {
    const int count = parent ? parent->childCount() : m_view->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        TCategoryNode* node = NodeOf(parent ? parent->child(i) : m_view->topLevelItem(i));
        if (node->info() && node->info()->cl_key == clKey && !node->info()->local_category) {
            return node;
        }
    }
    return nullptr;
}

TCategoryNode* TCategoryTree::localRootNode() const {
    for (int i = 0; i < m_view->topLevelItemCount(); ++i) {
        TCategoryNode* node = NodeOf(m_view->topLevelItem(i));
        if (node->info() && node->info()->local_category) {
            return node;
        }
    }
    return nullptr;
}

// Text, icon and flags are set under m_quiet, so they trigger no edit handling. Nodes become
// editable only when some form of in-place or label editing is configured.
TCategoryNode* TCategoryTree::AddNode(QTreeWidgetItem* parent, std::unique_ptr<TCategoryInfo> info) {
    const QScopedValueRollback quiet(m_quiet, true);
    auto* node = new TCategoryNode(std::move(info));
    SetNodeText(node, node->info()->cl_name);
    node->setIcon(0, m_icons.icon(TIconListId::ImgCategory, kIconClosed));
    if (RenamesSelectedByLabel() || AddsInPlace() || RenamesInPlace()) {
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    if (parent) {
        parent->addChild(node);
    } else {
        m_view->addTopLevelItem(node);
    }
    return node;
}

// For example, a folder already fetched stays marked loaded after an update, so its next click
// only relists content instead of fetching again.
void TCategoryTree::UpdateNode(TCategoryNode* node, const TCategoryInfo& read) {
    // The node keeps its record (the screen may hold it) and what the program
    // knows of its children.
    TCategoryInfo* info = node->info();
    const bool loaded = info->load_category;
    *info = read;
    info->load_category = loaded;
    SetNodeText(node, info->cl_name);
}

// The open icon and the expansion mark a folder whose children have been added.
void TCategoryTree::MarkHasChildren(QTreeWidgetItem* item) {
    const QScopedValueRollback quiet(m_quiet, true);
    item->setIcon(0, m_icons.icon(TIconListId::ImgCategory, kIconOpen));
    item->setExpanded(true);
}

// A null item clears the current item and also the visible selection.
void TCategoryTree::SelectNode(QTreeWidgetItem* item) {
    const QScopedValueRollback quiet(m_quiet, true);
    m_view->setCurrentItem(item);
    if (!item) {
        m_view->clearSelection();
    }
}

void TCategoryTree::SetNodeText(QTreeWidgetItem* item, const QString& text) {
    const QScopedValueRollback quiet(m_quiet, true);
    item->setData(0, kFolderNameRole, text);
    item->setText(0, DisplayLine(text));
}

// Each held pointer is checked by walking its parents up to the root. Removing a folder therefore
// clears pointers to any of its descendants as well.
void TCategoryTree::ForgetHeldNodes(const QTreeWidgetItem* item) {
    for (TCategoryNode** held : {&m_treeNodeSelected, &m_treeNodeContext, &m_treeNodeEdit, &m_treeNodeNew}) {
        // A held node at or below the removed one goes with it.
        for (const QTreeWidgetItem* n = *held; n; n = n->parent()) {
            if (n == item) {
                *held = nullptr;
                break;
            }
        }
    }
}

// Deleting a QTreeWidgetItem detaches it from the view together with its children. Afterwards the
// selection is cleared and announced as null, even when another node was selected.
void TCategoryTree::RemoveNode(TCategoryNode* node) {
    ForgetHeldNodes(node);
    {
        const QScopedValueRollback quiet(m_quiet, true);
        delete node;
    }
    m_treeNodeSelected = nullptr;
    Q_EMIT selectionChanged(nullptr);
}

void TCategoryTree::SetSelected(TCategoryNode* node) {
    m_treeNodeSelected = node;
    SelectNode(node);
    Q_EMIT selectionChanged(node);
}

// The first root name becomes the expanded start node. With fetchFirstLevel it loads its children
// at once and is not selected; otherwise it is only selected and titled. The local root, if
// configured, goes after all named roots.
void TCategoryTree::InitCategory() {
    bool first = true;
    for (const QString& name : m_config.rootNames) {
        TCategoryNode* root = AddNode(nullptr, NewCategoryInfo(0, 0, name, false, first, u"close"_s, 0));
        if (first) {
            root->setExpanded(true);
            if (m_config.fetchFirstLevel) {
                GetCategoryList(root);
            } else {
                SetSelected(root);
                SetCategoryTitle(root);
            }
            first = false;
        }
    }
    if (m_config.localRoot) {
        AddNode(nullptr, NewCategoryInfo(0, 0, kLocalRootName, true, false, u"close"_s, 0));
    }
}

// The new family replaces the old one wholesale. The tree is rebuilt from its roots, and no node
// or held pointer of the old tree survives.
void TCategoryTree::SetFamily(const TCategoryFamily& family) {
    m_config.family = family;
    ClearCategory();
    InitCategory();
}

// pId is the node's key, followed by the family's scope parameters. A failed request leaves the
// tree and the content list as they were and returns false. A node with key 0 gets its children
// but lists no content.
bool TCategoryTree::GetCategoryList(TCategoryNode* node) {
    QString params = AddIntParam(u"pId"_s, node->info()->cl_key, QString());
    if (m_config.family.listExtras) {
        params = m_config.family.listExtras(params);
    }
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(m_config.family.listPath), params, u"form"_s, result, true);
    if (!result.ret) {
        return false;
    }
    SetCategoryData(node, result);
    m_host.ClearContentList();
    if (node->info()->cl_key > 0) {
        m_host.ListFolderContent(*node->info());
    }
    return true;
}

void TCategoryTree::SetCategoryData(TCategoryNode* node, const TPostResult& reply) {
    const TJsonRef value = reply.value();
    TListReading reading(m_session.prompter);
    // A folder without subfolders: nothing changes, and the tree is not
    // painted again whole (as turning its updates back on would have it).
    if (!reading.Check(value, {}) || !value.isArray() || value.size() == 0) {
        reading.Finish();
        return;
    }
    // Folders added here before the level was fetched are in the reply too.
    QHash<qint32, TCategoryNode*> held;
    for (int i = 0; i < node->childCount(); ++i) {
        TCategoryNode* child = NodeOf(node->child(i));
        if (child->info()) {
            held.insert(child->info()->cl_key, child);
        }
    }
    // The empty-reply return above runs before this line, so it never turns updates off.
    m_view->setUpdatesEnabled(false);
    bool added = false;
    // A node the program cannot read (its key among them) is left out; the
    // rest still shows.
    reading.Read(value, {}, {"id"}, [&](const TJsonRef& entry, int) {
        std::unique_ptr<TCategoryInfo> info = ReadCategoryInfo(entry);
        // held.value gives null for an unknown key, which sends the entry to AddNode; the new node
        // is indexed in case the key comes again.
        if (TCategoryNode* child = held.value(info->cl_key)) {
            UpdateNode(child, *info);
        } else {
            const qint32 key = info->cl_key;
            held.insert(key, AddNode(node, std::move(info)));
        }
        added = true;
    });
    // The open icon is set only when at least one entry reached the callback.
    if (added) {
        MarkHasChildren(node);
    }
    m_view->setUpdatesEnabled(true);
    reading.Finish();
}

// While the host builds a page, the click is undone by reselecting the held node. A click on the
// node already selected does nothing.
void TCategoryTree::treeCategoryClick(QTreeWidgetItem* item) {
    if (m_host.IsBuildingPage()) {
        ReselectSelected();
        return;
    }
    TCategoryNode* node = NodeOf(item);
    if (!node || node == m_treeNodeSelected) {
        return;
    }
    // An unselectable server root snaps the highlight back; the local root stays selectable.
    if (!m_config.rootSelectable && !node->parent() && node->info() && !node->info()->local_category) {
        ReselectSelected();
        return;
    }
    m_treeNodeSelected = node;
    SetCategoryTitle(node);
    Q_EMIT selectionChanged(node);
    TCategoryInfo* info = node->info();
    // A server node with key 0, such as a root, is selected and titled but lists nothing.
    if (!info || (info->cl_key == 0 && !info->local_category)) {
        return;
    }
    if (info->local_category) {
        m_host.ListLocalContent();
        return;
    }
    // A folder is fetched once: load_category is set before the request, and later clicks only
    // relist its content.
    if (info->load_category) {
        m_host.ClearContentList();
        m_host.ListFolderContent(*info);
        return;
    }
    info->load_category = true;
    GetCategoryList(node);
}

// Works like a click made by the program. It refuses the local folder and always selects and
// titles the node. It does not check rootSelectable or whether a page is being built.
void TCategoryTree::ShowFolder(TCategoryNode* node) {
    if (!node || !node->info() || node->info()->local_category) {
        return;
    }
    SetSelected(node);
    SetCategoryTitle(node);
    TCategoryInfo* info = node->info();
    if (info->load_category) {
        m_host.ClearContentList();
        m_host.ListFolderContent(*info);
        return;
    }
    info->load_category = true;
    GetCategoryList(node);
}

// The title shows either the key alone or the key with the first display line of the name,
// according to the configured title style.
void TCategoryTree::SetCategoryTitle(TCategoryNode* node) {
    if (!node || !node->info()) {
        return;
    }
    if (node->info()->local_category) {
        setTitle(u"로컬폴더"_s);
        return;
    }
    if (m_config.title == TFolderTitle::Key) {
        setTitle(u"cl_key = %1"_s.arg(node->info()->cl_key));
        return;
    }
    setTitle(u"cl_key = %1 - %2"_s.arg(node->info()->cl_key).arg(DisplayLine(node->info()->cl_name)));
}

// Returns null when no menu applies: folder menus are off, there is no node, or the node is the
// local folder. The node is held in m_treeNodeContext for the action slots.
std::unique_ptr<QMenu> TCategoryTree::BuildContextMenu(TCategoryNode* node) {
    if (!m_config.folderMenu || !node || !node->info() || node->info()->local_category) {
        return nullptr;
    }
    m_treeNodeContext = node;
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(u"menuCategory"_s);
    // Without folder items the menu holds only the host's entries, and it is dropped when the host
    // adds none.
    if (!m_config.folderItems) {
        m_host.AddContentMenuItems(*menu, *node->info());
        return menu->isEmpty() ? nullptr : std::move(menu);
    }
    // canAddUnder, when set, enables Add. Rename and delete need a non-zero key, so a root can
    // only get children.
    const bool folder = node->info()->cl_key != 0;
    QAction* add = menu->addAction(u"폴더 추가"_s, this, &TCategoryTree::menuItemAddCategClick);
    add->setObjectName(u"menuItemAddCateg"_s);
    add->setEnabled(!m_config.canAddUnder || m_config.canAddUnder(*node->info()));
    QAction* edit = menu->addAction(m_config.editItemText, this, &TCategoryTree::menuItemEditCategClick);
    edit->setObjectName(u"menuItemEditCateg"_s);
    edit->setEnabled(folder);
    QAction* remove = menu->addAction(u"폴더 삭제"_s, this, &TCategoryTree::menuItemDeleteCategClick);
    remove->setObjectName(u"menuItemDeleteCateg"_s);
    remove->setEnabled(folder);
    m_host.AddContentMenuItems(*menu, *node->info());
    return menu;
}

// The global point is stored so that dialogs open where the menu was asked for. exec blocks until
// the menu closes, and the menu is deleted on return.
void TCategoryTree::treeCategoryContextPopup(const QPoint& pos) {
    TCategoryNode* node = NodeOf(m_view->itemAt(pos));
    m_menuPoint = m_view->viewport()->mapToGlobal(pos);
    std::unique_ptr<QMenu> menu = BuildContextMenu(node);
    if (menu) {
        menu->exec(m_menuPoint);
    }
}

// The editing modes combine. InPlace adds and renames in place, RenameByDialog adds in place only,
// and AddByDialog renames in place only.
bool TCategoryTree::AddsInPlace() const {
    return m_config.editing == TFolderEditing::InPlace || m_config.editing == TFolderEditing::RenameByDialog;
}

bool TCategoryTree::RenamesInPlace() const {
    return m_config.editing == TFolderEditing::InPlace || m_config.editing == TFolderEditing::AddByDialog;
}

bool TCategoryTree::RenamesSelectedByLabel() const {
    return m_config.editing == TFolderEditing::DialogOrSelectedLabel ||
           m_config.editing == TFolderEditing::DialogOrSelectedUnitLabel;
}

QString TCategoryTree::DialogParams() const { return m_config.dialogParams ? m_config.dialogParams() : QString(); }

// A stored menu point is preferred; before any menu has opened the point is null and the cursor
// position is used.
QPoint TCategoryTree::MenuPoint() const { return m_menuPoint.isNull() ? QCursor::pos() : m_menuPoint; }

// The path is built from the node up to the first root, taking each item's displayed line.
QString TCategoryTree::GetNodePath(TCategoryNode* node, bool ofParent) const {
    const QTreeWidgetItem* first = m_view->topLevelItem(0);
    return CategoryPath<QTreeWidgetItem>(
        node, first, ofParent, [](const QTreeWidgetItem* n) { return n->parent(); },
        [](const QTreeWidgetItem* n) { return DisplayLine(n->text(0)); });
}

// In place, a node with key -1 is added under the context folder and opened for editing. The
// server create happens only once a name is entered or the editor closes. By dialog, canAddUnder
// is checked first, and a null result means nothing is added.
void TCategoryTree::menuItemAddCategClick() {
    TCategoryNode* node = m_treeNodeContext;
    if (!node || !node->info()) {
        return;
    }
    if (AddsInPlace()) {
        // A new node waits for its name.
        auto info = NewCategoryInfo(-1, node->info()->cl_key, u"새폴더"_s, false, false, u"-"_s,
                                    node->info()->depth + 1);
        TCategoryNode* created = AddNode(node, std::move(info));
        MarkHasChildren(node);
        SetSelected(created);
        m_treeNodeNew = created;
        m_view->editItem(created, 0);
        return;
    }
    if (m_config.canAddUnder && !m_config.canAddUnder(*node->info())) {
        m_session.prompter.Inform(m_config.addRefusedText);
        return;
    }
    std::unique_ptr<TCategoryInfo> added = m_shell.ShowFormAddCateg(
        *node->info(), DialogParams(), MenuPoint(), GetNodePath(node, false), m_config.family.createPath,
        m_config.addMode ? m_config.addMode(*node->info()) : u"add_categ"_s);
    if (!added) {
        return;
    }
    // The key is read before the record is moved into the node.
    const qint32 key = added->cl_key;
    TCategoryNode* created = AddNode(node, std::move(added));
    MarkHasChildren(node);
    SetSelected(created);
    setTitle(u"cl_key = %1"_s.arg(key));
}

// In place, the node is held for editing and the editor opens; the rename is sent when itemChanged
// arrives. By dialog, the returned record decides how the tree updates.
void TCategoryTree::menuItemEditCategClick() {
    TCategoryNode* node = m_treeNodeContext;
    if (!node || !node->info() || node->info()->cl_key == 0) {
        return;
    }
    if (RenamesInPlace()) {
        m_treeNodeEdit = node;
        SetSelected(node);
        m_view->editItem(node, 0);
        return;
    }
    const qint32 oldOrder = node->info()->order;
    std::unique_ptr<TCategoryInfo> edited = m_shell.ShowFormAddCateg(
        *node->info(), DialogParams(), MenuPoint(), GetNodePath(node, true), m_config.family.editPath,
        m_config.renameMode ? m_config.renameMode(*node->info()) : u"edit_categ"_s);
    if (!edited) {
        return;
    }
    // With renameReloadsLevel, the record is copied in and the whole level is fetched again.
    if (m_config.renameReloadsLevel) {
        UpdateNode(node, *edited);
        SetSelected(node);
        refreshCateg();
        return;
    }
    // Only the name changed, so just the node's name is replaced and nothing is fetched.
    if (edited->order == oldOrder) {
        node->info()->cl_name = edited->cl_name;
        SetNodeText(node, edited->cl_name);
        SetSelected(node);
        return;
    }
    // The order changed: the server's new order of the whole level shows.
    auto* parent = NodeOf(node->parent());
    if (!parent) {
        return;
    }
    // DeleteChildNodes takes every child of the node's parent, the node included, before the
    // parent's level is fetched again.
    DeleteChildNodes(node);
    SetSelected(parent);
    GetCategoryList(parent);
}

// The folder is selected before the request. The node is removed only when the server accepts; on
// failure it stays selected and a message is shown.
void TCategoryTree::menuItemDeleteCategClick() {
    TCategoryNode* node = m_treeNodeContext;
    if (!node) {
        return;
    }
    SetSelected(node);
    if (!node->info()) {
        return;
    }
    // The family decides the parameters; the address is always the family's deletePath.
    const TCategoryRequest request = m_config.family.deleteRequest(*node->info());
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(m_config.family.deletePath), request.params, request.mode, result,
                              true);
    if (!result.ret) {
        m_session.prompter.Inform(u"해당 폴더를 삭제하지 못했습니다."_s);
        return;
    }
    RemoveNode(node);
}

// Changes made by the tree itself arrive under m_quiet and are ignored. Only column 0 carries the
// name.
void TCategoryTree::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (m_quiet || column != 0) {
        return;
    }
    treeCategoryEdited(NodeOf(item), item->text(0));
}

// Decides, by editing mode, what a finished name edit means.
void TCategoryTree::treeCategoryEdited(TCategoryNode* node, const QString& text) {
    if (!node || !node->info()) {
        return;
    }
    TCategoryInfo* info = node->info();
    const auto restore = [&] { SetNodeText(node, info->cl_name); };
    // A negative key marks a node added in place, which is created on the server now.
    if (info->cl_key < 0) {
        // A folder added in place gets its name and only then exists.
        if (node == m_treeNodeNew) {
            m_treeNodeNew = nullptr;
        }
        CreateCategItem(node, text);
        return;
    }
    // In unit label mode, only the selected non-root folder is renamed, through the family's
    // rename request.
    if (m_config.editing == TFolderEditing::DialogOrSelectedUnitLabel) {
        if (info->cl_key == 0 || node != m_treeNodeSelected) {
            restore();
            return;
        }
        m_treeNodeEdit = node;
        if (!EditCategItem(info->cl_key, text)) {
            restore();
        }
        m_treeNodeEdit = nullptr;
        return;
    }
    if (!RenamesInPlace()) {
        // The exam screen's rename of the selected folder by its label.
        if (m_config.editing != TFolderEditing::DialogOrSelectedLabel || info->cl_key == 0 ||
            node != m_treeNodeSelected) {
            restore();
            return;
        }
        // This path sends its own pId, pText and pOrder 0 to editPath, not the family's rename
        // request.
        QString params = AddIntParam(u"pId"_s, info->cl_key, QString());
        params = AddStrParam(u"pText"_s, text, params);
        params = AddIntParam(u"pOrder"_s, 0, params);
        TPostResult result;
        m_session.api.PostRequest(m_session.api.Url(m_config.family.editPath), params, u"form"_s, result, true);
        if (result.ret) {
            info->cl_name = text;
            SetNodeText(node, text);
        } else {
            m_session.prompter.Inform(m_config.editFailText);
            restore();
        }
        return;
    }
    // Only the folder opened for editing, or the selected one, is renamed. Roots and other nodes
    // get their old name back.
    if (info->cl_key == 0 || (node != m_treeNodeEdit && node != m_treeNodeSelected)) {
        restore();
        return;
    }
    // The edit is over whether the server takes the name or not.
    m_treeNodeEdit = node;
    if (!EditCategItem(info->cl_key, text)) {
        restore();
    }
    m_treeNodeEdit = nullptr;
}

// Clearing m_treeNodeNew first means a second close finds nothing to do. A cancelled editor
// removes the node; otherwise the node's current text becomes its name.
void TCategoryTree::treeCategoryEditorClosed(bool reverted) {
    TCategoryNode* node = m_treeNodeNew;
    m_treeNodeNew = nullptr;
    // A changed name has created the folder already (or removed the node).
    if (!node || !node->info() || node->info()->cl_key >= 0) {
        return;
    }
    if (reverted) {
        RemoveNode(node);
        return;
    }
    CreateCategItem(node, node->text(0));
}

// Without a parent record, the request is built from a default-constructed TCategoryInfo. A failed
// create removes the node and returns false.
bool TCategoryTree::CreateCategItem(TCategoryNode* node, const QString& name) {
    auto* parent = NodeOf(node->parent());
    TCategoryInfo none;
    const TCategoryInfo& parentInfo = parent && parent->info() ? *parent->info() : none;
    const TCategoryRequest request = m_config.family.createRequest(parentInfo, name);
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(m_config.family.createPath), request.params, request.mode, result,
                              true);
    if (!result.ret) {
        m_session.prompter.Inform(u"폴더를 생성하지 못했습니다."_s);
        RemoveNode(node);
        return false;
    }
    const TJsonRef value = result.value();
    // From an object reply, the node takes its key and unit keys. It is then marked loaded,
    // selected and titled, and its level is fetched at once.
    if (value.isObject()) {
        node->info()->cl_key = JsonInt(value, "id");
        node->info()->cl_name = name;
        SetNodeText(node, name);
        // Unit folders also learn their unit keys, which their deletion sends.
        node->info()->munit_key = JsonInt(value, "munit_key");
        node->info()->sunit_key = JsonInt(value, "sunit_key");
        node->info()->punit_key = JsonInt(value, "punit_key");
        node->info()->load_category = true;
        SetSelected(node);
        SetCategoryTitle(node);
        GetCategoryList(node);
    }
    return true;
}

// The record sent is a copy of the node being edited, or of the selected one, with its key
// replaced by clKey. Families that send unit keys therefore get the node's values. A failure
// message shows only when editFailText is set.
bool TCategoryTree::EditCategItem(qint32 clKey, const QString& name) {
    TCategoryNode* edited = m_treeNodeEdit ? m_treeNodeEdit : m_treeNodeSelected;
    TCategoryInfo folder;
    if (edited && edited->info()) {
        folder = *edited->info();
    }
    folder.cl_key = clKey;
    const TCategoryRequest request = m_config.family.renameRequest(folder, name);
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(m_config.family.editPath), request.params, request.mode, result,
                              true);
    if (!result.ret) {
        if (!m_config.editFailText.isEmpty()) {
            m_session.prompter.Inform(m_config.editFailText);
        }
        return false;
    }
    if (edited && edited->info()) {
        edited->info()->cl_name = name;
        SetNodeText(edited, name);
    }
    m_treeNodeEdit = nullptr;
    return true;
}

// With no selection, or a selected root, the whole tree is rebuilt. Otherwise the selected
// folder's level is dropped and fetched again through its parent, which becomes the selection.
void TCategoryTree::refreshCateg() {
    TCategoryNode* selected = m_treeNodeSelected;
    if (!selected || !selected->parent()) {
        ClearCategory();
        InitCategory();
        return;
    }
    auto* parent = NodeOf(selected->parent());
    DeleteChildNodes(selected);
    SetSelected(parent);
    GetCategoryList(parent);
}

// The held pointers are cleared before the items are deleted, so none of them points at a freed
// node.
void TCategoryTree::ClearCategory() {
    const QScopedValueRollback quiet(m_quiet, true);
    m_treeNodeSelected = nullptr;
    m_treeNodeContext = nullptr;
    m_treeNodeEdit = nullptr;
    m_treeNodeNew = nullptr;
    m_view->clear();
}

// Removes the node and all its siblings, not the node's own children; a root has no parent, so
// nothing happens. Each taken child clears any held pointer into its subtree before it is deleted.
void TCategoryTree::DeleteChildNodes(TCategoryNode* node) {
    QTreeWidgetItem* parent = node ? node->parent() : nullptr;
    if (!parent) {
        return;
    }
    const QScopedValueRollback quiet(m_quiet, true);
    const QList<QTreeWidgetItem*> children = parent->takeChildren();
    for (QTreeWidgetItem* child : children) {
        ForgetHeldNodes(child);
        delete child;
    }
}

// No target, or no keys, sends nothing and returns false.
bool TCategoryTree::SetMoveCateg(const QJsonArray& keys, TCategoryNode* target) {
    if (!target || !target->info() || keys.isEmpty()) {
        return false;
    }
    // A movePath in the config overrides the family's address and array name together. The body is
    // JSON, for example clKey 12 with the dropped keys under the array name.
    const bool ownMove = !m_config.movePath.isEmpty();
    const TOrderedJson body = TOrderedJson::Object(
        {{u"clKey"_s, target->info()->cl_key}, {ownMove ? m_config.moveArrayName : m_config.family.moveArrayName, keys}});
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(ownMove ? m_config.movePath : m_config.family.movePath), body.ToText(),
                              u"json"_s, result, true);
    if (!result.ret) {
        ShowRefusal(m_session.prompter, result, u"해당 폴더로 이동하지 못했습니다."_s);
        return false;
    }
    // After a move, either the target becomes the selection or the held one is restored; the host
    // then updates its content.
    if (m_config.moveSelectsTarget) {
        SetSelected(target);
        SetCategoryTitle(target);
    } else {
        ReselectSelected();
    }
    m_host.ContentMoved();
    return true;
}

void TCategoryTree::treeCategoryDragOver(const QPoint& pos) {
    if (QTreeWidgetItem* item = m_view->itemAt(pos)) {
        SelectNode(item);
    }
}

void TCategoryTree::treeCategoryDragEnded() { ReselectSelected(); }

// The local folder and empty space refuse the drop. The host turns the dragged data into keys for
// this target, and an empty list sends no request. ReselectSelected runs at the end on every path.
void TCategoryTree::treeCategoryDragDrop(const QPoint& pos, const QMimeData* data) {
    TCategoryNode* target = NodeOf(m_view->itemAt(pos));
    if (!target || !target->info() || target->info()->local_category) {
        ReselectSelected();
        return;
    }
    SelectNode(target);
    const QJsonArray keys = m_host.DropKeys(data, *target->info());
    if (!keys.isEmpty()) {
        SetMoveCateg(keys, target);
    }
    ReselectSelected();
}

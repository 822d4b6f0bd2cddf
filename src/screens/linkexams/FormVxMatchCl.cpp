/*
 * Builds the dialog that picks a category and a pattern category for a synchronisation run from
 * two one-column trees, where each node owns one record read from the servlet's reply. The first
 * show loads the first level of both trees by posting the roots' empty records. A click makes a
 * node current and, unless it is a leaf, posts its fields and appends the listed children under
 * it. The current node pointers are the only selection state: result() copies their records, so
 * the last node clicked in each tree (or its root) is the answer.
 */
#include "screens/linkexams/FormVxMatchCl.h"

#include "model/DisplayText.h"
#include "model/IconTable.h"
#include "model/JsonRead.h"
#include "net/ListReply.h"
#include "net/Params.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kCategRootName = u"vx 문항관리"_s;
const QString kPatCategRootName = u"vx 유형관리"_s;
const QString kCategCaption = u"vx 문항 분류"_s;
const QString kPatCategCaption = u"vx 유형 분류"_s;

// A node of either tree owns its record; the tree frees it with the node.
template <typename Record, int Kind>
class TVxNode : public QTreeWidgetItem {
public:
    // UserType plus Kind gives each instantiation its own item type (category nodes 1,
    // pattern-category nodes 2), which is what Of tests to tell them apart from each other and
    // from plain items.
    static constexpr int kType = QTreeWidgetItem::UserType + Kind;
    // The caption comes from the record's categ_name; the roots' records are empty, so the
    // constructor sets their captions afterwards.
    explicit TVxNode(std::unique_ptr<Record> record) : QTreeWidgetItem(kType), m_record(std::move(record)) {
        setText(0, m_record->categ_name);
    }
    const Record& record() const { return *m_record; }

    // The type is checked before the static_cast, so a null item or a node of the other tree
    // yields nullptr rather than a cast to the wrong record type.
    static const Record* Of(const QTreeWidgetItem* item) {
        return item && item->type() == kType ? &static_cast<const TVxNode*>(item)->record() : nullptr;
    }

private:
    std::unique_ptr<Record> m_record;
};

using TVxCategNode = TVxNode<TVxCategInfo, 1>;
using TVxPatCategNode = TVxNode<TVxPatCategInfo, 2>;

// The folder pictures of the category trees, from the program's picture
// folder (closed first, then open).
QIcon FolderIcon(const QString& installRoot, int index) {
    const TIconListSpec& spec = IconListSpec(TIconListId::ImgCategory);
    // An index past the spec's file list, or a file that does not load as PNG, gives an empty icon
    // instead of failing, so the trees still work without pictures.
    if (index >= spec.files.size()) {
        return {};
    }
    const QString path = installRoot + u"/manager/image/"_s + QString::fromLatin1(spec.folder) + u'/' +
                         spec.files.at(index) + u".png"_s;
    const QPixmap pixmap(path, "png");
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

// The title bar's hint names the grade the run is for.
QString TitleHint(const QString& gradeText) {
    // With no grade text the hint is only the Escape notice; otherwise the grade comes first,
    // joined by a middle dot.
    return gradeText.isEmpty() ? u"Esc 키를 누르면 설정하지 않고 닫힙니다"_s
                               : u"%1 · Esc 키를 누르면 설정하지 않고 닫힙니다"_s.arg(gradeText);
}

// Headerless, read-only, one column that sizes to its contents instead of stretching; both trees
// are made the same way.
QTreeWidget* NewTree(const QString& name, QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setIndentation(16);
    tree->setIconSize(QSize(16, 16));
    tree->setAnimated(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
    return tree;
}

// Moves the tree into the group box's layout; the box's caption is replaced later by the name of
// the node chosen in it.
QGroupBox* NewGroup(const QString& name, const QString& caption, QTreeWidget* tree, QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 10, 6, 6);
    tree->setParent(group);
    layout->addWidget(tree);
    return group;
}

} // namespace

// Each field is appended to the string built so far; all four levels are always sent, whatever the
// depth of the parent.
QString VxCategListParams(const TVxCategInfo& parent) {
    QString params = AddStrParam(u"p_process"_s, u"getLectureCategList"_s, {});
    params = AddIntParam(u"cl1"_s, parent.cl1, params);
    params = AddIntParam(u"cl2"_s, parent.cl2, params);
    params = AddIntParam(u"cl3"_s, parent.cl3, params);
    return AddIntParam(u"cl4"_s, parent.cl4, params);
}

// Only the grade and the two unit levels identify the parent; pat_no is never sent.
QString VxPatCategListParams(const TVxPatCategInfo& parent) {
    QString params = AddStrParam(u"p_process"_s, u"getPatCategList"_s, {});
    params = AddIntParam(u"grade_no"_s, parent.grade_no, params);
    params = AddIntParam(u"bunit_no"_s, parent.bunit_no, params);
    return AddIntParam(u"munit_no"_s, parent.munit_no, params);
}

TFormVxMatchCl::TFormVxMatchCl(TSession& session, const QString& gradeText, QWidget* parent)
    : TFramedDialog(u"TFormVxMatchCl"_s, u"vx 분류 설정"_s, TitleHint(gradeText), parent), m_session(session),
      m_strGradeText(gradeText) {
    resize(720, 560);

    // The two folder pictures are loaded once and shared by every node of both trees.
    const QString installRoot = session.layout.GetInstallRoot();
    m_iconClosed = FolderIcon(installRoot, 0);
    m_iconOpen = FolderIcon(installRoot, 1);

    m_treeCateg = NewTree(u"treeCateg"_s, this);
    m_treePatCateg = NewTree(u"treePatCateg"_s, this);
    groupBoxCateg_ = NewGroup(u"groupBoxCateg"_s, kCategCaption, m_treeCateg, this);
    groupBoxPatCateg_ = NewGroup(u"groupBoxPatCateg"_s, kPatCategCaption, m_treePatCateg, this);

    // The roots hold empty records: they ask for the first level, and they
    // are the choice when the user picks nothing.
    m_currentCateg = new TVxCategNode(std::make_unique<TVxCategInfo>());
    // Replaces the empty caption the node constructor took from the empty record.
    m_currentCateg->setText(0, kCategRootName);
    m_currentCateg->setIcon(0, m_iconClosed);
    m_treeCateg->addTopLevelItem(m_currentCateg);
    m_currentPatCateg = new TVxPatCategNode(std::make_unique<TVxPatCategInfo>());
    m_currentPatCateg->setText(0, kPatCategRootName);
    m_currentPatCateg->setIcon(0, m_iconClosed);
    m_treePatCateg->addTopLevelItem(m_currentPatCateg);
    // The roots are made current in the views as well, so the views and
    // m_currentCateg/m_currentPatCateg agree before any click.
    m_treeCateg->setCurrentItem(m_currentCateg);
    m_treePatCateg->setCurrentItem(m_currentPatCateg);

    // Only clicks are connected, so moving through the tree with the keyboard neither changes the
    // choice nor fetches children.
    connect(m_treeCateg, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { treeCategClick(item); });
    connect(m_treePatCateg, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { treePatCategClick(item); });

    btnOk_ = new QPushButton(u"vx meta 설정 완료"_s, this);
    btnOk_->setObjectName(u"btnOk"_s);
    btnOk_->setProperty("accent", true);
    btnOk_->setCursor(Qt::PointingHandCursor);
    btnOk_->setMinimumWidth(150);
    connect(btnOk_, &QPushButton::clicked, this, &TFormVxMatchCl::btnOkClick);

    auto* columns = new QHBoxLayout();
    columns->setSpacing(10);
    columns->addWidget(groupBoxCateg_, 1);
    columns->addWidget(groupBoxPatCateg_, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    body()->addLayout(layout, 1);
}

// The trees free their nodes, and the nodes their records.
TFormVxMatchCl::~TFormVxMatchCl() = default;

void TFormVxMatchCl::showEvent(QShowEvent* event) {
    TFramedDialog::showEvent(event);
    // LoadForm sets m_loaded itself, so whichever comes first, an explicit call or the first show,
    // is the only load.
    if (!m_loaded) {
        LoadForm();
    }
}

void TFormVxMatchCl::LoadForm() {
    m_loaded = true;
    // topLevelItem(0) is the root added in the constructor; its empty record asks for the first
    // level.
    LoadCategChildren(m_treeCateg->topLevelItem(0));
    LoadPatCategChildren(m_treePatCateg->topLevelItem(0));
}

const TVxCategInfo* TFormVxMatchCl::CategOf(const QTreeWidgetItem* item) { return TVxCategNode::Of(item); }

const TVxPatCategInfo* TFormVxMatchCl::PatCategOf(const QTreeWidgetItem* item) {
    return TVxPatCategNode::Of(item);
}

bool TFormVxMatchCl::PostList(const QString& params, TPostResult& result) {
    // The URL is the service base from the settings plus the servlet path; the fields go as a form
    // post and result.ret carries the outcome.
    const QString url = m_session.settings.pelcraServiceUrl + QLatin1StringView(VxPaths::PelcraServlet);
    m_session.api.PostRequest(url, params, u"form"_s, result, true);
    return result.ret;
}

void TFormVxMatchCl::MarkOpened(QTreeWidgetItem* parent) {
    parent->setIcon(0, m_iconOpen);
    parent->setExpanded(true);
}

void TFormVxMatchCl::AppendChildren(QTreeWidgetItem* parent, const QString& params,
                                    const std::function<QTreeWidgetItem*(const TJsonRef&)>& makeNode) {
    TPostResult result;
    // A failed post returns before anything is touched, so the parent keeps its closed picture and
    // no children.
    if (!PostList(params, result)) {
        return;
    }
    bool added = false;
    TListReading reading(m_session.prompter);
    reading.Read(result.value(), {}, {}, [&](const TJsonRef& entry, int) {
        QTreeWidgetItem* node = makeNode(entry);
        node->setIcon(0, m_iconClosed);
        parent->addChild(node);
        added = true;
    });
    reading.Finish();
    // The parent is shown opened only when at least one child arrived, so a level with nothing
    // under it keeps the closed picture.
    if (added) {
        MarkOpened(parent);
    }
}

void TFormVxMatchCl::LoadCategChildren(QTreeWidgetItem* parent) {
    // A non-category item gives no record, and nothing is fetched for it.
    if (const TVxCategInfo* record = CategOf(parent)) {
        AppendChildren(parent, VxCategListParams(*record),
                       [](const TJsonRef& entry) { return new TVxCategNode(ReadVxCategInfo(entry)); });
    }
}

void TFormVxMatchCl::LoadPatCategChildren(QTreeWidgetItem* parent) {
    if (const TVxPatCategInfo* record = PatCategOf(parent)) {
        AppendChildren(parent, VxPatCategListParams(*record),
                       [](const TJsonRef& entry) { return new TVxPatCategNode(ReadVxPatCategInfo(entry)); });
    }
}

void TFormVxMatchCl::treeCategClick(QTreeWidgetItem* item) {
    const TVxCategInfo* record = CategOf(item);
    // The root (no parent), the node already current and foreign items are ignored; once another
    // node is chosen, the root cannot become current again.
    if (!record || !item->parent() || item == m_currentCateg) {
        return;
    }
    m_currentCateg = item;
    groupBoxCateg_->setTitle(DisplayLine(record->categ_name));
    // A record with cl4 set is the deepest level and fetches nothing; for example cl1 3, cl2 5,
    // cl3 0, cl4 0 asks for children with exactly those four values. The caption changes for every
    // category clicked.
    if (record->cl4 <= 0) {
        LoadCategChildren(item);
    }
}

void TFormVxMatchCl::treePatCategClick(QTreeWidgetItem* item) {
    const TVxPatCategInfo* record = PatCategOf(item);
    if (!record || !item->parent() || item == m_currentPatCateg) {
        return;
    }
    m_currentPatCateg = item;
    // Unlike the category tree, the caption changes only for a pattern (pat_no > 0); a
    // pattern-category node becomes current and loads its children but keeps the previous caption.
    if (record->pat_no <= 0) {
        LoadPatCategChildren(item);
    } else {
        groupBoxPatCateg_->setTitle(DisplayLine(record->categ_name));
    }
}

// Accepts with whatever nodes are current; nothing checks that a leaf was reached.
void TFormVxMatchCl::btnOkClick() { accept(); }

TVxMetaInfo TFormVxMatchCl::result() const {
    TVxMetaInfo meta;
    // Each record is copied only when the current item is a node of its kind; other fields of the
    // result keep TVxMetaInfo's defaults.
    if (const TVxCategInfo* categ = CategOf(m_currentCateg)) {
        meta.categ_info = *categ;
    }
    if (const TVxPatCategInfo* pat = PatCategOf(m_currentPatCateg)) {
        meta.pat_info = *pat;
    }
    return meta;
}

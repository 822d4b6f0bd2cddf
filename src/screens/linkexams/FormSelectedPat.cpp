/*
 * A dialog for picking one pattern. A curriculum bar narrows a category tree of units, and listing
 * a unit shows its patterns as rows, each with a select button. Every change on the bar rescopes
 * the tree; a grade change, or a semester change once a grade is set, also clears the rows and
 * rebuilds the tree. ListFolderContent fetches a unit's patterns, keeps the records and lays out
 * one fixed-height row per record by its position. Pressing a row's button stores that pattern's
 * key and accepts the dialog.
 */
#include "screens/linkexams/FormSelectedPat.h"

#include "net/ListReply.h"
#include "screens/common/OutsideText.h"
#include "screens/linkexams/LinkExamApi.h"
#include "screens/linkexams/PatRules.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Rows are placed by hand rather than by a layout. Each row takes 32 pixels plus a 4-pixel gap, so
// row n starts at (n - 1) × 36.
constexpr int kRowHeight = 32;
constexpr int kRowGap = 4;
} // namespace

TFormSelectedPat::TFormSelectedPat(TSession& session, IShell& shell, const TIconLists& icons, QWidget* parent)
    : TFramedDialog(u"TFormSelectedPat"_s, u"유형 선택"_s, u"Esc 키를 누르면 선택하지 않고 닫힙니다"_s, parent),
      m_session(session), m_icons(icons) {
    resize(760, 620);

    m_bar = new TCurriculumBar(session.layout.GetInstallRoot(), session.prompter, this);
    connect(m_bar, &TCurriculumBar::changed, this, &TFormSelectedPat::CurriculumChanged);

    TCategoryTreeConfig config;
    config.family = PatCategoryFamily({}, {}, {});
    config.rootNames = {u"유형목록"_s};
    config.title = TFolderTitle::Key;
    config.folderMenu = false;
    m_tree = new TCategoryTree(session, shell, icons, config, *this, this);
    m_tree->setTitle(u"단원목록"_s);

    groupBoxPat = new QGroupBox(u"유형 목록"_s, this);
    groupBoxPat->setObjectName(u"groupBoxPat"_s);
    auto* patLayout = new QVBoxLayout(groupBoxPat);
    patLayout->setContentsMargins(6, 10, 6, 6);
    scrollBoxPat = new QScrollArea(groupBoxPat);
    scrollBoxPat->setObjectName(u"scrollBoxPat"_s);
    scrollBoxPat->setWidgetResizable(true);
    scrollBoxPat->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scrollBoxPat);
    m_rows->setObjectName(u"scrollBoxPatContent"_s);
    scrollBoxPat->setWidget(m_rows);
    patLayout->addWidget(scrollBoxPat);

    auto* columns = new QHBoxLayout();
    columns->setSpacing(10);
    columns->addWidget(m_tree, 2);
    columns->addWidget(groupBoxPat, 3);

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addWidget(m_bar);
    layout->addLayout(columns, 1);
    body()->addLayout(layout, 1);
}

TFormSelectedPat::~TFormSelectedPat() {
    // The rows refer to the records.
    ClearPatRows();
}

// Loading starts by choosing revision 0 on the bar.
void TFormSelectedPat::LoadForm() { m_bar->btnReviseClick(0); }

void TFormSelectedPat::CurriculumChanged(TChoiceChange change) {
    const TCurriculumChoice& choice = m_bar->choice();
    // The tree is rescoped on every change, even when it is not rebuilt, so the next rebuild uses
    // the current grade, revision and semester.
    m_tree->SetScope(PatCategoryFamily(choice.grade(), choice.revise(), choice.semester()));
    // A new revision alone waits for a grade; a semester reloads only once a
    // grade is chosen.
    if (change == TChoiceChange::Grade || (change == TChoiceChange::Semester && !choice.grade().isEmpty())) {
        ResetTree();
    }
}

void TFormSelectedPat::ResetTree() {
    ClearPatRows();
    m_tree->ClearCategory();
    m_tree->InitCategory();
}

void TFormSelectedPat::ClearPatRows() {
    // The rows are the container's only direct children, and deleting a row also deletes its
    // labels and button. The records are cleared after the rows so that no row outlives the record
    // it shows.
    qDeleteAll(m_rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    m_rows->setMinimumHeight(0);
    m_listPatInfo.clear();
}

void TFormSelectedPat::ListFolderContent(TCategoryInfo& folder) {
    ClearPatRows();
    // A folder with munit_key 0 gets no request, and its list stays empty.
    if (folder.munit_key == 0) {
        return;
    }
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(PatApi("getPatList.json")), PatListParams(folder), u"form"_s, result,
                              true);
    if (!result.ret) {
        return;
    }
    TListReading reading(m_session.prompter);
    reading.Read(result.value(), {}, {"pat_key"}, [this](const TJsonRef& entry, int position) {
        m_listPatInfo.push_back(ReadPatInfo(entry));
        // The reader's position becomes order_no, which AddPatRow then uses as the row number that
        // sets where the row sits.
        m_listPatInfo.back()->order_no = position;
    });
    reading.Finish();
    // The rows are built only after Finish, from the kept records.
    for (const auto& pat : m_listPatInfo) {
        AddPatRow(*pat, pat->order_no);
    }
}

void TFormSelectedPat::AddPatRow(const TPatInfo& pat, int number) {
    auto* row = new QFrame(m_rows);
    row->setObjectName(u"pn%1"_s.arg(number));
    row->setProperty("patRow", true);
    // Row n's top is at (n - 1) × 36, so the third row starts at 72.
    row->setGeometry(0, (number - 1) * (kRowHeight + kRowGap), m_rows->width(), kRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 3, 6, 3);
    layout->setSpacing(8);
    auto* type = new QLabel(row);
    type->setObjectName(u"imagePatType%1"_s.arg(number));
    // A type that PatTypeOrder does not know is shown with the "other" picture.
    type->setPixmap(m_icons.picture(u"pat"_s, PatTypeOrder(pat.pat_type) >= 0 ? pat.pat_type : u"other"_s));
    SetOutsideToolTip(type, pat.pat_type);
    auto* name = new QLabel(row);
    ShowOutsideText(name, pat.pat_name);
    name->setObjectName(u"labelPat%1"_s.arg(number));
    SetPlainToolTip(name, u"%1 (유형번호 %2)"_s.arg(DisplayLine(pat.pat_name)).arg(pat.pat_key));
    auto* select = new QPushButton(u"선택"_s, row);
    select->setObjectName(u"btnSelPat%1"_s.arg(number));
    select->setCursor(Qt::PointingHandCursor);
    select->setProperty("compact", true);
    select->setFixedSize(52, 24);
    const qint32 key = pat.pat_key;
    // The key is captured by value, so the button does not depend on the record it came from.
    connect(select, &QPushButton::clicked, this, [this, key] { btnSelPatClick(key); });
    layout->addWidget(type);
    layout->addWidget(name, 1);
    layout->addWidget(select);
    row->show();
    // Since rows are added in order, the container grows to cover the last one: ten rows need 360
    // pixels, and that height is what lets the scroll area scroll.
    m_rows->setMinimumHeight(number * (kRowHeight + kRowGap));
    // Rows follow the width of the list.
    row->setFixedWidth(std::max(scrollBoxPat->viewport()->width(), 200));
}

void TFormSelectedPat::btnSelPatClick(qint32 patKey) {
    // The key is stored before accepting, so the caller can read it once the dialog closes.
    m_intSelectedPatKey = patKey;
    accept();
}

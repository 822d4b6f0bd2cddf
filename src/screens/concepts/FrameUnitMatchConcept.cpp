/*
 * Builds and runs the screen that links concepts to curriculum units, with three lists. The left
 * unit tree is filled from the curriculum bar's choice. The middle list (m_linked) holds the
 * concepts linked to the selected unit. The right list (m_concepts, the main part with the lecture
 * filter and the cart) holds the concepts of the folder chosen in the pop-up concept panel that
 * are not linked to that unit. Selecting a unit relists the middle, and choosing a concept folder
 * relists the right for the unit selected at that moment. The unit menu posts the cart as links
 * and then relists both lists.
 */
#include "screens/concepts/FrameUnitMatchConcept.h"

#include "model/JsonRead.h"
#include "model/OrderedJson.h"
#include "net/Params.h"
#include "screens/common/CardListWidgets.h"
#include "screens/common/CategoryFamilies.h"
#include "screens/common/FilterRow.h"
#include "screens/common/LocalContent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString kPatApi = u"/application/ruzozuvaz_member/contents_manage/pat_manage/pat_manage/"_s;
const QStringList kMatchRevisions = {u"2015"_s, u"2010"_s};

// Appends the three unit keys after whatever params already holds; GetConceptList passes pClKey
// first, so its query leads with the folder key.
QString UnitParams(const TUnitKeys& unit, QString params = {}) {
    params = AddIntParam(u"pMunitKey"_s, unit.munit_key, params);
    params = AddIntParam(u"pSunitKey"_s, unit.sunit_key, params);
    return AddIntParam(u"pPunitKey"_s, unit.punit_key, params);
}

TUnitKeys UnitOf(const TCategoryInfo& folder) { return {folder.munit_key, folder.sunit_key, folder.punit_key}; }

} // namespace

// m_conceptFolderHost is built in the initializer list because the concept panel, made at the end
// of the body, takes it by reference; its clear callback empties only the right list.
TFrameUnitMatchConcept::TFrameUnitMatchConcept(TScreenContext& context, QWidget* parent)
    : TCardListScreen(context, parent),
      m_conceptFolderHost(std::make_unique<TFolderChoiceHost>(
          [this](TCategoryInfo& folder) { ConceptFolderChosen(folder); }, [this] { m_concepts->ClearList(); })) {
    setObjectName(u"TFrameUnitMatchConcept"_s);
    // The cards' pictures are scaled on the fetcher's threads.
    pictures().SetPrepare(ConceptCardPicture);

    TListScreenLayout layout;
    TCategoryTreeConfig tree;
    tree.family = PatCategoryFamily({}, {}, {});
    tree.rootNames = {u"유형목록"_s};
    tree.title = TFolderTitle::Key;
    // The unit menu holds the link alone, on units of a main unit.
    tree.folderItems = false;
    // The bare root shows from the start; its units come once a grade is
    // chosen.
    tree.fetchFirstLevel = false;
    layout.tree = tree;
    layout.cart = true;
    BuildLayout(layout);

    // Another grade of the same school keeps the semester chosen.
    m_bar = new TCurriculumBar(context.session.layout.GetInstallRoot(), context.session.prompter, this,
                               kMatchRevisions, TGradeSemester::KeepSemester);
    // The bar is given IsBuildingPage as its busy test.
    m_bar->SetBusy([this] { return IsBuildingPage(); });
    connect(m_bar, &TCurriculumBar::changed, this, &TFrameUnitMatchConcept::CurriculumChanged);
    AddAboveTree(m_bar);
    this->tree()->setTitle(u"유형목록"_s);

    // The row only joins the bar here; it is attached to the right list alone further down, so the
    // middle list is never filtered.
    auto* lectures = new TFilterPanelRow(u"panelLecture"_s, u"전체"_s, context.icons,
                                         TIconListId::ImgConceptLectureKind, {0, 1, 2}, {3, 4, 5}, bar());
    AddFilterRow(lectures);
    btnExamCategory = new QPushButton(u"개념 카테고리"_s);
    btnExamCategory->setObjectName(u"btnExamCategory"_s);
    btnExamCategory->setProperty("accent", true);
    connect(btnExamCategory, &QPushButton::clicked, this, &TFrameUnitMatchConcept::btnExamCategoryClick);
    AddBarWidget(btnExamCategory);

    // Middle: the concepts linked to the unit shown, every one of them.
    TCardPagerOptions linkedOptions{u"scrollBoxUnitConcept"_s, u"개념을 가져오는 중입니다..."_s,
                                    u"frameUnitConcept"_s, QSize(TFrameConcept::kWidth, TFrameConcept::kHeight), 50};
    linkedOptions.pageBar = false;
    TCardPager* linkedPager = AddPager(linkedOptions, 0);
    // The middle column is as wide as one card plus 40, so it shows a single column of cards.
    linkedPager->setFixedWidth(TFrameConcept::kWidth + 40);
    auto* linkedHeader = new QFrame();
    linkedHeader->setObjectName(u"panelUnitConcept"_s);
    auto* headerLayout = new QHBoxLayout(linkedHeader);
    headerLayout->setContentsMargins(4, 0, 4, 0);
    auto* title = new QLabel(u"링크된 개념"_s);
    title->setObjectName(u"labelUnitConcept"_s);
    auto* imageMatchRefresh = NewRefreshButton(u"imageMatchRefresh"_s, u"링크된 개념 새로고침"_s, context.icons, [this] {
        const TUnitKeys unit = shownUnit();
        // A zero key sum means the root is selected or nothing is (shownUnit then gives all
        // zeros), e.g. {12,0,0} sums to 12 and relists while {0,0,0} is skipped; a build in
        // progress is also left alone.
        if (!IsBuildingPage() && unit.munit_key + unit.sunit_key + unit.punit_key > 0) {
            GetUnitConceptList(unit);
        }
    });
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(imageMatchRefresh);
    linkedPager->AddAboveArea(linkedHeader);
    // Both lists share ConceptSetup, so the middle list keys, copies, loads and pictures its cards
    // the same way, but its cards cannot be selected.
    TCardListPart<TConceptInfo, TFrameConcept>::TSetup linkedSetup = ConceptSetup();
    linkedSetup.selectable = false;
    linkedSetup.nameBySlot = true;
    m_linked = std::make_unique<TCardListPart<TConceptInfo, TFrameConcept>>(*this, *linkedPager,
                                                                            std::move(linkedSetup));
    AddPart(m_linked.get());

    // Right: the concepts of the chosen folder not linked to the unit.
    TCardPagerOptions options{u"scrollBoxConcept"_s, u"개념을 가져오는 중입니다..."_s, u"frameConcept"_s,
                              QSize(TFrameConcept::kWidth, TFrameConcept::kHeight), 50};
    options.paging.afterFilter = TPageAfterFilter::KeepWhileExists;
    m_conceptPager = AddPager(options);
    TCardListPart<TConceptInfo, TFrameConcept>::TSetup setup = ConceptSetup();
    // The right list is ordered by order_no, which AddConceptInfo sets from the server's position.
    setup.orderOf = [](const TConceptInfo& concept_) { return concept_.order_no; };
    m_concepts = std::make_unique<TCardListPart<TConceptInfo, TFrameConcept>>(*this, *m_conceptPager, std::move(setup));
    m_concepts->AddFilter(lectures, ConceptLecturePanels);
    // As the main part, this list's cart is the one menuItemAddMatchConceptClick links, and the
    // overridden RefreshList relists it.
    SetMainPart(m_concepts.get());

    TCategoryTreeConfig folders;
    folders.family = ExamCategoryFamily();
    folders.folderMenu = false;
    // The panel is parented to this screen but is deleted explicitly in the destructor.
    m_conceptPanel = new TFolderPanel(u"개념 카테고리"_s, m_context, folders, *m_conceptFolderHost, this);
    m_conceptPanel->tree()->setObjectName(u"groupBoxConceptCategory"_s);
    m_conceptPanel->tree()->treeCategory()->setObjectName(u"treeConceptCategory"_s);
}

// Members are destroyed before the base classes, so if the panel were left to its Qt parent it
// would still exist after m_conceptFolderHost, which it references, was gone.
TFrameUnitMatchConcept::~TFrameUnitMatchConcept() {
    // The concept tree goes while its host is still there.
    delete m_conceptPanel;
    m_conceptPanel = nullptr;
}

TCardListPart<TConceptInfo, TFrameConcept>::TSetup TFrameUnitMatchConcept::ConceptSetup() {
    TCardListPart<TConceptInfo, TFrameConcept>::TSetup setup;
    setup.keyOf = [](const TConceptInfo& concept_) { return concept_.concept_key; };
    setup.copyOf = CopyConceptInfo;
    // The third argument is ignored; the card gets the concept pointer and its selected state.
    setup.load = [](TFrameConcept& card, TConceptInfo& concept_, int, bool selected) {
        card.LoadFrame(&concept_, selected);
    };
    // The edit mark opens the concept in the editor; nothing is sent back
    // from here.
    setup.wire = [this](TFrameConcept& card) {
        // A lecture is added from the icon itself here, not from its menu.
        card.SetMenuAddsLecture(false);
        connect(&card, &TFrameConcept::editClicked, this, [this](TFrameConcept* from) {
            // A card with no concept loaded ignores the edit mark.
            if (from->conceptInfo) {
                m_context.shell.ExecuteDadedozOzezo(from->conceptInfo);
            }
        });
    };
    // The picture address is derived from the server setting and the concept key alone.
    setup.pictureUrl = [this](const TConceptInfo& concept_) {
        return TFrameConcept::ZoomPictureUrl(m_context.session.settings.serverUrl, concept_.concept_key);
    };
    return setup;
}

void TFrameUnitMatchConcept::LoadFrame() {
    TCardListScreen::LoadFrame();
    tree()->setTitle(u"유형목록"_s);
    m_conceptPanel->tree()->InitCategory();
    // When HideMissingRevisions returns true, the first revision button is pressed, which is
    // "2015" in kMatchRevisions.
    if (m_bar->HideMissingRevisions()) {
        m_bar->btnReviseClick(0);
    }
}

// ---- curriculum and units ---------------------------------------------------------------

void TFrameUnitMatchConcept::CurriculumChanged(TChoiceChange) {
    // A new revision keeps the grade chosen: its units are shown at once, as
    // a press on that grade (which does nothing, the grade being chosen
    // already) would not show them.
    if (m_bar->choice().grade().isEmpty()) {
        return;
    }
    ResetTree();
}

void TFrameUnitMatchConcept::ResetTree() {
    const TCurriculumChoice& choice = m_bar->choice();
    ShowUnits(choice.grade(), choice.revise(), choice.semester(), u"유형목록"_s);
    tree()->setTitle(u"유형목록"_s);
    // The tree is built with fetchFirstLevel off, so the units under the root appear only through
    // this explicit fetch after ShowUnits.
    tree()->GetCategoryList(tree()->rootNode(0));
}

void TFrameUnitMatchConcept::ListFolderContent(TCategoryInfo& folder) { GetUnitConceptList(UnitOf(folder)); }

TUnitKeys TFrameUnitMatchConcept::shownUnit() const {
    const TCategoryNode* node = tree()->selectedNode();
    // A node without info yields all-zero keys, the same as having no selection.
    return node && node->info() ? UnitOf(*node->info()) : TUnitKeys{};
}

qint32 TFrameUnitMatchConcept::shownConceptFolder() const {
    const TCategoryNode* node = m_conceptPanel->tree()->selectedNode();
    return node && node->info() ? node->info()->cl_key : 0;
}

// Only the middle list belongs to the unit tree; the right list stays until another concept folder
// is chosen.
void TFrameUnitMatchConcept::ClearContentList() { m_linked->ClearList(); }

void TFrameUnitMatchConcept::AddContentMenuItems(QMenu& menu, TCategoryInfo& node) {
    // Folders without a main unit key, such as the root, get no item; the action resolves
    // contextNode when it is clicked.
    if (node.munit_key <= 0) {
        return;
    }
    menu.addAction(u"해당 폴더에 개념 링크"_s, this,
                   [this] { menuItemAddMatchConceptClick(tree()->contextNode()); })
        ->setObjectName(u"menuItemAddMatchConcept"_s);
}

// ---- lists -----------------------------------------------------------------------------

TConceptInfo& TFrameUnitMatchConcept::AddConceptInfo(TCardListPart<TConceptInfo, TFrameConcept>& part,
                                                     const TJsonRef& object, int position) {
    std::unique_ptr<TConceptInfo> concept_ = ReadConceptInfo(object);
    // order_no holds the position the caller passes, so each list decides its own numbering.
    concept_->order_no = position;
    return part.list().Append(std::move(concept_));
}

bool TFrameUnitMatchConcept::GetUnitConceptList(const TUnitKeys& unit) {
    // Relist(1, …) rebuilds the middle list and shows its first page.
    return m_linked->Relist(1, [&] {
        return RequestList(kPatApi + u"getUnitConceptList.json"_s, UnitParams(unit), {"concept_key"},
                           [this](const TJsonRef& concept_, int position) {
                               // Named by their place, from 0.
                               AddConceptInfo(*m_linked, concept_, position - 1);
                           });
    });
}

bool TFrameUnitMatchConcept::GetConceptList(qint32 conceptFolderKey) {
    return m_concepts->Relist(1, [&] {
        // The exclusion uses shownUnit() at request time; with no unit selected, all three keys go
        // out as 0.
        return RequestList(ConceptApi("getUnitMatchExceptConceptList.json"),
                           UnitParams(shownUnit(), AddIntParam(u"pClKey"_s, conceptFolderKey, QString())),
                           {"concept_key"}, [this](const TJsonRef& concept_, int position) {
                               AddConceptInfo(*m_concepts, concept_, position);
                           });
    });
}

void TFrameUnitMatchConcept::ConceptFolderChosen(TCategoryInfo& folder) {
    // Folders without a positive key, such as a bare root, do not replace the list.
    if (folder.cl_key > 0) {
        GetConceptList(folder.cl_key);
    }
}

void TFrameUnitMatchConcept::RefreshList() {
    // With no concept folder selected (0), there is nothing to relist and the current cards stay.
    if (const qint32 folder = shownConceptFolder(); folder > 0) {
        GetConceptList(folder);
    }
}

void TFrameUnitMatchConcept::btnExamCategoryClick() { m_conceptPanel->Toggle(btnExamCategory, m_conceptPager); }

// ---- linking -----------------------------------------------------------------------------

void TFrameUnitMatchConcept::menuItemAddMatchConceptClick(TCategoryNode* unit) {
    // Posting requires a unit with a main unit key, the same rule that decides whether
    // AddContentMenuItems offers the item.
    if (!unit || !unit->info() || unit->info()->munit_key <= 0) {
        return;
    }
    const TOwnedList<TConceptInfo>& cart = m_concepts->list().cart().items();
    if (cart.empty()) {
        prompter().Inform(u"카트에 담긴 개념이 없습니다. 링크할 개념을 카트에 담으세요."_s);
        return;
    }
    std::vector<TOrderedJson> list;
    int order = 0;
    // block_order follows the cart order from 0, so a cart of [A, B] sends A with 0 and B with 1.
    for (const auto& concept_ : cart) {
        list.push_back(TOrderedJson::Object({{u"concept_key"_s, concept_->concept_key}, {u"block_order"_s, order++}}));
    }
    const TCategoryInfo& info = *unit->info();
    const TOrderedJson body = TOrderedJson::Object({{u"munit_key"_s, info.munit_key},
                                                    {u"sunit_key"_s, info.sunit_key},
                                                    {u"punit_key"_s, info.punit_key},
                                                    {u"concept_list"_s, TOrderedJson::Array(std::move(list))}});
    // If the post fails, the cart is kept, so the same concepts can be linked again.
    if (!PostJson(kPatApi + u"unitMatchConcept.json"_s, body, u"개념을 링크하지 못했습니다."_s)) {
        return;
    }
    m_concepts->EmptyCart();
    // The middle list is relisted for the selected unit, which need not be the unit whose menu was
    // used; the right list is relisted next so the newly linked concepts drop out of it.
    GetUnitConceptList(shownUnit());
    RefreshList();
}

/*
 * Runs the pattern management screen: a curriculum bar and unit tree on the left, the unit's
 * pattern cards in the middle with per-type counts and a pattern cart, and the current pattern's
 * link exams on the right. The link exams are paged under one title bar, next to a cart of new
 * leaders. A curriculum change rebuilds the tree, a unit's patterns are fetched into the column,
 * and making a pattern card current lists its link exams. m_intSelectedPatKey and m_strPrevPatName
 * tie the right-hand list to that pattern. Pattern edits, deletes, moves and leader changes are
 * posted to the server, after which the affected lists are refreshed.
 */
#include "screens/linkexams/FramePatManage.h"

#include "model/JsonRead.h"
#include "net/Params.h"
#include "screens/linkexams/LinkExamApi.h"
#include "screens/linkexams/PatRules.h"
#include "store/Addressing.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// With the 320-pixel card, the column width works out to 320 + 2 × 5 + 36 = 366 pixels.
constexpr int kPatGap = 5;
// Room for one column of pattern cards and the scroll bar.
constexpr int kPatColumnWidth = TFramePat::kWidth + 2 * kPatGap + 36;

// The first name labels the panel counting all patterns; the other four are tooltips for the type
// panels 1 to 4.
const QString kPatTypeNames[] = {u"전체"_s, u"기본"_s, u"응용"_s, u"심화"_s, u"기타"_s};

} // namespace

TFramePatManage::TFramePatManage(TScreenContext& context, QWidget* parent) : TCardListScreen(context, parent) {
    setObjectName(u"TFramePatManage"_s);

    TListScreenLayout layout;
    TCategoryTreeConfig config;
    config.family = PatCategoryFamily({}, {}, {});
    config.rootNames = {u"단원목록"_s};
    config.editItemText = u"폴더 이름변경"_s;
    config.editFailText.clear();
    config.title = TFolderTitle::Key;
    // The lambda reads m_bar only when the dialog opens, which is after the bar below has been
    // created.
    config.dialogParams = [this] {
        const TCurriculumChoice& choice = m_bar->choice();
        return UnitDialogParams(choice.grade(), choice.revise(), choice.semester());
    };
    config.addMode = UnitAddMode;
    config.renameMode = UnitRenameMode;
    // Folders can be added only under nodes whose punit_key is 0 or less; any other node gets
    // addRefusedText.
    config.canAddUnder = [](const TCategoryInfo& node) { return node.punit_key <= 0; };
    config.addRefusedText = u"유형그룹 하위로 목록을 생성할수 없습니다."_s;
    config.renameReloadsLevel = true;
    config.editing = TFolderEditing::DialogOrSelectedUnitLabel;
    layout.tree = config;
    layout.cart = true;
    layout.f5AlwaysReloadsTree = true;
    layout.treeFetchedOnLoad = false;
    // The link exam column is narrow: the difficulty row has a line of its own.
    layout.firstFilterOnOwnRow = true;
    BuildLayout(layout);

    // Left: the curriculum above the unit tree.
    m_bar = new TCurriculumBar(context.session.layout.GetInstallRoot(), context.session.prompter, this);
    m_bar->SetBusy([this] { return IsBuildingPage(); });
    connect(m_bar, &TCurriculumBar::changed, this, &TFramePatManage::CurriculumChanged);
    AddAboveTree(m_bar);
    tree()->setTitle(u"단원목록"_s);

    // Middle: the pattern cards.
    BuildPatColumn();
    AddSideColumn(m_patView);

    // Right: the link exams of the selected pattern, with their filters and
    // the cart of the new leaders.
    const auto [difficulty, answerType] = AddExamFilterRows();
    TCardPagerOptions options{u"scrollBoxLinkExam"_s, u"문제를 가져오는 중입니다..."_s, u"frameLinkExam"_s,
                              QSize(TFrameLinkExam::kWidth, TFrameLinkExam::kHeight), 15};
    // Five page buttons, the current page third once it is past page 2; a
    // filter change shows page 1.
    options.paging.buttons = 5;
    options.paging.pagesBeforeCurrent = 2;
    options.paging.afterFilter = TPageAfterFilter::First;
    TCardPager* pager = AddPager(options);
    pager->pageStarting = [this] { StartLinkExamPage(); };
    pager->placeCard = [this](TCardBase*, int slot) { return PlaceLinkExamCard(slot); };

    TLinkExamListPart::TSetup setup = LinkExamListSetup(m_context.session, m_linkExams);
    setup.wire = [](TFrameLinkExam& card) { card.HideListActions(); };
    // The cart holds the new leaders: one link exam per difficulty, chosen
    // one at a time.
    setup.shiftRanges = false;
    // Whether a link exam may join the cart is decided by LinkExamCartRefusal, which is given the
    // whole cart.
    setup.refuseAdd = [](const TLinkExamInfo& linkExam, const TOwnedList<TLinkExamInfo>& cart) {
        return LinkExamCartRefusal(cart, linkExam);
    };
    // m_linkExams must exist before AddLinkExamFilters and SetMainPart use it.
    m_linkExams = std::make_unique<TLinkExamListPart>(*this, *pager, std::move(setup));
    AddLinkExamFilters(*m_linkExams, difficulty, answerType);
    SetMainPart(m_linkExams.get());
}

TFramePatManage::~TFramePatManage() {
    m_patView->Stop();
    m_pats->Clear();
}

void TFramePatManage::BuildPatColumn() {
    m_patView = new TSideColumnView(u"유형"_s, u"scrollBoxPat"_s, u"문제를 가져오는 중입니다..."_s, 15, this);
    m_patView->box()->setObjectName(u"groupBoxPat"_s);
    m_patView->setFixedWidth(kPatColumnWidth);
    QWidget* column = m_patView->box();
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(6);

    auto* counts = new QFrame(column);
    counts->setObjectName(u"panelPatTypes"_s);
    auto* countsLayout = new QHBoxLayout(counts);
    countsLayout->setContentsMargins(0, 0, 0, 0);
    countsLayout->setSpacing(6);
    // Panel 0 shows the number of all patterns and panels 1 to 4 the count of each type. Only
    // panel 0 carries text; the others get their icons from ShowPatTypeCounts.
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QFrame(counts);
        panel->setObjectName(u"panelPatType%1"_s.arg(i));
        panel->setProperty("countPanel", true);
        auto* panelLayout = new QHBoxLayout(panel);
        panelLayout->setContentsMargins(4, 1, 6, 1);
        panelLayout->setSpacing(4);
        auto* icon = new QLabel(panel);
        icon->setObjectName(u"imagePatType%1"_s.arg(i));
        if (i == 0) {
            icon->setText(kPatTypeNames[0]);
        }
        icon->setToolTip(kPatTypeNames[i]);
        auto* count = new QLabel(u"0"_s, panel);
        count->setObjectName(u"labelPatTypeCnt%1"_s.arg(i));
        panelLayout->addWidget(icon);
        panelLayout->addWidget(count);
        countsLayout->addWidget(panel);
        m_patTypeIcons[static_cast<size_t>(i)] = icon;
        m_patTypeCounts[static_cast<size_t>(i)] = count;
    }
    countsLayout->addStretch(1);
    layout->addWidget(counts);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    const TCartPanel cart = NewCartPanel(u"PatCart"_s, u"유형 카트 (오른쪽 단추로 메뉴)"_s, column);
    panelPatCart = cart.panel;
    imagePatCart = cart.image;
    labelPatCart = cart.count;
    actions->addWidget(panelPatCart);
    actions->addStretch(1);
    btnCreatePat = new QPushButton(u"신규유형추가"_s, column);
    btnCreatePat->setObjectName(u"btnCreatePat"_s);
    btnCreatePat->setProperty("accent", true);
    connect(btnCreatePat, &QPushButton::clicked, this, &TFramePatManage::btnCreatePatClick);
    actions->addWidget(btnCreatePat);
    auto* refresh = new TCardImage(column);
    refresh->setObjectName(u"imagePatRefresh"_s);
    refresh->setPixmap(m_context.icons.picture(u"common"_s, u"refresh"_s));
    refresh->setToolTip(u"새로고침"_s);
    refresh->setCursor(Qt::PointingHandCursor);
    connect(refresh, &TCardImage::clicked, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers) {
        // A refresh while the column is still building is ignored.
        if (button == Qt::LeftButton && !m_pats->isBuilding()) {
            ReloadPatterns();
        }
    });
    actions->addWidget(refresh);
    layout->addLayout(actions);

    m_patView->AddAboveArea(layout);

    // One card per pattern of the unit, every one of them (the column
    // scrolls on); a difficulty icon makes a card current, and the current
    // card's link exams are listed.
    TSideColumn<TPatInfo, TFramePat>::TSetup setup;
    setup.create = [this](QWidget* parent) { return new TFramePat(m_context, pictures(), parent); };
    setup.load = [this](TFramePat& card, TPatInfo& pat, int index) { card.LoadFrame(&pat, index, m_pats->InCart(pat)); };
    setup.wire = [this](TFramePat& card) { WirePatCard(card); };
    setup.nameOf = [](const TPatInfo&, int index) { return u"framePat%1"_s.arg(index); };
    setup.cardSize = QSize(TFramePat::kWidth, TFramePat::kHeight);
    setup.gridColumns = 1;
    // Clicks do not select a card; a card becomes current only through its difficulty icons, in
    // imageDifficultyPress.
    setup.clickSelects = false;
    setup.rightClickSelects = false;
    // A new current pattern has its link exams listed; with no current pattern, the right column
    // is emptied.
    setup.currentChanged = [this](TPatInfo* pat) {
        if (pat) {
            GetPatLinkExamList(*pat);
        } else {
            ClearLinkExams();
        }
    };
    setup.menuName = u"menuPat"_s;
    setup.menu = [this](QMenu& menu, TPatInfo& pat) {
        // The action works through the pattern's card, which menuPatDiffExamClick checks is the
        // selected one.
        menu.addAction(u"유형 대표문항으로 설정"_s, this, [this, &pat] {
            menuPatDiffExamClick(m_pats->CardOf(&pat));
        })->setObjectName(u"menuItemPatDiffExam"_s);
    };
    setup.cartKey = [](const TPatInfo& pat) { return pat.pat_key; };
    setup.cartCopy = CopyPatInfo;
    setup.cartChanged = [this] { ShowPatCart(); };
    m_pats = std::make_unique<TSideColumn<TPatInfo, TFramePat>>(*m_patView, std::move(setup));
    ShowPatTypeCounts();
}

void TFramePatManage::LoadFrame() {
    TCardListScreen::LoadFrame();
    // The revisions without a file are not offered; the first one left is
    // chosen.
    m_bar->HideMissingRevisions();
    // If no revision file exists, first stays 0 and the first revision is chosen anyway.
    int first = 0;
    for (size_t i = 0; i < kRevisionIds.size(); ++i) {
        if (QFileInfo::exists(RevisionFilePath(m_context.session.layout.GetInstallRoot(), kRevisionIds[i]))) {
            first = static_cast<int>(i);
            break;
        }
    }
    m_bar->btnReviseClick(first);
}

bool TFramePatManage::FrameKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Only F5 reaches the base class; every other key returns false without being handled.
    return key == Qt::Key_F5 && TCardListScreen::FrameKeyDown(key, modifiers);
}

// ---- curriculum and tree ----------------------------------------------------------------

void TFramePatManage::CurriculumChanged(TChoiceChange change) {
    // A semester change before any grade is chosen leaves the tree alone.
    if (change == TChoiceChange::Semester && m_bar->choice().grade().isEmpty()) {
        return;
    }
    ResetTree();
}

void TFramePatManage::ResetTree() {
    const TCurriculumChoice& choice = m_bar->choice();
    ShowUnits(choice.grade(), choice.revise(), choice.semester(), u"단원목록"_s);
}

void TFramePatManage::ClearContentList() {
    m_pats->Clear();
    // Type counts are zeroed along with the records, so every panel reads 0 and shows its greyed
    // icon.
    m_intPatTypeCnt = {};
    ShowPatTypeCounts();
    ClearLinkExams();
}

void TFramePatManage::AddContentMenuItems(QMenu& menu, TCategoryInfo& node) {
    QAction* move = menu.addAction(u"해당 폴더로 유형 이동"_s, this,
                                   [this] { menuItemMovePatClick(tree()->contextNode()); });
    move->setObjectName(u"menuItemMovePat"_s);
    // Moving needs a real folder (cl_key not 0) and at least one pattern in the cart.
    move->setEnabled(node.cl_key != 0 && !m_pats->cart().empty());
    // Matching lectures to a unit has no dialog of its own yet: the item
    // moves the pattern cart into the unit, as the server expects.
    QAction* match = menu.addAction(u"개념강의 매칭"_s, this,
                                    [this] { menuItemMovePatClick(tree()->contextNode()); });
    match->setObjectName(u"menuItemSelectLecture"_s);
    // Both items post the pattern cart to the clicked folder. The lecture item is enabled without
    // checking the cart, so with an empty cart menuItemMovePatClick returns without sending a
    // request.
    match->setEnabled(node.cl_key != 0 && node.munit_key != 0);
}

void TFramePatManage::menuItemMovePatClick(TCategoryNode* target) {
    if (!target || !target->info() || m_pats->cart().empty()) {
        return;
    }
    std::vector<qint32> keys;
    for (const auto& pat : m_pats->cart().items()) {
        keys.push_back(pat->pat_key);
    }
    if (!PostChange(PatApi("movePatCateg.json"), MovePatBody(*target->info(), keys), u"json"_s,
                    u"유형을 이동하지 못했습니다."_s)) {
        return;
    }
    // The cart is emptied only after the server accepts the move, and then the tree opens the
    // target folder. On failure the cart is kept.
    menuItemEmptyPatCartClick();
    tree()->ShowFolder(target);
}

// ---- patterns ----------------------------------------------------------------------------

void TFramePatManage::ShowPatTypeCounts() {
    // Slot 0 is the number of listed records, so a pattern whose type PatTypeOrder does not know
    // is counted there but in no type panel.
    const int counts[] = {static_cast<int>(m_pats->records().size()), m_intPatTypeCnt[0], m_intPatTypeCnt[1], m_intPatTypeCnt[2],
                          m_intPatTypeCnt[3]};
    for (int i = 0; i < 5; ++i) {
        m_patTypeCounts[static_cast<size_t>(i)]->setText(QString::number(counts[i]));
        if (i > 0) {
            const QString& type = kPatTypes[static_cast<size_t>(i - 1)];
            // A type with no patterns shows the icon named by its type plus "_d".
            m_patTypeIcons[static_cast<size_t>(i)]->setPixmap(
                m_context.icons.picture(u"pat"_s, counts[i] > 0 ? type : type + u"_d"_s));
        }
    }
}

void TFramePatManage::GetPatList(const TCategoryInfo& unit) {
    // Counts are zeroed before relisting because the reader below increments them once per
    // pattern.
    m_intPatTypeCnt = {};
    m_pats->Relist([&] {
        // No request is sent for a node whose munit_key is 0.
        if (unit.munit_key == 0) {
            return false;
        }
        return RequestList(PatApi("getPatList.json"), PatListParams(unit), {"pat_key"},
                           [this](const TJsonRef& object, int position) {
                               std::unique_ptr<TPatInfo> pat = ReadPatInfo(object);
                               // order_no is the pattern's position in the reply.
                               pat->order_no = position;
                               if (const int type = PatTypeOrder(pat->pat_type); type >= 0) {
                                   ++m_intPatTypeCnt[static_cast<size_t>(type)];
                               }
                               m_pats->Append(std::move(pat));
                           });
    });
    ShowPatTypeCounts();
}

void TFramePatManage::ReloadPatterns() {
    TCategoryNode* node = tree()->selectedNode();
    // Only a selected node with a positive cl_key is relisted.
    if (node && node->info() && node->info()->cl_key > 0) {
        GetPatList(*node->info());
    }
}

std::vector<TFramePat*> TFramePatManage::patCards() const {
    std::vector<TFramePat*> cards;
    for (TFramePat* card : m_pats->cards()) {
        // Cards without a record, and hidden cards, are left out.
        if (card->hasRecord() && !card->isHidden()) {
            cards.push_back(card);
        }
    }
    return cards;
}

void TFramePatManage::WirePatCard(TFramePat& card) {
    connect(&card, &TFramePat::difficultyPressed, this, &TFramePatManage::imageDifficultyPress);
    connect(&card, &TFramePat::updateClicked, this, &TFramePatManage::btnUpdateClick);
    connect(&card, &TFramePat::deleteClicked, this, &TFramePatManage::btnDelClick);
    connect(&card, &TFramePat::previewClicked, this, &TFramePatManage::PreviewLeader);
}

void TFramePatManage::ShowPatCart() {
    labelPatCart->setText(QString::number(m_pats->cart().size()));
    panelPatCart->setVisible(!m_pats->cart().empty());
}

void TFramePatManage::menuItemEmptyPatCartClick() { m_pats->EmptyCart(); }

bool TFramePatManage::eventFilter(QObject* watched, QEvent* event) {
    // A right press on the cart image opens the cart menu and is consumed; every other event goes
    // to the base class.
    if (watched == imagePatCart && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        QMenu menu(this);
        menu.setObjectName(u"menuPatCart"_s);
        menu.addAction(u"카트 비우기"_s, this, &TFramePatManage::menuItemEmptyPatCartClick)
            ->setObjectName(u"menuItemEmptyPatCart"_s);
        menu.exec(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    return TCardListScreen::eventFilter(watched, event);
}

void TFramePatManage::btnCreatePatClick() {
    TCategoryNode* node = tree()->selectedNode();
    const TCategoryInfo* unit = node ? node->info() : nullptr;
    // The dereference of unit below relies on AddPatRefusal returning a refusal whenever unit is
    // null.
    if (const QString refusal = AddPatRefusal(unit); !refusal.isEmpty()) {
        prompter().Inform(refusal);
        return;
    }
    // Patterns are relisted only when the dialog returns 1.
    if (m_context.shell.ShowFormAddPat(*unit, btnCreatePat->mapToGlobal(QPoint(0, btnCreatePat->height()))) == 1) {
        ReloadPatterns();
    }
}

void TFramePatManage::btnUpdateClick(TFramePat* card) {
    // Nothing is sent while a page is being built.
    if (!card->patInfo || IsBuildingPage()) {
        return;
    }
    const TPatInfo& pat = *card->patInfo;
    // An order that ParseOrder rejects keeps focus on the order edit with its text selected, ready
    // for retyping.
    const std::optional<qint32> order = ParseOrder(card->editedOrder());
    if (!order) {
        prompter().Inform(u"유형 순서는 숫자로 입력하세요."_s);
        card->orderEdit()->setFocus();
        card->orderEdit()->selectAll();
        return;
    }
    const QString name = card->editedName();
    const QString type = card->editedType();
    // When name, type and order are all unchanged, nothing is sent; for example, the same name and
    // type with "3" against a block_order of 3.
    if (name == pat.pat_name && type == pat.pat_type && *order == pat.block_order) {
        return;
    }
    if (PostChange(PatApi("editPat.json"), UpdatePatParams(pat, name, type, *order), u"form"_s,
                   u"유형을 수정하지 못했습니다."_s)) {
        ReloadPatterns();
    } else {
        // When the change is refused, the record's values are put back into the edits.
        card->RestoreEdits();
    }
}

void TFramePatManage::btnDelClick(TFramePat* card) {
    if (!card->patInfo || IsBuildingPage()) {
        return;
    }
    // Deleting posts to the same editPat.json as updating, but with the delete parameters.
    if (PostChange(PatApi("editPat.json"), DeletePatParams(*card->patInfo), u"form"_s,
                   u"유형을 삭제하지 못했습니다."_s)) {
        ReloadPatterns();
    }
}

void TFramePatManage::PreviewLeader(TFramePat* card) {
    if (!card->patInfo || card->leaderExamKey() <= 0) {
        return;
    }
    // The difficulty passed is the one whose leader the picture shows, formatted as "d2" for
    // difficulty 2.
    m_context.shell.ShowFormExamPreview(card->leaderExamKey(), 0, card->imageCardScreenPos(), card->leaderExamType(),
                                        u"d%1"_s.arg(card->shownDifficulty()), u"exam"_s,
                                        card->patInfo->pat_name);
}

void TFramePatManage::imageDifficultyPress(TFramePat* card, int difficulty, Qt::MouseButton button) {
    if (IsBuildingPage() || !card->patInfo) {
        return;
    }
    // The record comes from the column rather than from card->patInfo, and a card the column does
    // not know is ignored.
    TPatInfo* pat = m_pats->RecordOf(card);
    if (!pat) {
        return;
    }
    // Any press on another card, or any non-left press, makes this card current. A left press on
    // the current card's picked difficulty unselects it, while a left press on another difficulty
    // keeps it current. For example, left on d3 of the current card picked at d3 clears the
    // current pattern; left on d1 keeps it current and shows d1.
    if (pat != m_pats->current() || button != Qt::LeftButton) {
        m_pats->MakeCurrent(pat);
    } else if (difficulty == card->difficulty()) {
        m_pats->MakeCurrent(nullptr);
    }
    // The difficulty is set in every case, even when the card was just unselected.
    card->SetDifficulty(difficulty);
}

// ---- link exams ---------------------------------------------------------------------------

void TFramePatManage::RefreshFolder(TCategoryInfo&) {
    if (TPatInfo* pat = m_pats->current()) {
        GetPatLinkExamList(*pat);
    }
}

void TFramePatManage::ClearLinkExams() {
    // Zeroing the key makes the next GetPatLinkExamList relist even the same pattern. The relist
    // here sends no request, so the list ends up empty.
    m_intSelectedPatKey = 0;
    m_linkExams->Relist(1, [] { return true; });
}

void TFramePatManage::GetPatLinkExamList(const TPatInfo& pat) {
    // Choosing the pattern already listed does not fetch it again.
    if (pat.pat_key == m_intSelectedPatKey) {
        return;
    }
    // The cart holds link exams picked for the previous pattern, so it is emptied before
    // switching.
    m_linkExams->EmptyCart();
    m_intSelectedPatKey = pat.pat_key;
    // The name is kept for the title bar shown over each page.
    m_strPrevPatName = pat.pat_name;
    m_linkExams->Relist(1, [&] {
        return RequestList(LinkExamApi("getHOPatLinkExamList.json"),
                           AddIntParam(u"pPatKey"_s, pat.pat_key, QString()), {"linkexam_key"},
                           [this](const TJsonRef& object, int position) {
                               std::unique_ptr<TLinkExamInfo> linkExam = ReadLinkExamInfo(object);
                               linkExam->order_no = position;
                               m_linkExams->list().Append(std::move(linkExam));
                           });
    });
}

void TFramePatManage::StartLinkExamPage() {
    // The groups restart on each page, so every page gets its own title bar.
    m_groups.Start(*m_linkExams->pager().area());
}

TSlotPosition TFramePatManage::PlaceLinkExamCard(int slot) {
    // Every card of the page is of the selected pattern: one title bar with
    // its name stands above them.
    Q_UNUSED(slot);
    return m_groups.Place(m_intSelectedPatKey, m_strPrevPatName);
}

void TFramePatManage::menuPatDiffExamClick(TFramePat* card) {
    const TOwnedList<TLinkExamInfo>& cart = m_linkExams->list().cart().items();
    // Leaders are set only from a non-empty cart, and only on the card that is both selected and
    // current.
    if (cart.empty()) {
        prompter().Inform(u"카트에 담긴 문항이 없습니다."_s);
        return;
    }
    if (!card || !m_pats->current() || card != selectedCard() || !card->patInfo) {
        prompter().Inform(u"선택된 유형의 대표문항만 변경 가능합니다."_s);
        return;
    }
    TPatInfo& pat = *card->patInfo;
    // LeadersWithCart combines the pattern's existing leaders with the cart's link exams.
    const TLeaders leaders = LeadersWithCart(LeadersOf(pat), cart);
    TPostResult result;
    m_context.session.api.PostRequest(m_context.session.api.Url(PatApi("patMatchLeaderLinkExam.json")),
                                      LeaderParams(pat.pat_key, leaders), u"form"_s, result, true);
    ShowRefusal(prompter(), result, u"대표문항을 설정하지 못했습니다."_s);
    // ShowRefusal has already told the user about any refusal. The record and the cart change only
    // when the server returned a result with JSON.
    if (!result.ret || !result.json) {
        return;
    }
    SetLeaders(pat, leaders);
    m_linkExams->EmptyCart();
    // ShowLeaders fetches again only the leaders whose keys changed.
    card->ShowLeaders();
}

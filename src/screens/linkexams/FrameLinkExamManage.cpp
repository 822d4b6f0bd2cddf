/*
 * Runs the link-exam management screen: a category tree for each school stage, a column of pattern
 * cards, and a paged list of link-exam cards grouped by pattern. Choosing a folder calls
 * GetLinkExamList, which fills both the pattern column and the link-exam list from one server
 * reply; the current pattern card then filters that list through the list's condition. Pattern
 * changes, deletions and moves to another folder post to the server and then reload the selected
 * folder, so the lists are refetched rather than patched. Publishing is the exception: it copies
 * the new keys into the listed records. A button exports the shown link exams to a spreadsheet.
 */
#include "screens/linkexams/FrameLinkExamManage.h"

#include "model/JsonRead.h"
#include "net/Params.h"
#include "screens/common/DragObject.h"
#include "screens/linkexams/LinkExamApi.h"
#include "store/Addressing.h"
#include "store/Spreadsheet.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kSolutionId = u"kovix"_s;

// Builds a request array with one object per key, holding only its linkexam_key; for example {5}
// gives [{"linkexam_key":5}].
QJsonArray KeyArray(std::initializer_list<qint32> keys) {
    QJsonArray array;
    for (const qint32 key : keys) {
        array.append(QJsonObject{{u"linkexam_key"_s, key}});
    }
    return array;
}

} // namespace

TFrameLinkExamManage::TFrameLinkExamManage(TScreenContext& context, QWidget* parent)
    : TCardListScreen(context, parent) {
    setObjectName(u"TFrameLinkExamManage"_s);

    TListScreenLayout layout;
    TCategoryTreeConfig tree;
    tree.family = LinkExamCategoryFamily(kSolutionId, QString());
    tree.editing = TFolderEditing::RenameByDialog;
    tree.title = TFolderTitle::Key;
    tree.fetchFirstLevel = false;
    tree.editItemText = u"폴더 이름변경"_s;
    // The root is no category: a click on it changes nothing.
    tree.rootSelectable = false;
    layout.tree = tree;
    layout.search = TSearchTexts{u"문항찾기"_s, u"문항번호를 입력하세요..."_s, u"문항 검색"_s, u"문항번호를 입력하세요."_s};
    layout.f5AlwaysReloadsTree = true;
    // The pattern column leaves the cards a narrow column.
    layout.firstFilterOnOwnRow = true;
    BuildLayout(layout);

    // The school stages, one chosen at a time: each has folders of its own.
    AddStageRow([](const QString& stage) { return LinkExamCategoryFamily(kSolutionId, stage); },
                [this](const QString& stage) {
                    // A new stage switches the tree to that stage's folders and empties both
                    // columns, since the old folder's patterns and link exams no longer belong to
                    // what is shown.
                    m_strStageId = stage;
                    ClearPatterns();
                    m_linkExams->ClearList();
                });

    // The filter rows are kept here and attached to the link-exam list once it exists, further
    // down.
    const auto [difficulty, answerType] = AddExamFilterRows();

    auto* btnExportExcel = new QPushButton(u"엑셀저장"_s);
    btnExportExcel->setObjectName(u"btnExportExcel"_s);
    connect(btnExportExcel, &QPushButton::clicked, this, &TFrameLinkExamManage::btnExportExcelClick);
    AddBarWidget(btnExportExcel);

    // The pattern column: two pattern cards to a row, every pattern of the
    // folder (the column scrolls on); the chosen pattern filters the list.
    m_patView = new TSideColumnView(u"유형"_s, u"scrollBoxLinkExamPat"_s, u"유형 목록을 가져오는 중입니다..."_s, 10, this);
    m_patView->box()->setObjectName(u"groupBoxPat"_s);
    // Two pattern cards of 227 pixels side by side, plus 5 and 28 pixels: 487 pixels in all.
    m_patView->setFixedWidth(2 * 227 + 5 + 28);
    m_patView->area()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TSideColumn<TLinkExamPatInfo, TFrameLinkExamPat>::TSetup pats;
    pats.create = [this](QWidget* parent) {
        auto* card = new TFrameLinkExamPat(m_context, pictures(), parent);
        // Link exam cards take a pattern by a drop.
        card->AcceptDropsFrom(
            [](const QWidget* source) { return qobject_cast<const TFrameLinkExam*>(source) != nullptr; });
        return card;
    };
    pats.load = [](TFrameLinkExamPat& card, TLinkExamPatInfo& pattern, int) { card.LoadFrame(&pattern); };
    pats.wire = [this](TFrameLinkExamPat& card) {
        connect(&card, &TCardBase::dragRequested, this, [this](TCardBase* from, Qt::KeyboardModifiers) {
            PatternDrag(from);
        });
        connect(&card, &TCardBase::dropped, this, [this](TCardBase* target, QWidget* source, Qt::KeyboardModifiers) {
            // RecordOf gives null for a card with no record, so a drop on an empty slot is
            // ignored.
            if (TLinkExamPatInfo* pattern = m_pats->RecordOf(static_cast<TFrameLinkExamPat*>(target))) {
                DropOnPat(*pattern, source);
            }
        });
    };
    pats.nameOf = [](const TLinkExamPatInfo&, int index) { return u"frameLinkExamPat%1"_s.arg(index); };
    pats.cardSize = QSize(TFrameLinkExamPat::kWidth, TFrameLinkExamPat::kHeight);
    // The pseudo pattern is never a filter; a menu does not choose a filter.
    pats.selectable = [](const TLinkExamPatInfo& pattern) { return pattern.pat_key > 0; };
    pats.rightClickSelects = false;
    // The patterns come with the link exams and are shown at once.
    pats.paced = false;
    // A new current pattern reruns the list's condition set below, and afterFilter First sends the
    // list back to page 1.
    pats.currentChanged = [this](TLinkExamPatInfo*) { m_linkExams->Refilter(); };
    pats.menuName = u"menuPat"_s;
    pats.menu = [this](QMenu& menu, TLinkExamPatInfo& pattern) { AddPatMenuItems(menu, pattern); };
    m_pats = std::make_unique<TSideColumn<TLinkExamPatInfo, TFrameLinkExamPat>>(*m_patView, std::move(pats));
    AddSideColumn(m_patView);

    TCardPagerOptions options{u"scrollBoxLinkExam"_s, u"문제를 가져오는 중입니다..."_s, u"frameLinkExam"_s,
                              QSize(TFrameLinkExam::kWidth, TFrameLinkExam::kHeight), 20};
    // Every filter change (the pattern chosen included) shows page 1.
    options.paging.afterFilter = TPageAfterFilter::First;
    TCardPager* pager = AddPager(options);
    pager->pageStarting = [this] { StartPage(); };
    pager->placeCard = [this](TCardBase* card, int slot) { return PlaceLinkExamCard(card, slot); };

    TLinkExamListPart::TSetup setup = LinkExamListSetup(m_context.session, m_linkExams);
    setup.wire = [this](TFrameLinkExam& card) { WireCard(card); };
    setup.dragging = true;
    setup.swapOnly = true;
    setup.oneAtATimeText = u"한문항씩 이동 가능합니다."_s;
    setup.folderOf = [this](const TLinkExamInfo&) { return SelectedClKey(); };
    m_linkExams = std::make_unique<TLinkExamListPart>(*this, *pager, std::move(setup));
    AddLinkExamFilters(*m_linkExams, difficulty, answerType);
    // With no current pattern every link exam passes; otherwise only those with the same pat_key
    // pass. The pseudo pattern (key 0) never becomes current, because selectable rejects it.
    m_linkExams->SetCondition([this](const TLinkExamInfo& linkExam) {
        const TLinkExamPatInfo* pattern = m_pats->current();
        return !pattern || linkExam.pat_key == pattern->pat_key;
    });
    SetMainPart(m_linkExams.get());
}

TFrameLinkExamManage::~TFrameLinkExamManage() = default;

void TFrameLinkExamManage::LoadFrame() {
    TCardListScreen::LoadFrame();
    // The pattern cards are made while the user chooses a stage and a folder.
    m_pats->PrepareSlots(kCardsPerPage);
}

void TFrameLinkExamManage::WireCard(TFrameLinkExam& card) {
    connect(&card, &TFrameLinkExam::deleteClicked, this, &TFrameLinkExamManage::onClickDeleteLinkExam);
    connect(&card, &TFrameLinkExam::syncClicked, this, &TFrameLinkExamManage::onClickSyncLinkExam);
}

// Returns 0 when nothing is selected or the node has no info. Callers treat 0 as no folder:
// ReloadCategory then sends no request, and drop or move targets are compared against it.
qint32 TFrameLinkExamManage::SelectedClKey() const {
    const TCategoryNode* node = tree()->selectedNode();
    return node && node->info() ? node->info()->cl_key : 0;
}

// ---- stage and listing --------------------------------------------------------------

TLinkExamInfo& TFrameLinkExamManage::AddLinkExamInfo(const TJsonRef& object, int position) {
    // order_no keeps the record's position in the reply; the list takes ownership of the record.
    std::unique_ptr<TLinkExamInfo> linkExam = ReadLinkExamInfo(object);
    linkExam->order_no = position;
    return m_linkExams->list().Append(std::move(linkExam));
}

// With no folderKey (a search), only linkExamArray must be present and no patterns are added. For
// a folder, both arrays must pass Check, or reading stops and Finish reports the failure.
bool TFrameLinkExamManage::FillFromReply(const TJsonRef& value, std::optional<qint32> folderKey) {
    TListReading reading(prompter());
    if (!reading.Check(value, "linkExamArray") || (folderKey && !reading.Check(value, "linkExamPatArray"))) {
        return reading.Finish();
    }
    reading.Read(value, "linkExamArray", {"linkexam_key"},
                 [this](const TJsonRef& object, int position) { AddLinkExamInfo(object, position); });
    // The pattern column shows when the reply has one.
    if (folderKey && m_linkExams->list().count() > 0 && value["linkExamPatArray"].isArray()) {
        // The pseudo pattern is appended first, so it always takes the column's first card. It
        // appears only when at least one link exam was read. It and every real pattern get the
        // folder's key as cl_key, which MovePatToCategory later sends as the origin folder.
        m_pats->Append(SetEmptyPatJson()).cl_key = *folderKey;
        reading.Read(value, "linkExamPatArray", {"pat_key"}, [this, folderKey](const TJsonRef& object, int) {
            m_pats->Append(ReadLinkExamPatInfo(object)).cl_key = *folderKey;
        });
    }
    return reading.Finish();
}

bool TFrameLinkExamManage::GetLinkExamList(qint32 clKey) {
    // The patterns come with the link exams: both lists are filled from one
    // reply, then both are built.
    return m_pats->Relist([&] {
        // The link-exam relist runs inside the pattern relist, so one request refills both lists.
        // The list restarts at page 1, and false comes back when the post fails or the reply does
        // not read.
        return m_linkExams->Relist(1, [&] {
            TPostResult result;
            m_context.session.api.PostRequest(m_context.session.api.Url(LinkExamApi("getHOLinkExamList.json")),
                                              AddIntParam(u"pClKey"_s, clKey, QString()), u"form"_s, result, true);
            return result.ret && FillFromReply(result.value(), clKey);
        });
    });
}

void TFrameLinkExamManage::ReloadCategory() {
    // The key is read before clearing; a key of 0 leaves both columns empty and sends no request.
    const qint32 clKey = SelectedClKey();
    ClearPatterns();
    m_linkExams->ClearList();
    if (clKey > 0) {
        GetLinkExamList(clKey);
    }
}

void TFrameLinkExamManage::SearchFor(const QString& text) {
    if (text.isEmpty()) {
        // Only blanks were typed.
        prompter().Inform(u"문항번호를 입력하세요."_s);
        return;
    }
    // The parsed exam key and link-exam codes are both sent in one request.
    const TLinkExamSearch search = ReadLinkExamSearch(text);
    TPostResult result;
    m_context.session.api.PostRequest(
        m_context.session.api.Url(LinkExamApi("searchLinkExam.json")),
        AddIntParam(u"pExamKey"_s, search.examKey, AddStrParam(u"pLinkExamCodes"_s, search.linkExamCodes, QString())),
        u"form"_s, result, true);
    // A refused search leaves the screen as it was; an accepted one shows
    // what it found, which may be nothing.
    if (!result.ret) {
        prompter().Fail(u"입력하신 문항번호는 없는 문항입니다."_s);
        return;
    }
    // A search result has no pattern column.
    ClearPatterns();
    // Results replace the list from page 1; with no folder key, FillFromReply adds no patterns.
    m_linkExams->Relist(1, [&] { return FillFromReply(result.value(), std::nullopt); });
}

// ---- page layout -----------------------------------------------------------------------

void TFrameLinkExamManage::StartPage() {
    TCardArea* area = m_linkExams->pager().area();
    m_groups.Start(*area);
    // Each page restarts the pattern grouping, and the content height is reset to 600 before any
    // card is placed.
    area->SetContentHeight(600);
}

TSlotPosition TFrameLinkExamManage::PlaceLinkExamCard(TCardBase* card, int slot) {
    const TLinkExamInfo* linkExam = m_linkExams->list().OnPage(slot);
    Q_UNUSED(card);
    // A card's position comes from its record's pattern key and name, not from the slot index; the
    // card itself is not used.
    return m_groups.Place(linkExam->pat_key, linkExam->pat_name);
}

// ---- patterns --------------------------------------------------------------------------

void TFrameLinkExamManage::ClearPatterns() { m_pats->Clear(); }

void TFrameLinkExamManage::PatternDrag(TCardBase* card) {
    // The pseudo pattern stays where it is.
    const TLinkExamPatInfo* pattern = m_pats->RecordOf(static_cast<TFrameLinkExamPat*>(card));
    // The pseudo pattern, an empty card, or a page still being built refuses the drag.
    if (!pattern || pattern->pat_key <= 0 || IsBuildingPage()) {
        return;
    }
    StartCardDrag(card);
    // CardDragEnded runs as soon as StartCardDrag returns.
    CardDragEnded();
}

void TFrameLinkExamManage::AddPatMenuItems(QMenu& menu, const TLinkExamPatInfo& pattern) {
    const bool cartFull = !m_linkExams->list().cart().empty();
    QAction* update = menu.addAction(u"해당 유형으로 변경"_s, this, [this, &pattern] { menuItemUpdatePatClick(pattern); });
    update->setObjectName(u"menuItemUpdatePat"_s);
    update->setEnabled(cartFull);
    QAction* remove = menu.addAction(u"해당 유형 문제 일괄 삭제"_s, this, [this, &pattern] { menuItemDeletePatClick(pattern); });
    remove->setObjectName(u"menuItemDeletePat"_s);
    // Both items need a non-empty cart; deleting also needs a real pattern, since the pseudo
    // pattern's key is 0.
    remove->setEnabled(cartFull && pattern.pat_key > 0);
}

bool TFrameLinkExamManage::UpdateLinkExamPat(qint32 patKey, const QJsonArray& keys) {
    // A key of 0 or less, including one returned by the pattern dialog, and an empty key list both
    // make nothing happen. On success the cart is emptied and the folder is reloaded.
    if (patKey <= 0 || keys.isEmpty()) {
        return false;
    }
    const TOrderedJson body = TOrderedJson::Object({{u"pat_key"_s, patKey}, {u"linkexam_array"_s, keys}});
    if (!PostJson(LinkExamApi("updateLinkExamPat.json"), body, u"유형을 변경하지 못했습니다."_s)) {
        return false;
    }
    m_linkExams->EmptyCart();
    ReloadCategory();
    return true;
}

void TFrameLinkExamManage::menuItemUpdatePatClick(const TLinkExamPatInfo& pattern) {
    if (m_linkExams->list().cart().empty()) {
        prompter().Inform(u"카트에 담긴 문항이 없습니다."_s);
        return;
    }
    // On the pseudo pattern the user picks the target pattern in the shell's dialog instead.
    const qint32 patKey = pattern.pat_key > 0 ? pattern.pat_key : m_context.shell.ShowFormSelectedPat();
    UpdateLinkExamPat(patKey, m_linkExams->CartKeys(u"linkexam_key"_s));
}

QJsonArray TFrameLinkExamManage::PatChangeKeys(const TLinkExamPatInfo& pattern, const QWidget* source) const {
    // The cart takes precedence over the dragged card. A single dragged card already in the target
    // pattern gives an empty array: a card with pat_key 7 dropped on pattern 7 changes nothing.
    if (!m_linkExams->list().cart().empty()) {
        return m_linkExams->CartKeys(u"linkexam_key"_s);
    }
    const auto* card = qobject_cast<const TFrameLinkExam*>(source);
    const TLinkExamInfo* dragged = card ? card->linkExamInfo : nullptr;
    if (!dragged || dragged->pat_key == pattern.pat_key) {
        return {};
    }
    return KeyArray({dragged->linkexam_key});
}

void TFrameLinkExamManage::DropOnPat(const TLinkExamPatInfo& pattern, const QWidget* source) {
    const QJsonArray keys = PatChangeKeys(pattern, source);
    if (keys.isEmpty()) {
        return;
    }
    const qint32 patKey = pattern.pat_key > 0 ? pattern.pat_key : m_context.shell.ShowFormSelectedPat();
    UpdateLinkExamPat(patKey, keys);
}

void TFrameLinkExamManage::menuItemDeletePatClick(const TLinkExamPatInfo& pattern) {
    if (pattern.pat_key <= 0) {
        return;
    }
    // Sends both the pattern and the selected folder, so the delete is scoped to this folder.
    const QString params = AddIntParam(u"pPatKey"_s, pattern.pat_key, AddIntParam(u"pClKey"_s, SelectedClKey(), QString()));
    if (PostChange(LinkExamApi("deleteLinkExamPat.json"), params, u"form"_s, u"유형의 문항을 삭제하지 못했습니다."_s)) {
        ReloadCategory();
    }
}

bool TFrameLinkExamManage::MovePatToCategory(const TLinkExamPatInfo& pattern, const TCategoryInfo& target) {
    // Refuses the pseudo pattern, the tree root or an unkeyed target, and the folder already
    // shown.
    if (pattern.pat_key <= 0 || target.cl_key <= 0 || target.cl_key == SelectedClKey()) {
        return false;
    }
    // Form-encoded text, sent with the JSON content type.
    const QString body = u"pPatKey=%1&pMoveClKey=%2&pOrgClKey=%3"_s.arg(pattern.pat_key).arg(target.cl_key).arg(pattern.cl_key);
    if (!PostChange(LinkExamApi("moveLinkExamPatCateg.json"), body, u"json"_s, u"해당 폴더로 이동하지 못했습니다."_s)) {
        return false;
    }
    // ContentMoved runs only after the server accepted the move.
    ContentMoved();
    return true;
}

// ---- the tree's host and the cart ------------------------------------------------------------

void TFrameLinkExamManage::AddContentMenuItems(QMenu& menu, TCategoryInfo& node) {
    // The item is enabled only with a non-empty cart; the keys are read from the cart when the
    // item is chosen.
    AddMoveItem(menu, node, u"해당 폴더로 문항 이동"_s, !m_linkExams->list().cart().empty(),
                [this] { return m_linkExams->CartKeys(u"linkexam_key"_s); })
        ->setObjectName(u"menuItemMoveLinkExam"_s);
}

QJsonArray TFrameLinkExamManage::DropKeys(const QMimeData* drop, const TCategoryInfo& target) {
    // A drop on the root (key 0) or on the folder already shown moves nothing.
    if (target.cl_key <= 0 || target.cl_key == SelectedClKey()) {
        return {};
    }
    const TMyDragObject* drag = TMyDragObject::From(drop);
    if (const auto* card = drag ? qobject_cast<const TFrameLinkExamPat*>(drag->card()) : nullptr) {
        // A pattern card moves its pattern's link exams itself.
        if (const TLinkExamPatInfo* pattern = m_pats->RecordOf(card)) {
            MovePatToCategory(*pattern, target);
        }
        // The pattern move has already been posted, so returning empty leaves the caller nothing
        // more to move.
        return {};
    }
    return m_linkExams->DropKeys(drop, target, u"linkexam_key"_s);
}

void TFrameLinkExamManage::AddCartMenuItems(QMenu& menu) {
    menu.setToolTipsVisible(true);
    const auto& cart = m_linkExams->list().cart().items();
    // A single published item in the cart hides the publish item altogether.
    const bool published = std::any_of(cart.begin(), cart.end(), [](const auto& item) { return item->vx_lecture_key > 0; });
    if (!published) {
        menu.addAction(u"Pelcra로 문항 동기화"_s, this, [this] { menuItemPelcraSyncClick(); })
            ->setObjectName(u"menuItemPelcraSync"_s);
    }
}

// ---- publishing --------------------------------------------------------------------------------

void TFrameLinkExamManage::onClickSyncLinkExam(TFrameLinkExam* card) {
    TLinkExamInfo* linkExam = card->linkExamInfo;
    if (!linkExam) {
        return;
    }
    // A link exam that is already published is published again only if the user confirms.
    if (linkExam->vx_lecture_key > 0 &&
        !prompter().Ask(u"이미 동기화된 문항입니다. 다시 동기화하시겠습니까?"_s)) {
        return;
    }
    m_context.shell.SyncContent(*linkExam);
    // The record knows its school key when the school service took it,
    // even if a later step failed.
    m_linkExams->ReloadSlot(card->orderNo);
}

void TFrameLinkExamManage::menuItemPelcraSyncClick() {
    auto& list = m_linkExams->list();
    TViewList<TLinkExamInfo> chosen;
    // Only unpublished cart items are passed, as pointers to the cart's own copies.
    for (const auto& item : list.cart().items()) {
        if (item->vx_lecture_key == 0) {
            chosen.push_back(item.get());
        }
    }
    if (chosen.empty()) {
        return;
    }
    m_context.shell.SyncContents(chosen);
    // The listed link exams learn the school keys their cart copies got.
    for (const auto& record : list.all()) {
        const auto published = std::find_if(chosen.begin(), chosen.end(), [&record](const TLinkExamInfo* copy) {
            // A listed record matches only when its cart copy came back with a key. For example,
            // the cart copy of link exam 12 gets key 300, so the listed record 12 gets 300 too.
            return copy->linkexam_key == record->linkexam_key && copy->vx_lecture_key > 0;
        });
        if (published != chosen.end()) {
            record->vx_lecture_key = (*published)->vx_lecture_key;
        }
    }
    m_linkExams->EmptyCart();
    // The cart is emptied and the page is rebuilt so the sync icons show the new keys.
    m_linkExams->BuildPage();
}

void TFrameLinkExamManage::onClickDeleteLinkExam(TFrameLinkExam* card) {
    const TLinkExamInfo* linkExam = card->linkExamInfo;
    if (!linkExam) {
        return;
    }
    // After the server deletes the link exam, the whole folder is reloaded rather than the one
    // card removed.
    if (PostChange(LinkExamApi("delLinkExam.json"), AddIntParam(u"pLinkExamKey"_s, linkExam->linkexam_key, QString()),
                   u"form"_s, u"링크문항을 삭제하지 못했습니다."_s)) {
        ReloadCategory();
    }
}

// ---- export ------------------------------------------------------------------------------------

QString TFrameLinkExamManage::ExportFolder() const { return m_context.session.layout.GetDataRoot() + u"/export"_s; }

void TFrameLinkExamManage::btnExportExcelClick() {
    // Only the shown link exams, those left after filters and the pattern condition, are exported.
    const auto& shown = m_linkExams->list().shown();
    if (shown.empty()) {
        prompter().Inform(u"excel로 출력할 문항이 없습니다."_s);
        return;
    }
    QJsonArray rows;
    for (const TLinkExamInfo* linkExam : shown) {
        rows.append(LinkExamToRow(*linkExam));
    }
    const QString folder = ExportFolder();
    QDir().mkpath(folder);
    const TCategoryNode* node = tree()->selectedNode();
    // With no folder selected, as after a search, the file is named from a fixed text.
    const QString name = LinkExamExportFileName(node ? node->text(0) : u"검색결과"_s);
    // The export folder is opened whether or not the spreadsheet was written.
    if (!ExportToSpreadsheet(folder + u'/' + name, LinkExamExportHeaders(), QJsonObject{{u"row_array"_s, rows}})) {
        prompter().Inform(u"엑셀 프로그램이 설치되어있지 않습니다."_s);
    }
    m_context.shell.OpenFolder(folder);
}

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

// The stage buttons: caption and stage.
struct TStage {
    const char* name;
    const char* caption;
    const char* stageId;
};
constexpr TStage kStages[] = {
    {"btnGradeElem", "초등부", "elem"}, {"btnGradeMid", "중등부", "mid"}, {"btnGradeHigh", "고등부", "high"}};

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
    tree.dialogEditing = false;
    tree.renameEditing = TFolderEditing::Dialog;
    tree.title = TFolderTitle::Key;
    tree.fetchFirstLevel = false;
    layout.tree = tree;
    layout.search = TSearchTexts{u"문항찾기"_s, u"문항번호를 입력하세요..."_s, u"문항 검색"_s, u"문항번호를 입력하세요."_s};
    layout.f5AlwaysReloadsTree = true;
    // The pattern column leaves the cards a narrow column.
    layout.firstFilterOnOwnRow = true;
    BuildLayout(layout);

    // The school stages, one chosen at a time.
    auto* stages = new QFrame();
    stages->setObjectName(u"panelStage"_s);
    auto* stageLayout = new QHBoxLayout(stages);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    stageLayout->setSpacing(6);
    m_stageButtons = new QButtonGroup(this);
    m_stageButtons->setExclusive(true);
    for (const TStage& stage : kStages) {
        auto* button = new QToolButton(stages);
        button->setObjectName(QString::fromLatin1(stage.name));
        button->setText(QString::fromUtf8(stage.caption));
        button->setCheckable(true);
        button->setProperty("stageId", QString::fromLatin1(stage.stageId));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_stageButtons->addButton(button);
        stageLayout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, button] {
            btnStageClick(button->property("stageId").toString());
        });
    }
    AddAboveTree(stages);


    const auto [difficulty, answerType] = AddExamFilterRows();

    auto* btnExportExcel = new QPushButton(u"엑셀저장"_s);
    btnExportExcel->setObjectName(u"btnExportExcel"_s);
    connect(btnExportExcel, &QPushButton::clicked, this, &TFrameLinkExamManage::btnExportExcelClick);
    AddBarWidget(btnExportExcel);

    // The pattern column: two pattern cards to a row; a folder with more
    // patterns than the first fifty slots gets more slots, the column scrolls on.
    groupBoxPat = new QGroupBox(u"유형"_s);
    groupBoxPat->setObjectName(u"groupBoxPat"_s);
    groupBoxPat->setFixedWidth(2 * 227 + 5 + 28);
    auto* patLayout = new QVBoxLayout(groupBoxPat);
    patLayout->setContentsMargins(4, 8, 4, 4);
    scrollBoxLinkExamPat = new TCardArea(groupBoxPat, 10);
    scrollBoxLinkExamPat->setObjectName(u"scrollBoxLinkExamPat"_s);
    scrollBoxLinkExamPat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    patLayout->addWidget(scrollBoxLinkExamPat);
    AddSideColumn(groupBoxPat);

    TCardPager* pager = AddPager({u"scrollBoxLinkExam"_s, u"문제를 가져오는 중입니다..."_s, u"frameLinkExam"_s,
                                  QSize(TFrameLinkExam::kWidth, TFrameLinkExam::kHeight), 20});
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
    m_linkExams->SetCondition([this](const TLinkExamInfo& linkExam) {
        return !m_selectedPatKey || linkExam.pat_key == *m_selectedPatKey;
    });
    SetMainPart(m_linkExams.get());
}

TFrameLinkExamManage::~TFrameLinkExamManage() = default;

void TFrameLinkExamManage::LoadFrame() {
    TCardListScreen::LoadFrame();
    PreparePatSlots(0);
}

void TFrameLinkExamManage::PreparePatSlots(int slot) {
    // The pattern cards are made while the user chooses a stage and a
    // folder, one per event-loop turn: making them on the first folder's
    // click would hold the screen up.
    if (slot >= kCardsPerPage) {
        return;
    }
    QTimer::singleShot(0, this, [this, slot] {
        if (static_cast<int>(m_patFrames.size()) <= slot) {
            TFrameLinkExamPat* card = PatternSlot(slot);
            card->ensurePolished();
            card->show();
            card->hide();
        }
        PreparePatSlots(slot + 1);
    });
}

void TFrameLinkExamManage::WireCard(TFrameLinkExam& card) {
    connect(&card, &TFrameLinkExam::deleteClicked, this, &TFrameLinkExamManage::onClickDeleteLinkExam);
    connect(&card, &TFrameLinkExam::syncClicked, this, &TFrameLinkExamManage::onClickSyncLinkExam);
}

qint32 TFrameLinkExamManage::SelectedClKey() const {
    const TCategoryNode* node = tree()->selectedNode();
    return node && node->info() ? node->info()->cl_key : 0;
}

// ---- stage and listing --------------------------------------------------------------

void TFrameLinkExamManage::btnStageClick(const QString& stageId) {
    if (IsBuildingPage()) {
        return;
    }
    m_strStageId = stageId;
    for (QAbstractButton* button : m_stageButtons->buttons()) {
        button->setChecked(button->property("stageId").toString() == stageId);
    }
    ClearPatterns();
    m_linkExams->ClearList();
    tree()->SetFamily(LinkExamCategoryFamily(kSolutionId, m_strStageId));
    tree()->GetCategoryList(tree()->rootNode(0));
}

TLinkExamInfo& TFrameLinkExamManage::AddLinkExamInfo(const TJsonRef& object, int position) {
    std::unique_ptr<TLinkExamInfo> linkExam = ReadLinkExamInfo(object);
    linkExam->order_no = position;
    return m_linkExams->list().Append(std::move(linkExam));
}

void TFrameLinkExamManage::FillFromReply(const TJsonRef& value, std::optional<qint32> folderKey) {
    AddEachObject(value["linkExamArray"], [this](const TJsonRef& object, int position) {
        AddLinkExamInfo(object, position);
    });
    if (!folderKey || m_linkExams->list().count() == 0) {
        return;
    }
    const TJsonRef patterns = value["linkExamPatArray"];
    if (!patterns.isArray()) {
        return;
    }
    m_listLinkExamPatInfo.push_back(SetEmptyPatJson());
    m_listLinkExamPatInfo.back()->cl_key = *folderKey;
    AddEachObject(patterns, [this, folderKey](const TJsonRef& object, int) {
        m_listLinkExamPatInfo.push_back(ReadLinkExamPatInfo(object));
        m_listLinkExamPatInfo.back()->cl_key = *folderKey;
    });
}

bool TFrameLinkExamManage::GetLinkExamList(qint32 clKey) {
    ClearPatterns();
    TPostResult result;
    const bool ok = m_linkExams->Relist(1, [&] {
        m_context.session.api.PostRequest(m_context.session.api.Url(LinkExamApi("getHOLinkExamList.json")),
                                          AddIntParam(u"pClKey"_s, clKey, QString()), u"form"_s, result, true);
        if (result.ret) {
            FillFromReply(result.value(), clKey);
        }
        return result.ret;
    });
    ShowPatterns();
    return ok;
}

void TFrameLinkExamManage::ReloadCategory() {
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
    const TLinkExamSearch search = ReadLinkExamSearch(text);
    TPostResult result;
    m_context.session.api.PostRequest(
        m_context.session.api.Url(LinkExamApi("searchLinkExam.json")),
        AddIntParam(u"pExamKey"_s, search.examKey, AddStrParam(u"pLinkExamCodes"_s, search.linkExamCodes, QString())),
        u"form"_s, result, true);
    // Nothing found leaves the screen as it was, like a refused search.
    if (!result.ret || !result.value()["linkExamArray"].isArray() || result.value()["linkExamArray"].size() == 0) {
        prompter().Fail(u"입력하신 문항번호는 없는 문항입니다."_s);
        return;
    }
    // A search result has no pattern column.
    ClearPatterns();
    m_linkExams->Relist(1, [&] {
        FillFromReply(result.value(), std::nullopt);
        return true;
    });
}

// ---- page layout -----------------------------------------------------------------------

void TFrameLinkExamManage::StartPage() {
    for (QFrame* title : m_patTitles) {
        delete title;
    }
    m_patTitles.clear();
    TCardArea* area = m_linkExams->pager().area();
    m_placement = std::make_unique<TLinkExamPlacement>(area->viewport()->width(), TFrameLinkExam::kWidth,
                                                       TFrameLinkExam::kHeight);
    m_placement->Reset();
    area->SetContentHeight(600);
}

TSlotPosition TFrameLinkExamManage::PlaceLinkExamCard(TCardBase* card, int slot) {
    const TLinkExamInfo* linkExam = m_linkExams->list().OnPage(slot);
    const TLinkExamPlacement::TPlace place = m_placement->Place(linkExam->pat_key, linkExam->pat_name);
    if (place.title) {
        m_patTitles.push_back(NewPatTitleBar(*m_linkExams->pager().area(), *place.title));
    }
    Q_UNUSED(card);
    return {place.left, place.top};
}

// ---- patterns --------------------------------------------------------------------------

void TFrameLinkExamManage::ClearPatterns() {
    m_selectedPatKey.reset();
    for (TFrameLinkExamPat* card : m_patFrames) {
        card->hide();
        card->onClickFrame(false);
        card->patInfo = nullptr;
    }
    m_listLinkExamPatInfo.clear();
    scrollBoxLinkExamPat->SetContentHeight(10);
}

TFrameLinkExamPat* TFrameLinkExamManage::PatternSlot(int slot) {
    while (static_cast<int>(m_patFrames.size()) <= slot) {
        const int n = static_cast<int>(m_patFrames.size());
        auto* card = new TFrameLinkExamPat(m_context.icons, scrollBoxLinkExamPat->content());
        card->setObjectName(u"frameLinkExamPat%1"_s.arg(n));
        card->orderNo = n;
        card->hide();
        card->acceptsDrop = [](const QMimeData* data) {
            const TMyDragObject* drag = TMyDragObject::From(data);
            return drag && qobject_cast<TFrameLinkExam*>(drag->card()) != nullptr;
        };
        connect(card, &TFrameLinkExamPat::clicked, this, &TFrameLinkExamManage::PatClick);
        connect(card, &TFrameLinkExamPat::menuRequested, this, &TFrameLinkExamManage::PatternMenu);
        connect(card, &TFrameLinkExamPat::dragRequested, this, &TFrameLinkExamManage::PatternDrag);
        connect(card, &TFrameLinkExamPat::dropped, this, [this](TFrameLinkExamPat* target, const QMimeData* data) {
            if (target->patInfo) {
                DropOnPat(*target->patInfo, data);
            }
        });
        m_patFrames.push_back(card);
    }
    return m_patFrames[static_cast<size_t>(slot)];
}

void TFrameLinkExamManage::ShowPatterns() {
    int bottom = 10;
    for (size_t n = 0; n < m_listLinkExamPatInfo.size(); ++n) {
        TFrameLinkExamPat* card = PatternSlot(static_cast<int>(n));
        card->LoadFrame(m_listLinkExamPatInfo[n].get());
        const TPatSlot place = PatCardSlot(static_cast<int>(n));
        card->move(place.left, place.top);
        card->show();
        bottom = place.top + TFrameLinkExamPat::kHeight + 5;
    }
    scrollBoxLinkExamPat->SetContentHeight(bottom);
    scrollBoxLinkExamPat->ScrollToTop();
}

void TFrameLinkExamManage::PatClick(TFrameLinkExamPat* card) {
    if (IsBuildingPage() || !card->patInfo || card->patInfo->pat_key <= 0) {
        return;
    }
    const bool select = !card->bClicked;
    for (TFrameLinkExamPat* other : m_patFrames) {
        if (other->bClicked) {
            other->onClickFrame(false);
        }
    }
    card->onClickFrame(select);
    if (select) {
        m_selectedPatKey = card->patInfo->pat_key;
    } else {
        m_selectedPatKey.reset();
    }
    m_linkExams->list().SetPage(1);
    m_linkExams->Refilter();
}

void TFrameLinkExamManage::PatternMenu(TFrameLinkExamPat* card, const QPoint& globalPos) {
    if (!card->patInfo) {
        return;
    }
    QMenu menu(this);
    menu.setObjectName(u"menuPat"_s);
    AddPatMenuItems(menu, *card->patInfo);
    menu.exec(globalPos);
}

void TFrameLinkExamManage::PatternDrag(TFrameLinkExamPat* card) {
    // The pseudo pattern stays where it is.
    if (!card->patInfo || card->patInfo->pat_key <= 0 || IsBuildingPage()) {
        return;
    }
    StartCardDrag(card);
    CardDragEnded();
}

void TFrameLinkExamManage::AddPatMenuItems(QMenu& menu, const TLinkExamPatInfo& pattern) {
    const bool cartFull = !m_linkExams->list().cart().empty();
    QAction* update = menu.addAction(u"해당 유형으로 변경"_s, this, [this, &pattern] { menuItemUpdatePatClick(pattern); });
    update->setObjectName(u"menuItemUpdatePat"_s);
    update->setEnabled(cartFull);
    QAction* remove = menu.addAction(u"해당 유형 문제 일괄 삭제"_s, this, [this, &pattern] { menuItemDeletePatClick(pattern); });
    remove->setObjectName(u"menuItemDeletePat"_s);
    remove->setEnabled(cartFull && pattern.pat_key > 0);
}

bool TFrameLinkExamManage::UpdateLinkExamPat(qint32 patKey, const QJsonArray& keys) {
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
    const qint32 patKey = pattern.pat_key > 0 ? pattern.pat_key : m_context.shell.ShowFormSelectedPat();
    UpdateLinkExamPat(patKey, m_linkExams->CartKeys(u"linkexam_key"_s));
}

const TLinkExamInfo* TFrameLinkExamManage::DraggedLinkExam(const QMimeData* drop) const {
    const TMyDragObject* drag = TMyDragObject::From(drop);
    const auto* card = drag ? qobject_cast<const TFrameLinkExam*>(drag->card()) : nullptr;
    return card ? card->linkExamInfo : nullptr;
}

QJsonArray TFrameLinkExamManage::PatChangeKeys(const TLinkExamPatInfo& pattern, const QMimeData* drop) const {
    if (!m_linkExams->list().cart().empty()) {
        return m_linkExams->CartKeys(u"linkexam_key"_s);
    }
    const TLinkExamInfo* dragged = DraggedLinkExam(drop);
    if (!dragged || dragged->pat_key == pattern.pat_key) {
        return {};
    }
    return KeyArray({dragged->linkexam_key});
}

void TFrameLinkExamManage::DropOnPat(const TLinkExamPatInfo& pattern, const QMimeData* drop) {
    const QJsonArray keys = PatChangeKeys(pattern, drop);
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
    const QString params = AddIntParam(u"pPatKey"_s, pattern.pat_key, AddIntParam(u"pClKey"_s, SelectedClKey(), QString()));
    if (PostChange(LinkExamApi("deleteLinkExamPat.json"), params, u"form"_s, u"유형의 문항을 삭제하지 못했습니다."_s)) {
        ReloadCategory();
    }
}

bool TFrameLinkExamManage::MovePatToCategory(const TLinkExamPatInfo& pattern, const TCategoryInfo& target) {
    if (pattern.pat_key <= 0 || target.cl_key <= 0 || target.cl_key == SelectedClKey()) {
        return false;
    }
    // Form-encoded text, sent with the JSON content type.
    const QString body = u"pPatKey=%1&pMoveClKey=%2&pOrgClKey=%3"_s.arg(pattern.pat_key).arg(target.cl_key).arg(pattern.cl_key);
    if (!PostChange(LinkExamApi("moveLinkExamPatCateg.json"), body, u"json"_s, u"해당 폴더로 이동하지 못했습니다."_s)) {
        return false;
    }
    ContentMoved();
    return true;
}

// ---- the tree's host and the cart ------------------------------------------------------------

void TFrameLinkExamManage::AddContentMenuItems(QMenu& menu, TCategoryInfo& node) {
    AddMoveItem(menu, node, u"해당 폴더로 문항 이동"_s, !m_linkExams->list().cart().empty(),
                [this] { return m_linkExams->CartKeys(u"linkexam_key"_s); })
        ->setObjectName(u"menuItemMoveLinkExam"_s);
}

QJsonArray TFrameLinkExamManage::DropKeys(const QMimeData* drop, const TCategoryInfo& target) {
    if (target.cl_key <= 0 || target.cl_key == SelectedClKey()) {
        return {};
    }
    const TMyDragObject* drag = TMyDragObject::From(drop);
    if (const auto* pattern = drag ? qobject_cast<const TFrameLinkExamPat*>(drag->card()) : nullptr) {
        // A pattern card moves its pattern's link exams itself.
        if (pattern->patInfo) {
            MovePatToCategory(*pattern->patInfo, target);
        }
        return {};
    }
    return m_linkExams->DropKeys(drop, target, u"linkexam_key"_s);
}

void TFrameLinkExamManage::AddCartMenuItems(QMenu& menu) {
    menu.setToolTipsVisible(true);
    const auto& cart = m_linkExams->list().cart().items();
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
            return copy->linkexam_key == record->linkexam_key && copy->vx_lecture_key > 0;
        });
        if (published != chosen.end()) {
            record->vx_lecture_key = (*published)->vx_lecture_key;
        }
    }
    m_linkExams->EmptyCart();
    m_linkExams->BuildPage();
}

void TFrameLinkExamManage::onClickDeleteLinkExam(TFrameLinkExam* card) {
    const TLinkExamInfo* linkExam = card->linkExamInfo;
    if (!linkExam) {
        return;
    }
    if (PostChange(LinkExamApi("delLinkExam.json"), AddIntParam(u"pLinkExamKey"_s, linkExam->linkexam_key, QString()),
                   u"form"_s, u"링크문항을 삭제하지 못했습니다."_s)) {
        ReloadCategory();
    }
}

// ---- export ------------------------------------------------------------------------------------

QString TFrameLinkExamManage::ExportFolder() const { return m_context.session.layout.GetDataRoot() + u"/export"_s; }

void TFrameLinkExamManage::btnExportExcelClick() {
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
    const QString name = LinkExamExportFileName(node ? node->text(0) : u"검색결과"_s);
    if (!ExportToSpreadsheet(folder + u'/' + name, LinkExamExportHeaders(), QJsonObject{{u"row_array"_s, rows}})) {
        prompter().Inform(u"엑셀 프로그램이 설치되어있지 않습니다."_s);
    }
    m_context.shell.OpenFolder(folder);
}

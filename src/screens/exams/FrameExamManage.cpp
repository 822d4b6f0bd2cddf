#include "screens/exams/FrameExamManage.h"

#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "model/TextUtils.h"
#include "net/Params.h"
#include "screens/common/DragObject.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"

#include <QCursor>
#include <QDirIterator>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString ExamApi(const char* name) { return QString::fromLatin1(kExamApi) + QString::fromLatin1(name); }

bool Offered(const QString& option) { return option == "D"_L1 || option == "Y"_L1; }

// The typed panels of the answer-type row an exam passes through.
std::vector<int> TypePanelsOf(const TExamInfo& exam) {
    std::vector<int> panels;
    if (Offered(exam.obj_option)) {
        panels.push_back(1);
    }
    if (Offered(exam.sbj_option)) {
        panels.push_back(2);
    }
    if (Offered(exam.des_option)) {
        panels.push_back(3);
    }
    return panels;
}

QJsonArray KeyArray(const TOwnedList<TExamInfo>& exams) {
    QJsonArray array;
    for (const auto& exam : exams) {
        array.append(QJsonObject{{u"exam_key"_s, exam->exam_key}});
    }
    return array;
}

} // namespace

TFrameExamManage::TFrameExamManage(TScreenContext& context, QWidget* parent)
    : TScreenFrame(context, parent),
      m_listSelectedExamInfo([](const TExamInfo& e) { return e.exam_key; }, CopyExamInfo) {
    setObjectName(u"TFrameExamManage"_s);
    m_pictures = new TPictureFetcher(context.session.api.httpOptions(), 4, this);
    m_loader = new TPacedLoader(this);
    m_frames.assign(kCardsPerPage, nullptr);
    BuildLayout();
}

TFrameExamManage::~TFrameExamManage() {
    m_loader->Stop();
    m_pictures->CancelPending();
}

void TFrameExamManage::BuildLayout() {
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(10);

    TCategoryTreeConfig config;
    config.family = ExamCategoryFamily();
    config.localRoot = true;
    config.dialogEditing = true;
    config.inPlaceRenameOfSelected = true;
    config.movePath = ExamApi("moveExamCateg.json");
    config.moveArrayName = u"examArray"_s;
    m_tree = new TCategoryTree(m_context.session, m_context.shell, m_context.icons, config, *this, this);
    m_tree->setFixedWidth(290);
    root->addWidget(m_tree);

    auto* right = new QVBoxLayout();
    right->setSpacing(8);
    root->addLayout(right, 1);

    // The bar above the cards: filters, cart, refresh and "new exam".
    auto* bar = new QFrame(this);
    bar->setObjectName(u"panelTitle"_s);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 6, 10, 6);
    barLayout->setSpacing(14);
    m_diffRow = new TFilterPanelRow(u"panelDiff"_s, u"전체"_s, m_context.icons, TIconListId::ImgDifficultyButton,
                                    {0, 1, 2, 3}, {4, 5, 6, 7}, bar);
    m_typeRow = new TFilterPanelRow(u"panelExamType"_s, u"전체"_s, m_context.icons, TIconListId::ImgAnswerCount,
                                    {0, 1, 2}, {3, 4, 5}, bar);
    barLayout->addWidget(m_diffRow);
    barLayout->addWidget(m_typeRow);
    barLayout->addStretch(1);
    connect(m_diffRow, &TFilterPanelRow::changed, this, &TFrameExamManage::GetConditionsExamInfo);
    connect(m_typeRow, &TFilterPanelRow::changed, this, &TFrameExamManage::GetConditionsExamInfo);

    panelCart = new QFrame(bar);
    panelCart->setObjectName(u"panelCart"_s);
    auto* cartLayout = new QHBoxLayout(panelCart);
    cartLayout->setContentsMargins(8, 2, 10, 2);
    cartLayout->setSpacing(6);
    imageCart = new QLabel(panelCart);
    imageCart->setObjectName(u"imageCart"_s);
    imageCart->setPixmap(m_context.icons.picture(u"common"_s, u"cart"_s));
    imageCart->setToolTip(u"카트 (오른쪽 단추로 메뉴)"_s);
    imageCart->installEventFilter(this);
    labelCart = new QLabel(u"0"_s, panelCart);
    labelCart->setObjectName(u"labelCart"_s);
    cartLayout->addWidget(imageCart);
    cartLayout->addWidget(labelCart);
    panelCart->hide();
    barLayout->addWidget(panelCart);

    imageRefresh = new QLabel(bar);
    imageRefresh->setObjectName(u"imageRefresh"_s);
    imageRefresh->setPixmap(m_context.icons.picture(u"common"_s, u"refresh"_s));
    imageRefresh->setToolTip(u"새로고침"_s);
    imageRefresh->setCursor(Qt::PointingHandCursor);
    imageRefresh->installEventFilter(this);
    barLayout->addWidget(imageRefresh);

    btnCreateExam = new QPushButton(u"신규문제제작"_s, bar);
    btnCreateExam->setObjectName(u"btnCreateExam"_s);
    btnCreateExam->setProperty("accent", true);
    connect(btnCreateExam, &QPushButton::clicked, this, &TFrameExamManage::btnCreateExamClick);
    barLayout->addWidget(btnCreateExam);
    right->addWidget(bar);

    // The search panel, shown by Ctrl+F.
    panelSearch = new QFrame(this);
    panelSearch->setObjectName(u"panelSearch"_s);
    auto* searchLayout = new QHBoxLayout(panelSearch);
    searchLayout->setContentsMargins(10, 6, 10, 6);
    auto* searchTitle = new QLabel(u"문항찾기"_s, panelSearch);
    searchTitle->setObjectName(u"labelSearchTitle"_s);
    editSearchKeyword = new QLineEdit(panelSearch);
    editSearchKeyword->setObjectName(u"editSearchKeyword"_s);
    editSearchKeyword->setPlaceholderText(u"문항번호를 입력하세요..."_s);
    editSearchKeyword->installEventFilter(this);
    btnSearchKeyword = new QPushButton(u"문항 검색"_s, panelSearch);
    btnSearchKeyword->setObjectName(u"btnSearchKeyword"_s);
    auto* closeSearch = new QToolButton(panelSearch);
    closeSearch->setObjectName(u"btnSearchClose"_s);
    closeSearch->setText(u"✕"_s);
    closeSearch->setToolTip(u"닫기"_s);
    searchLayout->addWidget(searchTitle);
    searchLayout->addWidget(editSearchKeyword, 1);
    searchLayout->addWidget(btnSearchKeyword);
    searchLayout->addWidget(closeSearch);
    panelSearch->hide();
    connect(btnSearchKeyword, &QPushButton::clicked, this, &TFrameExamManage::btnSearchKeywordClick);
    connect(closeSearch, &QToolButton::clicked, this, &TFrameExamManage::panelSearchClose);
    right->addWidget(panelSearch);

    m_cardArea = new TCardArea(this);
    m_cardArea->setObjectName(u"scrollBoxExam"_s);
    right->addWidget(m_cardArea, 1);

    m_pageBar = new TPageBar(m_context.icons, this);
    connect(m_pageBar, &TPageBar::pageChosen, this, [this](int page) {
        m_intCurrentPage = page;
        SetActivePage();
    });
    right->addWidget(m_pageBar);

    m_progress = new TProgressPanel(u"문제를 가져오는 중입니다..."_s, this);
}

void TFrameExamManage::LoadFrame() {
    m_tree->InitCategory();
    QTimer::singleShot(0, this, [this] { PrepareSlots(0); });
    m_intCurrentPage = 1;
    m_diffRow->rules().SelectAll();
    m_typeRow->rules().SelectAll();
    m_diffRow->ShowSelection();
    m_typeRow->ShowSelection();
}

TFrameExam* TFrameExamManage::frame(int slot) const { return m_frames[static_cast<size_t>(slot)]; }

int TFrameExamManage::shownCardCount() const {
    return static_cast<int>(std::count_if(m_frames.begin(), m_frames.end(),
                                          [](const TFrameExam* card) { return card && !card->isHidden(); }));
}

QString TFrameExamManage::LocalExamRoot() const { return m_context.session.layout.GetUserFolder() + u"/local_exam"_s; }

// ---- listing ---------------------------------------------------------------------

void TFrameExamManage::ClearExamFrame() {
    m_loader->Stop();
    m_listConditionsExamInfo.clear();
    for (TFrameExam* card : m_frames) {
        if (card) {
            card->Unload();
        }
    }
    m_listExamInfo.clear();
    m_intCurrentPage = 1;
}

void TFrameExamManage::InitExamSearchCondition() {
    m_diffRow->ResetCounts();
    m_typeRow->ResetCounts();
    m_intCategoryExamCnt = 0;
    m_intExamTypeExamCnt.fill(0);
    m_intDifficultyExamCnt.fill(0);
}

TExamInfo* TFrameExamManage::AddExamInfo(const TJsonRef& object, int position, bool local) {
    std::unique_ptr<TExamInfo> exam = ReadExamInfo(object);
    exam->order_no = position;
    exam->is_local = local;
    exam->exam_local = local ? u"local_exam"_s : u"exam"_s;
    exam->examtext_local = JsonText(object, "examtext_local");
    if (local && exam->difficulty.isEmpty()) {
        exam->difficulty = u"d2"_s;
    }
    const int difficulty = DifficultyIndex(exam->difficulty);
    if (difficulty >= 0) {
        ++m_intDifficultyExamCnt[static_cast<size_t>(difficulty)];
    }
    for (const int panel : TypePanelsOf(*exam)) {
        ++m_intExamTypeExamCnt[static_cast<size_t>(panel - 1)];
    }
    m_listExamInfo.push_back(std::move(exam));
    return m_listExamInfo.back().get();
}

void TFrameExamManage::ShowSearchCounts() {
    m_diffRow->SetCount(0, m_intCategoryExamCnt);
    m_typeRow->SetCount(0, m_intCategoryExamCnt);
    for (int i = 0; i < 4; ++i) {
        m_diffRow->SetCount(i + 1, m_intDifficultyExamCnt[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < 3; ++i) {
        m_typeRow->SetCount(i + 1, m_intExamTypeExamCnt[static_cast<size_t>(i)]);
    }
}

bool TFrameExamManage::GetExamList(qint32 clKey, int page) {
    m_cardArea->ScrollToTop();
    ClearExamFrame();
    InitExamSearchCondition();
    m_pictures->CancelPending();
    m_intCurrentPage = page;

    TPostResult result;
    m_context.session.api.PostRequest(m_context.session.api.Url(ExamApi("getExamList.json")),
                                      AddIntParam(u"pClKey"_s, clKey, QString()), u"form"_s, result, true);
    if (!result.ret) {
        m_loader->Stop();
        m_building = false;
        m_progress->hide();
        m_pageBar->SetPageButton(0, 1);
        return false;
    }
    const TJsonRef value = result.value();
    int position = 0;
    for (const TJsonRef entry : value) {
        if (entry.isObject()) {
            AddExamInfo(entry, ++position, false);
        }
    }
    m_intCategoryExamCnt = static_cast<int>(m_listExamInfo.size());
    ShowSearchCounts();
    GetConditionsExamInfo();
    return true;
}

QStringList TFrameExamManage::GetLocalExamInfo(const QString& folder) const {
    QStringList paths;
    QDirIterator it(folder, {u"*.dat"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths << it.next();
    }
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) { return CompareNatural(a, b) < 0; });
    return paths;
}

void TFrameExamManage::GetLocalExamList() {
    ClearExamFrame();
    m_intCategoryExamCnt = static_cast<int>(m_listLocalExamFile.size());
    QStringList unreadable;
    int position = 0;
    for (const QString& path : m_listLocalExamFile) {
        const std::optional<TJsonDoc> doc = TJsonDoc::Parse(ReadFirstLine(path).toUtf8());
        if (!doc || !doc->root().isObject()) {
            // A description that is not a JSON object is skipped; the other
            // local exams still list.
            unreadable << path;
            continue;
        }
        AddExamInfo(doc->root(), ++position, true);
    }
    m_intCategoryExamCnt = static_cast<int>(m_listExamInfo.size());
    ShowSearchCounts();
    if (!unreadable.isEmpty()) {
        m_context.session.prompter.Warn(u"읽을 수 없는 문제 설명 파일을 건너뛰었습니다:\n%1"_s.arg(unreadable.join(u'\n')));
    }
}

void TFrameExamManage::ListLocalContent() {
    m_cardArea->ScrollToTop();
    InitExamSearchCondition();
    m_pictures->CancelPending();
    m_listLocalExamFile = GetLocalExamInfo(LocalExamRoot());
    GetLocalExamList();
    GetConditionsExamInfo();
}

void TFrameExamManage::GetConditionsExamInfo() {
    m_listConditionsExamInfo.clear();
    const TFilterRow& diff = m_diffRow->rules();
    const TFilterRow& type = m_typeRow->rules();
    for (const auto& exam : m_listExamInfo) {
        const int difficulty = DifficultyIndex(exam->difficulty);
        const bool difficultyPasses = diff.isSelected(0) || (difficulty >= 0 && diff.isSelected(difficulty + 1));
        if (difficultyPasses && type.Passes(TypePanelsOf(*exam))) {
            m_listConditionsExamInfo.push_back(exam.get());
        }
    }
    m_intCurrentExamCnt = static_cast<int>(m_listConditionsExamInfo.size());
    m_intCurrentPage = PageAfterRefilter(m_intCurrentPage, m_intCurrentExamCnt);
    SetActivePage();
}

void TFrameExamManage::SetActivePage() {
    m_pageBar->SetPageButton(m_intCurrentExamCnt, m_intCurrentPage);
    SetPageExamInfo();
}

QStringList TFrameExamManage::PagePictureUrls(int start, int count) const {
    QStringList urls;
    const QString base = m_context.session.settings.serverUrl;
    for (int i = start; i < start + count && i < static_cast<int>(m_listConditionsExamInfo.size()); ++i) {
        const TExamInfo* exam = m_listConditionsExamInfo[static_cast<size_t>(i)];
        if (exam->is_local) {
            continue;
        }
        QString type = exam->obj_option == "D"_L1   ? u"obj"_s
                       : exam->sbj_option == "D"_L1 ? u"sbj"_s
                       : exam->des_option == "D"_L1 ? u"des"_s
                                                    : QString();
        if (type.isEmpty()) {
            type = Offered(exam->obj_option) ? u"obj"_s : Offered(exam->sbj_option) ? u"sbj"_s : u"des"_s;
        }
        urls << GetPreviewUrl(base, exam->exam_key, u"exam"_s, u"card"_s, type);
    }
    return urls;
}

void TFrameExamManage::SetPageExamInfo() {
    m_intBeforeSelectedFrameNo = -1;
    m_pictureErrorShown = false;
    m_cardArea->SetContentHeight(500);
    m_cardArea->ScrollToTop();
    for (TFrameExam* card : m_frames) {
        if (card) {
            card->hide();
        }
    }
    const int count = CardsOnPage(m_intCurrentExamCnt, m_intCurrentPage);
    if (count == 0) {
        m_loader->Stop();
        m_building = false;
        m_progress->hide();
        m_cardArea->show();
        return;
    }
    const int start = FirstIndexOfPage(m_intCurrentPage);
    // The page's pictures start coming while the cards are built.
    m_pictures->Prefetch(PagePictureUrls(start, count));
    m_building = true;
    PlaceProgressPanel();
    m_progress->ShowProgressTitle(count);
    m_cardArea->hide();
    m_loader->Start(
        count, [this, start](int index) { SendAddExamMsg(index, start); }, [this] { SendEndExamMsg(); });
}

void TFrameExamManage::SendAddExamMsg(int index, int start) {
    m_progress->Step(index);
    const int position = start + index;
    if (position < static_cast<int>(m_listConditionsExamInfo.size())) {
        AddExamFrame(m_listConditionsExamInfo[static_cast<size_t>(position)], index);
    }
}

void TFrameExamManage::SendEndExamMsg() {
    m_progress->hide();
    m_cardArea->show();
    m_building = false;
    // The next page's pictures are fetched ahead, so turning the page is
    // instant.
    if (m_intCurrentPage < PageCount(m_intCurrentExamCnt)) {
        const int next = m_intCurrentPage + 1;
        m_pictures->Prefetch(PagePictureUrls(FirstIndexOfPage(next), CardsOnPage(m_intCurrentExamCnt, next)));
    }
    Q_EMIT pageBuilt();
}

TFrameExam* TFrameExamManage::CreateSlot(int slot) {
    TFrameExam*& card = m_frames[static_cast<size_t>(slot)];
    if (card) {
        return card;
    }
    card = new TFrameExam(m_context, *m_pictures, m_cardArea->content());
    card->hide();
    card->linkImageSelect->show();
    connect(card, &TFrameExam::selectPressed, this, &TFrameExamManage::AddCartExam);
    connect(card, &TFrameExam::editClicked, this, &TFrameExamManage::onClickEditExam);
    connect(card, &TFrameExam::deleteClicked, this, &TFrameExamManage::onClickDeleteExam);
    connect(card, &TFrameExam::lectureMenuRequested, this,
            [this](TFrameExam* from, TCardImage* icon, const QPoint& pos) {
                if (std::unique_ptr<QMenu> menu = BuildLectureMenu(from, icon)) {
                    menu->exec(pos);
                }
            });
    connect(card, &TFrameExam::dragRequested, this, [this](TFrameExam* from, Qt::KeyboardModifiers modifiers) {
        m_bChangeFrame = modifiers.testFlag(Qt::ControlModifier);
        StartCardDrag(from);
        // The tree may have shown drop hints.
        m_tree->ReselectSelected();
        m_bChangeFrame = false;
    });
    connect(card, &TFrameExam::dropped, this, &TFrameExamManage::onExamFrameDragDrop);
    connect(card, &TFrameExam::pictureFailed, this, [this](const QString& text) {
        // One message per page build, however many pictures failed.
        if (!m_pictureErrorShown) {
            m_pictureErrorShown = true;
            m_context.session.prompter.Inform(text);
        }
    });
    // The style and the first showing are worked out now rather than in the
    // middle of a page build (shown and hidden again in one go, never painted).
    card->ensurePolished();
    card->show();
    card->hide();
    return card;
}

void TFrameExamManage::PrepareSlots(int from) {
    // The card slots are made while the screen waits for the user, one per
    // event-loop turn, so that the first page builds without making them.
    if (from >= kCardsPerPage) {
        return;
    }
    CreateSlot(from);
    QTimer::singleShot(0, this, [this, from] { PrepareSlots(from + 1); });
}

void TFrameExamManage::AddExamFrame(TExamInfo* record, int slot) {
    const bool selected = m_listSelectedExamInfo.contains(record->exam_key);
    TFrameExam* card = CreateSlot(slot);
    card->setObjectName(u"frameExam%1"_s.arg(record->order_no));
    card->LoadFrame(u"exam"_s, record, slot, selected);
    const TSlotPosition position =
        SlotPosition(slot, m_cardArea->viewport()->width(), TFrameExam::kWidth, TFrameExam::kHeight);
    card->move(position.left, position.top);
    card->show();
    m_cardArea->SetContentHeight(std::max(m_cardArea->content()->height(), position.top + TFrameExam::kHeight + 10));
}

void TFrameExamManage::ReloadCard(int slot) {
    TFrameExam* card = frame(slot);
    const int index = FirstIndexOfPage(m_intCurrentPage) + slot;
    if (!card || index >= static_cast<int>(m_listConditionsExamInfo.size())) {
        return;
    }
    TExamInfo* record = m_listConditionsExamInfo[static_cast<size_t>(index)];
    card->LoadFrame(u"exam"_s, record, slot, m_listSelectedExamInfo.contains(record->exam_key));
}

void TFrameExamManage::imageRefreshClick() {
    TCategoryNode* node = m_tree->selectedNode();
    if (!node || !node->info()) {
        return;
    }
    m_intScrollPos = m_cardArea->verticalScrollBar()->value();
    if (node->info()->local_category) {
        ListLocalContent();
    } else if (node->info()->cl_key > 0) {
        GetExamList(node->info()->cl_key, m_intCurrentPage);
    }
}

// ---- the tree's host ---------------------------------------------------------------

void TFrameExamManage::AddContentMenuItems(QMenu& menu, TCategoryInfo& node) {
    const bool folder = node.cl_key != 0;
    QAction* move = menu.addAction(u"해당 폴더로 문항 이동"_s, this, [this] {
        const QJsonArray keys = CartKeys();
        if (!keys.isEmpty()) {
            m_tree->SetMoveCateg(keys, m_tree->contextNode());
        }
    });
    move->setObjectName(u"menuItemMoveExam"_s);
    move->setEnabled(folder && !m_listSelectedExamInfo.empty());
    QAction* create = menu.addAction(u"해당 폴더로 신규문제 생성"_s, this, [this] {
        m_context.session.prompter.Inform(QString::fromUtf8(kNotAvailableText));
    });
    create->setObjectName(u"menuItemCreateExam"_s);
    create->setEnabled(folder && !m_listSelectedExamInfo.empty() && m_bSelectedLocal);
}

QJsonArray TFrameExamManage::CartKeys() const { return KeyArray(m_listSelectedExamInfo.items()); }

QJsonArray TFrameExamManage::DropKeys(const QMimeData* drop, const TCategoryInfo& target) {
    if (!m_listSelectedExamInfo.empty()) {
        return CartKeys();
    }
    const TMyDragObject* drag = TMyDragObject::From(drop);
    auto* card = drag ? qobject_cast<TFrameExam*>(drag->card()) : nullptr;
    if (!card || !card->examInfo || card->examInfo->cl_key == target.cl_key) {
        return {};
    }
    return QJsonArray{QJsonObject{{u"exam_key"_s, card->examInfo->exam_key}}};
}

void TFrameExamManage::ContentMoved() {
    EmptyCart();
    TCategoryNode* node = m_tree->selectedNode();
    if (node && node->info() && node->info()->cl_key > 0) {
        GetExamList(node->info()->cl_key, m_intCurrentPage);
    }
}

// ---- the cart ------------------------------------------------------------------------

void TFrameExamManage::ShowCart() {
    labelCart->setText(QString::number(m_listSelectedExamInfo.size()));
    panelCart->setVisible(!m_listSelectedExamInfo.empty());
}

void TFrameExamManage::AddCartExam(TFrameExam* card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (button != Qt::LeftButton || !card->examInfo) {
        return;
    }
    TCartClickInput input;
    input.cardSelected = card->linkImageSelect->tag == 1;
    input.cardIsLocal = card->examInfo->is_local;
    input.cartEmpty = m_listSelectedExamInfo.empty();
    input.cartIsLocal = m_bSelectedLocal;
    input.shift = modifiers.testFlag(Qt::ShiftModifier);
    input.lastSingleSlot = m_intBeforeSelectedFrameNo;
    switch (DecideCartClick(input)) {
    case TCartClick::Remove:
        m_listSelectedExamInfo.Remove(card->examInfo->exam_key);
        card->bClicked = false;
        break;
    case TCartClick::RefuseMixed:
        m_context.session.prompter.Inform(u"서버 문제와 로컬 문제를 함께 카트에 담을수 없습니다."_s);
        return;
    case TCartClick::AddRange:
        AddCartExams(std::min(m_intBeforeSelectedFrameNo, card->orderNo),
                     std::max(m_intBeforeSelectedFrameNo, card->orderNo));
        return;
    case TCartClick::AddOne:
        if (m_listSelectedExamInfo.empty()) {
            m_bSelectedLocal = card->examInfo->is_local;
        }
        m_listSelectedExamInfo.Add(*card->examInfo);
        card->bClicked = true;
        m_intBeforeSelectedFrameNo = card->orderNo;
        break;
    }
    card->SelectedImage(true);
    ShowCart();
}

void TFrameExamManage::AddCartExams(int firstSlot, int lastSlot) {
    for (int slot = firstSlot; slot <= lastSlot && slot < kCardsPerPage; ++slot) {
        TFrameExam* card = frame(slot);
        if (!card || card->isHidden() || !card->examInfo || card->linkImageSelect->tag == 1) {
            continue;
        }
        m_listSelectedExamInfo.Add(*card->examInfo);
        card->bClicked = true;
        card->SelectedImage(true);
    }
    ShowCart();
}

void TFrameExamManage::EmptyCart() {
    for (TFrameExam* card : m_frames) {
        if (card) {
            card->SelectedImage(false);
        }
    }
    m_listSelectedExamInfo.Clear();
    ShowCart();
}

void TFrameExamManage::menuItemEmptyCartClick() { EmptyCart(); }

std::unique_ptr<QMenu> TFrameExamManage::BuildCartMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(u"menuCart"_s);
    menu->addAction(u"카트 비우기"_s, this, &TFrameExamManage::menuItemEmptyCartClick)
        ->setObjectName(u"menuItemEmptyCart"_s);
    menu->addAction(u"쌍둥이 문제로 설정"_s, this, &TFrameExamManage::menuItemAddTwinsClick)
        ->setObjectName(u"menuItemAddTwins"_s);
    menu->addAction(u"동일 문제로 설정"_s, this, &TFrameExamManage::menuItemAddSameClick)
        ->setObjectName(u"menuItemAddSame"_s);
    menu->addAction(u"문제 삭제"_s, this, &TFrameExamManage::menuItemDeleteExamClick)
        ->setObjectName(u"menuItemDeleteExam"_s);
    return menu;
}

void TFrameExamManage::SendExamArray(const char* path, const QJsonObject& body, bool emptyCartOnSuccess) {
    TPostResult result;
    m_context.session.api.PostRequest(m_context.session.api.Url(ExamApi(path)),
                                      QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)),
                                      u"json"_s, result, true);
    if (result.ret) {
        if (emptyCartOnSuccess) {
            EmptyCart();
        }
        imageRefreshClick();
    }
}

void TFrameExamManage::menuItemAddTwinsClick() {
    const TOwnedList<TExamInfo>& cart = m_listSelectedExamInfo.items();
    if (cart.empty()) {
        m_context.session.prompter.Inform(u"쌍둥이 문제로 설정할 문제를 추가하세요."_s);
        return;
    }
    const QString reference = cart.front()->difficulty;
    QJsonArray list;
    bool leftOut = false;
    for (const auto& exam : cart) {
        if (exam->difficulty == reference) {
            list.append(QJsonObject{{u"exam_key"_s, exam->exam_key}});
        } else {
            leftOut = true;
        }
    }
    if (list.size() < 2) {
        m_context.session.prompter.Inform(leftOut ? u"같은 난이도의 문제만 쌍둥이 문제로 설정할수 있습니다."_s
                                                  : u"쌍둥이 문제로 설정할 문제를 추가하세요."_s);
        return;
    }
    if (leftOut) {
        m_context.session.prompter.Inform(u"같은 난이도의 문제만 쌍둥이 문제로 설정됩니다."_s);
    }
    SendExamArray("addTwinsExam.json", QJsonObject{{u"twins_key"_s, cart.front()->twins_key}, {u"exam_list"_s, list}},
                  true);
}

void TFrameExamManage::menuItemAddSameClick() {
    if (m_listSelectedExamInfo.size() <= 1) {
        return;
    }
    SendExamArray("addSameExam.json",
                  QJsonObject{{u"user_key"_s, m_context.session.user.user_key}, {u"exam_list"_s, CartKeys()}}, true);
}

void TFrameExamManage::menuItemDeleteExamClick() {
    QJsonArray server;
    for (const auto& exam : m_listSelectedExamInfo.items()) {
        if (exam->exam_local == "local_exam"_L1) {
            DeleteFolderTree(m_context.session.layout.GetLocalContentFolder(exam->exam_key, u"exam"_s, u"local_exam"_s),
                             true);
        } else {
            server.append(QJsonObject{{u"exam_key"_s, exam->exam_key}});
        }
    }
    if (!server.isEmpty()) {
        TPostResult result;
        const QJsonObject body{{u"userKey"_s, m_context.session.user.user_key}, {u"examArray"_s, server}};
        m_context.session.api.PostRequest(m_context.session.api.Url(ExamApi("deleteExam.json")),
                                          QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)),
                                          u"json"_s, result, true);
        if (result.ret) {
            EmptyCart();
        }
    }
    imageRefreshClick();
}

// ---- cards ---------------------------------------------------------------------------

void TFrameExamManage::onClickDeleteExam(TFrameExam* card) {
    if (!card->examInfo || !m_context.session.prompter.Ask(u"해당 문제를 삭제하시겠습니까?"_s)) {
        return;
    }
    const TExamInfo& exam = *card->examInfo;
    if (exam.exam_local == "local_exam"_L1) {
        DeleteFolderTree(m_context.session.layout.GetLocalContentFolder(exam.exam_key, u"exam"_s, u"local_exam"_s), true);
    } else {
        TPostResult result;
        const QJsonObject body{{u"userKey"_s, m_context.session.user.user_key},
                               {u"examArray"_s, QJsonArray{QJsonObject{{u"exam_key"_s, exam.exam_key}}}}};
        m_context.session.api.PostRequest(m_context.session.api.Url(ExamApi("deleteExam.json")),
                                          QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)),
                                          u"json"_s, result, true);
    }
    imageRefreshClick();
}

void TFrameExamManage::onClickEditExam(TFrameExam* card) { m_context.shell.ExecuteVediRuvar(card->examInfo); }

void TFrameExamManage::btnCreateExamClick() { m_context.shell.ExecuteVediRuvar(nullptr); }

std::unique_ptr<QMenu> TFrameExamManage::BuildLectureMenu(TFrameExam* card, TCardImage* icon) {
    if (!card->examInfo) {
        return nullptr;
    }
    const int level = icon == card->imageBaseLecture     ? kLectureLevelBase
                      : icon == card->imageDetailLecture ? kLectureLevelDetail
                                                         : kLectureLevelThird;
    const bool basePresent = icon->imageIndex == 0;
    const bool present = icon->imageIndex >= 0 && icon->imageIndex < 3;
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(u"menuLecture"_s);
    QAction* addNew = menu->addAction(u"신규강의 추가"_s, this, [this, card, level] {
        const QString result = m_context.shell.ShowFormAddNewLecture(
            card->examInfo, u"exam"_s, card->imageHintLecture->mapToGlobal(QPoint(0, 0)), level);
        if (!result.isEmpty()) {
            card->SetLecture(result, level);
        }
    });
    addNew->setObjectName(u"menuItemAddNewLecture"_s);
    QAction* select = menu->addAction(u"기존강의 추가"_s, this, [this, card, level] {
        const QString result = m_context.shell.ShowFormSelectLecture(card->examInfo, u"exam"_s, level);
        if (!result.isEmpty()) {
            card->SetLecture(result, level);
        }
    });
    select->setObjectName(u"menuItemSelectLecture"_s);
    QAction* view = menu->addAction(u"강의 보기"_s);
    view->setObjectName(u"menuItemExecuteLecture"_s);
    QAction* change = menu->addAction(u"다른 강의로 변경"_s);
    change->setObjectName(u"menuItemChangeLecture"_s);
    QAction* remove = menu->addAction(u"강의 삭제"_s);
    remove->setObjectName(u"menuItemDeleteLecture"_s);
    addNew->setEnabled(!basePresent);
    select->setEnabled(!basePresent);
    for (QAction* action : {view, change, remove}) {
        action->setEnabled(present);
    }
    return menu;
}

void TFrameExamManage::onExamFrameDragDrop(TFrameExam* target, QWidget* source) {
    if (m_listSelectedExamInfo.size() > 1) {
        m_context.session.prompter.Inform(u"한문항씩 이동 가능합니다."_s);
        return;
    }
    auto* dragged = qobject_cast<TFrameExam*>(source);
    if (!dragged || !dragged->examInfo || !target->examInfo || dragged->examInfo == target->examInfo) {
        return;
    }
    const int start = FirstIndexOfPage(m_intCurrentPage);
    const auto at = [&](int slot) -> TExamInfo*& { return m_listConditionsExamInfo[static_cast<size_t>(start + slot)]; };
    if (m_bChangeFrame) {
        std::swap(at(dragged->orderNo), at(target->orderNo));
        ReloadCard(dragged->orderNo);
        ReloadCard(target->orderNo);
        return;
    }
    ShiftExamFrame(target, dragged);
}

void TFrameExamManage::ShiftExamFrame(TFrameExam* target, TFrameExam* dragged) {
    const int start = FirstIndexOfPage(m_intCurrentPage);
    const int count = CardsOnPage(m_intCurrentExamCnt, m_intCurrentPage);
    std::vector<TExamInfo*> page(m_listConditionsExamInfo.begin() + start,
                                 m_listConditionsExamInfo.begin() + start + count);
    const int from = dragged->orderNo;
    const int to = target->orderNo;
    MoveSlot(page, from, to);
    std::copy(page.begin(), page.end(), m_listConditionsExamInfo.begin() + start);
    for (int slot = std::min(from, to); slot <= std::max(from, to); ++slot) {
        ReloadCard(slot);
    }
}

// ---- search ------------------------------------------------------------------------------

void TFrameExamManage::ShowSearchPanel() {
    panelSearch->show();
    editSearchKeyword->setFocus();
}

void TFrameExamManage::panelSearchClose() {
    panelSearch->hide();
    setFocus();
}

void TFrameExamManage::btnSearchKeywordClick() {
    const QString typed = editSearchKeyword->text();
    if (typed.isEmpty()) {
        m_context.session.prompter.Inform(u"문항번호를 입력하세요."_s);
        return;
    }
    QString key = StripBlanks(typed);
    key.remove(QLatin1Char('\r'));
    key.remove(QLatin1Char('\n'));
    editSearchKeyword->clear();
    panelSearch->hide();
    TPostResult result;
    m_context.session.api.PostRequest(m_context.session.api.Url(ExamApi("searchExam.json")),
                                      AddStrParam(u"pExamKey"_s, key, QString()), u"form"_s, result, true);
    const TJsonRef value = result.value();
    if (!result.ret || !value.isObject()) {
        m_context.session.prompter.Fail(u"입력하신 문항번호는 없는 문항입니다."_s);
        return;
    }
    ClearExamFrame();
    InitExamSearchCondition();
    m_cardArea->ScrollToTop();
    m_pictures->CancelPending();
    AddExamInfo(value, 1, false);
    m_intCategoryExamCnt = static_cast<int>(m_listExamInfo.size());
    ShowSearchCounts();
    GetConditionsExamInfo();
}

// ---- keys and events ----------------------------------------------------------------------

bool TFrameExamManage::MouseOverCards() const {
    return m_cardArea->isVisible() && m_cardArea->rect().contains(m_cardArea->mapFromGlobal(QCursor::pos()));
}

bool TFrameExamManage::FrameKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (ctrl && key == Qt::Key_F) {
        ShowSearchPanel();
        return true;
    }
    if (ctrl && key == Qt::Key_A) {
        if (!m_bSelectedAll) {
            AddCartExams(0, shownCardCount() - 1);
            m_bSelectedAll = true;
        } else {
            EmptyCart();
            m_bSelectedAll = false;
        }
        return true;
    }
    if (key == Qt::Key_F5) {
        if (MouseOverCards()) {
            imageRefreshClick();
        } else {
            m_tree->refreshCateg();
        }
        return true;
    }
    if (key == Qt::Key_Escape) {
        EmptyCart();
        // The search edit also takes Escape (it empties and hides itself).
        return false;
    }
    return false;
}

bool TFrameExamManage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editSearchKeyword && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnSearchKeywordClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            editSearchKeyword->clear();
            panelSearchClose();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == imageRefresh && mouse->button() == Qt::LeftButton) {
            imageRefreshClick();
            return true;
        }
        if (watched == imageCart && mouse->button() == Qt::RightButton) {
            BuildCartMenu()->exec(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return TScreenFrame::eventFilter(watched, event);
}

void TFrameExamManage::PlaceProgressPanel() {
    const QRect area = m_cardArea->geometry();
    m_progress->move(area.center() - QPoint(m_progress->width() / 2, m_progress->height() / 2));
    m_progress->raise();
}

void TFrameExamManage::resizeEvent(QResizeEvent* event) {
    TScreenFrame::resizeEvent(event);
    PlaceProgressPanel();
}

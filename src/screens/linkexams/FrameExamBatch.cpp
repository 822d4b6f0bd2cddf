#include "screens/linkexams/FrameExamBatch.h"

#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "net/Params.h"
#include "screens/common/CardListWidgets.h"
#include "screens/common/DragObject.h"
#include "screens/exams/FrameExamManage.h"
#include "screens/linkexams/LinkExamApi.h"
#include "store/PlacementFile.h"
#include "store/Addressing.h"
#include "store/Spreadsheet.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString ExamApi(const char* name) { return QString::fromLatin1(kExamApi) + QString::fromLatin1(name); }

constexpr int kPatColumnWidth = 5 + 2 * (TFrameLinkExamPat::kWidth + 5) + 20;

// The link-exam family of the stage chosen last: the tree asks for the
// stage with every request.
TCategoryFamily StageFamily(const std::shared_ptr<QString>& stage) {
    TCategoryFamily family = LinkExamCategoryFamily(u"kovix"_s, QString());
    family.listExtras = [stage](const QString& params) {
        return AddStrParam(u"pStageId"_s, *stage, AddStrParam(u"pSolutionId"_s, u"kovix"_s, params));
    };
    family.createRequest = [stage](const TCategoryInfo& parent, const QString& name) {
        TCategoryRequest request = CommonCreateRequest(parent, name);
        request.params = AddStrParam(u"pStageId"_s, *stage, AddStrParam(u"pSolutionId"_s, u"kovix"_s, request.params));
        return request;
    };
    return family;
}

} // namespace

// The pop-up exam tree's host: a chosen folder lists its exams.
class TFrameExamBatch::TExamFolderHost : public ICategoryTreeHost {
public:
    explicit TExamFolderHost(TFrameExamBatch& screen) : m_screen(screen) {}
    bool IsBuildingPage() const override { return false; }
    void ClearContentList() override { m_screen.m_exams->ClearList(); }
    void ListFolderContent(TCategoryInfo& folder) override { m_screen.ExamFolderChosen(folder); }
    void ListLocalContent() override {}
    void AddContentMenuItems(QMenu&, TCategoryInfo&) override {}
    QJsonArray DropKeys(const QMimeData*, const TCategoryInfo&) override { return {}; }
    void ContentMoved() override {}

private:
    TFrameExamBatch& m_screen;
};

TFrameExamBatch::TFrameExamBatch(TScreenContext& context, QWidget* parent)
    : TCardListScreen(context, parent), m_stage(std::make_shared<QString>()),
      m_examFolderHost(std::make_unique<TExamFolderHost>(*this)) {
    setObjectName(u"TFrameExamBatch"_s);

    TListScreenLayout layout;
    TCategoryTreeConfig tree;
    tree.family = StageFamily(m_stage);
    tree.title = TFolderTitle::Key;
    layout.tree = tree;
    layout.treeFetchedOnLoad = false;
    layout.firstFilterOnOwnRow = true;
    layout.search = TSearchTexts{u"문항찾기"_s, u"문항번호을 입력하세요..."_s, u"문항 검색"_s, u"문항번호를 입력하세요."_s};
    BuildLayout(layout);
    // Folders are not edited here: the tree only chooses the category.
    this->tree()->treeCategory()->setObjectName(u"treeLinkExamCategory"_s);
    this->tree()->treeCategory()->setContextMenuPolicy(Qt::NoContextMenu);
    this->tree()->setTitle(u"링크문항 카테고리"_s);

    AddAboveTree(BuildStageButtons());
    AddSideColumn(BuildPatternColumn());

    const auto [difficulty, answerType] = AddExamFilterRows();

    btnExamCategory = new QPushButton(u"문항 카테고리"_s);
    btnExamCategory->setObjectName(u"btnExamCategory"_s);
    btnExamCategory->setToolTip(u"문항을 가져올 폴더를 고릅니다"_s);
    connect(btnExamCategory, &QPushButton::clicked, this, &TFrameExamBatch::btnExamCategoryClick);
    AddBarWidget(btnExamCategory);

    m_examPager = AddPager({u"scrollBoxExam"_s, u"문제를 가져오는 중입니다..."_s, u"frameBatchExam"_s,
                            QSize(TFrameExam::kWidth, TFrameExam::kHeight), 20});
    TCardListPart<TExamInfo, TFrameExam>::TSetup setup;
    setup.keyOf = [](const TExamInfo& exam) { return exam.exam_key; };
    setup.copyOf = CopyExamInfo;
    setup.load = [](TFrameExam& card, TExamInfo& exam, int slot, bool selected) {
        card.LoadFrame(u"exam"_s, &exam, slot, selected);
    };
    // Exam cards are dragged onto pattern cards; they take no drops.
    setup.wire = [](TFrameExam& card) { card.setAcceptDrops(false); };
    setup.pictureUrl = [this](const TExamInfo& exam) {
        return GetPreviewUrl(m_context.session.settings.serverUrl, exam.exam_key, u"exam"_s, u"card"_s,
                             BaseAnswerType(exam));
    };
    setup.orderOf = [](const TExamInfo& exam) { return exam.order_no; };
    setup.dragging = true;
    setup.oneAtATimeText = u"한문항씩 이동 가능합니다."_s;
    m_exams = std::make_unique<TCardListPart<TExamInfo, TFrameExam>>(*this, *m_examPager, std::move(setup));
    m_exams->AddFilter(difficulty, ExamDifficultyPanels);
    m_exams->AddFilter(answerType, ExamTypePanels);
    SetMainPart(m_exams.get());

    BuildCategoryPanel();

    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, u"배치 파일"_s, QString(), u"Txt Files(*.txt)"_s);
    };
    openFile = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

TFrameExamBatch::~TFrameExamBatch() {
    if (m_patLoader) {
        m_patLoader->Stop();
    }
    // The exam tree goes while its host is still there.
    delete panelCategory;
    panelCategory = nullptr;
    treeExamCategory = nullptr;
}

QWidget* TFrameExamBatch::BuildStageButtons() {
    auto* row = new QFrame();
    row->setObjectName(u"panelStage"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* group = new QButtonGroup(row);
    const std::pair<const char*, const char*> stages[] = {
        {"btnGradeElem", "elem"}, {"btnGradeMid", "mid"}, {"btnGradeHigh", "high"}};
    const QString captions[] = {u"초등부"_s, u"중등부"_s, u"고등부"_s};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(row);
        button->setObjectName(QString::fromLatin1(stages[i].first));
        button->setText(captions[i]);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString stage = QString::fromLatin1(stages[i].second);
        button->setWhatsThis(stage);
        group->addButton(button);
        connect(button, &QToolButton::clicked, this, [this, stage] { btnStageClick(stage); });
        layout->addWidget(button);
        m_stageButtons.push_back(button);
    }
    return row;
}

QWidget* TFrameExamBatch::BuildPatternColumn() {
    groupBoxPat = new QGroupBox(u"유형"_s);
    groupBoxPat->setObjectName(u"groupBoxPat"_s);
    groupBoxPat->setFixedWidth(kPatColumnWidth + 40);
    auto* layout = new QVBoxLayout(groupBoxPat);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout();
    auto* hint = new QLabel(u"문항 카드를 유형 위에 끌어다 놓으세요"_s, groupBoxPat);
    hint->setObjectName(u"labelPatHint"_s);
    // Files place exams under any pattern of any category.
    btnFileDistribute = new QPushButton(u"배치 파일"_s, groupBoxPat);
    btnFileDistribute->setObjectName(u"btnFileDistribute"_s);
    btnFileDistribute->setProperty("accent", true);
    connect(btnFileDistribute, &QPushButton::clicked, this, &TFrameExamBatch::btnFileDistributeClick);
    auto* imagePatRefresh = new QToolButton(groupBoxPat);
    imagePatRefresh->setObjectName(u"imagePatRefresh"_s);
    imagePatRefresh->setIcon(QIcon(m_context.icons.picture(u"common"_s, u"refresh"_s)));
    imagePatRefresh->setToolTip(u"유형 새로고침"_s);
    imagePatRefresh->setAutoRaise(true);
    connect(imagePatRefresh, &QToolButton::clicked, this, [this] {
        if (m_linkExamClKey > 0 && !IsBuildingPage()) {
            GetLinkExamPatList(m_linkExamClKey);
        }
    });
    header->addWidget(hint, 1);
    header->addWidget(imagePatRefresh);
    header->addWidget(btnFileDistribute);
    layout->addLayout(header);

    scrollBoxLinkExamPat = new TCardArea(groupBoxPat, 20);
    scrollBoxLinkExamPat->setObjectName(u"scrollBoxLinkExamPat"_s);
    layout->addWidget(scrollBoxLinkExamPat, 1);

    m_patProgress = new TProgressPanel(u"유형 목록을 가져오는 중입니다..."_s, groupBoxPat);
    m_patProgress->setObjectName(u"progressPanelPat"_s);
    m_patProgress->hide();
    m_patLoader = new TPacedLoader(this);
    return groupBoxPat;
}

void TFrameExamBatch::BuildCategoryPanel() {
    panelCategory = new QFrame(this);
    panelCategory->setObjectName(u"panelCategory"_s);
    panelCategory->setFrameShape(QFrame::StyledPanel);
    panelCategory->setAttribute(Qt::WA_StyledBackground, true);
    panelCategory->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panelCategory);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout();
    auto* title = new QLabel(u"문항 카테고리"_s, panelCategory);
    title->setObjectName(u"labelCategoryTitle"_s);
    auto* close = new QToolButton(panelCategory);
    close->setObjectName(u"btnCategoryClose"_s);
    close->setText(u"✕"_s);
    close->setToolTip(u"닫기"_s);
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &TFrameExamBatch::panelCategoryClose);
    header->addWidget(title, 1);
    header->addWidget(close);
    layout->addLayout(header);

    TCategoryTreeConfig config;
    config.family = ExamCategoryFamily();
    treeExamCategory = new TCategoryTree(m_context.session, m_context.shell, m_context.icons, config,
                                         *m_examFolderHost, panelCategory);
    treeExamCategory->setObjectName(u"groupBoxExamCategory"_s);
    treeExamCategory->treeCategory()->setObjectName(u"treeExamCategory"_s);
    treeExamCategory->treeCategory()->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(treeExamCategory, 1);
    panelCategory->hide();
}

void TFrameExamBatch::LoadFrame() {
    TCardListScreen::LoadFrame();
    btnFileDistribute->setToolTip(u"첫번째줄은 제목\r\nexam_key cl_key pat_key 순서로"_s);
    treeExamCategory->InitCategory();
}

bool TFrameExamBatch::IsBuildingPage() const {
    return TCardListScreen::IsBuildingPage() || (m_patLoader && m_patLoader->isRunning());
}

QString TFrameExamBatch::ExportFolder() const { return m_context.session.layout.GetDataRoot() + u"/export"_s; }

// ---- the link-exam tree ---------------------------------------------------------------

void TFrameExamBatch::btnStageClick(const QString& stageId) {
    if (IsBuildingPage()) {
        return;
    }
    *m_stage = stageId;
    m_strStageId = stageId;
    m_linkExamClKey = 0;
    ClearPatterns();
    tree()->ClearCategory();
    tree()->setTitle(u"링크문항 카테고리"_s);
    tree()->InitCategory();
}

void TFrameExamBatch::ListFolderContent(TCategoryInfo& folder) {
    m_linkExamClKey = folder.cl_key;
    GetLinkExamPatList(folder.cl_key);
    // Which exams are not placed yet depends on the category.
    if (m_examFolderChosen) {
        GetExamList(m_examFolderKey);
    }
}

void TFrameExamBatch::ClearContentList() { ClearPatterns(); }

// ---- pattern cards ---------------------------------------------------------------------

void TFrameExamBatch::ClearPatterns() {
    if (m_patLoader) {
        m_patLoader->Stop();
    }
    if (m_patProgress) {
        m_patProgress->hide();
    }
    for (TFrameLinkExamPat* card : m_patFrames) {
        card->hide();
        card->onClickFrame(false);
        card->patInfo = nullptr;
    }
    m_fraemSelected = nullptr;
    m_listLinkExamPatInfo.clear();
}

void TFrameExamBatch::GetLinkExamPatList(qint32 clKey) {
    ClearPatterns();
    TPostResult result;
    m_context.session.api.PostRequest(m_context.session.api.Url(LinkExamApi("getHOLinkExamPatList.json")),
                                      AddIntParam(u"pClKey"_s, clKey, QString()), u"form"_s, result, true);
    if (!result.ret || !result.value().isArray()) {
        return;
    }
    auto adding = std::make_unique<TLinkExamPatInfo>();
    adding->cl_key = clKey;
    adding->pat_name = u"유형 추가 하여 문항배치"_s;
    m_listLinkExamPatInfo.push_back(std::move(adding));
    for (const TJsonRef element : result.value()) {
        if (element.isObject()) {
            std::unique_ptr<TLinkExamPatInfo> pat = ReadLinkExamPatInfo(element);
            pat->cl_key = clKey;
            m_listLinkExamPatInfo.push_back(std::move(pat));
        }
    }
    const int count = static_cast<int>(m_listLinkExamPatInfo.size());
    scrollBoxLinkExamPat->ScrollToTop();
    m_patProgress->ShowProgressTitle(count);
    const QRect area = scrollBoxLinkExamPat->geometry();
    m_patProgress->move(area.center() - QPoint(m_patProgress->width() / 2, m_patProgress->height() / 2));
    m_patLoader->Start(
        count,
        [this](int index) {
            m_patProgress->Step(index);
            PlacePatternCard(index);
        },
        [this] {
            m_patProgress->hide();
            Q_EMIT pageBuilt();
        });
}

TFrameLinkExamPat* TFrameExamBatch::PatternSlot(int slot) {
    // A category may have any number of patterns: the column scrolls on.
    while (static_cast<int>(m_patFrames.size()) <= slot) {
        auto* card = new TFrameLinkExamPat(m_context.icons, scrollBoxLinkExamPat->content());
        card->setObjectName(u"frameLinkExamPat%1"_s.arg(m_patFrames.size()));
        card->orderNo = static_cast<int>(m_patFrames.size());
        card->hide();
        card->acceptsDrop = [this](const QMimeData* data) { return AcceptsExamDrag(data); };
        connect(card, &TFrameLinkExamPat::clicked, this, &TFrameExamBatch::OnClickLinkExamPatFrame);
        connect(card, &TFrameLinkExamPat::menuRequested, this, &TFrameExamBatch::PatternMenu);
        connect(card, &TFrameLinkExamPat::dropped, this, &TFrameExamBatch::onDragDropLinkExamPatFrame);
        m_patFrames.push_back(card);
    }
    return m_patFrames[static_cast<size_t>(slot)];
}

void TFrameExamBatch::PlacePatternCard(int slot) {
    if (slot >= static_cast<int>(m_listLinkExamPatInfo.size())) {
        return;
    }
    TFrameLinkExamPat* card = PatternSlot(slot);
    card->LoadFrame(m_listLinkExamPatInfo[static_cast<size_t>(slot)].get());
    const int left = 5 + (slot % 2) * (TFrameLinkExamPat::kWidth + 5);
    const int top = 5 + (slot / 2) * (TFrameLinkExamPat::kHeight + 5);
    card->move(left, top);
    card->show();
    scrollBoxLinkExamPat->SetContentHeight(top + TFrameLinkExamPat::kHeight + 5);
}

void TFrameExamBatch::OnClickLinkExamPatFrame(TFrameLinkExamPat* card) {
    if (!card->patInfo) {
        return;
    }
    if (card->bClicked) {
        card->onClickFrame(false);
        m_fraemSelected = nullptr;
        return;
    }
    for (TFrameLinkExamPat* other : m_patFrames) {
        if (other != card && other->bClicked) {
            other->onClickFrame(false);
        }
    }
    card->onClickFrame(true);
    m_fraemSelected = card;
}

void TFrameExamBatch::PatternMenu(TFrameLinkExamPat* card, const QPoint& globalPos) {
    if (!card->patInfo) {
        return;
    }
    if (!card->bClicked) {
        OnClickLinkExamPatFrame(card);
    }
    QMenu menu(this);
    menu.setObjectName(u"menuAddLinkExam"_s);
    menu.addAction(u"문항 배치"_s, this, &TFrameExamBatch::menuItemAddLinkExamClick)
        ->setObjectName(u"menuItemAddLinkExam"_s);
    menu.exec(globalPos);
}

// ---- placing ---------------------------------------------------------------------------------

bool TFrameExamBatch::AcceptsExamDrag(const QMimeData* data) const {
    const TMyDragObject* drag = TMyDragObject::From(data);
    return drag && qobject_cast<TFrameExam*>(drag->card()) != nullptr;
}

QJsonArray TFrameExamBatch::CartExams() const { return m_exams->CartKeys(u"exam_key"_s); }

bool TFrameExamBatch::AddLinkExam(TFrameLinkExamPat* card, const QJsonArray& exams) {
    if (!card || !card->patInfo || exams.isEmpty()) {
        return false;
    }
    const qint32 clKey = card->patInfo->cl_key;
    qint32 patKey = card->patInfo->pat_key;
    if (patKey == 0) {
        patKey = m_context.shell.ShowFormSelectedPat();
        if (patKey == 0) {
            return false;
        }
    }
    const TOrderedJson body = TOrderedJson::Object({{u"user_key"_s, m_context.session.user.user_key},
                                                    {u"cl_key"_s, clKey},
                                                    {u"pat_key"_s, patKey},
                                                    {u"exam_array"_s, exams}});
    if (!PostJson(LinkExamApi("addHOLinkExam.json"), body, u"문항을 배치하지 못했습니다."_s)) {
        return false;
    }
    m_exams->EmptyCart();
    AfterPlacement();
    return true;
}

void TFrameExamBatch::AfterPlacement() {
    // The counts of the patterns change and the placed exams leave the list.
    if (m_linkExamClKey > 0) {
        GetLinkExamPatList(m_linkExamClKey);
        if (m_examFolderChosen) {
            GetExamList(m_examFolderKey);
        }
    }
}

void TFrameExamBatch::menuItemAddLinkExamClick() {
    if (m_exams->list().cart().empty()) {
        prompter().Inform(u"카트에 담긴 문항이 없습니다."_s);
        return;
    }
    if (!m_fraemSelected) {
        prompter().Inform(u"배치할 유형을 선택하세요."_s);
        return;
    }
    AddLinkExam(m_fraemSelected, CartExams());
}

void TFrameExamBatch::onDragDropLinkExamPatFrame(TFrameLinkExamPat* card, const QMimeData* data) {
    const TMyDragObject* drag = TMyDragObject::From(data);
    auto* dragged = drag ? qobject_cast<TFrameExam*>(drag->card()) : nullptr;
    if (!dragged) {
        return;
    }
    QJsonArray exams = CartExams();
    if (exams.isEmpty()) {
        if (!dragged->examInfo) {
            return;
        }
        exams.append(QJsonObject{{u"exam_key"_s, dragged->examInfo->exam_key}});
    }
    AddLinkExam(card, exams);
}

// ---- the exam side ---------------------------------------------------------------------------

void TFrameExamBatch::btnExamCategoryClick() {
    if (IsBuildingPage()) {
        return;
    }
    if (m_linkExamClKey <= 0) {
        prompter().Inform(u"문항을 배치할 카테고리를 선택하세요."_s);
        return;
    }
    if (panelCategory->isVisible()) {
        panelCategoryClose();
        return;
    }
    const QPoint below = btnExamCategory->mapTo(this, QPoint(0, btnExamCategory->height() + 20));
    const int left = std::max(0, m_examPager->mapTo(this, QPoint(0, 0)).x() - 50);
    panelCategory->setGeometry(left, below.y(), 340, std::max(200, height() - 180));
    panelCategory->show();
    panelCategory->raise();
}

void TFrameExamBatch::panelCategoryClose() {
    panelCategory->hide();
    setFocus();
}

void TFrameExamBatch::ExamFolderChosen(TCategoryInfo& folder) {
    m_examFolderKey = folder.cl_key;
    m_examFolderChosen = true;
    GetExamList(folder.cl_key);
}

void TFrameExamBatch::GetExamList(qint32 clKey) {
    if (m_linkExamClKey <= 0) {
        return;
    }
    m_exams->Relist(1, [&] {
        const QString params =
            AddIntParam(u"pLinkExamClKey"_s, m_linkExamClKey, AddIntParam(u"pClKey"_s, clKey, QString()));
        return RequestList(ExamApi("getLinkExamExceptExamList.json"), params, [this](const TJsonRef& object, int position) {
            std::unique_ptr<TExamInfo> exam = ReadExamInfo(object);
            exam->order_no = position;
            exam->exam_local = u"exam"_s;
            m_exams->list().Append(std::move(exam));
        });
    });
}

void TFrameExamBatch::RefreshFolder(TCategoryInfo&) {
    if (m_examFolderChosen) {
        GetExamList(m_examFolderKey);
    }
}

void TFrameExamBatch::SearchFor(const QString& key) {
    TPostResult result;
    if (!RequestSearch(ExamApi("searchExam.json"), key, false, u"입력하신 문항번호는 없는 문항입니다."_s, result)) {
        return;
    }
    m_exams->Relist(1, [&] {
        std::unique_ptr<TExamInfo> exam = ReadExamInfo(result.value());
        exam->order_no = 1;
        exam->exam_local = u"exam"_s;
        m_exams->list().Append(std::move(exam));
        return true;
    });
}

void TFrameExamBatch::resizeEvent(QResizeEvent* event) {
    TCardListScreen::resizeEvent(event);
    if (panelCategory && panelCategory->isVisible()) {
        panelCategory->resize(panelCategory->width(), std::max(200, height() - 180));
    }
}

// ---- placement files -------------------------------------------------------------------------

void TFrameExamBatch::btnFileDistributeClick() {
    if (IsBuildingPage()) {
        return;
    }
    const QString path = chooseFile ? chooseFile() : QString();
    if (path.isEmpty()) {
        return;
    }
    QString readError;
    std::optional<QByteArray> bytes =
        ReadPlacementFile(path, m_context.session.settings.maxPlacementFileBytes, &readError);
    if (!bytes) {
        prompter().Inform(readError);
        return;
    }
    TPlacementFileReader reader(*bytes);
    bytes.reset();
    {
        // A long file shows its progress after a second; the window stays
        // closed to other clicks meanwhile.
        const auto scaled = [&reader](qsizetype characters) {
            return static_cast<int>(characters / std::max<qsizetype>(1, reader.characterCount() / 10000 + 1));
        };
        QProgressDialog progress(u"배치 파일을 읽는 중입니다..."_s, QString(), 0,
                                 std::max(1, scaled(reader.characterCount())), this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(1000);
        progress.setCancelButton(nullptr);
        while (reader.Step(500)) {
            progress.setValue(scaled(reader.charactersRead()));
        }
        progress.setValue(progress.maximum());
    }
    const QString fault = reader.ErrorText();
    if (!fault.isEmpty()) {
        prompter().Inform(fault);
        return;
    }
    PlaceRows(reader.rows());
}

void TFrameExamBatch::PlaceRows(const std::vector<TPlacementRow>& rows) {
    // A file larger than the server takes in one request goes in runs that
    // each fit; the server places each run whole or not at all.
    const qint32 userKey = m_context.session.user.user_key;
    const std::vector<TPlacementBatch> batches =
        PlacementBatches(userKey, rows, m_context.session.settings.maxRequestBytes);
    QJsonArray placed;
    size_t done = 0;
    QString refusal;
    for (; done < batches.size(); ++done) {
        const TPlacementBatch& batch = batches[done];
        TPostResult result;
        m_context.session.api.PostRequest(m_context.session.api.Url(LinkExamApi("addLinkExamFiles.json")),
                                          PlacementRequest(userKey, rows, batch.first, batch.count), u"json"_s,
                                          result, true);
        if (!result.ret) {
            if (result.json) {
                const TJsonRef root = result.json->root();
                refusal = PlacementFailureText(JsonText(root, "code"), root["value"].toQJsonValue());
            }
            break;
        }
        for (const QJsonValue& link : result.value().toQJsonValue().toArray()) {
            placed.append(link);
        }
    }
    if (batches.size() > 1) {
        QString report = PlacementBatchReport(batches, done);
        if (!refusal.isEmpty()) {
            report += u"\r\n"_s + refusal;
        }
        prompter().Inform(report);
    } else if (!refusal.isEmpty()) {
        prompter().Inform(refusal);
    }
    if (done > 0) {
        WriteResult(placed);
        AfterPlacement();
    }
}

void TFrameExamBatch::WriteResult(const QJsonArray& placed) {
    const QString folder = ExportFolder();
    if (!QDir().mkpath(folder)) {
        prompter().Fail(u"배치 결과를 저장할 폴더를 만들 수 없습니다.\r\n%1"_s.arg(folder));
        return;
    }
    const QString path = folder + u"/add_linkexam.xlsx"_s;
    QString error;
    if (!ExportToSpreadsheet(path, PlacementResultTitles(), PlacementResultRows(placed), &error)) {
        prompter().Fail(u"배치 결과를 엑셀 파일로 저장하지 못했습니다.\r\n%1"_s.arg(error));
        return;
    }
    if (!openFile || !openFile(path)) {
        prompter().Inform(u"엑셀 프로그램이 설치되어있지 않습니다."_s);
    }
}

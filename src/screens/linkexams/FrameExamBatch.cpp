/*
 * Screen for placing exams under link-exam patterns. A stage row and the link-exam tree choose a
 * category, whose cl_key is kept in m_linkExamClKey; choosing it lists its patterns in a side
 * column and, once an exam folder was chosen in the separate folder panel, relists that folder's
 * exams in the paged card list. Exams reach a pattern by dropping an exam card on a pattern card,
 * through the pattern's menu, or from a placement file posted in batches. Every exam request needs
 * a link-exam category first, and every successful placement relists both the patterns and the
 * exams.
 */
#include "screens/linkexams/FrameExamBatch.h"

#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "net/Params.h"
#include "screens/common/CardListWidgets.h"
#include "screens/common/DragObject.h"
#include "screens/common/LocalContent.h"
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

// Room for two pattern cards side by side: a 5-pixel margin, each card plus a 5-pixel gap, and 20
// more; the column itself is 40 wider still.
constexpr int kPatColumnWidth = 5 + 2 * (TFrameLinkExamPat::kWidth + 5) + 20;

} // namespace

TFrameExamBatch::TFrameExamBatch(TScreenContext& context, QWidget* parent)
    : TCardListScreen(context, parent),
      m_examFolderHost(std::make_unique<TFolderChoiceHost>([this](TCategoryInfo& folder) { ExamFolderChosen(folder); },
                                                           [this] { m_exams->ClearList(); })) {
    setObjectName(u"TFrameExamBatch"_s);

    TListScreenLayout layout;
    TCategoryTreeConfig tree;
    // Before any stage is chosen the family is built with an empty stage.
    tree.family = LinkExamCategoryFamily(u"kovix"_s, QString());
    tree.title = TFolderTitle::Key;
    // The root is no category: a click on it changes nothing.
    tree.rootSelectable = false;
    layout.tree = tree;
    layout.treeFetchedOnLoad = false;
    layout.firstFilterOnOwnRow = true;
    layout.search = TSearchTexts{u"문항찾기"_s, u"문항번호을 입력하세요..."_s, u"문항 검색"_s, u"문항번호를 입력하세요."_s};
    BuildLayout(layout);
    // Folders are not edited here: the tree only chooses the category.
    this->tree()->treeCategory()->setObjectName(u"treeLinkExamCategory"_s);
    this->tree()->treeCategory()->setContextMenuPolicy(Qt::NoContextMenu);
    this->tree()->setTitle(u"링크문항 카테고리"_s);

    // The school stages: the link-exam tree shows the chosen stage's folders.
    AddStageRow([](const QString& stage) { return LinkExamCategoryFamily(u"kovix"_s, stage); },
                [this](const QString& stage) {
                    // A new stage invalidates the chosen category: with the key at 0, exam lists,
                    // the exam-category button and the pattern refresh refuse to work until a
                    // category is picked again.
                    m_strStageId = stage;
                    m_linkExamClKey = 0;
                    ClearPatterns();
                    this->tree()->setTitle(u"링크문항 카테고리"_s);
                });
    AddSideColumn(BuildPatternColumn());

    // The two filter rows returned here are bound to the exam list below.
    const auto [difficulty, answerType] = AddExamFilterRows();

    btnExamCategory = new QPushButton(u"문항 카테고리"_s);
    btnExamCategory->setObjectName(u"btnExamCategory"_s);
    btnExamCategory->setToolTip(u"문항을 가져올 폴더를 고릅니다"_s);
    connect(btnExamCategory, &QPushButton::clicked, this, &TFrameExamBatch::btnExamCategoryClick);
    AddBarWidget(btnExamCategory);

    TCardPagerOptions options{u"scrollBoxExam"_s, u"문제를 가져오는 중입니다..."_s, u"frameBatchExam"_s,
                              QSize(TFrameExam::kWidth, TFrameExam::kHeight), 20};
    // After a filter change the page stays while the list still reaches it.
    options.paging.afterFilter = TPageAfterFilter::KeepWhileExists;
    m_examPager = AddPager(options);
    TCardListPart<TExamInfo, TFrameExam>::TSetup setup;
    // exam_key identifies a card; the cart's keys are read back by that same field when posting.
    setup.keyOf = [](const TExamInfo& exam) { return exam.exam_key; };
    setup.copyOf = CopyExamInfo;
    setup.load = [](TFrameExam& card, TExamInfo& exam, int slot, bool selected) {
        card.LoadFrame(&exam, slot, selected);
    };
    // Exam cards are dragged onto pattern cards; they take no drops.
    setup.wire = [](TFrameExam& card) { card.setAcceptDrops(false); };
    setup.pictureUrl = [this](const TExamInfo& exam) {
        return GetPreviewUrl(m_context.session.settings.serverUrl, exam.exam_key, u"exam"_s, u"card"_s,
                             BaseAnswerType(exam));
    };
    // order_no is the exam's position in the server's reply, set in GetExamList, so cards keep the
    // server's order.
    setup.orderOf = [](const TExamInfo& exam) { return exam.order_no; };
    setup.dragging = true;
    setup.oneAtATimeText = u"한문항씩 이동 가능합니다."_s;
    m_exams = std::make_unique<TCardListPart<TExamInfo, TFrameExam>>(*this, *m_examPager, std::move(setup));
    m_exams->AddFilter(difficulty, ExamDifficultyPanels);
    m_exams->AddFilter(answerType, ExamTypePanels);
    SetMainPart(m_exams.get());

    BuildCategoryPanel();

    // The file picker and the opener are held in members and called through them; an unset
    // chooseFile counts as no file chosen, and an unset openFile is reported like a failed open.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, u"배치 파일"_s, QString(), u"Txt Files(*.txt)"_s);
    };
    openFile = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

TFrameExamBatch::~TFrameExamBatch() {
    m_patView->Stop();
    // The exam tree goes while its host is still there.
    delete panelCategory;
    // The tree belonged to the panel, so both pointers are cleared together.
    panelCategory = nullptr;
    treeExamCategory = nullptr;
}

QWidget* TFrameExamBatch::BuildPatternColumn() {
    m_patView = new TSideColumnView(u"유형"_s, u"scrollBoxLinkExamPat"_s, u"유형 목록을 가져오는 중입니다..."_s, 20, this);
    m_patView->box()->setObjectName(u"groupBoxPat"_s);
    m_patView->setFixedWidth(kPatColumnWidth + 40);
    auto* header = new QHBoxLayout();
    auto* hint = new QLabel(u"문항 카드를 유형 위에 끌어다 놓으세요"_s);
    hint->setObjectName(u"labelPatHint"_s);
    // Files place exams under any pattern of any category.
    btnFileDistribute = new QPushButton(u"배치 파일"_s);
    btnFileDistribute->setObjectName(u"btnFileDistribute"_s);
    btnFileDistribute->setProperty("accent", true);
    connect(btnFileDistribute, &QPushButton::clicked, this, &TFrameExamBatch::btnFileDistributeClick);
    // The refresh does nothing before a category is chosen or while a page is being built.
    auto* imagePatRefresh = NewRefreshButton(u"imagePatRefresh"_s, u"유형 새로고침"_s, m_context.icons, [this] {
        if (m_linkExamClKey > 0 && !IsBuildingPage()) {
            GetLinkExamPatList(m_linkExamClKey);
        }
    });
    header->addWidget(hint, 1);
    header->addWidget(imagePatRefresh);
    header->addWidget(btnFileDistribute);
    m_patView->AddAboveArea(header);

    TSideColumn<TLinkExamPatInfo, TFrameLinkExamPat>::TSetup setup;
    setup.create = [this](QWidget* parent) {
        auto* card = new TFrameLinkExamPat(m_context, pictures(), parent);
        // Only exam cards are placed on patterns.
        card->AcceptDropsFrom([](const QWidget* source) { return qobject_cast<const TFrameExam*>(source) != nullptr; });
        return card;
    };
    setup.load = [](TFrameLinkExamPat& card, TLinkExamPatInfo& pattern, int) { card.LoadFrame(&pattern); };
    setup.wire = [this](TFrameLinkExamPat& card) {
        // The target is one of the cards made by setup.create, which is what the cast to
        // TFrameLinkExamPat relies on.
        connect(&card, &TCardBase::dropped, this, [this](TCardBase* target, QWidget* source, Qt::KeyboardModifiers) {
            onDragDropLinkExamPatFrame(static_cast<TFrameLinkExamPat*>(target), source);
        });
    };
    // Cards are named by index: frameLinkExamPat0, frameLinkExamPat1 and so on.
    setup.nameOf = [](const TLinkExamPatInfo&, int index) { return u"frameLinkExamPat%1"_s.arg(index); };
    setup.cardSize = QSize(TFrameLinkExamPat::kWidth, TFrameLinkExamPat::kHeight);
    setup.menuName = u"menuAddLinkExam"_s;
    setup.menu = [this](QMenu& menu, TLinkExamPatInfo&) {
        menu.addAction(u"문항 배치"_s, this, &TFrameExamBatch::menuItemAddLinkExamClick)
            ->setObjectName(u"menuItemAddLinkExam"_s);
    };
    m_pats = std::make_unique<TSideColumn<TLinkExamPatInfo, TFrameLinkExamPat>>(*m_patView, std::move(setup));
    return m_patView;
}

void TFrameExamBatch::BuildCategoryPanel() {
    TCategoryTreeConfig config;
    config.family = ExamCategoryFamily();
    // The root holds no exams: a click on it changes nothing.
    config.rootSelectable = false;
    // The panel's tree lists exam categories, not link-exam ones; a folder chosen in it reaches
    // ExamFolderChosen through m_examFolderHost.
    panelCategory = new TFolderPanel(u"문항 카테고리"_s, m_context, config, *m_examFolderHost, this);
    treeExamCategory = panelCategory->tree();
    treeExamCategory->setObjectName(u"groupBoxExamCategory"_s);
    treeExamCategory->treeCategory()->setObjectName(u"treeExamCategory"_s);
    treeExamCategory->treeCategory()->setContextMenuPolicy(Qt::NoContextMenu);
}

void TFrameExamBatch::LoadFrame() {
    TCardListScreen::LoadFrame();
    // The tooltip describes the placement file: a title line, then rows of exam_key, cl_key and
    // pat_key.
    btnFileDistribute->setToolTip(u"첫번째줄은 제목\r\nexam_key cl_key pat_key 순서로"_s);
    treeExamCategory->InitCategory();
}

// Placement results are written under the data root, in its export folder.
QString TFrameExamBatch::ExportFolder() const { return m_context.session.layout.GetDataRoot() + u"/export"_s; }

// ---- the link-exam tree ---------------------------------------------------------------

void TFrameExamBatch::ListFolderContent(TCategoryInfo& folder) {
    // Reached through the tree host when a link-exam category is chosen; its cl_key becomes the
    // category every later placement and exam list uses.
    m_linkExamClKey = folder.cl_key;
    GetLinkExamPatList(folder.cl_key);
    // Which exams are not placed yet depends on the category.
    if (m_examFolderChosen) {
        GetExamList(m_examFolderKey);
    }
}

void TFrameExamBatch::ClearContentList() { ClearPatterns(); }

// ---- pattern cards ---------------------------------------------------------------------

void TFrameExamBatch::ClearPatterns() { m_pats->Clear(); }

TFrameLinkExamPat* TFrameExamBatch::selectedPat() const { return m_pats->CardOf(m_pats->current()); }

void TFrameExamBatch::GetLinkExamPatList(qint32 clKey) {
    // A failed post makes the relist return false; a reply that fails the check returns before
    // anything is appended, not even the placeholder.
    m_pats->Relist([&] {
        TPostResult result;
        m_context.session.api.PostRequest(m_context.session.api.Url(LinkExamApi("getHOLinkExamPatList.json")),
                                          AddIntParam(u"pClKey"_s, clKey, QString()), u"form"_s, result, true);
        if (!result.ret) {
            return false;
        }
        TListReading reading(prompter());
        if (!reading.Check(result.value(), {})) {
            return reading.Finish();
        }
        // The first card is always a placeholder with pat_key 0; placing on it makes AddLinkExam
        // ask for a pattern through the shell's dialog.
        auto adding = std::make_unique<TLinkExamPatInfo>();
        adding->cl_key = clKey;
        adding->pat_name = u"유형 추가 하여 문항배치"_s;
        m_pats->Append(std::move(adding));
        reading.Read(result.value(), {}, {"pat_key"}, [&](const TJsonRef& element, int) {
            std::unique_ptr<TLinkExamPatInfo> pat = ReadLinkExamPatInfo(element);
            // Every pattern is stamped with the category it was listed for, since AddLinkExam
            // posts the pattern's own cl_key.
            pat->cl_key = clKey;
            m_pats->Append(std::move(pat));
        });
        return reading.Finish();
    });
}

// ---- placing ---------------------------------------------------------------------------------

QJsonArray TFrameExamBatch::CartExams() const { return m_exams->CartKeys(u"exam_key"_s); }

bool TFrameExamBatch::AddLinkExam(const TLinkExamPatInfo& pattern, const QJsonArray& exams) {
    // No exams means no request and false, which leaves the cart as it was.
    if (exams.isEmpty()) {
        return false;
    }
    const qint32 clKey = pattern.cl_key;
    qint32 patKey = pattern.pat_key;
    // The placeholder pattern asks the user; a dialog closed with Escape returns 0 and cancels.
    // Example: the placeholder of category 12 and a chosen pattern 345 post cl_key 12 and pat_key
    // 345.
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
    // On a failed post the cart keeps its exams, so the same placement can be tried again.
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
    // The menu places only the cart's exams; a cart with nothing in it is refused with a notice.
    if (m_exams->list().cart().empty()) {
        prompter().Inform(u"카트에 담긴 문항이 없습니다."_s);
        return;
    }
    if (!m_pats->current()) {
        prompter().Inform(u"배치할 유형을 선택하세요."_s);
        return;
    }
    AddLinkExam(*m_pats->current(), CartExams());
}

void TFrameExamBatch::onDragDropLinkExamPatFrame(TFrameLinkExamPat* card, QWidget* source) {
    auto* dragged = qobject_cast<TFrameExam*>(source);
    if (!dragged || !card->patInfo) {
        return;
    }
    // The cart wins over the dragged card: with three exams in the cart, dropping a fourth card
    // posts those three and not the dragged one. Only an empty cart posts the dragged exam alone.
    QJsonArray exams = CartExams();
    if (exams.isEmpty()) {
        if (!dragged->examInfo) {
            return;
        }
        exams.append(QJsonObject{{u"exam_key"_s, dragged->examInfo->exam_key}});
    }
    AddLinkExam(*card->patInfo, exams);
}

// ---- the exam side ---------------------------------------------------------------------------

void TFrameExamBatch::btnExamCategoryClick() {
    if (IsBuildingPage()) {
        return;
    }
    // The exam folder panel opens only after a link-exam category is chosen, because the exam list
    // is read relative to it.
    if (m_linkExamClKey <= 0) {
        prompter().Inform(u"문항을 배치할 카테고리를 선택하세요."_s);
        return;
    }
    panelCategory->Toggle(btnExamCategory, m_examPager);
}

void TFrameExamBatch::ExamFolderChosen(TCategoryInfo& folder) {
    // The folder key is remembered so that a later category change or refresh relists the same
    // folder.
    m_examFolderKey = folder.cl_key;
    m_examFolderChosen = true;
    GetExamList(folder.cl_key);
}

void TFrameExamBatch::GetExamList(qint32 clKey) {
    // Without a link-exam category no request is made and the list stays as it is.
    if (m_linkExamClKey <= 0) {
        return;
    }
    m_exams->Relist(1, [&] {
        // Both keys are sent: the exam folder and the link-exam category the list is read against.
        const QString params =
            AddIntParam(u"pLinkExamClKey"_s, m_linkExamClKey, AddIntParam(u"pClKey"_s, clKey, QString()));
        return RequestList(ExamApi("getLinkExamExceptExamList.json"), params, {"exam_key"},
                           [this](const TJsonRef& object, int position) {
                               std::unique_ptr<TExamInfo> exam = ReadExamInfo(object);
                               exam->order_no = position;
                               exam->exam_local = u"exam"_s;
                               m_exams->list().Append(std::move(exam));
                           });
    });
}

void TFrameExamBatch::RefreshFolder(TCategoryInfo&) {
    // The folder argument is not used; the refresh relists the remembered exam folder, and only
    // once one has been chosen.
    if (m_examFolderChosen) {
        GetExamList(m_examFolderKey);
    }
}

void TFrameExamBatch::SearchFor(const QString& key) {
    TPostResult result;
    if (!RequestSearch(ExamApi("searchExam.json"), key, false, u"입력하신 문항번호는 없는 문항입니다."_s, result)) {
        return;
    }
    // The one exam found replaces the list with order_no 1, whatever the link-exam category or the
    // chosen folder.
    m_exams->Relist(1, [&] {
        std::unique_ptr<TExamInfo> exam = ReadExamInfo(result.value());
        exam->order_no = 1;
        exam->exam_local = u"exam"_s;
        m_exams->list().Append(std::move(exam));
        return true;
    });
}

// ---- placement files -------------------------------------------------------------------------

void TFrameExamBatch::btnFileDistributeClick() {
    // Refused while a page is being built; an empty path from the picker means the choice was
    // cancelled.
    if (IsBuildingPage()) {
        return;
    }
    const QString path = chooseFile ? chooseFile() : QString();
    if (path.isEmpty()) {
        return;
    }
    QString readError;
    // Reading stops at maxPlacementFileBytes from the settings; the reader's error text is shown
    // and nothing is placed.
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
            // Scales character counts so the dialog's int range never overflows: for 25000
            // characters the divisor is 25000/10000+1 = 3, the maximum 8333, and 500 characters
            // read show as 166. Below 10000 characters the divisor is 1.
            return static_cast<int>(characters / std::max<qsizetype>(1, reader.characterCount() / 10000 + 1));
        };
        QProgressDialog progress(u"배치 파일을 읽는 중입니다..."_s, QString(), 0,
                                 std::max(1, scaled(reader.characterCount())), this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(1000);
        progress.setCancelButton(nullptr);
        // The file is read in steps of 500 until Step returns false, with the bar updated after
        // each step.
        while (reader.Step(500)) {
            progress.setValue(scaled(reader.charactersRead()));
        }
        // Setting the maximum completes the bar even when the last step fell short of it.
        progress.setValue(progress.maximum());
    }
    // Any fault the reader reports stops everything: no row of the file is placed.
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
    // The rows are split so that each request stays within maxRequestBytes from the settings.
    const std::vector<TPlacementBatch> batches =
        PlacementBatches(userKey, rows, m_context.session.settings.maxRequestBytes);
    QJsonArray placed;
    size_t done = 0;
    QString refusal;
    // The loop stops at the first refused batch, and done counts the accepted ones: with three
    // batches and the second refused, done is 1 and only the first batch's rows were placed.
    for (; done < batches.size(); ++done) {
        const TPlacementBatch& batch = batches[done];
        TPostResult result;
        m_context.session.api.PostRequest(m_context.session.api.Url(LinkExamApi("addLinkExamFiles.json")),
                                          PlacementRequest(userKey, rows, batch.first, batch.count), u"json"_s,
                                          result, true);
        if (!result.ret) {
            // A refusal text exists only when the reply carried JSON; without it a single-batch
            // failure shows no notice here.
            if (result.json) {
                const TJsonRef root = result.json->root();
                refusal = PlacementFailureText(JsonText(root, "code"), root["value"].toQJsonValue());
            }
            break;
        }
        // The links each accepted batch returns are collected for the result spreadsheet.
        for (const QJsonValue& link : result.value().toQJsonValue().toArray()) {
            placed.append(link);
        }
    }
    // With several batches the report always goes out, so the user learns how many batches were
    // placed, followed by the refusal if there was one.
    if (batches.size() > 1) {
        QString report = PlacementBatchReport(batches, done);
        if (!refusal.isEmpty()) {
            report += u"\r\n"_s + refusal;
        }
        prompter().Inform(report);
    } else if (!refusal.isEmpty()) {
        prompter().Inform(refusal);
    }
    // Even when a later batch failed, the earlier batches are placed, so their results are written
    // and the lists relisted.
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
    // Each run writes to the same file name in the export folder.
    const QString path = folder + u"/add_linkexam.xlsx"_s;
    QString error;
    if (!ExportToSpreadsheet(path, PlacementResultTitles(), PlacementResultRows(placed), &error)) {
        prompter().Fail(u"배치 결과를 엑셀 파일로 저장하지 못했습니다.\r\n%1"_s.arg(error));
        return;
    }
    // A missing opener or a failed open is reported as no spreadsheet program installed; the file
    // itself has already been written.
    if (!openFile || !openFile(path)) {
        prompter().Inform(u"엑셀 프로그램이 설치되어있지 않습니다."_s);
    }
}

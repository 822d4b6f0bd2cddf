/*
 * Lists the concepts of the selected folder as cards, from the server for server folders and from
 * description files for the local folder. The constructor sets up the folder tree, the lecture
 * filter row, the create button, the pager, and a TCardListPart whose callbacks key, copy, load,
 * order and check concepts. RefreshList chooses the server request or the local scan by the
 * selected node. The cart accepts a local concept only with a title, written into its file, and
 * "해당 폴더로 신규개념 생성" creates the cart's local concepts in a server folder. Edits go through the
 * shell's editor: a saved local concept stays local, while a server concept is uploaded and its
 * picture fetched again.
 */
#include "screens/concepts/FrameConceptManage.h"

#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "net/Params.h"
#include "screens/common/DragObject.h"
#include "screens/common/FilterRow.h"

#include <QMenu>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The answer the editor returns when it saved the concept.
const QString kConceptSaved = u"CONCEPT_SAVE"_s;
// A move sends server keys: local numbers are none.
const QString kLocalMoveText =
    u"로컬 개념은 폴더로 이동할 수 없습니다. \"해당 폴더로 신규개념 생성\"으로 서버에 먼저 생성하세요."_s;

} // namespace

TFrameConceptManage::TFrameConceptManage(TScreenContext& context, QWidget* parent)
    : TCardListScreen(context, parent), m_local(context.session) {
    setObjectName(u"TFrameConceptManage"_s);
    // The cards' pictures are scaled on the fetcher's threads.
    pictures().SetPrepare(ConceptCardPicture);

    TListScreenLayout layout;
    TCategoryTreeConfig tree;
    tree.family = ExamCategoryFamily();
    tree.localRoot = true;
    tree.editing = TFolderEditing::InPlace;
    tree.editItemText = u"폴더 이름변경"_s;
    tree.title = TFolderTitle::Key;
    tree.movePath = ConceptApi("moveConceptCateg.json");
    tree.moveArrayName = u"conceptArray"_s;
    // The folder the concepts went to becomes the current folder.
    tree.moveSelectsTarget = true;
    layout.tree = tree;
    // F5 reloads the tree's level, over the cards as well.
    layout.f5AlwaysReloadsTree = true;
    BuildLayout(layout);

    auto* lectures = new TFilterPanelRow(u"panelLecture"_s, u"전체"_s, context.icons,
                                         TIconListId::ImgConceptLectureKind, {0, 1, 2}, {3, 4, 5}, bar());
    AddFilterRow(lectures);

    auto* btnCreateConcept = new QPushButton(u"신규개념제작"_s);
    btnCreateConcept->setObjectName(u"btnCreateConcept"_s);
    btnCreateConcept->setProperty("accent", true);
    connect(btnCreateConcept, &QPushButton::clicked, this, &TFrameConceptManage::btnCreateConceptClick);
    AddBarWidget(btnCreateConcept);

    TCardPagerOptions options{u"scrollBoxConcept"_s, u"문제를 가져오는 중입니다..."_s, u"frameConcept"_s,
                              QSize(TFrameConcept::kWidth, TFrameConcept::kHeight), 50};
    options.paging.afterFilter = TPageAfterFilter::KeepWhileExists;
    TCardPager* pager = AddPager(options);
    TCardListPart<TConceptInfo, TFrameConcept>::TSetup setup;
    setup.keyOf = [](const TConceptInfo& concept_) { return concept_.concept_key; };
    setup.copyOf = CopyConceptInfo;
    setup.load = [](TFrameConcept& card, TConceptInfo& concept_, int, bool selected) {
        card.LoadFrame(&concept_, selected);
    };
    setup.wire = [this](TFrameConcept& card) { WireCard(card); };
    setup.pictureUrl = [this](const TConceptInfo& concept_) {
        // A local concept has no address, because its picture comes from its file.
        return concept_.is_local ? QString()
                                 : TFrameConcept::ZoomPictureUrl(m_context.session.settings.serverUrl,
                                                                 concept_.concept_key);
    };
    setup.orderOf = [](const TConceptInfo& concept_) { return concept_.order_no; };
    setup.isLocal = [](const TConceptInfo& concept_) { return concept_.is_local; };
    // Refusal text for a cart that would mix server and local concepts.
    setup.mixedText = u"서버 문제와 로컬 문제를 함께 카트에 담을수 없습니다."_s;
    // Concepts of this computer reach the server only by being created there.
    setup.localMoveText = kLocalMoveText;
    setup.dragging = true;
    setup.oneAtATimeText = u"한개념씩 이동 가능합니다."_s;
    setup.folderOf = [](const TConceptInfo& concept_) { return concept_.cl_key; };
    setup.refuseAdd = [this](const TConceptInfo& concept_, const TOwnedList<TConceptInfo>&) {
        return RefuseAdd(concept_);
    };
    m_concepts = std::make_unique<TCardListPart<TConceptInfo, TFrameConcept>>(*this, *pager, std::move(setup));
    m_concepts->AddFilter(lectures, ConceptLecturePanels);
    SetMainPart(m_concepts.get());
}

TFrameConceptManage::~TFrameConceptManage() = default;

void TFrameConceptManage::WireCard(TFrameConcept& card) {
    connect(&card, &TFrameConcept::editClicked, this, &TFrameConceptManage::onClickEditConcept);
}

// ---- listing ---------------------------------------------------------------------

TConceptInfo& TFrameConceptManage::AddConceptInfo(const TJsonRef& object, int position, bool local) {
    std::unique_ptr<TConceptInfo> concept_ = ReadConceptInfo(object);
    // order_no keeps the listing position, and orderOf reads it back.
    concept_->order_no = position;
    concept_->is_local = local;
    return m_concepts->list().Append(std::move(concept_));
}

bool TFrameConceptManage::GetConceptList(qint32 clKey) {
    return m_concepts->Relist(1, [&] {
        return RequestList(
            ConceptApi("getConceptList.json"), AddIntParam(u"pClKey"_s, clKey, QString()), {"concept_key"},
            [this](const TJsonRef& concept_, int position) { AddConceptInfo(concept_, position, false); });
    });
}

void TFrameConceptManage::RefreshList() {
    // A refresh starts at the top of the list (a listing scrolls there).
    TCategoryNode* node = tree()->selectedNode();
    if (!node || !node->info()) {
        return;
    }
    // A local node scans files, and a server node lists only when its cl_key is positive. Any
    // other node lists nothing.
    if (node->info()->local_category) {
        ListLocalContent();
    } else if (node->info()->cl_key > 0) {
        GetConceptList(node->info()->cl_key);
    }
}

void TFrameConceptManage::ListLocalContent() {
    m_concepts->Relist(1, [this] {
        // Positions start at 1 in scan order. Files that cannot be read are skipped, with the
        // given message.
        int position = 0;
        for (const TLocalContent::TLocalItem& item :
             m_local.ScanLocal(u"local_concept"_s, u"읽을 수 없는 개념 설명 파일을 건너뛰었습니다"_s)) {
            AddConceptInfo(item.doc.root(), ++position, true);
        }
        return true;
    });
}

// ---- the tree's host ---------------------------------------------------------------

void TFrameConceptManage::AddContentMenuItems(QMenu& menu, TCategoryInfo& node) {
    const TCardList<TConceptInfo>& list = m_concepts->list();
    AddMoveItem(menu, node, u"해당 폴더로 개념 이동"_s, !list.cart().empty(),
                [this] { return m_concepts->MoveKeys(u"concept_key"_s); })
        ->setObjectName(u"menuItemMoveConcept"_s);
    // Checking only the first item is enough because the cart cannot mix server and local
    // concepts.
    const bool localCart = !list.cart().empty() && list.cart().items().front()->is_local;
    QAction* create = menu.addAction(u"해당 폴더로 신규개념 생성"_s, this,
                                     [this] { menuItemAddConceptClick(tree()->contextNode()); });
    create->setObjectName(u"menuItemAddConcept"_s);
    // Creation needs a server folder and a cart of local concepts.
    create->setEnabled(node.cl_key > 0 && localCart);
}

QJsonArray TFrameConceptManage::DropKeys(const QMimeData* drop, const TCategoryInfo& target) {
    return m_concepts->DropKeys(drop, target, u"concept_key"_s);
}

// ---- the cart ------------------------------------------------------------------------

QString TFrameConceptManage::RefuseAdd(const TConceptInfo& concept_) {
    // Server concepts are always accepted.
    if (!concept_.is_local) {
        return {};
    }
    // A blank or whitespace-only title is refused, and the card's name box gets focus if the card
    // is loaded.
    if (concept_.concept_name.trimmed().isEmpty()) {
        if (concept_.concept_frame) {
            concept_.concept_frame->FocusName();
        }
        return u"개념강의 제목을 입력하세요."_s;
    }
    QString error;
    // The title is written into the concept's description file before the concept is accepted. A
    // failed write refuses it and reports the key and the error.
    if (!m_local.files().SetConceptName(concept_.concept_key, concept_.concept_name, &error)) {
        return u"%1 개념의 설명 파일에 제목을 적지 못했습니다: %2"_s.arg(concept_.concept_key).arg(error);
    }
    return {};
}

// ---- editing and uploading -------------------------------------------------------------

void TFrameConceptManage::btnCreateConceptClick() { m_context.shell.ExecuteDadedozOzezo(nullptr); }

void TFrameConceptManage::onClickEditConcept(TFrameConcept* card) {
    TConceptInfo* concept_ = card->conceptInfo;
    if (!concept_) {
        return;
    }
    const qint32 key = concept_->concept_key;
    // The key is saved first so that a change to it during editing can be detected.
    const QString answer = m_context.shell.ExecuteDadedozOzezo(concept_);
    // The card may show another record by now.
    if (answer != kConceptSaved || card->conceptInfo != concept_ || concept_->concept_key != key) {
        return;
    }
    if (concept_->is_local) {
        // Nothing goes to the server (the local number names no server
        // concept): the card shows what the editor saved, which stays here
        // until "해당 폴더로 신규개념 생성".
        m_local.TakeSavedLocalConcept(*concept_);
        // The card's slot is reloaded so that it shows the saved files.
        m_concepts->ReloadSlot(card->orderNo);
        return;
    }
    // A failed upload leaves the card as it was.
    if (!m_local.UploadEditedConcept(*concept_)) {
        return;
    }
    // Fetched anew: the card shows what the server has now.
    card->LoadServerConceptImage(true);
}

void TFrameConceptManage::menuItemAddConceptClick(TCategoryNode* target) {
    if (!target || !target->info() || target->info()->cl_key <= 0) {
        return;
    }
    // The cart's local concepts are created in the target folder. The cart is then emptied and the
    // folder is shown.
    m_local.CreateConcepts(m_concepts->list().cart().items(), target->info()->cl_key);
    m_concepts->EmptyCart();
    tree()->ShowFolder(target);
}

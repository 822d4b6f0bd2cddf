/*
 * Runs the exam management screen: a category tree, a key search, difficulty and answer-type
 * filter rows, and a pager of TFrameExam cards held by one TCardListPart. Server exams are listed
 * a page at a time for the selected folder, or singly by key search. Local exams are scanned from
 * disk through m_local. Both kinds go through AddExamInfo, which marks each record's origin. Cards
 * report edits, deletes and context menus by signals wired in WireCard, and the cart of selected
 * exams feeds the twin, same, delete, move and create actions. Most changes end by listing again
 * or by reloading the affected card.
 */
#include "screens/exams/FrameExamManage.h"

#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "model/TextUtils.h"
#include "net/Params.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"
#include "tools/LecturePlayback.h"

#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// This is the editor result that SavedInEditor accepts as a save; any other result is treated as
// cancelled.
const QString kExamSaved = u"EXAM_SAVE"_s;

// Tests exam_local, which AddExamInfo sets together with is_local, so the two agree for listed
// records.
bool IsLocalExam(const TExamInfo& exam) { return exam.exam_local == "local_exam"_L1; }

} // namespace

TFrameExamManage::TFrameExamManage(TScreenContext& context, QWidget* parent)
    : TCardListScreen(context, parent), m_local(context.session) {
    setObjectName(u"TFrameExamManage"_s);

    // The tree allows a local root and folder editing by dialog or by label; the search texts are
    // the prompt and messages of the key search.
    TListScreenLayout layout;
    TCategoryTreeConfig tree;
    tree.family = ExamCategoryFamily();
    tree.localRoot = true;
    tree.editing = TFolderEditing::DialogOrSelectedLabel;
    layout.tree = tree;
    layout.search = TSearchTexts{u"문항찾기"_s, u"문항번호를 입력하세요..."_s, u"문항 검색"_s, u"문항번호를 입력하세요."_s};
    BuildLayout(layout);

    // The two filter rows are attached to the exam list below, each with a function giving the
    // panels an exam counts for.
    const auto [difficulty, answerType] = AddExamFilterRows();

    auto* btnCreateExam = new QPushButton(u"신규문제제작"_s);
    btnCreateExam->setObjectName(u"btnCreateExam"_s);
    btnCreateExam->setProperty("accent", true);
    connect(btnCreateExam, &QPushButton::clicked, this, &TFrameExamManage::btnCreateExamClick);
    AddBarWidget(btnCreateExam);

    TCardPager* pager = AddPager({u"scrollBoxExam"_s, u"문제를 가져오는 중입니다..."_s, u"frameExam"_s,
                                  QSize(TFrameExam::kWidth, TFrameExam::kHeight), 40});
    // The setup tells the generic list how to key, copy, load, wire, order and place exam cards.
    TCardListPart<TExamInfo, TFrameExam>::TSetup setup;
    setup.keyOf = [](const TExamInfo& exam) { return exam.exam_key; };
    setup.copyOf = CopyExamInfo;
    setup.load = [](TFrameExam& card, TExamInfo& exam, int slot, bool selected) {
        card.LoadFrame(&exam, slot, selected);
    };
    setup.wire = [this](TFrameExam& card) { WireCard(card); };
    // Local exams get no address, so no server picture is fetched for them. Server exams get the
    // card preview of their base answer type, the same type LoadFrame picks.
    setup.pictureUrl = [this](const TExamInfo& exam) {
        return exam.is_local ? QString()
                             : GetPreviewUrl(m_context.session.settings.serverUrl, exam.exam_key, u"exam"_s,
                                             u"card"_s, BaseAnswerType(exam));
    };
    setup.orderOf = [](const TExamInfo& exam) { return exam.order_no; };
    setup.isLocal = [](const TExamInfo& exam) { return exam.is_local; };
    setup.mixedText = u"서버 문제와 로컬 문제를 함께 카트에 담을수 없습니다."_s;
    // A local exam's number is no server key: it reaches a server folder only
    // by being created there.
    setup.localMoveText =
        u"로컬 문항은 폴더로 이동할 수 없습니다. \"해당 폴더로 신규문제 생성\"으로 서버에 먼저 생성하세요."_s;
    setup.dragging = true;
    setup.oneAtATimeText = u"한문항씩 이동 가능합니다."_s;
    setup.folderOf = [](const TExamInfo& exam) { return exam.cl_key; };
    m_exams = std::make_unique<TCardListPart<TExamInfo, TFrameExam>>(*this, *pager, std::move(setup));
    m_exams->AddFilter(difficulty, ExamDifficultyPanels);
    m_exams->AddFilter(answerType, ExamTypePanels);
    SetMainPart(m_exams.get());
}

TFrameExamManage::~TFrameExamManage() = default;

void TFrameExamManage::WireCard(TFrameExam& card) {
    connect(&card, &TFrameExam::editClicked, this, &TFrameExamManage::onClickEditExam);
    connect(&card, &TFrameExam::answerTypeMenuRequested, this, &TFrameExamManage::ExamTypeContextPopup);
    connect(&card, &TFrameExam::deleteClicked, this, &TFrameExamManage::onClickDeleteExam);
    connect(&card, &TFrameExam::lectureMenuRequested, this, &TFrameExamManage::LectureContextPopup);
}

// ---- listing ---------------------------------------------------------------------

TExamInfo& TFrameExamManage::AddExamInfo(const TJsonRef& object, int position, bool local) {
    // Records from every source are built here. The list owns each one after Append, and the
    // returned reference points into the list.
    std::unique_ptr<TExamInfo> exam = ReadExamInfo(object);
    exam->order_no = position;
    exam->is_local = local;
    exam->exam_local = local ? u"local_exam"_s : u"exam"_s;
    exam->examtext_local = JsonText(object, "examtext_local");
    // For example, a local description with no difficulty shows and filters as "d2".
    if (local && exam->difficulty.isEmpty()) {
        exam->difficulty = u"d2"_s;
    }
    return m_exams->list().Append(std::move(exam));
}

bool TFrameExamManage::GetExamList(qint32 clKey, int page) {
    // Relist starts the given page and runs the request, which appends each exam in server order
    // with its position.
    return m_exams->Relist(page, [&] {
        return RequestList(
            ExamApi("getExamList.json"), AddIntParam(u"pClKey"_s, clKey, QString()), {"exam_key"},
            [this](const TJsonRef& exam, int position) { AddExamInfo(exam, position, false); });
    });
}

void TFrameExamManage::RefreshFolder(TCategoryInfo& folder) { GetExamList(folder.cl_key, m_exams->list().page()); }

// Positions count from 1 in scan order. The callback returns true even when nothing is found, so
// an empty folder still gives an empty list.
void TFrameExamManage::ListLocalContent() {
    m_exams->Relist(1, [this] {
        int position = 0;
        for (const TLocalContent::TLocalItem& item :
             m_local.ScanLocal(u"local_exam"_s, u"읽을 수 없는 문제 설명 파일을 건너뛰었습니다"_s)) {
            AddExamInfo(item.doc.root(), ++position, true);
        }
        return true;
    });
}

// A failed search leaves the current list as it is.
void TFrameExamManage::SearchFor(const QString& key) {
    TPostResult result;
    if (!RequestSearch(ExamApi("searchExam.json"), key, false, u"입력하신 문항번호는 없는 문항입니다."_s, result)) {
        return;
    }
    // The tree's selection stays; the list holds the one exam found.
    m_exams->Relist(1, [&] {
        AddExamInfo(result.value(), 1, false);
        return true;
    });
}

// ---- the tree's host ---------------------------------------------------------------

void TFrameExamManage::AddContentMenuItems(QMenu& menu, TCategoryInfo& node) {
    const TCardList<TExamInfo>& exams = m_exams->list();
    // The move item is enabled only while the cart has exams. Creating needs a folder whose cl_key
    // is not 0 and a cart of local exams only.
    AddMoveItem(menu, node, u"해당 폴더로 문항 이동"_s, !exams.cart().empty(),
                [this] { return m_exams->MoveKeys(u"exam_key"_s); })
        ->setObjectName(u"menuItemMoveExam"_s);
    QAction* create = menu.addAction(u"해당 폴더로 신규문제 생성"_s, this, [this] {
        menuItemAddExamClick(tree()->contextNode());
    });
    create->setObjectName(u"menuItemCreateExam"_s);
    create->setEnabled(node.cl_key != 0 && !exams.cart().empty() && exams.cartIsLocal());
}

QJsonArray TFrameExamManage::DropKeys(const QMimeData* drop, const TCategoryInfo& target) {
    return m_exams->DropKeys(drop, target, u"exam_key"_s);
}

// ---- the cart ------------------------------------------------------------------------

void TFrameExamManage::AddCartMenuItems(QMenu& menu) {
    menu.addAction(u"쌍둥이 문제로 설정"_s, this, &TFrameExamManage::menuItemAddTwinsClick)
        ->setObjectName(u"menuItemAddTwins"_s);
    menu.addAction(u"동일 문제로 설정"_s, this, &TFrameExamManage::menuItemAddSameClick)
        ->setObjectName(u"menuItemAddSame"_s);
    menu.addAction(u"문제 삭제"_s, this, &TFrameExamManage::menuItemDeleteExamClick)
        ->setObjectName(u"menuItemDeleteExam"_s);
}

// Example: a cart of d2, d2, d3 sends the two d2 keys with a note that only same-difficulty exams
// were set; a cart of d2, d3 sends nothing because fewer than two remain.
void TFrameExamManage::menuItemAddTwinsClick() {
    const TOwnedList<TExamInfo>& cart = m_exams->list().cart().items();
    if (cart.empty()) {
        prompter().Inform(u"쌍둥이 문제로 설정할 문제를 추가하세요."_s);
        return;
    }
    // Twins stand in for one another: only exams of the first one's
    // difficulty are grouped.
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
        prompter().Inform(leftOut ? u"같은 난이도의 문제만 쌍둥이 문제로 설정할수 있습니다."_s
                                  : u"쌍둥이 문제로 설정할 문제를 추가하세요."_s);
        return;
    }
    if (leftOut) {
        prompter().Inform(u"같은 난이도의 문제만 쌍둥이 문제로 설정됩니다."_s);
    }
    // The group key sent is the first cart exam's twins_key.
    PostCartChange(ExamApi("addTwinsExam.json"),
                   TOrderedJson::Object({{u"twins_key"_s, cart.front()->twins_key}, {u"exam_list"_s, list}}),
                   u"쌍둥이 문제로 설정하지 못했습니다."_s);
}

void TFrameExamManage::menuItemAddSameClick() {
    // A cart with fewer than two exams does nothing, and shows no message.
    if (m_exams->list().cart().size() <= 1) {
        return;
    }
    PostCartChange(ExamApi("addSameExam.json"),
                   TOrderedJson::Object({{u"user_key"_s, m_context.session.user.user_key},
                                         {u"exam_list"_s, m_exams->CartKeys(u"exam_key"_s)}}),
                   u"동일 문제로 설정하지 못했습니다."_s);
}

// Local exams are deleted at once by removing their content folders; server exams are collected
// and deleted in one request.
void TFrameExamManage::menuItemDeleteExamClick() {
    QJsonArray server;
    for (const auto& exam : m_exams->list().cart().items()) {
        if (IsLocalExam(*exam)) {
            DeleteFolderTree(m_context.session.layout.GetLocalContentFolder(exam->exam_key, u"exam"_s, u"local_exam"_s),
                             true);
        } else {
            server.append(QJsonObject{{u"exam_key"_s, exam->exam_key}});
        }
    }
    // A cart of local exams only stays as it is.
    if (!server.isEmpty() &&
        PostJson(ExamApi("deleteExam.json"),
                 TOrderedJson::Object({{u"userKey"_s, m_context.session.user.user_key}, {u"examArray"_s, server}}),
                 u"문제를 삭제하지 못했습니다."_s)) {
        m_exams->EmptyCart();
    }
    // The list is refreshed in every case, so removed local exams disappear even when the server
    // part fails.
    imageRefreshClick();
}

// ---- cards ---------------------------------------------------------------------------

void TFrameExamManage::onClickDeleteExam(TFrameExam* card) {
    // Confirmation comes before anything is deleted; a card without a record does nothing.
    if (!card->examInfo || !prompter().AskWarning(u"해당 문제를 삭제하시겠습니까?"_s)) {
        return;
    }
    const TExamInfo& exam = *card->examInfo;
    if (IsLocalExam(exam)) {
        DeleteFolderTree(m_context.session.layout.GetLocalContentFolder(exam.exam_key, u"exam"_s, u"local_exam"_s), true);
    } else {
        // A failed request shows its message through PostJson; the list is refreshed afterwards
        // either way.
        PostJson(ExamApi("deleteExam.json"),
                 TOrderedJson::Object({{u"userKey"_s, m_context.session.user.user_key},
                                       {u"examArray"_s, QJsonArray{QJsonObject{{u"exam_key"_s, exam.exam_key}}}}}),
                 u"문제를 삭제하지 못했습니다."_s);
    }
    imageRefreshClick();
}

// Opens the editor with no record, for a new exam.
void TFrameExamManage::btnCreateExamClick() { m_context.shell.ExecuteVediRuvar(nullptr); }

void TFrameExamManage::LectureContextPopup(TFrameExam* card, TCardImage* icon, const QPoint& pos) {
    if (!card->examInfo) {
        return;
    }
    const int level = card->LectureLevelOf(icon);
    // Indexes 0 to 2 mean the slot holds a lecture. Adding is offered only for an empty slot;
    // viewing, changing and deleting only for a filled one.
    const bool present = icon->imageIndex >= 0 && icon->imageIndex < 3;
    QMenu menu(this);
    menu.setObjectName(u"menuLecture"_s);
    const auto item = [&](const QString& text, const QString& name, bool enabled, auto&& action) {
        QAction* added = menu.addAction(text, this, std::forward<decltype(action)>(action));
        added->setObjectName(name);
        added->setEnabled(enabled);
    };
    // The actions run after exec's nested loop and its dialogs, during which the card may be
    // reloaded. Each one reads card->examInfo again and applies results only if it still points at
    // the same record.
    item(u"신규강의 추가"_s, u"menuItemAddNewLecture"_s, !present, [this, card, level] {
        if (TExamInfo* exam = card->examInfo) {
            const QString result = m_context.shell.ShowFormAddNewLecture(
                exam, u"exam"_s, card->mapToGlobal(card->rect().bottomLeft()), level);
            if (!result.isEmpty() && card->examInfo == exam) {
                card->SetLecture(result, level);
            }
        }
    });
    // Linking an existing lecture to an empty slot or in place of the
    // slot's lecture is the same choice.
    const auto select = [this, card, level] {
        if (TExamInfo* exam = card->examInfo) {
            m_context.shell.ShowFormSelectLecture(exam, u"exam"_s, level);
            if (card->examInfo == exam) {
                card->ShowLectureIcons();
            }
        }
    };
    item(u"기존강의 추가"_s, u"menuItemSelectLecture"_s, !present, select);
    item(u"강의 보기"_s, u"menuItemExecuteLecture"_s, present, [this, card, level] {
        if (TExamInfo* exam = card->examInfo) {
            m_context.shell.GetLectureInfoAfterPlay(exam->base_lecture, exam->exam_key,
                                                    LectureKindCode(u"exam"_s, level), u"exam"_s);
        }
    });
    item(u"다른 강의로 변경"_s, u"menuItemChangeLecture"_s, present, select);
    item(u"강의 삭제"_s, u"menuItemDeleteLecture"_s, present, [this, card, level] { DeleteLectureOf(card, level); });
    menu.exec(pos);
}

void TFrameExamManage::DeleteLectureOf(TFrameExam* card, int level) {
    TExamInfo* exam = card->examInfo;
    if (!exam) {
        return;
    }
    // The slot's lecture as the server knows it, then the link undone.
    TApiClient& api = m_context.session.api;
    // The unlink request takes the lecture's key and level as the server reports them, so the slot
    // is looked up first. A failed or keyless lookup shows the server's refusal or a not-found
    // message.
    const QString code = LectureKindCode(u"exam"_s, level);
    TPostResult found;
    api.PostRequest(api.Url(QString::fromLatin1(kLectureInfoPath)),
                    LectureInfoParams(exam->base_lecture, exam->exam_key, u"exam"_s, code), u"form"_s, found, true);
    const qint32 lectureKey = found.ret ? JsonInt(found.value(), "lecture_key") : 0;
    if (lectureKey <= 0) {
        ShowRefusal(prompter(), found, u"강의를 찾을 수 없습니다."_s);
        return;
    }
    const QString matchedLevel = JsonText(found.value(), "lecture_level");
    QString params = AddIntParam(u"pLectureKey"_s, lectureKey, QString());
    params = AddIntParam(u"pContentKey"_s, exam->exam_key, params);
    // If the lookup gives no level, or gives "-", the slot's kind code is used instead.
    params = AddStrParam(u"pLectureLevel"_s, matchedLevel.isEmpty() || matchedLevel == "-"_L1 ? code : matchedLevel, params);
    if (!PostChange(LectureApi("delMatchLecture.json"), params, u"form"_s, u"강의 연결을 삭제하지 못했습니다."_s)) {
        return;
    }
    // The exam's slots as the server has them now.
    TPostResult again;
    // The exam is fetched again and its three lecture fields copied from the reply, but only if
    // the card still shows this record.
    api.PostRequest(api.Url(ExamApi("searchExam.json")), AddStrParam(u"pExamKey"_s, QString::number(exam->exam_key), {}),
                    u"form"_s, again, true);
    if (again.ret && again.value().isObject() && card->examInfo == exam) {
        exam->base_lecture = JsonInt(again.value(), "base_lecture");
        exam->detail_lecture = JsonInt(again.value(), "detail_lecture");
        exam->hint_lecture = JsonInt(again.value(), "hint_lecture");
        card->ShowLectureIcons();
    }
}

// ---- editing and uploading -------------------------------------------------------------

TExamInfo* TFrameExamManage::SavedInEditor(TFrameExam* card) {
    // Returns the record only when the editor reports a save and the card still shows the same
    // record under the same key. Otherwise it returns nullptr and callers stop.
    TExamInfo* exam = card->examInfo;
    if (!exam) {
        return nullptr;
    }
    const qint32 key = exam->exam_key;
    const QString result = m_context.shell.ExecuteVediRuvar(exam);
    // The card may show another record by now.
    if (result != kExamSaved || card->examInfo != exam || exam->exam_key != key) {
        return nullptr;
    }
    return exam;
}

void TFrameExamManage::onClickEditExam(TFrameExam* card) {
    TExamInfo* exam = SavedInEditor(card);
    if (!exam) {
        return;
    }
    // The key is read before the upload call, and the card's pictures are dropped under it.
    const qint32 key = exam->exam_key;
    if (IsLocalExam(*exam)) {
        // Nothing goes to the server; the card shows what the editor saved.
        m_local.TakeSavedLocalExam(*exam);
        card->RefreshFrame();
        return;
    }
    // Only a successful upload clears the card pictures and reloads the card; a failed one leaves
    // the card as it was.
    if (m_local.UploadEditedExam(*exam)) {
        ForgetCardPictures(key);
        card->RefreshFrame();
    }
}

void TFrameExamManage::ForgetCardPictures(qint32 examKey) {
    // Forget is called for the card address of each kind in kExamAnswerKinds, not only the shown
    // type, since an upload can change the picture of any type.
    for (const QString& type : kExamAnswerKinds) {
        pictures().Forget(
            GetPreviewUrl(m_context.session.settings.serverUrl, examKey, u"exam"_s, u"card"_s, type));
    }
}

void TFrameExamManage::menuItemAddExamClick(TCategoryNode* target) {
    // A folder with a positive key is required. The menu enables the item for any nonzero key, so
    // a negative key stops here.
    if (!target || !target->info() || target->info()->cl_key <= 0) {
        return;
    }
    // After creation the cart is emptied and the target folder is shown, whatever CreateExams did.
    m_local.CreateExams(m_exams->list().cart().items(), target->info()->cl_key);
    m_exams->EmptyCart();
    tree()->ShowFolder(target);
}

// ---- answer types -----------------------------------------------------------------------

void TFrameExamManage::ExamTypeContextPopup(TFrameExam* card, TCardImage* icon, const QPoint& pos) {
    if (!card->examInfo) {
        return;
    }
    // The icon's picture index gives the type the menu acts on. Together with whether the exam is
    // local, it also decides which of the three items are enabled.
    const QString type = ExamTypeOfIndex(icon->imageIndex);
    const TExamTypeMenuState state = ExamTypeMenuState(icon->imageIndex, IsLocalExam(*card->examInfo));
    QMenu menu(this);
    menu.setObjectName(u"menuExamType"_s);
    QAction* add = menu.addAction(u"문제 추가"_s, this, [this, card] { menuItemExamTypeAddClick(card); });
    add->setObjectName(u"menuItemExamTypeAdd"_s);
    add->setEnabled(state.add);
    QAction* remove =
        menu.addAction(u"문제 삭제"_s, this, [this, card, type] { menuItemExamTypeDelClick(card, type); });
    remove->setObjectName(u"menuItemExamTypeDel"_s);
    remove->setEnabled(state.remove);
    QAction* base =
        menu.addAction(u"기본 문제로 설정"_s, this, [this, card, type] { menuItemBaseExamTypeClick(card, type); });
    base->setObjectName(u"menuItemBaseExamType"_s);
    base->setEnabled(state.base);
    menu.exec(pos);
}

// This uses the same save check as editing. A saved server exam is uploaded with its saved answer
// types, and its card pictures are dropped before the reload.
void TFrameExamManage::menuItemExamTypeAddClick(TFrameExam* card) {
    TExamInfo* exam = SavedInEditor(card);
    if (!exam) {
        return;
    }
    if (IsLocalExam(*exam)) {
        m_local.TakeSavedLocalExam(*exam);
        card->RefreshFrame();
        return;
    }
    if (m_local.UploadExamWithSavedTypes(*exam)) {
        ForgetCardPictures(exam->exam_key);
        card->RefreshFrame();
    }
}

// Removing a type and making one the base are done for server exams only. Both compute the new
// options and send them through SendExamType.
void TFrameExamManage::menuItemExamTypeDelClick(TFrameExam* card, const QString& type) {
    if (card->examInfo && !IsLocalExam(*card->examInfo)) {
        SendExamType(card, RemoveExamType(*card->examInfo, type));
    }
}

void TFrameExamManage::menuItemBaseExamTypeClick(TFrameExam* card, const QString& type) {
    if (card->examInfo && !IsLocalExam(*card->examInfo)) {
        SendExamType(card, MakeBaseExamType(*card->examInfo, type));
    }
}

void TFrameExamManage::SendExamType(TFrameExam* card, const TExamTypeChange& change) {
    TExamInfo* exam = card->examInfo;
    const TOrderedJson body = TOrderedJson::Object({{u"exam_key"_s, exam->exam_key},
                                                    {u"obj_option"_s, change.obj_option},
                                                    {u"sbj_option"_s, change.sbj_option},
                                                    {u"des_option"_s, change.des_option},
                                                    {u"del_exam_type"_s, change.del_exam_type}});
    TPostResult result;
    // Posts the whole option set with the type to delete; the record changes only after the server
    // accepts.
    m_context.session.api.PostRequest(m_context.session.api.Url(ExamApi("editExamType.json")), body.ToText(), u"json"_s,
                                      result, true);
    if (!result.ret) {
        // A failed request with no JSON reply shows nothing here. A reply whose message is empty
        // or "-" shows the fixed text instead.
        if (result.json) {
            const QString text = GetFailMsg(u"문항정보 수정중 error 발생"_s, result.json);
            prompter().Inform(text.isEmpty() || text == "-"_L1 ? u"문항정보 수정중 error 발생"_s : text);
        }
        return;
    }
    // del_exam_type is not stored on the record, which keeps only the three options; the refresh
    // then lists the exams again.
    exam->obj_option = change.obj_option;
    exam->sbj_option = change.sbj_option;
    exam->des_option = change.des_option;
    imageRefreshClick();
}

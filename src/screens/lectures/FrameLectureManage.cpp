/*
 * Runs the lecture management screen. The constructor builds a read-only exam-family folder tree,
 * the lecture search, the filter rows, the lecture list part, and a side column of maker cards
 * whose menu requests production. Choosing a folder goes through ListFolderContent: it lists the
 * folder's lectures on page 1 and fetches its makers only when rows came back. The cart kept by
 * the lecture list feeds both deletion and production requests, and it is emptied only after the
 * server accepts the post. A search replaces the list with the single lecture found.
 */
#include "screens/lectures/FrameLectureManage.h"

#include "model/JsonRead.h"
#include "net/Params.h"

#include <QGroupBox>
#include <QMenu>

using namespace Qt::StringLiterals;

TFrameLectureManage::TFrameLectureManage(TScreenContext& context, QWidget* parent) : TCardListScreen(context, parent) {
    setObjectName(u"TFrameLectureManage"_s);

    TListScreenLayout layout;
    TCategoryTreeConfig tree;
    tree.family = ExamCategoryFamily();
    tree.rootNames = {u"강의목록"_s};
    tree.title = TFolderTitle::Key;
    // The lecture screen only reads the folders.
    tree.folderMenu = false;
    layout.tree = tree;
    layout.search = TSearchTexts{u"강의찾기"_s, u"강의코드를 입력하세요..."_s, u"강의 검색"_s, u"강의번호를 입력하세요."_s,
                                 u"pLectureCode"_s};
    // Three filter rows beside the makers' column: the first on a row of its own.
    layout.firstFilterOnOwnRow = true;
    layout.firstRowFilters = 2;
    // F5 reloads the tree's level, over the rows as well.
    layout.f5AlwaysReloadsTree = true;
    BuildLayout(layout);

    TLectureListLook look;
    look.rowNamePrefix = u"frameLectureManage"_s;
    // After a filter change the page stays while the list still reaches it.
    look.paging.afterFilter = TPageAfterFilter::KeepWhileExists;
    // Each row's unhandled second-button captions arrive at onClickAction2. The screen is the
    // connection's context, so the connection ends with the screen.
    look.wire = [this](TFrameLecture& row) {
        connect(&row, &TFrameLecture::secondClicked, this, &TFrameLectureManage::onClickAction2);
    };
    // AddLectureList puts the filter rows and the pager into this screen; the returned part is
    // owned here and becomes the main part.
    m_lectures = AddLectureList(*this, look);
    SetMainPart(m_lectures.get());

    // The makers of the folder's lectures, two cards to a row.
    m_makerView = new TSideColumnView(u"제작자"_s, u"scrollBoxLectureMakeUser"_s, u"제작자 목록을 가져오는 중입니다..."_s,
                                      20, this);
    m_makerView->setObjectName(u"groupBoxLectureMakeUser"_s);
    // One card to a row, so that the rows keep the room their columns need.
    m_makerView->setFixedWidth(TFrameLectureMakeUser::kWidth + 30);
    AddSideColumn(m_makerView, true);
    TSideColumn<TLectureMaker, TFrameLectureMakeUser>::TSetup makers;
    // The column creates cards as it needs them, each with the screen's context and picture
    // fetcher.
    makers.create = [this](QWidget* parent) { return new TFrameLectureMakeUser(m_context, pictures(), parent); };
    makers.load = [](TFrameLectureMakeUser& card, TLectureMaker& maker, int) { card.LoadFrame(&maker); };
    // Cards are named by the maker's key; user_key 42 gives "frameLectureMakeUser42".
    makers.nameOf = [](const TLectureMaker& maker, int) { return u"frameLectureMakeUser%1"_s.arg(maker.user_key); };
    makers.cardSize = QSize(TFrameLectureMakeUser::kWidth, TFrameLectureMakeUser::kHeight);
    makers.gridColumns = 1;
    makers.menuName = u"menuRequestLecture"_s;
    // The action captures the maker by reference, so the record must still be in the column when
    // the item is chosen.
    makers.menu = [this](QMenu& menu, TLectureMaker& maker) {
        menu.addAction(u"제작요청"_s, this, [this, &maker] { menuItemRequestLectureClick(maker); })
            ->setObjectName(u"menuItemRequestLecture"_s);
    };
    m_makers = std::make_unique<TSideColumn<TLectureMaker, TFrameLectureMakeUser>>(*m_makerView, std::move(makers));
}

// m_makers goes with the members, before the QWidget base deletes child widgets such as
// m_makerView.
TFrameLectureManage::~TFrameLectureManage() = default;

// ---- listing -----------------------------------------------------------------------------

void TFrameLectureManage::LoadFrame() {
    TCardListScreen::LoadFrame();
    // After the base load, the column makes kPreparedSlots (10) cards ahead of any listing.
    m_makers->PrepareSlots(TFrameLectureMakeUser::kPreparedSlots);
}

void TFrameLectureManage::ListFolderContent(TCategoryInfo& folder) {
    // The side column shows the makers of the folder's lectures.
    if (GetLectureList(folder.cl_key) && m_lectures->list().count() > 0) {
        // Makers are fetched only after the lecture listing succeeded and left rows. A failed
        // request, or a folder whose lecture_cnt is 0 (ListFolderLectures then clears the list),
        // clears the column.
        GetLectureMakeUserList(folder.cl_key);
    } else {
        m_makers->Clear();
    }
}

bool TFrameLectureManage::GetLectureList(qint32 clKey) {
    // The listing runs inside Relist, which then shows page 1; what Relist returns is this
    // method's result.
    return m_lectures->Relist(1, [&] {
        return ListFolderLectures(*m_lectures, [&](const TListRequest& request) {
            // pStatus goes empty and pClKey carries the folder. Each Add call appends to the
            // string it is given, hence the nesting. Reply objects are keyed by "lecture_key" and
            // numbered from 1 by LectureAdder.
            return RequestList(LectureApi("getLectureList.json"),
                               AddStrParam(u"pStatus"_s, QString(), AddIntParam(u"pClKey"_s, clKey, QString())),
                               {"lecture_key"}, LectureAdder(*m_lectures), request);
        });
    });
}

bool TFrameLectureManage::GetLectureMakeUserList(qint32 clKey) {
    // Same pattern for makers: objects keyed by "user_key", each read maker appended to the
    // column.
    return m_makers->Relist([&] {
        return RequestList(
            LectureApi("getLectureMakeUserList.json"), AddIntParam(u"pClKey"_s, clKey, QString()),
            {"user_key"},
            [this](const TJsonRef& object, int) { m_makers->Append(ReadLectureMaker(object)); });
    });
}

void TFrameLectureManage::SearchFor(const QString& typed) {
    // The typed text is normalized first; if nothing is left, the user is told and no request is
    // sent.
    const QString code = NormalizeLectureCode(typed);
    if (code.isEmpty()) {
        prompter().Inform(u"강의번호를 입력하세요."_s);
        return;
    }
    const QString notFound = u"입력하신 강의코드는 없는 강의입니다."_s;
    TPostResult result;
    // A failed search returns here and leaves the current list untouched.
    if (!RequestSearch(LectureApi("searchLecture.json"), code, false, notFound, result)) {
        return;
    }
    // A reply without a lecture key found nothing either.
    if (JsonInt(result.value(), "lecture_key") <= 0) {
        prompter().Fail(notFound);
        return;
    }
    // The found object becomes the only row; the adder starts counting at 0, so its order_no is 1,
    // and page 1 shows.
    m_lectures->Relist(1, [&] {
        LectureAdder(*m_lectures)(result.value(), 1);
        return true;
    });
}

// ---- deleting ------------------------------------------------------------------------------

void TFrameLectureManage::AddCartMenuItems(QMenu& menu) {
    menu.addAction(u"강의 삭제"_s, this, &TFrameLectureManage::menuItemDeleteLectureClick)
        ->setObjectName(u"menuItemDeleteLecture"_s);
}

bool TFrameLectureManage::DeleteLectureInfo(const QJsonArray& lectures) {
    // Posts {"lecture_array": [...]}; false means the post failed, with the given message for the
    // failure.
    return PostJson(LectureApi("delLecture.json"), TOrderedJson::Object({{u"lecture_array"_s, lectures}}),
                    u"강의를 삭제하지 못했습니다."_s);
}

void TFrameLectureManage::menuItemDeleteLectureClick() {
    // The cart as an array of {"lecture_key": k}; an empty cart informs the user and posts
    // nothing.
    const QJsonArray cart = m_lectures->CartKeys(u"lecture_key"_s);
    if (cart.isEmpty()) {
        prompter().Inform(u"카트에 담긴 강의가 없습니다."_s);
        return;
    }
    if (!DeleteLectureInfo(cart)) {
        return;
    }
    // The cart is emptied only after the server accepted the deletion.
    m_lectures->EmptyCart();
    // The selected folder (the root too) is listed again; without one the
    // rows are only cleared.
    TCategoryNode* node = tree()->selectedNode();
    // Listing the folder again goes through ListFolderContent, so its makers' counts are refreshed
    // too; local categories and no selection fall to the clear.
    if (node && node->info() && !node->info()->local_category) {
        ListFolderContent(*node->info());
    } else {
        m_lectures->ClearList();
    }
}

void TFrameLectureManage::onClickAction2(TFrameLecture* row, const QString& caption) {
    // Only the delete caption on a row that holds a record acts; every other caption is ignored
    // here.
    if (caption != u"강의삭제"_s || !row->lectureInfo) {
        return;
    }
    // The single lecture goes in the same array shape the cart uses.
    if (DeleteLectureInfo(QJsonArray{QJsonObject{{u"lecture_key"_s, row->lectureInfo->lecture_key}}})) {
        // The list stays empty until the next listing.
        m_lectures->ClearList();
    }
}

// ---- production --------------------------------------------------------------------------

void TFrameLectureManage::menuItemRequestLectureClick(TLectureMaker& maker) {
    // The cart is read in the same form as for deletion; an empty cart stops before any post.
    const QJsonArray cart = m_lectures->CartKeys(u"lecture_key"_s);
    if (cart.isEmpty()) {
        prompter().Inform(u"카트에 담긴 강의가 없습니다."_s);
        return;
    }
    // Sends the chosen maker's key, the signed-in user's key as client_user_key, and the cart. On
    // success only the cart is emptied; the list stays as it is.
    if (PostJson(LectureApi("addRequestLecture.json"),
                 TOrderedJson::Object({{u"user_key"_s, maker.user_key},
                                       {u"client_user_key"_s, m_context.session.user.user_key},
                                       {u"lecture_array"_s, cart}}),
                 u"강의 제작을 요청하지 못했습니다."_s)) {
        m_lectures->EmptyCart();
    }
}

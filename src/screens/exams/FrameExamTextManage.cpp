/*
 * Fills one card list part with passages from a folder, from this computer or from a search, and
 * keeps a count label in the bar in step with it. Every listing goes through Relist, which refills
 * the list from page 1 and then rewrites the count. Each fill adds records through
 * AddExamTextInfo, which stamps the position, the local flag and the examtext_local mark that the
 * card reads to choose its picture source. The cart feeds a folder move from the tree menu and a
 * same-passage request.
 */
#include "screens/exams/FrameExamTextManage.h"

#include "model/JsonRead.h"
#include "net/Params.h"

#include <QLabel>
#include <QMenu>

using namespace Qt::StringLiterals;

TFrameExamTextManage::TFrameExamTextManage(TScreenContext& context, QWidget* parent)
    : TCardListScreen(context, parent) {
    setObjectName(u"TFrameExamTextManage"_s);

    TListScreenLayout layout;
    TCategoryTreeConfig tree;
    tree.family = ExamCategoryFamily();
    tree.localRoot = true;
    tree.editing = TFolderEditing::AddByDialog;
    tree.editItemText = u"폴더 이름변경"_s;
    tree.title = TFolderTitle::Key;
    // The folder the passages went to becomes the current folder.
    tree.moveSelectsTarget = true;
    layout.tree = tree;
    layout.search = TSearchTexts{u"지문찾기"_s, u"문항번호를 입력하세요..."_s, u"지문 검색"_s, u"문항번호를 입력하세요."_s};
    layout.f5AlwaysReloadsTree = true;
    BuildLayout(layout);
    m_labelCount = new QLabel(bar());
    m_labelCount->setObjectName(u"labelPassageCount"_s);
    AddFilterRow(m_labelCount);

    // The pager's card size comes from the card class, so the grid matches TFrameExamText's fixed
    // 330 by 295.
    TCardPager* pager = AddPager({u"scrollBoxExamText"_s, u"지문를 가져오는 중입니다..."_s, u"frameExamText"_s,
                                  QSize(TFrameExamText::kWidth, TFrameExamText::kHeight), 20});
    TCardListPart<TExamTextInfo, TFrameExamText>::TSetup setup;
    // Records are told apart by examtext_key, the same key the cart copies keep.
    setup.keyOf = [](const TExamTextInfo& passage) { return passage.examtext_key; };
    // The cart's copies carry the key and where the passage lives.
    setup.copyOf = [](const TExamTextInfo& passage) {
        std::unique_ptr<TExamTextInfo> copy = NewExamTextInfo(passage.examtext_key);
        copy->is_local = passage.is_local;
        return copy;
    };
    // A local passage's number is no server key: it goes into no folder.
    setup.localMoveText = u"로컬 지문은 폴더로 이동할 수 없습니다."_s;
    setup.localForMove = [](const TExamTextInfo& passage) { return passage.is_local; };
    setup.load = [](TFrameExamText& card, TExamTextInfo& passage, int, bool selected) {
        card.LoadFrame(&passage, selected);
    };
    // A local passage has no server address, so an empty string is returned for it.
    setup.pictureUrl = [this](const TExamTextInfo& passage) {
        return passage.is_local ? QString()
                                : TFrameExamText::WebPictureUrl(m_context.session.settings.serverUrl,
                                                                passage.examtext_key);
    };
    // Cards follow the position stamped in AddExamTextInfo.
    setup.orderOf = [](const TExamTextInfo& passage) { return passage.order_no; };
    setup.shiftRanges = false;
    m_passages = std::make_unique<TCardListPart<TExamTextInfo, TFrameExamText>>(*this, *pager, std::move(setup));
    SetMainPart(m_passages.get());
}

TFrameExamTextManage::~TFrameExamTextManage() = default;

// ---- listing ---------------------------------------------------------------------

TExamTextInfo& TFrameExamTextManage::AddExamTextInfo(const TJsonRef& object, int position, bool local) {
    // The position comes from the reader or the folder scan, so cards keep the order in which the
    // records arrived. The local flag and the examtext_local mark are set together, so the card's
    // picture source and the cart's move check agree.
    std::unique_ptr<TExamTextInfo> passage = ReadExamTextInfo(object);
    passage->order_no = position;
    passage->is_local = local;
    passage->examtext_local = local ? u"local_examtext"_s : u"examtext"_s;
    return m_passages->list().Append(std::move(passage));
}

bool TFrameExamTextManage::Relist(const std::function<bool()>& fill) {
    const bool ok = m_passages->Relist(1, fill);
    // The count is read after the fill whether or not it succeeded, so it shows how many records
    // were actually taken.
    m_labelCount->setText(u"지문 %1개"_s.arg(m_passages->list().count()));
    return ok;
}

bool TFrameExamTextManage::GetExamTextList(qint32 clKey) {
    return Relist([&] {
        // Each passage in the reply is added as a server passage at the position the reader hands
        // over.
        return RequestList(
            ExamTextApi("getExamtextList.json"), AddIntParam(u"pClKey"_s, clKey, QString()), {"examtext_key"},
            [this](const TJsonRef& passage, int position) { AddExamTextInfo(passage, position, false); });
    });
}

void TFrameExamTextManage::GetLocalExamTextList() {
    // Every "etk-<key>" folder whose "<key>.dat" describes the passage, in
    // the natural order of the keys.
    int position = 0;
    for (const TLocalContent::TLocalFolderItem& item : TLocalContent(m_context.session)
             .ScanLocalFolders(u"local_examtext"_s, u"etk-"_s, u"설명 파일을 읽을 수 없는 지문을 건너뛰었습니다"_s)) {
        // Positions start at 1. The scanned item's key is written after the record is added, so it
        // overrides any key read from the description file.
        AddExamTextInfo(item.doc.root(), ++position, true).examtext_key = item.key;
    }
}

void TFrameExamTextManage::ListLocalContent() {
    // The local fill always reports success. When no folders are found, the list is empty and the
    // count reads 0.
    Relist([this] {
        GetLocalExamTextList();
        return true;
    });
}

void TFrameExamTextManage::SearchFor(const QString& key) {
    TPostResult result;
    // When RequestSearch reports false, the current cards and count stay as they were.
    if (!RequestSearch(ExamTextApi("searchExamText.json"), key, true, u"입력하신 지문번호는 없는 번호입니다."_s, result)) {
        return;
    }
    Relist([&] {
        TListReading reading(prompter());
        reading.Read(result.value(), {}, {"examtext_key"}, [this](const TJsonRef& passage, int position) {
            AddExamTextInfo(passage, position, false);
        });
        // The reading's Finish result becomes the result of the whole fill.
        return reading.Finish();
    });
}

// ---- the tree's host ---------------------------------------------------------------

void TFrameExamTextManage::AddContentMenuItems(QMenu& menu, TCategoryInfo& node) {
    // The move item is enabled only while the cart holds at least one passage.
    AddMoveItem(menu, node, u"해당 폴더로 문항 이동"_s, !m_passages->list().cart().empty(),
                [this] { return m_passages->MoveKeys(u"exam_key"_s); })
        ->setObjectName(u"menuItemMoveExam"_s);
    // Passages are made with their exams; this item has no action here.
    menu.addAction(u"해당 폴더로 신규문제 생성"_s)->setEnabled(false);
}

// ---- the cart ------------------------------------------------------------------------

void TFrameExamTextManage::AddCartMenuItems(QMenu& menu) {
    menu.addAction(u"동일지문으로 설정"_s, this, &TFrameExamTextManage::menuItemSameTextClick)
        ->setObjectName(u"menuItemSameText"_s);
}

void TFrameExamTextManage::menuItemSameTextClick() {
    // Declaring passages the same needs at least two. With zero or one in the cart, nothing is
    // sent and no message is shown.
    if (m_passages->list().cart().size() <= 1) {
        return;
    }
    PostCartChange(ExamTextApi("addSameExamText.json"),
                   TOrderedJson::Object({{u"user_key"_s, m_context.session.user.user_key},
                                         {u"examtext_list"_s, m_passages->CartKeys(u"examtext_key"_s)}}),
                   u"동일지문으로 설정하지 못했습니다."_s);
}

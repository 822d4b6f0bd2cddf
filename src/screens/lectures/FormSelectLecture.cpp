/*
 * Lists a folder's active lectures to pick from and links a picked lecture to one lecture slot of
 * an exam or a concept. TLectureChoiceList shows the exam folder tree and the rows, and reports a
 * left press on a row's select mark through its picked callback. TFormSelectLecture holds the item
 * (a pointer it does not own), the content type and the level from LoadForm. It lists the item's
 * folder, and on each pick calls MatchLecture. MatchLecture posts the link to the server and, if
 * it is accepted, writes the lecture key into the item's matching field.
 */
#include "screens/lectures/FormSelectLecture.h"

#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "net/Params.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/lectures/LectureList.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Uses the exam category family's tree, with no folder menu and no cart.
TLectureChoiceList::TLectureChoiceList(TScreenContext& context, QWidget* parent) : TCardListScreen(context, parent) {
    setObjectName(u"TLectureChoiceList"_s);
    TListScreenLayout layout;
    TCategoryTreeConfig tree;
    tree.family = ExamCategoryFamily();
    tree.folderMenu = false;
    tree.title = TFolderTitle::Key;
    tree.wheelStep = 10;
    layout.tree = tree;
    layout.cart = false;
    BuildLayout(layout);

    // The numbers of the folder's lectures; the panels choose nothing.
    TLectureListLook look;
    look.type = TLectureFrameType::Select;
    look.rowNamePrefix = u"frameLectureManage"_s;
    look.wheelStep = 20;
    look.countsOnly = true;
    look.cart = false;
    // A press links the lecture at once; nothing goes into a cart.
    look.selectToolTip = u"이 강의로 연결"_s;
    // Only a left press is reported, and only when a picked callback is set.
    look.selectAction = [this](TLectureInfo& lecture, Qt::MouseButton button) {
        if (button == Qt::LeftButton && picked) {
            picked(lecture);
        }
    };
    m_lectures = AddLectureList(*this, look);
    SetMainPart(m_lectures.get());
}

TLectureChoiceList::~TLectureChoiceList() = default;

// Starts again from page 1. Active lectures of the folder are requested by folder key and status,
// and rows are keyed by "lecture_key". Returns what Relist reports.
bool TLectureChoiceList::GetLectureList(qint32 clKey) {
    return m_lectures->Relist(1, [&] {
        return ListFolderLectures(*m_lectures, [&](const TListRequest& request) {
            return RequestList(LectureApi("getLectureList.json"),
                               AddStrParam(u"pStatus"_s, u"active"_s, AddIntParam(u"pClKey"_s, clKey, QString())),
                               {"lecture_key"}, LectureAdder(*m_lectures), request);
        });
    });
}

// m_item starts as a null exam pointer, so a pick before LoadForm finds key 0 and links nothing.
TFormSelectLecture::TFormSelectLecture(TScreenContext& context, QWidget* parent)
    : TFramedDialog(u"TFormSelectLecture"_s, u"강의 선택"_s, u"선택 표시를 누르면 바로 연결됩니다 · Esc 닫기"_s, parent),
      m_context(context), m_item(static_cast<TExamInfo*>(nullptr)) {
    resize(1280, 720);
    m_list = new TLectureChoiceList(context, this);
    // A pick's result is not checked here; the dialog stays open whether the link succeeded or
    // not.
    m_list->picked = [this](TLectureInfo& lecture) { MatchLecture(lecture); };
    body()->addWidget(m_list, 1);
}

void TFormSelectLecture::LoadForm(TLectureOwner item, const QString& contentType, int lectureLevel) {
    m_item = item;
    m_contentType = contentType;
    m_level = lectureLevel;
    m_list->LoadFrame();
    qint32 folder = 0;
    if (const auto* exam = std::get_if<TExamInfo*>(&item); exam && *exam) {
        folder = (*exam)->cl_key;
    } else if (const auto* concept_ = std::get_if<TConceptInfo*>(&item); concept_ && *concept_) {
        folder = (*concept_)->cl_key;
    }
    // A null item, or a folder key of 0 or less, leaves the loaded frame without a list request.
    if (folder > 0) {
        m_list->GetLectureList(folder);
    }
}

// The key is exam_key for an exam and concept_key for a concept; a null item gives 0, and no
// request is sent.
bool TFormSelectLecture::MatchLecture(const TLectureInfo& lecture) {
    TExamInfo* const* exam = std::get_if<TExamInfo*>(&m_item);
    TConceptInfo* const* concept_ = std::get_if<TConceptInfo*>(&m_item);
    const qint32 key = exam && *exam ? (*exam)->exam_key : (concept_ && *concept_ ? (*concept_)->concept_key : 0);
    if (key <= 0) {
        return false;
    }
    // The server names the item's key "concept_key", whatever the item is.
    const TOrderedJson body = TOrderedJson::Object({{u"concept_key"_s, key},
                                                    {u"lecture_level"_s, LectureKindCode(m_contentType, m_level)},
                                                    {u"content_type"_s, m_contentType},
                                                    {u"lecture_key"_s, lecture.lecture_key},
                                                    {u"block_order"_s, m_level}});
    TPostResult result;
    m_context.session.api.PostRequest(m_context.session.api.Url(LectureApi("addMatchLecture.json")), body.ToText(),
                                      u"json"_s, result, true);
    // A refusal is shown to the user, and the item is left unchanged.
    if (!result.ret) {
        ShowRefusal(m_context.session.prompter, result, u"강의를 연결하지 못했습니다."_s);
        return false;
    }
    // The third level fills hint_lecture for an exam but summary_lecture for a concept. Any other
    // level changes no field, although the server was still sent the link.
    if (exam && *exam) {
        if (m_level == kLectureLevelBase) {
            (*exam)->base_lecture = lecture.lecture_key;
        } else if (m_level == kLectureLevelDetail) {
            (*exam)->detail_lecture = lecture.lecture_key;
        } else if (m_level == kLectureLevelThird) {
            (*exam)->hint_lecture = lecture.lecture_key;
        }
    } else if (concept_ && *concept_) {
        if (m_level == kLectureLevelBase) {
            (*concept_)->base_lecture = lecture.lecture_key;
        } else if (m_level == kLectureLevelDetail) {
            (*concept_)->detail_lecture = lecture.lecture_key;
        } else if (m_level == kLectureLevelThird) {
            (*concept_)->summary_lecture = lecture.lecture_key;
        }
    }
    return true;
}

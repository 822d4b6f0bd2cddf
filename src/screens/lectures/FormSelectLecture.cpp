#include "screens/lectures/FormSelectLecture.h"

#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "net/Params.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/lectures/FrameLectureManage.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString LectureApi(const char* name) { return QString::fromLatin1(kLectureApi) + QString::fromLatin1(name); }

std::vector<int> Greyed(const std::vector<int>& normal, int offset) {
    std::vector<int> greyed;
    for (const int icon : normal) {
        greyed.push_back(icon + offset);
    }
    return greyed;
}

} // namespace

TLectureChoiceList::TLectureChoiceList(TScreenContext& context, QWidget* parent) : TCardListScreen(context, parent) {
    setObjectName(u"TLectureChoiceList"_s);
    TListScreenLayout layout;
    TCategoryTreeConfig tree;
    tree.family = ExamCategoryFamily();
    tree.folderMenu = false;
    tree.title = TFolderTitle::Key;
    layout.tree = tree;
    layout.cart = false;
    BuildLayout(layout);

    // The numbers of the folder's lectures; the panels choose nothing.
    const TIconLists& icons = context.icons;
    auto* contentType = new TFilterPanelRow(u"panelContentType"_s, u"전체"_s, icons, TIconListId::ImgContentTypeButton,
                                            {0, 1}, {2, 3}, bar());
    auto* lectureType = new TFilterPanelRow(u"panelLectureType"_s, u"전체"_s, icons, TIconListId::ImgLectureTypeButton,
                                            {0, 1, 2}, {3, 4, 5}, bar());
    auto* status = new TFilterPanelRow(u"panelLectureStatus"_s, u"전체"_s, icons, TIconListId::ImgLectureStatusButton,
                                       LectureStatusPanelIcons(), Greyed(LectureStatusPanelIcons(), kGreyedStatusOffset),
                                       bar());
    for (TFilterPanelRow* row : {contentType, lectureType, status}) {
        row->SetCountsOnly(true);
        AddFilterRow(row);
    }

    TCardPagerOptions options{u"scrollBoxLecture"_s, u"문제를 가져오는 중입니다..."_s, u"frameLectureManage"_s,
                              QSize(800, TFrameLecture::kHeight), 20};
    options.columns = LectureColumns(TLectureFrameType::Select);
    options.titlePrefix = u"labelLectureTitle"_s;
    TCardPager* pager = AddPager(options);
    TCardListPart<TLectureInfo, TFrameLecture>::TSetup setup;
    setup.keyOf = [](const TLectureInfo& lecture) { return lecture.lecture_key; };
    setup.copyOf = CopyLectureInfo;
    setup.create = [this, columns = options.columns](QWidget* parent) {
        return new TFrameLecture(m_context, pictures(), TLectureFrameType::Select, columns, parent);
    };
    setup.load = [](TFrameLecture& row, TLectureInfo& lecture, int slot, bool) { row.LoadFrame(&lecture, false, slot); };
    setup.nameBySlot = true;
    setup.selectAction = [this](TLectureInfo& lecture, Qt::MouseButton button) {
        if (button == Qt::LeftButton && picked) {
            picked(lecture);
        }
    };
    m_lectures = std::make_unique<TCardListPart<TLectureInfo, TFrameLecture>>(*this, *pager, std::move(setup));
    m_lectures->AddFilter(contentType, LectureContentTypePanels);
    m_lectures->AddFilter(lectureType, LectureKindPanels);
    m_lectures->AddFilter(status, LectureStatusPanels);
    SetMainPart(m_lectures.get());
}

TLectureChoiceList::~TLectureChoiceList() = default;

bool TLectureChoiceList::GetLectureList(qint32 clKey) {
    return m_lectures->Relist(1, [&] {
        int position = 0;
        return RequestList(
            LectureApi("getLectureList.json"),
            AddStrParam(u"pStatus"_s, u"active"_s, AddIntParam(u"pClKey"_s, clKey, QString())),
            [&](const TJsonRef& object, int) {
                if (std::unique_ptr<TLectureInfo> lecture = ReadLectureInfo(object)) {
                    lecture->order_no = ++position;
                    m_lectures->list().Append(std::move(lecture));
                }
            },
            {u"form"_s, "lectureArray"});
    });
}

TFormSelectLecture::TFormSelectLecture(TScreenContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_context(context),
      m_item(static_cast<TExamInfo*>(nullptr)) {
    setObjectName(u"TFormSelectLecture"_s);
    setWindowTitle(u"강의 선택"_s);
    setModal(true);
    resize(1280, 720);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(0);
    auto* title = new TDialogTitleBar(windowTitle(), u"선택 표시를 누르면 바로 연결됩니다 · Esc 닫기"_s, this);
    title->setFixedHeight(TDialogTitleBar::kHeight);
    connect(title, &TDialogTitleBar::closeClicked, this, &QDialog::reject);
    root->addWidget(title);
    m_list = new TLectureChoiceList(context, this);
    m_list->picked = [this](TLectureInfo& lecture) { MatchLecture(lecture); };
    root->addWidget(m_list, 1);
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
    if (folder > 0) {
        m_list->GetLectureList(folder);
    }
}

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
    if (!result.ret) {
        ShowRefusal(m_context.session.prompter, result, u"강의를 연결하지 못했습니다."_s);
        return false;
    }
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

void TFormSelectLecture::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormSelectLecture::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(QColor(150, 150, 150), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

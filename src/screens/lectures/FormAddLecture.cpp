/*
 * A dialog that adds one lecture to an exam or a concept. LoadForm binds the owner, its content
 * type and its lecture level. The kind buttons choose ryx, mp4 or image, and the add button
 * uploads one file together with the lecture's description. For mp4 and image the file is the one
 * the user picked; for ryx, LectureFile fetches the content's page picture and builds a package
 * from it, which is deleted once the upload succeeds. On success the reply's JSON object is kept
 * in m_strRetValue and the dialog is accepted; every failure shows a message and leaves the dialog
 * open.
 */
#include "screens/lectures/FormAddLecture.h"

#include "model/DisplayText.h"
#include "model/OrderedJson.h"
#include "net/LectureBackground.h"
#include "net/dialogs/TransferDialogs.h"
#include "screens/common/CardBase.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/lectures/LectureList.h"
#include "store/FileUtils.h"
#include "store/LecturePackage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The kind pictures in their order on the dialog, with their hints.
struct TKind {
    const char* hint;
    TLectureType type;
    int icon;  // place in the lecture type button list
};
// The array order is the order of the buttons. icon is the kind's own picture, so ryx, shown
// first, uses picture 1.
constexpr std::array<TKind, 3> kKinds = {{{"ryx", TLectureType::alRYX, 1},
                                         {"mp4", TLectureType::alMP4, 0},
                                         {"image", TLectureType::alImage, 2}}};
// An unchosen kind shows the picture this many places after its own. An unchosen mp4, for example,
// uses picture 0 + 3 = 3.
constexpr int kGreyedKindOffset = 3;

// Returns the key of the exam or concept the variant holds. A null pointer of either type gives 0.
qint32 KeyOf(const TLectureOwner& item) {
    if (const auto* exam = std::get_if<TExamInfo*>(&item)) {
        return *exam ? (*exam)->exam_key : 0;
    }
    const auto* concept_ = std::get_if<TConceptInfo*>(&item);
    return concept_ && *concept_ ? (*concept_)->concept_key : 0;
}

} // namespace

// Concept content gets the c- prefix and anything else gets e-. An mp4 lecture of an exam becomes
// e-mp4, and an image lecture of a concept becomes c-img. A kind outside the three values gives an
// empty string.
QString LectureTypeCode(const QString& contentType, TLectureType type) {
    const QString prefix = contentType == "concept"_L1 ? u"c-"_s : u"e-"_s;
    switch (type) {
    case TLectureType::alMP4:
        return prefix + u"mp4"_s;
    case TLectureType::alRYX:
        return prefix + u"ryx"_s;
    case TLectureType::alImage:
        return prefix + u"img"_s;
    }
    return {};
}

TFormAddLecture::TFormAddLecture(TSession& session, const TIconLists& icons, QWidget* parent)
    : TFramedDialog(u"TFormAddLecture"_s, u"강의추가"_s, u"Esc 취소"_s, parent), m_session(session), m_icons(icons),
      m_item(static_cast<TExamInfo*>(nullptr)) {
    QVBoxLayout* root = body();

    auto* grid = new QGridLayout();
    grid->setContentsMargins(18, 14, 18, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    root->addLayout(grid);

    imageContentType = new QLabel(this);
    imageContentType->setObjectName(u"imageContentType"_s);
    imageLectureLevel = new QLabel(this);
    imageLectureLevel->setObjectName(u"imageLectureLevel"_s);
    editContentName = new QLineEdit(this);
    editContentName->setObjectName(u"editContentName"_s);
    editContentName->setReadOnly(true);
    editContentName->setMinimumWidth(320);
    auto* content = new QHBoxLayout();
    content->setSpacing(8);
    content->addWidget(imageContentType);
    content->addWidget(imageLectureLevel);
    content->addWidget(editContentName, 1);
    auto* labelContent = new QLabel(u"컨텐츠"_s, this);
    labelContent->setProperty("hint", true);
    grid->addWidget(labelContent, 0, 0);
    grid->addLayout(content, 0, 1, 1, 2);

    auto* labelKind = new QLabel(u"강의종류"_s, this);
    labelKind->setProperty("hint", true);
    auto* kinds = new QHBoxLayout();
    kinds->setSpacing(10);
    for (size_t i = 0; i < kKinds.size(); ++i) {
        auto* image = new TCardImage(this);
        image->setObjectName(u"imageLectureType_"_s + QLatin1String(kKinds[i].hint));
        image->setToolTip(QLatin1String(kKinds[i].hint));
        image->setCursor(Qt::PointingHandCursor);
        const QString hint = QLatin1String(kKinds[i].hint);
        // The hint is captured by value for each button, so a click selects its own kind through
        // the same SetLectureType call used on load.
        connect(image, &TCardImage::clicked, this, [this, hint](Qt::MouseButton button, Qt::KeyboardModifiers) {
            if (button == Qt::LeftButton) {
                SetLectureType(hint);
            }
        });
        kinds->addWidget(image);
        m_kinds[i] = image;
    }
    kinds->addStretch(1);
    grid->addWidget(labelKind, 1, 0);
    grid->addLayout(kinds, 1, 1, 1, 2);

    labelFilePath = new QLabel(u"파일경로"_s, this);
    labelFilePath->setObjectName(u"labelFilePath"_s);
    labelFilePath->setProperty("hint", true);
    editFilePath = new QLineEdit(this);
    editFilePath->setObjectName(u"editFilePath"_s);
    btnFileFind = new QPushButton(u"파일 찾기"_s, this);
    btnFileFind->setObjectName(u"btnFileFind"_s);
    connect(btnFileFind, &QPushButton::clicked, this, &TFormAddLecture::btnFileFindClick);
    grid->addWidget(labelFilePath, 2, 0);
    grid->addWidget(editFilePath, 2, 1);
    grid->addWidget(btnFileFind, 2, 2);

    btnAddLecture = new QPushButton(u"강의 추가"_s, this);
    btnAddLecture->setObjectName(u"btnAddLecture"_s);
    btnAddLecture->setProperty("accent", true);
    btnAddLecture->setDefault(true);
    connect(btnAddLecture, &QPushButton::clicked, this, &TFormAddLecture::btnAddLectureClick);
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(18, 0, 18, 14);
    buttons->addStretch(1);
    buttons->addWidget(btnAddLecture);
    root->addLayout(buttons);

    // Files are chosen through a replaceable function. btnFileFindClick treats an unset function
    // like a cancelled choice.
    chooseFile = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(this, u"강의 파일 선택"_s, QString(), filter);
    };
    // ryx is the starting kind, which also disables the file row.
    SetLectureType(u"ryx"_s);
    adjustSize();
}

void TFormAddLecture::LoadForm(TLectureOwner item, const QString& contentType, int lectureLevel) {
    m_item = item;
    m_strContentType = contentType;
    m_intLectureLevel = lectureLevel;
    // Each load resets the kind to ryx, but the file path field keeps whatever text it held.
    SetLectureType(u"ryx"_s);
    // The same level index picks the level picture from either the exam list or the concept list,
    // depending on the owner.
    const int levelIndex = LectureLevelIndex(lectureLevel);
    // A null owner of either type leaves the pictures and the name as they were.
    if (const auto* exam = std::get_if<TExamInfo*>(&item); exam && *exam) {
        imageContentType->setPixmap(m_icons.icon(TIconListId::ImgContentType, 1));
        editContentName->setText(DisplayLine((*exam)->exam_name));
        imageLectureLevel->setPixmap(m_icons.icon(TIconListId::ImgExamLectureKind, levelIndex));
    } else if (const auto* concept_ = std::get_if<TConceptInfo*>(&item); concept_ && *concept_) {
        imageContentType->setPixmap(m_icons.icon(TIconListId::ImgContentType, 0));
        editContentName->setText(DisplayLine((*concept_)->concept_name));
        imageLectureLevel->setPixmap(m_icons.icon(TIconListId::ImgConceptLectureKind, levelIndex));
    }
    editContentName->setCursorPosition(0);
}

void TFormAddLecture::SetLectureType(const QString& kind) {
    for (size_t i = 0; i < kKinds.size(); ++i) {
        const bool chosen = kind == QLatin1String(kKinds[i].hint);
        if (chosen) {
            m_pLectureType = kKinds[i].type;
        }
        // All three buttons are repainted on each call. A hint that matches no kind greys all of
        // them and keeps the previous lecture type.
        m_kinds[i]->setPixmap(m_icons.icon(TIconListId::ImgLectureTypeButton,
                                           chosen ? kKinds[i].icon : kKinds[i].icon + kGreyedKindOffset));
    }
    // A recorded lecture is made from the content's page; the others from a file.
    const bool withFile = m_pLectureType != TLectureType::alRYX;
    labelFilePath->setEnabled(withFile);
    editFilePath->setEnabled(withFile);
    btnFileFind->setEnabled(withFile);
}

void TFormAddLecture::SetFilePath(const QString& path) { editFilePath->setText(path); }

void TFormAddLecture::btnFileFindClick() {
    // Any kind other than mp4 gets the png filter. Because the button is disabled for ryx, this
    // means the image kind.
    const QString filter =
        m_pLectureType == TLectureType::alMP4 ? u"Media files(*.mp4)"_s : u"Image files(*.png)"_s;
    const QString path = chooseFile ? chooseFile(filter) : QString();
    if (!path.isEmpty()) {
        SetFilePath(path);
    }
}

TOrderedJson TFormAddLecture::GetLectureInfo() const {
    QString name;
    qint32 folder = 0;
    if (const auto* exam = std::get_if<TExamInfo*>(&m_item); exam && *exam) {
        name = (*exam)->exam_name;
        folder = (*exam)->cl_key;
    } else if (const auto* concept_ = std::get_if<TConceptInfo*>(&m_item); concept_ && *concept_) {
        name = (*concept_)->concept_name;
        folder = (*concept_)->cl_key;
    }
    // For a null owner the name stays empty and the folder is 0. block_order repeats the lecture
    // level as given.
    return TOrderedJson::Object({{u"content_key"_s, KeyOf(m_item)},
                                 {u"play_seconds"_s, 0},
                                 {u"lecture_level"_s, LectureKindCode(m_strContentType, m_intLectureLevel)},
                                 {u"block_order"_s, m_intLectureLevel},
                                 {u"content_type"_s, m_strContentType},
                                 {u"lecture_type"_s, LectureTypeCode(m_strContentType, m_pLectureType)},
                                 {u"make_user_key"_s, m_session.user.user_key},
                                 {u"lecture_name"_s, name},
                                 {u"cl_key"_s, folder}});
}

QString TFormAddLecture::LectureFile() {
    if (m_pLectureType != TLectureType::alRYX) {
        const QString path = editFilePath->text().trimmed();
        if (path.isEmpty()) {
            m_session.prompter.Inform(u"업로드할 파일을 선택하세요."_s);
            return {};
        }
        // Only an existing regular file passes. A directory or a missing path is refused, with the
        // path shortened for the message.
        if (!QFileInfo(path).isFile()) {
            m_session.prompter.Fail(u"업로드할 파일이 없습니다: %1"_s.arg(DisplayLine(path, kDisplayMessageChars)));
            return {};
        }
        return path;
    }
    // A recorded lecture starts as a template built on the content's page.
    QString answerKind;
    if (const auto* exam = std::get_if<TExamInfo*>(&m_item); exam && *exam) {
        // Only an exam owner supplies an answer kind, built from its three option fields. For a
        // concept it stays empty.
        answerKind = ExamAnswerKind(u"exam"_s, (*exam)->obj_option, (*exam)->sbj_option, (*exam)->des_option);
    }
    const QString background = FetchLectureBackground(m_session, KeyOf(m_item), m_strContentType, answerKind);
    // A package cannot be built without the page picture, so the add stops here.
    if (background.isEmpty()) {
        m_session.prompter.Fail(u"컨텐츠의 페이지 그림을 받지 못해 녹화 강의를 만들 수 없습니다."_s);
        return {};
    }
    const QString package = MakeLecturePackage(m_session.layout, m_session.settings, m_strContentType, background);
    // The empty path is still returned, and the caller stops on it without showing a second
    // message.
    if (package.isEmpty()) {
        m_session.prompter.Fail(u"녹화 강의 틀을 만들지 못했습니다."_s);
    }
    return package;
}

void TFormAddLecture::btnAddLectureClick() {
    const QString file = LectureFile();
    if (file.isEmpty()) {
        return;
    }
    TPostResult result;
    // The description and the single file go to createLecture.json together, and the outcome comes
    // back in result.
    UploadFiles(m_session, TFileType::alLecture, GetLectureInfo(), {file}, result,
                LectureApi("createLecture.json"));
    if (!result.ret) {
        ShowRefusal(m_session.prompter, result, u"강의를 추가하지 못했습니다."_s);
        return;
    }
    // Only the package this dialog built is removed, and only after the server accepted it. A file
    // the user picked for mp4 or image is never touched.
    if (m_pLectureType == TLectureType::alRYX) {
        // The template this dialog made goes; anything else in the work
        // folder stays.
        DeleteFilesThenEmptyFolder({file}, m_session.layout.GetLectureWorkFolder());
    }
    // Only an object reply is kept, as JSON text. Any other value leaves an empty string for the
    // caller.
    m_strRetValue = result.value().isObject() ? QString::fromUtf8(result.value().toJson()) : QString();
    accept();
}

void TFormAddLecture::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus moves to the file path field after the base class has handled the show event.
    editFilePath->setFocus();
}

/*
 * Fills and drives one exam card. The constructor lays the card's labels and icons out at fixed
 * positions and connects their left clicks. LoadFrame copies a record the screen keeps into the
 * widgets. The click handlers either open shell dialogs or, for local exams only, edit the record
 * and write it back to its description file. The answer type in examType chooses which picture
 * LoadPicture asks for, either from the local content folder or from the server's preview address,
 * so it is set before every picture load. Unload clears examInfo, and each handler that can run
 * later checks it first.
 */
#include "screens/exams/FrameExam.h"

#include "model/CodeTables.h"
#include "model/DateUtils.h"
#include "model/JsonRead.h"
#include "screens/common/OutsideText.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The base answer type: the first of obj, sbj, des marked "D", else the
// first marked "Y"; empty when there is none.
QString BaseAnswerType(const TExamInfo& exam, bool orOffered) {
    // Pointers into the record keep the order obj, sbj, des, and that order settles ties: with obj
    // "Y", sbj "D" and des "D" the result is "sbj".
    const std::pair<const char*, const QString*> kinds[] = {
        {"obj", &exam.obj_option}, {"sbj", &exam.sbj_option}, {"des", &exam.des_option}};
    for (const auto& [kind, option] : kinds) {
        if (*option == "D"_L1) {
            return QString::fromLatin1(kind);
        }
    }
    // Reached only when no option is "D"; for example obj "N", sbj "Y", des "Y" gives "sbj" here,
    // and an empty string when orOffered is false.
    if (orOffered) {
        for (const auto& [kind, option] : kinds) {
            if (*option == "Y"_L1) {
                return QString::fromLatin1(kind);
            }
        }
    }
    // Callers such as RefreshFrame treat the empty result as keeping the type they already have.
    return {};
}

TFrameExam::TFrameExam(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent)
    : TCardBase(context, pictures,
                {.objectName = u"TFrameExam"_s,
                 .size = QSize(kWidth, kHeight),
                 .selectMark = QRect(8, 8, 22, 22),
                 .picture = QRect(8, 60, 314, 200),
                 .unselectedBorder = 2,
                 .otherFailureText = {}},
                parent) {

    // The key is a clickable card image that opens the info dialog; the twin label beside it is a
    // plain label filled by ShowTwins.
    labelContentKey = AddCardImage("labelContentKey", {36, 8, 130, 22});
    labelContentKey->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labelContentKey->setToolTip(u"문제 정보"_s);
    labelContentKey->setCursor(Qt::PointingHandCursor);
    labelTwinsKey = new QLabel(this);
    labelTwinsKey->setObjectName(u"labelTwinsKey"_s);
    labelTwinsKey->setToolTip(u"쌍둥이 번호"_s);
    labelTwinsKey->setGeometry(170, 8, 90, 22);
    labelTwinsKey->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    linkImageEdit = AddCardImage("linkImageEdit", {268, 9, 20, 20});
    linkImageEdit->setToolTip(u"문제 편집"_s);
    linkImageEdit->setCursor(Qt::PointingHandCursor);
    imageMove = AddCardImage("imageMove", {298, 9, 20, 20});
    imageMove->setToolTip(u"끌어서 순서 바꾸기"_s);
    imageMove->setCursor(Qt::OpenHandCursor);

    // The name label and the line edit share one row, and LoadFrame shows exactly one of them: the
    // edit with its save button for local exams, the label for server exams.
    labelContentName = new QLabel(this);
    labelContentName->setObjectName(u"labelContentName"_s);
    labelContentName->setGeometry(10, 34, 310, 22);
    editContentName = new QLineEdit(this);
    editContentName->setObjectName(u"editContentName"_s);
    editContentName->setGeometry(8, 33, 280, 24);
    editContentName->hide();
    editContentNameButton = new QToolButton(this);
    editContentNameButton->setObjectName(u"editContentNameButton"_s);
    editContentNameButton->setText(u"저장"_s);
    editContentNameButton->setGeometry(290, 33, 32, 24);
    editContentNameButton->hide();

    // The NEW badge sits over the picture's top-left corner and stays hidden until LoadFrame finds
    // a recent server exam.
    imageNew = new QLabel(u"NEW"_s, this);
    imageNew->setObjectName(u"imageNew"_s);
    imageNew->setGeometry(14, 66, 42, 18);
    imageNew->setAlignment(Qt::AlignCenter);
    imageNew->hide();

    // The bottom row, left to right, holds difficulty, the three answer-type icons, the three
    // lecture icons and delete.
    imageDifficulty = AddCardImage("imageDifficulty", {8, 268, 34, 20});
    imageDifficulty->setToolTip(u"난이도"_s);
    imageObj = AddCardImage("imageObj", {50, 268, 34, 20});
    imageSbj = AddCardImage("imageSbj", {88, 268, 34, 20});
    imageDes = AddCardImage("imageDes", {126, 268, 34, 20});
    imageBaseLecture = AddCardImage("imageBaseLecture", {170, 267, 40, 22});
    imageBaseLecture->setToolTip(u"lecdef"_s);
    imageDetailLecture = AddCardImage("imageDetailLecture", {214, 267, 40, 22});
    imageDetailLecture->setToolTip(u"detail"_s);
    imageHintLecture = AddCardImage("imageHintLecture", {258, 267, 40, 22});
    imageHintLecture->setToolTip(u"summary"_s);
    imageExamDel = AddCardImage("imageExamDel", {302, 268, 20, 20});
    imageExamDel->setToolTip(u"문제 삭제"_s);
    imageExamDel->setCursor(Qt::PointingHandCursor);

    // Every handler below acts on the left button only; the answer-type and lecture icons report
    // other requests through menuRequested, which the card forwards as signals for the screen's
    // context menus.
    connect(labelContentKey, &TCardImage::clicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) {
            labelContentKeyClick();
        }
    });
    connect(linkImageEdit, &TCardImage::clicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) {
            Q_EMIT editClicked(this);
        }
    });
    connect(imageExamDel, &TCardImage::clicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) {
            Q_EMIT deleteClicked(this);
        }
    });
    SetDragHandle(imageMove);
    connect(imagePicture(), &TCardImage::clicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) {
            imageCardClick();
        }
    });
    connect(imageDifficulty, &TCardImage::clicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) {
            imageDifficultyClick();
        }
    });
    // The icon pointer is captured, not its index, so the click reports whichever imageIndex
    // SetAnswerIcons gave the icon last.
    for (TCardImage* answer : {imageObj, imageSbj, imageDes}) {
        connect(answer, &TCardImage::clicked, this, [this, answer](Qt::MouseButton button) {
            if (button == Qt::LeftButton) {
                imageAnswerTypeClick(answer->imageIndex);
            }
        });
        connect(answer, &TCardImage::menuRequested, this,
                [this, answer](const QPoint& pos) { Q_EMIT answerTypeMenuRequested(this, answer, pos); });
    }
    // Each lecture icon is paired with its level, and the level is copied into the lambda so the
    // click passes a fixed number.
    const std::pair<TCardImage*, int> lectures[] = {
        {imageBaseLecture, kLectureLevelBase}, {imageDetailLecture, kLectureLevelDetail}, {imageHintLecture, kLectureLevelThird}};
    for (const auto& [icon, level] : lectures) {
        connect(icon, &TCardImage::clicked, this, [this, level = level](Qt::MouseButton button) {
            if (button == Qt::LeftButton) {
                imageLectureLevelClick(level);
            }
        });
        connect(icon, &TCardImage::menuRequested, this,
                [this, icon = icon](const QPoint& pos) { Q_EMIT lectureMenuRequested(this, icon, pos); });
    }
    connect(editContentNameButton, &QToolButton::clicked, this, &TFrameExam::editContentNameButtonClick);
}

// The index is stored on the image as well as its picture, because answer-type clicks, lecture
// clicks and the screen's menus decide from imageIndex rather than from the record.
void TFrameExam::SetIcon(TCardImage* image, TIconListId list, int index) {
    image->imageIndex = index;
    image->setPixmap(m_context.icons.icon(list, index));
}

void TFrameExam::SetDifficultyIcon() {
    SetIcon(imageDifficulty, TIconListId::ImgDifficulty, DifficultyIndex(examInfo->difficulty));
}

void TFrameExam::SetAnswerIcons() {
    SetIcon(imageObj, TIconListId::ImgAnswerKind, AnswerKindIndex(u"obj"_s, examInfo->obj_option));
    SetIcon(imageSbj, TIconListId::ImgAnswerKind, AnswerKindIndex(u"sbj"_s, examInfo->sbj_option));
    SetIcon(imageDes, TIconListId::ImgAnswerKind, AnswerKindIndex(u"des"_s, examInfo->des_option));
}

// Each tag mirrors the record's lecture field as it was when the icon was set.
void TFrameExam::SetLectureIcons() {
    SetIcon(imageBaseLecture, TIconListId::ImgExamLectureKind, LectureKindIndex(u"base"_s, examInfo->base_lecture));
    imageBaseLecture->tag = examInfo->base_lecture;
    SetIcon(imageDetailLecture, TIconListId::ImgExamLectureKind,
            LectureKindIndex(u"detail"_s, examInfo->detail_lecture));
    imageDetailLecture->tag = examInfo->detail_lecture;
    SetIcon(imageHintLecture, TIconListId::ImgExamLectureKind, LectureKindIndex(u"hint"_s, examInfo->hint_lecture));
    imageHintLecture->tag = examInfo->hint_lecture;
}

// Order matters here: examInfo must be set before the icon setters and ShowTwins read it, and
// examType before LoadPicture builds a file name or address from it.
void TFrameExam::LoadFrame(TExamInfo* data, int slot, bool selected) {
    examInfo = data;
    bClicked = selected;
    orderNo = slot;
    const bool local = data->is_local;
    labelContentKey->setText(QString::number(data->exam_key));
    ShowOutsideText(labelContentName, data->exam_name);
    SetOutsideToolTip(labelContentName, data->exam_name);
    editContentName->setText(data->exam_name);
    SetDifficultyIcon();
    SetAnswerIcons();
    SetLectureIcons();
    // The badge shows for a server exam created fewer than 30 days ago; local exams never show it.
    imageNew->setVisible(DaysSince(data->create_datetime) < 30 && !local);
    editContentName->setVisible(local);
    labelContentName->setVisible(!local);
    // With orOffered the card falls back to the first offered type, so an exam with no "D" option
    // still shows a picture of a type it has.
    examType = BaseAnswerType(*data, true);
    ShowTwins();
    SetIcon(imageExamDel, TIconListId::ImgCardActions, 0);
    linkImageEdit->setPixmap(m_context.icons.picture(u"exam"_s, u"edit"_s));
    imageMove->setPixmap(m_context.icons.picture(u"exam"_s, u"move"_s));
    // Lecture icons are hidden for local exams. Difficulty and answer icons are shown again for
    // every record because a card slot may be reused.
    for (TCardImage* icon : {imageBaseLecture, imageDetailLecture, imageHintLecture}) {
        icon->setVisible(!local);
    }
    for (TCardImage* icon : {imageDifficulty, imageObj, imageSbj, imageDes}) {
        icon->setVisible(true);
    }
    editContentNameButton->setVisible(local);
    // Passing false asks for the picture without forcing a fresh fetch; RefreshFrame is the caller
    // that passes true.
    LoadPicture(false);
    SelectedImage(true);
}

void TFrameExam::ShowTwins() {
    // The twin group's key; nothing for an exam without a group.
    labelTwinsKey->setText(examInfo->twins_key > 0 ? u"쌍둥이 %1"_s.arg(examInfo->twins_key) : QString());
}

// The record is cleared first so that handlers testing examInfo stop acting on a record the screen
// may have released.
void TFrameExam::Unload() {
    examInfo = nullptr;
    TCardBase::Unload();
}

void TFrameExam::RefreshFrame() {
    SetAnswerIcons();
    // Without orOffered, only a "D" option moves the card to another type; otherwise the type the
    // user last picked stays.
    const QString base = BaseAnswerType(*examInfo, false);
    if (!base.isEmpty()) {
        examType = base;
    }
    // A refreshed card shows the server's picture as it is now.
    LoadPicture(true);
}

// Local exams read a file named from the key and type; for example, exam 57 shown as "sbj" reads
// "<folder>/57-examcard-sbj.png". Server exams ask for the card preview of the same type.
void TFrameExam::LoadPicture(bool fresh) {
    if (examInfo->is_local) {
        LoadLocalContentImage();
    } else {
        LoadServerContentImage(fresh);
    }
}

void TFrameExam::LoadLocalContentImage() {
    LoadLocalPicture(u"%1/%2-examcard-%3.png"_s.arg(LocalFolder()).arg(examInfo->exam_key).arg(examType));
}

void TFrameExam::LoadServerContentImage(bool fresh) {
    const QString base = m_context.session.settings.serverUrl;
    LoadServerPicture(GetPreviewUrl(base, examInfo->exam_key, u"exam"_s, u"card"_s, examType), fresh);
}

// The folder depends only on the exam key and the local content kind, so the picture file and the
// .dat description live side by side.
QString TFrameExam::LocalFolder() const {
    return m_context.session.layout.GetLocalContentFolder(examInfo->exam_key, u"exam"_s, u"local_exam"_s);
}

// The preview opens at the screen position of the picture's top-left corner.
void TFrameExam::imageCardClick() {
    if (examInfo) {
        m_context.shell.ShowFormContentsPreview(*examInfo, examType, imagePicture()->mapToGlobal(QPoint(0, 0)));
    }
}

void TFrameExam::labelContentKeyClick() {
    if (!examInfo) {
        return;
    }
    // Name, tooltip, editor text and difficulty are taken again only when the dialog returns 1;
    // the twin label is refreshed either way.
    if (m_context.shell.ShowFormExamInfo(*examInfo, labelContentKey->mapToGlobal(QPoint(0, 0))) == 1) {
        ShowOutsideText(labelContentName, examInfo->exam_name);
        SetOutsideToolTip(labelContentName, examInfo->exam_name);
        editContentName->setText(examInfo->exam_name);
        SetDifficultyIcon();
    }
    ShowTwins();
}

// A typed name reaches the record and the file only through this save button, and only for local
// exams.
void TFrameExam::editContentNameButtonClick() {
    if (!examInfo || !examInfo->is_local) {
        return;
    }
    examInfo->exam_name = editContentName->text();
    updateLocalExamInfo();
}

void TFrameExam::imageDifficultyClick() {
    if (!examInfo || !examInfo->is_local) {
        return;
    }
    // One level down, from the lowest round to the highest.
    const int index = DifficultyIndex(examInfo->difficulty);
    // An index n above 0 becomes "d<n>", so the stored text follows the icon index, and an index
    // at or below 0 wraps to "d4". The new value is shown and saved at once.
    examInfo->difficulty = index <= 0 ? u"d4"_s : u"d%1"_s.arg(index);
    SetDifficultyIcon();
    updateLocalExamInfo();
}

// The icon's picture index is mapped to the type it stands for, with two indexes per type; for
// example, 3 or 4 selects "sbj".
void TFrameExam::imageAnswerTypeClick(int imageIndex) {
    QString type;
    switch (imageIndex) {
    case 0:
    case 1:
        type = u"obj"_s;
        break;
    case 3:
    case 4:
        type = u"sbj"_s;
        break;
    case 6:
    case 7:
        type = u"des"_s;
        break;
    default:
        return;  // an answer type the exam does not have
    }
    // Only the shown type changes; the record's options are untouched and no fresh fetch is
    // forced.
    examType = type;
    LoadPicture(false);
}

void TFrameExam::imageLectureLevelClick(int level) {
    if (!examInfo) {
        return;
    }
    // Any level other than base or detail is treated as the hint icon.
    TCardImage* icon = level == kLectureLevelBase     ? imageBaseLecture
                       : level == kLectureLevelDetail ? imageDetailLecture
                                                      : imageHintLecture;
    // Indexes 0 to 2 mean a lecture is present, so the click plays it. Otherwise the add-lecture
    // dialog opens at the hint icon's screen position for the clicked level.
    if (icon->imageIndex < 3) {
        m_context.shell.GetLectureInfoAfterPlay(examInfo->base_lecture, examInfo->exam_key,
                                                LectureKindCode(u"exam"_s, level), u"exam"_s);
        return;
    }
    const QString result = m_context.shell.ShowFormAddNewLecture(
        examInfo, u"exam"_s, imageHintLecture->mapToGlobal(QPoint(0, 0)), level);
    if (!result.isEmpty()) {
        SetLecture(result, level);
    }
}

// The value is the dialog's JSON text. A text that does not parse, a card without a record, or a
// lecture_key of 0 or less changes nothing.
void TFrameExam::SetLecture(const QString& value, int level) {
    const std::optional<TJsonDoc> doc = TJsonDoc::Parse(value.toUtf8());
    if (!doc || !examInfo) {
        return;
    }
    const qint32 lectureKey = JsonInt(doc->root(), "lecture_key");
    if (lectureKey <= 0) {
        return;
    }
    // The base slot stores the new key itself and shows icon 0. The detail and hint slots hold
    // counts, so each added lecture raises them by one (for example, 2 becomes 3) and their icons
    // are recomputed from the new count.
    if (level == kLectureLevelBase) {
        examInfo->base_lecture = lectureKey;
        SetIcon(imageBaseLecture, TIconListId::ImgExamLectureKind, 0);
        imageBaseLecture->tag = 1;
    } else if (level == kLectureLevelDetail) {
        examInfo->detail_lecture += 1;
        SetIcon(imageDetailLecture, TIconListId::ImgExamLectureKind,
                LectureKindIndex(u"detail"_s, examInfo->detail_lecture));
        imageDetailLecture->tag = examInfo->detail_lecture;
    } else if (level == kLectureLevelThird) {
        examInfo->hint_lecture += 1;
        SetIcon(imageHintLecture, TIconListId::ImgExamLectureKind, LectureKindIndex(u"hint"_s, examInfo->hint_lecture));
        imageHintLecture->tag = examInfo->hint_lecture;
    }
}

// The description is rewritten by merging: only exam_name and difficulty are replaced, and every
// other field read from the file is kept.
bool TFrameExam::updateLocalExamInfo() {
    const QString path = u"%1/%2.dat"_s.arg(LocalFolder()).arg(examInfo->exam_key);
    bool tooLarge = false;
    // Only the first line is read, and the Compact output below has no line breaks, so a file this
    // method writes can be read back whole.
    const QJsonDocument document = QJsonDocument::fromJson(ReadFirstLine(path, &tooLarge).toUtf8());
    if (!document.isObject()) {
        // A description that cannot be read is not overwritten with a stub.
        m_context.session.prompter.Fail(tooLarge ? FileTooLargeText(path)
                                                 : u"문제 설명 파일을 읽을 수 없습니다: %1"_s.arg(path));
        return false;
    }
    QJsonObject object = document.object();
    object.insert(u"exam_name"_s, examInfo->exam_name);
    object.insert(u"difficulty"_s, examInfo->difficulty);
    // Returns whether the write succeeded; a failed read has already returned false before
    // anything is written.
    return WriteTextFile(path, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// The screen uses this to turn the icon passed with lectureMenuRequested back into its level.
int TFrameExam::LectureLevelOf(const QWidget* icon) const {
    if (icon == imageBaseLecture) {
        return kLectureLevelBase;
    }
    if (icon == imageDetailLecture) {
        return kLectureLevelDetail;
    }
    return icon == imageHintLecture ? kLectureLevelThird : 0;
}

QPoint TFrameExam::HintLecturePosition() const { return imageHintLecture->mapToGlobal(QPoint(0, 0)); }

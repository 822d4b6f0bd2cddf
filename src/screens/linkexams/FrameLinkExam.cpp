/*
 * Builds and drives the card of one link exam. The constructor places fixed-position images and
 * labels and wires left clicks to handlers. LoadFrame fills them from a TLinkExamInfo that the
 * screen keeps owning, and LoadPicture asks the server for the card picture in the current answer
 * type. Every click handler reads linkExamInfo, so each one returns quietly after Unload has
 * cleared it. Sync and delete do no work here; they only emit signals for the hosting screen to
 * act on.
 */
#include "screens/linkexams/FrameLinkExam.h"

#include "model/CodeTables.h"
#include "screens/common/OutsideText.h"
#include "screens/common/Shell.h"
#include "screens/linkexams/LinkExamRules.h"
#include "store/Addressing.h"

#include <QLabel>

using namespace Qt::StringLiterals;

TFrameLinkExam::TFrameLinkExam(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent)
    : TCardBase(context, pictures,
                {.objectName = u"TFrameLinkExam"_s,
                 .size = QSize(kWidth, kHeight),
                 .selectMark = QRect(8, 8, 22, 22),
                 .picture = QRect(8, 60, 314, 200),
                 .unselectedBorder = 1,
                 .otherFailureText = {}},
                parent) {
    labelLinkExamCode = AddCardImage("labelLinkExamCode", {36, 8, 180, 22});
    labelLinkExamCode->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labelLinkExamCode->setCursor(Qt::PointingHandCursor);
    imageSync = AddCardImage("imageSync", {238, 9, 20, 20});
    imageSync->setCursor(Qt::PointingHandCursor);
    imageLinkExamDel = AddCardImage("imageLinkExamDel", {268, 9, 20, 20});
    imageLinkExamDel->setToolTip(u"링크문항 삭제"_s);
    imageLinkExamDel->setCursor(Qt::PointingHandCursor);
    imageMove = AddCardImage("imageMove", {298, 9, 20, 20});
    imageMove->setToolTip(u"끌어서 옮기기 (Ctrl: 카드 맞바꾸기)"_s);
    imageMove->setCursor(Qt::OpenHandCursor);

    labelLinkExamName = new QLabel(this);
    labelLinkExamName->setObjectName(u"labelLinkExamName"_s);
    labelLinkExamName->setGeometry(10, 34, 310, 22);

    imageDifficulty = AddCardImage("imageDifficulty", {8, 268, 34, 20});
    imageObj = AddCardImage("imageObj", {50, 268, 34, 20});
    imageSbj = AddCardImage("imageSbj", {88, 268, 34, 20});
    imageDes = AddCardImage("imageDes", {126, 268, 34, 20});

    // Wraps an action so that only a left click runs it; right and middle clicks on these images
    // do nothing here.
    const auto onLeft = [this](TCardImage* widget, auto action) {
        connect(widget, &TCardImage::clicked, this, [action](Qt::MouseButton button) {
            if (button == Qt::LeftButton) {
                action();
            }
        });
    };
    onLeft(labelLinkExamCode, [this] { labelLinkExamCodeClick(); });
    onLeft(imagePicture(), [this] { imageCardClick(); });
    // Sync and delete are handled by the screen through signals, and the null check keeps an
    // emptied slot from emitting them.
    onLeft(imageSync, [this] {
        if (linkExamInfo) {
            Q_EMIT syncClicked(this);
        }
    });
    onLeft(imageLinkExamDel, [this] {
        if (linkExamInfo) {
            Q_EMIT deleteClicked(this);
        }
    });
    onLeft(imageObj, [this] { imageAnswerTypeClick(u"obj"_s); });
    onLeft(imageSbj, [this] { imageAnswerTypeClick(u"sbj"_s); });
    onLeft(imageDes, [this] { imageAnswerTypeClick(u"des"_s); });
    // Dragging the card starts from the move icon, not from anywhere on the card.
    SetDragHandle(imageMove);
}

void TFrameLinkExam::SetIcon(TCardImage* image, TIconListId list, int index) {
    image->imageIndex = index;
    image->setPixmap(m_context.icons.icon(list, index));
}

// The record is borrowed. The card keeps the pointer until Unload or the next LoadFrame, so the
// screen must keep the record alive that long. A link exam counts as published when vx_lecture_key
// > 0: with key 0 the sync icon shows index 0 and its tooltip reads "0".
void TFrameLinkExam::LoadFrame(TLinkExamInfo* data, int slot, bool selected) {
    linkExamInfo = data;
    orderNo = slot;
    bClicked = selected;
    ShowOutsideText(labelLinkExamCode, data->linkexam_code);
    labelLinkExamCode->setToolTip(u"링크문항 정보"_s);
    ShowOutsideText(labelLinkExamName, data->linkexam_name);
    SetOutsideToolTip(labelLinkExamName, data->linkexam_name);
    SetIcon(imageDifficulty, TIconListId::ImgDifficulty, DifficultyIndex(data->difficulty));
    SetIcon(imageObj, TIconListId::ImgAnswerKind, AnswerKindIndex(u"obj"_s, data->obj_option));
    SetIcon(imageSbj, TIconListId::ImgAnswerKind, AnswerKindIndex(u"sbj"_s, data->sbj_option));
    SetIcon(imageDes, TIconListId::ImgAnswerKind, AnswerKindIndex(u"des"_s, data->des_option));
    const bool published = data->vx_lecture_key > 0;
    SetIcon(imageSync, TIconListId::ImgSync, published ? 1 : 0);
    imageSync->setToolTip(QString::number(data->vx_lecture_key));
    SetIcon(imageLinkExamDel, TIconListId::ImgCardActions, 0);
    imageMove->setPixmap(m_context.icons.picture(u"exam"_s, u"move"_s));
    // examType is set before LoadPicture runs, because LoadPicture reads it to choose which
    // picture to fetch.
    examType = LinkExamAnswerType(*data);
    LoadPicture();
    SelectedImage(true);
}

// Clears the record before the base unload, so the click handlers, which check linkExamInfo,
// ignore clicks on an empty card.
void TFrameLinkExam::Unload() {
    linkExamInfo = nullptr;
    TCardBase::Unload();
}

void TFrameLinkExam::LoadPicture() {
    if (examType.isEmpty()) {
        // No answer type is offered: there is no card picture to ask for.
        EmptyImage();
        return;
    }
    // The picture is that of the exam behind the link exam (exam_key) in examType, so switching
    // the answer type fetches a different picture of the same exam.
    LoadServerPicture(
        GetPreviewUrl(m_context.session.settings.serverUrl, linkExamInfo->exam_key, u"exam"_s, u"card"_s, examType));
}

QPoint TFrameLinkExam::InfoPoint() const { return labelLinkExamCode->mapToGlobal(QPoint(0, labelLinkExamCode->height())); }

void TFrameLinkExam::labelLinkExamCodeClick() {
    if (linkExamInfo) {
        m_context.shell.ShowFormLinkExamInfo(*linkExamInfo, InfoPoint());
    }
}

void TFrameLinkExam::imageCardClick() {
    if (linkExamInfo) {
        m_context.shell.ShowFormExamPreview(linkExamInfo->exam_key, 0, imagePicture()->mapToGlobal(QPoint(0, 0)),
                                            examType, linkExamInfo->difficulty, u"exam"_s,
                                            linkExamInfo->linkexam_name);
    }
}

// Shows another answer type's picture only when the record offers that type; any type other than
// "obj" or "sbj" reads des_option. For example, a click on the sbj icon when sbj_option is not
// offered leaves both examType and the picture unchanged.
void TFrameLinkExam::imageAnswerTypeClick(const QString& type) {
    if (!linkExamInfo) {
        return;
    }
    const QString& option = type == "obj"_L1   ? linkExamInfo->obj_option
                            : type == "sbj"_L1 ? linkExamInfo->sbj_option
                                               : linkExamInfo->des_option;
    if (!OptionOffered(option)) {
        return;
    }
    examType = type;
    LoadPicture();
}

void TFrameLinkExam::HideListActions() {
    imageSync->hide();
    imageLinkExamDel->hide();
}

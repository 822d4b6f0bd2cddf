/*
 * Builds and fills the card of one passage. The constructor lays out a key label, a fixed caption
 * and the picture area. LoadFrame binds a passage record and picks the picture's source from the
 * record's examtext_local mark. A left click on the picture opens the passage preview, but only
 * while a record is bound.
 */
#include "screens/exams/FrameExamText.h"

#include "store/Addressing.h"

#include <QLabel>

using namespace Qt::StringLiterals;

// The card is 330 by 295. The select mark sits in the top-left corner, and the key and caption
// labels share its 22-pixel row. The picture fills the area from y 40 down to y 285.
TFrameExamText::TFrameExamText(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent)
    : TCardBase(context, pictures,
                {.objectName = u"TFrameExamText"_s,
                 .size = QSize(kWidth, kHeight),
                 .selectMark = QRect(8, 8, 22, 22),
                 .picture = QRect(8, 40, 314, 245),
                 .unselectedBorder = 1,
                 .otherFailureText = u"지문 그림을 가져오는 중에 HTTP 이외의 오류가 발생했습니다."_s},
                parent) {
    labelContentKey = new QLabel(this);
    labelContentKey->setObjectName(u"labelContentKey"_s);
    labelContentKey->setGeometry(36, 8, 160, 22);
    labelContentKey->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labelContentName = new QLabel(u"지문"_s, this);
    labelContentName->setObjectName(u"labelContentName"_s);
    labelContentName->setGeometry(200, 8, 120, 22);
    labelContentName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    imagePicture()->setToolTip(u"지문 미리보기"_s);
    connect(imagePicture(), &TCardImage::clicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) {
            imageCardClick();
        }
    });
}

// This is static so the list screen can build the same address for a record that no card shows
// yet.
QString TFrameExamText::WebPictureUrl(const QString& serverUrl, qint32 examtextKey) {
    return GetPreviewUrl(serverUrl, examtextKey, u"examtext"_s, u"web"_s, QString());
}

void TFrameExamText::LoadFrame(TExamTextInfo* data, bool selected) {
    textInfo = data;
    bClicked = selected;
    labelContentKey->setText(QString::number(data->examtext_key));
    // Only the exact mark local_examtext reads the picture from this computer. Any other mark
    // fetches it from the server.
    if (data->examtext_local == "local_examtext"_L1) {
        LoadLocalContentImage();
    } else {
        LoadServerContentImage();
    }
    SelectedImage(true);
}

void TFrameExamText::Unload() {
    textInfo = nullptr;
    // The record is dropped before the base unloads, so hasRecord already reports false.
    TCardBase::Unload();
}

void TFrameExamText::LoadServerContentImage() {
    LoadServerPicture(WebPictureUrl(m_context.session.settings.serverUrl, textInfo->examtext_key));
}

void TFrameExamText::LoadLocalContentImage() {
    const QString folder =
        m_context.session.layout.GetLocalContentFolder(textInfo->examtext_key, u"examtext"_s, u"local_examtext"_s);
    // For key 12 this reads 12-web-text.png inside the passage's local folder.
    LoadLocalPicture(u"%1/%2-web-text.png"_s.arg(folder).arg(textInfo->examtext_key));
}

void TFrameExamText::imageCardClick() {
    // A card that was unloaded ignores clicks.
    if (textInfo) {
        m_context.shell.ShowFormExamTextPreview(*textInfo, imagePicture()->mapToGlobal(QPoint(0, 0)));
    }
}

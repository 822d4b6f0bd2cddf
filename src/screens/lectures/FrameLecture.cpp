/*
 * A row card for one lecture in a lecture list: order, content type, kind, code, play time,
 * status, name, manager, maker or request date, update date, and two action buttons. LoadFrame
 * binds the row to a TLectureInfo that it does not own and fills the cells; Unload unbinds it, and
 * from then on the button handlers do nothing. The button captions come from LectureRowButtons for
 * the frame type and the lecture. The first button plays the lecture. The second uploads a
 * recorded lecture when its caption is "업로드"; otherwise it emits secondClicked with the caption
 * for the list to handle. A successful upload updates the bound record and the row in place, then
 * emits uploaded.
 */
#include "screens/lectures/FrameLecture.h"

#include "model/DateUtils.h"
#include "net/dialogs/TransferDialogs.h"
#include "screens/common/OutsideText.h"
#include "store/FileUtils.h"
#include "tools/LecturePlayback.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// All action buttons share one fixed size; the "rowAction" property lets the style sheet style
// them.
QPushButton* ActionButton(const char* name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(kLectureActionWidth, 22);
    button->setProperty("rowAction", true);
    return button;
}

} // namespace

// The cells are placed by column index 0 to 11; both action buttons go into column 11.
TFrameLecture::TFrameLecture(TScreenContext& context, TPictureFetcher& pictures, TLectureFrameType type,
                             TColumns columns, QWidget* parent)
    : TRowCard(context, pictures, RowLook(u"TFrameLecture"_s, kHeight), std::move(columns), parent), frameType(type) {
    SetSelectColumn(0);
    labelOrderNo = AddLabelCell(1, "labelOrderNo", Qt::AlignCenter);
    imageContentType =
        AddImageCell(2, "imageContentType", context.icons.list(TIconListId::ImgContentType).imageSize);
    imageLectureType = AddImageCell(3, "imageLectureType", context.icons.list(TIconListId::ImgLectureType).imageSize);
    labelLectureCode = AddLabelCell(4, "labelLectureCode", Qt::AlignCenter);
    labelPlayTime = AddLabelCell(5, "labelPlayTime", Qt::AlignCenter);
    imageLectureStatus =
        AddImageCell(6, "imageLectureStatus", context.icons.list(TIconListId::ImgLectureStatus).imageSize);
    labelLectureName = AddLabelCell(7, "labelLectureName");
    labelManagerName = AddLabelCell(8, "labelManagerName", Qt::AlignCenter);
    labelMakeUser = AddLabelCell(9, "labelMakeUser", Qt::AlignCenter);
    labelUpdateDate = AddLabelCell(10, "labelUpdateDate", Qt::AlignCenter);
    btnAction1 = ActionButton("btnAction1", this);
    btnAction2 = ActionButton("btnAction2", this);
    AddWidgetCell(11, btnAction1);
    AddWidgetCell(11, btnAction2);
    connect(btnAction1, &QPushButton::clicked, this, &TFrameLecture::btnAction1Click);
    connect(btnAction2, &QPushButton::clicked, this, &TFrameLecture::btnAction2Click);
}

// lecture must not be null, since it is used at once. The order label shows the lecture's own
// order_no, not the position passed in, which is stored as orderNo.
void TFrameLecture::LoadFrame(TLectureInfo* lecture, bool selected, int position) {
    lectureInfo = lecture;
    orderNo = position;
    bClicked = selected;
    ShowCellText(labelOrderNo, QString::number(lecture->order_no));
    imageContentType->setPixmap(
        m_context.icons.icon(TIconListId::ImgContentType, LectureContentTypeIndex(lecture->content_type)));
    imageLectureType->setPixmap(
        m_context.icons.icon(TIconListId::ImgLectureType, LectureKindIndex(lecture->lecture_type)));
    imageLectureStatus->setPixmap(
        m_context.icons.icon(TIconListId::ImgLectureStatus, LectureStatusIconIndex(lecture->status)));
    SetOutsideToolTip(imageLectureStatus, lecture->status);
    ShowCellText(labelLectureCode, lecture->lecture_code);
    ShowCellText(labelPlayTime, SecondsToText(lecture->play_seconds));
    ShowCellText(labelLectureName, lecture->lecture_name, lecture->lecture_name);
    ShowCellText(labelManagerName, lecture->manager_name);
    // The date columns show the day; the time shows on a hover.
    if (frameType == TLectureFrameType::Make) {
        // A Make frame shows the request date in the maker column; the first ten characters are
        // shown, and the full text on hover.
        ShowCellText(labelMakeUser, lecture->request_datetime.left(10), lecture->request_datetime);
    } else {
        ShowCellText(labelMakeUser, lecture->make_user_name);
    }
    ShowCellText(labelUpdateDate, lecture->update_datetime.left(10), lecture->update_datetime);
    ShowButtons();
    SelectedImage(true);
}

// The pointer is cleared before the base class unloads, so a late click finds no lecture and is
// ignored.
void TFrameLecture::Unload() {
    lectureInfo = nullptr;
    TRowCard::Unload();
}

// Needs a bound lecture. An empty second caption hides the second button, and LayoutCells runs
// afterwards so column 11 reflects the change.
void TFrameLecture::ShowButtons() {
    const TLectureButtons buttons = LectureRowButtons(frameType, *lectureInfo);
    btnAction1->setText(buttons.first);
    btnAction2->setText(buttons.second);
    btnAction2->setVisible(!buttons.second.isEmpty());
    // Inspection is done outside the program: its captions are shown, not
    // offered.
    const bool inspection = IsInspectionCaption(buttons.second);
    btnAction2->setEnabled(!inspection);
    btnAction2->setToolTip(inspection ? QString::fromUtf8(kInspectionElsewhereText) : QString());
    LayoutCells();
}

void TFrameLecture::btnAction1Click() {
    if (lectureInfo) {
        m_context.shell.ExecuteLecturePlay(lectureInfo);
    }
}

// The caption decides the action: "업로드" is handled in the row, and any other caption is passed to
// listeners together with this row.
void TFrameLecture::btnAction2Click() {
    if (!lectureInfo) {
        return;
    }
    if (btnAction2->text() == u"업로드"_s) {
        UploadLecture();
        return;
    }
    Q_EMIT secondClicked(this, btnAction2->text());
}

// Only recorded lectures are uploaded. The file is looked up by RecordingFileName in the lecture
// upload folder and must exist as a regular file.
bool TFrameLecture::UploadLecture() {
    if (!lectureInfo || !IsRecordedLecture(lectureInfo->lecture_type)) {
        return false;
    }
    TSession& session = m_context.session;
    const QString folder = session.layout.GetLectureUploadFolder();
    const QString file = folder + u'/' + RecordingFileName(*lectureInfo);
    if (!QFileInfo(file).isFile()) {
        // The path is shortened to kDisplayMessageChars for the message.
        session.prompter.Fail(u"올릴 강의 파일이 없습니다: %1"_s.arg(DisplayLine(file, kDisplayMessageChars)));
        return false;
    }
    // A file that resolves to somewhere outside the upload folder, such as a link, is refused.
    if (!ResolvesInside(file, folder)) {
        session.prompter.Fail(u"강의 파일이 강의 업로드 폴더 밖을 가리키는 링크여서 올리지 않았습니다:\n%1"_s.arg(file));
        return false;
    }
    const TOrderedJson description = TOrderedJson::Object({{u"lecture_key"_s, lectureInfo->lecture_key},
                                                           {u"make_user_key"_s, session.user.user_key},
                                                           {u"play_seconds"_s, lectureInfo->play_seconds},
                                                           {u"content_type"_s, lectureInfo->content_type},
                                                           {u"lecture_type"_s, lectureInfo->lecture_type}});
    TPostResult result;
    UploadFiles(session, TFileType::alLecture, description, {file}, result, LectureApi("uploadLecture.json"));
    if (!result.ret) {
        ShowRefusal(session.prompter, result, u"강의를 올리지 못했습니다."_s);
        return false;
    }
    // After the server accepts the upload, the local record is marked "created", no longer local,
    // and updated today. The status icon and date cell are then redrawn, and the buttons are
    // recomputed because their captions depend on the new status.
    lectureInfo->status = u"created"_s;
    lectureInfo->local_lecture = false;
    lectureInfo->update_datetime = Today();
    imageLectureStatus->setPixmap(
        m_context.icons.icon(TIconListId::ImgLectureStatus, LectureStatusIconIndex(lectureInfo->status)));
    ShowCellText(labelUpdateDate, lectureInfo->update_datetime.left(10), lectureInfo->update_datetime);
    ShowButtons();
    Q_EMIT uploaded(this);
    return true;
}

#pragma once

#include "screens/common/RowList.h"
#include "screens/lectures/LectureRules.h"

class QPushButton;

// A lecture as a row of a lecture list (the lecture screens and the lecture
// selection dialog): its number, content type, kind, code, playing time,
// status, title, manager, maker (or request date), date and two buttons.
// The first button plays the lecture; the second acts by its caption: the
// row uploads a finished recording itself ("업로드"), the screens take the
// other captions (secondClicked). The row refers to its record; the screen
// owns it.
class TFrameLecture : public TRowCard {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    TFrameLecture(TScreenContext& context, TPictureFetcher& pictures, TLectureFrameType frameType,
                  TColumns columns, QWidget* parent);

    const TLectureFrameType frameType;
    TLectureInfo* lectureInfo = nullptr;

    // Shows a record (selected: in the cart; orderNo: its place on the page).
    void LoadFrame(TLectureInfo* lecture, bool selected, int position);
    bool hasRecord() const override { return lectureInfo != nullptr; }
    void Unload() override;

    QPushButton* btnAction1 = nullptr;
    QPushButton* btnAction2 = nullptr;

    // Uploads the finished recording of the lecture from the signed-in
    // maker's lecture upload folder; on success the lecture is "created".
    bool UploadLecture();

Q_SIGNALS:
    // The second button was clicked with a caption the row does not handle.
    void secondClicked(TFrameLecture* row, const QString& caption);
    // The recording was uploaded.
    void uploaded(TFrameLecture* row);

private:
    void ShowButtons();
    void btnAction1Click();
    void btnAction2Click();

    QLabel* labelOrderNo = nullptr;
    TCardImage* imageContentType = nullptr;
    TCardImage* imageLectureType = nullptr;
    QLabel* labelLectureCode = nullptr;
    QLabel* labelPlayTime = nullptr;
    TCardImage* imageLectureStatus = nullptr;
    QLabel* labelLectureName = nullptr;
    QLabel* labelManagerName = nullptr;
    QLabel* labelMakeUser = nullptr;
    QLabel* labelUpdateDate = nullptr;
};

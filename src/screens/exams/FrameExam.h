#pragma once

#include "model/Records.h"
#include "screens/common/CardBase.h"

#include "screens/common/FilterRow.h"

class QLineEdit;
class QToolButton;

// The base answer type: the first of obj, sbj, des marked "D", else (with
// orOffered) the first marked "Y"; empty when there is none. A card first
// shows the picture of this type.
QString BaseAnswerType(const TExamInfo& exam, bool orOffered = true);

// The card of one exam item (or of one passage): key, name, difficulty,
// answer types, lecture marks, twin group and its preview picture. Cards are
// created by the screens, kept in slots and reloaded with other records.
// The filter panels an exam counts for.
inline std::vector<int> ExamDifficultyPanels(const TExamInfo& exam) { return DifficultyPanels(exam.difficulty); }
inline std::vector<int> ExamTypePanels(const TExamInfo& exam) {
    return OfferedTypePanels(exam.obj_option, exam.sbj_option, exam.des_option);
}

class TFrameExam : public TCardBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 330;
    static constexpr int kHeight = 320;

    TFrameExam(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent = nullptr);

    // Shows an exam's record; the record stays the screen's.
    void LoadFrame(TExamInfo* data, int orderNo, bool selected);
    void Unload() override;
    bool hasRecord() const override { return examInfo != nullptr; }
    // Re-reads the answer options and fetches the picture again.
    void RefreshFrame();
    void LoadLocalContentImage();
    void LoadServerContentImage(bool fresh = false);
    // A lecture added to the exam (value: the lecture's JSON text).
    void SetLecture(const QString& value, int level);
    // The lecture marks again from the record.
    void ShowLectureIcons() { SetLectureIcons(); }
    // Writes a local exam's name and difficulty to its description file.
    bool updateLocalExamInfo();

    // The answer type whose picture is shown: "obj", "sbj" or "des".
    QString examType;
    TExamInfo* examInfo = nullptr;

    // The lecture level of one of the card's lecture icons (0 for another
    // widget).
    int LectureLevelOf(const QWidget* icon) const;
    // The screen position of the summary lecture icon (where the new lecture
    // dialog opens).
    QPoint HintLecturePosition() const;

Q_SIGNALS:
    void editClicked(TFrameExam* card);
    void deleteClicked(TFrameExam* card);
    // icon: one of the lecture icons, with its picture index (0–2 present).
    void lectureMenuRequested(TFrameExam* card, TCardImage* icon, const QPoint& globalPos);
    void answerTypeMenuRequested(TFrameExam* card, TCardImage* icon, const QPoint& globalPos);

protected:

private:
    void imageCardClick();
    void labelContentKeyClick();
    void editContentNameButtonClick();
    void imageDifficultyClick();
    void imageAnswerTypeClick(int imageIndex);
    void imageLectureLevelClick(int level);
    void SetAnswerIcons();
    void SetLectureIcons();
    void SetDifficultyIcon();
    void ShowTwins();
    void SetIcon(TCardImage* image, TIconListId list, int index);
    QString LocalFolder() const;
    void LoadPicture(bool fresh);

    TCardImage* linkImageEdit = nullptr;
    QLabel* imageNew = nullptr;
    TCardImage* imageMove = nullptr;
    TCardImage* labelContentKey = nullptr;
    QLabel* labelContentName = nullptr;
    QLineEdit* editContentName = nullptr;
    QToolButton* editContentNameButton = nullptr;
    TCardImage* imageDifficulty = nullptr;
    TCardImage* imageObj = nullptr;
    TCardImage* imageSbj = nullptr;
    TCardImage* imageDes = nullptr;
    TCardImage* imageBaseLecture = nullptr;
    TCardImage* imageDetailLecture = nullptr;
    TCardImage* imageHintLecture = nullptr;
    TCardImage* imageExamDel = nullptr;
    QLabel* labelTwinsKey = nullptr;
};

#pragma once

#include "model/Records.h"
#include "screens/common/CardBase.h"

// The card of one link exam: its code (a click opens the link exam's
// details), title, difficulty, the three answer types, whether it is
// published to the sister service, and the card picture of the exam behind
// it in the shown answer type. Cards live in the screen's slots and are
// reloaded with other records.
class TFrameLinkExam : public TCardBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 330;
    static constexpr int kHeight = 296;

    TFrameLinkExam(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent = nullptr);

    // Shows a record; the record stays the screen's.
    void LoadFrame(TLinkExamInfo* data, int slot, bool selected);
    void Unload() override;
    bool hasRecord() const override { return linkExamInfo != nullptr; }

    // The answer type whose picture is shown: "obj", "sbj", "des", or empty
    // for a link exam that offers none.
    QString examType;
    TLinkExamInfo* linkExamInfo = nullptr;

    // Where the info dialog opens: just below the code label.
    QPoint InfoPoint() const;
    // Cards that only show link exams (the pattern screen's) offer neither
    // deleting nor publishing.
    void HideListActions();

Q_SIGNALS:
    void deleteClicked(TFrameLinkExam* card);
    // The sync icon: publish this link exam to the sister services.
    void syncClicked(TFrameLinkExam* card);

private:
    void labelLinkExamCodeClick();
    void imageCardClick();
    void imageAnswerTypeClick(const QString& type);
    void SetIcon(TCardImage* image, TIconListId list, int index);
    void LoadPicture();

    TCardImage* labelLinkExamCode = nullptr;
    QLabel* labelLinkExamName = nullptr;
    TCardImage* imageSync = nullptr;
    TCardImage* imageLinkExamDel = nullptr;
    TCardImage* imageMove = nullptr;
    TCardImage* imageDifficulty = nullptr;
    TCardImage* imageObj = nullptr;
    TCardImage* imageSbj = nullptr;
    TCardImage* imageDes = nullptr;
};

#pragma once

#include "model/Records.h"
#include "screens/common/CardBase.h"

#include <vector>

class QLineEdit;

// The lecture levels of a concept in card order: basic, detailed, summary.
inline constexpr int kConceptLectureLevels[] = {11, 12, 10};
// The record's member holding a level's lecture key (nullptr for another
// level), and the concept's lecture key of a level (0: none).
qint32 TConceptInfo::*ConceptLectureMember(int level);
qint32 ConceptLecture(const TConceptInfo& concept_, int level);
// The picture of a level's icon in the concept lecture strip: 0 … 2 with a
// lecture, 3 … 5 without.
int ConceptLectureIndex(int level, qint32 lectureKey);
// The lecture filter panels a concept counts for: 1 basic, 2 detailed,
// 3 summary, for each level that has a lecture.
std::vector<int> ConceptLecturePanels(const TConceptInfo& concept_);

// The picture area of a concept card.
inline constexpr QSize kConceptCardPicture(314, 214);
// A concept's page as its card shows it: at 65 percent, smoothly scaled, and
// no larger than the card's picture area (a larger page is scaled to fit it,
// keeping its proportions). Safe on any thread (the picture fetcher's
// workers prepare the pictures).
QImage ConceptCardPicture(const QImage& page);

// The card of one concept: key and name (a name box for a concept of this
// computer, whose title the user types), the "new" badge, the edit mark,
// the first page's picture and the three lecture icons. A click on the
// picture opens the preview; a click on a lecture icon plays the lecture,
// or adds one when the level has none; a right click opens the icon's
// lecture menu.
class TFrameConcept : public TCardBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 330;
    static constexpr int kHeight = 320;

    TFrameConcept(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent = nullptr);

    // Shows a record; the record stays the screen's.
    void LoadFrame(TConceptInfo* data, bool selected);
    void Unload() override;
    bool hasRecord() const override { return conceptInfo != nullptr; }
    // Fetches the picture again (after an edit).
    void RefreshFrame();
    void LoadLocalConceptImage();
    void LoadServerConceptImage(bool fresh = false);
    // A lecture made for the concept (value: the lecture's JSON text).
    void SetLecture(const QString& value, int level);
    // The name box takes the focus (a local concept without a title).
    void FocusName();
    // The lecture level of one of the card's lecture icons (0 for another
    // widget), and the screen position where a new lecture dialog opens.
    int LectureLevelOf(const QWidget* icon) const;
    QPoint LectureDialogPosition() const;
    // The lecture menu of a lecture icon of a server concept: "강의 추가"
    // (a level without a lecture), "강의 보기" (a level with one), and the
    // change and removal, which are not offered here.
    void LectureContextPopup(TCardImage* icon, const QPoint& globalPos);
    // Whether the menu's "강의 추가" adds a lecture (the icon itself adds
    // one either way).
    void SetMenuAddsLecture(bool adds) { m_menuAddsLecture = adds; }
    // The address of a server concept's first page picture.
    static QString ZoomPictureUrl(const QString& serverUrl, qint32 conceptKey);

    TConceptInfo* conceptInfo = nullptr;

Q_SIGNALS:
    void editClicked(TFrameConcept* card);

protected:
    QPixmap PreparePicture(const QImage& image) const override;

private:
    void imageCardClick();
    void imageLectureLevelClick(int level);
    void SetLectureIcons();
    TCardImage* LectureIcon(int level) const;

    TCardImage* labelConceptKey = nullptr;
    QLabel* labelConceptName = nullptr;
    QLineEdit* editConceptName = nullptr;
    QLabel* imageNew = nullptr;
    TCardImage* imageEdit = nullptr;
    TCardImage* imageBase = nullptr;
    TCardImage* imageDetail = nullptr;
    TCardImage* imageSummary = nullptr;
    bool m_menuAddsLecture = true;
};

#pragma once

#include "model/Records.h"
#include "screens/common/PictureFetcher.h"
#include "screens/common/ScreenFrame.h"

#include <QFrame>
#include <QLabel>

class QLineEdit;
class QToolButton;

// A clickable picture: an icon or a mark of a card.
class TCardImage : public QLabel {
    Q_OBJECT
public:
    explicit TCardImage(QWidget* parent);
    // The icon list position shown and the value the picture stands for
    // (a lecture key or count).
    int imageIndex = -1;
    int tag = 0;

Q_SIGNALS:
    void clicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void menuRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The card of one exam item (or of one passage): key, name, difficulty,
// answer types, lecture marks, twin group and its preview picture. Cards are
// created by the screens, kept in slots and reloaded with other records.
class TFrameExam : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 330;
    static constexpr int kHeight = 320;

    TFrameExam(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent = nullptr);

    // Shows a record ("exam" or "examtext"); the record stays the screen's.
    void LoadFrame(const QString& contentType, TExamInfo* data, int orderNo, bool selected);
    // Forgets the record (its list is being cleared) and hides the card.
    void Unload();
    // Re-reads the answer options and reloads the picture.
    void RefreshFrame();
    void LoadLocalContentImage();
    void LoadServerContentImage();
    void EmptyImage();
    // click true: the mark follows bClicked; false: a selected card becomes
    // unselected. Then the card is repainted.
    void SelectedImage(bool click);
    // A lecture added to the exam (value: the lecture's JSON text).
    void SetLecture(const QString& value, int level);
    // Writes a local exam's name and difficulty to its description file.
    bool updateLocalExamInfo();

    // Handlers.
    void imageCardClick();
    void labelContentKeyClick();
    void editContentNameButtonClick();
    void imageDifficultyClick();
    void imageAnswerTypeClick(int imageIndex);
    void imageLectureLevelClick(int level);

    QString contentType;
    QString examType;
    bool bClicked = false;
    TExamInfo* examInfo = nullptr;
    int orderNo = 0;

    TCardImage* imageCard = nullptr;
    TCardImage* linkImageEdit = nullptr;
    TCardImage* linkImageSelect = nullptr;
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

    // The picture URL the card waits for, or empty.
    const QString& pendingPicture() const { return m_pendingUrl; }
    // True once the card shows the picture of its current record.
    bool hasPicture() const { return m_pictureShown; }

Q_SIGNALS:
    // The select mark was pressed.
    void selectPressed(TFrameExam* card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void editClicked(TFrameExam* card);
    void deleteClicked(TFrameExam* card);
    void lectureMenuRequested(TFrameExam* card, TCardImage* icon, const QPoint& globalPos);
    void answerTypeMenuRequested(TFrameExam* card, TCardImage* icon, const QPoint& globalPos);
    void dragRequested(TFrameExam* card, Qt::KeyboardModifiers modifiers);
    void dropped(TFrameExam* target, QWidget* source);
    // A picture could not be fetched for another reason than its absence.
    void pictureFailed(const QString& text);
    // The card shows its picture (or the placeholder).
    void picturePainted(TFrameExam* card);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetAnswerIcons();
    void SetLectureIcons();
    void SetDifficultyIcon();
    void SetIcon(TCardImage* image, TIconListId list, int index);
    QString LocalFolder() const;
    void ShowPicture(const QImage& image);
    void OnPictureReady(const TPictureResult& result);

    TScreenContext& m_context;
    TPictureFetcher& m_pictures;
    QString m_pendingUrl;
    bool m_pictureShown = false;
};

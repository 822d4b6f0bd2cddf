#pragma once

#include "model/Records.h"
#include "net/Session.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/common/PictureFetcher.h"

#include <QString>

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;

// The picture-lecture dialog ("이미지 강의 미리보기"): the lecture's key and
// name above its picture, fetched from the server's file area. A picture of
// several pages (taller than the picture box) is paged through with the
// arrows, the wheel or Page Up/Down.
//
// A click on the picture or on the close button closes the dialog with OK,
// Escape with Cancel. The title bar and the lecture name drag the dialog.
class TFormImageLecture : public TFramedDialog {
    Q_OBJECT
public:
    explicit TFormImageLecture(TSession& session, QWidget* parent = nullptr);
    ~TFormImageLecture() override;

    void LoadForm(const TLectureInfo& lecture);
    // Fetches the picture "<key>-<content type>.png" of the lecture folder.
    void LoadImage(qint32 lectureKey, const QString& contentType);

    // What the dialog shows.
    bool isLoading() const { return !m_url.isEmpty(); }
    bool hasPicture() const;
    int pageCount() const;
    int currentPage() const;
    QString lectureKeyText() const;
    QString lectureNameText() const;
    void ShowPage(int page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnPictureReady(const TPictureResult& result);
    void ShowNote(const QString& text, const char* kind);
    void UpdatePager();

    TSession& m_session;
    TPictureFetcher m_pictures;
    QString m_url;

    QLabel* labelLecture = nullptr;
    QLabel* labelLectureKey = nullptr;
    QLabel* labelContentsName = nullptr;
    QFrame* panelPages = nullptr;
    QToolButton* btnPrevPage = nullptr;
    QLabel* labelPage = nullptr;
    QToolButton* btnNextPage = nullptr;
    QScrollArea* scrollLecture = nullptr;
    QLabel* imageLecture = nullptr;
};

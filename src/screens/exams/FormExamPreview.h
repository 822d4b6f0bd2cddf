#pragma once

#include "model/Records.h"
#include "net/Session.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/common/IconLists.h"
#include "screens/common/PictureFetcher.h"

#include <QString>

#include <memory>
#include <vector>

class QAbstractButton;
class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;
class QPushButton;

// The preview dialog ("문항미리보기"): an exam's zoomed picture beside the
// picture of its passage. The exams that share the passage can be paged
// through with the arrows, and the passage can be unlinked from the exam
// shown. Without a passage the dialog shows the exam alone, narrowed.
//
// Server pictures are fetched off the window's thread; until one arrives its
// area shows a quiet loading note. A picture the server does not have shows
// the placeholder picture. A picture taller than 440 pixels makes the dialog
// the picture's height + 70 high, at most 820.
//
// A click on either picture, Escape or the close button closes the dialog,
// always with Accepted. The wheel scrolls the picture area under the mouse
// by 20 pixels a notch; the title bar drags the dialog.
class TFormExamPreview : public TFramedDialog {
    Q_OBJECT
public:
    TFormExamPreview(TSession& session, const TIconLists& icons, QWidget* parent = nullptr);
    ~TFormExamPreview() override;

    // An exam shown in the given answer type ("obj", "sbj", "des"; empty for
    // the exam's base type), beside its passage and with the passage's other
    // exams to page through.
    void LoadForm(const TExamInfo& exam, const QString& examType);
    // A passage, with the first of its exams.
    void LoadForm(const TExamTextInfo& passage);
    // An exam known by its keys only (link exam and pattern cards): the
    // icons and labels come from the given values; no exams to page through.
    // contentType is the content type of the exam's picture address ("exam"
    // when empty).
    void LoadForm(qint32 examKey, qint32 examtextKey, const QString& examType, const QString& difficulty,
                  const QString& contentType, const QString& examName);

    // What the dialog shows.
    bool isPassageShown() const { return m_passageShown; }
    qint32 shownExamKey() const { return m_shownExam.exam_key; }
    const QString& shownExamType() const { return m_strExamType; }
    // 1-based position of the exam shown among the passage's exams, and
    // their number (0 when the passage's exams were not fetched).
    int currentPosition() const { return m_intCurExamIndex; }
    int groupCount() const { return static_cast<int>(m_listExamInfo.size()); }
    // True while a server picture is on its way.
    bool isLoadingPictures() const { return !m_examUrl.isEmpty() || !m_examTextUrl.isEmpty(); }
    // The dialog's own picture fetcher (its cache lives as long as the
    // dialog).
    TPictureFetcher& pictures() { return m_pictures; }

    // Moves the dialog up so that it ends 10 pixels inside its screen's work
    // area, as the main window placed it, after it has grown.
    void KeepOnScreen();

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TPictureArea {
        QScrollArea* scroll = nullptr;
        QLabel* image = nullptr;
        // The server picture the area shows or waits for; a changed picture
        // from the server replaces it.
        QString serverUrl;
    };

    TPictureArea BuildPictureArea(const QString& name);
    // Places every control for the dialog's size and halves.
    void ArrangeControls();
    // Back to the state before any LoadForm: both halves, no group.
    void ResetForm();
    // Hides the passage half and narrows the dialog to the exam picture
    // area's width + extraWidth.
    void HidePassage(int extraWidth);

    void LoadExamInfo(const TExamInfo& exam, const QString& examType);
    void ShowNoExam();
    // The passage half: its picture and, for a server passage, its exams.
    void LoadPassage(const TExamTextInfo& passage, qint32 examKey);
    void LoadTextGroup(qint32 examtextKey, qint32 examKey);
    void ShowGroupPosition();
    void MoveInGroup(int step);
    void btnDisconnectExamTextClick();

    void LoadServerPicture(TPictureArea& area, QString& pendingUrl, const QString& url);
    void LoadLocalPicture(TPictureArea& area, QString& pendingUrl, const QString& path);
    void OnPictureReady(const TPictureResult& result);
    void ShowPicture(TPictureArea& area, const QPixmap& picture);
    void ShowNote(TPictureArea& area, const QString& text, const char* kind);
    void ShowPlaceholder(TPictureArea& area);
    void ApplyPictureHeight(int pictureHeight);
    void ScrollArea(QScrollArea* area, int angleDelta);

    TSession& m_session;
    const TIconLists& m_icons;
    TPictureFetcher m_pictures;

    // The exams of the passage (owned) and the 1-based position of the one
    // shown.
    std::vector<std::unique_ptr<TExamInfo>> m_listExamInfo;
    int m_intCurExamIndex = 1;
    TExamInfo m_shownExam;
    QString m_strExamType;
    bool m_passageShown = true;
    int m_narrowExtra = 40;
    QString m_examUrl;
    QString m_examTextUrl;

    // Wheel rotation not yet turned into notches, and the area it belongs to.
    int m_wheelRest = 0;
    QScrollArea* m_wheelArea = nullptr;

    QLabel* labelExamText = nullptr;
    QLabel* labelExamTextKey = nullptr;
    QFrame* panelArrows = nullptr;
    QToolButton* btnPrevExam = nullptr;
    QLabel* labelExamCnt = nullptr;
    QToolButton* btnNextExam = nullptr;
    QPushButton* btnDisconnectExamText = nullptr;
    TPictureArea m_examTextArea;

    QLabel* labelExam = nullptr;
    QLabel* imageDifficulty = nullptr;
    QLabel* imageExamType = nullptr;
    QLabel* labelExamKey = nullptr;
    QLabel* labelExamName = nullptr;
    TPictureArea m_examArea;
};

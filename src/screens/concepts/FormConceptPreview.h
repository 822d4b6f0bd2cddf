#pragma once

#include "model/Records.h"
#include "net/Session.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/common/PictureFetcher.h"

class QLabel;
class QScrollArea;

// "개념 미리보기": a concept's key and name and its first page's picture at
// its natural size in a scrolling box (the server's picture, or the file of a
// concept of this computer). A click on the picture closes it (OK), Escape
// cancels; the wheel over the picture scrolls 20 pixels a notch.
class TFormConceptPreview : public TFramedDialog {
    Q_OBJECT
public:
    explicit TFormConceptPreview(TSession& session, QWidget* parent = nullptr);

    void LoadForm(const TConceptInfo& concept_);
    // The picture shown (null while none).
    QPixmap shownPicture() const;
    bool isLoadingPicture() const { return !m_pendingUrl.isEmpty(); }
    // The text shown instead of a picture (none, failed), or empty.
    QString noteText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadPreviewImage(const QString& url);
    void LocalPreviewImage(const QString& path);
    void OnPictureReady(const TPictureResult& result);
    void ShowPicture(const QPixmap& picture);
    void ShowNote(const QString& text);

    TSession& m_session;
    TPictureFetcher m_pictures;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_key = nullptr;
    QLabel* m_name = nullptr;
    QString m_pendingUrl;
    QString m_shownUrl;
};

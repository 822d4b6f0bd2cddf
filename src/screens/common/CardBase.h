#pragma once

#include "screens/common/PictureFetcher.h"
#include "screens/common/ScreenFrame.h"

#include <QColor>
#include <QFrame>
#include <QLabel>

#include <functional>
#include <optional>
#include <vector>

class TCardBase;

// A clickable picture: an icon or a mark of a card.
class TCardImage : public QLabel {
    Q_OBJECT
public:
    explicit TCardImage(QWidget* parent);
    // The icon list position shown and the value the picture stands for
    // (a lecture key or count, the select mark's 1 for selected).
    int imageIndex = -1;
    int tag = 0;

Q_SIGNALS:
    void clicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void menuRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// How a kind of card looks and treats its picture.
struct TCardLook {
    QString objectName;
    QSize size;
    QRect selectMark;
    QRect picture;
    // Border width and colour of an unselected card; a selected card's
    // border is 2 pixels of RGB 0, 153, 255.
    int unselectedBorder = 2;
    QColor border{160, 160, 160};
    // Shown before the failure's own text when a picture could not be
    // fetched for another reason than an HTTP error status (empty: the
    // failure's text alone).
    QString otherFailureText;
};

// The picture failures of one page of cards (or of a side column), told in
// one message once the page has every picture it waits for: how many could
// not be shown, and why (each reason once). 404s are not failures.
class TPictureProblems {
public:
    // A new page: what was noted goes unreported.
    void Reset() {
        m_count = 0;
        m_reasons.clear();
    }
    void Add(const QString& reason);
    // The message when something failed and no card of cards (shown ones)
    // still waits for a picture; the failures are then forgotten. Empty
    // otherwise.
    QString Take(const std::vector<TCardBase*>& cards);

private:
    int m_count = 0;
    QStringList m_reasons;
};

// What every card of the card screens shares: the slot it stands in, the
// select mark and the border that show whether its record is in the cart,
// its preview picture (from the server's file area through the screen's
// picture fetcher, or from a local file), and dragging and dropping cards.
// A card refers to its record; the screen owns it.
class TCardBase : public QFrame {
    Q_OBJECT
public:
    TCardBase(TScreenContext& context, TPictureFetcher& pictures, const TCardLook& look, QWidget* parent);

    // The slot on the page.
    int orderNo = 0;
    // The card's record is in the cart.
    bool bClicked = false;

    // click true: the mark follows bClicked; false: a selected card becomes
    // unselected. The card is repainted either way.
    void SelectedImage(bool click);
    bool isSelected() const { return m_select->tag == 1; }
    // The select mark is hidden until the screen shows it (screens with a
    // cart do).
    void ShowSelectMark(bool shown);
    // What the select mark's tip says (by default that it fills the cart).
    void SetSelectMarkToolTip(const QString& text);

    // Whether the border shows the card selected: by default while its
    // record is in the cart; cards of a side column while they are current.
    virtual bool isHighlighted() const { return isSelected(); }

    // The card takes dropped cards only from sources this accepts (unset:
    // every card).
    void AcceptDropsFrom(std::function<bool(const QWidget* source)> accepts) {
        setAcceptDrops(true);
        m_acceptsFrom = std::move(accepts);
    }
    bool AcceptsDropFrom(const QWidget* source) const { return !m_acceptsFrom || m_acceptsFrom(source); }

    // The record's list is being cleared: the card forgets it and hides.
    virtual void Unload();
    // True while the card shows a record.
    virtual bool hasRecord() const = 0;

    // The picture URL the card waits for, or empty.
    const QString& pendingPicture() const { return m_pendingUrl; }
    // True once the card shows the picture of its current record (or the
    // placeholder).
    bool hasPicture() const { return m_pictureShown; }

Q_SIGNALS:
    void selectPressed(TCardBase* card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // The move handle was pressed: the screen starts dragging the card.
    void dragRequested(TCardBase* card, Qt::KeyboardModifiers modifiers);
    // A card was dropped on this one (modifiers: the keys held at the drop).
    void dropped(TCardBase* target, QWidget* source, Qt::KeyboardModifiers modifiers);
    // A picture could not be fetched or read for another reason than its
    // absence; emitted before the card shows the placeholder of an
    // unreadable picture.
    void pictureFailed(const QString& text);
    // The card shows its picture (or the placeholder).
    void picturePainted(TCardBase* card);

protected:
    // A picture or label of the card at a fixed place, named for the skin
    // and the tests.
    TCardImage* AddCardImage(const char* name, QRect geometry);
    // Fetches a server picture: a picture fetched before shows at once (unless
    // fresh is asked for), others when the fetcher delivers. Either way the
    // card shows the picture the server has: one shown from before is
    // replaced when the server has changed it.
    void LoadServerPicture(const QString& url, bool fresh = false);
    // Shows a local picture file. A missing file shows the placeholder
    // without a word; a file that is there but cannot be read shows the
    // placeholder and is reported.
    void LoadLocalPicture(const QString& path);
    // The placeholder of a picture the server does not have.
    void EmptyImage();
    // How a fetched picture is shown; by default larger pictures are scaled
    // down to fit the picture area.
    virtual QPixmap PreparePicture(const QImage& image) const;
    // A press on the handle starts dragging the card; so does moving the
    // mouse with the button held after a press on the card itself.
    void SetDragHandle(TCardImage* handle);

    TCardImage* imagePicture() const { return m_picture; }
    TCardImage* selectMark() const { return m_select; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    TScreenContext& m_context;
    TPictureFetcher& m_pictures;

private:
    void OnPictureReady(const TPictureResult& result);
    void Show(const QPixmap& pixmap);
    void ShowPlaceholder();

    TCardLook m_look;
    TCardImage* m_picture = nullptr;
    TCardImage* m_select = nullptr;
    QString m_pendingUrl;
    // The server picture of the card's record, shown or on its way.
    QString m_pictureUrl;
    bool m_pictureShown = false;
    bool m_draggable = false;
    // Where the left button went down on the card, while it is held.
    std::optional<QPoint> m_pressedAt;
    Qt::KeyboardModifiers m_pressModifiers;
    std::function<bool(const QWidget* source)> m_acceptsFrom;
};

/*
 * Cards and their picture state. TPictureProblems gathers the picture failures of a page and
 * releases one message once no shown card still waits. TCardImage is a label that turns presses
 * and context-menu requests into signals. TCardBase holds two URLs: m_pendingUrl, the reply the
 * card waits for, and m_pictureUrl, the picture of its current record even when that picture came
 * from the cache. It compares every reply from the shared fetcher with both, so a late reply for
 * an earlier record is dropped. Every picture shown goes through Show, which sets m_pictureShown
 * and emits picturePainted. Drags are not moved here: the card only emits dragRequested and
 * dropped.
 */
#include "screens/common/CardBase.h"

#include "screens/common/DragObject.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QColor kSelectedBorder(0, 153, 255);
} // namespace

// The count grows with every failure, but each reason is stored only once. For example, three
// failures with the same reason give a count of 3 and one reason.
void TPictureProblems::Add(const QString& reason) {
    ++m_count;
    if (!m_reasons.contains(reason)) {
        m_reasons << reason;
    }
}

QString TPictureProblems::Take(const std::vector<TCardBase*>& cards) {
    // While any visible card still waits for a picture, nothing is returned and the failures are
    // kept for a later call. Hidden and null cards are not counted.
    if (m_count == 0 || std::any_of(cards.begin(), cards.end(), [](const TCardBase* card) {
            return card && !card->isHidden() && !card->pendingPicture().isEmpty();
        })) {
        return {};
    }
    // A few reasons are enough to see what went wrong.
    constexpr qsizetype kReasonsShown = 5;
    QString text = u"그림 %1개를 표시하지 못했습니다."_s.arg(m_count);
    // For example, seven different reasons show the first five, followed by a line naming the
    // other 2.
    for (qsizetype i = 0; i < std::min(kReasonsShown, m_reasons.size()); ++i) {
        text += u"\n\n"_s + m_reasons.at(i);
    }
    if (m_reasons.size() > kReasonsShown) {
        text += u"\n\n그 밖의 이유 %1가지"_s.arg(m_reasons.size() - kReasonsShown);
    }
    // Resetting after the message is built means each failure is reported only once.
    Reset();
    return text;
}

TCardImage::TCardImage(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

void TCardImage::mousePressEvent(QMouseEvent* event) {
    // Both buttons are reported, each with the keys held. Whoever listens decides what each button
    // does.
    Q_EMIT clicked(event->button(), event->modifiers());
    QLabel::mousePressEvent(event);
}

void TCardImage::contextMenuEvent(QContextMenuEvent* event) {
    // The event is accepted, so the request does not also reach the card or its parents.
    Q_EMIT menuRequested(event->globalPos());
    event->accept();
}

// context and pictures are references and must outlive the card, while look is copied into m_look.
TCardBase::TCardBase(TScreenContext& context, TPictureFetcher& pictures, const TCardLook& look, QWidget* parent)
    : QFrame(parent), m_context(context), m_pictures(pictures), m_look(look) {
    setObjectName(look.objectName);
    setFixedSize(look.size);
    setAttribute(Qt::WA_StyledBackground, true);

    m_picture = new TCardImage(this);
    m_picture->setObjectName(u"imageCard"_s);
    m_picture->setGeometry(look.picture);
    m_picture->setCursor(Qt::PointingHandCursor);

    m_select = new TCardImage(this);
    m_select->setObjectName(u"linkImageSelect"_s);
    m_select->setGeometry(look.selectMark);
    m_select->setCursor(Qt::PointingHandCursor);
    m_select->setToolTip(u"카트에 담기"_s);
    m_select->hide();
    connect(m_select, &TCardImage::clicked, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) { Q_EMIT selectPressed(this, button, modifiers); });
    // Every card is connected to the screen's one fetcher and sees every reply. OnPictureReady
    // keeps only the replies for this card's URLs.
    connect(&m_pictures, &TPictureFetcher::pictureReady, this, &TCardBase::OnPictureReady);
}

// tag 1 means selected, and isSelected and isHighlighted read it. For example, click true with
// bClicked true sets tag 1 and the "selected" picture, and update repaints the border in the
// selected colour.
void TCardBase::SelectedImage(bool click) {
    if (click) {
        m_select->tag = bClicked ? 1 : 0;
    } else if (bClicked) {
        bClicked = false;
        m_select->tag = 0;
    }
    m_select->setPixmap(m_context.icons.picture(u"exam"_s, m_select->tag == 1 ? u"selected"_s : u"choice"_s));
    update();
}

TCardImage* TCardBase::AddCardImage(const char* name, QRect geometry) {
    auto* widget = new TCardImage(this);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

void TCardBase::ShowSelectMark(bool shown) { m_select->setVisible(shown); }

void TCardBase::SetSelectMarkToolTip(const QString& text) { m_select->setToolTip(text); }

// Clearing both URLs makes any reply still on its way for the old record be ignored.
void TCardBase::Unload() {
    m_pendingUrl.clear();
    m_pictureUrl.clear();
    hide();
}

// ---- pictures ---------------------------------------------------------------------

void TCardBase::LoadServerPicture(const QString& url, bool fresh) {
    // Both URLs point to the new picture, and hasPicture stays false until Show runs.
    m_pendingUrl = url;
    m_pictureUrl = url;
    m_pictureShown = false;
    if (fresh) {
        // The cached entry is dropped, so the Request below fetches the picture again.
        m_pictures.Forget(url);
    } else if (const std::optional<TPictureResult> cached = m_pictures.Lookup(url)) {
        // Shown now; the server is asked whether it changed meanwhile.
        OnPictureReady(*cached);
        return;
    }
    // The previous record's picture is not left showing while the new one is fetched.
    m_picture->clear();
    m_pictures.Request(url);
}

void TCardBase::LoadLocalPicture(const QString& path) {
    // Both URLs are cleared so no server reply for an earlier record replaces the local picture.
    m_pendingUrl.clear();
    m_pictureUrl.clear();
    // A picture the editor has not written (yet) is no fault: the card shows
    // the placeholder, as for a picture the server does not have.
    if (!QFileInfo::exists(path)) {
        ShowPlaceholder();
        return;
    }
    const QImage image(path);
    if (image.isNull()) {
        // There but not readable (empty, damaged, too large): reported,
        // and the card shows the placeholder.
        Q_EMIT pictureFailed(u"그림 파일을 읽을 수 없습니다: %1"_s.arg(path));
        ShowPlaceholder();
        return;
    }
    Show(PreparePicture(image));
}

QPixmap TCardBase::PreparePicture(const QImage& image) const {
    // Pictures made for the card fit as they are; larger ones are scaled down.
    const QSize room = m_picture->size();
    QPixmap pixmap = QPixmap::fromImage(image);
    // Pictures are only ever scaled down, keeping their proportions. For example, with room of
    // 200×150, a 400×200 image becomes 200×100, while a 100×80 image stays as it is.
    if (pixmap.width() > room.width() || pixmap.height() > room.height()) {
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return pixmap;
}

void TCardBase::Show(const QPixmap& pixmap) {
    m_picture->setPixmap(pixmap);
    m_pictureShown = true;
    Q_EMIT picturePainted(this);
}

void TCardBase::EmptyImage() {
    // A picture still on its way for the card's previous record is not shown.
    m_pendingUrl.clear();
    m_pictureUrl.clear();
    ShowPlaceholder();
}

void TCardBase::ShowPlaceholder() {
    // Unlike PreparePicture, the placeholder is scaled to the picture area whether it is larger or
    // smaller than that area.
    Show(m_context.icons.picture(u"exam"_s, u"exampreview-empty"_s)
             .scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TCardBase::OnPictureReady(const TPictureResult& result) {
    // This is not the reply the card waits for. It counts only as a change to the picture already
    // shown for the current record.
    if (m_pendingUrl.isEmpty() || result.url != m_pendingUrl) {
        // The server changed the picture the card shows from the cache (or
        // no longer has it).
        if (!m_pictureUrl.isEmpty() && result.url == m_pictureUrl) {
            // A failure other than not-found leaves the cached picture showing, with no message.
            if (result.ok) {
                Show(result.prepared ? QPixmap::fromImage(result.image) : PreparePicture(result.image));
            } else if (result.notFound()) {
                ShowPlaceholder();
            }
        }
        return;
    }
    // The URL is cleared before any signal is emitted, so a handler that calls
    // TPictureProblems::Take already sees this card as no longer waiting.
    m_pendingUrl.clear();
    if (result.ok) {
        Show(result.prepared ? QPixmap::fromImage(result.image) : PreparePicture(result.image));
    } else if (result.notFound()) {
        ShowPlaceholder();
    } else if (result.status == 0 && !m_look.otherFailureText.isEmpty()) {
        Q_EMIT pictureFailed(m_look.otherFailureText + u'\n' + result.errorText);
    } else {
        Q_EMIT pictureFailed(result.errorText);
        // A file that came but is not a picture that can be read.
        if (result.unreadable) {
            ShowPlaceholder();
        }
    }
}

// ---- border, drag and drop ----------------------------------------------------------

void TCardBase::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const bool selected = isHighlighted();
    // A highlighted card always gets a 2-pixel border. Otherwise the look's width and colour are
    // used.
    const int width = selected ? 2 : m_look.unselectedBorder;
    painter.setPen(QPen(selected ? kSelectedBorder : m_look.border, width));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle: keep it inside the card.
    const int inset = width / 2;
    // For example, width 2 gives an inset of 1 and an adjustment of (1, 1, −1, −1). Width 3 gives
    // (1, 1, −2, −2), so the whole pen stays inside the card.
    painter.drawRect(rect().adjusted(inset, inset, -(width - inset), -(width - inset)));
}

// Setting m_draggable also makes presses on the card body start drags, through the mouse handlers
// below.
void TCardBase::SetDragHandle(TCardImage* handle) {
    setAcceptDrops(true);
    m_draggable = true;
    connect(handle, &TCardImage::clicked, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        if (button == Qt::LeftButton) {
            Q_EMIT dragRequested(this, modifiers);
        }
    });
}

void TCardBase::mousePressEvent(QMouseEvent* event) {
    if (m_draggable && event->button() == Qt::LeftButton) {
        // The press point is kept only for the left button and only on draggable cards. Without
        // it, mouseMoveEvent never starts a drag.
        m_pressedAt = event->position().toPoint();
        m_pressModifiers = event->modifiers();
    }
    QFrame::mousePressEvent(event);
}

void TCardBase::mouseMoveEvent(QMouseEvent* event) {
    // The distance is horizontal plus vertical movement. For example, 6 right and 4 down count as
    // 10. The point is reset so that one press starts at most one drag.
    if (m_pressedAt && event->buttons().testFlag(Qt::LeftButton) &&
        (event->position().toPoint() - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressedAt.reset();
        Q_EMIT dragRequested(this, m_pressModifiers);
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void TCardBase::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing the button before the drag distance is reached starts no drag.
    m_pressedAt.reset();
    QFrame::mouseReleaseEvent(event);
}

void TCardBase::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry a card object and come from an accepted source are taken, and
    // dropEvent checks both again before it acts.
    if (const TMyDragObject* drag = TMyDragObject::From(event->mimeData()); drag && AcceptsDropFrom(drag->card())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TCardBase::dropEvent(QDropEvent* event) {
    const TMyDragObject* drag = TMyDragObject::From(event->mimeData());
    if (!drag || !AcceptsDropFrom(drag->card())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop only reports the target, the source card and the keys held. The screen moves or
    // copies the records.
    Q_EMIT dropped(this, drag->card(), event->modifiers());
}

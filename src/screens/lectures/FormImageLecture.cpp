/*
 * Shows one lecture's picture, fetched from the server, in a scroll box that is one page (400
 * pixels) high, and lets the user page through it. LoadForm or LoadImage stores the picture's URL
 * in m_url and asks TPictureFetcher for it. OnPictureReady accepts only the result for that URL,
 * then shows the picture or a note in the same label. The pager is computed each time from the
 * label's height and the scroll bar's position, not stored. It is refreshed on every scroll, page
 * change and fetch result. Clicks and wheel turns reach the dialog through an event filter, and
 * keys through keyPressEvent.
 */
#include "screens/lectures/FormImageLecture.h"

#include "screens/common/OutsideText.h"
#include "store/Addressing.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A lecture picture is 640 pixels wide; one page of it is 400 pixels high,
// which is what the picture box shows at a time.
constexpr int kPageWidth = 640;
// The page height is also the height of the scroll box, so one scroll step of kPageHeight moves
// exactly one page.
constexpr int kPageHeight = 400;
constexpr int kMargin = 20;
constexpr int kHeaderTop = TFramedDialog::contentTop() + 6;
constexpr int kHeaderHeight = 24;
constexpr int kAreaTop = 70;

// These notes take the picture's place in the same label while loading, when the server has no
// picture, or when the fetch fails.
constexpr char kLoadingNote[] = "강의 그림을 불러오는 중…";
constexpr char kMissingNote[] = "이 강의에는 아직 그림이 없습니다.";
constexpr char kFailedNote[] = "강의 그림을 불러오지 못했습니다.";
constexpr char kNonHttpErrorText[] = "그림을 받는 중 HTTP 이외의 오류가 발생하였습니다.";

QLabel* NewLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// The buttons take no focus, so clicking an arrow leaves keyboard focus where it was and Page
// Up/Down and the arrow keys keep reaching the dialog.
QToolButton* NewButton(const QString& name, const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// Builds the header (caption, key, name), the pager and the picture box, then sizes the dialog to
// fit them.
TFormImageLecture::TFormImageLecture(TSession& session, QWidget* parent)
    : TFramedDialog(u"TFormImageLecture"_s, u"이미지 강의 미리보기"_s, u"그림을 누르면 닫힙니다 · Esc 취소"_s, parent),
      m_session(session), m_pictures(session.api.httpOptions(), 1) {
    // The close button closes with OK, as a click on the picture does.
    titleBar()->closeButton()->setObjectName(u"imageClose"_s);
    setLeaveResults(Rejected, Accepted);

    labelLecture = NewLabel(u"labelLecture"_s, this);
    labelLecture->setText(u"강의"_s);
    labelLecture->setProperty("caption", true);
    labelLecture->setAlignment(Qt::AlignCenter);
    labelLectureKey = NewLabel(u"labelLectureKey"_s, this);
    labelLectureKey->setProperty("key", true);
    labelContentsName = NewLabel(u"labelContentsName"_s, this);
    addDragGrip(labelContentsName);

    panelPages = new QFrame(this);
    panelPages->setObjectName(u"panelPages"_s);
    btnPrevPage = NewButton(u"btnPrevPage"_s, u"◀"_s, u"이전 쪽"_s, panelPages);
    labelPage = NewLabel(u"labelPage"_s, panelPages);
    labelPage->setAlignment(Qt::AlignCenter);
    btnNextPage = NewButton(u"btnNextPage"_s, u"▶"_s, u"다음 쪽"_s, panelPages);
    // The three pager widgets sit side by side: 26 + 60 + 26 = 112 pixels, the width given to
    // panelPages below.
    btnPrevPage->setGeometry(0, 0, 26, 26);
    labelPage->setGeometry(26, 0, 60, 26);
    btnNextPage->setGeometry(86, 0, 26, 26);
    connect(btnPrevPage, &QToolButton::clicked, this, [this] { ShowPage(currentPage() - 1); });
    connect(btnNextPage, &QToolButton::clicked, this, [this] { ShowPage(currentPage() + 1); });

    scrollLecture = new QScrollArea(this);
    scrollLecture->setObjectName(u"scrollLecture"_s);
    scrollLecture->setFrameShape(QFrame::NoFrame);
    // The label keeps the size set in OnPictureReady or ShowNote rather than being stretched to
    // the viewport, so its height is the picture's height, which pageCount relies on.
    scrollLecture->setWidgetResizable(false);
    scrollLecture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scrollLecture->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollLecture->setFocusPolicy(Qt::NoFocus);
    // The label is created without a parent; setWidget makes the scroll area its owner.
    imageLecture = NewLabel(u"imageLecture"_s, nullptr);
    imageLecture->setAlignment(Qt::AlignCenter);
    imageLecture->setCursor(Qt::PointingHandCursor);
    imageLecture->setToolTip(u"누르면 닫힙니다"_s);
    scrollLecture->setWidget(imageLecture);
    // Dragging the scroll bar also moves between pages, so the pager follows the bar directly.
    connect(scrollLecture->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdatePager(); });

    // The box is one page wide plus the vertical bar, which is always reserved. If the bar is 17
    // pixels wide, the dialog is 20 + 657 + 20 = 697 by 70 + 400 + 20 = 490.
    const int barWidth = scrollLecture->verticalScrollBar()->sizeHint().width();
    const int areaWidth = kPageWidth + barWidth;
    setFixedSize(kMargin + areaWidth + kMargin, kAreaTop + kPageHeight + kMargin);
    labelLecture->setGeometry(kMargin, kHeaderTop + 1, 40, kHeaderHeight - 2);
    labelLectureKey->setGeometry(kMargin + 48, kHeaderTop, 80, kHeaderHeight);
    // The name starts 132 pixels in and stops 124 pixels before the right edge, which leaves room
    // for the 112-pixel pager.
    labelContentsName->setGeometry(kMargin + 132, kHeaderTop, areaWidth - 132 - 124, kHeaderHeight);
    panelPages->setGeometry(kMargin + areaWidth - 112, kHeaderTop - 1, 112, 26);
    scrollLecture->setGeometry(kMargin, kAreaTop, areaWidth, kPageHeight);

    // The viewport is watched as well as the label, because a picture shorter than the box leaves
    // empty viewport below it, and clicks and wheel turns there must act the same.
    for (QWidget* watched : {static_cast<QWidget*>(imageLecture), scrollLecture->viewport()}) {
        watched->installEventFilter(this);
    }
    connect(&m_pictures, &TPictureFetcher::pictureReady, this, &TFormImageLecture::OnPictureReady);
    UpdatePager();
}

// Detaches the dialog as event filter from all its child widgets before they are destroyed along
// with it.
TFormImageLecture::~TFormImageLecture() {
    for (QWidget* child : findChildren<QWidget*>()) {
        child->removeEventFilter(this);
    }
}

// The name is shown elided and the full name is kept as its tooltip; lectureNameText reads it back
// from there.
void TFormImageLecture::LoadForm(const TLectureInfo& lecture) {
    labelLectureKey->setText(QString::number(lecture.lecture_key));
    ShowOutsideElided(labelContentsName, lecture.lecture_name);
    SetOutsideToolTip(labelContentsName, lecture.lecture_name);
    LoadImage(lecture.lecture_key, lecture.content_type);
}

// m_url marks the request as pending and also identifies its answer. A later call replaces it, so
// a result for an earlier lecture is dropped in OnPictureReady.
void TFormImageLecture::LoadImage(qint32 lectureKey, const QString& contentType) {
    m_url = GetLectureFileUrl(m_session.settings.serverUrl, lectureKey, contentType, u"png"_s);
    ShowNote(QString::fromUtf8(kLoadingNote), "loading");
    m_pictures.Request(m_url);
}

// ShowNote clears the pixmap, so this is true only after a successful fetch.
bool TFormImageLecture::hasPicture() const { return !imageLecture->pixmap().isNull(); }

// Rounds up to whole pages: a picture 1000 pixels high gives (1000 + 399) / 400 = 3 pages. Even an
// empty picture counts as 1 page, and a note counts as 0.
int TFormImageLecture::pageCount() const {
    return hasPicture() ? std::max(1, (imageLecture->height() + kPageHeight - 1) / kPageHeight) : 0;
}

// Derives the page from the scroll position.
int TFormImageLecture::currentPage() const {
    if (!hasPicture()) {
        return 0;
    }
    const QScrollBar* bar = scrollLecture->verticalScrollBar();
    // The last page may be shorter than the box: at the end of the picture
    // the last page is shown.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum()) {
        // Example: a picture 1000 pixels high in a 400-pixel box has a scroll maximum of 600. At
        // 600, plain division gives 600 / 400 + 1 = 2, although the end of page 3 is on screen, so
        // this case returns 3.
        return pageCount();
    }
    return std::min(pageCount(), bar->value() / kPageHeight + 1);
}

QString TFormImageLecture::lectureKeyText() const { return labelLectureKey->text(); }

QString TFormImageLecture::lectureNameText() const { return labelContentsName->toolTip(); }

// Page numbers start at 1. Numbers outside 1 to pageCount are ignored, so "previous" on page 1,
// "next" on the last page and any call without a picture do nothing. For page 3 of a 1000-pixel
// picture, the value 800 is clamped by the scroll bar to 600, and currentPage still reports 3.
void TFormImageLecture::ShowPage(int page) {
    if (page < 1 || page > pageCount()) {
        return;
    }
    scrollLecture->verticalScrollBar()->setValue((page - 1) * kPageHeight);
    UpdatePager();
}

void TFormImageLecture::UpdatePager() {
    const int pages = pageCount();
    // The pager is hidden when there is no picture or only one page.
    panelPages->setVisible(pages > 1);
    const int page = currentPage();
    labelPage->setText(u"%1 / %2"_s.arg(page).arg(pages));
    btnPrevPage->setEnabled(page > 1);
    btnNextPage->setEnabled(page < pages);
}

// Ignores results when nothing is pending or when the URL is not the one awaited.
void TFormImageLecture::OnPictureReady(const TPictureResult& result) {
    if (m_url.isEmpty() || result.url != m_url) {
        return;
    }
    // Cleared before the result is shown, so isLoading is false from here on, whatever the
    // outcome.
    m_url.clear();
    if (result.ok) {
        const QPixmap picture = QPixmap::fromImage(result.image);
        // Removing the "note" property and re-polishing drops any note styling the style sheet
        // applied to the label.
        imageLecture->setProperty("note", QVariant());
        imageLecture->style()->unpolish(imageLecture);
        imageLecture->style()->polish(imageLecture);
        imageLecture->setText(QString());
        imageLecture->setPixmap(picture);
        // At least as wide as the viewport, so a narrow picture is centred; scrolling back to 0
        // starts on page 1.
        imageLecture->resize(std::max(picture.width(), scrollLecture->viewport()->width()), picture.height());
        scrollLecture->verticalScrollBar()->setValue(0);
    } else if (result.notFound()) {
        ShowNote(QString::fromUtf8(kMissingNote), "empty");
    } else {
        ShowNote(QString::fromUtf8(kFailedNote), "failed");
        // For a status of 400 or more, the server's error text is shown; otherwise a generic
        // non-HTTP message is shown.
        m_session.prompter.Fail(result.status >= 400 ? result.errorText : QString::fromUtf8(kNonHttpErrorText));
    }
    UpdatePager();
}

// Clearing the pixmap makes hasPicture false and pageCount 0. The "note" property, set to the kind
// and re-polished, lets the style sheet style each kind. Sizing the label to the viewport centres
// the text in the box.
void TFormImageLecture::ShowNote(const QString& text, const char* kind) {
    imageLecture->setPixmap(QPixmap());
    imageLecture->setText(text);
    imageLecture->setProperty("note", QString::fromLatin1(kind));
    imageLecture->style()->unpolish(imageLecture);
    imageLecture->style()->polish(imageLecture);
    imageLecture->resize(scrollLecture->viewport()->size());
}

// A left press on the picture or the empty box accepts the dialog and is consumed.
bool TFormImageLecture::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((watched == imageLecture || watched == scrollLecture->viewport()) && type == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A click on the picture closes the dialog.
        accept();
        return true;
    }
    // With more than one page, each wheel event moves exactly one page, whatever the size of its
    // delta: down goes to the next page, up to the previous one. The event is consumed even when
    // its vertical delta is 0. With one page or none, the wheel passes to the base class.
    if ((watched == imageLecture || watched == scrollLecture->viewport()) && type == QEvent::Wheel &&
        pageCount() > 1) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0) {
            ShowPage(currentPage() + (delta < 0 ? 1 : -1));
        }
        return true;
    }
    return TFramedDialog::eventFilter(watched, event);
}

// Only these four keys page; every other key, Escape included, goes to the base dialog.
void TFormImageLecture::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Right:
        ShowPage(currentPage() + 1);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        ShowPage(currentPage() - 1);
        return;
    default:
        TFramedDialog::keyPressEvent(event);
    }
}

// The scroll area has no frame of its own, so a thin border is drawn around it here.
void TFormImageLecture::paintEvent(QPaintEvent* event) {
    TFramedDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0xC9, 0xD1, 0xDE));
    painter.drawRect(scrollLecture->geometry().adjusted(-1, -1, 0, 0));
}

/*
 * Shows one concept's key, name and first-page picture in a dialog, with the picture at full size
 * inside a scroll box. LoadForm reads a local concept's picture straight from its file, and asks
 * the shared picture fetcher for a server concept's picture. A server picture comes back either
 * from the fetcher's cache or later through pictureReady, and both paths end in OnPictureReady.
 * The two address fields decide whether a result still belongs to the dialog and whether a request
 * is outstanding. The event filter on the viewport and the picture replaces the default wheel
 * scrolling and closes the dialog on a left click.
 */
#include "screens/concepts/FormConceptPreview.h"

#include "screens/common/ContentFiles.h"
#include "screens/common/OutsideText.h"
#include "screens/concepts/FrameConcept.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// Pixels scrolled for each wheel notch, where one notch is 120 units of angleDelta.
constexpr int kWheelStep = 20;
const QString kNoPicture = u"이 개념에는 그림이 없습니다."_s;
const QString kFailedPicture = u"개념 그림을 가져오지 못했습니다."_s;

} // namespace

TFormConceptPreview::TFormConceptPreview(TSession& session, QWidget* parent)
    : TFramedDialog(u"TFormConceptPreview"_s, u"개념 미리보기"_s, u"그림을 누르면 닫힙니다 · Esc 취소"_s, parent),
      m_session(session), m_pictures(session.api.httpOptions(), 1) {
    // The concept: a caption, its key and its name (dragging the name moves
    // the window, as the title bar does).
    auto* info = new QHBoxLayout();
    info->setContentsMargins(10, 6, 10, 6);
    info->setSpacing(8);
    auto* caption = new QLabel(u"개념"_s, this);
    caption->setObjectName(u"labelConcept"_s);
    caption->setProperty("caption", true);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFixedSize(42, 22);
    m_key = new QLabel(this);
    m_key->setObjectName(u"labelConceptKey"_s);
    m_key->setProperty("key", true);
    m_name = new QLabel(this);
    m_name->setObjectName(u"labelConceptName"_s);
    // A long name is cut at the dialog's edge rather than widening it.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addDragGrip(m_name);
    info->addWidget(caption);
    info->addWidget(m_key);
    info->addWidget(m_name, 1);
    body()->addLayout(info);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"scrollBoxPreview"_s);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_picture = new QLabel(m_scroll);
    m_picture->setObjectName(u"imagePreview"_s);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setToolTip(u"눌러서 닫기"_s);
    m_scroll->setWidget(m_picture);
    // The label keeps the size that ShowPicture or ShowNote gives it, so a picture larger than the
    // viewport brings up scroll bars instead of being squeezed.
    m_scroll->setWidgetResizable(false);
    // Both the viewport and the picture are filtered, so the wheel is handled whether the pointer
    // is over the picture or over the empty margin around it.
    m_scroll->viewport()->installEventFilter(this);
    m_picture->installEventFilter(this);
    body()->addWidget(m_scroll);
    resize(560, 460);
    connect(&m_pictures, &TPictureFetcher::pictureReady, this, &TFormConceptPreview::OnPictureReady);
}

void TFormConceptPreview::LoadForm(const TConceptInfo& concept_) {
    m_key->setText(QString::number(concept_.concept_key));
    ShowOutsideText(m_name, concept_.concept_name);
    SetOutsideToolTip(m_name, concept_.concept_name);
    setWindowTitle(u"개념 미리보기"_s);
    if (concept_.is_local) {
        LocalPreviewImage(TContentFiles(m_session.layout).ConceptZoomPicture(concept_.concept_key, true));
    } else {
        LoadPreviewImage(TFrameConcept::ZoomPictureUrl(m_session.settings.serverUrl, concept_.concept_key));
    }
}

void TFormConceptPreview::LoadPreviewImage(const QString& url) {
    // m_shownUrl names the only result the dialog will accept. m_pendingUrl stays set until the
    // first result for that address arrives, and isLoadingPicture reports it.
    m_pendingUrl = url;
    m_shownUrl = url;
    // On a cache hit OnPictureReady runs at once with first true, and no request is sent.
    if (const std::optional<TPictureResult> cached = m_pictures.Lookup(url)) {
        OnPictureReady(*cached);
        return;
    }
    ShowNote(u"그림을 가져오는 중입니다..."_s);
    m_pictures.Request(url);
}

void TFormConceptPreview::LocalPreviewImage(const QString& path) {
    // With both addresses cleared, a late result from an earlier server load no longer matches
    // m_shownUrl and is dropped.
    m_pendingUrl.clear();
    m_shownUrl.clear();
    const QImage image(path);
    if (image.isNull()) {
        ShowNote(kNoPicture);
    } else {
        ShowPicture(QPixmap::fromImage(image));
    }
}

void TFormConceptPreview::OnPictureReady(const TPictureResult& result) {
    // Results for an address the dialog has moved away from are ignored.
    if (result.url != m_shownUrl) {
        return;
    }
    // first is true only for the first result since the request. A later failure for the same
    // address leaves the display as it is and does not prompt again.
    const bool first = result.url == m_pendingUrl;
    m_pendingUrl.clear();
    if (result.ok) {
        ShowPicture(QPixmap::fromImage(result.image));
    } else if (result.notFound()) {
        ShowNote(kNoPicture);
    } else if (first) {
        ShowNote(kFailedPicture);
        // For an HTTP status of 400 or above the fetcher's error text is shown. Otherwise, for
        // example with status 0, the generic message is shown.
        m_session.prompter.Inform(result.status >= 400 ? result.errorText : kFailedPicture);
    }
}

void TFormConceptPreview::ShowPicture(const QPixmap& picture) {
    m_picture->setProperty("note", false);
    m_picture->setPixmap(picture);
    m_picture->resize(picture.size());
    // As large as the picture, within the screen.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 900);
    // Example: an 800×600 picture on a 1280×900 area gives a width of min(824, 1260) = 824 and a
    // height of min(600 + title bar + 64, 880). A 100×50 picture is raised to the 360×200 floor.
    const int width = std::min(picture.width() + 24, area.width() - 20);
    const int height = std::min(picture.height() + TDialogTitleBar::kHeight + 64, area.height() - 20);
    resize(std::max(width, 360), std::max(height, 200));
}

void TFormConceptPreview::ShowNote(const QString& text) {
    m_picture->setProperty("note", true);
    m_picture->setPixmap(QPixmap());
    m_picture->setText(text);
    // The note label is given the viewport's size so that its centred text sits in the middle of
    // the visible box.
    m_picture->resize(m_scroll->viewport()->size());
}

QPixmap TFormConceptPreview::shownPicture() const { return m_picture->pixmap(); }

QString TFormConceptPreview::noteText() const { return m_picture->pixmap().isNull() ? m_picture->text() : QString(); }

bool TFormConceptPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && (watched == m_picture || watched == m_scroll->viewport())) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Deltas smaller than 120, as from a touchpad, give zero notches and scroll nothing. A
        // positive y scrolls up.
        const int notches = wheel->angleDelta().y() / 120;
        if (notches != 0) {
            QScrollBar* bar = m_scroll->verticalScrollBar();
            bar->setValue(bar->value() - notches * kWheelStep);
        }
        // The wheel event is consumed even at zero notches, so the scroll area's own wheel
        // scrolling never adds to the fixed step.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == m_picture &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A left release on the picture closes the dialog with the OK result.
        accept();
        return true;
    }
    return TFramedDialog::eventFilter(watched, event);
}

/*
 * Builds a side column's widgets and how its cards react to clicks. TSideColumn passes Build a
 * function that places one card; the view runs it in one pass or through TPacedLoader, with the
 * progress panel centred over the card area, and emits built when done. Picture failures from
 * watched cards collect in m_pictureProblems and are reported as one message only while no build
 * runs. TSideCard turns presses and menu requests, its pictures' included, into cardClicked and
 * cardMenuRequested.
 */
#include "screens/common/SideColumn.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TCardLook SideCardLook(const QString& objectName, QSize size) {
    TCardLook look;
    look.objectName = objectName;
    look.size = size;
    look.unselectedBorder = 1;
    return look;
}

void TSideCard::ReportChildClicks() {
    // Presses on labels, panels and pictures reach the card on their own;
    // a picture's menu is the card's.
    for (TCardImage* image : findChildren<TCardImage*>()) {
        connect(image, &TCardImage::menuRequested, this,
                [this](const QPoint& globalPos) { Q_EMIT cardMenuRequested(this, globalPos); });
    }
}

void TSideCard::mousePressEvent(QMouseEvent* event) {
    TCardBase::mousePressEvent(event);
    // The select mark puts the record into the column's cart; it does not
    // make the card current.
    if (selectMark()->isVisible() && selectMark()->geometry().contains(event->position().toPoint())) {
        return;
    }
    Q_EMIT cardClicked(this, event->button());
}

void TSideCard::contextMenuEvent(QContextMenuEvent* event) {
    // Accepting the event keeps the menu request at the card instead of passing it on to its
    // parent.
    event->accept();
    Q_EMIT cardMenuRequested(this, event->globalPos());
}

TCountBadge::TCountBadge(QWidget* card, const QString& pictureName, const QString& countName, QPoint at,
                         QSize picture, int countWidth) {
    m_picture = new QLabel(card);
    m_picture->setObjectName(pictureName);
    m_picture->setGeometry(QRect(at, picture));
    m_picture->setAlignment(Qt::AlignCenter);
    m_count = new QLabel(QStringLiteral("0"), card);
    m_count->setObjectName(countName);
    // The count starts 3 pixels right of the picture and is as tall as it; at (10,20) with a 16x16
    // picture it starts at x 29.
    m_count->setGeometry(at.x() + picture.width() + 3, at.y(), countWidth, picture.height());
}

void TCountBadge::Show(const QPixmap& lit, const QPixmap& dimmed, qint32 count) {
    // A negative count shows the dimmed picture and the text 0, for example -2 gives max(0, -2) =
    // 0.
    m_picture->setPixmap(count >= 1 ? lit : dimmed);
    m_count->setText(QString::number(std::max(0, count)));
}

TSideColumnView::TSideColumnView(const QString& title, const QString& areaName, const QString& progressText,
                                 int wheelStep, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_box = new QGroupBox(title, this);
    outer->addWidget(m_box);
    auto* layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(4, 6, 4, 4);
    m_area = new TCardArea(m_box, wheelStep);
    m_area->setObjectName(areaName);
    layout->addWidget(m_area);
    m_progress = new TProgressPanel(progressText, this);
    m_progress->hide();
    m_loader = new TPacedLoader(this);
    m_notShown = new QLabel(m_area->content());
    m_notShown->setObjectName(u"labelNotShown"_s);
    m_notShown->setProperty("hint", true);
    m_notShown->setWordWrap(true);
    m_notShown->hide();
}

// Stops a running paced build so that no further step calls place while the view is being
// destroyed.
TSideColumnView::~TSideColumnView() { m_loader->Stop(); }

void TSideColumnView::AddAboveArea(QLayout* row) {
    auto* layout = static_cast<QVBoxLayout*>(m_box->layout());
    // Each row goes just before the card area, so rows added later sit below earlier ones and
    // above the cards.
    layout->insertLayout(layout->indexOf(m_area), row);
}

void TSideColumnView::Build(int count, std::function<void(int)> place, bool paced) {
    m_area->ScrollToTop();
    m_pictureProblems.Reset();
    // With no cards or pacing off, every card is placed at once and built is emitted before Build
    // returns; a running loader is stopped first.
    if (count <= 0 || !paced) {
        m_loader->Stop();
        for (int index = 0; index < count; ++index) {
            place(index);
        }
        m_progress->hide();
        ReportPictureProblems();
        Q_EMIT built();
        return;
    }
    PlaceProgressPanel();
    m_progress->ShowProgressTitle(count);
    m_loader->Start(
        count,
        [this, place = std::move(place)](int index) {
            m_progress->Step(index);
            place(index);
        },
        [this] {
            m_progress->hide();
            ReportPictureProblems();
            Q_EMIT built();
        });
}

void TSideColumnView::ShowNotShown(int hidden, int top) {
    if (hidden <= 0) {
        m_notShown->hide();
        return;
    }
    // For 250 records with 200 shown, hidden is 50 and the text names 200 and 50.
    m_notShown->setText(u"처음 %1개만 표시합니다. 나머지 %2개는 표시하지 않았습니다."_s.arg(kMaxSideCards).arg(hidden));
    const int height = m_notShown->sizeHint().height() + 6;
    m_notShown->setGeometry(5, top, std::max(0, m_area->viewport()->width() - 10), height);
    m_notShown->show();
    // The content grows to fit the line and a 5-pixel margin, but is never made smaller here.
    m_area->SetContentHeight(std::max(m_area->content()->height(), top + height + 5));
}

void TSideColumnView::WatchPictures(TCardBase* card) {
    m_cards.push_back(card);
    connect(card, &TCardBase::pictureFailed, this, [this](const QString& text) {
        m_pictureProblems.Add(text);
        ReportPictureProblems();
    });
    connect(card, &TCardBase::picturePainted, this, [this] { ReportPictureProblems(); });
}

void TSideColumnView::ReportPictureProblems() {
    // During a build, failures only accumulate; the loader's finish callback calls this again to
    // report them together.
    if (isBuilding()) {
        return;
    }
    if (const QString text = m_pictureProblems.Take(m_cards); !text.isEmpty()) {
        Q_EMIT pictureProblem(text);
    }
}

void TSideColumnView::Stop() {
    m_loader->Stop();
    m_progress->hide();
}

// Only paced builds count, because an unpaced build finishes before Build returns.
bool TSideColumnView::isBuilding() const { return m_loader->isRunning(); }

void TSideColumnView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceProgressPanel();
}

void TSideColumnView::PlaceProgressPanel() {
    // The panel is as wide as it is; a narrow column shows it centred.
    const QRect area = m_area->geometry().translated(m_box->pos());
    m_progress->move(area.center() - QPoint(m_progress->width() / 2, m_progress->height() / 2));
    m_progress->raise();
}

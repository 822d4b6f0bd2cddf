#include "screens/common/CardPager.h"

#include <QCursor>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TCardPager::TCardPager(TScreenContext& context, TPictureFetcher& pictures, TCardPagerOptions options,
                       QWidget* parent)
    : QWidget(parent), m_context(context), m_pictures(pictures), m_options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (m_options.columns) {
        m_header = new TColumnHeader(m_options.columns, m_options.titlePrefix, this);
        layout->addWidget(m_header, 0, Qt::AlignLeft);
        layout->setSpacing(2);
    }
    m_area = new TCardArea(this, m_options.wheelStep);
    m_area->setObjectName(m_options.areaName);
    // The page bar stays in place while the area is hidden during a build.
    QSizePolicy policy = m_area->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_area->setSizePolicy(policy);
    layout->addWidget(m_area, 1);
    m_pageBar = new TPageBar(m_context.icons, this, m_options.paging);
    connect(m_pageBar, &TPageBar::pageChosen, this, &TCardPager::pageChosen);
    layout->addWidget(m_pageBar);
    m_pageBar->setVisible(m_options.pageBar);
    if (!m_options.pageBar) {
        // Everything on one page.
        m_options.paging.pageSize = 1 << 24;
    }
    m_progress = new TProgressPanel(m_options.progressText, this);
    m_loader = new TPacedLoader(this);
    if (m_options.columns) {
        m_area->viewport()->installEventFilter(this);
    }
}

TCardPager::~TCardPager() { m_loader->Stop(); }

TCardBase* TCardPager::Slot(int slot) {
    if (static_cast<int>(m_cards.size()) <= slot) {
        m_cards.resize(static_cast<size_t>(slot) + 1, nullptr);
    }
    TCardBase*& card = m_cards[static_cast<size_t>(slot)];
    if (card) {
        return card;
    }
    card = createCard(m_area->content());
    card->hide();
    // One message per page, however many pictures failed, once the page
    // has every picture it waits for.
    connect(card, &TCardBase::pictureFailed, this, [this](const QString& text) {
        m_pictureProblems.Add(text);
        ReportPictureProblems();
    });
    connect(card, &TCardBase::picturePainted, this, [this] { ReportPictureProblems(); });
    Q_EMIT cardCreated(card);
    // The style and the first showing are worked out now rather than in the
    // middle of a page build (shown and hidden again in one go, never painted).
    card->ensurePolished();
    card->show();
    card->hide();
    return card;
}

void TCardPager::AddAboveArea(QWidget* row) {
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, row);
}

void TCardPager::PrepareSlots() { QTimer::singleShot(0, this, [this] { PrepareFrom(0); }); }

void TCardPager::PrepareFrom(int slot) {
    // One slot per event-loop turn, so that the first page builds without
    // making them and the window stays responsive meanwhile.
    if (slot >= std::min(m_options.paging.pageSize, kCardsPerPage)) {
        return;
    }
    Slot(slot);
    QTimer::singleShot(0, this, [this, slot] { PrepareFrom(slot + 1); });
}

int TCardPager::shownCardCount() const {
    return static_cast<int>(
        std::count_if(m_cards.begin(), m_cards.end(), [](const TCardBase* card) { return card && !card->isHidden(); }));
}

bool TCardPager::underMouse() const {
    return m_area->isVisible() && m_area->rect().contains(m_area->mapFromGlobal(QCursor::pos()));
}

int TCardPager::scrollPos() const { return m_area->verticalScrollBar()->value(); }

void TCardPager::SetScrollPos(int pos) { m_area->verticalScrollBar()->setValue(pos); }

void TCardPager::ScrollToTop() { m_area->ScrollToTop(); }

void TCardPager::Clear() {
    // A build in progress ends here; the list it built from is going.
    m_pictureProblems.Reset();
    m_loader->Stop();
    Finish();
    m_listFailed = false;
    m_area->ShowEmptyText({});
    for (TCardBase* card : m_cards) {
        if (card) {
            card->Unload();
        }
    }
}

void TCardPager::ShowPage(int shownCount, int page, int listedCount) {
    m_shownCount = shownCount;
    m_page = page;
    m_pageBar->SetPageButton(shownCount, page);
    m_pageBar->setVisible(m_options.pageBar);

    m_pictureProblems.Reset();
    m_area->SetContentHeight(500);
    m_area->ScrollToTop();
    for (TCardBase* card : m_cards) {
        if (card) {
            card->hide();
        }
    }
    if (pageStarting) {
        pageStarting();
    }
    const int count = CardsOnPage(shownCount, page, m_options.paging);
    if (count == 0) {
        m_loader->Stop();
        Finish();
        // The area is one colour, with a line saying why it is empty.
        m_area->SetContentHeight(0);
        m_area->ShowEmptyText(m_listFailed      ? u"목록을 가져오지 못했습니다."_s
                              : listedCount > 0 ? u"선택한 조건에 맞는 항목이 없습니다."_s
                                                : u"이 폴더에는 항목이 없습니다."_s);
        return;
    }
    m_area->ShowEmptyText({});
    // The page's pictures start coming while the cards are built.
    if (pagePictures) {
        m_pictures.Prefetch(pagePictures(page));
    }
    m_building = true;
    PlaceProgressPanel();
    m_progress->ShowProgressTitle(count);
    m_area->hide();
    m_loader->Start(
        count,
        [this](int slot) {
            m_progress->Step(slot);
            Place(slot);
        },
        [this] {
            Finish();
            // The next page's pictures are fetched ahead, so turning the page
            // is instant.
            if (pagePictures && m_page < PageCount(m_shownCount, m_options.paging)) {
                m_pictures.Prefetch(pagePictures(m_page + 1));
            }
            Q_EMIT pageBuilt();
        });
}

void TCardPager::Finish() {
    m_progress->hide();
    m_area->show();
    m_building = false;
    if (m_options.columns) {
        // The scroll bar may have come or gone while the rows were built.
        FitRows();
    }
    ReportPictureProblems();
}

void TCardPager::ReportPictureProblems() {
    if (m_building) {
        return;
    }
    if (const QString text = m_pictureProblems.Take(m_cards); !text.isEmpty()) {
        Q_EMIT pictureProblem(text);
    }
}

void TCardPager::Place(int slot) {
    TCardBase* card = Slot(slot);
    card->orderNo = slot;
    const int order = loadCard(card, slot);
    card->setObjectName(m_options.cardNamePrefix + QString::number(order));
    TSlotPosition position;
    if (placeCard) {
        position = placeCard(card, slot);
    } else if (m_options.columns) {
        // Rows one under the other, 3 pixels apart, as wide as the list.
        static_cast<TRowCard*>(card)->SetRowWidth(m_area->viewport()->width());
        position = {0, TColumnTable::kGap + slot * (m_options.cardSize.height() + TColumnTable::kGap)};
    } else {
        position = SlotPosition(slot, m_area->viewport()->width(), m_options.cardSize.width(),
                                m_options.cardSize.height());
    }
    card->move(position.left, position.top);
    card->show();
    const int margin = m_options.columns ? TColumnTable::kGap : 10;
    m_area->SetContentHeight(
        std::max(m_area->content()->height(), position.top + m_options.cardSize.height() + margin));
}

void TCardPager::FitRows() {
    const int width = m_area->viewport()->width();
    if (m_header) {
        m_header->setFixedWidth(width);
    }
    for (TCardBase* card : m_cards) {
        if (card) {
            static_cast<TRowCard*>(card)->SetRowWidth(width);
        }
    }
}

bool TCardPager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area->viewport() && event->type() == QEvent::Resize) {
        FitRows();
    }
    return QWidget::eventFilter(watched, event);
}

void TCardPager::ReloadSlot(int slot) {
    if (TCardBase* card = this->card(slot); card && card->hasRecord()) {
        loadCard(card, slot);
    }
}

void TCardPager::PlaceProgressPanel() {
    const QRect area = m_area->geometry();
    m_progress->move(area.center() - QPoint(m_progress->width() / 2, m_progress->height() / 2));
    m_progress->raise();
}

void TCardPager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceProgressPanel();
}

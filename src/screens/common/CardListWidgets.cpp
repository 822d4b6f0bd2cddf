#include "screens/common/CardListWidgets.h"

#include <QButtonGroup>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QColor kSelectedPanel(0, 153, 255);
const QColor kPanel(160, 160, 160);

// A panel's rounded border, drawn once for each size and state and kept: a
// screen shows up to a hundred panels at a time (five on every pattern card),
// and an antialiased curve costs far more to draw than a picture to copy.
// Pictures, not pixmaps: they may outlive the application object.
const QImage& PanelBorder(QSize size, qreal pixelRatio, bool selected) {
    static QHash<quint64, QImage> borders;
    const quint64 key = (quint64(quint16(size.width())) << 48) | (quint64(quint16(size.height())) << 32) |
                        (quint64(quint16(qRound(pixelRatio * 100))) << 16) | (selected ? 1u : 0u);
    auto found = borders.find(key);
    if (found == borders.end()) {
        if (borders.size() >= 64) {
            borders.clear(); // panels of many sizes: only those shown now come back
        }
        QImage border(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        border.setDevicePixelRatio(pixelRatio);
        border.fill(Qt::transparent);
        QPainter painter(&border);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(selected ? kSelectedPanel : kPanel, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1), 5, 5);
        painter.end();
        found = borders.insert(key, border);
    }
    return *found;
}
} // namespace

// ---- filter panels --------------------------------------------------------------

QToolButton* NewCloseButton(const QString& name, const QString& toolTip, QWidget* parent) {
    auto* close = new QToolButton(parent);
    close->setObjectName(name);
    close->setText(u"✕"_s);
    close->setToolTip(toolTip);
    close->setAutoRaise(true);
    return close;
}

QToolButton* NewRefreshButton(const QString& name, const QString& toolTip, const TIconLists& icons,
                              std::function<void()> clicked) {
    auto* refresh = new QToolButton();
    refresh->setObjectName(name);
    refresh->setIcon(QIcon(icons.picture(u"common"_s, u"refresh"_s)));
    refresh->setToolTip(toolTip);
    refresh->setAutoRaise(true);
    QObject::connect(refresh, &QToolButton::clicked, refresh, std::move(clicked));
    return refresh;
}

TFilterPanel::TFilterPanel(const QString& name, QWidget* parent, Qt::Orientation orientation) : QFrame(parent) {
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground, true);
    // A panel keeps the room its icon and count need; a narrow window gives
    // up room elsewhere rather than squeeze them.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    icon = new QLabel(this);
    icon->setObjectName(name + u"Icon"_s);
    count = new QLabel(u"0"_s, this);
    count->setObjectName(name + u"Count"_s);
    if (orientation == Qt::Vertical) {
        // The icon over the count, halves of the panel: placed as the panel
        // is sized (resizeEvent), without a layout to work out again each
        // time a count changes and the panel is shown.
        m_vertical = true;
        icon->setAlignment(Qt::AlignCenter);
        count->setAlignment(Qt::AlignCenter);
        return;
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 8, 3);
    layout->setSpacing(4);
    count->setMinimumWidth(20);
    layout->addWidget(icon);
    layout->addWidget(count);
}

void TFilterPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (m_vertical) {
        // Margins 3, 4, 3, 3 and 2 between them; the icon takes the odd pixel.
        const int inner = std::max(0, height() - 4 - 3 - 2);
        const int iconHeight = (inner + 1) / 2;
        icon->setGeometry(3, 4, std::max(0, width() - 6), iconHeight);
        count->setGeometry(3, 4 + iconHeight + 2, std::max(0, width() - 6), inner - iconHeight);
    }
}

void TFilterPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Q_EMIT clicked();
    }
}

void TFilterPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(0, 0, PanelBorder(size(), devicePixelRatioF(), selected));
}

TFilterPanelRow::TFilterPanelRow(const QString& namePrefix, const QString& allCaption, const TIconLists& icons,
                                 TIconListId list, std::vector<int> normalIndex, std::vector<int> greyedIndex,
                                 QWidget* parent)
    : QWidget(parent), m_icons(icons), m_list(list), m_normal(std::move(normalIndex)),
      m_greyed(std::move(greyedIndex)), m_rules(static_cast<int>(m_normal.size()) + 1) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (int i = 0; i < m_rules.size(); ++i) {
        auto* panel = new TFilterPanel(namePrefix + QString::number(i), this);
        if (i == 0) {
            panel->icon->setText(allCaption);
            panel->icon->setObjectName(u"labelFilterAll"_s);
        }
        connect(panel, &TFilterPanel::clicked, this, [this, i] {
            if (m_countsOnly) {
                return;
            }
            if (m_rules.Click(i)) {
                ShowSelection();
                Q_EMIT changed();
            }
        });
        m_panels.push_back(panel);
        layout->addWidget(panel);
    }
    ResetCounts();
    ShowSelection();
}

void TFilterPanelRow::ResetCounts() {
    for (int i = 0; i < m_rules.size(); ++i) {
        SetCount(i, 0);
    }
}

void TFilterPanelRow::SetCount(int panel, int count) {
    m_rules.SetCount(panel, count);
    TFilterPanel* widget = m_panels[static_cast<size_t>(panel)];
    widget->count->setText(QString::number(count));
    if (panel > 0) {
        const int index = count > 0 ? m_normal[static_cast<size_t>(panel - 1)] : m_greyed[static_cast<size_t>(panel - 1)];
        widget->icon->setPixmap(m_icons.icon(m_list, index));
    }
}

void TFilterPanelRow::ShowSelection() {
    for (int i = 0; i < m_rules.size(); ++i) {
        m_panels[static_cast<size_t>(i)]->selected = m_rules.isSelected(i);
        m_panels[static_cast<size_t>(i)]->update();
    }
}

// ---- page bar --------------------------------------------------------------------

TPageBar::TPageBar(const TIconLists& icons, QWidget* parent, TPaging paging)
    : QWidget(parent), m_icons(icons), m_paging(paging) {
    setObjectName(u"panelPage"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    layout->addStretch(1);
    imagePrevPage = new QLabel(this);
    imagePrevPage->setObjectName(u"imagePrevPage"_s);
    imagePrevPage->setCursor(Qt::PointingHandCursor);
    imagePrevPage->installEventFilter(this);
    layout->addWidget(imagePrevPage);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int k = 1; k <= m_paging.buttons; ++k) {
        auto* button = new QToolButton(this);
        button->setObjectName(u"btnPage%1"_s.arg(k));
        button->setCheckable(true);
        button->setProperty("page", true);
        button->setMinimumSize(30, 28);
        // Lists paged by the arrows alone show the numbers only.
        button->setAttribute(Qt::WA_TransparentForMouseEvents, m_paging.arrowsOnly);
        button->hide();
        connect(button, &QToolButton::clicked, this, [this, button] {
            if (m_paging.arrowsOnly) {
                // The pressed button stays the current page's.
                if (QToolButton* current = ButtonOfPage(m_current)) {
                    current->setChecked(true);
                }
                return;
            }
            Q_EMIT pageChosen(button->text().toInt());
        });
        m_group->addButton(button);
        m_buttons.push_back(button);
        layout->addWidget(button);
    }
    imageNextPage = new QLabel(this);
    imageNextPage->setObjectName(u"imageNextPage"_s);
    imageNextPage->setCursor(Qt::PointingHandCursor);
    imageNextPage->installEventFilter(this);
    layout->addWidget(imageNextPage);
    layout->addStretch(1);
    SetPageButton(0, 1);
}

void TPageBar::SetPageButton(int cardCount, int currentPage) {
    m_state = PageBar(cardCount, currentPage, m_paging);
    m_current = currentPage;
    for (int k = 1; k <= m_paging.buttons; ++k) {
        QToolButton* button = m_buttons[static_cast<size_t>(k - 1)];
        const int page = m_state.firstButtonPage + k - 1;
        const bool shown = m_state.visible && k <= m_state.buttonCount;
        button->setVisible(shown);
        if (shown) {
            button->setText(QString::number(page));
            button->setChecked(page == currentPage);
        }
    }
    imagePrevPage->setVisible(m_state.visible);
    imageNextPage->setVisible(m_state.visible);
    // Picture positions: prev, next, prev_n (disabled), next_n (disabled).
    imagePrevPage->setPixmap(m_icons.icon(TIconListId::ImgPageArrows, m_state.prevEnabled ? 0 : 2));
    imageNextPage->setPixmap(m_icons.icon(TIconListId::ImgPageArrows, m_state.nextEnabled ? 1 : 3));
}

QToolButton* TPageBar::ButtonOfPage(int page) const {
    for (QToolButton* button : m_buttons) {
        if (button->isVisible() && button->text().toInt() == page) {
            return button;
        }
    }
    return nullptr;
}

bool TPageBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == imagePrevPage && m_state.prevEnabled) {
            Q_EMIT pageChosen(m_current - 1);
            return true;
        }
        if (watched == imageNextPage && m_state.nextEnabled) {
            Q_EMIT pageChosen(m_current + 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- progress panel ------------------------------------------------------------------

TProgressPanel::TProgressPanel(const QString& text, QWidget* parent) : QFrame(parent) {
    setObjectName(u"progressPanel"_s);
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedSize(340, 96);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 18);
    layout->setSpacing(10);
    label = new QLabel(text, this);
    label->setObjectName(u"labelProgress"_s);
    label->setAlignment(Qt::AlignCenter);
    progressBar1 = new QProgressBar(this);
    progressBar1->setObjectName(u"progressBar1"_s);
    layout->addWidget(label);
    layout->addWidget(progressBar1);
    hide();
}

void TProgressPanel::ShowProgressTitle(int count) {
    progressBar1->setRange(0, count);
    progressBar1->setValue(1);
    progressBar1->setFormat(QString());
    m_painted.invalidate();
    progressBar1->setUpdatesEnabled(true);
    show();
    raise();
}

namespace {
// The eye follows a gauge at a frame's pace.
constexpr qint64 kGaugeFrameMs = 16;
} // namespace

void TProgressPanel::Step(int index) {
    // A gauge paints itself at once on every new value. It takes the value
    // of every card, but is painted with the rest of the window by the event
    // loop, and once a frame at most: a page of small cards is built in a
    // few frames, and painting the panel over the screen after each card
    // took a good part of the build. The latest value is on the screen by
    // the end of the frame.
    progressBar1->setUpdatesEnabled(false);
    progressBar1->setValue(index + 1);
    progressBar1->setFormat(u"%1% 진행중"_s.arg(ProgressPercent(index + 1, progressBar1->maximum())));
    const qint64 since = m_painted.isValid() ? m_painted.elapsed() : kGaugeFrameMs;
    if (since >= kGaugeFrameMs) {
        PaintGauge();
    } else if (!m_paintQueued) {
        m_paintQueued = true;
        QTimer::singleShot(kGaugeFrameMs - since, this, [this] {
            m_paintQueued = false;
            PaintGauge();
        });
    }
}

void TProgressPanel::PaintGauge() {
    m_painted.start();
    // Letting it paint again schedules the paint.
    progressBar1->setUpdatesEnabled(true);
}

// ---- card area ----------------------------------------------------------------------------

int TWheelNotches::Add(int delta) {
    m_rest += delta;
    const int notches = m_rest / 120;
    m_rest -= notches * 120;
    return notches;
}

TCardArea::TCardArea(QWidget* parent, int wheelStep) : QScrollArea(parent), m_wheelStep(wheelStep) {
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(this);
    content->setObjectName(u"cardContent"_s);
    setWidget(content);
    content->resize(viewport()->width(), 500);
}

void TCardArea::SetContentHeight(int height) { widget()->resize(viewport()->width(), height); }

void TCardArea::ScrollToTop() { verticalScrollBar()->setValue(0); }

void TCardArea::ShowEmptyText(const QString& text) {
    if (!m_empty) {
        if (text.isEmpty()) {
            return;
        }
        m_empty = new QLabel(viewport());
        m_empty->setObjectName(u"labelEmptyList"_s);
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_empty->setText(text);
    m_empty->setGeometry(0, 28, viewport()->width(), m_empty->sizeHint().height() + 8);
    m_empty->setVisible(!text.isEmpty());
    m_empty->raise();
}

QString TCardArea::emptyText() const { return m_empty && !m_empty->isHidden() ? m_empty->text() : QString(); }

void TCardArea::wheelEvent(QWheelEvent* event) {
    const int notches = m_notches.Add(event->angleDelta().y());
    if (notches != 0) {
        // Down for a negative delta, one step a notch.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - notches * m_wheelStep);
    }
    event->accept();
}

void TCardArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    widget()->resize(viewport()->width(), widget()->height());
    if (m_empty) {
        m_empty->resize(viewport()->width(), m_empty->height());
    }
}

// ---- paced loader -----------------------------------------------------------------------------

TPacedLoader::TPacedLoader(QObject* parent) : QObject(parent) {}

void TPacedLoader::Start(int count, std::function<void(int)> process, std::function<void()> end) {
    ++m_generation;
    m_next = 0;
    m_count = count;
    m_process = std::move(process);
    m_end = std::move(end);
    m_running = true;
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] { Step(generation); });
}

void TPacedLoader::Stop() {
    ++m_generation;
    m_running = false;
}

void TPacedLoader::Step(quint64 generation) {
    if (generation != m_generation || !m_running) {
        return;  // a newer build replaced this one
    }
    if (m_next < m_count) {
        const int index = m_next++;
        m_process(index);
        if (generation != m_generation) {
            return;  // the card's work started a new build
        }
        QTimer::singleShot(0, this, [this, generation] { Step(generation); });
        return;
    }
    m_running = false;
    if (m_end) {
        m_end();
    }
}

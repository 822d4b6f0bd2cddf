/*
 * Lays out row lists. TColumnTable::Spans turns each column's percentage and least width into
 * pixel spans. The title row and every row call it with their own width whenever they are laid
 * out, so titles and cells line up when the widths match. Label cells keep their full text, so
 * that ShowOutsideFitted can shorten it again after each layout. Centred cells are grouped per
 * column and placed side by side.
 */
#include "screens/common/RowList.h"

#include "screens/common/OutsideText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

std::vector<TColumnTable::TSpan> TColumnTable::Spans(int listWidth) const {
    std::vector<TSpan> spans;
    spans.reserve(m_columns.size());
    // The shares are of what the gaps leave, so that the last column ends
    // inside the list.
    const int room = std::max(0, listWidth - kGap * (static_cast<int>(m_columns.size()) + 1));
    const QFontMetrics font(QGuiApplication::font());
    std::vector<int> widths;
    std::vector<int> least;
    int needed = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const TColumnSpec& column = m_columns[c];
        // Integer shares are truncated, so their sum can fall a few pixels short of room. The rest
        // stays empty at the right.
        widths.push_back(room * column.percent / 100);
        least.push_back(std::max(column.leastPixels,
                                 column.fits.isEmpty() ? 0 : font.horizontalAdvance(column.fits) + kFitMargin));
        // needed totals how far the shares fall short of the least widths.
        needed += std::max(0, least[c] - widths[c]);
    }
    // Every column is first raised to its least width, then the shortfall is taken back from the
    // spare pixels above the least widths.
    if (needed > 0 && !widths.empty()) {
        for (size_t c = 0; c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], least[c]);
        }
        // The widest column gives first; in a list too narrow for that the
        // others give what they can spare, the larger shares first.
        std::vector<size_t> givers(widths.size());
        for (size_t c = 0; c < givers.size(); ++c) {
            givers[c] = c;
        }
        // stable_sort keeps columns of equal percentage in their left-to-right order.
        std::stable_sort(givers.begin(), givers.end(),
                         [&](size_t a, size_t b) { return m_columns[a].percent > m_columns[b].percent; });
        for (const size_t c : givers) {
            // Example: room 388 with 50/30/20 gives 194/116/77. With the last column's least width
            // at 100, needed is 23; that column is raised to 100 and the first gives 23, ending at
            // 171. When the spare pixels are smaller than needed, the columns keep their least
            // widths and pass the list's end.
            const int given = std::min(needed, std::max(0, widths[c] - least[c]));
            widths[c] -= given;
            needed -= given;
        }
    }
    // Each span starts kGap after the previous one ends, and the first starts kGap in.
    int left = kGap;
    for (const int width : widths) {
        spans.push_back({left, width});
        left += width + kGap;
    }
    return spans;
}

// ---- title row -------------------------------------------------------------------------

TColumnHeader::TColumnHeader(TColumns columns, const QString& labelPrefix, QWidget* parent)
    : QWidget(parent), m_columns(std::move(columns)) {
    // An empty prefix names the header "panelColumnTitle". Otherwise the first five characters are
    // replaced with "panel", so "labelLectureTitle" becomes "panelLectureTitle".
    setObjectName(labelPrefix.isEmpty() ? u"panelColumnTitle"_s : u"panel"_s + labelPrefix.mid(5));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("columnHeader", true);
    setFixedHeight(kHeight);
    for (int c = 0; c < m_columns->size(); ++c) {
        auto* label = new QLabel(m_columns->column(c).title, this);
        label->setObjectName(labelPrefix + QString::number(c));
        label->setAlignment(Qt::AlignCenter);
        m_labels.push_back(label);
        // The full titles are kept beside the labels, because fitting may leave a shortened text
        // in a label and later layouts must fit from the whole title.
        m_titles.push_back(m_columns->column(c).title);
    }
    Layout();
}

void TColumnHeader::SetTitle(int column, const QString& title) {
    // column must index an existing label; there is no bounds check.
    m_titles[static_cast<size_t>(column)] = title;
    Layout();
}

void TColumnHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void TColumnHeader::Layout() {
    const std::vector<TColumnTable::TSpan> spans = m_columns->Spans(width());
    for (size_t c = 0; c < m_labels.size(); ++c) {
        // spans and m_labels both come from m_columns, so they have the same count.
        m_labels[c]->setGeometry(TColumnTable::LabelRect(spans[c], height()));
        // A title too long for its column is cut as the cells are.
        ShowOutsideFitted(m_labels[c], m_titles[c]);
    }
}

TCardLook RowLook(const QString& objectName, int height) {
    TCardLook look;
    look.objectName = objectName;
    look.size = QSize(800, height);
    look.selectMark = QRect(0, 0, 20, 20);
    look.unselectedBorder = 1;
    look.border = QColor(140, 140, 140);
    return look;
}

// ---- rows ----------------------------------------------------------------------------------

TRowCard::TRowCard(TScreenContext& context, TPictureFetcher& pictures, const TCardLook& look, TColumns columns,
                   QWidget* parent)
    : TCardBase(context, pictures, look, parent), m_columns(std::move(columns)) {
    // Rows show no preview picture; their width follows the list.
    imagePicture()->hide();
    // Lifts the width limits, so the width comes from SetRowWidth and resizing, not from the
    // look's width of 800.
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
}

void TRowCard::ShowCellText(QLabel* cell, const QString& text, const QString& hover) {
    // This is a linear search. A label not added through AddLabelCell is ignored, and no text is
    // kept for it.
    for (TCell& held : m_cells) {
        if (held.widget == cell) {
            held.hasText = true;
            held.text = text;
            held.hover = hover;
            FitCell(held);
            return;
        }
    }
}

void TRowCard::FitCell(const TCell& cell) {
    // Centred cells, and labels not yet given a text, are left as they are.
    if (cell.hasText) {
        ShowOutsideFitted(static_cast<QLabel*>(cell.widget), cell.text, cell.hover);
    }
}

QLabel* TRowCard::AddLabelCell(int column, const char* name, Qt::Alignment alignment) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    // A cell shows a record's data: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    // hasText stays false until ShowCellText, so layout does not fit an empty text over what the
    // label shows.
    m_cells.push_back({column, label, TCell::Kind::Label});
    return label;
}

TCardImage* TRowCard::AddImageCell(int column, const char* name, QSize size) {
    // The picture starts at the origin; LayoutCells moves it into its column.
    TCardImage* image = AddCardImage(name, QRect(QPoint(0, 0), size));
    m_cells.push_back({column, image, TCell::Kind::Centred});
    return image;
}

void TRowCard::AddWidgetCell(int column, QWidget* widget) {
    widget->setParent(this);
    m_cells.push_back({column, widget, TCell::Kind::Centred});
}

void TRowCard::SetRowWidth(int width) {
    // The fixed width is set only when it changes. Layout still runs every time, so cells added or
    // shown since the last layout are placed.
    if (this->width() != width) {
        setFixedWidth(width);
    }
    LayoutCells();
}

void TRowCard::resizeEvent(QResizeEvent* event) {
    TCardBase::resizeEvent(event);
    LayoutCells();
}

void TRowCard::LayoutCells() {
    const std::vector<TColumnTable::TSpan> spans = m_columns->Spans(width());
    // A column outside the table gets an empty span: a zero-width label at x = 0, or centred
    // widgets around x = 0.
    const auto spanOf = [&](int column) {
        return column >= 0 && column < static_cast<int>(spans.size()) ? spans[static_cast<size_t>(column)]
                                                                        : TColumnTable::TSpan{};
    };
    // Centred widgets of one column share it side by side.
    std::map<int, std::vector<QWidget*>> centred;
    for (const TCell& cell : m_cells) {
        if (cell.kind == TCell::Kind::Label) {
            cell.widget->setGeometry(TColumnTable::LabelRect(spanOf(cell.column), height()));
            FitCell(cell);
        } else if (!cell.widget->isHidden()) {
            centred[cell.column].push_back(cell.widget);
        }
    }
    if (m_selectColumn >= 0 && !selectMark()->isHidden()) {
        // When visible, the select mark goes first, at the left of any widgets already in its
        // column.
        centred[m_selectColumn].insert(centred[m_selectColumn].begin(), selectMark());
    }
    constexpr int kBetween = 4;
    for (const auto& [column, widgets] : centred) {
        int total = 0;
        for (QWidget* widget : widgets) {
            // Only the gaps between widgets count: two 20-pixel widgets total 44.
            total += widget->width() + (total > 0 ? kBetween : 0);
        }
        const TColumnTable::TSpan span = spanOf(column);
        // A group wider than its span starts before the span's left edge by half the excess.
        int left = span.left + (span.width - total) / 2;
        for (QWidget* widget : widgets) {
            // Each widget is centred vertically in the row by its own height.
            widget->move(left, (height() - widget->height()) / 2);
            left += widget->width() + kBetween;
        }
    }
}

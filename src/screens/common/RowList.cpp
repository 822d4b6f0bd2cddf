#include "screens/common/RowList.h"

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
    int left = kGap;
    for (const TColumnSpec& column : m_columns) {
        const int width = room * column.percent / 100;
        spans.push_back({left, width});
        left += width + kGap;
    }
    return spans;
}

// ---- title row -------------------------------------------------------------------------

TColumnHeader::TColumnHeader(TColumns columns, const QString& labelPrefix, QWidget* parent)
    : QWidget(parent), m_columns(std::move(columns)) {
    setObjectName(labelPrefix.isEmpty() ? u"panelColumnTitle"_s : u"panel"_s + labelPrefix.mid(5));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("columnHeader", true);
    setFixedHeight(kHeight);
    for (int c = 0; c < m_columns->size(); ++c) {
        auto* label = new QLabel(m_columns->column(c).title, this);
        label->setObjectName(labelPrefix + QString::number(c));
        label->setAlignment(Qt::AlignCenter);
        m_labels.push_back(label);
    }
    Layout();
}

void TColumnHeader::SetTitle(int column, const QString& title) { m_labels[static_cast<size_t>(column)]->setText(title); }

void TColumnHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void TColumnHeader::Layout() {
    const std::vector<TColumnTable::TSpan> spans = m_columns->Spans(width());
    for (size_t c = 0; c < m_labels.size(); ++c) {
        m_labels[c]->setGeometry(TColumnTable::LabelRect(spans[c], height()));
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
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
}

QLabel* TRowCard::AddLabelCell(int column, const char* name, Qt::Alignment alignment) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    // A cell shows a record's data: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    m_cells.push_back({column, label, TCell::Kind::Label});
    return label;
}

TCardImage* TRowCard::AddImageCell(int column, const char* name, QSize size) {
    TCardImage* image = AddCardImage(name, QRect(QPoint(0, 0), size));
    m_cells.push_back({column, image, TCell::Kind::Centred});
    return image;
}

void TRowCard::AddWidgetCell(int column, QWidget* widget) {
    widget->setParent(this);
    m_cells.push_back({column, widget, TCell::Kind::Centred});
}

void TRowCard::SetRowWidth(int width) {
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
    const auto spanOf = [&](int column) {
        return column >= 0 && column < static_cast<int>(spans.size()) ? spans[static_cast<size_t>(column)]
                                                                        : TColumnTable::TSpan{};
    };
    // Centred widgets of one column share it side by side.
    std::map<int, std::vector<QWidget*>> centred;
    for (const TCell& cell : m_cells) {
        if (cell.kind == TCell::Kind::Label) {
            cell.widget->setGeometry(TColumnTable::LabelRect(spanOf(cell.column), height()));
        } else if (!cell.widget->isHidden()) {
            centred[cell.column].push_back(cell.widget);
        }
    }
    if (m_selectColumn >= 0 && !selectMark()->isHidden()) {
        centred[m_selectColumn].insert(centred[m_selectColumn].begin(), selectMark());
    }
    constexpr int kBetween = 4;
    for (const auto& [column, widgets] : centred) {
        int total = 0;
        for (QWidget* widget : widgets) {
            total += widget->width() + (total > 0 ? kBetween : 0);
        }
        const TColumnTable::TSpan span = spanOf(column);
        int left = span.left + (span.width - total) / 2;
        for (QWidget* widget : widgets) {
            widget->move(left, (height() - widget->height()) / 2);
            left += widget->width() + kBetween;
        }
    }
}

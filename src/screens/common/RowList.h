#pragma once

#include "screens/common/CardBase.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

// The columns of a row list: a title and a share of the list's width each.
// The title row and every row are laid out from the same table: column c
// starts 3 pixels after column c − 1 ends (the first 3 pixels in), is its
// percentage of the width the gaps leave, a label in it is one pixel
// narrower than the column, and a picture is centred in it. A column that
// must hold a text whole (a date) names a sample of it: it is never narrower
// than that sample in the program's font (which the cells' fonts do not
// exceed); a column of widgets (buttons) names the pixels they take. What a
// column needs beyond its share comes out of the column with the largest
// share.
struct TColumnSpec {
    QString title;
    int percent = 0;
    QString fits = {};
    int leastPixels = 0;
};

// The samples a date column and a playing time column hold whole.
inline const QString kDateColumnSample = QStringLiteral("0000-00-00");
inline const QString kDurationColumnSample = QStringLiteral("00분 00초");

class TColumnTable {
public:
    static constexpr int kGap = 3;
    // Room a column holding a text whole keeps beside its sample.
    static constexpr int kFitMargin = 6;

    explicit TColumnTable(std::vector<TColumnSpec> columns) : m_columns(std::move(columns)) {}

    int size() const { return static_cast<int>(m_columns.size()); }
    const TColumnSpec& column(int index) const { return m_columns[static_cast<size_t>(index)]; }

    struct TSpan {
        int left = 0;
        int width = 0;
    };
    // Where each column lies in a list of the width.
    std::vector<TSpan> Spans(int listWidth) const;
    // A label's place in a column of a row of the height.
    static QRect LabelRect(const TSpan& span, int height) { return {span.left, 0, std::max(0, span.width - 1), height}; }
    // An item of the size, centred in the column.
    static QRect CentredRect(const TSpan& span, QSize item, int height) {
        return {span.left + (span.width - item.width()) / 2, (height - item.height()) / 2, item.width(),
                item.height()};
    }

private:
    std::vector<TColumnSpec> m_columns;
};

using TColumns = std::shared_ptr<const TColumnTable>;

// The title row of a row list: one label per column, named
// "<prefix><column>" ("labelLectureTitle0"), laid out again whenever its
// width changes.
class TColumnHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;

    TColumnHeader(TColumns columns, const QString& labelPrefix, QWidget* parent);
    QLabel* label(int column) const { return m_labels[static_cast<size_t>(column)]; }
    // A column's title (the production screen's "요청일").
    void SetTitle(int column, const QString& title);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();

    TColumns m_columns;
    std::vector<QLabel*> m_labels;
    std::vector<QString> m_titles;
};

// A row of a row list: a card whose cells (labels, pictures, widgets) sit in
// the columns of the list's table. The row is as wide as its list and lays
// its cells out again when that width changes. The select mark, when the
// list has a cart, sits centred in its column.
// How the rows of a list look: a 1-pixel grey border (2 pixels of the
// selection colour while in the cart), as tall as given.
TCardLook RowLook(const QString& objectName, int height);

class TRowCard : public TCardBase {
    Q_OBJECT
public:
    TRowCard(TScreenContext& context, TPictureFetcher& pictures, const TCardLook& look, TColumns columns,
             QWidget* parent);

    const TColumnTable& columns() const { return *m_columns; }
    // The row takes the list's width and lays its cells out.
    void SetRowWidth(int width);

protected:
    // A label in the column (left-aligned unless told otherwise).
    QLabel* AddLabelCell(int column, const char* name, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    // A picture of the size, centred in the column.
    TCardImage* AddImageCell(int column, const char* name, QSize size);
    // A widget of its own size, centred in the column; several widgets of a
    // column stand side by side with 4 pixels between them.
    void AddWidgetCell(int column, QWidget* widget);
    // Shows a text in a label cell: whole when its column has room for it,
    // else shortened with "…" and shown whole on hover; the cell keeps the
    // text and fits it again whenever the row is laid out. hover: the cell's
    // own hover text (see ShowOutsideFitted).
    void ShowCellText(QLabel* cell, const QString& text, const QString& hover = {});
    // The select mark goes into the column.
    void SetSelectColumn(int column) { m_selectColumn = column; }

    // Lays the cells out again (after a cell was shown or hidden).
    void LayoutCells();

    void resizeEvent(QResizeEvent* event) override;

private:
    struct TCell {
        int column;
        QWidget* widget;
        enum class Kind { Label, Centred } kind;
        // A label cell's text and hover text, fitted to the cell.
        bool hasText = false;
        QString text = {};
        QString hover = {};
    };
    void FitCell(const TCell& cell);
    TColumns m_columns;
    std::vector<TCell> m_cells;
    int m_selectColumn = -1;
};

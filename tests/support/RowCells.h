#pragma once

// What the cells of a row list show.

#include <gtest/gtest.h>

#include <QLabel>

// A cell shows its text whole, or cut with "…" (nothing, in a cell too
// narrow for the "…" itself) and whole on a hover; either way what it shows
// fits the cell.
inline void ExpectCellShows(const QLabel* cell, const QString& whole) {
    ASSERT_NE(cell, nullptr);
    SCOPED_TRACE(cell->objectName().toStdString());
    EXPECT_LE(cell->fontMetrics().horizontalAdvance(cell->text()), cell->contentsRect().width())
        << cell->text().toStdString();
    if (cell->text() != whole) {
        EXPECT_TRUE(cell->text().isEmpty() || cell->text().endsWith(QChar(0x2026))) << cell->text().toStdString();
        EXPECT_TRUE(cell->toolTip().contains(whole)) << cell->toolTip().toStdString();
    }
}

#include "screens/common/Placement.h"

#include <gtest/gtest.h>

namespace {
const QRect kArea(0, 0, 1920, 1040);
}

TEST(Placement, Rules) {
    EXPECT_EQ(CenteredPosition(kArea, {501, 300}), QPoint(709, 370));

    struct Case {
        const char* name;
        QPoint pt;
        QSize size;
        QPoint beside;
        QPoint preview;
        QPoint atPoint;
    } cases[] = {
        {"room enough", {300, 200}, {400, 300}, {220, 210}, {400, 20}, {300, 200}},
        {"near the right edge", {1700, 200}, {400, 300}, {1490, 210}, {1510, 20}, {1700, 200}},
        {"near the bottom", {300, 900}, {400, 300}, {220, 710}, {400, 720}, {300, 710}},
        {"bottom right corner", {1800, 1000}, {400, 300}, {1490, 710}, {1510, 730}, {1800, 710}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BesidePointPosition(c.pt, c.size, kArea), c.beside) << c.name;
        EXPECT_EQ(PreviewPosition(c.pt, c.size, kArea), c.preview) << c.name;
        EXPECT_EQ(AtPointPosition(c.pt, c.size, kArea), c.atPoint) << c.name;
    }
    // A dialog that ends 30 (beside the point) or 10 (previews) pixels left
    // of the work area's right edge.
    const QPoint beside = BesidePointPosition({1900, 10}, {400, 300}, kArea);
    EXPECT_EQ(kArea.width() - (beside.x() + 400), 30);
    const QPoint preview = PreviewPosition({1900, 400}, {490, 300}, kArea);
    EXPECT_EQ(kArea.width() - (preview.x() + 490), 10);
    // A preview near the top: a negative top becomes 50 where asked.
    EXPECT_EQ(PreviewPosition({300, 100}, {400, 300}, kArea).y(), -80);
    EXPECT_EQ(PreviewPosition({300, 100}, {400, 300}, kArea, true).y(), 50);
}

TEST(Placement, TheMainWindowFillsTheWorkAreaFrameIncluded) {
    // A work area below a 40-pixel panel; a frame with a 30-pixel title bar
    // and 4-pixel borders.
    const QRect area(0, 40, 1920, 1040);
    const QRect client = ClientRectInWorkArea(area, QMargins(4, 30, 4, 4));
    EXPECT_EQ(client, QRect(4, 70, 1912, 1006));
    EXPECT_EQ(client.marginsAdded(QMargins(4, 30, 4, 4)), area);
    // Without a frame (offscreen, full screen) the client is the work area.
    EXPECT_EQ(ClientRectInWorkArea(area, QMargins()), area);
}

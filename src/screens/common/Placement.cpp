/*
 * Turns a work area, a dialog size and a clicked point into the dialog's top-left corner. Each
 * function works alone and clamps only the right and bottom edges it tests; the left edge is never
 * clamped.
 */
#include "screens/common/Placement.h"

QPoint CenteredPosition(const QRect& area, QSize dialog) {
    // Halves are truncated: in a 1920×1080 area at the origin, an 801×600 dialog goes to (559,
    // 240). A dialog larger than the area gets a negative offset.
    return {area.x() + (area.width() - dialog.width()) / 2, area.y() + (area.height() - dialog.height()) / 2};
}

QRect ClientRectInWorkArea(const QRect& area, const QMargins& frame) { return area.marginsRemoved(frame); }

QPoint BesidePointPosition(QPoint pt, QSize dialog, const QRect& area) {
    QPoint pos(pt.x() - 80, pt.y() + 10);
    if (pt.x() + dialog.width() > area.x() + area.width()) {
        pos.setX(area.x() + area.width() - dialog.width() - 30);
    }
    if (pt.y() + dialog.height() > area.y() + area.height()) {
        pos.setY(area.y() + area.height() - dialog.height() - 30);
    }
    return pos;
}

QPoint PreviewPosition(QPoint pt, QSize dialog, const QRect& area, bool negativeTopTo50) {
    QPoint pos(pt.x() + 100, pt.y() - 180);
    // This tests the screen's y = 0, not the area's top. The bottom test below runs after it, so
    // the bottom edge wins.
    if (negativeTopTo50 && pos.y() < 0) {
        pos.setY(50);
    }
    if (pos.x() + dialog.width() > area.x() + area.width()) {
        pos.setX(area.x() + area.width() - dialog.width() - 10);
    }
    if (pos.y() + dialog.height() > area.y() + area.height()) {
        pos.setY(area.y() + area.height() - dialog.height() - 10);
    }
    return pos;
}

QPoint AtPointPosition(QPoint pt, QSize dialog, const QRect& area) {
    QPoint pos = pt;
    if (pt.y() + dialog.height() > area.y() + area.height()) {
        pos.setY(area.y() + area.height() - dialog.height() - 30);
    }
    return pos;
}

#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the main window puts its dialogs. area is the screen's work area;
// pt the clicked control's top-left corner in screen coordinates.

// Centred, with integer halves of the free width and height.
QPoint CenteredPosition(const QRect& area, QSize dialog);

// Beside the point: 80 to the left of and 10 below it; a dialog that would
// pass the right or bottom edge ends 30 pixels inside it.
QPoint BesidePointPosition(QPoint pt, QSize dialog, const QRect& area);

// Previews: 100 to the right of and 180 above the point; a dialog that would
// pass the right or bottom edge ends 10 pixels inside it. With
// negativeTopTo50, a top above the screen becomes 50 first.
QPoint PreviewPosition(QPoint pt, QSize dialog, const QRect& area, bool negativeTopTo50 = false);

// The main window fills the work area with its frame: the client rectangle
// is the work area less the frame's margins.
QRect ClientRectInWorkArea(const QRect& area, const QMargins& frame);

// The folder dialog: its top-left corner at the point, moved up to end 30
// pixels above the bottom edge when it would pass it.
QPoint AtPointPosition(QPoint pt, QSize dialog, const QRect& area);

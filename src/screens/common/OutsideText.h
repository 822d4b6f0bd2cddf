#pragma once

#include "model/DisplayText.h"

#include <QString>
#include <Qt>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QWidget;

// Text from outside the program (server replies, description files, file
// names, what a user typed and the server sends back) shown by widgets. It
// is data, never markup: labels show it as plain text, hover texts are
// escaped where Qt would take them for rich text, buttons show "&" as typed.
// Every text is made fit by model/DisplayText.h (one line, bounded, names
// isolated) before Qt lays it out. Every label, hover text and button of
// outside text goes through these functions.

// One line of outside text in a label.
void ShowOutsideText(QLabel* label, const QString& text);
// The same, elided to the width (the label's own width when width <= 0).
void ShowOutsideElided(QLabel* label, const QString& text, int width = 0,
                       Qt::TextElideMode mode = Qt::ElideRight);
// One line of outside text in a label that may be too narrow for it: whole
// when the label has room, else shortened with "…" and shown whole on
// hover. hover: a hover text of the label's own, holding at least the whole
// text (a date's time as well); shown whether or not the text is cut.
// Returns whether the text was cut.
bool ShowOutsideFitted(QLabel* label, const QString& text, const QString& hover = {});
// Several lines of outside text, at most maxChars characters.
void ShowOutsideLines(QLabel* label, const QString& text, qsizetype maxChars);
// A text the program put together from its own words and outside parts that
// went through DisplayLine: shown as plain text, as it is.
void ShowPlainText(QLabel* label, const QString& text);

// A hover text of outside text (several lines, at most
// kDisplayToolTipChars characters).
void SetOutsideToolTip(QWidget* widget, const QString& text);
// A hover text the program put together (see ShowPlainText).
void SetPlainToolTip(QWidget* widget, const QString& text);
// A hover text as it must be handed to Qt (a view's tool tip role, an
// action): escaped when Qt would take it for rich text, else as it is.
QString InertToolTip(const QString& text);

// A button's caption of outside text: one line, "&" shown as typed rather
// than taken for a shortcut.
void SetOutsideButtonText(QAbstractButton* button, const QString& text);

// A whole outside text in a read-only scrolling view, in lines the view lays
// out one at a time as they come into sight (see DisplayDocument).
void ShowOutsideDocument(QPlainTextEdit* view, const QString& text);

/*
 * Shows text from outside the program in Qt widgets as data, never as markup or shortcuts. Each
 * label function fits the text through DisplayLine, DisplayLines or DisplayDocument, then hands it
 * to ShowPlainText. Hover texts go through InertToolTip.
 */
#include "screens/common/OutsideText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

void ShowPlainText(QLabel* label, const QString& text) {
    // The format is set before the text, so a "<b>" in it is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void ShowOutsideText(QLabel* label, const QString& text) { ShowPlainText(label, DisplayLine(text)); }

void ShowOutsideElided(QLabel* label, const QString& text, int width, Qt::TextElideMode mode) {
    // A width of zero or below falls back to the label's width. std::max keeps a negative width
    // from reaching elidedText.
    QString shown =
        label->fontMetrics().elidedText(DisplayLine(text), mode, std::max(0, width > 0 ? width : label->width()));
    // Eliding may have taken the end of an isolated text.
    if (shown.startsWith(QChar(kFirstStrongIsolate)) && !shown.endsWith(QChar(kPopDirectionalIsolate))) {
        shown += QChar(kPopDirectionalIsolate);
    }
    ShowPlainText(label, shown);
}

bool ShowOutsideFitted(QLabel* label, const QString& text, const QString& hover) {
    // The style sheet's font is the one the label will paint with.
    label->ensurePolished();
    const QString line = DisplayLine(text);
    // At least 1, so an empty contents rect counts as too narrow for any non-empty line.
    const int room = std::max(1, label->contentsRect().width());
    const bool cut = label->fontMetrics().horizontalAdvance(line) > room;
    if (cut) {
        // The raw text is passed because ShowOutsideElided applies DisplayLine itself.
        ShowOutsideElided(label, text, room);
    } else {
        ShowPlainText(label, line);
    }
    // The label's own hover text wins even when nothing is cut. Clearing the hover text otherwise
    // drops one left by an earlier, longer text.
    if (!hover.isEmpty()) {
        SetOutsideToolTip(label, hover);
    } else if (cut) {
        SetOutsideToolTip(label, text);
    } else {
        label->setToolTip(QString());
    }
    return cut;
}

void ShowOutsideLines(QLabel* label, const QString& text, qsizetype maxChars) {
    ShowPlainText(label, DisplayLines(text, maxChars));
}

QString InertToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void SetPlainToolTip(QWidget* widget, const QString& text) { widget->setToolTip(InertToolTip(text)); }

void SetOutsideToolTip(QWidget* widget, const QString& text) {
    SetPlainToolTip(widget, DisplayLines(text, kDisplayToolTipChars));
}

void SetOutsideButtonText(QAbstractButton* button, const QString& text) {
    // Doubling keeps the ampersand literal: "A&B" becomes "A&&B", which Qt paints as "A&B".
    button->setText(DisplayLine(text).replace(u'&', "&&"_L1));
}

void ShowOutsideDocument(QPlainTextEdit* view, const QString& text) { view->setPlainText(DisplayDocument(text)); }

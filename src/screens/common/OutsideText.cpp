#include "screens/common/OutsideText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>

using namespace Qt::StringLiterals;

void ShowPlainText(QLabel* label, const QString& text) {
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void ShowOutsideText(QLabel* label, const QString& text) { ShowPlainText(label, DisplayLine(text)); }

void ShowOutsideElided(QLabel* label, const QString& text, int width, Qt::TextElideMode mode) {
    QString shown =
        label->fontMetrics().elidedText(DisplayLine(text), mode, std::max(0, width > 0 ? width : label->width()));
    // Eliding may have taken the end of an isolated text.
    if (shown.startsWith(QChar(kFirstStrongIsolate)) && !shown.endsWith(QChar(kPopDirectionalIsolate))) {
        shown += QChar(kPopDirectionalIsolate);
    }
    ShowPlainText(label, shown);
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
    button->setText(DisplayLine(text).replace(u'&', "&&"_L1));
}

void ShowOutsideDocument(QPlainTextEdit* view, const QString& text) { view->setPlainText(DisplayDocument(text)); }

#include "app/QtPrompter.h"

#include "model/DisplayText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A box shows at most this many characters: room for the program's own words
// and a quoted server text (kDisplayMessageChars) with its names.
constexpr qsizetype kBoxChars = 2 * kDisplayMessageChars;

QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const QString& text, bool question) {
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) {
        parent = QApplication::activeWindow();
    }
    // Plain text: what the box quotes (a server's reason, a name, a path) is
    // shown as written, never as markup, and is bounded before it is laid out.
    QMessageBox box(icon, QStringLiteral("컨텐츠 관리"), QString(), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(ShortenForDisplay(text, kBoxChars).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (question) {
        box.addButton(QStringLiteral("예"), QMessageBox::YesRole)->setObjectName(QStringLiteral("yes"));
        auto* no = box.addButton(QStringLiteral("아니오"), QMessageBox::NoRole);
        no->setObjectName(QStringLiteral("no"));
        box.setDefaultButton(no);
    } else {
        box.addButton(QStringLiteral("확인"), QMessageBox::AcceptRole);
    }
    box.exec();
    if (question) {
        return box.buttonRole(box.clickedButton()) == QMessageBox::YesRole ? QMessageBox::Yes : QMessageBox::No;
    }
    return QMessageBox::Ok;
}

} // namespace

void TQtPrompter::Inform(const QString& text) { ShowBox(QMessageBox::Information, text, false); }

void TQtPrompter::Warn(const QString& text) { ShowBox(QMessageBox::Warning, text, false); }

void TQtPrompter::Fail(const QString& text) { ShowBox(QMessageBox::Critical, text, false); }

bool TQtPrompter::Ask(const QString& text) { return ShowBox(QMessageBox::Question, text, true) == QMessageBox::Yes; }

bool TQtPrompter::AskWarning(const QString& text) {
    return ShowBox(QMessageBox::Warning, text, true) == QMessageBox::Yes;
}

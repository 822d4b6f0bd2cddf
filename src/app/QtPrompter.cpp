#include "app/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const QString& text, bool question) {
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) {
        parent = QApplication::activeWindow();
    }
    QMessageBox box(icon, QStringLiteral("컨텐츠 관리"), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::NoButton, parent);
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

#include "app/Skin.h"

#include <QApplication>
#include <QFile>
#include <QFont>

void ApplySkin(QApplication& app) {
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    font.setPointSize(10);
    font.setStyleStrategy(QFont::PreferAntialias);
    app.setFont(font);
    QFile sheet(QStringLiteral(":/skin/skin.qss"));
    if (sheet.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
}

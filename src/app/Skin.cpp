#include "app/Skin.h"

#include <QApplication>
#include <QFile>
#include <QFont>

// The style sheet is compiled into the app library; a static library's
// resources must be registered by hand.
static void RegisterResources() { Q_INIT_RESOURCE(resources); }

void ApplySkin(QApplication& app) {
    RegisterResources();
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    font.setPointSize(10);
    font.setStyleStrategy(QFont::PreferAntialias);
    app.setFont(font);
    QFile sheet(QStringLiteral(":/skin/skin.qss"));
    if (sheet.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
}

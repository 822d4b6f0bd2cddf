#include "app/Skin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStringList>

namespace {

QStringList g_warnings;

void Collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        g_warnings << message;
    }
}

} // namespace

// Qt reads the style sheet only when a widget is first styled, and a sheet it
// cannot read (one brace too few) costs no more than a warning then: the
// program would come up unstyled without any error.
TEST(Skin, TheStyleSheetIsReadWhole) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const QFont font = QApplication::font();
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    ApplySkin(*app);
    QLabel label(QStringLiteral("가"));
    label.ensurePolished();
    qInstallMessageHandler(previous);
    const QString sheet = app->styleSheet();
    // The other tests run unstyled.
    app->setStyleSheet(QString());
    QApplication::setFont(font);

    EXPECT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(u'\n').toStdString();
}

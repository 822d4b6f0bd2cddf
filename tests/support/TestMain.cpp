// The main of every test program: a QApplication on the offscreen platform,
// with the XDG folders moved into a temporary folder so that no test ever
// touches the real home folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QByteArray path = (home.path() + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit();
        setenv(name, path.constData(), 1);
    }
    for (const char* name : {"NUMIRA_SERVER", "NUMIRA_CA_FILE", "NUMIRA_DATA_ROOT", "NUMIRA_INSTALL_ROOT",
                             "NUMIRA_CONFIG", "NUMIRA_TOOL_WAIT_LIMIT"}) {
        unsetenv(name);
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

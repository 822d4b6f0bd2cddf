/*
 * Parses the command line and the environment into start options, and answers help, version and
 * errors on the console before any GUI object exists. Otherwise it builds the application, skin,
 * prompter, context and main window, passes the manager's update check to the window and runs the
 * event loop.
 */
#include "app/AppContext.h"
#include "app/FormNumiraManager.h"
#include "app/QtPrompter.h"
#include "app/SelfUpdate.h"
#include "app/Skin.h"
#include "platform/Settings.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QStringList args;
    // argv[0] is skipped, so only the real arguments reach LoadStartOptions.
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    TStartOptions options = LoadStartOptions(args, QProcessEnvironment::systemEnvironment());
    switch (options.action) {
    case TCommandLineAction::ShowHelp:
        std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    case TCommandLineAction::ShowVersion:
        std::printf("numira-manager %s\n", NUMIRA_VERSION);
        return 0;
    case TCommandLineAction::Error:
        for (const QString& problem : options.problems) {
            std::fprintf(stderr, "numira-manager: %s\n", problem.toLocal8Bit().constData());
        }
        std::fputs("도움말: numira-manager --help\n", stderr);
        // Exit code 0 is used for help and version, and 2 for invalid options.
        return 2;
    case TCommandLineAction::Run:
        break;
    }
    // Problems reported alongside a Run action are printed but do not stop start-up.
    for (const QString& problem : options.problems) {
        std::fprintf(stderr, "numira-manager: %s\n", problem.toLocal8Bit().constData());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("numira-manager"));
    QApplication::setApplicationVersion(QStringLiteral(NUMIRA_VERSION));
    ApplySkin(app);

    TQtPrompter prompter;
    TAppContext context(options.settings, prompter);
    TFormNumiraManager mainWindow(context);
    TInstaller installer(context.session);
    // The lambda captures context and installer by reference; both live in main until app.exec
    // returns.
    mainWindow.setUpdateCheck([&] { return CheckManagerUpdate(context.session, installer); });
    // A false FormCreate ends the program with exit code 0 before the window is ever shown.
    if (!mainWindow.FormCreate()) {
        return 0;
    }
    mainWindow.show();
    return app.exec();
}

// numira-bench-startup: how fast the program starts, against the stand-in
// server (started here, in this process, with demo data, on loopback).
//
// Each round starts the program anew as a process of its own, so that every
// round pays what a real start pays: loading the libraries, Qt's platform
// and font set-up, the style sheet, the update check's first connection and
// TLS handshake, the settings, the login dialog; then after the login the
// user record, the icon lists, the main window and the exam screen with its
// first folder request. The process is numira-bench-startup-probe: the
// program's own main() and libraries, unchanged, with a watcher added that
// clicks the login button and notes the times (StartupProbe.cpp). A process
// started from outside could not be clicked or watched without a display.
//
//   login_dialog_ms  from just before the process is started to the login
//                    dialog painted for the first time
//   main_window_ms   from the click on "로그인" to the main window painted
//                    with the folder tree
//
// Both on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise
// (e.g. xcb under xvfb-run). Medians of the rounds; the last line:
//   login_dialog_ms=<ms> main_window_ms=<ms>

#include "BenchServer.h"
#include "DevServer.h"
#include "Seed.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 7;
constexpr int kRoundLimitMs = 30000;

long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The probe's line: "probe login_shown_ns=… clicked_ns=… main_painted_ns=…".
bool ReadProbeLine(const QByteArray& output, long long& loginShown, long long& clicked, long long& mainPainted) {
    for (const QByteArray& line : output.split('\n')) {
        if (std::sscanf(line.constData(), "probe login_shown_ns=%lld clicked_ns=%lld main_painted_ns=%lld", &loginShown,
                        &clicked, &mainPainted) == 3) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const std::unique_ptr<devserver::DevServer> started = StartBenchServer(temp.path() + u"/server"_s);
    if (!started) {
        return 1;
    }
    devserver::DevServer& server = *started;

    const QStringList arguments = ProgramArguments(server, temp.path(), QStringLiteral(NUMIRA_SHARE_DIR));
    if (arguments.isEmpty()) {
        return 1;
    }
    QProcessEnvironment environment = ProgramEnvironment();
    environment.insert(u"NUMIRA_STARTUP_PROBE"_s, u"1"_s);

    std::vector<double> loginDialog;
    std::vector<double> mainWindow;
    for (int round = 0; round < kRounds; ++round) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const long long started = Now();
        program.start(QStringLiteral(NUMIRA_STARTUP_PROBE), arguments);
        if (!program.waitForFinished(kRoundLimitMs)) {
            program.kill();
            program.waitForFinished();
            std::fprintf(stderr, "round %d: the program did not get to its main window in time\n", round + 1);
            return 1;
        }
        long long loginShown = 0;
        long long clicked = 0;
        long long mainPainted = 0;
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0 ||
            !ReadProbeLine(program.readAllStandardOutput(), loginShown, clicked, mainPainted)) {
            std::fprintf(stderr, "round %d: the program ended before its main window was painted (exit %d)\n",
                         round + 1, program.exitCode());
            return 1;
        }
        loginDialog.push_back(static_cast<double>(loginShown - started) / 1e6);
        mainWindow.push_back(static_cast<double>(mainPainted - clicked) / 1e6);
        std::printf("round %d: login dialog %.1f ms, main window %.1f ms\n", round + 1, loginDialog.back(),
                    mainWindow.back());
        std::fflush(stdout);
    }
    server.Stop();
    std::printf("login_dialog_ms=%.1f main_window_ms=%.1f\n", Median(loginDialog), Median(mainWindow));
    return 0;
}

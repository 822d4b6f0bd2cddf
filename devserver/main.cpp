// numira-devserver: the stand-in content server for development and tests.

#include "DevServer.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>

namespace {

// Prints to stdout for --help (exit 0) and to stderr after an unknown option (exit 2). The
// ready-line format it describes comes from DevServer::ReadyLine.
void Usage(FILE* out) {
    std::fputs("usage: numira-devserver [--port N] [--data DIR] [--db FILE] [--seed demo] [--local-store DIR]\n"
               "                        [--http] [--peers] [--quiet]\n"
               "\n"
               "  --port N      port on 127.0.0.1 (default 8443; 0 picks a free one)\n"
               "  --data DIR    folder for the database, the certificates and the files\n"
               "  --db FILE     database file (default DIR/numira.db)\n"
               "  --seed demo   add the demo user and demo content\n"
               "  --local-store DIR\n"
               "                write the demo user's local passages, exams, concepts and finished\n"
               "                lecture recordings for the manager started with --data-root DIR\n"
               "                (items already there are kept)\n"
               "  --http        plain HTTP instead of HTTPS\n"
               "  --peers       also start the stand-ins of the school service and the Pelcra\n"
               "                question bank, each on a free port, with their data in DIR/peers\n"
               "  --quiet       do not log requests\n"
               "\n"
               "When ready it prints one line: url=<base URL> ca=<CA file> user=<id> password=<password>,\n"
               "with --peers followed by school=<URL> pelcra=<URL>\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    devserver::DevServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value again
        // as an option. A flag given last with no value exits with status 2 from inside the
        // lambda.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "numira-devserver: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--port") {
            const std::string v = value();
            char* end = nullptr;
            // Base 10. The *end check refuses trailing text such as "80x", and the range check
            // refuses "-1" and "70000". Port 0 is kept and means any free port.
            const long port = std::strtol(v.c_str(), &end, 10);
            if (!end || *end != '\0' || port < 0 || port > 65535) {
                std::fprintf(stderr, "numira-devserver: bad port %s\n", v.c_str());
                return 2;
            }
            // A repeated option overwrites the earlier one, so the last --port wins.
            options.port = static_cast<int>(port);
        } else if (arg == "--data") {
            options.dataDir = value();
        } else if (arg == "--db") {
            options.dbPath = value();
        } else if (arg == "--seed") {
            const std::string v = value();
            // Only "demo" is known, so any other seed name stops with status 2 before anything
            // starts.
            if (v != "demo") {
                std::fprintf(stderr, "numira-devserver: unknown seed %s (only 'demo')\n", v.c_str());
                return 2;
            }
            options.seedDemo = true;
        } else if (arg == "--local-store") {
            options.localStoreDir = value();
        } else if (arg == "--http") {
            options.plainHttp = true;
        } else if (arg == "--peers") {
            options.peers = true;
        } else if (arg == "--quiet") {
            options.logRequests = false;
        } else if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "numira-devserver: unknown option %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }

    // Signals are taken by sigwait below, not by the server's threads.
    sigset_t signals;
    // The mask must be set before DevServer starts any thread, because new threads inherit the
    // calling thread's mask. A thread created earlier could still receive SIGINT and end the
    // process through the default action.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Ignored, so writing to a client that has already hung up gives an error on that write
    // instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    // The demo pictures are drawn with text, which needs the platform's
    // fonts: a GUI application on the offscreen platform, no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt sees only argv[0], so it never tries to parse the server's own options. qtArgc lives
    // until main returns, because QGuiApplication keeps a reference to it.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    devserver::DevServer server(options);
    std::string error;
    // A failure to start exits with 1, which keeps it apart from the status 2 given for a bad
    // command line.
    if (!server.Start(&error)) {
        std::fprintf(stderr, "numira-devserver: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", server.ReadyLine().c_str());
    // Flushed at once because stdout is block-buffered when it is a pipe, and a test waiting for
    // the ready line would otherwise hang.
    std::fflush(stdout);

    int received = 0;
    // Blocks until SIGINT, SIGTERM or SIGHUP arrives. Which one arrived does not matter, since
    // each leads to the same Stop and exit 0.
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}

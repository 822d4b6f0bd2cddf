// numira-bench-hostile: the program against a server gone bad. The stand-in
// server (in this process, on loopback) is seeded with the demo content and
// then made hostile (devserver/DemoHostile.h): every text of the lecture,
// concept and report screens is markup pointing at a marked file of this
// computer, one folder holds the lectures of 100,000 makers who all process
// error reports too, a lecture and a concept have 50 MB names, an open report
// a 20-million-character text with a comment of a million characters and
// 400 reporters.
//
// The program runs as a process of its own, numira-bench-hostile-probe: the
// program's main() and libraries, unchanged, with a watcher that walks the
// three screens as a user would (HostileProbe.cpp). Its memory is its own;
// the server's is this process's.
//
// One result line:
//   hostile: max_stall_ms=<ms> peak_rss_mb=<MB> rss_after_mb=<MB> marker_opened=<n> boxes=<n> verdict=<ok|FAIL>
// max_stall_ms: the longest time the window's thread did not answer during
// the walk (target: under 1000); peak_rss_mb: the program's peak memory
// (target: under 500); rss_after_mb: its memory once back on the exam screen;
// marker_opened: how often the marked file was opened (target: 0); boxes:
// message boxes the program showed (each closed by the watcher).

#include "BenchServer.h"
#include "Content.h"
#include "DemoHostile.h"
#include "DevServer.h"
#include "Seed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWalkLimitMs = 15 * 60 * 1000;
constexpr double kStallLimitMs = 1000;
constexpr double kMemoryLimitMb = 500;

QString PathText(devserver::Database& db, qint64 folder) {
    QStringList keys;
    for (const qint32 key : devserver::FolderKeyPath(db, folder)) {
        keys << QString::number(key);
    }
    return keys.join(u',');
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

    // A real picture, so that a view that follows the markup has something
    // to show.
    const QString marker = temp.path() + u"/marker.png"_s;
    {
        QFile file(marker);
        static const unsigned char kPng[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
            0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53,
            0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00,
            0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
            0x44, 0xAE, 0x42, 0x60, 0x82};
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(kPng), sizeof kPng) != static_cast<qint64>(sizeof kPng)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(marker));
            return 1;
        }
    }
    devserver::HostileOptions options;
    options.markerPicture = marker.toStdString();
    QElapsedTimer seeding;
    seeding.start();
    const devserver::HostileLandmarks marks = devserver::MakeDemoHostile(server.db(), options);
    std::printf("the server was made hostile in %.1f s\n", static_cast<double>(seeding.elapsed()) / 1000.0);
    std::fflush(stdout);

    const QStringList arguments = ProgramArguments(server, temp.path(), QStringLiteral(NUMIRA_SHARE_DIR));
    if (arguments.isEmpty()) {
        return 1;
    }
    QProcessEnvironment environment = ProgramEnvironment();
    auto& db = server.db();
    environment.insert(u"NUMIRA_HOSTILE_PROBE"_s, u"1"_s);
    environment.insert(u"NUMIRA_HOSTILE_MARKER"_s, marker);
    environment.insert(u"NUMIRA_HOSTILE_LECTURE_PATH"_s, PathText(db, marks.longLectureFolder));
    environment.insert(u"NUMIRA_HOSTILE_MAKERS_PATH"_s, PathText(db, marks.makersFolder));
    environment.insert(u"NUMIRA_HOSTILE_CONCEPT_PATH"_s, PathText(db, marks.longConceptFolder));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(NUMIRA_HOSTILE_PROBE), arguments);
    if (!program.waitForFinished(kWalkLimitMs)) {
        program.kill();
        program.waitForFinished();
        std::printf("hostile: the walk did not end in %d minutes verdict=FAIL\n", kWalkLimitMs / 60000);
        return 1;
    }
    double stall = 0;
    double peak = 0;
    double after = 0;
    int opened = -1;
    int boxes = 0;
    bool read = false;
    for (const QByteArray& line : program.readAllStandardOutput().split('\n')) {
        if (line.startsWith("probe ")) {
            const QList<QByteArray> fields = line.split(' ');
            for (const QByteArray& field : fields) {
                const qsizetype equals = field.indexOf('=');
                const QByteArray name = field.left(equals);
                const QByteArray value = field.mid(equals + 1);
                if (name == "max_stall_ms") {
                    stall = value.toDouble();
                } else if (name == "peak_rss_mb") {
                    peak = value.toDouble();
                } else if (name == "rss_after_mb") {
                    after = value.toDouble();
                } else if (name == "marker_opened") {
                    opened = value.toInt();
                } else if (name == "boxes") {
                    boxes = value.toInt();
                }
            }
            read = true;
            std::printf("%s\n", line.constData());
        }
    }
    server.Stop();
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0 || !read) {
        std::printf("hostile: the program ended before the walk was over (exit %d) verdict=FAIL\n",
                    program.exitCode());
        return 1;
    }
    const bool ok = stall < kStallLimitMs && peak < kMemoryLimitMb && opened == 0;
    std::printf("hostile: max_stall_ms=%.1f peak_rss_mb=%.1f rss_after_mb=%.1f marker_opened=%d boxes=%d verdict=%s\n",
                stall, peak, after, opened, boxes, ok ? "ok" : "FAIL");
    return ok ? 0 : 1;
}

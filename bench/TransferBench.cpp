// Content transfer timings, each side by side with the standard command-line
// tool in the same run: packing a mixed package with ZipFiles against
// Info-ZIP "zip -r -P", unpacking it with UnzipPackage against "unzip -P -o",
// and downloading a file of the same size from the stand-in server over HTTPS
// with FetchFile (the download dialogs' path) against "curl".
// Every comparison runs a few rounds and reports medians; the last line
// gives the ratios (ours / tool) for scripts to pick up.
//
//   numira-bench-transfer [--megabytes N] [--rounds N] [--dir FOLDER]

#include "DevServer.h"
#include "net/Transfer.h"
#include "store/FileUtils.h"
#include "store/Packages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The archive password passed to both sides of the zip and unzip comparisons.
const QString kPassword = u"gorvint_##49"_s;

// Shared, read-only input of every measurement; main fills it once before any comparison runs.
struct TBenchContext {
    QString root;       // work folder of the run
    QString sourceName; // package source folder, relative to root
    // Bytes written by MakeSource. The MB/s figures divide by it, and the download comparison
    // serves a file of exactly this size.
    qint64 sourceBytes = 0;
    // Timed rounds per comparison; main replaces this with --rounds, kept at 1 or more.
    int rounds = 5;
};

// Medians in seconds of one comparison.
struct TTiming {
    double ours = 0;
    double tool = 0;
};

// One comparison: a key for the ratio line and the function that measures
// it; nullopt when it could not be measured (tool missing, failure).
struct TComparison {
    const char* key;
    std::function<std::optional<TTiming>(const TBenchContext&)> measure;
};

// Times one call of step with the steady clock. The step runs even when *ok is already false, and
// a failed step clears *ok without ever setting it back to true, so one failure anywhere marks the
// whole comparison.
double Seconds(const std::function<bool()>& step, bool* ok) {
    const auto start = std::chrono::steady_clock::now();
    *ok = step() && *ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes its copy by value, so sorting leaves the caller's order intact. With an odd count it
// returns the middle value, e.g. {0.3, 0.1, 0.2} gives 0.2. With an even count it returns the mean
// of the two middle values, e.g. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs a tool to completion with no time limit. Its error output goes to this program's stderr,
// while standard output stays in the process and is dropped. Success needs a normal exit with code
// 0; a tool that cannot start makes waitForFinished return false.
bool RunTool(const QString& program, const QStringList& arguments, const QString& workingFolder) {
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Only checks that the fixed path is executable. A missing tool skips its comparison with a note
// on stdout rather than failing the run.
bool HaveTool(const QString& path) {
    if (QFileInfo(path).isExecutable()) {
        return true;
    }
    std::printf("%s is not installed; skipped\n", qPrintable(path));
    return false;
}

// Runs ours and the tool alternately for the configured rounds, after one
// untimed warm-up of each; each side's prepare step runs untimed before each
// of its runs.
std::optional<TTiming> Compare(const char* title, const TBenchContext& context,
                               const std::function<void()>& prepareOurs, const std::function<bool()>& ours,
                               const std::function<void()>& prepareTool, const std::function<bool()>& tool) {
    // The warm-up runs of both sides count toward ok, so a failing first run skips every timed
    // round.
    bool ok = true;
    prepareOurs();
    ok = ours() && ok;
    prepareTool();
    ok = tool() && ok;
    std::vector<double> oursTimes;
    std::vector<double> toolTimes;
    // Ours and the tool alternate within each round rather than all of one side first. The loop
    // stops after the round in which a step first fails.
    for (int round = 0; round < context.rounds && ok; ++round) {
        prepareOurs();
        oursTimes.push_back(Seconds(ours, &ok));
        prepareTool();
        toolTimes.push_back(Seconds(tool, &ok));
    }
    if (!ok) {
        std::printf("%s: a run failed; no figures\n", title);
        return std::nullopt;
    }
    const TTiming timing{Median(oursTimes), Median(toolTimes)};
    // Throughput is always computed against the source size in MiB, for the download too, since
    // its file has that size; a 50 MiB source timed at 0.5 s prints 100.0 MB/s. The ratio is ours
    // over tool, so a value below 1 means ours was faster.
    const double megabytes = static_cast<double>(context.sourceBytes) / (1024.0 * 1024.0);
    std::printf("%-8s ours %.3f s (%.1f MB/s)  tool %.3f s (%.1f MB/s)  ratio %.3f\n", title, timing.ours,
                megabytes / timing.ours, timing.tool, megabytes / timing.tool, timing.ours / timing.tool);
    // Every timed round is printed after the medians so that outliers stay visible.
    std::printf("         rounds ours:");
    for (double t : oursTimes) {
        std::printf(" %.3f", t);
    }
    std::printf("  tool:");
    for (double t : toolTimes) {
        std::printf(" %.3f", t);
    }
    std::printf("\n");
    return timing;
}

// --- the package source ----------------------------------------------------

bool WriteBytes(const QString& path, const QByteArray& data) {
    // Parent folders are made first because MakeSource writes into nested folders that do not
    // exist yet; success needs every byte written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Builds compressible text from a small word list of mixed Korean and ASCII, with random line
// breaks and numbers. Words are appended until the size is reached or passed, then the result is
// cut to exactly size bytes; the 64 extra reserved bytes cover the last append's overshoot.
QByteArray TextBytes(std::mt19937_64& random, qsizetype size) {
    static const char* const words[] = {
        "문항", "지문", "일차함수", "그래프", "기울기", "the",  "slope",        "of",
        "x",    "=",    "+",        "풀이",   "정답",   "해설", "\\frac{1}{2}", "좌표"};
    QByteArray text;
    text.reserve(size + 64);
    while (text.size() < size) {
        text += words[random() % std::size(words)];
        text += (random() % 12 == 0) ? '\n' : ' ';
        if (random() % 9 == 0) {
            text += QByteArray::number(static_cast<qulonglong>(random() % 100000));
        }
    }
    text.truncate(size);
    return text;
}

// Fills whole 8-byte words from the generator, giving content that does not compress, as the media
// clips are meant to.
QByteArray RandomBytes(std::mt19937_64& random, qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i + 8 <= size; i += 8) {
        const quint64 value = random();
        std::memcpy(data.data() + i, &value, 8);
    }
    return data;
}

// Writes about `megabytes` of mixed files below the folder, in groups of one
// large and ten small text documents (compressible), two pictures that are
// already compressed and one random media clip.
qint64 MakeSource(const QString& folder, int megabytes) {
    // A fixed seed makes every run write the same files, so sizes and timings can be compared
    // between runs.
    std::mt19937_64 random(20260309);
    // --megabytes counts MiB: the default of 50 gives 52,428,800 bytes.
    const qint64 total = qint64(megabytes) * 1024 * 1024;
    qint64 written = 0;
    qint64 byKind[3] = {0, 0, 0};
    int files = 0;
    // Records one written file under its kind (0 text, 1 pictures, 2 random) for the summary line;
    // a write failure leaves the counters as they were.
    const auto add = [&](int kind, const QString& path, const QByteArray& data) {
        if (!WriteBytes(path, data)) {
            return false;
        }
        written += data.size();
        byKind[kind] += data.size();
        ++files;
        return true;
    };
    // Whole groups are written until the total is reached, so the source can exceed it by up to
    // one group. A group holds one 1–2 MiB text, ten texts of 2–62 KiB, two pictures each
    // compressed from 2–4 MiB of text, and one 0.5–1.5 MiB random clip. Text folders cycle over
    // four names and picture folders over three, which gives a nested tree.
    for (int group = 0; written < total; ++group) {
        const QString text = u"%1/문서/단원-%2"_s.arg(folder).arg(group % 4);
        bool ok = add(0, u"%1/본문-%2.xml"_s.arg(text).arg(group),
                      TextBytes(random, 1024 * 1024 + qsizetype(random() % (1024 * 1024))));
        for (int i = 0; i < 10 && ok; ++i) {
            ok = add(0, u"%1/문항-%2-%3.xml"_s.arg(text).arg(group).arg(i),
                     TextBytes(random, 2048 + qsizetype(random() % (60 * 1024))));
        }
        for (int i = 0; i < 2 && ok; ++i) {
            ok = add(
                1, u"%1/그림/%2/picture-%3-%4.png"_s.arg(folder).arg(group % 3).arg(group).arg(i),
                qCompress(TextBytes(random, 2 * 1024 * 1024 + qsizetype(random() % (2 * 1024 * 1024))), 6));
        }
        ok = ok && add(2, u"%1/media/clip-%2.dat"_s.arg(folder).arg(group),
                       RandomBytes(random, 512 * 1024 + qsizetype(random() % (1024 * 1024))));
        // Any failed write leaves the source unusable; main stops on the -1.
        if (!ok) {
            return -1;
        }
    }
    const auto mb = [](qint64 bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
    std::printf(
        "package source: %d files, %.1f MB (text %.1f MB, compressed pictures %.1f MB, random %.1f MB)\n",
        files, mb(written), mb(byKind[0]), mb(byKind[1]), mb(byKind[2]));
    return written;
}

// --- the comparisons ---------------------------------------------------------

std::optional<TTiming> MeasureZip(const TBenchContext& context) {
    // Ours packs sourceName, taken relative to root, into root/ours.zip. The tool runs in root
    // with the same relative name, so both archives hold the same paths.
    if (!HaveTool(u"/usr/bin/zip"_s)) {
        return std::nullopt;
    }
    const QString ours = context.root + u"/ours.zip"_s;
    const QString tool = context.root + u"/tool.zip"_s;
    // zip -r adds to an existing archive, so each side's prepare step deletes its archive before
    // every run and every round packs from scratch.
    const std::optional<TTiming> timing = Compare(
        "zip", context, [&] { QFile::remove(ours); },
        [&] { return ZipFiles(context.root, u"ours.zip"_s, kPassword, false, {context.sourceName}); },
        [&] { QFile::remove(tool); },
        [&] {
            return RunTool(u"/usr/bin/zip"_s,
                           {u"-q"_s, u"-r"_s, u"-P"_s, kPassword, tool, context.sourceName}, context.root);
        });
    // The archive sizes come from the last round and show how well each side compressed the mixed
    // content.
    if (timing) {
        std::printf("         archive ours %.1f MB, tool %.1f MB\n",
                    QFileInfo(ours).size() / (1024.0 * 1024.0), QFileInfo(tool).size() / (1024.0 * 1024.0));
    }
    return timing;
}

std::optional<TTiming> MeasureUnzip(const TBenchContext& context) {
    if (!HaveTool(u"/usr/bin/zip"_s) || !HaveTool(u"/usr/bin/unzip"_s)) {
        return std::nullopt;
    }
    // Both sides unpack the same archive, made by Info-ZIP.
    const QString archive = context.root + u"/package.zip"_s;
    // A leftover archive from an earlier run in this folder would be updated rather than replaced,
    // so it is removed first.
    QFile::remove(archive);
    if (!RunTool(u"/usr/bin/zip"_s, {u"-q"_s, u"-r"_s, u"-P"_s, kPassword, archive, context.sourceName},
                 context.root)) {
        std::printf("unzip: could not make the archive\n");
        return std::nullopt;
    }
    const QString oursFolder = context.root + u"/out-ours"_s;
    const QString toolFolder = context.root + u"/out-tool"_s;
    // Before every run, ours gets an untimed fresh copy of the archive inside its own emptied
    // folder. The tool reads the shared archive and writes into its own emptied folder through -d.
    // Both sides therefore unpack into empty folders in every round.
    const std::optional<TTiming> timing = Compare(
        "unzip", context,
        [&] {
            DeleteFolderTree(oursFolder, true);
            QDir().mkpath(oursFolder);
            QFile::copy(archive, oursFolder + u"/package.zip"_s);
        },
        [&] { return UnzipPackage(oursFolder + u"/package.zip"_s, kPassword, false); },
        [&] {
            DeleteFolderTree(toolFolder, true);
            QDir().mkpath(toolFolder);
        },
        [&] {
            return RunTool(u"/usr/bin/unzip"_s,
                           {u"-q"_s, u"-o"_s, u"-P"_s, kPassword, archive, u"-d"_s, toolFolder},
                           context.root);
        });
    // The unpacked trees are removed once the comparison is done instead of staying in the work
    // folder until main ends.
    DeleteFolderTree(oursFolder, true);
    DeleteFolderTree(toolFolder, true);
    return timing;
}

std::optional<TTiming> MeasureDownload(const TBenchContext& context) {
    if (!HaveTool(u"/usr/bin/curl"_s)) {
        return std::nullopt;
    }
    devserver::DevServerOptions options;
    options.port = 0;
    // The server keeps its data below the work folder, so that data goes when the temporary folder
    // is removed.
    options.dataDir = (context.root + u"/server"_s).toStdString();
    options.logRequests = false;
    devserver::DevServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::printf("download: the stand-in server did not start: %s\n", error.c_str());
        return std::nullopt;
    }
    // A file of the package's size in the file area.
    const QString relative = u"/websvr/contents/common/bench/large.bin"_s;
    // The file is written below the server's data folder, under files plus the same relative path
    // the URL uses.
    const QString served = QString::fromStdString(server.dataDir()) + u"/files"_s + relative;
    QDir().mkpath(QFileInfo(served).absolutePath());
    {
        QFile file(served);
        if (!file.open(QIODevice::WriteOnly)) {
            return std::nullopt;
        }
        std::mt19937_64 random(7);
        // Writes sourceBytes of random data in 1 MiB blocks, refilling the block from the
        // generator each time. The last block is cut short, e.g. 2.5 MiB is written as 1, 1 and
        // 0.5 MiB.
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < context.sourceBytes; written += block.size()) {
            for (qsizetype i = 0; i + 8 <= block.size(); i += 8) {
                const quint64 value = random();
                std::memcpy(block.data() + i, &value, 8);
            }
            file.write(block.constData(), std::min<qint64>(block.size(), context.sourceBytes - written));
        }
    }
    const QString url = QString::fromStdString(server.url()) + relative;
    const QString ca = QString::fromStdString(server.caFile());
    const QString ours = context.root + u"/download-ours.bin"_s;
    const QString tool = context.root + u"/download-tool.bin"_s;
    // Both sides check the server certificate against the same CA file. curl -f turns an HTTP
    // error status into a nonzero exit, and so into a failed run.
    const std::optional<TTiming> timing = Compare(
        "download", context, [&] { QFile::remove(ours); },
        [&] { return FetchFile(url, ours, THttpOptions{ca, 10, 60}, {}, true).ok; },
        [&] { QFile::remove(tool); },
        [&] { return RunTool(u"/usr/bin/curl"_s, {u"-s"_s, u"-f"_s, u"--cacert"_s, ca, u"-o"_s, tool, url}, context.root); });
    // Stopped only after every round, warm-up included, is done.
    server.Stop();
    return timing;
}

// The comparisons of this run, in the order of the ratio line. A
// measurement added later only needs an entry here.
std::vector<TComparison> Comparisons() {
    // Each entry is measured in this order; a comparison that returns nullopt just drops out of
    // the ratio map.
    return {
        {"zip", MeasureZip},
        {"unzip", MeasureUnzip},
        {"download", MeasureDownload},
    };
}

// The ratio line lists these keys in this order, each as key_ratio=value, and prints n/a for any
// key with no measured ratio.
const char* const kRatioKeys[] = {"zip", "unzip", "download"};

// Returns the argument after name as an int. A missing name, or a name given as the last argument,
// yields fallback; text that is not a number yields 0, which main then raises to 1.
int IntOption(const QStringList& args, const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();

    // With --dir FOLDER, the work folder is a new, uniquely named folder inside FOLDER, made from
    // a template ending in XXXXXX; without the option an empty template is passed. QTemporaryDir
    // deletes the folder and everything below it when main returns.
    const qsizetype dirAt = args.indexOf(u"--dir"_s);
    QTemporaryDir temp(
        dirAt >= 0 && dirAt + 1 < args.size() ? args.at(dirAt + 1) + u"/transfer-bench-XXXXXX"_s : QString());
    if (!temp.isValid()) {
        std::fprintf(stderr, "cannot create the work folder\n");
        return 1;
    }
    TBenchContext context;
    context.root = temp.path();
    context.sourceName = u"package"_s;
    // Both numeric options are kept at 1 or more, which also gives Median at least one value to
    // work on.
    context.rounds = std::max(1, IntOption(args, u"--rounds"_s, 5));
    // The source is written before any comparison, because zip, unzip and the download size all
    // depend on it.
    context.sourceBytes = MakeSource(context.root + u'/' + context.sourceName,
                                     std::max(1, IntOption(args, u"--megabytes"_s, 50)));
    if (context.sourceBytes < 0) {
        std::fprintf(stderr, "cannot write the package source\n");
        return 1;
    }

    QMap<QString, double> ratios;
    // A comparison that could not be measured leaves no entry in ratios.
    for (const TComparison& comparison : Comparisons()) {
        if (const std::optional<TTiming> timing = comparison.measure(context)) {
            ratios.insert(QString::fromLatin1(comparison.key), timing->ours / timing->tool);
        }
    }

    QStringList parts;
    for (const char* key : kRatioKeys) {
        const QString name = QString::fromLatin1(key);
        parts << name + u"_ratio="_s +
                     (ratios.contains(name) ? QString::number(ratios.value(name), 'f', 3) : u"n/a"_s);
    }
    // The ratio line is printed last, e.g. zip_ratio=1.250 unzip_ratio=n/a download_ratio=0.900.
    std::printf("%s\n", qPrintable(parts.join(u' ')));
    return 0;
}

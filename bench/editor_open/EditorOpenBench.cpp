// numira-bench-editor-open: how long it takes from "edit" on a server exam
// whose packages are not in the local store yet until the exam editor has
// its job, against the stand-in server on loopback.
//
// "ours": the main window's launch (ExecuteVediRuvar): the editor's update
// check, the download dialog fetching and unpacking the passage and exam
// packages, the payload file and the job on the channel, the editor started
// until it signals. The editor here is a stand-in that signals at once.
// "plain": the same steps the plain way: one fresh connection per request,
// the version page, then HEAD and GET of each package in series, unpacking,
// the payload, the editor started and waited for.
// Every round starts from an empty local store; the first round of each
// warms the server's files up and is not counted.
//
// The last line: open_ms=<ours> plain_ms=<plain> (medians).

#include "BenchServer.h"
#include "Seed.h"
#include "app/AppContext.h"
#include "app/AppToolLaunches.h"
#include "platform/PrintingPrompter.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"
#include "store/Packages.h"
#include "tools/ToolLaunches.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 9;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

using TClock = std::chrono::steady_clock;

// Notes the moment the stand-in editor writes its marker file, just before
// it signals: a thread that the kernel wakes when the file is closed.
class TMarkerWatch {
public:
    explicit TMarkerWatch(const QString& path)
        : m_name(QFileInfo(path).fileName().toStdString()), m_fd(inotify_init1(IN_CLOEXEC)) {
        inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          IN_CLOSE_WRITE | IN_MOVED_TO);
        m_thread = std::thread([this] { Run(); });
    }
    ~TMarkerWatch() {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    void Reset() { m_seen = 0; }
    // The moment the marker was written after start; the watch thread may
    // hear of it a little after the tool's signal.
    std::optional<TClock::time_point> Seen(TClock::time_point start) const {
        const auto giveUp = TClock::now() + std::chrono::seconds(2);
        while (TClock::now() < giveUp) {
            const TClock::time_point seen{TClock::duration(m_seen.load())};
            if (seen >= start) {
                return seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

private:
    void Run() {
        alignas(inotify_event) char buffer[4096];
        while (!m_stop) {
            pollfd wait{m_fd, POLLIN, 0};
            if (poll(&wait, 1, 50) <= 0) {
                continue;
            }
            const auto now = TClock::now();
            const ssize_t size = read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && m_name == event->name) {
                    m_seen = now.time_since_epoch().count();
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    std::string m_name;
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<TClock::rep> m_seen{0};
    std::thread m_thread;
};

double Failed(const char* what) {
    std::fprintf(stderr, "failed: %s\n", what);
    return -1;
}

double MsSince(TClock::time_point start, std::optional<TClock::time_point> end) {
    return end ? std::chrono::duration<double, std::milli>(*end - start).count() : Failed("no signal seen");
}

struct TBench {
    TSettings base;
    TExamInfo exam;
    QString marker;
    TMarkerWatch* watch = nullptr;
    QString prefix;
    int round = 0;

    // Settings of one round: an empty local store of its own.
    TSettings RoundSettings(const QString& name) {
        TSettings settings = base;
        settings.dataFolder = base.dataFolder + u"/%1-%2"_s.arg(name).arg(++round);
        return settings;
    }

    double Ours() {
        TPrintingPrompter prompter;
        TUserInfo user;
        user.school_key = 1;
        user.user_key = devserver::kDemoUserKey;
        TAppContext context(RoundSettings(u"ours"_s), prompter, user);
        TAppToolLaunches tools(context.session);
        tools.launcher().setChannelNamePrefix(prefix);
        QFile::remove(marker);
        watch->Reset();
        const auto start = TClock::now();
        const QString answer = tools.launcher().ExecuteVediRuvar(&exam);
        if (answer != u"EXAM_SAVE"_s || !QFile::exists(marker)) {
            std::fprintf(stderr, "our launch failed (answer \"%s\")\n", qPrintable(answer));
            return -1;
        }
        return MsSince(start, watch->Seen(start));
    }

    double Plain() {
        const TSettings settings = RoundSettings(u"plain"_s);
        TUserInfo user;
        user.school_key = 1;
        user.user_key = devserver::kDemoUserKey;
        const TFolderLayout layout(settings.dataFolder, settings.installFolder, user);
        THttpOptions options;
        options.caFile = settings.caFile;
        QFile::remove(marker);
        watch->Reset();
        const auto start = TClock::now();

        THttpRequest version;
        version.method = "POST";
        version.url = settings.serverUrl + u"/websvr/application/version/ipm_ver.html"_s;
        version.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        if (!PerformHttp(version, options).transported()) {
            return Failed("version page");
        }
        const struct {
            qint32 key;
            QString type;
        } packages[] = {{exam.examtext_key, u"examtext"_s}, {exam.exam_key, u"exam"_s}};
        for (const auto& package : packages) {
            THttpRequest head;
            head.method = "HEAD";
            head.url = GetPackageUrl(settings.serverUrl, package.key, package.type);
            THttpRequest get;
            get.url = head.url;
            const THttpResponse announced = PerformHttp(head, options);
            const THttpResponse body = PerformHttp(get, options);
            const QString path = layout.GetLocalPackagePath(package.key, package.type, false);
            QFile file(path);
            if (!announced.transported() || body.status != 200 || !file.open(QIODevice::WriteOnly) ||
                file.write(body.body) != body.body.size()) {
                return Failed("package download");
            }
            file.close();
            if (!UnzipPackage(path, GetPackagePassword(settings, package.type, false), true)) {
                return Failed("unpacking");
            }
        }
        const QString job = ExamEditorJob(&exam, user, settings.serverUrl);
        if (!WriteTextFile(layout.GetDataRoot() + u"/exam.dat"_s, job)) {
            return Failed("payload file");
        }
        auto channel = OpenChannel(prefix + QString::fromLatin1(kExamToolChannel.mappingName), kToolBlockSize,
                                   prefix + QString::fromLatin1(kExamToolChannel.eventName));
        if (!channel || !PutJobText(*channel, job) ||
            !RunToolAndWait(*channel, layout.GetInstallRoot() + u"/ipm/VediRuvar"_s) || !QFile::exists(marker)) {
            return Failed("editor start");
        }
        const double ms = MsSince(start, watch->Seen(start));
        CloseChannel(channel);
        return ms;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir temp;
    auto server = StartBenchServer(temp.filePath(u"server"_s));
    if (!server) {
        return 1;
    }
    const auto rows = server->db().Query(
        "SELECT exam_key, examtext_key, exam_name, obj_option, sbj_option, des_option, stage_id "
        "FROM exams WHERE examtext_key > 0 AND demo_problem <> '' LIMIT 1");
    if (rows.empty()) {
        std::fprintf(stderr, "no demo exam with a passage\n");
        return 1;
    }
    TBench bench;
    TExamInfo& exam = bench.exam;
    exam.exam_key = static_cast<qint32>(devserver::AsInt(rows[0][0]));
    exam.examtext_key = static_cast<qint32>(devserver::AsInt(rows[0][1]));
    exam.exam_name = QString::fromStdString(devserver::AsText(rows[0][2]));
    exam.obj_option = QString::fromStdString(devserver::AsText(rows[0][3]));
    exam.sbj_option = QString::fromStdString(devserver::AsText(rows[0][4]));
    exam.des_option = QString::fromStdString(devserver::AsText(rows[0][5]));
    exam.stage_id = QString::fromStdString(devserver::AsText(rows[0][6]));
    exam.exam_local = u"exam"_s;
    exam.examtext_local = u"examtext"_s;

    // The installed editor: a stand-in that signals as soon as it has its
    // job, with the server's version so no update runs.
    TSettings& settings = bench.base;
    settings = DefaultSettings();
    settings.serverUrl = QString::fromStdString(server->url());
    settings.caFile = QString::fromStdString(server->caFile());
    settings.dataFolder = temp.filePath(u"roaming"_s);
    settings.installFolder = temp.filePath(u"programs"_s);
    const QString installRoot = settings.installFolder + u"/quillfen/numira"_s;
    if (!ForceFolder(installRoot + u"/ipm"_s) ||
        !QFile::copy(QStringLiteral(NUMIRA_STANDIN_TOOL), installRoot + u"/ipm/VediRuvar"_s) ||
        !WriteTextFile(installRoot + u"/ipm.ver"_s, QString::fromLatin1(devserver::kDemoVersion))) {
        std::fprintf(stderr, "cannot install the stand-in editor\n");
        return 1;
    }
    bench.marker = temp.filePath(u"signalled"_s);
    TMarkerWatch watch(bench.marker);
    bench.watch = &watch;
    bench.prefix = u"numira-bench-%1-"_s.arg(getpid());
    qputenv("NUMIRA_STANDIN_CHANNEL", (bench.prefix + QString::fromLatin1(kExamToolChannel.mappingName)).toUtf8());
    qputenv("NUMIRA_STANDIN_EVENT", (bench.prefix + QString::fromLatin1(kExamToolChannel.eventName)).toUtf8());
    qputenv("NUMIRA_STANDIN_ANSWER", "EXAM_SAVE");
    qputenv("NUMIRA_STANDIN_WRITE", (bench.marker + u"=1"_s).toUtf8());

    std::vector<double> ours;
    std::vector<double> plain;
    for (int round = 0; round <= kRounds; ++round) {
        const double o = bench.Ours();
        const double p = bench.Plain();
        if (o < 0 || p < 0) {
            std::fprintf(stderr, "round %d failed\n", round);
            return 1;
        }
        if (round == 0) {
            continue;  // warm-up
        }
        ours.push_back(o);
        plain.push_back(p);
        std::printf("round %d: ours %.1f ms, plain %.1f ms\n", round, o, p);
    }
    std::printf("open_ms=%.1f plain_ms=%.1f\n", Median(ours), Median(plain));
    return 0;
}

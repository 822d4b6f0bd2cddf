// numira-bench-page-build: how fast the exam screen shows a folder of 120
// exams, against the stand-in server on loopback.
//
// "ours": from the click on the folder to the last card of page 1 painted
// with its picture, through the screen itself (fresh screen each round).
// "plain": the same page built the plain way: the same requests, one fresh
// connection per request, each card's picture fetched and decoded while the
// card is built, one after another.
// Also the longest stall of the GUI thread while our page builds, and the
// time a page change takes (no new listing).
//
// The last line: page1_ms=<ours> plain_ms=<plain> ratio=<plain/ours>
//                max_stall_ms=<longest GUI stall> page_change_ms=<ms>

#include "DevServer.h"
#include "Seed.h"
#include "app/Skin.h"
#include "model/JsonRead.h"
#include "net/Params.h"
#include "platform/PrintingPrompter.h"
#include "screens/exams/FrameExamManage.h"
#include "store/Addressing.h"
#include "ScreenDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolderExams = 120;
constexpr int kRounds = 9;

class TQuietShell : public TShellBase {
protected:
    void Unavailable(const char*) override {}
};

// Measures the longest time the GUI thread did not come back to its event
// loop while it runs.
class TStallMeter : public QObject {
public:
    TStallMeter() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0 && now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestAt = m_last;
            }
            m_last = now;
        });
    }
    void Start() {
        m_longest = 0;
        m_last = -1;
        m_clock.start();
        m_timer.start(0);
    }
    // When the longest stall began, from the start.
    double LongestAtMs() const { return static_cast<double>(m_longestAt) / 1e6; }
    double StopMs() {
        m_timer.stop();
        return static_cast<double>(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
    qint64 m_longestAt = 0;
};

// Runs the event loop as the program does (no sleeping between turns, unlike
// the test helpers) until the condition holds or the time is up.
template <typename Condition>
bool RunUntil(Condition condition, int timeoutMs = 20000) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(0);
    if (!condition()) {
        loop.exec();
    }
    return condition();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool AllPicturesShown(const TScreenDriver& driver) {
    const std::vector<TCardBase*> cards = driver.Cards();
    if (cards.empty() || driver.screen()->IsBuildingPage()) {
        return false;
    }
    return std::all_of(cards.begin(), cards.end(), [](const TCardBase* card) { return card->hasPicture(); });
}

struct TBench {
    TSettings settings;
    TUserInfo user;
    TFolderLayout layout;
    TPrintingPrompter prompter;
    TApiClient api;
    TSession session;
    TQuietShell shell;
    TIconLists icons;
    TScreenContext context;
    std::vector<qint32> path;  // the folder and its ancestors, top first

    TBench(TSettings s)
        : settings(std::move(s)), layout(settings.dataFolder, settings.installFolder, user),
          api(settings, layout, prompter), session{settings, user, layout, prompter, api},
          context{session, shell, icons} {
        user.school_key = 1;
        user.user_key = devserver::kDemoUserKey;
        icons.Load(layout.GetInstallRoot());
    }

    // Opens every folder above the target, then times the click on the
    // target until the last card of page 1 shows its picture.
    double OursOnce(TStallMeter* meter, double* stallMs, double* pageChangeMs) {
        TFrameExamManage screen(context, nullptr);
        screen.resize(1400, 900);
        screen.show();
        screen.LoadFrame();
        TScreenDriver driver(&screen);
        TCategoryNode* node = driver.tree()->rootNode(0);
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            node = driver.tree()->FindChild(node, path[i]);
            driver.tree()->treeCategoryClick(node);
            RunUntil([&] { return !screen.IsBuildingPage(); });
        }
        TCategoryNode* target = driver.tree()->FindChild(node, path.back());
        // The user clicks when the screen has settled (every card slot made).
        RunUntil([&] { return screen.findChildren<TFrameExam*>().size() >= static_cast<qsizetype>(kCardsPerPage); });
        QTest::qWait(50);
        if (meter) {
            meter->Start();
        }
        QElapsedTimer clock;
        clock.start();
        driver.tree()->treeCategoryClick(target);
        const double clicked = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        RunUntil([&] { return !screen.IsBuildingPage(); });
        const double built = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        RunUntil([&] { return AllPicturesShown(driver); });
        screen.repaint();
        if (qEnvironmentVariableIsSet("NUMIRA_BENCH_DETAIL")) {
            std::printf("  click returned %.1f ms, cards built %.1f ms, painted %.1f ms\n", clicked, built,
                        static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (meter && stallMs) {
            *stallMs = meter->StopMs();
            if (qEnvironmentVariableIsSet("NUMIRA_BENCH_DETAIL")) {
                std::printf("  longest stall %.1f ms from %.1f ms\n", *stallMs, meter->LongestAtMs());
            }
        }
        if (pageChangeMs) {
            QTest::qWait(300);  // the next page's pictures come ahead meanwhile
            QElapsedTimer change;
            change.start();
            for (auto* button : screen.findChildren<QToolButton*>()) {
                if (button->objectName().startsWith(u"btnPage"_s) && button->isVisible() && button->text() == "2"_L1) {
                    button->click();
                }
            }
            RunUntil([&] { return AllPicturesShown(driver); });
            screen.repaint();
            *pageChangeMs = static_cast<double>(change.nsecsElapsed()) / 1e6;
        }
        return ms;
    }

    // The same page the plain way.
    double PlainOnce() {
        TPictureFetcher idle(api.httpOptions(), 0);  // the cards' own fetches stay unserved
        QWidget area;
        area.resize(1100, 900);
        area.show();
        std::vector<std::unique_ptr<TFrameExam>> cards;
        QElapsedTimer clock;
        clock.start();
        // A fresh client, so a fresh connection, for every request.
        TPostResult children;
        TApiClient(settings, layout, prompter).PostRequest(api.Url(u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/categChildList.json"_s),
                        AddIntParam(u"pId"_s, path.back(), QString()), u"form"_s, children, true);
        TPostResult list;
        TApiClient(settings, layout, prompter).PostRequest(api.Url(u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/getExamList.json"_s),
                        AddIntParam(u"pClKey"_s, path.back(), QString()), u"form"_s, list, true);
        TOwnedList<TExamInfo> exams = ReadRecordList<TExamInfo>(list.value(), ReadExamInfo);
        const int count = std::min<int>(kCardsPerPage, static_cast<int>(exams.size()));
        for (int i = 0; i < count; ++i) {
            auto card = std::make_unique<TFrameExam>(context, idle, &area);
            card->LoadFrame(u"exam"_s, exams[static_cast<size_t>(i)].get(), i, false);
            THttpRequest request;
            request.url = GetPreviewUrl(settings.serverUrl, exams[static_cast<size_t>(i)]->exam_key, u"exam"_s,
                                        u"card"_s, card->examType);
            const THttpResponse response = PerformHttp(request, api.httpOptions());
            card->findChild<QLabel*>(u"imageCard"_s)->setPixmap(QPixmap::fromImage(QImage::fromData(response.body)));
            const TSlotPosition position = SlotPosition(i, area.width(), TFrameExam::kWidth, TFrameExam::kHeight);
            card->move(position.left, position.top);
            card->show();
            cards.push_back(std::move(card));
        }
        area.repaint();
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplySkin(app);
    QTemporaryDir temp;
    devserver::DevServerOptions options;
    options.port = 0;
    options.dataDir = (temp.path() + u"/server"_s).toStdString();
    options.seedDemo = true;
    options.logRequests = false;
    devserver::DevServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "the stand-in server did not start: %s\n", error.c_str());
        return 1;
    }

    TSettings settings = DefaultSettings();
    settings.serverUrl = QString::fromStdString(server.url());
    settings.caFile = QString::fromStdString(server.caFile());
    settings.dataFolder = temp.path() + u"/roaming"_s;
    settings.installFolder = QStringLiteral(NUMIRA_SHARE_DIR);
    TBench bench(settings);

    // A folder of exactly 120 exams under the inner demo folder.
    auto& db = server.db();
    db.Exec("INSERT INTO categories (family, parent_key, cl_name, depth, state, block_order) "
            "SELECT 'exam', cl_key, '벤치마크 120', depth + 1, 'close', 999 FROM categories WHERE cl_key = ?",
            {std::int64_t{devserver::kDemoInnerFolder}});
    const qint64 folder = db.LastInsertId();
    db.Exec("UPDATE exams SET cl_key = ? WHERE exam_key IN (SELECT exam_key FROM exams ORDER BY exam_key LIMIT ?)",
            {folder, std::int64_t{kFolderExams}});
    for (qint64 key = folder; key > 0;) {
        bench.path.insert(bench.path.begin(), static_cast<qint32>(key));
        const auto rows = db.Query("SELECT parent_key FROM categories WHERE cl_key = ?", {key});
        key = rows.empty() ? 0 : devserver::AsInt(rows[0][0]);
    }

    // The server draws each picture on its first request; both ways then
    // fetch the same files.
    bench.PlainOnce();
    TStallMeter meter;
    std::vector<double> ours;
    std::vector<double> plain;
    double maxStall = 0;
    double pageChange = 0;
    for (int round = 0; round < kRounds; ++round) {
        double change = 0;
        double stall = 0;
        ours.push_back(bench.OursOnce(&meter, &stall, round == kRounds - 1 ? &change : nullptr));
        maxStall = std::max(maxStall, stall);
        if (round == kRounds - 1) {
            pageChange = change;
        }
        plain.push_back(bench.PlainOnce());
        std::printf("round %d: ours %.1f ms, plain %.1f ms\n", round + 1, ours.back(), plain.back());
    }
    const double oursMs = Median(ours);
    const double plainMs = Median(plain);
    std::printf("page1_ms=%.1f plain_ms=%.1f ratio=%.2f max_stall_ms=%.1f page_change_ms=%.1f\n", oursMs, plainMs,
                plainMs / oursMs, maxStall, pageChange);
    server.Stop();
    return 0;
}

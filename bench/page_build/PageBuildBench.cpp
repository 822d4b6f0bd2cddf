// numira-bench-page-build: how fast the passage screen and the exam screen
// show a folder of 120 cards, the link exam screen its folder of 300 link
// exams, the lecture screen its folder of 1,000 lectures and the concept
// screen its folder of 200 concepts, against the stand-in server on loopback.
//
// "ours": from the click on the folder to the last card of page 1 painted
// with its picture, through the screen itself (fresh screen each round).
// "plain": the same page built the plain way: the same requests, one fresh
// connection per request, each card's picture fetched and decoded while the
// card is built, one after another. The lecture screen's rows have no
// picture: its page counts once every row of page 1 is built and painted,
// and the plain way makes the rows anew for every page.
// Also the longest stall of the GUI thread while our page builds, and the
// time a page change takes (no new listing).
//
// The exam screen is measured once more through a relay that delays every
// chunk by 15 ms each way (30 ms round trip, as from an office to the content
// server), ours and the plain way in the same run: on loopback a round trip
// costs next to nothing and hides how many of them a page takes.
//
// Six result lines, the exam screen's on loopback last:
//   passages: page1_ms=<ours> plain_ms=<plain> ratio=<plain/ours> max_stall_ms=<ms> page_change_ms=<ms>
//   linkexams: page1_ms=<ours> plain_ms=<plain> ratio=<plain/ours> max_stall_ms=<ms> page_change_ms=<ms>
//   lectures: page1_ms=<ours> plain_ms=<plain> ratio=<plain/ours> max_stall_ms=<ms> page_change_ms=<ms>
//   concepts: page1_ms=<ours> plain_ms=<plain> ratio=<plain/ours> max_stall_ms=<ms> page_change_ms=<ms>
//   rtt30: page1_ms=<ours> plain_ms=<plain> ratio=<plain/ours>
//   page1_ms=<ours> plain_ms=<plain> ratio=<plain/ours> max_stall_ms=<ms> page_change_ms=<ms>
//
// "--only NAME" (passages, linkexams, lectures, concepts or exams) runs that screen's
// lines alone, for a profiler.

#include "DelayingProxy.h"
#include "BenchServer.h"
#include "Content.h"
#include "DevServer.h"
#include "Seed.h"
#include "app/Skin.h"
#include "model/JsonRead.h"
#include "net/Params.h"
#include "platform/PrintingPrompter.h"
#include "screens/concepts/FrameConceptManage.h"
#include "screens/exams/FrameExamManage.h"
#include "screens/exams/FrameExamTextManage.h"
#include "screens/linkexams/FrameLinkExamManage.h"
#include "screens/linkexams/LinkExamApi.h"
#include "screens/lectures/FrameLectureManage.h"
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
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolderCards = 120;
constexpr int kRounds = 9;
// Fewer through the slow link: the plain way takes seconds there.
constexpr int kSlowLinkRounds = 5;
constexpr std::chrono::milliseconds kOneWayDelay{15};

class TQuietShell : public TShellBase {
protected:
    void Unavailable(const char*) override {}
};

// Measures the longest time the GUI thread did not come back to its event
// loop while it runs. It looks every millisecond: a meter that looked
// without pause would keep a core busy that the program's own threads need.
class TStallMeter : public QObject {
public:
    TStallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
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
        m_timer.start(1);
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

// Runs the event loop as the program does until the condition holds or the
// time is up. The condition is looked at every millisecond (not after every
// turn of the loop, which would keep a core busy; not with the test helpers'
// sleeps, which would hide where the time goes).
template <typename Condition>
bool RunUntil(Condition condition, int timeoutMs = 20000) {
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(1);
    if (!condition()) {
        loop.exec();
    }
    return condition();
}

// Paints what is still waiting to be painted, as the event loop's next turn
// would: our page counts once it is on the screen. What the screen painted
// on its way there (most of it) is not painted a second time, which the
// program never does either.
void PaintPending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct TBench;

// What one screen's run needs: how to make the screen, the folder, and how
// the plain way lists the folder and fetches a card's picture.
struct TScreenUnderTest {
    const char* name;
    std::function<std::unique_ptr<TCardListScreen>(TScreenContext&)> make;
    std::vector<qint32> path;  // the folder and its ancestors, top first
    QString listPath;          // the list request of the plain way
    QString listParam;
    // The plain way's card for the record at the index of the list reply,
    // and its picture (none for a row).
    std::function<std::unique_ptr<QWidget>(TBench&, TPictureFetcher&, const TJsonRef&, int index, QWidget*,
                                           QString* url)>
        plainCard;
    QSize cardSize;
    // The card area measured (empty: the screen's first).
    QString areaName;
    // What the user does before opening folders (choosing a school stage).
    std::function<void(TCardListScreen&)> prepare;
    // The plain way's folder request (empty: the exam family's) and its
    // extra parameters.
    QString childPath;
    std::function<QString(const QString&)> childExtras;
    // The list reply's member holding the records (empty: "value" itself).
    const char* listMember = nullptr;
    // A row list: no pictures, the rows one under the other as wide as the
    // list; its page is shown once every row of it is built.
    bool rows = false;
    // The plain way's extra list parameters, and the request of the screen's
    // side column (empty: none), sent with the folder as pClKey.
    std::function<QString(const QString&)> listExtras = {};
    QString sidePath = {};
    // How the card shows a fetched picture, when not as it comes (the
    // concept card's page at 65 percent): the plain way shows it the same.
    std::function<QImage(const QImage&)> preparePicture = {};
};

// Page 1 is in place: a row list's page is built with a full page of rows,
// a card list's cards show their pictures.
bool PageShown(const TScreenDriver& driver, const TScreenUnderTest& under) {
    const std::vector<TCardBase*> cards = driver.Cards(under.areaName);
    if (cards.empty() || driver.screen()->IsBuildingPage()) {
        return false;
    }
    if (under.rows) {
        return cards.size() == static_cast<size_t>(kCardsPerPage);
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
    // The records of the plain way's cards, while they are shown.
    std::vector<std::shared_ptr<void>> keepAlive;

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
    double OursOnce(const TScreenUnderTest& under, TStallMeter* meter, double* stallMs, double* pageChangeMs) {
        std::unique_ptr<TCardListScreen> screen = under.make(context);
        screen->resize(1400, 900);
        screen->show();
        screen->LoadFrame();
        if (under.prepare) {
            under.prepare(*screen);
        }
        TScreenDriver driver(screen.get());
        TCategoryNode* node = driver.tree()->rootNode(0);
        for (size_t i = 0; i + 1 < under.path.size(); ++i) {
            node = driver.tree()->FindChild(node, under.path[i]);
            driver.tree()->treeCategoryClick(node);
            RunUntil([&] { return !screen->IsBuildingPage(); });
        }
        TCategoryNode* target = driver.tree()->FindChild(node, under.path.back());
        // The user clicks when the screen has settled: every card slot of the
        // measured list made, and no more cards being made for its other
        // lists (a side column's).
        const auto* measured = under.areaName.isEmpty() ? screen->findChild<TCardArea*>()
                                                        : screen->findChild<TCardArea*>(under.areaName);
        RunUntil([&] {
            return measured->content()->findChildren<TCardBase*>().size() >= static_cast<qsizetype>(kCardsPerPage);
        });
        for (qsizetype made = -1; made != screen->findChildren<TCardBase*>().size();) {
            made = screen->findChildren<TCardBase*>().size();
            QTest::qWait(50);
        }
        if (meter) {
            meter->Start();
        }
        QElapsedTimer clock;
        std::vector<double> painted;
        if (qEnvironmentVariableIsSet("NUMIRA_BENCH_DETAIL")) {
            for (TCardBase* card : screen->findChildren<TCardBase*>()) {
                QObject::connect(card, &TCardBase::picturePainted, card, [&] {
                    painted.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                });
            }
        }
        clock.start();
        driver.tree()->treeCategoryClick(target);
        const double clicked = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        RunUntil([&] { return !screen->IsBuildingPage(); });
        const double built = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        RunUntil([&] { return PageShown(driver, under); });
        PaintPending();
        if (qEnvironmentVariableIsSet("NUMIRA_BENCH_DETAIL")) {
            std::printf("  click returned %.1f ms, cards built %.1f ms, painted %.1f ms\n", clicked, built,
                        static_cast<double>(clock.nsecsElapsed()) / 1e6);
            if (!painted.empty()) {
                std::printf("  pictures: first %.1f ms, 10th %.1f, 25th %.1f, last %.1f ms\n", painted.front(),
                            painted[std::min<size_t>(9, painted.size() - 1)],
                            painted[std::min<size_t>(24, painted.size() - 1)], painted.back());
            }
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
            for (auto* button : screen->findChildren<QToolButton*>()) {
                if (button->objectName().startsWith(u"btnPage"_s) && button->isVisible() && button->text() == "2"_L1) {
                    button->click();
                }
            }
            RunUntil([&] { return PageShown(driver, under); });
            PaintPending();
            *pageChangeMs = static_cast<double>(change.nsecsElapsed()) / 1e6;
        }
        return ms;
    }

    // The same page the plain way.
    double PlainOnce(const TScreenUnderTest& under) {
        keepAlive.clear();
        TPictureFetcher idle(api.httpOptions(), 0);  // the cards' own fetches stay unserved
        QWidget area;
        area.resize(1100, 900);
        area.show();
        std::vector<std::unique_ptr<QWidget>> cards;
        QElapsedTimer clock;
        clock.start();
        // A fresh client, so a fresh connection, for every request.
        TPostResult children;
        const QString childParams = AddIntParam(u"pId"_s, under.path.back(), QString());
        TApiClient(settings, layout, prompter)
            .PostRequest(api.Url(under.childPath.isEmpty()
                                     ? u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/categChildList.json"_s
                                     : under.childPath),
                         under.childExtras ? under.childExtras(childParams) : childParams, u"form"_s, children, true);
        TPostResult list;
        const QString listParams = AddIntParam(under.listParam, under.path.back(), QString());
        TApiClient(settings, layout, prompter)
            .PostRequest(api.Url(under.listPath), under.listExtras ? under.listExtras(listParams) : listParams,
                         u"form"_s, list, true);
        if (!under.sidePath.isEmpty()) {
            TPostResult side;
            TApiClient(settings, layout, prompter)
                .PostRequest(api.Url(under.sidePath), AddIntParam(u"pClKey"_s, under.path.back(), QString()),
                             u"form"_s, side, true);
        }
        int i = 0;
        const TJsonRef records = under.listMember ? list.value()[under.listMember] : list.value();
        for (const TJsonRef entry : records) {
            if (i == kCardsPerPage) {
                break;
            }
            QString url;
            std::unique_ptr<QWidget> card = under.plainCard(*this, idle, entry, i, &area, &url);
            TSlotPosition position;
            if (under.rows) {
                // One under the other, as wide as the list.
                static_cast<TRowCard*>(card.get())->SetRowWidth(area.width());
                position = {0, TColumnTable::kGap + i * (under.cardSize.height() + TColumnTable::kGap)};
            } else {
                THttpRequest request;
                request.url = url;
                const THttpResponse response = PerformHttp(request, api.httpOptions());
                const QImage picture = QImage::fromData(response.body);
                card->findChild<QLabel*>(u"imageCard"_s)
                    ->setPixmap(QPixmap::fromImage(under.preparePicture ? under.preparePicture(picture) : picture));
                position = SlotPosition(i, area.width(), under.cardSize.width(), under.cardSize.height());
            }
            card->move(position.left, position.top);
            card->show();
            cards.push_back(std::move(card));
            ++i;
        }
        // Nothing was painted while the cards were built: all at once now.
        area.repaint();
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    struct TFigures {
        double ours = 0;
        double plain = 0;
        double maxStall = 0;
        double pageChange = 0;
    };

    // Both ways, round after round (the last round also turns the page);
    // the medians, and the longest stall of any round.
    TFigures Run(const TScreenUnderTest& under, const char* label, int rounds, bool stalls) {
        TStallMeter meter;
        std::vector<double> ours;
        std::vector<double> plain;
        TFigures figures;
        for (int round = 0; round < rounds; ++round) {
            const bool last = round == rounds - 1;
            double stall = 0;
            ours.push_back(OursOnce(under, stalls ? &meter : nullptr, &stall,
                                    stalls && last ? &figures.pageChange : nullptr));
            figures.maxStall = std::max(figures.maxStall, stall);
            plain.push_back(PlainOnce(under));
            std::printf("%s round %d: ours %.1f ms, plain %.1f ms\n", label, round + 1, ours.back(), plain.back());
            std::fflush(stdout);
        }
        figures.ours = Median(ours);
        figures.plain = Median(plain);
        return figures;
    }
};

void PrintLine(const char* prefix, const TBench::TFigures& figures, bool stalls) {
    std::printf("%spage1_ms=%.1f plain_ms=%.1f ratio=%.2f", prefix, figures.ours, figures.plain,
                figures.plain / figures.ours);
    if (stalls) {
        std::printf(" max_stall_ms=%.1f page_change_ms=%.1f", figures.maxStall, figures.pageChange);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// A new folder of the exam family under the inner demo folder.
qint64 NewFolder(devserver::Database& db, const char* name) {
    db.Exec("INSERT INTO categories (family, parent_key, cl_name, depth, state, block_order) "
            "SELECT 'exam', cl_key, ?, depth + 1, 'close', 999 FROM categories WHERE cl_key = ?",
            {std::string(name), std::int64_t{devserver::kDemoInnerFolder}});
    return db.LastInsertId();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplySkin(app);
    QTemporaryDir temp;
    const std::unique_ptr<devserver::DevServer> started = StartBenchServer(temp.path() + u"/server"_s);
    if (!started) {
        return 1;
    }
    devserver::DevServer& server = *started;

    TSettings settings = DefaultSettings();
    settings.serverUrl = QString::fromStdString(server.url());
    settings.caFile = QString::fromStdString(server.caFile());
    settings.dataFolder = temp.path() + u"/roaming"_s;
    settings.installFolder = QStringLiteral(NUMIRA_SHARE_DIR);
    TBench bench(settings);
    auto& db = server.db();

    // A folder of exactly 120 passages (new ones, drawn like the demo's).
    const qint64 passageFolder = NewFolder(db, "벤치마크 지문 120");
    for (int i = 0; i < kFolderCards; ++i) {
        db.Exec("INSERT INTO passages (examtext_key, cl_key, exam_key, text_height, make_user_key, create_datetime, "
                "demo_text) SELECT ?, ?, 0, text_height, make_user_key, create_datetime, demo_text FROM passages "
                "WHERE demo_text <> '' ORDER BY examtext_key LIMIT 1 OFFSET ?",
                {std::int64_t{600001 + i}, passageFolder, std::int64_t{i % 40}});
    }
    TScreenUnderTest passages{
        "passages",
        [](TScreenContext& context) { return std::make_unique<TFrameExamTextManage>(context, nullptr); },
        devserver::FolderKeyPath(db, passageFolder),
        u"/application/ruzozuvaz_member/contents_manage/exam_manage/examtext_manage/getExamtextList.json"_s,
        u"pClKey"_s,
        [](TBench& bench, TPictureFetcher& idle, const TJsonRef& entry, int, QWidget* area,
           QString* url) {
            auto passage = std::make_shared<TExamTextInfo>(*ReadExamTextInfo(entry));
            auto card = std::make_unique<TFrameExamText>(bench.context, idle, area);
            card->LoadFrame(passage.get(), false);
            *url = TFrameExamText::WebPictureUrl(bench.settings.serverUrl, passage->examtext_key);
            bench.keepAlive.push_back(passage);
            return card;
        },
        QSize(TFrameExamText::kWidth, TFrameExamText::kHeight),
        {},
        {},
        {},
        {},
        nullptr};

    // A folder of exactly 120 exams.
    const qint64 examFolder = NewFolder(db, "벤치마크 120");
    db.Exec("UPDATE exams SET cl_key = ? WHERE exam_key IN (SELECT exam_key FROM exams ORDER BY exam_key LIMIT ?)",
            {examFolder, std::int64_t{kFolderCards}});
    TScreenUnderTest exams{
        "exams",
        [](TScreenContext& context) { return std::make_unique<TFrameExamManage>(context, nullptr); },
        devserver::FolderKeyPath(db, examFolder),
        u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/getExamList.json"_s,
        u"pClKey"_s,
        [](TBench& bench, TPictureFetcher& idle, const TJsonRef& entry, int, QWidget* area,
           QString* url) {
            auto exam = std::shared_ptr<TExamInfo>(ReadExamInfo(entry));
            auto card = std::make_unique<TFrameExam>(bench.context, idle, area);
            card->LoadFrame(exam.get(), 0, false);
            *url = GetPreviewUrl(bench.settings.serverUrl, exam->exam_key, u"exam"_s, u"card"_s, card->examType);
            bench.keepAlive.push_back(exam);
            return card;
        },
        QSize(TFrameExam::kWidth, TFrameExam::kHeight),
        {},
        {},
        {},
        {},
        nullptr};

    // The link exam screen on the demo's folder of 300 link exams, middle
    // school chosen first.
    TScreenUnderTest linkExams{
        "linkexams",
        [](TScreenContext& context) { return std::make_unique<TFrameLinkExamManage>(context, nullptr); },
        devserver::FolderKeyPath(db, devserver::kDemoLinkExamBenchFolder),
        LinkExamApi("getHOLinkExamList.json"),
        u"pClKey"_s,
        [](TBench& bench, TPictureFetcher& idle, const TJsonRef& entry, int, QWidget* area,
           QString* url) {
            auto linkExam = std::shared_ptr<TLinkExamInfo>(ReadLinkExamInfo(entry));
            auto card = std::make_unique<TFrameLinkExam>(bench.context, idle, area);
            card->LoadFrame(linkExam.get(), 0, false);
            *url = GetPreviewUrl(bench.settings.serverUrl, linkExam->exam_key, u"exam"_s, u"card"_s, card->examType);
            bench.keepAlive.push_back(linkExam);
            return card;
        },
        QSize(TFrameLinkExam::kWidth, TFrameLinkExam::kHeight),
        u"scrollBoxLinkExam"_s,
        [](TCardListScreen& screen) {
            if (auto* button = screen.findChild<QToolButton*>(u"btnGradeMid"_s)) {
                button->click();
            }
        },
        LinkExamApi("getHOCategChildList.json"),
        [](const QString& params) {
            return AddStrParam(u"pStageId"_s, u"mid"_s, AddStrParam(u"pSolutionId"_s, u"kovix"_s, params));
        },
        "linkExamArray"};

    // The lecture screen on the demo's folder of 1,000 lectures, with the
    // makers of the folder beside them.
    TScreenUnderTest lectures{
        "lectures",
        [](TScreenContext& context) { return std::make_unique<TFrameLectureManage>(context, nullptr); },
        devserver::FolderKeyPath(db, devserver::kDemoLectureBenchFolder),
        LectureApi("getLectureList.json"),
        u"pClKey"_s,
        [](TBench& bench, TPictureFetcher& idle, const TJsonRef& entry, int index, QWidget* area, QString*) {
            static const TColumns columns = LectureColumns(TLectureFrameType::Manage);
            auto lecture = std::shared_ptr<TLectureInfo>(ReadLectureInfo(entry));
            lecture->order_no = index + 1;
            auto row = std::make_unique<TFrameLecture>(bench.context, idle, TLectureFrameType::Manage, columns, area);
            row->LoadFrame(lecture.get(), false, index);
            bench.keepAlive.push_back(lecture);
            return row;
        },
        QSize(800, TFrameLecture::kHeight),
        u"scrollBoxLecture"_s,
        {},
        {},
        {},
        "lectureArray",
        true,
        [](const QString& params) { return AddStrParam(u"pStatus"_s, QString(), params); },
        LectureApi("getLectureMakeUserList.json")};

    // The concept screen on the demo's folder of 200 concepts.
    TScreenUnderTest concepts{
        "concepts",
        [](TScreenContext& context) { return std::make_unique<TFrameConceptManage>(context, nullptr); },
        devserver::FolderKeyPath(db, devserver::kDemoConceptBenchFolder),
        ConceptApi("getConceptList.json"),
        u"pClKey"_s,
        [](TBench& bench, TPictureFetcher& idle, const TJsonRef& entry, int index, QWidget* area, QString* url) {
            auto concept_ = std::shared_ptr<TConceptInfo>(ReadConceptInfo(entry));
            concept_->order_no = index + 1;
            auto card = std::make_unique<TFrameConcept>(bench.context, idle, area);
            card->LoadFrame(concept_.get(), false);
            *url = TFrameConcept::ZoomPictureUrl(bench.settings.serverUrl, concept_->concept_key);
            bench.keepAlive.push_back(concept_);
            return card;
        },
        QSize(TFrameConcept::kWidth, TFrameConcept::kHeight),
        u"scrollBoxConcept"_s,
        {},
        {},
        {},
        nullptr,
        false,
        {},
        {},
        ConceptCardPicture};

    const QStringList args = app.arguments();
    const qsizetype only = args.indexOf(u"--only"_s);
    const auto wanted = [&](const char* name) { return only < 0 || args.value(only + 1) == QLatin1String(name); };

    // The server draws each picture on its first request; both ways then
    // fetch the same files.
    for (const TScreenUnderTest* under : {&passages, &linkExams, &lectures, &concepts}) {
        if (wanted(under->name)) {
            bench.PlainOnce(*under);
            PrintLine((QByteArray(under->name) + ": ").constData(), bench.Run(*under, under->name, kRounds, true),
                      true);
        }
    }
    if (!wanted("exams")) {
        server.Stop();
        return 0;
    }
    bench.PlainOnce(exams);
    const TBench::TFigures nearby = bench.Run(exams, "exams", kRounds, true);

    // The same exam page through the slow link: the same server, its address
    // is the relay's.
    TDelayingProxy proxy(server.port(), kOneWayDelay);
    if (proxy.port() == 0) {
        std::fprintf(stderr, "the delaying relay did not start\n");
        return 1;
    }
    TSettings far = settings;
    far.serverUrl = u"https://127.0.0.1:%1"_s.arg(proxy.port());
    far.dataFolder = temp.path() + u"/roaming-rtt30"_s;
    TBench slow(far);
    PrintLine("rtt30: ", slow.Run(exams, "exams rtt30", kSlowLinkRounds, false), false);
    PrintLine("", nearby, true);
    server.Stop();
    return 0;
}

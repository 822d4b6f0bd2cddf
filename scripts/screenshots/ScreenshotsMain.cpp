// numira-screenshots OUTPUT_DIR
//
// Starts the stand-in content server with demo data, runs the program's
// windows headless against it, logs in and writes one PNG per window into
// OUTPUT_DIR.

#include "Content.h"
#include "DevServer.h"
#include "Seed.h"
#include "app/AppContext.h"
#include "app/AppSync.h"
#include "app/CallWait.h"
#include "app/FormLogin.h"
#include "app/FormNumiraManager.h"
#include "app/Skin.h"
#include "screens/common/FormAddCateg.h"
#include "screens/exams/FormExamInfo.h"
#include "screens/exams/FormExamPreview.h"
#include "screens/concepts/FormConceptPreview.h"
#include "screens/concepts/FrameConceptManage.h"
#include "screens/concepts/FrameUnitMatchConcept.h"
#include "screens/exams/FrameExamManage.h"
#include "screens/exams/FrameExamTextManage.h"
#include "net/Params.h"
#include "screens/linkexams/FormLinkExamInfo.h"
#include "screens/linkexams/FrameLinkExamManage.h"
#include "screens/linkexams/LinkExamApi.h"
#include "screens/lectures/FormImageLecture.h"
#include "screens/lectures/FormAddLecture.h"
#include "screens/lectures/FormSelectLecture.h"
#include "screens/lectures/FrameLectureManage.h"
#include "screens/lectures/FrameMakeLecture.h"
#include "screens/reports/FormCsInfo.h"
#include "screens/reports/FrameCsManage.h"
#include "model/JsonRead.h"
#include "screens/linkexams/FrameExamBatch.h"
#include "screens/linkexams/FormAddPat.h"
#include "screens/linkexams/FormSelectedPat.h"
#include "screens/linkexams/FormVxMatchCl.h"
#include "screens/linkexams/FramePatManage.h"
#include "net/dialogs/FormHttpDownload.h"
#include "net/dialogs/FormHttpUpload.h"
#include "platform/PrintingPrompter.h"
#include "ScreenDriver.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

namespace {

// The keys of a folder and its ancestors, top first.
std::vector<qint32> FolderPath(devserver::Database& db, qint64 key) {
    // Builds the path by walking parent links upward and putting each key at the front, so the top
    // folder comes first. For example, folder 42 with parent 7, whose parent is 0, gives {7, 42}.
    // A key of zero or below gives an empty path.
    std::vector<qint32> path;
    while (key > 0) {
        // Inserting at the front keeps the top-first order the callers pass to OpenPath. Each
        // level costs one query, and the 64-bit key is narrowed to qint32 here.
        path.insert(path.begin(), static_cast<qint32>(key));
        const auto parent = db.Query("SELECT parent_key FROM categories WHERE cl_key = ?", {key});
        // A key with no row in categories counts as having parent 0, so an unknown key ends the
        // walk with whatever path was built so far.
        key = parent.empty() ? 0 : devserver::AsInt(parent[0][0]);
    }
    return path;
}

// Waits until every card of the screen's first card area shows its picture.
void WaitPictures(const TScreenDriver& driver, const QString& areaName = {}) {
    (void)QTest::qWaitFor(
        [&] {
            // The cards are fetched again on every poll because the area may still be filling
            // while the wait runs. An area with no cards satisfies all_of at once, so the wait
            // returns immediately. The wait's result is discarded, so after 8 seconds the picture
            // is taken as things stand.
            const auto cards = driver.Cards(areaName);
            return std::all_of(cards.begin(), cards.end(), [](const TCardBase* card) { return card->hasPicture(); });
        },
        8000);
}

bool Save(QWidget* widget, const QString& folder, const QString& name) {
    // Queued events are handled first, so layout and repaint work caused by the preceding clicks
    // shows up in the grab.
    QApplication::processEvents();
    // Builds the path as folder/name.png; for example, folder "/tmp/shots" and name "login" give
    // "/tmp/shots/login.png".
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // grab() renders the widget and its children into a pixmap, and save() picks PNG from the
    // ".png" suffix. A false result from save becomes the FAILED line below.
    const bool ok = widget->grab().save(path);
    // One line per attempt goes to stdout, so a run's output lists every file and marks each one
    // that could not be written.
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    // Callers write `ok = Save(...) && ok`, with Save on the left, so it runs even after an
    // earlier failure. A single failure still turns the exit code into 1.
    return ok;
}

// The question bank's lecture servlet, for the category dialog: a few levels
// of categories and pattern categories on a loopback port.
class TPelcraServlet {
public:
    // The handler is registered before binding and listening, so the port is bound and url() is
    // usable as soon as the constructor returns.
    TPelcraServlet() {
        // Every POST to the servlet path is answered from the table below, whatever its content
        // type.
        m_server.Post(VxPaths::PelcraServlet, [](const httplib::Request& req, httplib::Response& res) {
            // Maps the exact form body of a request to a JSON array of child categories. The
            // lookup compares the whole body byte for byte, so a request whose parameters differ
            // in order or spelling gets the empty list.
            static const std::map<std::string, std::string> lists = {
                {"p_process=getLectureCategList&cl1=0&cl2=0&cl3=0&cl4=0",
                 R"([{"cl1":1,"cl2":0,"cl3":0,"cl4":0,"categ_name":"수학"},)"
                 R"({"cl1":2,"cl2":0,"cl3":0,"cl4":0,"categ_name":"과학"},)"
                 R"({"cl1":3,"cl2":0,"cl3":0,"cl4":0,"categ_name":"영어"}])"},
                {"p_process=getLectureCategList&cl1=1&cl2=0&cl3=0&cl4=0",
                 R"([{"cl1":1,"cl2":1,"cl3":0,"cl4":0,"categ_name":"초등 수학"},)"
                 R"({"cl1":1,"cl2":2,"cl3":0,"cl4":0,"categ_name":"중학 수학"},)"
                 R"({"cl1":1,"cl2":3,"cl3":0,"cl4":0,"categ_name":"고등 수학"}])"},
                {"p_process=getLectureCategList&cl1=1&cl2=2&cl3=0&cl4=0",
                 R"([{"cl1":1,"cl2":2,"cl3":7,"cl4":0,"categ_name":"중학교 1학년"},)"
                 R"({"cl1":1,"cl2":2,"cl3":8,"cl4":0,"categ_name":"중학교 2학년"}])"},
                {"p_process=getLectureCategList&cl1=1&cl2=2&cl3=7&cl4=0",
                 R"([{"cl1":1,"cl2":2,"cl3":7,"cl4":1,"categ_name":"소인수분해"},)"
                 R"({"cl1":1,"cl2":2,"cl3":7,"cl4":2,"categ_name":"정수와 유리수"},)"
                 R"({"cl1":1,"cl2":2,"cl3":7,"cl4":3,"categ_name":"문자와 식"}])"},
                {"p_process=getPatCategList&grade_no=0&bunit_no=0&munit_no=0",
                 R"([{"grade_no":7,"subject_no":2,"book_no":4,"bunit_no":0,"munit_no":0,"lunit_no":0,)"
                 R"("pat_no":0,"categ_name":"중1 수학"},)"
                 R"({"grade_no":8,"subject_no":2,"book_no":5,"bunit_no":0,"munit_no":0,"lunit_no":0,)"
                 R"("pat_no":0,"categ_name":"중2 수학"}])"},
                {"p_process=getPatCategList&grade_no=7&bunit_no=0&munit_no=0",
                 R"([{"grade_no":7,"subject_no":2,"book_no":4,"bunit_no":11,"munit_no":0,"lunit_no":0,)"
                 R"("pat_no":0,"categ_name":"수와 연산"},)"
                 R"({"grade_no":7,"subject_no":2,"book_no":4,"bunit_no":12,"munit_no":0,"lunit_no":0,)"
                 R"("pat_no":0,"categ_name":"문자와 식"}])"},
                {"p_process=getPatCategList&grade_no=7&bunit_no=11&munit_no=0",
                 R"([{"grade_no":7,"subject_no":2,"book_no":4,"bunit_no":11,"munit_no":21,"lunit_no":31,)"
                 R"("pat_no":0,"categ_name":"정수와 유리수"}])"},
                {"p_process=getPatCategList&grade_no=7&bunit_no=11&munit_no=21",
                 R"([{"grade_no":7,"subject_no":2,"book_no":4,"bunit_no":11,"munit_no":21,"lunit_no":31,)"
                 R"("pat_no":401,"categ_name":"정수의 덧셈"},)"
                 R"({"grade_no":7,"subject_no":2,"book_no":4,"bunit_no":11,"munit_no":21,"lunit_no":31,)"
                 R"("pat_no":402,"categ_name":"정수의 뺄셈"}])"},
            };
            // A body not in the table falls through to "[]". Levels off the listed branches
            // therefore show no children rather than an error.
            const auto it = lists.find(req.body);
            // Each reply wraps the list as {"code":"OK","value":...}. For example, an unlisted
            // body gets {"code":"OK","value":[]}.
            res.set_content(R"({"code":"OK","value":)" + (it != lists.end() ? it->second : std::string("[]")) + "}",
                            "application/json; charset=utf-8");
        });
        // Binding to any port on the loopback address lets the system choose a free port. The
        // chosen number is kept for url().
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop(), so it runs on its own thread while the Qt event
        // loop stays on the main thread. The lambda captures this, so the object must stay where
        // it was built.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~TPelcraServlet() {
        // stop() makes listen_after_bind return, and only then can join() finish. Swapping the two
        // lines would leave the destructor waiting on a thread that never ends.
        m_server.stop();
        m_thread.join();
    }
    // Builds the base URL the category dialogs are pointed at through settings.pelcraServiceUrl.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    // Holds the port picked by bind_to_any_port in the constructor.
    int m_port = 0;
};

} // namespace

// Runs one fixed sequence: start the content server, configure and log in, visit each screen
// through its menu button, then open the dialogs one by one, saving a picture at each step.
// Returns 2 on bad usage, and 1 if startup or login fails or any picture is missing.
int main(int argc, char** argv) {
    // Exactly one argument, the output folder, is accepted.
    if (argc != 2) {
        std::fprintf(stderr, "usage: numira-screenshots OUTPUT_DIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    // The skin is applied before any widget exists, so every captured window carries it.
    ApplySkin(app);
    // A relative folder is resolved against the current directory. mkpath's result is not checked;
    // a folder that cannot be created shows up as FAILED lines from Save.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);

    // The temporary folder holds both the server's data and the local store. It is declared before
    // the server, so it is destroyed after it when main returns.
    QTemporaryDir temp;
    devserver::DevServerOptions options;
    // Port 0 lets the server choose; the actual address is read back through server.url() once
    // Start succeeds.
    options.port = 0;
    options.dataDir = (temp.path() + QStringLiteral("/server")).toStdString();
    // The demo seed supplies every row that the kDemo constants and the queries below look up.
    options.seedDemo = true;
    options.logRequests = false;
    // The demo user's local passages and exams, as the demo has them.
    options.localStoreDir = (temp.path() + QStringLiteral("/roaming")).toStdString();
    devserver::DevServer server(options);
    std::string error;
    // Start fills the error text on failure, and main exits with 1 before any window is built.
    if (!server.Start(&error)) {
        std::fprintf(stderr, "numira-screenshots: %s\n", error.c_str());
        return 1;
    }

    TSettings settings = DefaultSettings();
    // Overrides the default server address with the loopback server started above, whose port is
    // known only now.
    settings.serverUrl = QString::fromStdString(server.url());
    // The app is given the server's own CA file for its connections to it.
    settings.caFile = QString::fromStdString(server.caFile());
    settings.dataFolder = temp.path() + QStringLiteral("/roaming");
    // NUMIRA_SHARE_DIR is a compile-time macro naming the folder the app reads its installed files
    // from.
    settings.installFolder = QString::fromLocal8Bit(NUMIRA_SHARE_DIR);
    // The servlet is declared before the context, so it is destroyed after it. It keeps answering
    // for as long as any dialog can reach it.
    TPelcraServlet pelcra;
    settings.pelcraServiceUrl = pelcra.url();
    // The prompter is declared before the context that takes it, so it outlives the context.
    TPrintingPrompter prompter;
    TAppContext context(settings, prompter);

    bool ok = true;
    TFormNumiraManager window(context);
    // The timer is set before FormCreate so that it fires while FormCreate is running and the
    // login dialog is the active modal widget. The 200 ms delay lets the dialog appear first.
    QTimer::singleShot(200, [&] {
        auto* login = qobject_cast<TFormLogin*>(QApplication::activeModalWidget());
        // If no login dialog is found, ok becomes false and nothing is clicked.
        if (!login) {
            ok = false;
            return;
        }
        // The login picture is taken before the password is typed, so it shows the dialog as first
        // displayed.
        ok = Save(login, out, QStringLiteral("login")) && ok;
        // Only the password is filled in; the user name is left as the dialog shows it.
        login->editUserPass->setText(QString::fromLatin1(devserver::kDemoPassword));
        login->btnLogin->click();
    });
    // FormCreate returns false when the login fails. No pictures beyond the login one are
    // attempted in that case.
    if (!window.FormCreate()) {
        std::fprintf(stderr, "numira-screenshots: the login did not succeed\n");
        return 1;
    }
    window.show();
    // The window fits itself to the (small) offscreen work area once shown;
    // the pictures are taken at a desktop's size.
    QApplication::processEvents();
    // Events are processed first so the window's own fitting on show is done. The geometry is then
    // set to 1600×1000 for every later window picture.
    window.setGeometry(0, 0, 1600, 1000);
    ok = Save(&window, out, QStringLiteral("main")) && ok;
    {
        // The panel a call shows after waiting three seconds.
        TCallWaitPanel panel(&window);
        // The panel is a child of the window, raised above its siblings so it appears in the
        // window's grab. Leaving the block destroys it, so later pictures do not show it.
        panel.show();
        panel.raise();
        ok = Save(&window, out, QStringLiteral("main-waiting")) && ok;
    }

    // The exam screen on the demo folder with the most exams.
    if (auto* exams = window.findChild<TFrameExamManage*>()) {
        // Groups exams by folder and sorts by count to pick the fullest folder. With no exams, the
        // key becomes 0 and the path is empty.
        const auto rows = server.db().Query(
            "SELECT cl_key FROM exams GROUP BY cl_key ORDER BY COUNT(*) DESC LIMIT 1");
        const std::vector<qint32> path = FolderPath(server.db(), rows.empty() ? 0 : devserver::AsInt(rows[0][0]));
        // Each screen gets its own driver, bound to that screen's frame.
        TScreenDriver driver(exams);
        driver.OpenPath(path);
        WaitPictures(driver);
        ok = Save(&window, out, QStringLiteral("exams-folder")) && ok;

        // Selects the cards in slots 0 through 4 to fill the cart.
        for (int slot = 0; slot < 5; ++slot) {
            driver.ClickSelect(slot);
        }
        ok = Save(&window, out, QStringLiteral("exams-cart")) && ok;
        // Ctrl+F opens the search bar, which is captured and then closed before the next folder is
        // opened.
        driver.Key(Qt::Key_F, Qt::ControlModifier);
        ok = Save(&window, out, QStringLiteral("exams-search")) && ok;
        driver.Click(QStringLiteral("btnSearchClose"));
        // Escape is sent after closing the search, as after each screen below, before the next
        // step begins.
        driver.Key(Qt::Key_Escape);
        // A folder with nothing in it.
        driver.OpenPath(FolderPath(server.db(), devserver::kDemoEmptyFolder));
        // WaitBuilt is used rather than WaitPictures, since an empty folder has no cards whose
        // pictures could be awaited.
        driver.WaitBuilt();
        ok = Save(&window, out, QStringLiteral("exams-empty")) && ok;
    }

    // The passage screen on the demo's passage collection, two cards in the
    // cart.
    window.menuButton(TScreenKind::ExamTextManage)->click();
    // If the frame is not found after the menu click, the whole screen is skipped without marking
    // ok false. The same holds for each screen below.
    if (auto* passages = window.findChild<TFrameExamTextManage*>()) {
        const std::vector<qint32> path = FolderPath(server.db(), devserver::kDemoPassageFolder);
        TScreenDriver driver(passages);
        driver.OpenPath(path);
        WaitPictures(driver);
        // Slots 1 and 4 are selected, leaving gaps in the selection.
        driver.ClickSelect(1);
        driver.ClickSelect(4);
        ok = Save(&window, out, QStringLiteral("passages-folder")) && ok;
        driver.Key(Qt::Key_Escape);
        // Switches to the tree's local root, which lists the items stored on this computer, and
        // waits for their pictures.
        driver.ClickNode(driver.tree()->localRootNode());
        WaitPictures(driver);
        ok = Save(&window, out, QStringLiteral("passages-local")) && ok;
    }
    // The link exam screen: middle school, a folder with its patterns and
    // link exams grouped by pattern, three in the cart.
    window.menuButton(TScreenKind::LinkExamManage)->click();
    if (auto* linkExams = window.findChild<TFrameLinkExamManage*>()) {
        TScreenDriver driver(linkExams);
        // The middle-school grade is chosen first so that the demo link-exam folder is in the tree
        // OpenPath walks.
        driver.Click(QStringLiteral("btnGradeMid"));
        driver.OpenPath(FolderPath(server.db(), devserver::kDemoLinkExamFolder));
        WaitPictures(driver, QStringLiteral("scrollBoxLinkExam"));
        const auto cards = driver.Cards(QStringLiteral("scrollBoxLinkExam"));
        // Selects cards 1 to 3, skipping the first, and stops early if the area holds fewer cards.
        for (size_t i = 1; i < cards.size() && i < 4; ++i) {
            TScreenDriver::ClickIn(cards[i], QStringLiteral("linkImageSelect"));
        }
        ok = Save(&window, out, QStringLiteral("linkexams-folder")) && ok;
        driver.Key(Qt::Key_Escape);
    }

    // The placement screen: a middle-school link-exam category with its
    // pattern cards, and the exams of an exam folder chosen in the pop-up
    // tree, two of them in the cart.
    window.menuButton(TScreenKind::ExamBatch)->click();
    if (auto* batch = window.findChild<TFrameExamBatch*>()) {
        TScreenDriver driver(batch);
        // The grade button is reached through findChild rather than the driver, and the tree is
        // rebuilt before OpenPath runs.
        batch->findChild<QToolButton*>(QStringLiteral("btnGradeMid"))->click();
        driver.WaitBuilt();
        driver.OpenPath(FolderPath(server.db(), devserver::kDemoLinkExamFolder));
        driver.WaitBuilt();
        // This button opens the pop-up exam folder tree. It is clicked again after the picture to
        // close the pop-up before exam cards are selected.
        batch->findChild<QPushButton*>(QStringLiteral("btnExamCategory"))->click();
        auto* view = batch->findChild<QTreeWidget*>(QStringLiteral("treeExamCategory"));
        // The walk starts at the tree's first top-level item and matches each path key against the
        // cl_key of that item's children, one level at a time.
        QTreeWidgetItem* item = view ? view->topLevelItem(0) : nullptr;
        for (const qint32 key : FolderPath(server.db(), devserver::kDemoManyExamsFolder)) {
            QTreeWidgetItem* next = nullptr;
            // Every child is checked, so if two children share the key, the later one wins.
            for (int i = 0; item && i < item->childCount(); ++i) {
                const TCategoryNode* node = TCategoryTree::NodeOf(item->child(i));
                if (node->info() && node->info()->cl_key == key) {
                    next = item->child(i);
                }
            }
            // If a level's key is not found, the walk stops, and the picture shows the deepest
            // folder reached.
            if (!next) {
                break;
            }
            // The item is scrolled into view first, because the click lands at its visual
            // rectangle's centre, which must lie inside the viewport.
            view->scrollToItem(next);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(next).center());
            // The tree is rebuilt after each click, so the next level's children exist before they
            // are searched.
            driver.WaitBuilt();
            item = next;
        }
        (void)QTest::qWaitFor(
            [&] {
                // Unlike WaitPictures, this check also demands at least one card. The wait then
                // covers the exam list arriving, not just its pictures.
                const auto cards = driver.Cards(QStringLiteral("scrollBoxExam"));
                return !cards.empty() && std::all_of(cards.begin(), cards.end(),
                                                     [](const TCardBase* card) { return card->hasPicture(); });
            },
            8000);
        ok = Save(&window, out, QStringLiteral("placement-folders")) && ok;
        batch->findChild<QPushButton*>(QStringLiteral("btnExamCategory"))->click();
        // The cards are fetched again after the pop-up closes, and up to two are selected.
        const auto cards = driver.Cards(QStringLiteral("scrollBoxExam"));
        for (size_t i = 0; i < cards.size() && i < 2; ++i) {
            driver.ClickIn(cards[i], QStringLiteral("linkImageSelect"));
        }
        // Clicks every pattern frame whose orderNo is 1.
        const auto pats = batch->findChildren<TFrameLinkExamPat*>();
        for (TFrameLinkExamPat* pat : pats) {
            if (pat->orderNo == 1) {
                QTest::mouseClick(pat, Qt::LeftButton);
            }
        }
        ok = Save(&window, out, QStringLiteral("placement")) && ok;
    }

    // The pattern screen on the demo unit of 2022 › 중1 › 1학기: a pattern
    // chosen, its link exams shown, two patterns and one link exam in the
    // carts.
    window.menuButton(TScreenKind::PatManage)->click();
    if (auto* pats = window.findChild<TFramePatManage*>()) {
        TScreenDriver driver(pats);
        // Grade 7 is chosen through the curriculum widget, and then three unit keys are walked
        // down from root 0 of the unit tree.
        pats->curriculum()->btnGradeClick(7);
        TCategoryNode* node = pats->unitTree()->rootNode(0);
        for (const int key : {devserver::kDemoPatternMunit, devserver::kDemoPatternSunit, devserver::kDemoPatternPunit}) {
            // Once a key is not found, node stays null and the remaining keys are skipped.
            node = node ? pats->unitTree()->FindChild(node, key) : nullptr;
            if (node) {
                driver.ClickNode(node);
                driver.WaitBuilt();
            }
        }
        // The pattern cards are copied after navigation, and the wait below polls this fixed list.
        const std::vector<TFramePat*> cards = pats->patCards();
        if (!cards.empty()) {
            (void)QTest::qWaitFor([&] { return std::all_of(cards.begin(), cards.end(), [](const TFramePat* card) {
                                     return card->hasPicture();
                                 }); }, 8000);
            // The first card's difficulty image is clicked, and the build is awaited; then the
            // last card is put in the cart.
            TScreenDriver::ClickIn(cards.front(), QStringLiteral("imageDifficulty1"));
            driver.WaitBuilt();
            TScreenDriver::ClickIn(cards.back(), QStringLiteral("linkImageSelect"));
            // The typed Cards call returns link-exam frames, so the wait below can ask them for
            // hasPicture.
            const auto linkExams = driver.Cards<TFrameLinkExam>(QStringLiteral("scrollBoxLinkExam"));
            if (!linkExams.empty()) {
                TScreenDriver::ClickIn(linkExams.front(), QStringLiteral("linkImageSelect"));
            }
            (void)QTest::qWaitFor([&] { return std::all_of(linkExams.begin(), linkExams.end(), [](const TFrameLinkExam* card) {
                                     return card->hasPicture();
                                 }); }, 8000);
        }
        ok = Save(&window, out, QStringLiteral("patterns-unit")) && ok;
    }
    // The concept screen on the demo's folder of 200 concepts, two in the
    // cart; then the concepts of this computer.
    window.menuButton(TScreenKind::ConceptManage)->click();
    if (auto* concepts = window.findChild<TFrameConceptManage*>()) {
        TScreenDriver driver(concepts);
        // Follows the same steps as the passage screen: open the folder, await pictures, select
        // two cards, then show the local items.
        driver.OpenPath(FolderPath(server.db(), devserver::kDemoConceptBenchFolder));
        WaitPictures(driver);
        driver.ClickSelect(1);
        driver.ClickSelect(3);
        ok = Save(&window, out, QStringLiteral("concepts-folder")) && ok;
        driver.Key(Qt::Key_Escape);
        driver.ClickNode(driver.tree()->localRootNode());
        WaitPictures(driver);
        ok = Save(&window, out, QStringLiteral("concepts-local")) && ok;
    }
    // The matching screen: 2015 › 중1 › 1학기, a unit with its linked
    // concepts, the concepts of a folder not linked yet, two in the cart.
    window.menuButton(TScreenKind::UnitMatchConcept)->click();
    if (auto* match = window.findChild<TFrameUnitMatchConcept*>()) {
        TScreenDriver driver(match);
        // Grade 7 is chosen, and the unit trees are rebuilt before the unit is looked up.
        match->curriculum()->btnGradeClick(7);
        driver.WaitBuilt();
        // Finds the category key of the unit from its three unit numbers within the 'pat' family.
        // If no row matches, the unit side is left unopened.
        const auto unit = server.db().Query(
            "SELECT cl_key FROM categories WHERE family = 'pat' AND munit_key = ? AND sunit_key = ? AND punit_key = ?",
            {std::int64_t{devserver::kDemoUnitFewConceptsMunit}, std::int64_t{devserver::kDemoUnitFewConceptsSunit},
             std::int64_t{devserver::kDemoUnitFewConceptsPunit}});
        if (!unit.empty()) {
            driver.OpenPath(FolderPath(server.db(), devserver::AsInt(unit[0][0])));
            driver.WaitBuilt();
        }
        // The concept folder tree is walked by hand, one key per level, starting at root 0.
        TCategoryTree* folders = match->conceptTree();
        TCategoryNode* node = folders->rootNode(0);
        for (const qint32 key : FolderPath(server.db(), devserver::kDemoConceptTwoPageFolder)) {
            (void)QTest::qWaitFor([&] { return node && folders->FindChild(node, key); }, 8000);
            node = node ? folders->FindChild(node, key) : nullptr;
            if (node) {
                folders->treeCategoryClick(node);
                driver.WaitBuilt();
            }
        }
        // Both card areas, the unlinked concepts and the unit's linked concepts, are awaited
        // before cards are selected.
        WaitPictures(driver, QStringLiteral("scrollBoxConcept"));
        WaitPictures(driver, QStringLiteral("scrollBoxUnitConcept"));
        const auto cards = driver.Cards(QStringLiteral("scrollBoxConcept"));
        for (size_t i = 0; i < cards.size() && i < 2; ++i) {
            TScreenDriver::ClickIn(cards[i], QStringLiteral("linkImageSelect"));
        }
        ok = Save(&window, out, QStringLiteral("concepts-matching")) && ok;
    }
    // The lecture screen on the demo folder of every kind and status, three
    // lectures in the cart, a maker chosen.
    window.menuButton(TScreenKind::LectureManage)->click();
    if (auto* lectures = window.findChild<TFrameLectureManage*>()) {
        TScreenDriver driver(lectures);
        // The lecture folder is opened and built, but pictures are not awaited on this screen.
        driver.OpenPath(FolderPath(server.db(), devserver::kDemoLectureMixFolder));
        driver.WaitBuilt();
        // Slots 1, 2 and 4 are selected, giving three lectures in the cart.
        for (int slot : {1, 2, 4}) {
            driver.ClickSelect(slot);
        }
        // The first card in the maker area is clicked to choose a maker.
        const auto makers = driver.Cards(QStringLiteral("scrollBoxLectureMakeUser"));
        if (!makers.empty()) {
            QTest::mouseClick(makers.front(), Qt::LeftButton);
        }
        ok = Save(&window, out, QStringLiteral("lectures-folder")) && ok;
        driver.Key(Qt::Key_Escape);
    }
    // The maker's production screen: this year's requests, finished
    // recordings offered for upload.
    window.menuButton(TScreenKind::MakeLecture)->click();
    if (auto* production = window.findChild<TFrameMakeLecture*>()) {
        TScreenDriver driver(production);
        // No navigation is done here; the picture shows the screen as first built.
        driver.WaitBuilt();
        ok = Save(&window, out, QStringLiteral("lectures-production")) && ok;
    }
    // The error report screen: the open reports of the signed-in user, two
    // in the cart.
    window.menuButton(TScreenKind::ContentCs)->click();
    if (auto* reports = window.findChild<TFrameCsManage*>()) {
        TScreenDriver driver(reports);
        // The button switches the list to open reports before two of them, slots 0 and 2, are
        // selected.
        driver.Click(QStringLiteral("btnProcessCs"));
        driver.WaitBuilt();
        driver.ClickSelect(0);
        driver.ClickSelect(2);
        ok = Save(&window, out, QStringLiteral("reports-open")) && ok;
        driver.Key(Qt::Key_Escape);
    }
    // The report dialog: a report of four reporters answered with a result
    // button; and a report with comments, the comment panel open.
    const auto reportDialog = [&](qint64 key, const QString& name) {
        // A missing report sends an empty code, and the loop then finds no matching entry.
        const auto code = server.db().Query("SELECT cs_code FROM content_reports WHERE cs_key = ?", {key});
        TPostResult found;
        context.api.PostRequest(
            context.api.Url(QString::fromLatin1(kReportApi) + QStringLiteral("getHOContentsReportInfo.json")),
            AddStrParam(QStringLiteral("pCsCode"),
                        code.empty() ? QString() : QString::fromStdString(devserver::AsText(code[0][0])), QString()),
            QStringLiteral("form"), found, true);
        // The reply's array is walked in full, so each entry with the requested key gets a dialog.
        for (const TJsonRef object : found.value()["contentReportArray"]) {
            if (JsonInt(object, "cs_key") != key) {
                continue;
            }
            std::unique_ptr<TCsInfo> report = ReadCsInfo(object);
            // comment_cnt is read from the same object and set on the record before the form is
            // loaded.
            report->comment_cnt = JsonInt(object, "comment_cnt");
            TFormCsInfo dialog(context.session, window.icons(), &window);
            dialog.LoadForm(*report);
            dialog.show();
            // A report with comments gets its comment panel opened; otherwise the result button 3
            // is pressed.
            if (report->comment_cnt > 0) {
                dialog.btnCommentClick();
            } else {
                dialog.OnClickProcContent(3);
            }
            // If no entry matches, nothing is saved and ok is left as it was.
            ok = Save(&dialog, out, name) && ok;
        }
    };
    {
        // Takes the smallest report key among the reports sharing the demo code.
        const auto first = server.db().Query("SELECT MIN(cs_key) FROM content_reports WHERE cs_code = ?",
                                             {std::string(devserver::kDemoSharedReportCode)});
        reportDialog(first.empty() ? 0 : devserver::AsInt(first[0][0]), QStringLiteral("dialog-csinfo"));
        reportDialog(devserver::kDemoCommentedReport, QStringLiteral("dialog-csinfo-comments"));
        // The same content reported by 400 users: the reporter buttons scroll.
        const qint64 shared = first.empty() ? 0 : devserver::AsInt(first[0][0]);
        // The 400 inserts run in one transaction so they are applied together before the dialog
        // asks for the report.
        server.db().Transaction([&] {
            for (int i = 0; i < 400; ++i) {
                // Each insert copies the shared report's row with INSERT…SELECT, changing the
                // reporter key and name and filling in the processing fields. Reporter keys run
                // from 300001 to 300400, and names are numbered 1 to 400.
                server.db().Exec("INSERT INTO content_reports (cs_type, solution_id, write_user_key, write_user_type, "
                                 "write_user_name, cs_datetime, cs_code, cs_options, cs_content, cs_status, "
                                 "proc_user_key, proc_datetime, proc_content) "
                                 "SELECT cs_type, solution_id, ?, write_user_type, ?, '2025-03-01 09:00:00', cs_code, "
                                 "cs_options, cs_content, 'complete', proc_user_key, '2025-03-02 09:00:00', "
                                 "'확인했습니다.' FROM content_reports WHERE cs_key = ?",
                                 {std::int64_t{300001 + i}, "신고자 " + std::to_string(i + 1), shared});
            }
        });
        // The same code now carries 400 more reports, so the dialog's reporter list has enough
        // buttons to scroll.
        reportDialog(shared, QStringLiteral("dialog-csinfo-many-reporters"));
    }
    {
        // Takes one exam from the lecture folder. If none is found, the exam keeps its
        // default-constructed values.
        const auto rows = server.db().Query("SELECT exam_key, exam_name, cl_key FROM exams WHERE cl_key = ? LIMIT 1",
                                            {std::int64_t{devserver::kDemoLectureMixFolder}});
        TExamInfo exam;
        if (!rows.empty()) {
            exam.exam_key = static_cast<qint32>(devserver::AsInt(rows[0][0]));
            exam.exam_name = QString::fromStdString(devserver::AsText(rows[0][1]));
            exam.cl_key = static_cast<qint32>(devserver::AsInt(rows[0][2]));
        }
        {
            TFormAddLecture dialog(context.session, window.icons(), &window);
            dialog.LoadForm(&exam, QStringLiteral("exam"), 12);
            // The lecture type is set after LoadForm, so the dialog shows the mp4 choice.
            dialog.SetLectureType(QStringLiteral("mp4"));
            dialog.show();
            ok = Save(&dialog, out, QStringLiteral("dialog-addlecture")) && ok;
        }
        {
            TScreenContext screens{context.session, window, window.icons()};
            TFormSelectLecture dialog(screens, &window);
            // The size is set before show, so the picture is taken at 1300×760.
            dialog.resize(1300, 760);
            dialog.show();
            dialog.LoadForm(&exam, QStringLiteral("exam"), 12);
            // A temporary driver on the dialog's list waits until the list is built.
            TScreenDriver(&dialog.list()).WaitBuilt();
            ok = Save(&dialog, out, QStringLiteral("dialog-selectlecture")) && ok;
        }
    }
    {
        TFormSelectedPat dialog(context.session, window, window.icons(), &window);
        dialog.show();
        dialog.LoadForm();
        dialog.curriculum()->btnGradeClick(7);
        TCategoryTree* tree = dialog.tree();
        TCategoryNode* node = tree->rootNode(0);
        // Walks the same three unit keys as the pattern screen, clicking through the tree directly
        // and without waiting between levels.
        for (const int key : {devserver::kDemoPatternMunit, devserver::kDemoPatternSunit, devserver::kDemoPatternPunit}) {
            node = node ? tree->FindChild(node, key) : nullptr;
            if (node) {
                tree->treeCategoryClick(node);
            }
        }
        ok = Save(&dialog, out, QStringLiteral("dialog-selectedpat")) && ok;
    }
    {
        TFormAddPat dialog(context.session, window.icons(), &window);
        dialog.show();
        // Chooses pattern type 1 before the picture is taken.
        dialog.imageAddPatTypeClick(1);
        ok = Save(&dialog, out, QStringLiteral("dialog-addpat")) && ok;
    }
    {
        // A category chosen three levels down, and a pattern.
        TFormVxMatchCl dialog(context.session, QStringLiteral("중1"), &window);
        dialog.show();
        // Follows child indices down from the first top-level item. QTreeWidgetItem::child returns
        // null for an index out of range, and a null item stays null for the rest of the path.
        const auto open = [](QTreeWidget* tree, std::initializer_list<int> path) {
            QTreeWidgetItem* item = tree->topLevelItem(0);
            for (const int index : path) {
                item = item ? item->child(index) : nullptr;
            }
            return item;
        };
        // Clicks each prefix in turn so every level is loaded before the longer path looks up its
        // child. The servlet only lists bodies along one branch, for example cl1=1, cl2=2, cl3=7,
        // so other branches come back empty.
        for (const auto& path : {std::initializer_list<int>{0}, {0, 1}, {0, 1, 0}, {0, 1, 0, 1}}) {
            dialog.treeCategClick(open(dialog.treeCateg(), path));
        }
        // Does the same for the pattern tree, whose listed bodies follow grade 7, bunit 11 and
        // munit 21.
        for (const auto& path : {std::initializer_list<int>{0}, {0, 0}, {0, 0, 0}, {0, 0, 0, 0}}) {
            dialog.treePatCategClick(open(dialog.treePatCateg(), path));
        }
        // The current items are set so the trees' highlight matches the categories the dialog
        // chose.
        dialog.treeCateg()->setCurrentItem(dialog.currentCateg());
        dialog.treePatCateg()->setCurrentItem(dialog.currentPatCateg());
        ok = Save(&dialog, out, QStringLiteral("dialog-vxmatchcl")) && ok;
    }
    {
        // A list of link exams on its way to the sister services.
        const auto progress = NewSyncProgress(12, &window);
        // The label and bar are set by hand to freeze the dialog mid-transfer.
        progress->setLabelText(SyncProgressText(5, 12));
        progress->setValue(4);
        progress->show();
        ok = Save(progress.get(), out, QStringLiteral("dialog-syncprogress")) && ok;
    }
    {
        TFormAddCateg dialog(context.session);
        // The category info is built on the spot, dereferenced and passed in, so no server lookup
        // is needed before the picture.
        dialog.LoadForm(*NewCategoryInfo(31, 0, QStringLiteral("중학교 1학년"), false, true, QStringLiteral("open"), 1),
                        QString(), QStringLiteral("중학교 1학년"), QStringLiteral("/x"), QStringLiteral("add_categ"));
        ok = Save(&dialog, out, QStringLiteral("dialog-addcateg")) && ok;
    }

    // The preview dialog: an exam beside its passage, whose other exams the
    // arrows page through; and an exam without a passage.
    {
        // Builds an exam record from the first exam, by key, that matches a WHERE condition. The
        // condition text is appended as given, so each caller passes a complete condition. With no
        // match it returns a default record.
        const auto exam = [&](const char* where) {
            const auto rows = server.db().Query(
                std::string("SELECT exam_key, exam_name, difficulty, obj_option, sbj_option, des_option, "
                            "examtext_key FROM exams WHERE ") +
                where + " ORDER BY exam_key LIMIT 1");
            TExamInfo r;
            if (rows.empty()) {
                return r;
            }
            r.exam_key = static_cast<qint32>(devserver::AsInt(rows[0][0]));
            r.exam_name = QString::fromStdString(devserver::AsText(rows[0][1]));
            r.difficulty = QString::fromStdString(devserver::AsText(rows[0][2]));
            r.obj_option = QString::fromStdString(devserver::AsText(rows[0][3]));
            r.sbj_option = QString::fromStdString(devserver::AsText(rows[0][4]));
            r.des_option = QString::fromStdString(devserver::AsText(rows[0][5]));
            r.examtext_key = static_cast<qint32>(devserver::AsInt(rows[0][6]));
            // Both the exam and its passage are marked with these local types before the record
            // reaches the preview dialog.
            r.exam_local = QStringLiteral("exam");
            r.examtext_local = QStringLiteral("examtext");
            return r;
        };
        // The first preview uses an exam on the demo's first passage, so the arrows page through
        // that passage's other exams.
        const std::string shared = "examtext_key = " + std::to_string(devserver::kDemoFirstPassageKey);
        const std::pair<const char*, std::string> previews[] = {
            {"dialog-preview", shared},
            {"dialog-preview-alone", "examtext_key = 0 AND exam_key > 1204010"},
        };
        // Each preview gets a fresh dialog and waits up to 8 seconds for its pictures before the
        // grab.
        for (const auto& [name, where] : previews) {
            TFormExamPreview dialog(context.session, window.icons(), &window);
            dialog.LoadForm(exam(where.c_str()), QString());
            (void)QTest::qWaitFor([&] { return !dialog.isLoadingPictures(); }, 8000);
            ok = Save(&dialog, out, QString::fromLatin1(name)) && ok;
        }
    }

    // The picture-lecture dialog with a demo picture lecture.
    // The concept preview: the demo concept's first page at its size.
    {
        // The trailing underscore avoids the C++20 keyword `concept`.
        TConceptInfo concept_;
        concept_.concept_key = devserver::kDemoFirstConceptKey;
        const auto rows = server.db().Query("SELECT concept_name FROM concepts WHERE concept_key = ?",
                                            {std::int64_t{devserver::kDemoFirstConceptKey}});
        // The name comes from the database and is empty if the concept row is missing.
        concept_.concept_name = rows.empty() ? QString() : QString::fromStdString(devserver::AsText(rows[0][0]));
        TFormConceptPreview dialog(context.session, &window);
        dialog.LoadForm(concept_);
        dialog.show();
        (void)QTest::qWaitFor([&] { return !dialog.isLoadingPicture(); }, 8000);
        ok = Save(&dialog, out, QStringLiteral("dialog-conceptpreview")) && ok;
    }
    {
        // Takes the first active picture lecture by key. If there is none, the dialog is skipped
        // without marking ok false.
        const auto rows = server.db().Query(
            "SELECT lecture_key, lecture_name FROM lectures WHERE lecture_type = 'e-img' AND status = 'active' "
            "ORDER BY lecture_key LIMIT 1");
        if (!rows.empty()) {
            TLectureInfo lecture;
            lecture.lecture_key = static_cast<qint32>(devserver::AsInt(rows[0][0]));
            lecture.lecture_name = QString::fromStdString(devserver::AsText(rows[0][1]));
            lecture.lecture_type = QStringLiteral("e-img");
            lecture.content_type = QStringLiteral("exam");
            TFormImageLecture dialog(context.session, &window);
            dialog.LoadForm(lecture);
            (void)QTest::qWaitFor([&] { return !dialog.isLoading(); }, 8000);
            ok = Save(&dialog, out, QStringLiteral("dialog-imagelecture")) && ok;
        }
    }

    // The exam info dialog of an exam with lectures if the demo has one,
    // else of an objective exam with tags and a twin group.
    {
        // Prefers an objective exam that has matched lectures. The fallback query looks for an
        // objective exam with parts and a twin group.
        auto rows = server.db().Query(
            "SELECT m.content_key FROM lecture_matches m JOIN exams e ON e.exam_key = m.content_key "
            "WHERE m.content_type = 'exam' AND e.obj_option = 'D' ORDER BY m.content_key LIMIT 1");
        if (rows.empty()) {
            rows = server.db().Query(
                "SELECT e.exam_key FROM exams e JOIN exam_parts p ON p.exam_key = e.exam_key "
                "WHERE e.twins_key > 0 AND e.obj_option = 'D' ORDER BY e.exam_key LIMIT 1");
        }
        // The exam is converted to a Qt JSON object, serialized and parsed back as TJsonDoc, so
        // ReadExamInfo can read it from JSON.
        const auto exam = rows.empty() ? std::nullopt : devserver::FindExam(server.db(), devserver::AsInt(rows[0][0]));
        const std::optional<TJsonDoc> doc =
            exam ? TJsonDoc::Parse(QJsonDocument(devserver::ExamObject(*exam)).toJson()) : std::nullopt;
        std::unique_ptr<TExamInfo> record = doc ? ReadExamInfo(doc->root()) : nullptr;
        if (record) {
            record->exam_local = QStringLiteral("exam");
            TFormExamInfo dialog(context.session, window, window.icons(), &window);
            dialog.LoadForm(*record);
            dialog.show();
            ok = Save(&dialog, out, QStringLiteral("dialog-examinfo")) && ok;
        } else {
            // Unlike the skipped screens, a missing exam here marks the run as failed.
            std::fprintf(stderr, "numira-screenshots: no demo exam for the exam info dialog\n");
            ok = false;
        }
    }

    // The link exam info dialog of the first link exam of the demo folder.
    {
        TPostResult reply;
        // Asks the server, through the app's own API, for the link exams of the demo folder.
        context.session.api.PostRequest(context.session.api.Url(LinkExamApi("getHOLinkExamList.json")),
                                        AddIntParam(QStringLiteral("pClKey"), devserver::kDemoLinkExamFolder, QString()),
                                        QStringLiteral("form"), reply, true);
        std::unique_ptr<TLinkExamInfo> record;
        for (const TJsonRef entry : reply.value()["linkExamArray"]) {
            record = ReadLinkExamInfo(entry);
            // Only the first entry is read, and its order number is set to 1 before the loop
            // exits.
            record->order_no = 1;
            break;
        }
        if (record) {
            TFormLinkExamInfo dialog(context.session, window.icons(), &window);
            dialog.LoadForm(*record);
            dialog.show();
            ok = Save(&dialog, out, QStringLiteral("dialog-linkexaminfo")) && ok;
        } else {
            std::fprintf(stderr, "numira-screenshots: no demo link exam for the link exam info dialog\n");
            ok = false;
        }
    }

    // The transfer dialogs, caught in the middle of their work.
    {
        TExamInfo exam;
        exam.exam_key = 1204;
        exam.examtext_key = 55;
        // The same exam is listed twice, and the gauges are then set by hand to a mid-download
        // state.
        TFormHttpDownload download(context.session, TFileType::alExam, {exam, exam}, false);
        download.gaugeCurrent->setValue(64);
        download.gaugeTotal->setMaximum(3);
        download.gaugeTotal->setValue(2);
        download.gaugeTotal->setFormat(QStringLiteral("총 2 / 3 파일 다운로드중.."));
        ok = Save(&download, out, QStringLiteral("download")) && ok;
    }
    {
        // The upload is given "{}" as its body, and its gauges are set by hand to a mid-upload
        // state.
        TFormHttpUpload upload(context.session, TFileType::alExam, QByteArray("{}"), {}, QStringLiteral("/x"));
        upload.gaugeCurrent->setValue(37);
        upload.gaugeTotal->setMaximum(4);
        upload.gaugeTotal->setValue(1);
        upload.gaugeTotal->setFormat(QStringLiteral("총 1 / 4 파일 업로드중.."));
        ok = Save(&upload, out, QStringLiteral("upload")) && ok;
    }
    // The server is stopped explicitly. The remaining objects are then destroyed in reverse order:
    // the context before the servlet, and the server before the temporary folder.
    server.Stop();
    // Exit code 0 means every picture that was attempted was written and every required dialog was
    // found.
    return ok ? 0 : 1;
}

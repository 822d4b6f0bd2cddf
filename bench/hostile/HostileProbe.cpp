// The watcher that numira-bench-hostile-probe adds to the program: the
// program's own main() and libraries, unchanged, plus this file, which signs
// in and then walks the lecture, concept and report screens against a
// hostile server as a user would, while it watches the window's thread and
// the program's memory.
//
// With NUMIRA_HOSTILE_PROBE set it
//   - clicks "로그인" on the login dialog (filled in by the settings file),
//   - walks: the lecture screen on the folder with a 50 MB lecture name
//     (every label of the rows hovered), then on the folder of 100,000
//     makers (a maker clicked); the production screen; the concept screen
//     on the folder with a 50 MB concept name (hovered, its preview opened);
//     the report screen's open reports with 100,000 staff members, the
//     report with a 20-million-character text opened with its comments;
//     then the exam screen again,
//   - closes every message box the program shows (counting them),
//   - prints one line
//       probe max_stall_ms=… stall_step=… peak_rss_mb=… rss_after_mb=… marker_opened=… boxes=… steps=…
//     and ends the program.
// The longest stall is the longest time the window's thread did not come
// back to its event loop (looked at every 5 ms), over the whole walk.
// marker_opened counts how often a file that the server's markup points at
// was opened (inotify): a view that took the markup as markup opens it.
//
// Folders are given as paths of keys from the top, in the environment:
// NUMIRA_HOSTILE_LECTURE_PATH, NUMIRA_HOSTILE_MAKERS_PATH,
// NUMIRA_HOSTILE_CONCEPT_PATH ("122,124"); NUMIRA_HOSTILE_MARKER names the
// marked file.

#include "app/FormNumiraManager.h"
#include "screens/common/CardBase.h"
#include "screens/common/ListScreen.h"
#include "screens/common/SideColumn.h"
#include "screens/concepts/FrameConceptManage.h"
#include "screens/exams/FrameExamManage.h"
#include "screens/lectures/FrameLectureManage.h"
#include "screens/lectures/FrameMakeLecture.h"
#include "screens/reports/FrameCsManage.h"
#include "ScreenDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolTip>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStepLimitMs = 120000;

std::vector<qint32> PathFromEnvironment(const char* name) {
    std::vector<qint32> path;
    for (const QString& key : qEnvironmentVariable(name).split(u',', Qt::SkipEmptyParts)) {
        path.push_back(key.toInt());
    }
    return path;
}

// The program's memory from /proc: the peak so far and now, in MB.
double MemoryMb(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return 0;
    }
    char line[256];
    double kb = 0;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0) {
            kb = std::atof(line + length);
        }
    }
    std::fclose(status);
    return kb / 1024.0;
}

// Runs the event loop as the program does until the condition holds or the
// time is up, looking every 5 ms.
bool RunUntil(const std::function<bool()>& condition, int timeoutMs = kStepLimitMs) {
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(5);
    loop.exec();
    return condition();
}

void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    RunUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

// Runs the step once a modal window of the class is open; the caller then
// opens it (and its exec() waits until the step has closed it).
void WhenModal(const char* className, std::function<void(QWidget*)> step, int triesLeft = 6000) {
    QTimer::singleShot(10, [className, step = std::move(step), triesLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->inherits(className)) {
            step(modal);
        } else if (triesLeft > 0) {
            WhenModal(className, std::move(step), triesLeft - 1);
        } else {
            std::fprintf(stderr, "probe: no %s came up\n", className);
        }
    });
}

// Hovers every label of the widget, as a user's mouse resting on each would.
void HoverLabels(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible()) {
            continue;
        }
        const QPoint at = label->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
        QApplication::sendEvent(label, &help);
        QApplication::processEvents();
        QToolTip::hideText();
    }
}

class THostileProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                ++m_boxes;
                std::fprintf(stderr, "probe: [%s] message box (%lld characters): %s\n", m_step.constData(),
                             static_cast<long long>(box->text().size()), qPrintable(box->text().left(160)));
                QTimer::singleShot(30, box, [box] { box->done(QMessageBox::Ok); });
            }
        }
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) {
            return false;
        }
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!m_loginSeen && window->objectName() == "TFormLogin"_L1) {
            m_loginSeen = true;
            QTimer::singleShot(300, window, [window] {
                if (auto* login = window->findChild<QAbstractButton*>(u"btnLogin"_s)) {
                    login->click();
                }
            });
        }
        if (m_loginSeen && !m_started && window->objectName() == "TFormNumiraManager"_L1) {
            m_started = true;
            m_main = qobject_cast<TFormNumiraManager*>(window);
            QTimer::singleShot(500, this, [this] { Walk(); });
        }
        return false;
    }

private:
    // ---- watching

    void StartWatching() {
        const QByteArray marker = qgetenv("NUMIRA_HOSTILE_MARKER");
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify >= 0 && !marker.isEmpty()) {
            inotify_add_watch(m_inotify, marker.constData(), IN_OPEN | IN_ACCESS);
        }
        m_clock.start();
        m_meter.setTimerType(Qt::PreciseTimer);
        connect(&m_meter, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0 && now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestStep = m_step;
            }
            m_last = now;
        });
        m_meter.start(5);
    }
    int MarkerOpened() const {
        if (m_inotify < 0) {
            return -1;
        }
        int opened = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(m_inotify, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                opened += (e->mask & IN_OPEN) ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return opened;
    }

    void Step(const char* name) {
        m_step = name;
        ++m_steps;
        std::fprintf(stderr, "probe: %s (%.0f ms, rss %.0f MB)\n", name, m_clock.nsecsElapsed() / 1e6,
                     MemoryMb("VmRSS:"));
    }
    [[noreturn]] void Fail(const char* what) {
        std::fprintf(stderr, "probe: failed at %s: %s\n", m_step.constData(), what);
        std::fflush(stderr);
        std::_Exit(3);
    }

    template <typename Screen>
    Screen* Open(TScreenKind kind) {
        QAbstractButton* button = m_main->menuButton(kind);
        if (!button) {
            Fail("no menu button");
        }
        button->click();
        Screen* screen = nullptr;
        if (!RunUntil([&] { return (screen = m_main->findChild<Screen*>()) != nullptr; })) {
            Fail("the screen did not open");
        }
        return screen;
    }

    void OpenFolder(TScreenDriver& driver, const std::vector<qint32>& path) {
        TCategoryNode* node = driver.tree()->rootNode(0);
        for (const qint32 key : path) {
            if (!RunUntil([&] { return node && driver.tree()->FindChild(node, key); })) {
                QByteArray shown;
                for (int i = 0; node && i < node->childCount(); ++i) {
                    shown += " " + QByteArray::number(static_cast<TCategoryNode*>(node->child(i))->info()->cl_key);
                }
                std::fprintf(stderr, "probe: folder %d not among the children:%s (top-level folders: %d)\n", key,
                             shown.constData(), driver.tree()->treeCategory()->topLevelItemCount());
                Fail("a folder is missing");
            }
            node = driver.tree()->FindChild(node, key);
            driver.ClickNode(node, false);
            if (!RunUntil([&] { return !driver.screen()->IsBuildingPage(); })) {
                Fail("the folder did not list in time");
            }
        }
        WaitSideColumns(driver.screen());
    }

    // Waits until the screen's side columns have built their cards (a step
    // that takes longer is cut short: the walk goes on).
    void WaitSideColumns(QWidget* screen) {
        const bool built = RunUntil([&] {
            const auto columns = screen->findChildren<TSideColumnView*>();
            return std::none_of(columns.begin(), columns.end(), [](const TSideColumnView* c) { return c->isBuilding(); });
        });
        if (!built) {
            std::fprintf(stderr, "probe: [%s] a side column was still building after %d s\n", m_step.constData(),
                         kStepLimitMs / 1000);
        }
    }

    // ---- the walk

    void Walk() {
        StartWatching();

        Step("lectures: a 50 MB lecture name");
        {
            auto* screen = Open<TFrameLectureManage>(TScreenKind::LectureManage);
            TScreenDriver driver(screen);
            OpenFolder(driver, PathFromEnvironment("NUMIRA_HOSTILE_LECTURE_PATH"));
            Settle(500);
            Step("lectures: hovering the rows");
            for (TCardBase* row : driver.Cards()) {
                HoverLabels(row);
            }
            Step("lectures: 100,000 makers");
            OpenFolder(driver, PathFromEnvironment("NUMIRA_HOSTILE_MAKERS_PATH"));
            Settle(1500);
            Step("lectures: a maker chosen");
            if (auto* makers = screen->findChild<TCardArea*>(u"scrollBoxLectureMakeUser"_s)) {
                const auto cards = makers->findChildren<TCardBase*>();
                for (TCardBase* card : cards) {
                    if (card->isVisible()) {
                        QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                        break;
                    }
                }
            }
            Settle(1000);
        }

        Step("production screen");
        Open<TFrameMakeLecture>(TScreenKind::MakeLecture);
        Settle(1500);

        Step("concepts: a 50 MB concept name");
        {
            auto* screen = Open<TFrameConceptManage>(TScreenKind::ConceptManage);
            TScreenDriver driver(screen);
            OpenFolder(driver, PathFromEnvironment("NUMIRA_HOSTILE_CONCEPT_PATH"));
            RunUntil([&] { return !driver.Cards().empty(); }, 10000);
            Settle(1000);
            Step("concepts: hovering the cards");
            const auto cards = driver.Cards();
            for (TCardBase* card : cards) {
                HoverLabels(card);
            }
            if (!cards.empty()) {
                Step("concepts: the preview");
                WhenModal("TFormConceptPreview", [this](QWidget* preview) {
                    Settle(500);
                    HoverLabels(preview);
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(preview, &escape);
                });
                if (auto* picture = cards.front()->findChild<QWidget*>(u"imageCard"_s)) {
                    QTest::mouseClick(picture, Qt::LeftButton);
                }
                Settle(500);
            }
        }

        Step("reports: 100,000 staff members");
        {
            auto* screen = Open<TFrameCsManage>(TScreenKind::ContentCs);
            TScreenDriver driver(screen);
            driver.Click(u"btnProcessCs"_s);
            RunUntil([&] { return !driver.Cards(u"scrollBoxCs"_s).empty() && !screen->IsBuildingPage(); });
            WaitSideColumns(screen);
            Settle(1500);
            Step("reports: hovering the rows");
            const auto rows = driver.Cards(u"scrollBoxCs"_s);
            for (TCardBase* row : rows) {
                HoverLabels(row);
            }
            if (!rows.empty()) {
                Step("reports: the 20-million-character report");
                WhenModal("TFormCsInfo", [this](QWidget* dialog) {
                    Settle(1000);
                    Step("reports: its comments");
                    if (auto* comments = dialog->findChild<QAbstractButton*>(u"btnComment"_s)) {
                        comments->click();
                    }
                    Settle(1500);
                    HoverLabels(dialog);
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(dialog, &escape);
                });
                if (auto* content = rows.front()->findChild<QWidget*>(u"panelCsContent"_s)) {
                    QTest::mouseClick(content, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                }
                Settle(1000);
            }
        }

        Step("back on the exam screen");
        Open<TFrameExamManage>(TScreenKind::ExamManage);
        Settle(2000);
        m_meter.stop();
        std::printf("probe max_stall_ms=%.1f stall_step=\"%s\" peak_rss_mb=%.1f rss_after_mb=%.1f marker_opened=%d "
                    "boxes=%d steps=%d\n",
                    static_cast<double>(m_longest) / 1e6, m_longestStep.constData(), MemoryMb("VmHWM:"),
                    MemoryMb("VmRSS:"), MarkerOpened(), m_boxes, m_steps);
        std::fflush(stdout);
        std::_Exit(0);
    }

    bool m_loginSeen = false;
    bool m_started = false;
    TFormNumiraManager* m_main = nullptr;
    QTimer m_meter;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
    QByteArray m_step = "start";
    QByteArray m_longestStep;
    int m_steps = 0;
    int m_boxes = 0;
    int m_inotify = -1;
};

// Runs inside the application object's constructor, before main() goes on.
void InstallProbe() {
    if (qEnvironmentVariableIsEmpty("NUMIRA_HOSTILE_PROBE")) {
        return;
    }
    QCoreApplication::instance()->installEventFilter(new THostileProbe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)

// The watcher that numira-bench-startup-probe adds to the program. The probe
// is the program itself: src/main.cpp and the program's libraries, linked
// unchanged, plus this file, which hooks into the application object as it
// is made and then acts as the user and the stopwatch.
//
// With NUMIRA_STARTUP_PROBE set it
//   - notes when the login dialog has been painted for the first time,
//   - waits as a user would, then clicks "로그인" (the user ID and the
//     password are prefilled by the settings file the benchmark writes),
//   - notes when the main window has been painted with the folder tree,
// prints one line "probe login_shown_ns=… clicked_ns=… main_painted_ns=…"
// (steady clock, the same clock as the benchmark's) and ends the program.
// A message box ends it at once with its text on stderr: a start-up that
// asks the user something is not measured.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The time a user takes at least to look at the login dialog and click; the
// dialog's own slide-in is over by then.
constexpr int kUserPauseMs = 600;

long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class TStartupProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                std::fprintf(stderr, "probe: a message box came up: %s\n", qPrintable(box->text()));
                std::_Exit(3);
            }
        }
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* window = widget->window();
        if (!m_loginSeen && window->objectName() == QLatin1String("TFormLogin")) {
            m_loginSeen = true;
            // Noted once this paint is over and on the screen.
            QTimer::singleShot(0, window, [this, window] {
                m_loginShown = Now();
                QTimer::singleShot(kUserPauseMs, window, [this, window] {
                    auto* login = window->findChild<QAbstractButton*>(QStringLiteral("btnLogin"));
                    if (!login) {
                        std::fprintf(stderr, "probe: the login dialog has no login button\n");
                        std::_Exit(3);
                    }
                    m_clicked = Now();
                    login->click();
                });
            });
            return false;
        }
        if (m_clicked != 0 && !m_mainSeen && window->objectName() == QLatin1String("TFormNumiraManager")) {
            auto* tree = qobject_cast<QTreeWidget*>(widget->parentWidget());
            if (tree && tree->objectName() == QLatin1String("treeCategory") && tree->viewport() == widget &&
                tree->topLevelItemCount() > 0 && tree->topLevelItem(0)->childCount() > 0) {
                m_mainSeen = true;
                QTimer::singleShot(0, window, [this] {
                    const long long painted = Now();
                    std::printf("probe login_shown_ns=%lld clicked_ns=%lld main_painted_ns=%lld\n", m_loginShown,
                                m_clicked, painted);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            }
        }
        return false;
    }

private:
    bool m_loginSeen = false;
    bool m_mainSeen = false;
    long long m_loginShown = 0;
    long long m_clicked = 0;
};

// Runs inside the application object's constructor, before main() goes on.
void InstallProbe() {
    if (qEnvironmentVariableIsEmpty("NUMIRA_STARTUP_PROBE")) {
        return;
    }
    QCoreApplication::instance()->installEventFilter(new TStartupProbe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)

/*
 * Checks the window call waiter while a posted call is held by a paused scripted server. TWaitKit
 * wires a session's client to a TWindowCallWaiter and a server that answers OK after a set pause.
 * Post blocks until the call ends, so every check made during the wait is queued beforehand with
 * At and fires from the event loop the waiter runs. TTestWindow gives targets for clicks, typing,
 * a shortcut, a wheel turn and painting. Panel finds the visible wait panel, so a test can act on
 * it or confirm it is gone after the call.
 */
#include "app/CallWait.h"

#include "DevServerHarness.h"
#include "ScriptedServer.h"
#include "SessionKit.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A widget that counts its paintings.
class TPaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    // Paint events received so far; a rise across the wait shows the waiter still let painting
    // through.
    int paints = 0;

protected:
    // Draws nothing: only the count matters.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// A window with something to click, type into, scroll and a shortcut.
struct TTestWindow {
    TTestWindow() {
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(u"누르기"_s, &window);
        edit = new QLineEdit(&window);
        spin = new QSpinBox(&window);
        spin->setRange(0, 100);
        spin->setValue(50);
        painter = new TPaintCounter(&window);
        painter->setMinimumSize(40, 40);
        layout->addWidget(button);
        layout->addWidget(edit);
        layout->addWidget(spin);
        layout->addWidget(painter);
        auto* shortcut = new QShortcut(QKeySequence(u"Ctrl+R"_s), &window);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts; });
        window.resize(600, 400);
        window.show();
        window.activateWindow();
        // Keys and the Ctrl+R shortcut reach only the active window. gtest's fatal assertions
        // can't be used in a constructor, so a failure here is only recorded.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QPushButton* button;
    QLineEdit* edit;
    QSpinBox* spin;
    TPaintCounter* painter;
    int clicks = 0;
    int shortcuts = 0;
};

// A client whose calls go to a server that answers after a pause.
struct TWaitKit {
    // The server's handler sleeps for the pause and sends the OK reply only when Pause returns
    // true; timings are passed unchanged to the waiter.
    explicit TWaitKit(std::chrono::milliseconds pause, TWindowCallWaiter::TTimings timings = {})
        : server([pause](const TScriptedServer::Request&, TScriptedServer::Reply& reply) {
              if (reply.Pause(pause)) {
                  reply.Send(TScriptedServer::Response(200, "OK", R"({"code":"OK"})"));
              }
          }),
          kit(TestSettings(temp.path(), server.url())), waiter(timings) {
        // From here on the client's blocking calls wait through this waiter.
        kit.api.SetWaiter(&waiter);
    }
    TPostResult Post() {
        TPostResult result;
        kit.api.PostRequest(server.url() + u"/wait.json"_s, u"a=1"_s, u"form"_s, result, true);
        return result;
    }
    // Members are built in declaration order, so temp and server exist before kit reads
    // temp.path() and server.url() in the initializer list.
    QTemporaryDir temp;
    TScriptedServer server;
    TSessionKit kit;
    TWindowCallWaiter waiter;
};

// Runs step after the time, on the GUI thread (inside the wait).
void At(int ms, std::function<void()> step) {
    // With qApp as context the step runs on the GUI thread from whatever loop is spinning, here
    // the waiter's loop inside Post.
    QTimer::singleShot(ms, qApp, std::move(step));
}

// Returns the first visible panel, or nullptr when none is shown.
TCallWaitPanel* Panel() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* panel = qobject_cast<TCallWaitPanel*>(widget); panel && panel->isVisible()) {
            return panel;
        }
    }
    return nullptr;
}

} // namespace

TEST(CallWait, WindowsPaintWhileTheUsersInputIsSwallowed) {
    TTestWindow ui;
    TWaitKit wait(800ms);
    int paintsDuringWait = -1;
    bool inputSent = false;
    // Timeline inside the 800 ms pause: input at 100 ms, a repaint request at 200 ms, the paint
    // count read at 500 ms.
    At(100, [&] {
        QTest::mouseClick(ui.button, Qt::LeftButton);
        QTest::keyClicks(ui.edit, u"abc"_s);
        QTest::keyClick(&ui.window, Qt::Key_R, Qt::ControlModifier);
        // A delta of 120 is one wheel notch up; had it reached the spin box, the value would have
        // moved off 50.
        QWheelEvent wheel(QPointF(5, 5), ui.spin->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent straight to the spin box rather than posted; its value must still be 50 after the
        // wait.
        QApplication::sendEvent(ui.spin, &wheel);
        inputSent = true;
    });
    At(200, [&] { ui.painter->update(); });
    At(500, [&] { paintsDuringWait = ui.painter->paints; });
    // Taken before Post, so any rise by the 500 ms look can only come from painting during the
    // wait.
    const int paintsBefore = ui.painter->paints;
    const TPostResult result = wait.Post();
    // Nothing held back comes afterwards either.
    QTest::qWait(100);

    EXPECT_TRUE(result.ret);
    EXPECT_TRUE(inputSent);
    EXPECT_GT(paintsDuringWait, paintsBefore);
    EXPECT_EQ(ui.clicks, 0);
    EXPECT_EQ(ui.edit->text(), "");
    EXPECT_EQ(ui.shortcuts, 0);
    EXPECT_EQ(ui.spin->value(), 50);

    // Once the call is over, the same input works.
    QTest::mouseClick(ui.button, Qt::LeftButton);
    QTest::keyClicks(ui.edit, u"abc"_s);
    EXPECT_EQ(ui.clicks, 1);
    EXPECT_EQ(ui.edit->text(), "abc");
}

TEST(CallWait, ABusyCursorAfterHalfASecondThenThePanelAfterThree) {
    TTestWindow ui;
    // Timers due earlier fire first, however late the loop runs: each look
    // sees the wait's own timers that are due before it and none after.
    TWaitKit wait(4500ms);
    struct Look {
        int at;
        bool busy = false;
        bool panel = false;
        QString text = {};
        QWidget* parent = nullptr;
    };
    // Each lambda holds a reference to its Look; the vector is never resized afterward, so those
    // references stay valid.
    std::vector<Look> looks = {{100}, {800}, {2500}, {3500}};
    for (Look& look : looks) {
        At(look.at, [&look] {
            look.busy = QGuiApplication::overrideCursor() &&
                        QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
            if (TCallWaitPanel* panel = Panel()) {
                look.panel = true;
                // Label and button text joined with '|' so one comparison checks both.
                look.text = panel->labelWait->text() + u'|' + panel->btnCancel->text();
                look.parent = panel->parentWidget();
            }
        });
    }
    EXPECT_TRUE(wait.Post().ret);
    // Both sides of each delay are checked: no busy cursor at 100 ms but one at 800 ms, no panel
    // at 2500 ms but a panel at 3500 ms.
    EXPECT_FALSE(looks[0].busy);
    EXPECT_TRUE(looks[1].busy);
    EXPECT_FALSE(looks[2].panel);
    EXPECT_TRUE(looks[3].busy);
    ASSERT_TRUE(looks[3].panel);
    EXPECT_EQ(looks[3].text, "서버 응답을 기다리는 중입니다…|취소");
    EXPECT_EQ(looks[3].parent, &ui.window);
    // All of it goes with the call.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_TRUE(wait.kit.prompter.messages.isEmpty());
}

TEST(CallWait, CancelOrEscapeEndsTheCallLikeAFailedTransport) {
    struct Case {
        const char* name;
        std::function<void(TTestWindow&, TCallWaitPanel*)> stop;
    } cases[] = {
        {"취소", [](TTestWindow&, TCallWaitPanel* panel) { QTest::mouseClick(panel->btnCancel, Qt::LeftButton); }},
        // Escape where the user's focus is: the window under the panel.
        {"Escape", [](TTestWindow& ui, TCallWaitPanel*) { QTest::keyClick(ui.edit, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestWindow ui;
        ui.edit->setFocus();
        // Shortened timings in place of the defaults; the 10 s pause keeps the call pending long
        // after the stop is made.
        TWaitKit wait(10s, {50ms, 200ms});
        QElapsedTimer sinceCancel;
        // Polls every 20 ms until the panel shows, then starts the clock and stops the call; the
        // lambda reschedules itself through its by-reference capture.
        std::function<void()> stop = [&] {
            if (TCallWaitPanel* panel = Panel()) {
                sinceCancel.start();
                c.stop(ui, panel);
            } else {
                At(20, stop);
            }
        };
        At(20, stop);
        const TPostResult result = wait.Post();
        // Valid only if the panel was found and the stop ran.
        ASSERT_TRUE(sinceCancel.isValid());
        // Well under the 10 s pause, so the call ended because of the stop, not because the server
        // answered.
        EXPECT_LT(sinceCancel.elapsed(), 1000);
        EXPECT_FALSE(result.ret);
        EXPECT_TRUE(result.cancelled);
        EXPECT_FALSE(result.json.has_value());
        // Exactly one message, the cancel text, reaches the prompter.
        EXPECT_EQ(wait.kit.prompter.messages, QStringList{QString::fromUtf8(kCallCancelledText)});
        EXPECT_EQ(Panel(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST(CallWait, AWindowThatOpensDuringTheWaitTakesInput) {
    TTestWindow ui;
    TWaitKit wait(600ms);
    int dialogResult = -1;
    bool forced = false;
    At(100, [&] {
        // What a message box shown by queued work looks like.
        QDialog box(&ui.window);
        auto* ok = new QPushButton(u"확인"_s, &box);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        QTimer::singleShot(50, &box, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
        // Ends the dialog after 3 s if the click never landed, so the test cannot hang; forced
        // records that this happened.
        QTimer::singleShot(3000, &box, [&] {
            forced = true;
            box.reject();
        });
        dialogResult = box.exec();
    });
    EXPECT_TRUE(wait.Post().ret);
    EXPECT_EQ(dialogResult, QDialog::Accepted);
    EXPECT_FALSE(forced);
}

#include "ChannelTestSupport.h"
#include "tools/ToolChannel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Long enough never to be reached by a tool that behaves; a wait that ends
// well before it ended for the right reason.
constexpr std::chrono::milliseconds kGenerousLimit = 60s;
constexpr qint64 kPromptMs = 10000;

struct TRunOutcome {
    bool finished = false;
    QString answer;
    qint64 elapsedMs = 0;
};

class ToolWait : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        m_channel = OpenChannel(m_names.mapping, kToolBlockSize, m_names.event, &error);
        ASSERT_TRUE(m_channel) << error.toStdString();
        m_env.useChannel(m_names.mapping, m_names.event);
    }

    TRunOutcome run(std::chrono::milliseconds limit = kGenerousLimit,
                    const QString& program = StandinToolPath()) {
        TRunOutcome outcome;
        QElapsedTimer clock;
        clock.start();
        outcome.finished = RunToolAndWait(*m_channel, program, limit);
        outcome.elapsedMs = clock.elapsed();
        if (outcome.finished) {
            outcome.answer = GetAnswerText(*m_channel);
        }
        return outcome;
    }

    TTestChannelNames m_names = UniqueChannelNames();
    TScopedEnv m_env;
    std::unique_ptr<TToolChannel> m_channel;
    QTemporaryDir m_dir;
};

struct TToolCase {
    const char* name;
    std::vector<std::pair<const char*, QByteArray>> env;
    QString answer;
};

void PrintTo(const TToolCase& c, std::ostream* os) { *os << c.name; }

class ToolEnding : public ToolWait, public ::testing::WithParamInterface<TToolCase> {};

// Whether the tool signals or just ends, the wait is over at once and the
// answer is whatever the tool left in the answer area.
TEST_P(ToolEnding, EndsTheWaitWithTheToolsAnswer) {
    for (const auto& [name, value] : GetParam().env) {
        m_env.set(name, value);
    }
    ASSERT_TRUE(PutJobText(*m_channel, u"{\"exam_info\":{\"exam_key\":1}}"_s));

    const TRunOutcome outcome = run();

    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.answer, GetParam().answer);
    EXPECT_LT(outcome.elapsedMs, kPromptMs);
}

INSTANTIATE_TEST_SUITE_P(
    Channel, ToolEnding,
    ::testing::Values(TToolCase{"ExitsWithoutSignal", {{"NUMIRA_STANDIN_NO_SIGNAL", "1"}}, QString()},
                      TToolCase{"Crashes", {{"NUMIRA_STANDIN_CRASH", "1"}}, QString()},
                      TToolCase{"SignalsAndExits", {{"NUMIRA_STANDIN_ANSWER", "EXAM_SAVE"}}, u"EXAM_SAVE"_s},
                      // Still running after its signal: only the event can end this wait.
                      TToolCase{"SignalsAndStays",
                                {{"NUMIRA_STANDIN_ANSWER", "EXAM_SAVE"}, {"NUMIRA_STANDIN_STAY", "1"}},
                                u"EXAM_SAVE"_s},
                      TToolCase{"AnswersLate",
                                {{"NUMIRA_STANDIN_ANSWER", u"480 높이"_s.toUtf8()},
                                 {"NUMIRA_STANDIN_DELAY_MS", "300"}},
                                u"480 높이"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolWait, ToolReadsTheJobAsWritten) {
    const QString job =
        uR"({"exam_info":{"exam_name":"이차방정식 \"근\"의 공식"},"user_info":{"user_key":65}})"_s;
    const QString jobOut = m_dir.filePath(u"job.txt"_s);
    const QString leftBehind = m_dir.filePath(u"sub/explain_height.dat"_s);
    m_env.set("NUMIRA_STANDIN_JOB_OUT", QFile::encodeName(jobOut));
    m_env.set("NUMIRA_STANDIN_WRITE", QFile::encodeName(leftBehind) + "=480");
    ASSERT_TRUE(PutJobText(*m_channel, job));

    ASSERT_TRUE(run().finished);

    QFile seen(jobOut);
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(seen.readAll()), job);
    QFile written(leftBehind);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "480");
}

TEST_F(ToolWait, LimitEndsASilentTool) {
    m_env.set("NUMIRA_STANDIN_HANG", "1");

    const TRunOutcome outcome = run(1s);

    EXPECT_FALSE(outcome.finished);
    EXPECT_GE(outcome.elapsedMs, 950);
    EXPECT_LT(outcome.elapsedMs, kPromptMs);
}

// The signal of an earlier job that was never waited for must not end the
// next wait on the same channel.
TEST_F(ToolWait, EachJobNeedsItsOwnSignal) {
    ASSERT_TRUE(run().finished);
    // The first tool's signal was consumed; a second silent tool runs into
    // the limit.
    m_env.set("NUMIRA_STANDIN_HANG", "1");
    EXPECT_FALSE(run(500ms).finished);
}

TEST_F(ToolWait, ProgramThatCannotStartFailsAtOnce) {
    const QString notExecutable = m_dir.filePath(u"VediRuvar.exe"_s);
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a program");
    file.close();

    for (const QString& program : {m_dir.filePath(u"missing/VediRuvar.exe"_s), notExecutable, QString()}) {
        const TRunOutcome outcome = run(kGenerousLimit, program);
        EXPECT_FALSE(outcome.finished) << program.toStdString();
        EXPECT_LT(outcome.elapsedMs, 1000) << program.toStdString();
    }
}

// Counts the mouse events that reach it.
class TMouseCounter : public QWidget {
public:
    int mouseEvents = 0;

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            ++mouseEvents;
            return true;
        default:
            return QWidget::event(e);
        }
    }
};

void PostMouseInput(QWidget* widget) {
    const QPointF at(10, 10);
    const QPointF global = widget->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick}) {
        QCoreApplication::postEvent(
            widget, new QMouseEvent(type, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    }
    QCoreApplication::postEvent(widget, new QWheelEvent(at, global, QPoint(), QPoint(0, 120), Qt::NoButton,
                                                        Qt::NoModifier, Qt::NoScrollPhase, false));
}

// Clicks made while the tool runs are neither acted on then nor replayed
// afterwards, but the window keeps handling everything else meanwhile.
TEST_F(ToolWait, MouseInputDuringTheWaitIsDiscarded) {
    TMouseCounter widget;
    widget.resize(200, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
    widget.mouseEvents = 0;

    bool clickedDuringWait = false;
    QTimer::singleShot(50, &widget, [&] {
        PostMouseInput(&widget);
        // Input that comes in through the window system as well.
        QTest::mouseClick(widget.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        clickedDuringWait = true;
    });
    m_env.set("NUMIRA_STANDIN_DELAY_MS", "400");

    ASSERT_TRUE(run().finished);
    QCoreApplication::processEvents();

    EXPECT_TRUE(clickedDuringWait);
    EXPECT_EQ(widget.mouseEvents, 0);

    // Once the wait is over the window reacts again.
    PostMouseInput(&widget);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.mouseEvents, 5);
}

TEST_F(ToolWait, LaunchFileHandsOverTheArgumentsUnchanged) {
    const QString argsOut = m_dir.filePath(u"args.txt"_s);
    m_env.set("NUMIRA_STANDIN_ARGS_OUT", QFile::encodeName(argsOut));
    m_env.set("NUMIRA_STANDIN_NO_SIGNAL", "1");
    // A version text from the server with a space and shell characters in it
    // stays one argument and is never interpreted.
    const QString arguments =
        u"1.2.0 $(touch x)|,|https://127.0.0.1:8443|,|/websvr/application/common/manager.zip|,|manager|,|"
        "manager|,|NumiraManager.exe|,|RestartTool; rm -rf x"_s;

    QString error;
    auto process = LaunchFile(StandinToolPath(), arguments, &error);
    ASSERT_TRUE(process) << error.toStdString();
    ASSERT_TRUE(process->waitForExit(10s));

    QFile seen(argsOut);
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(seen.readAll()), arguments + u"\n"_s);

    EXPECT_FALSE(LaunchFile(m_dir.filePath(u"missing"_s), arguments, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

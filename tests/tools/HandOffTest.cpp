#include "ChannelTestSupport.h"
#include "store/FileUtils.h"
#include "tools/HandOff.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class HandOffSequence : public ::testing::Test {
protected:
    void SetUp() override { m_env.useChannel(m_names.mapping, m_names.event); }

    THandOff Job(const QString& text) const {
        THandOff job;
        job.mappingName = m_names.mapping;
        job.eventName = m_names.event;
        job.programPath = StandinToolPath();
        job.jobText = text;
        job.payloadPath = m_dir.filePath(u"exam.dat"_s);
        job.limit = 60s;
        return job;
    }

    TTestChannelNames m_names = UniqueChannelNames();
    TScopedEnv m_env;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(HandOffSequence, PayloadFileJobAndAnswerInOneGo) {
    const QString jobOut = m_dir.filePath(u"job.txt"_s);
    m_env.set("NUMIRA_STANDIN_JOB_OUT", jobOut.toUtf8());
    m_env.set("NUMIRA_STANDIN_ANSWER", "EXAM_SAVE");
    const QString text = uR"({"user_info":{"school_key":1,"user_key":12,"web_svr":"https://127.0.0.1"}})"_s;
    const THandOffResult result = HandOff(Job(text));
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.answer, "EXAM_SAVE");
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    // The tool read the job as written, and the payload file holds it too.
    QFile job(jobOut);
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(job.readAll()), text);
    EXPECT_EQ(ReadFirstLine(m_dir.filePath(u"exam.dat"_s)), text);
}

TEST_F(HandOffSequence, ATextTooLongForTheBlockStartsNoTool) {
    const QString jobOut = m_dir.filePath(u"job.txt"_s);
    m_env.set("NUMIRA_STANDIN_JOB_OUT", jobOut.toUtf8());
    // 2048 bytes: one more than the job area holds (here a Hangul syllable
    // is three bytes, so 682 of them and two letters are 2048).
    const QString text = QString(682, u'가') + u"ab"_s;
    ASSERT_EQ(text.toUtf8().size(), 2048);
    // The payload file of the previous job stays as it was.
    ASSERT_TRUE(WriteTextFile(m_dir.filePath(u"exam.dat"_s), u"previous job"_s));
    const THandOffResult result = HandOff(Job(text));
    EXPECT_FALSE(result.finished);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(QFile::exists(jobOut));
    EXPECT_EQ(ReadFirstLine(m_dir.filePath(u"exam.dat"_s)), u"previous job"_s);
    // 2047 bytes fit.
    EXPECT_TRUE(HandOff(Job(text.chopped(1))).finished);
}

TEST_F(HandOffSequence, AToolStartedWithoutWaitingKeepsItsChannelUntilItIsDone) {
    const QString jobOut = m_dir.filePath(u"job.txt"_s);
    m_env.set("NUMIRA_STANDIN_JOB_OUT", jobOut.toUtf8());
    // The tool takes 3 s to come up; the call does not wait for it.
    m_env.set("NUMIRA_STANDIN_START_DELAY_MS", "3000");
    THandOff job = Job(u"new exam"_s);
    job.wait = false;
    QElapsedTimer clock;
    clock.start();
    const THandOffResult result = HandOff(job);
    EXPECT_TRUE(result.finished);
    EXPECT_LT(clock.elapsed(), 2000);
    // The tool still finds its job on the channel after the call returned.
    // Waits for what the tool read, not for its file to appear.
    const auto read = [&] {
        QFile file(jobOut);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return read() == "new exam"; }, 10000));
    EXPECT_EQ(read(), "new exam");
}

TEST_F(HandOffSequence, AMissingProgramFailsWithAnEmptyAnswer) {
    THandOff job = Job(u"job"_s);
    job.programPath = m_dir.filePath(u"no-such-tool"_s);
    job.pauseBeforeClose = true;
    const THandOffResult result = HandOff(job);
    EXPECT_FALSE(result.finished);
    EXPECT_TRUE(result.answer.isEmpty());
}

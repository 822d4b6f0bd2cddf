/*
 * Tests the tool launcher end to end. It checks the JSON job text built from exam, concept and
 * sync records, then installs a copied test program as each tool and checks the host calls it
 * causes, the job file written under the data root, the job the program read through its channel,
 * the answer returned and the messages shown. TFakeHost records update checks and downloads in
 * call order and can make every download fail. The ToolLaunch fixture builds a session below a
 * temporary folder, gives the launcher a unique channel-name prefix and sets environment variables
 * that steer the installed program. StandinTools also points that program at the session's data
 * root, so the editor and converter programs write real files whose names, JSON and
 * password-protected packages the tests then inspect.
 */
#include "ChannelTestSupport.h"
#include "SessionKit.h"
#include "store/FileUtils.h"
#include "store/Packages.h"
#include "tools/ToolLaunches.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Update checks and downloads as the launcher asks for them, in order.
class TFakeHost : public IToolLaunchHost {
public:
    // Records each request as one line of the form "update tool/group/kind", so a test can compare
    // the whole call sequence with a single QStringList equality.
    void CheckToolUpdate(const QString& toolName, const QString& group, const QString& kind) override {
        calls << u"update %1/%2/%3"_s.arg(toolName, group, kind);
    }
    // Only the file type (cast to int) and the item count are recorded, e.g. "download <alExam>
    // x1". The return value comes from downloadWorks, so one flag makes every download in a test
    // fail.
    bool DownloadFiles(TFileType kind, TDownloadList items) override {
        calls << u"download %1 x%2"_s.arg(static_cast<int>(kind)).arg(items.size());
        return downloadWorks;
    }

    // Filled in call order. Tests that run several cases in one fixture clear it before each case.
    QStringList calls;
    // When false, every DownloadFiles call reports failure.
    bool downloadWorks = true;
};

// The update check expected before exam tool launches. The Pelcra converter test expects no check
// at all, and the study book and document converter launches use the studybook group instead.
const QString kIpmUpdate = u"update ipm/common/ProgramTool"_s;
// Expected line for a single exam file download, built with the same int cast that DownloadFiles
// uses, so the two strings match.
const QString kExamDownload = u"download %1 x1"_s.arg(static_cast<int>(TFileType::alExam));
// Expected line for a single passage file download.
const QString kPassageDownload = u"download %1 x1"_s.arg(static_cast<int>(TFileType::alExamText));

// An exam with every field set. MembersComeInTheToolsOrder relies on these exact values appearing,
// in this order, in the job JSON.
TExamInfo SampleExam() {
    TExamInfo exam;
    exam.exam_key = 1234567;
    exam.examtext_key = 55;
    exam.exam_name = u"이차방정식의 근"_s;
    exam.difficulty = u"d2"_s;
    exam.obj_option = u"D"_s;
    exam.sbj_option = u"Y"_s;
    exam.des_option = u"N"_s;
    exam.obj_answer = u"3"_s;
    exam.sbj_answer = u"x=2"_s;
    exam.exam_local = u"exam"_s;
    exam.stage_id = u"m3"_s;
    exam.examtext_local = u"examtext"_s;
    return exam;
}

// The sample exam marked as local (exam_local "local_exam"). The defaults (passage key 0, empty
// local name) mean it has no passage, so the launcher asks for no passage download.
TExamInfo LocalExam(qint32 key, qint32 passageKey = 0, const QString& passageLocal = {}) {
    TExamInfo exam = SampleExam();
    exam.exam_key = key;
    exam.exam_local = u"local_exam"_s;
    exam.examtext_key = passageKey;
    exam.examtext_local = passageLocal;
    return exam;
}

// The launcher with its tools installed below a temporary installation root
// (stand-ins named like the real programs) and channels of its own.
class ToolLaunch : public ::testing::Test {
protected:
    // m_temp is declared first, so it exists when Settings reads its path; members are built in
    // declaration order. The constructor body runs after m_prefix is initialized, so the prefix is
    // set before any launch and channels of parallel test runs do not meet.
    ToolLaunch() : m_kit(Settings(m_temp.path())), m_launcher(m_kit.session, m_host) {
        m_launcher.setChannelNamePrefix(m_prefix);
    }

    // The program root sits below the temporary folder. The 60-second wait limit is lowered per
    // case in the failure test.
    static TSettings Settings(const QString& temp) {
        TSettings settings = TestSettings(temp, u"https://127.0.0.1:9"_s);
        settings.installFolder = temp + u"/programs"_s;
        settings.toolWaitLimitSeconds = 60;
        return settings;
    }

    // Installs the stand-in as the program and points it at the launcher's
    // channel for it.
    void Install(const char* program, const TToolChannelInfo& channel, const QString& source = StandinToolPath()) {
        // The path comes from the launcher itself, so the copy lands exactly where the launch will
        // look for it.
        const QString path = m_launcher.ProgramPath(program);
        ASSERT_TRUE(ForceFolder(QFileInfo(path).absolutePath()));
        // QFile::copy does not overwrite an existing file. Removing the old copy first lets
        // Install run again for each case.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(source, path));
        // The program opens the launcher's prefix followed by the channel info's fixed names.
        // These are the same names the launcher creates after setChannelNamePrefix.
        m_env.set("NUMIRA_STANDIN_CHANNEL", (m_prefix + QString::fromLatin1(channel.mappingName)).toUtf8());
        m_env.set("NUMIRA_STANDIN_EVENT", (m_prefix + QString::fromLatin1(channel.eventName)).toUtf8());
        // The program writes the job it read to this file, and ToolJob reads it back.
        m_env.set("NUMIRA_STANDIN_JOB_OUT", m_jobOut.toUtf8());
    }

    // The job the tool read, or nothing when it never ran.
    QByteArray ToolJob() const { return QFileInfo::exists(m_jobOut) ? ReadBytes(m_jobOut) : QByteArray("(not run)"); }
    // Job files such as exam.dat and concept.dat live directly under the layout's data root.
    QString DataFile(const QString& name) const { return m_kit.layout.GetDataRoot() + u'/' + name; }

    QTemporaryDir m_temp;
    TSessionKit m_kit;
    TFakeHost m_host;
    TToolLauncher m_launcher;
    // Environment variables read by the installed program; tests and cases set them before each
    // launch.
    TScopedEnv m_env;
    // A fresh unique name plus "-" gives each fixture its own prefix for every tool channel.
    QString m_prefix = UniqueChannelNames().mapping + u"-"_s;
    // Lives inside the fixture's temporary folder, so a new fixture starts without it and ToolJob
    // reports "(not run)" until a program reads a job.
    QString m_jobOut = m_temp.filePath(u"job-read-by-tool.txt"_s);
};

} // namespace

// Compares each job builder's JSON byte for byte, key order included, because the tools take
// members in a fixed order.
TEST(ToolJobs, MembersComeInTheToolsOrder) {
    TUserInfo user;
    user.school_key = 1;
    user.user_key = 65;
    const TExamInfo exam = SampleExam();
    TConceptInfo concept_;
    concept_.concept_key = 77;
    concept_.concept_name = u"근의 공식"_s;
    TConceptInfo localConcept = concept_;
    localConcept.is_local = true;
    TSyncItem item;
    // The sync item holds its own copy of the exam; both converter jobs read the exam from it.
    item.exam = std::make_unique<TExamInfo>(exam);
    item.school_key = 9001;
    item.pelcra_examtext_key = 4002;

    // The existing-exam case embeds this object under exam_info.
    const QString examInfo =
        uR"({"exam_key":1234567,"examtext_key":55,"exam_name":"이차방정식의 근","difficulty":"d2",)"
        uR"("obj_option":"D","sbj_option":"Y","des_option":"N","obj_answer":"3","sbj_answer":"x=2",)"
        uR"("exam_local":"exam","stage_id":"m3","examtext_local":"examtext"})"_s;
    // The expectations pin these rules. A null exam drops exam_info. is_local picks concept_local
    // "local_concept" over "concept". A null concept gives only concept_key 0. The school
    // converter sends school_key as vx_lecture_key. The Pelcra converter sends school_key 9001 as
    // exam_key and pelcra_examtext_key 4002 as examtext_key, empties examtext_local and adds
    // process_type 3.
    const struct {
        const char* name;
        QString job;
        QString expected;
    } cases[] = {
        {"existing exam", ExamEditorJob(&exam, user, u"https://cs.example"_s),
         uR"({"exam_info":)"_s + examInfo +
             uR"(,"user_info":{"school_key":1,"user_key":65,"web_svr":"https://cs.example"}})"_s},
        {"new exam", ExamEditorJob(nullptr, user, u"https://cs.example"_s),
         uR"({"user_info":{"school_key":1,"user_key":65,"web_svr":"https://cs.example"}})"_s},
        {"server concept", ConceptEditorJob(&concept_, user),
         uR"({"concept_info":{"concept_key":77,"concept_name":"근의 공식","concept_local":"concept"},)"
         uR"("user_info":{"school_key":1,"user_key":65}})"_s},
        {"local concept", ConceptEditorJob(&localConcept, user),
         uR"({"concept_info":{"concept_key":77,"concept_name":"근의 공식","concept_local":"local_concept"},)"
         uR"("user_info":{"school_key":1,"user_key":65}})"_s},
        {"new concept", ConceptEditorJob(nullptr, user),
         uR"({"concept_info":{"concept_key":0},"user_info":{"school_key":1,"user_key":65}})"_s},
        {"school converter", VxConverterJob(item),
         uR"({"vx_lecture_key":9001,"exam_key":1234567,"examtext_key":55,)"
         uR"("obj_option":"D","sbj_option":"Y","des_option":"N"})"_s},
        {"Pelcra converter", PelcraConverterJob(item),
         uR"({"exam_info":{"exam_key":9001,"examtext_key":4002,"exam_name":"이차방정식의 근","difficulty":"d2",)"
         uR"("obj_option":"D","sbj_option":"Y","des_option":"N","obj_answer":"3","sbj_answer":"x=2",)"
         uR"("exam_local":"exam","stage_id":"m3","examtext_local":"","process_type":3}})"_s},
    };
    // Every case is checked, and the case name labels any failure.
    for (const auto& c : cases) {
        EXPECT_EQ(c.job, c.expected) << c.name;
    }
}

// The whole path for a server exam: an update check, then the exam download, then the job is
// written both to exam.dat and into the channel, and the program's answer comes back unchanged.
TEST_F(ToolLaunch, AServerExamIsDownloadedThenEditedAndTheAnswerReturned) {
    Install(ToolPrograms::ExamEditor, kExamToolChannel);
    m_env.set("NUMIRA_STANDIN_ANSWER", kExamSavedAnswer);
    const TExamInfo exam = SampleExam();
    EXPECT_EQ(m_launcher.ExecuteVediRuvar(&exam), kExamSavedAnswer);
    EXPECT_EQ(m_host.calls, QStringList({kIpmUpdate, kExamDownload}));
    const QString job = ExamEditorJob(&exam, m_kit.user, m_kit.settings.serverUrl);
    EXPECT_EQ(ToolJob(), job.toUtf8());
    // The job file holds the job as its first line.
    EXPECT_EQ(ReadFirstLine(DataFile(u"exam.dat"_s)), job);
    // A successful launch shows no message.
    EXPECT_TRUE(m_kit.prompter.messages.isEmpty()) << m_kit.prompter.messages.join(u'|').toStdString();
}

// With downloadWorks false, each case stops at its download step.
TEST_F(ToolLaunch, FilesThatCannotBeDownloadedStopTheLaunchWithTheirText) {
    Install(ToolPrograms::ExamEditor, kExamToolChannel);
    m_host.downloadWorks = false;
    const struct {
        const char* name;
        TExamInfo exam;
        QString download;
        QString text;
    } cases[] = {
        {"server exam", SampleExam(), kExamDownload, u"해당 문항파일이 없습니다."_s},
        {"local exam, server passage", LocalExam(17, 55, u"examtext"_s), kPassageDownload,
         u"해당 지문파일이 없습니다."_s},
    };
    for (const auto& c : cases) {
        m_host.calls.clear();
        m_kit.prompter.messages.clear();
        // Seeds exam.dat so the case can show that a refused launch leaves the earlier job file
        // untouched.
        ASSERT_TRUE(WriteTextFile(DataFile(u"exam.dat"_s), u"the previous job"_s));
        // A refused launch returns an empty answer.
        EXPECT_TRUE(m_launcher.ExecuteVediRuvar(&c.exam).isEmpty()) << c.name;
        EXPECT_EQ(m_host.calls, QStringList({kIpmUpdate, c.download})) << c.name;
        // Exactly one message is shown per failure, and its text names the kind of file that is
        // missing.
        EXPECT_EQ(m_kit.prompter.messages, QStringList{c.text}) << c.name;
        EXPECT_EQ(ReadFirstLine(DataFile(u"exam.dat"_s)), u"the previous job"_s) << c.name;
        // The program never started, so it never wrote the job it read.
        EXPECT_EQ(ToolJob(), "(not run)") << c.name;
    }
}

// A local exam's own files are never downloaded. Only a server passage (local name "examtext",
// nonzero key) is fetched, and only when the store lacks it.
TEST_F(ToolLaunch, ALocalExamNeedsNoDownloadUnlessItsServerPassageIsMissing) {
    Install(ToolPrograms::ExamEditor, kExamToolChannel);
    m_env.set("NUMIRA_STANDIN_ANSWER", kExamSavedAnswer);
    // A server passage already in the store.
    ASSERT_TRUE(WriteBytes(m_kit.layout.GetLocalContentFolder(56, u"examtext"_s) + u"/text.hwp"_s, "passage"));
    // Key 56 has text.hwp written just above while key 57 has nothing, so only the last case adds
    // a passage download.
    const struct {
        const char* name;
        TExamInfo exam;
        QStringList calls;
    } cases[] = {
        {"no passage", LocalExam(17), {kIpmUpdate}},
        {"local passage", LocalExam(18, 3, u"local_examtext"_s), {kIpmUpdate}},
        {"server passage in the store", LocalExam(19, 56, u"examtext"_s), {kIpmUpdate}},
        {"server passage missing", LocalExam(20, 57, u"examtext"_s), {kIpmUpdate, kPassageDownload}},
    };
    for (const auto& c : cases) {
        m_host.calls.clear();
        // Every case still runs the editor through to its answer.
        EXPECT_EQ(m_launcher.ExecuteVediRuvar(&c.exam), kExamSavedAnswer) << c.name;
        EXPECT_EQ(m_host.calls, c.calls) << c.name;
    }
}

// With no exam, the launch writes the job and returns an empty answer without waiting for the
// editor to finish.
TEST_F(ToolLaunch, ANewExamStartsTheEditorAndReturnsAtOnceWithOnlyTheUser) {
    Install(ToolPrograms::ExamEditor, kExamToolChannel);
    // The editor takes 3 s to come up; the launch does not wait for it (a
    // busy machine may still take a while to start the process).
    m_env.set("NUMIRA_STANDIN_START_DELAY_MS", "3000");
    // This answer is never returned, because the launch does not wait for the editor.
    m_env.set("NUMIRA_STANDIN_ANSWER", kExamSavedAnswer);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(m_launcher.ExecuteVediRuvar(nullptr).isEmpty());
    // 2000 ms is below the 3000 ms start delay, so passing shows the call did not wait for the
    // program to come up.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(m_host.calls, QStringList{kIpmUpdate});
    const QString job = ReadFirstLine(DataFile(u"exam.dat"_s));
    EXPECT_EQ(job, ExamEditorJob(nullptr, m_kit.user, m_kit.settings.serverUrl));
    // The new-exam job begins with user_info because exam_info is left out.
    EXPECT_TRUE(job.startsWith(uR"({"user_info":)"_s)) << job.toStdString();
    // The editor still finds its job once it is up.
    // Waits for what the tool read, not for its file to appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ToolJob() == job.toUtf8(); }, 10000));
    // After the wait, the job the editor read equals the job written to exam.dat.
    EXPECT_EQ(ToolJob(), job.toUtf8());
}

// Unlike the exam editor, the concept editor still opens a server concept when its download fails.
TEST_F(ToolLaunch, TheConceptEditorOpensAServerConceptEvenWhenItsDownloadFailed) {
    Install(ToolPrograms::ConceptEditor, kConceptToolChannel);
    m_env.set("NUMIRA_STANDIN_ANSWER", kConceptSavedAnswer);
    m_host.downloadWorks = false;
    TConceptInfo concept_;
    concept_.concept_key = 77;
    concept_.concept_name = u"근의 공식"_s;
    TConceptInfo local = concept_;
    local.is_local = true;
    // Expected line for a single concept download.
    const QString conceptDownload = u"download %1 x1"_s.arg(static_cast<int>(TFileType::alConcept));

    EXPECT_EQ(m_launcher.ExecuteDadedozOzezo(&concept_), kConceptSavedAnswer);
    // The failed download still shows in the calls, yet the editor ran and answered.
    EXPECT_EQ(m_host.calls, QStringList({kIpmUpdate, conceptDownload}));
    EXPECT_EQ(ToolJob(), ConceptEditorJob(&concept_, m_kit.user).toUtf8());
    EXPECT_EQ(ReadFirstLine(DataFile(u"concept.dat"_s)), ConceptEditorJob(&concept_, m_kit.user));

    // A local-only concept is not downloaded.
    m_host.calls.clear();
    // A concept with is_local set triggers no download at all.
    EXPECT_EQ(m_launcher.ExecuteDadedozOzezo(&local), kConceptSavedAnswer);
    EXPECT_EQ(m_host.calls, QStringList{kIpmUpdate});
    // Neither the failed download nor either run produced a message.
    EXPECT_TRUE(m_kit.prompter.messages.isEmpty()) << m_kit.prompter.messages.join(u'|').toStdString();
}

// The caller's text is passed through as the job unchanged, and the update check uses the
// studybook group. No answer is checked.
TEST_F(ToolLaunch, TheStudyBookWizardGetsTheCallersTextAsItsJob) {
    Install(ToolPrograms::StudyBookWizard, kStudyBookToolChannel);
    const QString job = u"studybook|12|단원 1"_s;
    m_launcher.ExecuteStudyBookWizard(job);
    EXPECT_EQ(ToolJob(), job.toUtf8());
    EXPECT_EQ(m_host.calls, QStringList{u"update studybook/common/ProgramTool"_s});
}

// The result is the height: the channel answer when it is non-empty, otherwise the line in
// explain_height.dat. The file is gone after every case.
TEST_F(ToolLaunch, TheSchoolConverterAnswersOrLeavesTheHeightInAFile) {
    Install(ToolPrograms::VxConverter, kExamToolChannel);
    TSyncItem item;
    item.exam = std::make_unique<TExamInfo>(SampleExam());
    item.school_key = 9001;
    const QString heightFile = DataFile(u"explain_height.dat"_s);
    const struct {
        const char* name;
        QByteArray answer;
        QString fileLine;  // empty: no file
        QString expected;
        QStringList messages;
    } cases[] = {
        {"height only in the file", "", u"480"_s, u"480"_s, {}},
        {"the answer wins", "312", u"480"_s, u"312"_s, {}},
        {"no height at all", "", {}, {}, {}},
        {"an answer that is no height", "tall", {}, {}, {u"문항 변환기 프로그램이 알 수 없는 응답을 보냈습니다."_s}},
    };
    for (const auto& c : cases) {
        m_kit.prompter.messages.clear();
        m_env.set("NUMIRA_STANDIN_ANSWER", c.answer);
        // The value "path=line" makes the program write that file; an empty value writes nothing.
        m_env.set("NUMIRA_STANDIN_WRITE",
                  c.fileLine.isEmpty() ? QByteArray() : (heightFile + u'=' + c.fileLine).toUtf8());
        EXPECT_EQ(m_launcher.ExecuteChangeVxExam(item), c.expected) << c.name;
        // The launcher removes the height file after the run, including when the answer won.
        EXPECT_FALSE(QFileInfo::exists(heightFile)) << c.name;
        // A non-numeric answer gives an empty result and one message. No answer and no file gives
        // an empty result with no message.
        EXPECT_EQ(m_kit.prompter.messages, c.messages) << c.name;
        EXPECT_EQ(ToolJob(), VxConverterJob(item).toUtf8()) << c.name;
        EXPECT_EQ(ReadFirstLine(DataFile(u"change_exam.dat"_s)), VxConverterJob(item)) << c.name;
    }
    // Only the first call is checked, because the loop ran four launches.
    EXPECT_EQ(m_host.calls.first(), kIpmUpdate);
}

// For an exam with obj D, sbj Y and des N, only obj and sbj documents are copied into the Pelcra
// folder. A document already there is kept. The passage moves from store key 55 to Pelcra key
// 4002.
TEST_F(ToolLaunch, ThePelcraConverterGetsThePresentTypesDocumentsAndThePassage) {
    Install(ToolPrograms::PelcraConverter, kExamToolChannel);
    TSyncItem item;
    item.exam = std::make_unique<TExamInfo>(SampleExam());  // obj D, sbj Y, des N
    item.school_key = 9001;
    item.pelcra_examtext_key = 4002;
    const TFolderLayout& layout = m_kit.layout;
    // The source folder uses the exam key 1234567, while the target folder at 535 uses the school
    // key 9001.
    const QString source = layout.GetLocalContentFolder(1234567, u"exam"_s);
    for (const char* name : {"obj-exam.hwp", "obj-objective.hwp", "obj-answer.hwp", "sbj-exam.hwp",
                             "sbj-explain.hwp", "des-exam.hwp"}) {
        // Each file's content is "new " plus its name, so a copied file can be told apart from one
        // that was kept.
        ASSERT_TRUE(WriteBytes(source + u'/' + QString::fromLatin1(name), QByteArray("new ") + name));
    }
    ASSERT_TRUE(WriteBytes(layout.GetLocalContentFolder(55, u"examtext"_s) + u"/text.hwp"_s, "passage"));
    const QString target = layout.GetPelcraContentFolder(9001, u"exam"_s);
    // A document the converter already has stays as it is.
    ASSERT_TRUE(WriteBytes(target + u"/obj-answer.hwp"_s, "kept"));

    // No return value is checked; the effects are all on disk.
    m_launcher.ExecuteChangePelcraExam(item);

    EXPECT_EQ(ReadBytes(target + u"/obj-exam.hwp"_s), "new obj-exam.hwp");
    EXPECT_EQ(ReadBytes(target + u"/obj-objective.hwp"_s), "new obj-objective.hwp");
    EXPECT_EQ(ReadBytes(target + u"/obj-answer.hwp"_s), "kept");
    EXPECT_EQ(ReadBytes(target + u"/sbj-explain.hwp"_s), "new sbj-explain.hwp");
    // des_option is "N", so des-exam.hwp is not copied even though a source exists.
    EXPECT_FALSE(QFileInfo::exists(target + u"/des-exam.hwp"_s));  // absent type
    EXPECT_FALSE(QFileInfo::exists(target + u"/obj-explain.hwp"_s));  // no source
    EXPECT_EQ(ReadBytes(layout.GetPelcraContentFolder(4002, u"examtext"_s) + u"/text.hwp"_s), "passage");
    // The Pelcra job file sits under the pelcra data root, not the main one.
    EXPECT_EQ(ReadFirstLine(layout.GetDataRoot(u"pelcra"_s) + u"/exam.dat"_s), PelcraConverterJob(item));
    EXPECT_EQ(ToolJob(), PelcraConverterJob(item).toUtf8());
    // This converter runs without any update check.
    EXPECT_TRUE(m_host.calls.isEmpty());  // no update check

    // Without the converter the run is skipped quietly.
    QFile::remove(m_launcher.ProgramPath(ToolPrograms::PelcraConverter));
    // A second run with the program removed shows no message.
    m_launcher.ExecuteChangePelcraExam(item);
    EXPECT_TRUE(m_kit.prompter.messages.isEmpty()) << m_kit.prompter.messages.join(u'|').toStdString();
}

// Five failure modes: missing program, crash, a hang past the limit, an unreadable answer, and a
// close without a signal. Each gives an empty answer, all but the last show exactly one message,
// and the local exam's files survive.
TEST_F(ToolLaunch, ToolsThatFailGiveAnEmptyAnswerAMessageAndLoseNoFile) {
    const QString program = m_launcher.ProgramPath(ToolPrograms::ExamEditor);
    const TExamInfo exam = LocalExam(17);
    // The three-argument form names the local folder for key 17.
    const QString folder = m_kit.layout.GetLocalContentFolder(17, u"exam"_s, u"local_exam"_s);
    ASSERT_TRUE(WriteBytes(folder + u"/17.dat"_s, "{\"stage_id\":\"m3\"}"));
    ASSERT_TRUE(WriteBytes(folder + u"/17-exam.zip"_s, "package"));

    const struct {
        const char* name;
        const char* variable;  // the stand-in's behaviour; nullptr: not installed
        QByteArray value;
        int limitSeconds;
        QString message;
    } cases[] = {
        {"missing", nullptr, {}, 60, u"문항 편집기 프로그램이 설치되어 있지 않습니다.\n"_s + program},
        {"crash", "NUMIRA_STANDIN_CRASH", "1", 60, u"문항 편집기 프로그램이 비정상적으로 종료되었습니다."_s},
        {"hang", "NUMIRA_STANDIN_HANG", "1", 1,
         u"문항 편집기 프로그램이 제한 시간 안에 끝나지 않아 더 기다리지 않습니다."_s},
        {"garbage", "NUMIRA_STANDIN_ANSWER", "\x01\x02\xff", 60,
         u"문항 편집기 프로그램이 알 수 없는 응답을 보냈습니다."_s},
        {"closed without saving", "NUMIRA_STANDIN_NO_SIGNAL", "1", 60, {}},
    };
    for (const auto& c : cases) {
        TScopedEnv env;
        if (c.variable) {
            Install(ToolPrograms::ExamEditor, kExamToolChannel);
            env.set(c.variable, c.value);
        } else {
            // Removing the program gives the "missing" case, whose message ends with the program
            // path.
            QFile::remove(program);
        }
        // The hang case uses a 1-second limit, so the test gives up quickly instead of waiting 60
        // seconds.
        m_kit.settings.toolWaitLimitSeconds = c.limitSeconds;
        m_kit.prompter.messages.clear();
        EXPECT_TRUE(m_launcher.ExecuteVediRuvar(&exam).isEmpty()) << c.name;
        EXPECT_EQ(m_kit.prompter.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.name;
        // Neither the description nor the package is changed by any failure.
        EXPECT_EQ(ReadBytes(folder + u"/17.dat"_s), "{\"stage_id\":\"m3\"}") << c.name;
        EXPECT_EQ(ReadBytes(folder + u"/17-exam.zip"_s), "package") << c.name;
    }
}

// The path comes back only when the converter ran to the end. With no program installed, the
// result is empty and a message is shown, which is then cleared.
TEST_F(ToolLaunch, TheDocumentConverterGivesBackThePathOnlyWhenItFinished) {
    const QString document = m_temp.filePath(u"format/12.hwp"_s);
    EXPECT_TRUE(m_launcher.ExecuteRedAvUzuzi(document).isEmpty());  // not installed
    m_kit.prompter.messages.clear();
    Install(ToolPrograms::DocumentConverter, kDocumentConverterChannel);
    EXPECT_EQ(m_launcher.ExecuteRedAvUzuzi(document), document);
    EXPECT_EQ(ToolJob(), document.toUtf8());
    // Two checks are recorded: the launch with no program installed still checked for an update
    // first.
    EXPECT_EQ(m_host.calls, QStringList(2, u"update studybook/common/ProgramTool"_s));
    EXPECT_TRUE(m_kit.prompter.messages.isEmpty());
}

// ---- The installed stand-ins speak the protocol ----------------------------

namespace {

// Runs the real editor and converter test programs, so their saved files can be checked.
class StandinTools : public ToolLaunch {
protected:
    StandinTools() {
        // The program writes into the session's own data tree. Its config points at a file that is
        // never created.
        m_env.set("NUMIRA_DATA_ROOT", m_kit.settings.dataFolder.toUtf8());
        m_env.set("NUMIRA_CONFIG", m_temp.filePath(u"no-settings.conf"_s).toUtf8());
    }

    // The files a saved exam leaves in its folder, by name.
    static QStringList Files(const QString& folder) {
        // Files are sorted by name, so comparing lists does not depend on directory order.
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    // Whether the package opens with the password (on a copy, which the
    // unpacking removes).
    bool Opens(const QString& package, const QString& password, const QString& entry) const {
        // Each package is unpacked in its own folder, cleared first, so entries left by an earlier
        // check cannot make the entry appear to exist.
        const QString work = m_temp.filePath(u"unpacked/"_s + QFileInfo(package).fileName());
        QDir(work).removeRecursively();
        const QString copy = work + u"/p.zip"_s;
        // True only if every step succeeds and the named entry exists after unpacking.
        return ForceFolder(work) && QFile::copy(package, copy) && UnzipPackage(copy, password, true) &&
               QFileInfo::exists(work + u'/' + entry);
    }
};

bool IsPng(const QString& path) {
    // Compares the first 8 bytes with the PNG signature.
    return ReadBytes(path).startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
}

} // namespace

// Types "Y,D,N" end up in the description as obj Y, sbj D, des N. Pictures are made only for the
// types that are not N, and two packages are saved.
TEST_F(StandinTools, TheEditorSavesTheExamsFilesIntoItsFolderAndAnswers) {
    Install(ToolPrograms::ExamEditor, kExamToolChannel, QStringLiteral(NUMIRA_STANDIN_EDITOR));
    m_env.set("NUMIRA_EDITOR_SCRIPT", "save");
    m_env.set("NUMIRA_EDITOR_TYPES", "Y,D,N");  // subjective becomes the base
    const TExamInfo exam = LocalExam(17);
    const QString folder = m_kit.layout.GetLocalContentFolder(17, u"exam"_s, u"local_exam"_s);

    EXPECT_EQ(m_launcher.ExecuteVediRuvar(&exam), kExamSavedAnswer);

    QStringList expected = {u"17-exam.zip"_s, u"17-print.zip"_s, u"17.dat"_s};
    // Only obj and sbj get pictures, because des is N. Each gets a card, a zoom and four web
    // pictures.
    for (const QLatin1StringView kind : {"obj"_L1, "sbj"_L1}) {
        expected << u"17-examcard-%1.png"_s.arg(kind) << u"17-examzoom-%1.png"_s.arg(kind);
        for (const QLatin1StringView part : {"answer"_L1, "exam"_L1, "explain"_L1, "objective"_L1}) {
            expected << u"17-web-%1-%2.png"_s.arg(kind, part);
        }
    }
    QStringList pictures;
    for (const QString& name : Files(folder)) {
        // .hwp and .txt files are left out; what remains are the pictures, the packages and the
        // description.
        if (!name.endsWith(u".hwp"_s) && !name.endsWith(u".txt"_s)) {
            pictures << name;
        }
    }
    // Sorted to match Files, which lists by name.
    expected.sort();
    EXPECT_EQ(pictures, expected);
    EXPECT_TRUE(IsPng(folder + u"/17-examcard-sbj.png"_s));
    const QJsonObject description =
        QJsonDocument::fromJson(ReadFirstLine(folder + u"/17.dat"_s).toUtf8()).object();
    EXPECT_EQ(description.value(u"obj_option"_s).toString(), u"Y"_s);
    EXPECT_EQ(description.value(u"sbj_option"_s).toString(), u"D"_s);
    EXPECT_EQ(description.value(u"des_option"_s).toString(), u"N"_s);
    EXPECT_EQ(description.value(u"stage_id"_s).toString(), u"m3"_s);
    // The exam package opens with the non-print password and holds sbj-exam.hwp. The print package
    // at 676 uses the print password.
    EXPECT_TRUE(Opens(folder + u"/17-exam.zip"_s, GetPackagePassword(m_kit.settings, u"exam"_s, false),
                      u"sbj-exam.hwp"_s));
    // A wrong password does not open the package.
    EXPECT_FALSE(Opens(folder + u"/17-exam.zip"_s, u"wrong"_s, u"sbj-exam.hwp"_s));
    EXPECT_TRUE(Opens(folder + u"/17-print.zip"_s, GetPackagePassword(m_kit.settings, u"exam"_s, true),
                      u"obj-print.txt"_s));

    // Closing without saving answers nothing and changes nothing.
    const QByteArray before = ReadBytes(folder + u"/17.dat"_s);
    // The cancel script closes the editor without saving.
    m_env.set("NUMIRA_EDITOR_SCRIPT", "cancel");
    m_env.set("NUMIRA_EDITOR_TYPES", "N,N,D");
    // Cancelling returns no answer, and the description stays byte for byte the same.
    EXPECT_TRUE(m_launcher.ExecuteVediRuvar(&exam).isEmpty());
    EXPECT_EQ(ReadBytes(folder + u"/17.dat"_s), before);
    EXPECT_TRUE(m_kit.prompter.messages.isEmpty()) << m_kit.prompter.messages.join(u'|').toStdString();
}

// Local exam folder 4 already exists, so the new exam becomes number 5. The launch returns at
// once, so the test waits for 5.dat to appear.
TEST_F(StandinTools, ANewExamBecomesTheNextLocalExam) {
    Install(ToolPrograms::ExamEditor, kExamToolChannel, QStringLiteral(NUMIRA_STANDIN_EDITOR));
    m_env.set("NUMIRA_EDITOR_SCRIPT", "save");
    ASSERT_TRUE(ForceFolder(m_kit.layout.GetLocalContentFolder(4, u"exam"_s, u"local_exam"_s)));
    EXPECT_TRUE(m_launcher.ExecuteVediRuvar(nullptr).isEmpty());
    const QString created = m_kit.layout.GetLocalContentFolder(5, u"exam"_s, u"local_exam"_s) + u"/5.dat"_s;
    // Allows up to 20 s for the editor to start and save.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(created); }, 20000));
    EXPECT_TRUE(QFileInfo::exists(m_kit.layout.GetLocalContentFolder(5, u"exam"_s, u"local_exam"_s) +
                                  u"/5-examcard-obj.png"_s));
}

// A concept as the concept screen hands it over: a local one the editor
// saved before, or a server one whose package brought its description.
TEST_F(StandinTools, TheConceptEditorSavesAConceptUnderItsNewNameWithEveryPage) {
    Install(ToolPrograms::ConceptEditor, kConceptToolChannel, QStringLiteral(NUMIRA_STANDIN_EDITOR));
    m_env.set("NUMIRA_EDITOR_SCRIPT", "save");
    // The editor saves under this name, which replaces concept_name.
    m_env.set("NUMIRA_EDITOR_NAME", u"고친 개념"_s.toUtf8());
    const struct {
        const char* what;
        qint32 key;
        bool local;
        QJsonObject before;  // its description before
    } cases[] = {
        {"local concept", 950002, true,
         {{"concept_key", 950002}, {"concept_name", u"소인수분해와 약수"_s}, {"make_user_key", 12},
          {"create_datetime", "2024-05-01 09:31:00"}, {"block_order", 2}, {"image_cnt", 2},
          {"base_lecture", 0}, {"detail_lecture", 0}, {"summary_lecture", 0}, {"cl_key", 0}}},
        {"server concept", 7105, false,
         {{"concept_key", 7105}, {"concept_name", u"최대공약수 개념"_s}, {"make_user_key", 7},
          {"create_datetime", "2023-11-20 14:00:00"}, {"block_order", 5}, {"image_cnt", 1},
          {"base_lecture", 3120}, {"detail_lecture", 0}, {"summary_lecture", 3121}, {"cl_key", 1014},
          {"concept_local", "concept"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Local concepts live under local_concept, server ones under concept.
        const QString folder =
            m_kit.layout.GetLocalContentFolder(c.key, u"concept"_s, c.local ? u"local_concept"_s : u"concept"_s);
        const QString key = QString::number(c.key);
        // Written as compact JSON followed by CRLF, so the description is the first line of the
        // file.
        ASSERT_TRUE(WriteBytes(folder + u'/' + key + u".dat"_s,
                               QJsonDocument(c.before).toJson(QJsonDocument::Compact) + "\r\n"));
        // An old non-PNG picture that the save must overwrite with a real PNG.
        ASSERT_TRUE(WriteBytes(folder + u'/' + key + u"-zoom-concept.png"_s, "old picture"));
        TConceptInfo concept_;
        concept_.concept_key = c.key;
        concept_.concept_name = c.before.value("concept_name").toString();
        concept_.is_local = c.local;

        EXPECT_EQ(m_launcher.ExecuteDadedozOzezo(&concept_), kConceptSavedAnswer);

        // The description keeps what it said, with the new name.
        QJsonObject expected = c.before;
        // Only the name changes; every other member, including keys and counts, stays as it was.
        expected.insert("concept_name", u"고친 개념"_s);
        EXPECT_EQ(QJsonDocument::fromJson(ReadFirstLine(folder + u'/' + key + u".dat"_s).toUtf8()).object(),
                  expected);
        // Every page's pictures, drawn anew, and the package the upload takes.
        const int pages = c.before.value("image_cnt").toInt();
        // Page 1 has no suffix, and later pages add their number. For image_cnt 2 that gives
        // 950002-zoom-concept.png and 950002-zoom-concept2.png, plus the print versions.
        for (int page = 1; page <= pages; ++page) {
            const QString suffix = page == 1 ? QString() : QString::number(page);
            for (const QString& kind : {u"zoom"_s, u"print"_s}) {
                const QString picture = u"%1/%2-%3-concept%4.png"_s.arg(folder, key, kind, suffix);
                EXPECT_TRUE(IsPng(picture)) << picture.toStdString();
            }
        }
        // The first arg fills %1 and %2, and the second fills %3 with pages + 1, which must not
        // exist.
        EXPECT_FALSE(QFileInfo::exists(u"%1/%2-zoom-concept%3.png"_s.arg(folder, key).arg(pages + 1)));
        // The concept package opens with the concept password and holds concept.hwp.
        EXPECT_TRUE(Opens(folder + u'/' + key + u"-concept.zip"_s,
                          GetPackagePassword(m_kit.settings, u"concept"_s, false), u"concept.hwp"_s));
    }
    EXPECT_TRUE(m_kit.prompter.messages.isEmpty()) << m_kit.prompter.messages.join(u'|').toStdString();
}

// Numbers 4 (a folder) and 9 (a description deeper down) are in use, so the new concept becomes
// 10, one past the highest.
TEST_F(StandinTools, ANewConceptBecomesTheNextLocalConcept) {
    Install(ToolPrograms::ConceptEditor, kConceptToolChannel, QStringLiteral(NUMIRA_STANDIN_EDITOR));
    m_env.set("NUMIRA_EDITOR_SCRIPT", "save");
    m_env.set("NUMIRA_EDITOR_NAME", u"새로 만든 개념"_s.toUtf8());
    // Numbers in use: a concept folder, and a description further down.
    ASSERT_TRUE(ForceFolder(m_kit.layout.GetLocalContentFolder(4, u"concept"_s, u"local_concept"_s)));
    // A description in a nested folder still counts as a used number.
    ASSERT_TRUE(WriteBytes(m_kit.layout.GetUserFolder() + u"/local_concept/old/ck-9/9.dat"_s,
                           R"({"concept_key":9,"concept_name":"옛 개념"})"));

    // The screen does not wait for a new concept: the description shows when
    // the editor is done.
    EXPECT_TRUE(m_launcher.ExecuteDadedozOzezo(nullptr).isEmpty());
    const QString folder = m_kit.layout.GetLocalContentFolder(10, u"concept"_s, u"local_concept"_s);
    QJsonObject description;
    // Polls until the first line parses to a non-empty object. A missing or unparsable file gives
    // an empty object, so the check keeps waiting.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            description = QJsonDocument::fromJson(ReadFirstLine(folder + u"/10.dat"_s).toUtf8()).object();
            return !description.isEmpty();
        },
        20000));
    // The new concept gets the next key, the given name, the session user as maker, one page and
    // cl_key 0.
    EXPECT_EQ(description.value("concept_key").toInt(), 10);
    EXPECT_EQ(description.value("concept_name").toString(), u"새로 만든 개념"_s);
    EXPECT_EQ(description.value("make_user_key").toInt(), m_kit.user.user_key);
    EXPECT_EQ(description.value("image_cnt").toInt(), 1);
    EXPECT_EQ(description.value("cl_key").toInt(), 0);
    // The creation time must parse in this exact format.
    EXPECT_TRUE(QDateTime::fromString(description.value("create_datetime").toString(), u"yyyy-MM-dd hh:mm:ss"_s)
                    .isValid());
    // Only the presence of these members is checked, not their values.
    for (const char* lecture : {"base_lecture", "detail_lecture", "summary_lecture", "block_order"}) {
        EXPECT_TRUE(description.contains(QLatin1String(lecture))) << lecture;
    }
    EXPECT_TRUE(IsPng(folder + u"/10-zoom-concept.png"_s));
    EXPECT_TRUE(IsPng(folder + u"/10-print-concept.png"_s));
    EXPECT_TRUE(QFileInfo::exists(folder + u"/10-concept.zip"_s));
}

// Document conversion leaves a PNG next to the document. The school converter leaves a .ryh file
// under the school key and reports its height, first through the channel and then through the
// height file.
TEST_F(StandinTools, TheConvertersLeaveWhatTheirCallersReadBack) {
    Install(ToolPrograms::DocumentConverter, kDocumentConverterChannel, QStringLiteral(NUMIRA_STANDIN_CONVERTER));
    const QString document = m_temp.filePath(u"format/12.hwp"_s);
    EXPECT_EQ(m_launcher.ExecuteRedAvUzuzi(document), document);
    EXPECT_TRUE(IsPng(m_temp.filePath(u"format/12.png"_s)));

    Install(ToolPrograms::VxConverter, kExamToolChannel, QStringLiteral(NUMIRA_STANDIN_CONVERTER));
    TSyncItem item;
    item.exam = std::make_unique<TExamInfo>(SampleExam());
    item.school_key = 9001;
    m_env.set("NUMIRA_CONVERTER_HEIGHT", "312");
    EXPECT_EQ(m_launcher.ExecuteChangeVxExam(item), u"312"_s);
    EXPECT_TRUE(QFileInfo::exists(m_kit.layout.GetVxExamFolder(9001) + u"/9001.ryh"_s));
    // Makes the program report the height through the file instead of the channel.
    m_env.set("NUMIRA_CONVERTER_HEIGHT_FILE", "1");
    m_env.set("NUMIRA_CONVERTER_HEIGHT", "480");
    EXPECT_EQ(m_launcher.ExecuteChangeVxExam(item), u"480"_s);
    // The height came from the file, and the launcher removed the file afterwards.
    EXPECT_FALSE(QFileInfo::exists(DataFile(u"explain_height.dat"_s)));
}

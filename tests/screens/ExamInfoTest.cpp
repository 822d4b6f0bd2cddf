/*
 * Tests the exam-information rules as plain functions (answer parsing and formatting, the answer
 * editor address, browser arguments and lookup), then the exam-detail dialog against a scripted
 * server. The fixture fills a TExamInfo with a multiple-choice exam that also has a subjective
 * type, opens the dialog on it, and records played lectures through a shell that fails the test on
 * any other operation. Replies are set per endpoint name with Reply, and Sent collects the bodies
 * posted to an endpoint, so the tests compare exact requests. Each dialog test changes widgets
 * found by object name, then checks the request, the exam record and the prompter's messages.
 */
#include "ScriptedServer.h"
#include "SessionKit.h"
#include "platform/CodePage.h"
#include "screens/exams/ExamInfoRules.h"
#include "screens/exams/FormExamInfo.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

// ---- the rules ---------------------------------------------------------------------------

TEST(ExamInfoRules, SubjectiveAnswersShowOneLinePerAnswerInAllThreeForms) {
    // In the backquoted list form each entry gives h, a space, v, then t, with the space dropped
    // when h is empty; in the sub-exam form each answer or answerList entry is a line, except
    // s-draw answers.
    struct Case {
        const char* name;
        QString answer;
        QStringList lines;
    } cases[] = {
        {"list form, h v t",
         uR"({`list`:[{`h`:`(1)`,`v`:`12`,`t`:`cm`},{`h`:`(2)`,`v`:`5`,`t`:``}]})"_s,
         {u"(1) 12cm"_s, u"(2) 5"_s}},
        {"list form, empty h: no space", uR"({`list`:[{`h`:``,`v`:`x=3`,`t`:`개`}]})"_s, {u"x=3개"_s}},
        {"list form, numbers", uR"({`list`:[{`h`:`가`,`v`:7,`t`:``}]})"_s, {u"가 7"_s}},
        {"sub-exam form",
         uR"({"subNoBase":1,"subExamList":[{"answerInputList":[{"answerType":"s-sbj","answerList":["3","-3"]},
            {"answerType":"s-obj","answer":"2"},{"answerType":"s-draw","answer":"x"}]},
            {"answerInputList":[{"answerType":"s-form","answerList":["a+b"]},{"answerType":"s-mat","answer":"ㄱ-ㄴ"}]}]})"_s,
         {u"3"_s, u"-3"_s, u"2"_s, u"a+b"_s, u"ㄱ-ㄴ"_s}},
        {"plain text", u"x = 2"_s, {u"x = 2"_s}},
        {"subNoBase not right after a brace is plain", uR"(답: "subNoBase")"_s, {uR"(답: "subNoBase")"_s}},
        {"unreadable list form stays visible", u"`list` 깨진 값"_s, {u"`list` 깨진 값"_s}},
        {"dash", u"-"_s, {}},
        {"empty", QString(), {}},
    };
    for (const Case& c : cases) {
        // c.name tells which case failed, since one test runs them all.
        EXPECT_EQ(SbjAnswerLines(c.answer), c.lines) << c.name;
    }
}

TEST(ExamInfoRules, ObjectiveAnswersAreChoiceNumbersJoinedWithCommas) {
    // Choices come back sorted: "3,1" gives 1 and 3.
    EXPECT_EQ(ObjAnswerChoices(u"3,1"_s), (QList<int>{1, 3}));
    EXPECT_EQ(ObjAnswerChoices(u"-"_s), QList<int>());
    // 0, 6 and "x" are dropped and the repeated 2 counts once.
    EXPECT_EQ(ObjAnswerChoices(u"0,6,2,x,2"_s), QList<int>{2});
    // Text is built in ascending order whatever the input order.
    EXPECT_EQ(ObjAnswerText({4, 2}), u"2,4"_s);
    EXPECT_EQ(ObjAnswerText({}), QString());
}

TEST(ExamInfoRules, TheBrowserGetsAThrowawayProfileAndThePageOfTheExam) {
    // The exam key and stage become query parameters of the answer-saving page under the server
    // address.
    const QString url = SbjAnswerEditorUrl(u"https://h:1"_s, 1204005, u"mid"_s);
    EXPECT_EQ(url, u"https://h:1/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/"
                   "sbjAnswerSavingEditor.page?pExamKey=1204005&pStageId=mid"_s);
    // The stage is percent-encoded, so "&" and "=" cannot start new parameters.
    EXPECT_TRUE(SbjAnswerEditorUrl(u"https://h:1"_s, 1, u"a&b=c"_s).endsWith(u"pStageId=a%26b%3Dc"_s));
    // A chromium path gets its own profile folder first; a firefox-esr path gets -no-remote and
    // -profile; any other program gets only the address, and the address is always last.
    EXPECT_EQ(BrowserArguments(u"/usr/bin/chromium"_s, u"/tmp/p"_s, url).first(),
              u"--user-data-dir=/tmp/p"_s);
    EXPECT_EQ(BrowserArguments(u"/usr/bin/firefox-esr"_s, u"/tmp/p"_s, url).mid(0, 3),
              (QStringList{u"-no-remote"_s, u"-profile"_s, u"/tmp/p"_s}));
    EXPECT_EQ(BrowserArguments(u"/opt/other"_s, u"/tmp/p"_s, url), QStringList{url});
    EXPECT_EQ(BrowserArguments(u"/usr/bin/chromium"_s, u"/tmp/p"_s, url).last(), url);
    // Entries are tried in order; an empty string when none is found.
    EXPECT_EQ(FindBrowser({u"no-such-browser-here"_s, u"/no/such/path"_s}), QString());
    // A bare name is resolved through PATH, to the same path QStandardPaths finds.
    EXPECT_EQ(FindBrowser({u"no-such-browser-here"_s, u"sh"_s}), QStandardPaths::findExecutable(u"sh"_s));
}

// ---- the dialog --------------------------------------------------------------------------

namespace {

// Two parts, one linked exam and two lectures; lecture 301 lasts 61 seconds, which the dialog
// shows as "01분 01초".
constexpr char kConnectReply[] = R"({"code":"OK","value":{
  "partArray":[{"part_id":"F2"},{"part_id":"F10"}],
  "linkExamArray":[{"cl_path":"중학교 1학년 - 수와 연산","linkexam_code":"LX-0001","difficulty":"d2","pat_name":"소인수분해 기본"}],
  "lectureArray":[
    {"lecture_key":301,"lecture_code":"L-301","lecture_type":"e-ryx","lecture_name":"기본 풀이","play_seconds":61,
     "status":"active","lecture_level":"lecdef","content_key":1204777,"content_type":"exam","block_order":11,
     "update_datetime":"2026-11-02 10:00:00"},
    {"lecture_key":302,"lecture_code":"L-302","lecture_type":"e-mp4","lecture_name":"자세한 풀이","play_seconds":40,
     "status":"request","lecture_level":"lecdet","content_key":1204777,"content_type":"exam","block_order":12,
     "update_datetime":"2026-11-03 11:00:00"}]}})";

// The main window's part: records the lectures played.
class TPlayShell : public TShellBase {
public:
    // A null lecture is recorded as 0 so that it still shows up in played.
    bool ExecuteLecturePlay(const TLectureInfo* lecture) override {
        played << (lecture ? lecture->lecture_key : 0);
        return true;
    }
    QList<qint32> played;

protected:
    // Any shell operation the dialog should not need fails the test with its name.
    void Unavailable(const char* operation) override { ADD_FAILURE() << operation; }
};

class ExamInfoDialog : public ::testing::Test {
protected:
    // The server's handler calls Answer, so a reply can change between requests through Reply.
    ExamInfoDialog()
        : server([this](const TScriptedServer::Request& request) { return Answer(request); }),
          kit(TestSettings(temp.path(), server.url())) {
        icons.Load(QStringLiteral(NUMIRA_TEST_SHARE_DIR "/quillfen/numira"));
        exam.exam_key = 1204777;
        exam.exam_name = u"일차방정식의 풀이"_s;
        exam.difficulty = u"d2"_s;
        exam.obj_option = u"D"_s;
        exam.sbj_option = u"Y"_s;
        exam.des_option = u"N"_s;
        exam.obj_answer = u"1,3"_s;
        exam.sbj_answer = u"x = 2"_s;
        exam.activity_id = u"ihe"_s;
        exam.content_id = u"yonsan"_s;
        exam.exam_level = u"-"_s;
        exam.stage_id = u"mid"_s;
        exam.twins_key = 88;
        exam.exam_local = u"exam"_s;
        // Every dialog asks for connect info on load, so this reply is present before any test
        // opens one.
        Reply("getExamConnectInfo.json", kConnectReply);
    }

    // The reply to the address ending in name from now on.
    void Reply(const std::string& name, const QByteArray& body) {
        // The mutex guards replies, which the test writes and the server's handler reads.
        std::lock_guard lock(mutex);
        replies[name] = body;
    }
    QByteArray Answer(const TScriptedServer::Request& request) {
        std::lock_guard lock(mutex);
        const std::string path = request.path.toStdString();
        // The name is the path after its last '/', so one reply serves that endpoint under any
        // folder.
        const std::string name = path.substr(path.rfind('/') + 1);
        const auto found = replies.find(name);
        // An endpoint without a reply gets a FAIL without a value.
        return TScriptedServer::Response(200, "OK",
                                         found == replies.end() ? R"({"code":"FAIL"})" : found->second);
    }
    // The bodies sent to the address ending in name.
    QList<QByteArray> Sent(const QByteArray& name) const {
        QList<QByteArray> bodies;
        for (const auto& request : server.requests()) {
            if (request.path.endsWith(name)) {
                bodies << request.body;
            }
        }
        return bodies;
    }

    std::unique_ptr<TFormExamInfo> Open() {
        // LoadForm fills the dialog from exam; the tests check whether saving changes that record.
        auto dialog = std::make_unique<TFormExamInfo>(kit.session, shell, icons);
        dialog->LoadForm(exam);
        dialog->show();
        return dialog;
    }
    // A missing child fails the test but still returns nullptr; the caller then dereferences it.
    template <typename T = QWidget> static T* Child(const QWidget& parent, const QString& name) {
        T* child = parent.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    static QToolButton* PanelButton(const QWidget& dialog, const char* panel, const QString& value) {
        // A panel's buttons are named "btn" plus the value they stand for.
        return Child<QToolButton>(*Child<QGroupBox>(dialog, QString::fromLatin1(panel)), u"btn"_s + value);
    }
    // Each button gives "caption=value", for example "도형=dohyung".
    static QStringList Captions(const QWidget& dialog, const char* panel) {
        QStringList captions;
        for (const QToolButton* button :
             Child<QGroupBox>(dialog, QString::fromLatin1(panel))->findChildren<QToolButton*>()) {
            captions << button->text() + u'=' + button->toolTip();
        }
        return captions;
    }
    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    // Declaration order matters: the constructor builds server and kit from temp, mutex and
    // replies, which must exist first.
    QTemporaryDir temp;
    std::mutex mutex;
    std::map<std::string, QByteArray> replies;
    TScriptedServer server;
    TSessionKit kit;
    TIconLists icons;
    TPlayShell shell;
    TExamInfo exam;
};

} // namespace

TEST_F(ExamInfoDialog, ShowsTheExamItsTagsLinkExamsAndLectures) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), u"문제 상세 정보 - 1204777"_s);
    EXPECT_EQ(dialog->titleBar()->titleLabel()->text(), dialog->windowTitle());
    EXPECT_EQ(Child<QLineEdit>(*dialog, u"editExamName"_s)->text(), exam.exam_name);
    EXPECT_TRUE(Child(*dialog, u"btnTwinsRelease"_s)->isVisible());
    EXPECT_TRUE(Child(*dialog, u"panelObjAnswer"_s)->isVisible());
    EXPECT_FALSE(Child(*dialog, u"panelSbjAnswer"_s)->isVisible());
    // The answer "1,3" selects choices 1 and 3 and leaves 2 off.
    EXPECT_TRUE(Child<QToolButton>(*dialog, u"imageChoice1"_s)->property("selected").toBool());
    EXPECT_FALSE(Child<QToolButton>(*dialog, u"imageChoice2"_s)->property("selected").toBool());
    EXPECT_TRUE(Child<QToolButton>(*dialog, u"imageChoice3"_s)->property("selected").toBool());
    EXPECT_TRUE(Child<QToolButton>(*dialog, u"imageDifficulty2"_s)->property("selected").toBool());
    EXPECT_TRUE(PanelButton(*dialog, "panelActivity", u"ihe"_s)->isChecked());
    // Both parts from the connect reply are pressed; F1 is offered but not pressed.
    EXPECT_TRUE(PanelButton(*dialog, "panelPart", u"F2"_s)->isChecked());
    EXPECT_TRUE(PanelButton(*dialog, "panelPart", u"F10"_s)->isChecked());
    EXPECT_FALSE(PanelButton(*dialog, "panelPart", u"F1"_s)->isChecked());
    EXPECT_EQ(dialog->linkExamLineCount(), 1);
    ASSERT_EQ(dialog->lectureLineCount(), 2);
    EXPECT_EQ(Child<QLabel>(*dialog, u"labelPlayTime"_s)->text(), u"01분 01초"_s);

    // The subjective type shows its panel with the answer.
    Click(Child(*dialog, u"imageSbj"_s));
    EXPECT_TRUE(Child(*dialog, u"panelSbjAnswer"_s)->isVisible());
    EXPECT_TRUE(Child(*dialog, u"btnFormulaEditor"_s)->isVisible());
    EXPECT_EQ(Child<QPlainTextEdit>(*dialog, u"memoAnswer"_s)->toPlainText(), u"x = 2"_s);
    EXPECT_TRUE(kit.prompter.messages.isEmpty()) << kit.prompter.messages.join('|').toStdString();
}

TEST_F(ExamInfoDialog, ContentAreasFollowTheStage) {
    // The same value can have a different caption by stage: hwaglyul is "자료와 가능성" for elem and
    // "확률과 통계" otherwise.
    const QStringList elementary = {u"수와 연산=yonsan"_s, u"자료와 가능성=hwaglyul"_s, u"도형=dohyung"_s,
                                    u"규칙성=gyuchig"_s, u"측정=cheugjeong"_s};
    const QStringList other = {u"수와 연산=yonsan"_s, u"확률과 통계=hwaglyul"_s, u"기하=giha"_s,
                               u"문자와 식=munja"_s, u"함수=hamsu"_s};
    for (const auto& [stage, captions] :
         {std::pair{u"elem"_s, elementary}, std::pair{u"mid"_s, other}, std::pair{u"high"_s, other}}) {
        exam.stage_id = stage;
        exam.content_id = u"hwaglyul"_s;
        auto dialog = Open();
        EXPECT_EQ(Captions(*dialog, "panelContent"), captions) << stage.toStdString();
        // The exam's content value stays pressed under either set of captions.
        EXPECT_TRUE(PanelButton(*dialog, "panelContent", u"hwaglyul"_s)->isChecked()) << stage.toStdString();
    }
}

TEST_F(ExamInfoDialog, SavingSendsTheDialogStateInTheServersOrderAndUpdatesTheRecord) {
    // Each case clicks save once; the OK reply lets the dialog accept and close.
    Reply("editExam.json", R"({"code":"OK","value":null})");
    struct Case {
        const char* name;
        std::function<void(QWidget&)> change;
        const char* body;
    } cases[] = {
        {"unchanged: choices 1,3 again, no grade as -", [](QWidget&) {},
         R"({"make_user_key":65,"exam_key":1204777,"exam_name":"일차방정식의 풀이","difficulty":"d2",)"
         R"("obj_answer":"1,3","sbj_answer":"x = 2","activity_id":"ihe","content_id":"yonsan","exam_level":"-",)"
         R"("part_list":[{"part_id":"F2"},{"part_id":"F10"}]})"},
        {"changed everywhere",
         [](QWidget& dialog) {
             Child<QLineEdit>(dialog, u"editExamName"_s)->setText(u"연립방정식 \"활용\""_s);
             Click(Child(dialog, u"imageDifficulty4"_s));
             Click(Child(dialog, u"imageChoice1"_s));
             Click(Child(dialog, u"imageChoice5"_s));
             Click(PanelButton(dialog, "panelActivity", u"munje"_s));
             // Clicking the pressed content button releases it, so the body carries "-".
             Click(PanelButton(dialog, "panelContent", u"yonsan"_s)); // let go: none pressed
             Click(PanelButton(dialog, "panelQuality", u"Q3"_s));
             // F2 is released and F14 and F1 pressed; the parts go out sorted as text: F1, F10,
             // F14.
             Click(PanelButton(dialog, "panelPart", u"F2"_s));
             Click(PanelButton(dialog, "panelPart", u"F14"_s));
             Click(PanelButton(dialog, "panelPart", u"F1"_s));
         },
         R"({"make_user_key":65,"exam_key":1204777,"exam_name":"연립방정식 \"활용\"","difficulty":"d4",)"
         R"("obj_answer":"3,5","sbj_answer":"x = 2","activity_id":"munje","content_id":"-","exam_level":"Q3",)"
         R"("part_list":[{"part_id":"F1"},{"part_id":"F10"},{"part_id":"F14"}]})"},
    };
    for (const Case& c : cases) {
        const TExamInfo before = exam;
        auto dialog = Open();
        c.change(*dialog);
        const qsizetype sentBefore = Sent("editExam.json").size();
        Click(Child(*dialog, u"btnEditExam"_s));
        const QList<QByteArray> sent = Sent("editExam.json");
        ASSERT_EQ(sent.size(), sentBefore + 1) << c.name;
        // The body is compared byte for byte after conversion to code page 949, field order
        // included.
        EXPECT_EQ(sent.last(), ToCodePage949(QString::fromUtf8(c.body))) << c.name;
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.name;
        EXPECT_FALSE(dialog->isVisible()) << c.name;
        const TExamInfoEdit edit = dialog->CurrentEdit();
        EXPECT_EQ(exam.exam_name, edit.exam_name) << c.name;
        EXPECT_EQ(exam.difficulty, edit.difficulty) << c.name;
        EXPECT_EQ(exam.obj_answer, edit.obj_answer) << c.name;
        // An empty content or level in the edit is stored in the record as "-".
        EXPECT_EQ(exam.content_id, edit.content_id.isEmpty() ? u"-"_s : edit.content_id) << c.name;
        EXPECT_EQ(exam.exam_level, edit.exam_level.isEmpty() ? u"-"_s : edit.exam_level) << c.name;
        // Restores the record, so the next case starts from the same exam.
        exam = before;
    }
    EXPECT_TRUE(kit.prompter.messages.isEmpty()) << kit.prompter.messages.join('|').toStdString();
}

TEST_F(ExamInfoDialog, AnAnswerPanelThatWasNeverShownIsSavedAsItWas) {
    // A descriptive exam: neither answer panel is set up, and both answers
    // go back unchanged instead of being wiped.
    exam.obj_option = u"Y"_s;
    exam.des_option = u"D"_s;
    exam.obj_answer = u"2,4"_s;
    exam.sbj_answer = uR"({`list`:[{`h`:``,`v`:`3`,`t`:``}]})"_s;
    auto dialog = Open();
    EXPECT_TRUE(Child(*dialog, u"labelNoAnswerPanel"_s)->isVisible());
    const TExamInfoEdit edit = dialog->CurrentEdit();
    // Both answers go back unchanged instead of being wiped.
    EXPECT_EQ(edit.obj_answer, u"2,4"_s);
    EXPECT_EQ(edit.sbj_answer, exam.sbj_answer);
}

TEST_F(ExamInfoDialog, AValueNoButtonStandsForIsKeptUntilTheUserChoosesInItsPanel) {
    // Older exams carry level codes the grade buttons do not have.
    exam.exam_level = u"mm"_s;
    auto dialog = Open();
    // The unknown "mm" is kept while no grade button has been touched.
    EXPECT_EQ(dialog->CurrentEdit().exam_level, u"mm"_s);
    QToolButton* grade = PanelButton(*dialog, "panelQuality", u"Q3"_s);
    Click(grade);
    EXPECT_EQ(dialog->CurrentEdit().exam_level, u"Q3"_s);
    // A second click releases the grade, leaving an empty level.
    Click(grade);
    EXPECT_EQ(dialog->CurrentEdit().exam_level, QString());
    // An empty level goes into the request body as "-".
    EXPECT_TRUE(EditExamBody(1, 2, dialog->CurrentEdit()).ToText().contains(uR"("exam_level":"-")"_s));
}

TEST_F(ExamInfoDialog, AFailedSaveKeepsTheDialogOpenAndTheRecordAsItWas) {
    struct Case {
        const char* reply;
        QString shown;
    } cases[] = {
        {R"({"code":"FAIL","value":{"fail_msg":"이미 삭제된 문항입니다."}})", u"이미 삭제된 문항입니다."_s},
        {R"({"code":"FAIL","value":{"fail_msg":null}})", u"문항정보 수정중 error 발생"_s},
        {R"({"code":"FAIL"})", u"문항정보 수정중 error 발생"_s},
    };
    for (const Case& c : cases) {
        Reply("editExam.json", c.reply);
        kit.prompter.messages.clear();
        auto dialog = Open();
        Child<QLineEdit>(*dialog, u"editExamName"_s)->setText(u"저장되지 않을 이름"_s);
        Click(Child(*dialog, u"imageChoice5"_s));
        Click(Child(*dialog, u"btnEditExam"_s));
        EXPECT_EQ(kit.prompter.messages, QStringList{c.shown}) << c.reply;
        // The dialog stays open and the record keeps its old name and answer.
        EXPECT_TRUE(dialog->isVisible()) << c.reply;
        EXPECT_EQ(exam.exam_name, u"일차방정식의 풀이"_s) << c.reply;
        EXPECT_EQ(exam.obj_answer, u"1,3"_s) << c.reply;
    }
}

TEST_F(ExamInfoDialog, TwinReleaseHidesTheButtonOnlyWhenTheServerAgrees) {
    for (const bool agrees : {false, true}) {
        // The dialog's release button sends the exam key and twin group key to this endpoint.
        Reply("delTwinsExam.json",
              agrees ? R"({"code":"OK"})" : R"({"code":"FAIL","value":{"fail_msg":"x"}})");
        kit.prompter.messages.clear();
        auto dialog = Open();
        Click(Child(*dialog, u"btnTwinsRelease"_s));
        EXPECT_EQ(Sent("delTwinsExam.json").last(), "pExamKey=1204777&pTwinsKey=88");
        EXPECT_EQ(Child(*dialog, u"btnTwinsRelease"_s)->isVisible(), !agrees);
        // Only the server's consent clears the record's twin key and hides the button.
        EXPECT_EQ(exam.twins_key, agrees ? 0 : 88);
        EXPECT_EQ(kit.prompter.messages, agrees ? QStringList() : QStringList{u"쌍둥이설정 해제 실패!"_s});
    }
    // Without a twin group there is nothing to release.
    auto dialog = Open();
    EXPECT_FALSE(Child(*dialog, u"btnTwinsRelease"_s)->isVisible());
}

TEST_F(ExamInfoDialog, LectureLinesPlayThroughTheShellAndUnlinkOnlyWhenTheServerAgrees) {
    auto dialog = Open();
    const auto lines = [&] {
        return Child<QGroupBox>(*dialog, u"groupLecture"_s)->findChildren<QFrame*>(u"lectureLine"_s);
    };
    ASSERT_EQ(lines().size(), 2);
    // The type icon and the level icon of a line both play that line's lecture.
    Click(lines()[1]->findChild<QToolButton*>(u"imageLectureType"_s));
    Click(lines()[0]->findChild<QToolButton*>(u"imageLectureLevel"_s));
    EXPECT_EQ(shell.played, (QList<qint32>{302, 301}));

    Reply("delMatchLecture.json", R"({"code":"FAIL","value":{"fail_msg":"연결된 강의가 아닙니다."}})");
    // Unlinking sends the lecture key, the exam key and the lecture's level.
    Click(lines()[0]->findChild<QPushButton*>(u"btnDelLecture"_s));
    EXPECT_EQ(Sent("delMatchLecture.json").last(),
              "pLectureKey=301&pContentKey=1204777&pLectureLevel=lecdef");
    // A refusal keeps the line and shows the server's message.
    EXPECT_EQ(dialog->lectureLineCount(), 2);
    EXPECT_EQ(kit.prompter.messages, QStringList{u"연결된 강의가 아닙니다."_s});

    Reply("delMatchLecture.json", R"({"code":"OK"})");
    Click(lines()[0]->findChild<QPushButton*>(u"btnDelLecture"_s));
    EXPECT_EQ(dialog->lectureLineCount(), 1);
    // The removed line goes away only when deferred deletions run, so they are flushed before the
    // frames are counted.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(lines().size(), 1);
    // The line left is the second lecture, and it plays that one.
    Click(lines()[0]->findChild<QToolButton*>(u"imageLectureLevel"_s));
    EXPECT_EQ(shell.played.last(), 302);
}

TEST_F(ExamInfoDialog, TheFormulaEditorWaitsForTheBrowserThenShowsTheNewAnswer) {
    // A stand-in browser that notes its arguments and takes a moment.
    const QString browser = temp.filePath(u"chromium"_s);
    const QString noted = temp.filePath(u"arguments.txt"_s);
    // The script writes each argument on its own line, then sleeps 0.3 seconds so the dialog has
    // to wait.
    ASSERT_TRUE(
        WriteBytes(browser, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + noted.toUtf8() + "'\nsleep 0.3\n"));
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first entry is not found, so the script is the browser used.
    kit.settings.browserPrograms = {u"no-such-browser-here"_s, browser};
    Reply("getExamSbjAnswer.json",
          uR"({"code":"OK","value":{"sbj_answer":"{`list`:[{`h`:`(1)`,`v`:`4`,`t`:``}]}"}})"_s.toUtf8());

    exam.obj_option = u"Y"_s;
    exam.sbj_option = u"D"_s;
    auto dialog = Open();
    ASSERT_TRUE(Child(*dialog, u"btnFormulaEditor"_s)->isVisible());
    // The windows keep working while the browser runs: a timer fires
    // during the wait, with the dialog closed to input meanwhile.
    bool ranDuringWait = false;
    // At 100 ms the browser is still running; the timer firing at all proves events keep running
    // during the wait, and it notes that the dialog is disabled meanwhile.
    QTimer::singleShot(100, dialog.get(), [&] { ranDuringWait = !dialog->isEnabled(); });
    Click(Child(*dialog, u"btnFormulaEditor"_s));
    EXPECT_TRUE(ranDuringWait);
    // The dialog is enabled again once the browser has exited.
    EXPECT_TRUE(dialog->isEnabled());
    const QStringList arguments = QString::fromUtf8(ReadBytes(noted)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(arguments.isEmpty());
    EXPECT_TRUE(arguments.first().startsWith(u"--user-data-dir="_s));
    EXPECT_EQ(arguments.last(), SbjAnswerEditorUrl(kit.settings.serverUrl, 1204777, u"mid"_s));
    // The new answer is fetched once, after the browser has exited.
    EXPECT_EQ(Sent("getExamSbjAnswer.json"), QList<QByteArray>{"pExamKey=1204777"});
    EXPECT_EQ(exam.sbj_answer, u"{`list`:[{`h`:`(1)`,`v`:`4`,`t`:``}]}"_s);
    // The fetched list-form answer is shown as one line per answer, and the record takes it as it
    // came.
    EXPECT_EQ(Child<QPlainTextEdit>(*dialog, u"memoAnswer"_s)->toPlainText(), u"(1) 4"_s);
    EXPECT_EQ(dialog->CurrentEdit().sbj_answer, exam.sbj_answer);

    // No browser at all: a message, and nothing is asked of the server.
    kit.settings.browserPrograms = {u"no-such-browser-here"_s};
    Click(Child(*dialog, u"btnFormulaEditor"_s));
    ASSERT_EQ(kit.prompter.messages.size(), 1);
    EXPECT_TRUE(kit.prompter.messages[0].contains(u"웹 브라우저를 찾지 못했습니다"_s));
    EXPECT_EQ(Sent("getExamSbjAnswer.json").size(), 1);
}

/*
 * Drives the link-exam info dialog against a local scripted HTTP server. The server answers each
 * request from a reply table keyed by the last path segment, and it records every request. Open
 * builds a fresh dialog for the fixture's record. Loading the record makes the dialog ask for
 * connection info, whose reply fills the part buttons, exam sets and study books. Sent reads back
 * the bodies the dialog posted, and Pressed summarises which classification buttons ended up
 * checked.
 */
#include "ScriptedServer.h"
#include "SessionKit.h"
#include "screens/linkexams/FormLinkExamInfo.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The connect-info reply has two part ids, one exam set and two study books. The part ids are
// expected to press btnExamPart3 and btnExamPart12.
const QByteArray kConnectReply = uR"({"code":"OK","value":{
    "examPartArray":[{"part_id":"F3"},{"part_id":"F12"}],
    "examSetArray":[{"examset_key":5,"examset_code":"ES-0005","examset_name":"중1 단원평가"}],
    "matchBookArray":[{"studybook_key":9,"studybook_code":"SB-09","studybook_name":"개념 다지기"},
                      {"studybook_key":10,"studybook_code":"SB-10","studybook_name":"유형 완성"}]}})"_s.toUtf8();

class LinkExamInfoDialog : public ::testing::Test {
protected:
    // Members are built in declaration order. temp, mutex and replies exist before the server
    // whose handler uses them, and temp and server exist before kit, which takes their path and
    // URL.
    LinkExamInfoDialog()
        : server([this](const TScriptedServer::Request& request) { return Answer(request); }),
          kit(TestSettings(temp.path(), server.url())) {
        icons.Load(QStringLiteral(NUMIRA_TEST_SHARE_DIR "/quillfen/numira"));
        linkExam.exam_key = 1204051;
        linkExam.linkexam_key = 10040;
        linkExam.linkexam_name = u"소인수분해 개념 확인"_s;
        linkExam.order_no = 7;
        linkExam.difficulty = u"d3"_s;
        linkExam.obj_option = u"D"_s;
        linkExam.sbj_option = u"Y"_s;
        linkExam.des_option = u"N"_s;
        linkExam.obj_answer = u"2,4"_s;
        linkExam.sbj_answer = u"-"_s;
        linkExam.activity_id = u"chulon"_s;
        linkExam.content_id = u"hwaglyul"_s;
        linkExam.exam_level = u"-"_s;
        linkExam.stage_id = u"elem"_s;
        // Only these two endpoints answer "OK". Any other request gets a FAIL body.
        replies["getHOLinkExamConnectInfo.json"] = kConnectReply;
        replies["editLinkExam.json"] = R"({"code":"OK","value":{}})";
    }

    // Holds the mutex while reading replies. The key is the text after the last '/', and with no
    // '/' rfind gives npos, so npos + 1 = 0 selects the whole path. The HTTP status is 200 even
    // for an unknown endpoint.
    QByteArray Answer(const TScriptedServer::Request& request) {
        std::lock_guard lock(mutex);
        const std::string path = request.path.toStdString();
        const auto found = replies.find(path.substr(path.rfind('/') + 1));
        return TScriptedServer::Response(200, "OK", found == replies.end() ? R"({"code":"FAIL"})" : found->second);
    }
    // Returns the posted bodies whose path ends with name, in the order the server recorded them.
    QList<QByteArray> Sent(const QByteArray& name) const {
        QList<QByteArray> bodies;
        for (const auto& request : server.requests()) {
            if (request.path.endsWith(name)) {
                bodies << request.body;
            }
        }
        return bodies;
    }
    // Each call makes a new dialog from the current linkExam. Reassigning the returned pointer
    // destroys the previous dialog.
    std::unique_ptr<TFormLinkExamInfo> Open() {
        auto dialog = std::make_unique<TFormLinkExamInfo>(kit.session, icons);
        dialog->LoadForm(linkExam);
        dialog->show();
        return dialog;
    }
    template <typename T = QToolButton>
    static T* Child(const QWidget& parent, const QString& name) {
        T* child = parent.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    // The pressed buttons of the dialog's classification panels.
    static QStringList Pressed(const QWidget& dialog) {
        QStringList pressed;
        for (const char* panel : {"panelActivity", "panelContent", "panelQuality", "panelPart"}) {
            for (const QToolButton* button : Child<QGroupBox>(dialog, QString::fromLatin1(panel))->findChildren<QToolButton*>()) {
                // In these panels a button must be checked exactly when it is enabled. Each
                // checked one is listed as "objectName=text".
                EXPECT_EQ(button->isChecked(), button->isEnabled()) << button->objectName().toStdString();
                if (button->isChecked()) {
                    pressed << button->objectName() + u'=' + button->text();
                }
            }
        }
        return pressed;
    }

    QTemporaryDir temp;
    std::mutex mutex;
    std::map<std::string, QByteArray> replies;
    TScriptedServer server;
    TSessionKit kit;
    TIconLists icons;
    TLinkExamInfo linkExam;
};

} // namespace

TEST_F(LinkExamInfoDialog, ShowsTheRecordItsSourcesExamSetsAndStudyBooks) {
    auto dialog = Open();
    // The title ends with the record's exam_key, and the custom title bar repeats it.
    EXPECT_EQ(dialog->windowTitle(), "문제 상세 정보 - 1204051");
    EXPECT_EQ(dialog->titleBar()->titleLabel()->text(), dialog->windowTitle());
    EXPECT_EQ(Child<QLineEdit>(*dialog, u"editExamName"_s)->text(), "소인수분해 개념 확인");
    EXPECT_EQ(Child<QLineEdit>(*dialog, u"editExamOrder"_s)->text(), "7");
    // Loading asks once for connect info, sending the exam key and the linkexam key.
    EXPECT_EQ(Sent("getHOLinkExamConnectInfo.json"), QList<QByteArray>{"pExamKey=1204051&pLinkExamKey=10040"});
    // Elementary content areas; "-" presses no grade.
    EXPECT_EQ(Pressed(*dialog), QStringList({u"btnActivity3=추론력"_s, u"btnContent2=자료와 가능성"_s,
                                             u"btnExamPart3=평가원 모의고사 기출"_s, u"btnExamPart12=창의융합형 문제"_s}));
    EXPECT_EQ(Child<QListWidget>(*dialog, u"listExamSet"_s)->count(), 1);
    // Each exam-set line is its code, two spaces, then its name.
    EXPECT_EQ(Child<QListWidget>(*dialog, u"listExamSet"_s)->item(0)->text(), "ES-0005  중1 단원평가");
    EXPECT_EQ(Child<QListWidget>(*dialog, u"listMatchBook"_s)->count(), 2);
    EXPECT_EQ(dialog->chosenDifficulty(), "d3");
    EXPECT_TRUE(Child<QToolButton>(*dialog, u"imageDiff3"_s)->property("selected").toBool());
}

TEST_F(LinkExamInfoDialog, TheAnswerPanelFollowsTheDefaultType) {
    struct Case {
        const char* obj;
        const char* sbj;
        const char* objAnswer;
        const char* sbjAnswer;
        std::vector<int> marked;
        bool objPanel;
        bool sbjPanel;
        const char* memo;
    } cases[] = {
        {"D", "Y", "2,4", "-", {2, 4}, true, false, ""},
        {"D", "N", "3", "", {3}, true, false, ""},
        {"D", "N", "-", "", {}, true, false, ""},
        {"Y", "D", "1", "-", {}, false, true, ""},
        {"N", "D", "", "x = 5", {}, false, true, "x = 5"},
        {"N", "Y", "", "", {}, false, false, ""},  // descriptive: neither panel
    };
    for (const Case& c : cases) {
        linkExam.obj_option = c.obj;
        linkExam.sbj_option = c.sbj;
        linkExam.des_option = u"D"_s;
        linkExam.obj_answer = c.objAnswer;
        linkExam.sbj_answer = c.sbjAnswer;
        auto dialog = Open();
        for (int n = 1; n <= 5; ++n) {
            const bool marked = std::find(c.marked.begin(), c.marked.end(), n) != c.marked.end();
            EXPECT_EQ(Child(*dialog, u"imageObj%1"_s.arg(n))->property("selected").toBool(), marked)
                << c.obj << c.sbj << " " << c.objAnswer << " " << n;
        }
        EXPECT_EQ(Child<QWidget>(*dialog, u"panelObjAnswer"_s)->isVisible(), c.objPanel) << c.obj << c.sbj;
        EXPECT_EQ(Child<QWidget>(*dialog, u"panelSbjAnswer"_s)->isVisible(), c.sbjPanel) << c.obj << c.sbj;
        // The math-sign button shows and hides with the subjective panel.
        EXPECT_EQ(Child<QPushButton>(*dialog, u"btnMathSign"_s)->isVisible(), c.sbjPanel);
        EXPECT_EQ(Child<QPlainTextEdit>(*dialog, u"memoAnswer"_s)->toPlainText(), c.memo);
    }
    // Other stages show the middle and high school content areas.
    linkExam.stage_id = u"high"_s;
    auto dialog = Open();
    EXPECT_EQ(Child(*dialog, u"btnContent2"_s)->text(), "확률과 통계");
    EXPECT_EQ(Child(*dialog, u"btnContent3"_s)->toolTip(), "giha");
}

TEST_F(LinkExamInfoDialog, EditSendsTitleOrderAndChosenDifficulty) {
    auto dialog = Open();
    Child<QLineEdit>(*dialog, u"editExamName"_s)->setText(u"새 제목"_s);
    Child<QLineEdit>(*dialog, u"editExamOrder"_s)->setText(u"3"_s);
    // Clicking imageDiff1 changes the chosen difficulty to "d1" before the edit is sent.
    QTest::mouseClick(Child(*dialog, u"imageDiff1"_s), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(*dialog, u"btnEditExam"_s), Qt::LeftButton);
    ASSERT_EQ(Sent("editLinkExam.json").size(), 1);
    // The body is form-encoded, so after percent-decoding the space in the title still reads as
    // '+'.
    EXPECT_EQ(QUrl::fromPercentEncoding(Sent("editLinkExam.json")[0]),
              u"pLinkExamKey=10040&pLinkExamName=새+제목&pBlockOrder=3&pDifficulty=d1"_s);
    // A successful edit leaves the dialog open.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(linkExam.linkexam_name, "소인수분해 개념 확인");  // the record stays as it was

    // No difficulty chosen: sent empty.
    linkExam.difficulty = u""_s;
    dialog = Open();
    QTest::mouseClick(Child<QPushButton>(*dialog, u"btnEditExam"_s), Qt::LeftButton);
    ASSERT_EQ(Sent("editLinkExam.json").size(), 2);
    // An empty difficulty is still sent, as an empty last field.
    EXPECT_TRUE(Sent("editLinkExam.json")[1].endsWith("&pDifficulty="));

    // An order that is not a whole number is not sent.
    Child<QLineEdit>(*dialog, u"editExamOrder"_s)->setText(u"3번"_s);
    // The click handler returns false before any request is made and shows the prompter message
    // instead.
    EXPECT_FALSE(dialog->btnEditExamClick());
    EXPECT_EQ(Sent("editLinkExam.json").size(), 2);
    EXPECT_EQ(kit.prompter.messages, QStringList{u"순서는 숫자로 입력하세요."_s});
}

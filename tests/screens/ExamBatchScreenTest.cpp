/*
 * Drives the TFrameExamBatch screen against a scripted HTTP server, checking the requests it
 * sends, the cards it shows and the messages it prompts. The fixture answers every request through
 * Answer, which remembers placed exam keys under a mutex so later exam lists leave them out. Tests
 * first choose a stage, then a link-exam category, then an exam folder, as OpenAll does in that
 * order. Exams are then placed from the pattern menu, by drop or from a placement file. The shell
 * stub answers the pattern chooser from chosenPat, and openFile only records paths.
 */
#include "../store/ArchiveKit.h"
#include "RecordingPrompter.h"
#include "ScreenDriver.h"
#include "ScriptedServer.h"
#include "SessionKit.h"
#include "platform/CodePage.h"
#include "screens/exams/FrameExam.h"
#include "screens/linkexams/FrameExamBatch.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrlQuery>

#include <deque>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 kCategory = 100;  // the link-exam category of the stage
constexpr qint32 kExamFolder = 7;   // the exam folder

// The main window's part: the pattern chooser answers from a script.
class TBatchShell : public TShellBase {
public:
    // Counts each call and returns the scripted key. In the drop cases, 0 acts as a cancelled
    // choice and nothing is sent.
    qint32 ShowFormSelectedPat() override {
        ++patChoices;
        return chosenPat;
    }
    qint32 chosenPat = 0;
    int patChoices = 0;

protected:
    // Any shell operation the stub does not provide fails the test, naming the operation.
    void Unavailable(const char* operation) override { ADD_FAILURE() << operation; }
};

// value is pasted in unescaped, so callers pass JSON text such as "null" or "[]".
QByteArray Ok(const QByteArray& value) {
    return TScriptedServer::Response(200, "OK", R"({"code":"OK","value":)" + value + "}");
}

class ExamBatch : public ::testing::Test {
protected:
    // server must be built before kit, which reads server.url(). The lambda captures this, so
    // Answer sees the fixture's current placed, refusePlacement and fileReply.
    ExamBatch()
        : server([this](const TScriptedServer::Request& request) { return Answer(request); }),
          kit(TestSettings(temp.path(), server.url())) {
        kit.user.user_key = 12;
        // icons are loaded before the screen is made, because context refers to them.
        icons.Load(QStringLiteral(NUMIRA_TEST_SHARE_DIR "/quillfen/numira"));
        screen = std::make_unique<TFrameExamBatch>(context, nullptr);
        screen->resize(1500, 900);
        screen->show();
        screen->LoadFrame();
        // Set after LoadFrame. Each path the screen asks to open is recorded, and desktopOpens
        // decides the reply, so false acts as a machine without a program for the file.
        screen->openFile = [this](const QString& path) {
            opened << path;
            return desktopOpens;
        };
        driver = std::make_unique<TScreenDriver>(screen.get());
    }

    // A small content server: one link-exam category with three patterns,
    // one exam folder with six exams, placements remembered.
    QByteArray Answer(const TScriptedServer::Request& request) {
        const QUrlQuery form(QString::fromUtf8(request.body));
        const QByteArray path = request.path;
        // The lock is held for the whole answer because placed and fileReply are also written by
        // the test.
        std::lock_guard lock(mutex);
        // Only the root query (pId=0) returns category 100; its children are empty, so the tree
        // has one category.
        if (path.endsWith("linkexam_manage/getHOCategChildList.json")) {
            return Ok(form.queryItemValue(u"pId"_s) == "0"_L1
                          ? R"([{"id":"100","parent":"","text":"일차함수","data":{"depth":1}}])"
                          : "[]");
        }
        if (path.endsWith("exam_manage/categChildList.json")) {
            return Ok(form.queryItemValue(u"pId"_s) == "0"_L1
                          ? R"([{"id":"7","parent":"","text":"중1 문항","data":{"depth":1}}])"
                          : "[]");
        }
        // Pattern 40 reports a d2 count of 2, which the first test reads from its card.
        if (path.endsWith("getHOLinkExamPatList.json")) {
            return Ok(R"([{"pat_key":40,"pat_name":"기울기","pat_exam_cnt":3,"d4_exam_cnt":0,"d3_exam_cnt":1,"d2_exam_cnt":2,"d1_exam_cnt":0},
                          {"pat_key":41,"pat_name":"y절편","pat_exam_cnt":0,"d4_exam_cnt":0,"d3_exam_cnt":0,"d2_exam_cnt":0,"d1_exam_cnt":0},
                          {"pat_key":42,"pat_name":"그래프 그리기","pat_exam_cnt":1,"d4_exam_cnt":1,"d3_exam_cnt":0,"d2_exam_cnt":0,"d1_exam_cnt":0}])");
        }
        // Six exams, 5001 to 5006, with difficulty cycling d1 to d4 by i % 4 + 1, so 5005 is d1
        // again. Keys already placed are left out, which shrinks the list after a placement.
        if (path.endsWith("getLinkExamExceptExamList.json")) {
            QJsonArray exams;
            const char* options[][3] = {{"D", "N", "N"}, {"N", "D", "N"}, {"D", "Y", "N"},
                                        {"N", "N", "D"}, {"D", "N", "Y"}, {"Y", "D", "N"}};
            for (int i = 0; i < 6; ++i) {
                const int key = 5001 + i;
                if (!placed.contains(key)) {
                    exams.append(QJsonObject{{u"exam_key"_s, key},
                                             {u"exam_name"_s, u"문항 %1"_s.arg(key)},
                                             {u"difficulty"_s, u"d%1"_s.arg(i % 4 + 1)},
                                             {u"obj_option"_s, QString::fromLatin1(options[i][0])},
                                             {u"sbj_option"_s, QString::fromLatin1(options[i][1])},
                                             {u"des_option"_s, QString::fromLatin1(options[i][2])},
                                             {u"cl_key"_s, kExamFolder}});
                }
            }
            return Ok(QJsonDocument(exams).toJson(QJsonDocument::Compact));
        }
        // Only 4999 is found; any other key gets code FAIL with a null value.
        if (path.endsWith("searchExam.json")) {
            // Found whether or not it is placed already.
            return form.queryItemValue(u"pExamKey"_s) == "4999"_L1
                       ? Ok(R"({"exam_key":4999,"exam_name":"배치된 문항","difficulty":"d1","obj_option":"D",)"
                            R"("sbj_option":"N","des_option":"N","cl_key":7})")
                       : TScriptedServer::Response(200, "OK", R"({"code":"FAIL","value":null})");
        }
        // When placement is not refused, each exam_key in the JSON body's exam_array is remembered
        // as placed.
        if (path.endsWith("addHOLinkExam.json")) {
            if (refusePlacement) {
                return TScriptedServer::Response(200, "OK", R"({"code":"FAIL","value":{"fail_msg":"-"}})");
            }
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            for (const QJsonValue exam : body.value("exam_array"_L1).toArray()) {
                placed.insert(exam.toObject().value("exam_key"_L1).toInt());
            }
            return Ok("null");
        }
        // The test sets fileReply before each placement-file case.
        if (path.endsWith("addLinkExamFiles.json")) {
            return TScriptedServer::Response(200, "OK", fileReply);
        }
        return TScriptedServer::Response(404, "Not Found", "");
    }

    // The bodies the screen sent to the address ending in name.
    QList<QByteArray> Sent(const char* name) const {
        QList<QByteArray> bodies;
        for (const TScriptedServer::Request& request : server.requests()) {
            if (request.path.endsWith(name)) {
                bodies << request.body;
            }
        }
        return bodies;
    }

    void ChooseStage(const char* button) {
        QTest::mouseClick(screen->findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        // Waits until the screen has finished building after the server replies.
        ASSERT_TRUE(driver->WaitBuilt());
    }
    void ChooseCategory() {
        // The category node must be in the tree before it can be clicked.
        TCategoryNode* node = driver->Node(kCategory);
        ASSERT_NE(node, nullptr);
        driver->ClickNode(node);
    }
    void ChooseExamFolder() {
        QTest::mouseClick(screen->findChild<QPushButton*>(u"btnExamCategory"_s), Qt::LeftButton);
        auto* view = screen->findChild<QTreeWidget*>(u"treeExamCategory"_s);
        ASSERT_TRUE(view->isVisible());
        // The first child of the first top-level item is the folder that gets clicked, at the
        // centre of its rectangle.
        QTreeWidgetItem* folder = view->topLevelItem(0)->child(0);
        ASSERT_NE(folder, nullptr);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(folder).center());
        ASSERT_TRUE(driver->WaitBuilt());
    }
    void OpenAll() {
        ChooseStage("btnGradeMid");
        ChooseCategory();
        ChooseExamFolder();
    }
    // Hidden cards are skipped, and sorting by orderNo puts the adding card at index 0.
    std::vector<TFrameLinkExamPat*> PatCards() const {
        std::vector<TFrameLinkExamPat*> cards;
        for (TFrameLinkExamPat* card : screen->findChildren<TFrameLinkExamPat*>()) {
            if (!card->isHidden()) {
                cards.push_back(card);
            }
        }
        std::sort(cards.begin(), cards.end(), [](auto* a, auto* b) { return a->orderNo < b->orderNo; });
        return cards;
    }
    std::vector<qint32> ShownExams() const {
        std::vector<qint32> keys;
        for (TFrameExam* card : driver->Cards<TFrameExam>(u"scrollBoxExam"_s)) {
            keys.push_back(card->examInfo->exam_key);
        }
        return keys;
    }
    // Returns null when no shown card has the key.
    TFrameExam* ExamCard(qint32 key) const {
        for (TFrameExam* card : driver->Cards<TFrameExam>(u"scrollBoxExam"_s)) {
            if (card->examInfo->exam_key == key) {
                return card;
            }
        }
        return nullptr;
    }
    // Clicks each card's linkImageSelect child to put that exam into the cart.
    void ToCart(const std::vector<qint32>& keys) {
        for (const qint32 key : keys) {
            driver->ClickIn(ExamCard(key), u"linkImageSelect"_s);
        }
    }

    QTemporaryDir temp;
    std::mutex mutex;
    QSet<int> placed;
    bool refusePlacement = false;
    QByteArray fileReply;
    TScriptedServer server;
    TSessionKit kit;
    TBatchShell shell;
    TIconLists icons;
    TScreenContext context{kit.session, shell, icons};
    std::unique_ptr<TFrameExamBatch> screen;
    std::unique_ptr<TScreenDriver> driver;
    // Paths the screen asked the desktop to open.
    QStringList opened;
    bool desktopOpens = true;
};

} // namespace

TEST_F(ExamBatch, StageCategoryAndExamFolder) {
    // Nothing is asked for before a stage is chosen; without a category the
    // exam folders do not open.
    EXPECT_TRUE(Sent("getHOCategChildList.json").isEmpty());
    QTest::mouseClick(screen->findChild<QPushButton*>(u"btnExamCategory"_s), Qt::LeftButton);
    EXPECT_EQ(kit.prompter.messages, QStringList{u"문항을 배치할 카테고리를 선택하세요."_s});
    // Without a category the prompt appears and the category panel stays hidden.
    EXPECT_FALSE(driver->Visible(u"panelCategory"_s));

    ChooseStage("btnGradeMid");
    ASSERT_EQ(Sent("getHOCategChildList.json").size(), 1);
    // The form carries the root id, the solution and the chosen stage.
    EXPECT_EQ(Sent("getHOCategChildList.json").front(), QByteArray("pId=0&pSolutionId=kovix&pStageId=mid"));

    ChooseCategory();
    // The tree title shows the chosen cl_key.
    EXPECT_EQ(driver->tree()->title(), u"cl_key = 100"_s);
    EXPECT_EQ(Sent("getHOLinkExamPatList.json").back(), QByteArray("pClKey=100"));
    // Three patterns make four cards, the adding card first, two to a row.
    const std::vector<TFrameLinkExamPat*> cards = PatCards();
    ASSERT_EQ(cards.size(), 4u);
    // Two cards to a row: x is 5 or 232, and the second row starts at y 90.
    const std::pair<const char*, QPoint> expected[] = {{"유형 추가 하여 문항배치", {5, 5}},
                                                       {"기울기", {232, 5}},
                                                       {"y절편", {5, 90}},
                                                       {"그래프 그리기", {232, 90}}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cards[i]->patInfo->pat_name, QString::fromUtf8(expected[i].first));
        EXPECT_EQ(cards[i]->pos(), expected[i].second) << i;
        EXPECT_EQ(cards[i]->patInfo->cl_key, kCategory);
    }
    // The adding card carries pat_key 0.
    EXPECT_EQ(cards[0]->patInfo->pat_key, 0);
    EXPECT_EQ(cards[1]->findChild<QLabel*>(u"labelDifficulty2Cnt"_s)->text(), u"2"_s);

    ChooseExamFolder();
    // The exam list query names both the exam folder (7) and the link-exam category (100).
    EXPECT_EQ(Sent("getLinkExamExceptExamList.json").back(), QByteArray("pClKey=7&pLinkExamClKey=100"));
    EXPECT_EQ(ShownExams(), (std::vector<qint32>{5001, 5002, 5003, 5004, 5005, 5006}));
    // The d0 panel shows the total of all six exams.
    EXPECT_EQ(driver->Text(u"panelDiff0Count"_s), u"6"_s);

    // Another stage starts over: no category, no patterns.
    ChooseStage("btnGradeHigh");
    EXPECT_EQ(Sent("getHOCategChildList.json").back(), QByteArray("pId=0&pSolutionId=kovix&pStageId=high"));
    EXPECT_TRUE(PatCards().empty());
    EXPECT_EQ(screen->linkExamClKey(), 0);
}

TEST_F(ExamBatch, PatternCardsAreSelectedOneAtATime) {
    ChooseStage("btnGradeElem");
    ChooseCategory();
    const std::vector<TFrameLinkExamPat*> cards = PatCards();
    QTest::mouseClick(cards[1], Qt::LeftButton);
    // A click on the card's name label selects the card just as a click on the card does.
    QTest::mouseClick(cards[2]->findChild<QLabel*>(u"labelPatName"_s), Qt::LeftButton);
    EXPECT_FALSE(cards[1]->current);
    EXPECT_TRUE(cards[2]->current);
    EXPECT_EQ(screen->selectedPat(), cards[2]);
    // Clicking the current card again deselects it, leaving no selected pattern.
    QTest::mouseClick(cards[2], Qt::LeftButton);
    EXPECT_FALSE(cards[2]->current);
    EXPECT_EQ(screen->selectedPat(), nullptr);
}

TEST_F(ExamBatch, PlacingTheCartFromThePatternMenu) {
    OpenAll();
    const std::vector<TFrameLinkExamPat*> cards = PatCards();
    // Sends a mouse context-menu event at (20, 20) on the card and chooses menuItemAddLinkExam
    // from the menu that opens.
    const auto openMenu = [&](TFrameLinkExamPat* card) {
        return TScreenDriver::ChooseFromMenu(
            [card] {
                QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), card->mapToGlobal(QPoint(20, 20)));
                QApplication::sendEvent(card, &event);
            },
            u"menuItemAddLinkExam"_s);
    };
    // An empty cart, then a cart without a chosen pattern.
    EXPECT_EQ(openMenu(cards[1]), QStringList{u"menuItemAddLinkExam"_s});
    EXPECT_TRUE(cards[1]->current);  // the right click chose the card
    // This click deselects the card again, so the next placement has a cart but no pattern.
    QTest::mouseClick(cards[1], Qt::LeftButton);
    ToCart({5002, 5004});
    screen->menuItemAddLinkExamClick();
    EXPECT_EQ(kit.prompter.messages,
              (QStringList{u"카트에 담긴 문항이 없습니다."_s, u"배치할 유형을 선택하세요."_s}));
    EXPECT_TRUE(Sent("addHOLinkExam.json").isEmpty());

    const int patternLists = Sent("getHOLinkExamPatList.json").size();
    // Slot 3 is pattern 42 ("그래프 그리기"), which is the pat_key in the body checked below.
    openMenu(cards[3]);
    ASSERT_TRUE(driver->WaitBuilt());
    ASSERT_EQ(Sent("addHOLinkExam.json").size(), 1);
    EXPECT_EQ(Sent("addHOLinkExam.json").front(),
              QByteArray(R"({"user_key":12,"cl_key":100,"pat_key":42,"exam_array":[{"exam_key":5002},{"exam_key":5004}]})"));
    // The cart is emptied, the counts are asked for again and the placed
    // exams leave the list.
    EXPECT_EQ(driver->Visible(u"panelCart"_s), false);
    // After the placement the pattern counts are asked for exactly once more.
    EXPECT_EQ(Sent("getHOLinkExamPatList.json").size(), patternLists + 1);
    EXPECT_EQ(ShownExams(), (std::vector<qint32>{5001, 5003, 5005, 5006}));
}

TEST_F(ExamBatch, ARefusedPlacementKeepsTheCart) {
    OpenAll();
    refusePlacement = true;
    ToCart({5001, 5002});
    // 5003 is dragged but is not in the cart; the refusal leaves the two-exam cart and all six
    // exams in place.
    TScreenDriver::Drop(ExamCard(5003), PatCards().at(1));
    EXPECT_EQ(Sent("addHOLinkExam.json").size(), 1);
    EXPECT_EQ(kit.prompter.messages, QStringList{u"문항을 배치하지 못했습니다."_s});
    EXPECT_EQ(driver->Text(u"labelCart"_s), u"2"_s);
    EXPECT_TRUE(driver->Visible(u"panelCart"_s));
    EXPECT_EQ(ShownExams().size(), 6u);
}

TEST_F(ExamBatch, PlacingByDrop) {
    struct Case {
        const char* name;
        std::vector<qint32> cart;
        qint32 dragged;
        int target;        // pattern card slot
        qint32 chosenPat;  // the chooser's answer on the adding card
        const char* sent;  // empty: nothing sent
    } cases[] = {
        {"one card on a pattern", {}, 5003, 1, 0,
         R"({"user_key":12,"cl_key":100,"pat_key":40,"exam_array":[{"exam_key":5003}]})"},
        {"a full cart goes whole, not the dragged card", {5001, 5005}, 5006, 2, 0,
         R"({"user_key":12,"cl_key":100,"pat_key":41,"exam_array":[{"exam_key":5001},{"exam_key":5005}]})"},
        {"the adding card asks for the pattern", {}, 5002, 0, 77,
         R"({"user_key":12,"cl_key":100,"pat_key":77,"exam_array":[{"exam_key":5002}]})"},
        {"the chooser cancelled", {}, 5002, 0, 0, ""},
    };
    // Each case builds a fresh screen and clears placed, so the cart, the selection and the exam
    // list all start over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placed.clear();
        screen.reset();
        screen = std::make_unique<TFrameExamBatch>(context, nullptr);
        screen->resize(1500, 900);
        screen->show();
        screen->LoadFrame();
        driver = std::make_unique<TScreenDriver>(screen.get());
        OpenAll();
        const int before = static_cast<int>(Sent("addHOLinkExam.json").size());
        const int choicesBefore = shell.patChoices;
        shell.chosenPat = c.chosenPat;
        ToCart(c.cart);
        TScreenDriver::Drop(ExamCard(c.dragged), PatCards().at(static_cast<size_t>(c.target)));
        driver->WaitBuilt();
        const QList<QByteArray> sent = Sent("addHOLinkExam.json").mid(before);
        // The chooser is asked only when the drop lands on the adding card in slot 0.
        EXPECT_EQ(shell.patChoices - choicesBefore, c.target == 0 ? 1 : 0);
        // An empty sent string means no placement request is expected.
        if (*c.sent) {
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.front(), QByteArray(c.sent));
            EXPECT_FALSE(driver->Visible(u"panelCart"_s));
        } else {
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_EQ(ShownExams().size(), 6u);
        }
    }
    // Only exam cards are taken: a pattern card dragged onto another is not.
    TFrameLinkExamPat* target = PatCards().at(1);
    // The drag carries a pattern card rather than an exam card, so the target does not accept it.
    TMyDragObject other(PatCards().at(2));
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &other, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(ExamBatch, SearchReplacesTheList) {
    OpenAll();
    const auto search = [&](const QString& text) {
        // Ctrl+F brings up the search edit.
        driver->Key(Qt::Key_F, Qt::ControlModifier);
        auto* edit = screen->findChild<QLineEdit*>(u"editSearchKeyword"_s);
        EXPECT_EQ(edit->placeholderText(), u"문항번호을 입력하세요..."_s);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        driver->WaitBuilt();
    };
    // The spaces around the key are trimmed before it is sent, giving "pExamKey=4999".
    search(u" 4999 "_s);
    EXPECT_EQ(Sent("searchExam.json").back(), QByteArray("pExamKey=4999"));
    EXPECT_EQ(ShownExams(), std::vector<qint32>{4999});
    // An unknown key prompts a message and leaves the previous result shown.
    search(u"123"_s);
    EXPECT_EQ(kit.prompter.messages, QStringList{u"입력하신 문항번호는 없는 문항입니다."_s});
    EXPECT_EQ(ShownExams(), std::vector<qint32>{4999});
}

TEST_F(ExamBatch, PlacementFiles) {
    OpenAll();
    const QString file = temp.path() + u"/배치.txt"_s;
    // The file dialog is replaced by a lambda that always returns this path.
    screen->chooseFile = [&] { return file; };
    const QByteArray header = "exam_key\tcl_key\tpat_key\r\n";
    const QByteArray rows = header + "5001\t100\t40\r\n5002\t100\t41\r\n";
    const QString general = u"문항배치에 실패하였습니다.\r\nExcel 파일의 데이터를 확인하세요."_s;
    struct Case {
        const char* name;
        QByteArray bytes;  // empty: no such file
        QByteArray reply;
        bool sent;
        QString message;
    } cases[] = {
        {"no such file", {}, {}, false, u"해당 경로의 파일이 없습니다."_s},
        {"a faulty line", header + "5001\t100\t40\r\n5002\tx\t41\r\n", {}, false,
         u"배치 파일에 잘못된 줄이 있어 아무 문항도 배치하지 않았습니다.\r\n3번째 줄: cl_key 값 \"x\"이(가) 올바른 번호가 아닙니다."_s},
        {"already placed", rows, R"({"code":"ETC1","value":[{"exam_key":5001},{"exam_key":5002}]})", true,
         u"강의번호 : 5001\r\n강의번호 : 5002 이미 배치된 문항입니다."_s},
        {"unknown category", rows, R"({"code":"ETC2","value":[{"cl_key":100}]})", true,
         u"카테고리 키 : 100 없는 카테고리 입니다."_s},
        {"another refusal", rows, R"({"code":"FAIL","value":{"fail_msg":"-"}})", true, general},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(WriteBytes(file, c.bytes));
        }
        {
            // fileReply is read inside Answer under the same lock.
            std::lock_guard lock(mutex);
            fileReply = c.reply;
        }
        kit.prompter.messages.clear();
        const int before = static_cast<int>(Sent("addLinkExamFiles.json").size());
        screen->btnFileDistributeClick();
        EXPECT_EQ(Sent("addLinkExamFiles.json").size() - before, c.sent ? 1 : 0);
        EXPECT_EQ(kit.prompter.messages, QStringList{c.message});
    }
    // None of these cases produces a result workbook or opens one.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(screen->ExportFolder() + u"/add_linkexam.xlsx"_s));
}

TEST_F(ExamBatch, PlacementFileResultSpreadsheet) {
    OpenAll();
    const QString file = temp.path() + u"/배치.txt"_s;
    // Saved by a Korean spreadsheet program: code page 949, a note column.
    ASSERT_TRUE(WriteBytes(file, ToCodePage949(u"메모\texam_key\tcl_key\tpat_key\r\n첫 문항\t5001\t100\t40\r\n"_s)));
    screen->chooseFile = [&] { return file; };
    fileReply = R"({"code":"OK","value":[{"linkexam_key":901,"linkexam_code":"N00901","exam_key":5001,"cl_key":100,"pat_key":40,"difficulty":"d2"}]})";
    desktopOpens = false;
    screen->btnFileDistributeClick();

    ASSERT_EQ(Sent("addLinkExamFiles.json").size(), 1);
    EXPECT_EQ(Sent("addLinkExamFiles.json").front(),
              ToCodePage949(uR"({"user_key":12,"exam_array":[{"메모":"첫 문항","exam_key":"5001","cl_key":"100","pat_key":"40"}]})"_s));
    const QString result = screen->ExportFolder() + u"/add_linkexam.xlsx"_s;
    // The result workbook is handed to openFile; because desktopOpens is false, the user gets the
    // no-program message.
    EXPECT_EQ(opened, QStringList{result});
    // No program for the file: the user is told.
    EXPECT_EQ(kit.prompter.messages, QStringList{u"엑셀 프로그램이 설치되어있지 않습니다."_s});
    const QString strings = QString::fromUtf8(archive_kit::ReadEntry(result, u"xl/sharedStrings.xml"_s).value_or(""));
    // Each text must appear at or after the previous one in the shared strings. indexOf returns -1
    // when a text is missing, which fails the EXPECT_GE, and std::max keeps the search position
    // from moving back.
    qsizetype at = 0;
    for (const char* text : {"링크번호", "링크코드", "문제번호", "카테고리키", "유형번호", "난이도", "901", "N00901", "d2"}) {
        const qsizetype next = strings.indexOf(QString::fromUtf8(text), at);
        EXPECT_GE(next, at) << text;
        at = std::max(at, next);
    }
}

// The pattern management screen against a scripted server that keeps the
// patterns of its units: choosing the curriculum, listing a unit's
// patterns, creating, editing, deleting and moving them.

#include "ModalDriver.h"
#include "ScriptedServer.h"
#include "SessionKit.h"
#include "screens/linkexams/FramePatManage.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Runs the real pattern management screen against an in-process scripted server. Its TPatServer
// keeps units as "munit/sunit/punit" strings mapped to JSON pattern arrays. Answer reads each
// request's form or JSON body under the mutex and changes that map for editPat and movePatCateg.
// Every request is recorded, so tests can compare exact bodies through Sent. TPatShell replaces
// the dialogs by logging each call and returning whatever answer a test installs. The PatScreen
// fixture writes two revision grade lists, builds the session and screen, and its helpers open
// units, wait for page building to end and find cards by key.
QMap<QString, QString> FormFields(const QByteArray& body) {
    QMap<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        QByteArray value = pair.mid(eq + 1);
        // '+' is turned into a space before percent decoding, so a literal plus means space while
        // %2B still decodes to a plus, as in form encoding.
        value.replace('+', ' ');
        // The key is taken as Latin-1 and the value decoded as UTF-8, which lets the Korean names
        // in bodies compare as text.
        fields.insert(QString::fromLatin1(pair.left(eq)), QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

// Wraps a value in the {"code":"OK","value":...} envelope. Refused sends code FAIL with a
// fail_msg, and that text is what the prompter shows in the refusal checks.
QByteArray Ok(const QJsonValue& value) {
    return TScriptedServer::Response(
        200, "OK", QJsonDocument(QJsonObject{{u"code"_s, u"OK"_s}, {u"value"_s, value}}).toJson(QJsonDocument::Compact));
}

QByteArray Refused() { return TScriptedServer::Response(200, "OK", R"({"code":"FAIL","value":{"fail_msg":"거부"}})"); }

// The munit, sunit and punit keys given here are what the screen later sends to getPatList when
// the node is opened.
QJsonObject Node(int id, const char* text, int depth, int munit, int sunit, int punit) {
    return {{u"id"_s, QString::number(id)}, {u"text"_s, QString::fromUtf8(text)}, {u"parent"_s, u""_s},
            {u"data"_s, QJsonObject{{u"depth"_s, depth}}}, {u"state"_s, u"close"_s}, {u"block_order"_s, u"1"_s},
            {u"munit_key"_s, munit}, {u"sunit_key"_s, sunit}, {u"punit_key"_s, punit}};
}

// The units, patterns and link exams of the scripted server.
class TPatServer {
public:
    // Answer takes mutex for every request. Tests that change units take the same lock, so the map
    // is never read and changed at the same moment.
    TPatServer() : server([this](const TScriptedServer::Request& request) { return Answer(request); }) {
        // Unit 31 (3, 4, 0) holds three patterns; the first has leaders for
        // d2 and d4.
        units["3/4/0"] = {Pat(501, "분모가 같은 분수", "base", 1, {0, 7002, 0, 7004}),
                          Pat(502, "분모가 다른 분수", "app", 2, {}), Pat(503, "대분수", "adv", 3, {})};
        // Unit 32 starts with an empty list, so moves into it and the 55-pattern test have a list
        // to append to.
        units["3/5/0"] = {};
    }

    // leaders[i] becomes d(i+1)_linkexam_key. An empty {} gives four zeros, meaning no leader.
    static QJsonObject Pat(int key, const char* name, const char* type, int order, std::array<int, 4> leaders) {
        QJsonObject pat{{u"pat_key"_s, key},          {u"pat_name"_s, QString::fromUtf8(name)},
                        {u"pat_type"_s, type},        {u"status"_s, u"use"_s},
                        {u"block_order"_s, order}};
        for (int i = 0; i < 4; ++i) {
            pat.insert(u"d%1_linkexam_key"_s.arg(i + 1), leaders[static_cast<size_t>(i)]);
        }
        return pat;
    }

    // The bodies sent to an endpoint, in order.
    QList<QByteArray> Sent(const char* endpoint) {
        QList<QByteArray> bodies;
        for (const TScriptedServer::Request& request : server.requests()) {
            if (request.path.endsWith(endpoint)) {
                bodies << request.body;
            }
        }
        return bodies;
    }
    // units[unit] creates an empty array for an unknown unit, so this returns an empty list
    // instead of failing.
    QList<int> KeysOf(const std::string& unit) {
        const std::lock_guard lock(mutex);
        QList<int> keys;
        for (const QJsonValue& pat : units[unit]) {
            keys << pat.toObject().value("pat_key"_L1).toInt();
        }
        return keys;
    }
    // Returns an empty object when no unit holds the key, for example after a deletion.
    QJsonObject PatOf(int key) {
        const std::lock_guard lock(mutex);
        for (const auto& [unit, pats] : units) {
            for (const QJsonValue& pat : pats) {
                if (pat.toObject().value("pat_key"_L1).toInt() == key) {
                    return pat.toObject();
                }
            }
        }
        return {};
    }

    std::mutex mutex;
    std::map<std::string, QJsonArray> units;
    // When set, both editCategItem and editPat answer with FAIL.
    bool refuseEdits = false;
    TScriptedServer server;

private:
    QByteArray Answer(const TScriptedServer::Request& request) {
        const std::lock_guard lock(mutex);
        const QMap<QString, QString> form = FormFields(request.body);
        const QByteArray& path = request.path;
        // pId 0 yields the single major unit 21, and pId 21 yields units 31 (3,4,0) and 32
        // (3,5,0). Any other id gets an empty list, so the tree ends at that level.
        if (path.endsWith("categChildList.json")) {
            if (form.value(u"pId"_s) == "0"_L1) {
                return Ok(QJsonArray{Node(21, "1. 수와 연산", 1, 0, 0, 0)});
            }
            if (form.value(u"pId"_s) == "21"_L1) {
                return Ok(QJsonArray{Node(31, "분수의 덧셈", 2, 3, 4, 0), Node(32, "분수의 뺄셈", 2, 3, 5, 0)});
            }
            return Ok(QJsonArray{});
        }
        if (path.endsWith("editCategItem.json")) {
            return refuseEdits ? Refused() : Ok(QJsonObject{});
        }
        if (path.endsWith("getPatList.json")) {
            // A body of pMunitKey=3, pSunitKey=4, pPunitKey=0 gives the key "3/4/0". A unit never
            // seen is created empty by operator[].
            const std::string unit = (form.value(u"pMunitKey"_s) + u'/' + form.value(u"pSunitKey"_s) + u'/' +
                                      form.value(u"pPunitKey"_s))
                                         .toStdString();
            return Ok(units[unit]);
        }
        if (path.endsWith("getHOPatLinkExamList.json")) {
            return Ok(QJsonArray{});
        }
        if (path.endsWith("getLinkExamInfo.json")) {
            const int key = form.value(u"pLinkExamKey"_s).toInt();
            // The exam key is 80000 plus the link exam key, so leader 7002 previews as exam 87002.
            return Ok(QJsonObject{{u"exam_key"_s, 80000 + key}, {u"exam_type"_s, u"obj"_s}});
        }
        if (path.endsWith("editPat.json")) {
            bool number = false;
            form.value(u"pBlockOrder"_s).toInt(&number);
            // An order that does not parse as an integer is refused just as when refuseEdits is
            // set. The screen's own order check is what keeps such bodies from being sent.
            if (refuseEdits || !number) {
                return Refused();
            }
            for (auto& [unit, pats] : units) {
                for (qsizetype i = 0; i < pats.size(); ++i) {
                    QJsonObject pat = pats[i].toObject();
                    if (pat.value("pat_key"_L1).toInt() != form.value(u"pPatKey"_s).toInt()) {
                        continue;
                    }
                    // Status "deleted" removes the pattern. Any other status rewrites the name,
                    // type and order in place and keeps the leaders and stored status.
                    if (form.value(u"pStatus"_s) == "deleted"_L1) {
                        pats.removeAt(i);
                        return Ok(QJsonObject{});
                    }
                    pat.insert(u"pat_name"_s, form.value(u"pPatName"_s));
                    pat.insert(u"pat_type"_s, form.value(u"pPatType"_s));
                    pat.insert(u"block_order"_s, form.value(u"pBlockOrder"_s).toInt());
                    pats[i] = pat;
                    return Ok(QJsonObject{});
                }
            }
            // A pattern key found in no unit is refused.
            return Refused();
        }
        if (path.endsWith("movePatCateg.json")) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const std::string target = u"%1/%2/%3"_s.arg(body.value("munit_key"_L1).toInt())
                                           .arg(body.value("sunit_key"_L1).toInt())
                                           .arg(body.value("punit_key"_L1).toInt())
                                           .toStdString();
            // Each listed pattern is appended to the target unit in body order and removed from
            // the unit it was found in.
            for (const QJsonValue& moved : body.value("pat_list"_L1).toArray()) {
                const int key = moved.toObject().value("pat_key"_L1).toInt();
                for (auto& [unit, pats] : units) {
                    for (qsizetype i = 0; i < pats.size(); ++i) {
                        if (pats[i].toObject().value("pat_key"_L1).toInt() == key) {
                            units[target].append(pats[i]);
                            pats.removeAt(i);
                            break;
                        }
                    }
                }
            }
            return Ok(QJsonObject{});
        }
        // Any endpoint not scripted above gets a 404.
        return TScriptedServer::Response(404, "Not Found", "");
    }
};

class TPatShell : public TShellBase {
public:
    // Logs the category key and returns addPat's result, or 0 when no handler is installed. A
    // handler returning 1 is followed by the screen listing the unit again.
    int ShowFormAddPat(const TCategoryInfo& category, QPoint) override {
        calls << u"ShowFormAddPat %1"_s.arg(category.cl_key);
        return addPat ? addPat(category) : 0;
    }
    void ShowFormExamPreview(qint32 examKey, qint32, QPoint, const QString& examType, const QString& difficulty,
                             const QString& contentType, const QString& examName) override {
        // Logs the exam key, type, difficulty, content type and name as one string, so a leader
        // preview can be checked in a single comparison.
        calls << u"ShowFormExamPreview %1 %2 %3 %4 %5"_s.arg(examKey).arg(examType, difficulty, contentType, examName);
    }
    std::unique_ptr<TCategoryInfo> ShowFormAddCateg(const TCategoryInfo& data, const QString& params, QPoint,
                                                    const QString& parentPath, const QString& url,
                                                    const QString& categType) override {
        // Only the URL's last segment is logged, such as createCategItem.json. Returns the
        // installed answer, or nullptr when none is set.
        calls << u"ShowFormAddCateg %1 [%2] %3 %4 %5"_s.arg(data.cl_key).arg(params, parentPath, url.section(u'/', -1),
                                                               categType);
        return folderAnswer ? folderAnswer(data) : nullptr;
    }
    std::function<int(const TCategoryInfo&)> addPat;
    std::function<std::unique_ptr<TCategoryInfo>(const TCategoryInfo&)> folderAnswer;
    QStringList calls;

protected:
    // Any shell operation this class does not override is logged by name, so an unexpected dialog
    // shows up in the calls checks.
    void Unavailable(const char* operation) override { calls << QString::fromLatin1(operation); }
};

class PatScreen : public ::testing::Test {
protected:
    // Both grade list files (2022 and 2015) are written under installFolder before the session is
    // built, each with grades e1 and h1 and no middle grades. LoadFrame then sends the first tree
    // request.
    PatScreen() {
        icons.Load(QStringLiteral(NUMIRA_TEST_SHARE_DIR "/quillfen/numira"));
        TSettings settings = TestSettings(temp.path(), fake.server.url());
        settings.installFolder = temp.path() + u"/programs"_s;
        for (const char* revision : {"2022", "2015"}) {
            WriteBytes(settings.installFolder + u"/quillfen/numira/manager/"_s + QLatin1String(revision) + u".json"_s,
                       R"({"e_list":[{"grade_name":"초1","grade_id":"e1"}],"m_list":[],)"
                       R"("h_list":[{"grade_name":"고1","grade_id":"h1"}]})");
        }
        kit = std::make_unique<TSessionKit>(settings);
        context = std::make_unique<TScreenContext>(TScreenContext{kit->session, shell, icons});
        screen = std::make_unique<TFramePatManage>(*context, nullptr);
        screen->resize(1400, 900);
        screen->show();
        screen->LoadFrame();
    }

    template <typename W = QWidget>
    W* Find(const QString& name) const {
        return screen->findChild<W*>(name);
    }
    TCategoryNode* Unit(int key) {
        // Visits every item of the tree, including ones that are collapsed. Items without info are
        // skipped. Returns nullptr when the unit's level has not been loaded.
        for (QTreeWidgetItemIterator it(screen->unitTree()->treeCategory()); *it; ++it) {
            TCategoryNode* node = TCategoryTree::NodeOf(*it);
            if (node->info() && node->info()->cl_key == key) {
                return node;
            }
        }
        return nullptr;
    }
    // Clicks the unit (its parent first) and waits for its cards.
    void Open(int key) {
        // Units 31 and 32 only exist after major unit 21 has been clicked and its children loaded,
        // so Open opens 21 first.
        if (key == 31 || key == 32) {
            Open(21);
        }
        TCategoryNode* node = Unit(key);
        ASSERT_NE(node, nullptr) << key;
        screen->unitTree()->treeCategoryClick(node);
        // Waits up to 10 seconds for the page to finish building, so card lookups see the new
        // unit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->IsBuildingPage(); }, 10000));
    }
    QList<int> ShownKeys() const {
        QList<int> keys;
        for (TFramePat* card : screen->patCards()) {
            keys << card->patInfo->pat_key;
        }
        return keys;
    }
    TFramePat* Card(int key) const {
        for (TFramePat* card : screen->patCards()) {
            if (card->patInfo->pat_key == key) {
                return card;
            }
        }
        return nullptr;
    }
    // Judging by the expectations, panel 0 counts every listed pattern and panels 1, 2 and 3 count
    // base, app and adv.
    QString Count(int panel) const { return Find<QLabel>(u"labelPatTypeCnt%1"_s.arg(panel))->text(); }

    // Members are destroyed in reverse order of declaration, so the screen goes first, then
    // context, kit, shell and icons, and the server and temporary folder last.
    QTemporaryDir temp;
    TPatServer fake;
    TIconLists icons;
    TPatShell shell;
    std::unique_ptr<TSessionKit> kit;
    std::unique_ptr<TScreenContext> context;
    std::unique_ptr<TFramePatManage> screen;
};

} // namespace

TEST_F(PatScreen, RevisionGradeAndSemesterReloadTheTree) {
    EXPECT_TRUE(Find<QToolButton>(u"btnRevise1"_s)->isChecked());
    QTest::mouseClick(Find<QToolButton>(u"btnGrade10"_s), Qt::LeftButton);
    EXPECT_EQ(Find<QToolButton>(u"btnSemester1"_s)->text(), u"전체"_s);
    EXPECT_FALSE(Find<QToolButton>(u"btnSemester2"_s)->isVisible());
    QTest::mouseClick(Find<QToolButton>(u"btnRevise2"_s), Qt::LeftButton);
    // The same revision again changes nothing.
    QTest::mouseClick(Find<QToolButton>(u"btnRevise2"_s), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>(u"btnGrade1"_s), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>(u"btnSemester2"_s), Qt::LeftButton);
    // Five bodies in all: the first load with no grade, h1 with semester all, revision 2015, grade
    // e1 starting at s1, and then s2. The repeated revision click adds none.
    EXPECT_EQ(fake.Sent("categChildList.json"),
              (QList<QByteArray>{"pId=0&pGradeId=&pReviseId=2022&pSemesterId=",
                                 "pId=0&pGradeId=h1&pReviseId=2022&pSemesterId=all",
                                 "pId=0&pGradeId=h1&pReviseId=2015&pSemesterId=all",
                                 "pId=0&pGradeId=e1&pReviseId=2015&pSemesterId=s1",
                                 "pId=0&pGradeId=e1&pReviseId=2015&pSemesterId=s2"}));
    EXPECT_EQ(screen->unitTree()->rootNode(0)->text(0), u"단원목록"_s);
    EXPECT_TRUE(kit->prompter.messages.isEmpty());
}

TEST_F(PatScreen, AUnitListsItsPatternsWithCountsAndLeaders) {
    // A major unit lists nothing and asks for nothing.
    Open(21);
    // A major unit's keys are never sent as a pattern list request.
    EXPECT_TRUE(fake.Sent("getPatList.json").isEmpty());
    EXPECT_EQ(screen->unitTree()->title(), u"cl_key = 21"_s);

    Open(31);
    EXPECT_EQ(fake.Sent("getPatList.json"), (QList<QByteArray>{"pMunitKey=3&pSunitKey=4&pPunitKey=0"}));
    EXPECT_EQ(ShownKeys(), (QList<int>{501, 502, 503}));
    // Three patterns in total, one each of base, app and adv, and none in panel 4.
    EXPECT_EQ((QStringList{Count(0), Count(1), Count(2), Count(3), Count(4)}),
              (QStringList{u"3"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s}));

    // Leaders for d2 and d4: both are looked up, d4 first, and the d2
    // leader is shown.
    EXPECT_EQ(fake.Sent("getLinkExamInfo.json"), (QList<QByteArray>{"pLinkExamKey=7004", "pLinkExamKey=7002"}));
    TFramePat* led = Card(501);
    // d1 has no leader, so the card opens on d2, the lowest difficulty that has one.
    EXPECT_EQ(led->difficulty(), 2);
    EXPECT_EQ((QList<bool>{led->hasLeader(1), led->hasLeader(2), led->hasLeader(3), led->hasLeader(4)}),
              (QList<bool>{false, true, false, true}));
    QTest::mouseClick(led->findChild<QWidget*>(u"imageCard"_s), Qt::LeftButton);
    // The preview gets 80000 + 7002 = 87002 and exam type obj from the getLinkExamInfo answer,
    // together with difficulty d2 and the pattern's name.
    EXPECT_EQ(shell.calls, (QStringList{u"ShowFormExamPreview 87002 obj d2 exam 분모가 같은 분수"_s}));

    // Without leaders the placeholder is shown and nothing opens.
    shell.calls.clear();
    QTest::mouseClick(Card(502)->findChild<QWidget*>(u"imageCard"_s), Qt::LeftButton);
    QTest::mouseClick(Card(502)->findChild<QWidget*>(u"linkImagePreview"_s), Qt::LeftButton);
    EXPECT_TRUE(shell.calls.isEmpty());
    // Pattern 502 has all-zero leaders, so its difficulty stays 0 and neither the card nor the
    // preview link opens anything.
    EXPECT_EQ(Card(502)->difficulty(), 0);

    // Choosing the pattern by its d4 icon shows the d4 leader; a difficulty
    // without a leader leaves the picture as it was.
    QTest::mouseClick(led->findChild<QWidget*>(u"imageDifficulty4"_s), Qt::LeftButton);
    EXPECT_TRUE(led->isCurrent());
    EXPECT_EQ(screen->selectedPatKey(), 501);
    // shownDifficulty follows the leader picture, while difficulty follows the pressed icon.
    EXPECT_EQ(led->shownDifficulty(), 4);
    QTest::mouseClick(led->findChild<QWidget*>(u"imageDifficulty1"_s), Qt::LeftButton);
    EXPECT_EQ(led->difficulty(), 1);
    // d1 has no leader, so the difficulty becomes 1 but the picture stays on the d4 leader.
    EXPECT_EQ(led->shownDifficulty(), 4);
    EXPECT_TRUE(led->isCurrent());
    // Two presses on the same pattern request its link exam list only once.
    EXPECT_EQ(fake.Sent("getHOPatLinkExamList.json"), (QList<QByteArray>{"pPatKey=501"}));
    EXPECT_TRUE(kit->prompter.messages.isEmpty());
}

TEST_F(PatScreen, EditingAPattern) {
    Open(31);
    TFramePat* card = Card(502);
    auto* order = card->findChild<QLineEdit*>(u"editPatOrder"_s);
    auto* update = card->findChild<QPushButton*>(u"btnUpdate"_s);

    // Nothing changed: nothing is sent. A typed order that is no number is
    // refused before anything is sent.
    QTest::mouseClick(update, Qt::LeftButton);
    // A non-digit order fails ParseOrder, so the warning is shown and no body is sent.
    order->setText(u"둘"_s);
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(kit->prompter.messages, (QStringList{u"유형 순서는 숫자로 입력하세요."_s}));
    EXPECT_TRUE(fake.Sent("editPat.json").isEmpty());

    // The type icon cycles; the new type and order are saved and the unit
    // listed again.
    order->setText(u"7"_s);
    // One click moves app to adv, following NextPatType's cycle.
    QTest::mouseClick(card->findChild<QWidget*>(u"imagePatType"_s), Qt::LeftButton);
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(fake.Sent("editPat.json"),
              (QList<QByteArray>{"pPatKey=502&pPatName=%EB%B6%84%EB%AA%A8%EA%B0%80+%EB%8B%A4%EB%A5%B8+%EB%B6%84%EC%88%98"
                                 "&pPatType=adv&pStatus=use&pBlockOrder=7"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->IsBuildingPage(); }, 10000));
    // A second getPatList request after the save shows the unit was listed again. The adv count
    // then rises from 1 to 2.
    EXPECT_EQ(fake.Sent("getPatList.json").size(), 2);
    EXPECT_EQ(fake.PatOf(502).value("pat_type"_L1).toString(), u"adv"_s);
    EXPECT_EQ(Count(3), u"2"_s);

    // A refused change puts the record's values back and says why.
    kit->prompter.messages.clear();
    // From here on, both editPat and editCategItem answer with FAIL.
    fake.refuseEdits = true;
    card = Card(502);
    card->findChild<QLineEdit*>(u"editPatName"_s)->setText(u"바뀐 이름"_s);
    QTest::mouseClick(card->findChild<QPushButton*>(u"btnUpdate"_s), Qt::LeftButton);
    // The name field returns to the record's value, the server's fail_msg is shown, and the unit
    // is not listed again.
    EXPECT_EQ(card->editedName(), u"분모가 다른 분수"_s);
    EXPECT_EQ(kit->prompter.messages, (QStringList{u"거부"_s}));
    EXPECT_EQ(fake.Sent("getPatList.json").size(), 2);
}

TEST_F(PatScreen, DeletingAndCreatingPatterns) {
    // No unit, a major unit, then a unit that takes patterns.
    QTest::mouseClick(Find<QPushButton>(u"btnCreatePat"_s), Qt::LeftButton);
    Open(21);
    QTest::mouseClick(Find<QPushButton>(u"btnCreatePat"_s), Qt::LeftButton);
    EXPECT_EQ(kit->prompter.messages,
              (QStringList{u"유형을 추가할 카테고리를 선택하세요."_s, u"대단원 에는 유형을 추가할수 없습니다."_s}));
    EXPECT_TRUE(shell.calls.isEmpty());

    Open(31);
    shell.addPat = [this](const TCategoryInfo&) {
        // Taken under the server's lock because Answer reads units under the same mutex.
        const std::lock_guard lock(fake.mutex);
        fake.units["3/4/0"].append(TPatServer::Pat(504, "새 유형", "other", 4, {}));
        return 1;
    };
    QTest::mouseClick(Find<QPushButton>(u"btnCreatePat"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->IsBuildingPage(); }, 10000));
    EXPECT_EQ(shell.calls, (QStringList{u"ShowFormAddPat 31"_s}));
    EXPECT_EQ(ShownKeys(), (QList<int>{501, 502, 503, 504}));

    QTest::mouseClick(Card(503)->findChild<QPushButton*>(u"btnDel"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->IsBuildingPage(); }, 10000));
    // The deletion body carries the order before the type, plus status deleted, unlike the update
    // body.
    EXPECT_EQ(fake.Sent("editPat.json"),
              (QList<QByteArray>{"pPatKey=503&pPatName=%EB%8C%80%EB%B6%84%EC%88%98&pBlockOrder=3&pPatType=adv"
                                 "&pStatus=deleted"}));
    EXPECT_EQ(ShownKeys(), (QList<int>{501, 502, 504}));
    // The total stays 3 because 504 was added and 503 removed, and the adv panel drops to 0.
    EXPECT_EQ(Count(0), u"3"_s);
    EXPECT_EQ(Count(3), u"0"_s);
}

TEST_F(PatScreen, MovingTheCartToAnotherUnit) {
    Open(31);
    TCategoryNode* target = Unit(32);
    {
        std::unique_ptr<QMenu> menu = screen->unitTree()->BuildContextMenu(target);
        // Moving is only offered when the pattern cart holds something. The other two items are
        // enabled regardless.
        EXPECT_FALSE(menu->findChild<QAction*>(u"menuItemMovePat"_s)->isEnabled()) << "the cart is empty";
        EXPECT_TRUE(menu->findChild<QAction*>(u"menuItemSelectLecture"_s)->isEnabled());
        EXPECT_TRUE(menu->findChild<QAction*>(u"menuItemAddCateg"_s)->isEnabled());
    }
    // Each select link adds its pattern to the pattern cart, so the cart label reads 2.
    QTest::mouseClick(Card(501)->findChild<QWidget*>(u"linkImageSelect"_s), Qt::LeftButton);
    QTest::mouseClick(Card(503)->findChild<QWidget*>(u"linkImageSelect"_s), Qt::LeftButton);
    EXPECT_EQ(Find<QLabel>(u"labelPatCart"_s)->text(), u"2"_s);

    std::unique_ptr<QMenu> menu = screen->unitTree()->BuildContextMenu(target);
    QAction* move = menu->findChild<QAction*>(u"menuItemMovePat"_s);
    ASSERT_TRUE(move->isEnabled());
    // The body carries unit 32's keys (3,5,0) and the keys in selection order. Afterwards the
    // target is selected and listed, the cart is emptied and its panel hidden, and the source unit
    // keeps only 502.
    move->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->IsBuildingPage(); }, 10000));
    EXPECT_EQ(fake.Sent("movePatCateg.json"),
              (QList<QByteArray>{R"({"munit_key":3,"sunit_key":5,"punit_key":0,"pat_list":[{"pat_key":501},{"pat_key":503}]})"}));
    EXPECT_EQ(screen->unitTree()->selectedNode(), target);
    EXPECT_EQ(ShownKeys(), (QList<int>{501, 503}));
    EXPECT_TRUE(screen->patCart().empty());
    EXPECT_FALSE(Find<QWidget>(u"panelPatCart"_s)->isVisible());
    EXPECT_EQ(fake.KeysOf("3/4/0"), (QList<int>{502}));
}

TEST_F(PatScreen, FolderMenuOfAPatternGroup) {
    Open(31);
    TCategoryNode* unit = Unit(31);
    // A nonzero punit_key makes unit 31 a pattern group. Adding a folder under it is disabled in
    // the menu, and calling the click anyway gives a refusal message.
    unit->info()->punit_key = 8;
    std::unique_ptr<QMenu> menu = screen->unitTree()->BuildContextMenu(unit);
    EXPECT_FALSE(menu->findChild<QAction*>(u"menuItemAddCateg"_s)->isEnabled());
    screen->unitTree()->menuItemAddCategClick();
    EXPECT_EQ(kit->prompter.messages, (QStringList{u"유형그룹 하위로 목록을 생성할수 없습니다."_s}));

    // The root offers adding only.
    menu = screen->unitTree()->BuildContextMenu(screen->unitTree()->rootNode(0));
    // Only menuItemAddCateg may be enabled on the root. Every other action must be disabled.
    for (QAction* action : menu->actions()) {
        EXPECT_EQ(action->isEnabled(), action->objectName() == "menuItemAddCateg"_L1) << action->text().toStdString();
    }
}

TEST_F(PatScreen, UnitFoldersGoThroughTheDialogInUnitModes) {
    // Grade 1 gives grade e1 and semester s1 under revision 2022, which is the params string every
    // dialog call must carry.
    QTest::mouseClick(Find<QToolButton>(u"btnGrade1"_s), Qt::LeftButton);
    Open(31);
    TCategoryTree* tree = screen->unitTree();
    const QString params = u"grade_id=e1&revise_id=2022&semester_id=s1"_s;

    // Each BuildContextMenu call picks the node the next menu click acts on, as the logged cl_key
    // shows.
    tree->BuildContextMenu(tree->rootNode(0));
    tree->menuItemAddCategClick();
    tree->BuildContextMenu(Unit(31));
    tree->menuItemAddCategClick();
    tree->BuildContextMenu(Unit(21));
    tree->menuItemEditCategClick();
    // Adding under the root passes the root label as the path. Adding under 31 joins its parent's
    // name and its own with " - ". Editing 21 passes its parent's path and edit_unit_categ.
    EXPECT_EQ(shell.calls,
              (QStringList{u"ShowFormAddCateg 0 [%1] 단원목록 createCategItem.json add_unit_categ"_s.arg(params),
                           u"ShowFormAddCateg 31 [%1] 1. 수와 연산 - 분수의 덧셈 createCategItem.json add_unit_categ"_s.arg(params),
                           u"ShowFormAddCateg 21 [%1] 단원목록 editCategItem.json edit_unit_categ"_s.arg(params)}));

    // A unit renamed through the dialog: its level is read again and its
    // parent becomes the current folder.
    shell.calls.clear();
    // Returns a copy of the record with a new name, standing for a confirmed dialog.
    shell.folderAnswer = [](const TCategoryInfo& data) {
        auto renamed = std::make_unique<TCategoryInfo>(data);
        renamed->cl_name = u"분수의 덧셈 (개정)"_s;
        return renamed;
    };
    const qsizetype lists = fake.Sent("categChildList.json").size();
    tree->BuildContextMenu(Unit(31));
    tree->menuItemEditCategClick();
    EXPECT_EQ(shell.calls,
              (QStringList{u"ShowFormAddCateg 31 [%1] 1. 수와 연산 editCategItem.json edit_unit_more_categ"_s.arg(params)}));
    const QList<QByteArray> sent = fake.Sent("categChildList.json");
    // A rename through the dialog adds exactly one child-list request, for the parent 21, and 21
    // becomes the selected node.
    ASSERT_EQ(sent.size(), lists + 1);
    EXPECT_EQ(sent.last(), "pId=21&pGradeId=e1&pReviseId=2022&pSemesterId=s1");
    EXPECT_EQ(tree->selectedNode(), Unit(21));
}

TEST_F(PatScreen, AUnitWithMoreThanFiftyPatternsShowsThemAll) {
    {
        const std::lock_guard lock(fake.mutex);
        // Keys 600 to 654 are added to unit 32 under the server's lock before the unit is opened.
        for (int i = 0; i < 55; ++i) {
            fake.units["3/5/0"].append(TPatServer::Pat(600 + i, "연습 유형", "base", i, {}));
        }
    }
    Open(32);
    ASSERT_EQ(ShownKeys().size(), 55);
    EXPECT_EQ(ShownKeys().last(), 654);
    EXPECT_EQ(Count(0), u"55"_s);
    const TFramePat* last = Card(654);
    // The scroll content reaches at least the bottom of the last card, so all 55 cards can be
    // scrolled to.
    EXPECT_GE(Find<TCardArea>(u"scrollBoxPat"_s)->content()->height(), last->geometry().bottom());

    // Another unit with fewer patterns hides the cards it does not need.
    Open(31);
    // Going back to a unit with three patterns shows only those three. The leftover cards are not
    // counted among the pattern cards.
    EXPECT_EQ(ShownKeys(), (QList<int>{501, 502, 503}));
}

TEST_F(PatScreen, TheSelectedUnitIsRenamedByItsLabel) {
    Open(31);
    TCategoryTree* tree = screen->unitTree();
    TCategoryNode* unit = Unit(31);
    const auto rename = [&](const QString& name) {
        // Opens the inline editor on column 0, types the name and commits it with Return.
        // processEvents lets the commit run before the checks. A failed ASSERT inside the lambda
        // only returns from the lambda.
        tree->treeCategory()->editItem(unit, 0);
        auto* editor = qobject_cast<QLineEdit*>(tree->treeCategory()->itemWidget(unit, 0));
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    rename(u"분수의 덧셈과 뺄셈"_s);
    // The label edit sends only the unit key and the new text.
    EXPECT_EQ(fake.Sent("editCategItem.json"),
              (QList<QByteArray>{"pClKey=31&pText=%EB%B6%84%EC%88%98%EC%9D%98+%EB%8D%A7%EC%85%88%EA%B3%BC+%EB%BA%84%EC%85%88"}));
    EXPECT_EQ(unit->info()->cl_name, u"분수의 덧셈과 뺄셈"_s);

    // Refused: the old name comes back, quietly.
    fake.refuseEdits = true;
    rename(u"다른 이름"_s);
    // The refused rename is still sent as a second request, but the label and cl_name keep the
    // accepted name and no message is shown.
    EXPECT_EQ(fake.Sent("editCategItem.json").size(), 2);
    EXPECT_EQ(unit->text(0), u"분수의 덧셈과 뺄셈"_s);
    EXPECT_EQ(unit->info()->cl_name, u"분수의 덧셈과 뺄셈"_s);
    EXPECT_TRUE(kit->prompter.messages.isEmpty());
}

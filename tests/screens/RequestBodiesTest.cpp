// The JSON bodies the card screens send, byte for byte: members in the order
// the server reads them. A scripted server answers and keeps every request.

#include "DevServerHarness.h"
#include "ScreenDriver.h"
#include "ScreenFixture.h"
#include "ScriptedServer.h"
#include "SessionKit.h"
#include "screens/concepts/FrameConceptManage.h"
#include "screens/concepts/FrameUnitMatchConcept.h"
#include "screens/exams/FrameExamManage.h"
#include "screens/exams/FrameExamTextManage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Folder 7 under the root, holding exams 101 and 102 (both "d2") or passages
// 31 and 32; every change is accepted; pictures do not exist.
QByteArray Answer(const TScriptedServer::Request& request) {
    // Wraps a body in a 200 OK response.
    const auto json = [](const QByteArray& body) { return TScriptedServer::Response(200, "OK", body); };
    // A request for the root (pId=0) gets folder 7 with its unit keys; any other parent gets an
    // empty list, so the tree stops at folder 7.
    if (request.path.endsWith("categChildList.json")) {
        return json(request.body.contains("pId=0") ? R"({"code":"OK","value":[{"id":"7","parent":"","text":"폴더",)"
                                                     R"("data":{"depth":1},"state":"close","block_order":0,)"
                                                     R"("munit_key":5,"sunit_key":6,"punit_key":7}]})"
                                                   : R"({"code":"OK","value":[]})");
    }
    if (request.path.endsWith("getExamList.json")) {
        return json(R"({"code":"OK","value":[{"exam_key":101,"difficulty":"d2","obj_option":"D","cl_key":7},)"
                    R"({"exam_key":102,"difficulty":"d2","obj_option":"D","cl_key":7}]})");
    }
    if (request.path.endsWith("getExamtextList.json")) {
        return json(R"({"code":"OK","value":[{"examtext_key":31},{"examtext_key":32}]})");
    }
    // Both concept listings return the same two concepts, 41 and 42, in folder 7.
    if (request.path.endsWith("getConceptList.json") || request.path.endsWith("getUnitMatchExceptConceptList.json")) {
        return json(R"({"code":"OK","value":[{"concept_key":41,"cl_key":7},{"concept_key":42,"cl_key":7}]})");
    }
    // Any other JSON request is accepted with an empty value object.
    if (request.path.endsWith(".json")) {
        return json(R"({"code":"OK","value":{}})");
    }
    // Everything else, pictures included, gets a 404.
    return TScriptedServer::Response(404, "Not Found", {}, "text/plain");
}

class RequestBodies : public ::testing::Test {
protected:
    // The kit is built from the temporary folder and the server's address. User key 12 then
    // appears in the bodies checked below.
    RequestBodies() : kit(TestSettings(temp.path(), server.url())) {
        kit.user.user_key = 12;
        icons.Load(QStringLiteral(NUMIRA_TEST_SHARE_DIR "/quillfen/numira"));
    }
    // The body of the last request to the address.
    QByteArray LastBody(const char* address) const {
        QByteArray body;
        for (const TScriptedServer::Request& request : server.requests()) {
            if (request.path.endsWith(address)) {
                body = request.body;
            }
        }
        return body;
    }
    template <typename Screen>
    std::unique_ptr<Screen> Open() {
        auto screen = std::make_unique<Screen>(context, nullptr);
        screen->resize(1400, 900);
        screen->show();
        screen->LoadFrame();
        TScreenDriver driver(screen.get());
        EXPECT_NE(driver.OpenPath({7}), nullptr);
        driver.ClickSelect(0);
        driver.ClickSelect(1);
        return screen;
    }

    // Members are initialised in declaration order: temp and server come before kit, whose
    // constructor reads them, and context comes after the session, shell and icons it refers to.
    QTemporaryDir temp;
    TScriptedServer server{Answer};
    TSessionKit kit;
    TFakeShell shell;
    TIconLists icons;
    TScreenContext context{kit.session, shell, icons};
};

} // namespace

TEST_F(RequestBodies, TheCartsRequestsNameTheirMembersInTheServersOrder) {
    struct Case {
        const char* item;
        const char* address;
        const char* body;
    } cases[] = {
        {"menuItemAddTwins", "addTwinsExam.json", R"({"twins_key":0,"exam_list":[{"exam_key":101},{"exam_key":102}]})"},
        {"menuItemAddSame", "addSameExam.json", R"({"user_key":12,"exam_list":[{"exam_key":101},{"exam_key":102}]})"},
        {"menuItemDeleteExam", "deleteExam.json", R"({"userKey":12,"examArray":[{"exam_key":101},{"exam_key":102}]})"},
    };
    // A fresh screen per case keeps each cart at the same two items.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto screen = Open<TFrameExamManage>();
        TScreenDriver(screen.get()).ChooseFromCartMenu(QString::fromLatin1(c.item));
        EXPECT_EQ(LastBody(c.address), c.body);
    }

    auto passages = Open<TFrameExamTextManage>();
    TScreenDriver(passages.get()).ChooseFromCartMenu(u"menuItemSameText"_s);
    EXPECT_EQ(LastBody("addSameExamText.json"),
              R"({"user_key":12,"examtext_list":[{"examtext_key":31},{"examtext_key":32}]})");

    // A drop of the cart on a folder moves it there.
    auto exams = Open<TFrameExamManage>();
    TScreenDriver driver(exams.get());
    // Dragging card 0 onto node 7 sends the move request for the whole cart.
    driver.DropOnNode(driver.CardAt(0), driver.Node(7));
    EXPECT_EQ(LastBody("moveExamCateg.json"), R"({"clKey":7,"examArray":[{"exam_key":101},{"exam_key":102}]})");
}

TEST_F(RequestBodies, ConceptsAreMovedAndLinkedInCartOrder) {
    auto concepts = Open<TFrameConceptManage>();
    TScreenDriver driver(concepts.get());
    driver.DropOnNode(driver.CardAt(0), driver.Node(7));
    EXPECT_EQ(LastBody("moveConceptCateg.json"), R"({"clKey":7,"conceptArray":[{"concept_key":41},{"concept_key":42}]})");

    TFrameUnitMatchConcept match(context, nullptr);
    match.resize(1400, 900);
    match.show();
    match.LoadFrame();
    match.curriculum()->btnGradeClick(7);
    TScreenDriver matching(&match);
    ASSERT_NE(matching.OpenPath({7}), nullptr);
    // Waits until the concept tree holds node 7 under its first root before clicking it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return match.conceptTree()->FindChild(match.conceptTree()->rootNode(0), 7); }));
    match.conceptTree()->treeCategoryClick(match.conceptTree()->FindChild(match.conceptTree()->rootNode(0), 7));
    matching.WaitBuilt();
    // Selecting slot 1 before slot 0 puts concept 42 ahead of 41 in the cart, which is why 42 gets
    // block_order 0 and 41 gets block_order 1.
    for (const int slot : {1, 0}) {
        TScreenDriver::ClickIn(matching.CardAt(slot, u"scrollBoxConcept"_s), u"linkImageSelect"_s);
    }
    match.menuItemAddMatchConceptClick(matching.Node(7));
    EXPECT_EQ(LastBody("unitMatchConcept.json"),
              R"({"munit_key":5,"sunit_key":6,"punit_key":7,"concept_list":[{"concept_key":42,"block_order":0},)"
              R"({"concept_key":41,"block_order":1}]})");
    // The query string carries the folder key and the three unit keys from the folder reply, in
    // that order.
    EXPECT_TRUE(LastBody("getUnitMatchExceptConceptList.json").startsWith("pClKey=7&pMunitKey=5&pSunitKey=6&pPunitKey=7"));
}

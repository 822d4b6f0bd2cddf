/*
 * Tests the folder dialog TFormAddCateg. Each test builds a dialog with TDialogKit, calls LoadForm
 * with a folder, a parameter string, a path label, a request path and a mode, and types into the
 * edits the way a Korean input method would. It then clicks the add button and checks the single
 * request the TScriptedServer recorded, the messages the recording prompter caught, and the folder
 * TakeNewCategory hands over. LoadForm comes before show() or exec(), and TakeNewCategory comes
 * after the button. The last test repeats the flow against TDevServerHarness and checks the result
 * by listing the server's children.
 */
#include "screens/common/FormAddCateg.h"

#include "DevServerHarness.h"
#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "ScriptedServer.h"
#include "SessionKit.h"
#include "platform/CodePage.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Exam paths are expected to go out form-urlencoded, and pattern paths as JSON in code page 949.
// The dialog sends to whichever path LoadForm is given.
const QString kExamCreate =
    u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/createCategItem.json"_s;
const QString kExamEdit =
    u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/editCategItem.json"_s;
const QString kPatCreate =
    u"/application/ruzozuvaz_member/contents_manage/pat_manage/pat_manage/createCategItem.json"_s;
const QString kPatEdit =
    u"/application/ruzozuvaz_member/contents_manage/pat_manage/pat_manage/editCategItem.json"_s;

// A dialog talking to a scripted server that answers every request with one
// reply.
struct TDialogKit {
    // Members are built in declaration order, not initializer order. So temp exists before
    // temp.path() is read, server before server.url(), and parts before prompter and dialog refer
    // into it.
    explicit TDialogKit(const QByteArray& reply)
        : server(TScriptedServer::Always(TScriptedServer::Response(200, "OK", reply))),
          parts(TestSettings(temp.path(), server.url())), prompter(parts.prompter), dialog(parts.session) {}

    QTemporaryDir temp;
    TScriptedServer server;
    TSessionKit parts;
    // Refers into parts, so it is only valid while this kit lives.
    TRecordingPrompter& prompter;
    TFormAddCateg dialog;
};

// The folder a dialog works on: the parent in the add modes, the folder itself
// in the edit modes.
TCategoryInfo Folder() {
    // Key 42, parent 40, depth 2 and order 7 show up in the expected results. The add modes send
    // parent 42 and depth 3 (2 + 1); the edit modes keep 42, 40 and 2. The outline already uses
    // "\r\n", and the null comment is sent as "-".
    TCategoryInfo r;
    r.cl_key = 42;
    r.parent_key = 40;
    r.cl_name = u"일차함수"_s;
    r.depth = 2;
    r.categ_status = u"open"_s;
    r.order = 7;
    r.outline = u"기울기와 절편\r\n그래프 그리기"_s;
    r.comment = QString();
    return r;
}

// Typing as a Korean input method does: ASCII as key presses, everything
// else as committed text.
void Type(QWidget* widget, const QString& text) {
    // ASCII goes through keyClick so validators and key handlers see real key presses;
    // OrderTakesDigitsOnly depends on this. A newline becomes Return so a QPlainTextEdit starts a
    // new paragraph. Any other character is sent as one input-method commit of that single
    // character.
    for (const QChar ch : text) {
        if (ch == u'\n') {
            QTest::keyClick(widget, Qt::Key_Return);
        } else if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, ch.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(widget, &commit);
        }
    }
}

// Clearing first means the whole text is typed into an empty edit, and an empty text leaves the
// edit empty.
void Retype(QLineEdit* edit, const QString& text) {
    edit->clear();
    Type(edit, text);
}

// A created folder as the server returns it; its parent, depth and name
// differ from what the dialog knows, so that overrides show.
const QByteArray kCreatedReply =
    R"({"code":"OK","value":{"id":"901","parent":"5","text":"서버가 지은 이름","data":{"depth":9},)"
    R"("state":"open","block_order":"11","munit_key":"0"}})";

} // namespace

// Each mode: what the dialog shows, the request it sends (path, encoding,
// body in order), and the folder it hands back.
TEST(FormAddCateg, ModesSendTheirRequestAndReturnTheirFolder) {
    // edit: the button caption, name and order are prefilled as in the edit modes. memos: the
    // outline and comment memos are visible.
    struct Shown {
        bool edit, memos;
    };
    struct Sent {
        QString path;
        // true expects an application/x-www-form-urlencoded content type; false expects
        // application/json.
        bool form;
        const char* body; // UTF-8; JSON bodies travel as code page 949
    };
    // The folder expected from TakeNewCategory after the request.
    struct Returned {
        qint32 key, parentKey, depth;
        const char* name;
        qint32 order;
    };
    // Empty outlineLine means the outline memo is left untouched.
    struct Case {
        const char* mode;
        const char* params;
        Shown shown;
        const char* order;       // typed into the order edit
        const char* outlineLine; // typed as a new line under the prefilled outline
        Sent sent;
        QByteArray reply;
        Returned folder;
    } cases[] = {
        {"add_categ",
         "",
         {false, false},
         "3",
         "",
         {kExamCreate, true, "pParentId=42&pDepth=3&pText=%ED%95%A8%EC%88%98+%EB%8B%A8%EC%9B%90&pOrder=3"},
         kCreatedReply,
         {901, 42, 3, "함수 단원", 11}},
        {"edit_categ",
         "",
         {true, false},
         "12",
         "",
         {kExamEdit, true, "pId=42&pText=%ED%95%A8%EC%88%98+%EB%8B%A8%EC%9B%90&pOrder=12"},
         R"({"code":"OK"})",
         {42, 40, 2, "함수 단원", 12}},
        {"add_unit_categ",
         "grade_id=m1&revise_id=2015&semester_id=s1",
         {false, false},
         "3",
         "",
         {kPatCreate, false,
          R"({"grade_id":"m1","revise_id":"2015","semester_id":"s1","parent_id":42,"text":"함수 단원","order":3})"},
         kCreatedReply,
         {901, 5, 9, "서버가 지은 이름", 11}},
        {"add_unit_more_categ",
         "grade_id=h1&revise_id=2022&semester_id=all",
         {false, true},
         "0",
         "연습",
         {kPatCreate, false,
          R"({"grade_id":"h1","revise_id":"2022","semester_id":"all","parent_id":42,"text":"함수 단원","order":0,)"
          R"("outline":"기울기와 절편\r\n그래프 그리기\r\n연습","comment":"-"})"},
         kCreatedReply,
         {901, 5, 9, "서버가 지은 이름", 11}},
        {"edit_unit_categ",
         "",
         {true, false},
         "4",
         "",
         {kPatEdit, false, R"({"id":42,"text":"함수 단원","order":4})"},
         R"({"code":"OK","value":null})",
         {42, 40, 2, "함수 단원", 4}},
        {"edit_unit_more_categ",
         "",
         {true, true},
         "4",
         "",
         {kPatEdit, false,
          R"({"id":42,"text":"함수 단원","order":4,"outline":"기울기와 절편\r\n그래프 그리기","comment":"-"})"},
         R"({"code":"OK"})",
         {42, 40, 2, "함수 단원", 4}},
    };
    // In add_categ the returned folder gets key 901 and order 11 from the reply, but parent 42,
    // depth 3 and the name from the dialog. The add_unit modes instead take parent 5, depth 9 and
    // the name from the reply. Edit modes keep the loaded key, parent and depth, and return the
    // typed name and order (for example 12).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new kit per case, so the request log and the prompter start empty.
        TDialogKit kit(c.reply);
        TFormAddCateg& d = kit.dialog;
        // For the unit add modes, the parameter string's fields reappear as the first JSON members
        // of the body, before parent_id.
        d.LoadForm(Folder(), QString::fromUtf8(c.params), u"파일목록 - 중학교 - 일차함수"_s, c.sent.path,
                   QString::fromLatin1(c.mode));
        // Taken before show(), so the next check proves showing does not resize the dialog.
        const QSize loaded = d.size();
        d.show();

        EXPECT_EQ(d.size(), loaded) << "the caller places the dialog by the size LoadForm left";
        EXPECT_EQ(d.labelParentPath->text(), u"파일목록 - 중학교 - 일차함수"_s);
        // isVisible only reports true after show(), which is why the dialog is shown first.
        EXPECT_EQ(d.memoUnitOutline->isVisible(), c.shown.memos);
        EXPECT_EQ(d.memoUnitComment->isVisible(), c.shown.memos);
        EXPECT_EQ(d.btnAddCateg->text(), c.shown.edit ? u"단원변경"_s : u"단원 추가"_s);
        EXPECT_EQ(d.editCategName->text(), c.shown.edit ? u"일차함수"_s : QString());
        // Add modes start the order at "0"; edit modes start it at the folder's order 7.
        EXPECT_EQ(d.editOrder->text(), c.shown.edit ? u"7"_s : u"0"_s);

        Retype(d.editCategName, u"함수 단원"_s);
        Retype(d.editOrder, QString::fromLatin1(c.order));
        if (*c.outlineLine) {
            // A new last line under the prefilled outline.
            d.memoUnitOutline->moveCursor(QTextCursor::End);
            QTest::keyClick(d.memoUnitOutline, Qt::Key_Return);
            Type(d.memoUnitOutline, QString::fromUtf8(c.outlineLine));
        }
        // The request is checked right after the click with no waiting, so the click handler
        // finishes the whole exchange before it returns.
        QTest::mouseClick(d.btnAddCateg, Qt::LeftButton);

        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
        const QList<TScriptedServer::Request> requests = kit.server.requests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].path, c.sent.path.toUtf8());
        EXPECT_TRUE(requests[0]
                        .headers.value("content-type")
                        .startsWith(c.sent.form ? "application/x-www-form-urlencoded" : "application/json"));
        // The expected UTF-8 text is converted to code page 949. Form bodies are percent-encoded
        // ASCII, so the conversion leaves them unchanged.
        EXPECT_EQ(requests[0].body, ToCodePage949(QString::fromUtf8(c.sent.body)));
        // A raw byte check that does not go through ToCodePage949, so a body sent as UTF-8 fails
        // here even if both conversions agree.
        if (!c.sent.form) {
            // "함수" in code page 949, not UTF-8.
            EXPECT_TRUE(requests[0].body.contains("\xC7\xD4\xBC\xF6"));
        }

        // Ownership passes to the caller; the second call below must then return null.
        const std::unique_ptr<TCategoryInfo> folder = d.TakeNewCategory();
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->cl_key, c.folder.key);
        EXPECT_EQ(folder->parent_key, c.folder.parentKey);
        EXPECT_EQ(folder->depth, c.folder.depth);
        EXPECT_EQ(folder->cl_name, QString::fromUtf8(c.folder.name));
        EXPECT_EQ(folder->order, c.folder.order);
        // The joined messages are printed so a failed case shows what the user was told.
        EXPECT_TRUE(kit.prompter.messages.isEmpty()) << kit.prompter.messages.join(u'|').toStdString();
        EXPECT_FALSE(d.TakeNewCategory()) << "handed over once";
    }
}

// A request that fails closes the dialog with no folder; the user is told why
// once, by the server's text where it sent one.
TEST(FormAddCateg, FailedRequestReturnsNoFolder) {
    // message is the one text the prompter must have received, and no other.
    struct Case {
        const char* name;
        const char* mode;
        QByteArray reply;
        QString message;
    } cases[] = {
        {"refused with a reason", "add_categ",
         R"({"code":"FAIL","value":{"fail_msg":"같은 이름의 폴더가 있습니다."}})",
         u"같은 이름의 폴더가 있습니다."_s},
        {"refused without a reason, add", "add_unit_categ", R"({"code":"FAIL"})",
         u"폴더를 생성하지 못했습니다."_s},
        {"refused without a reason, edit", "edit_categ", R"({"code":"FAIL","value":null})",
         u"폴더를 수정중 에러가 발생하였습니다."_s},
        {"not JSON", "edit_unit_categ", "<html>busy</html>", u"잘못된 값을 받아왔습니다."_s},
        {"OK without the folder", "add_categ", R"({"code":"OK"})", u"잘못된 값을 받아왔습니다."_s},
        {"OK with a folder that cannot be read", "add_unit_more_categ",
         R"({"code":"OK","value":{"id":"3","data":"deep"}})", u"잘못된 값을 받아왔습니다."_s},
    };
    // The cases cover a server reason used word for word, two default texts that differ between
    // add and edit, and three replies the dialog cannot use, which all share one message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogKit kit(c.reply);
        TFormAddCateg& d = kit.dialog;
        // The path is always kExamCreate and the server answers every path the same way, so only
        // the mode selects the body format and the fallback message.
        d.LoadForm(Folder(), {}, u"파일목록"_s, kExamCreate, QString::fromLatin1(c.mode));
        d.show();
        Retype(d.editCategName, u"새 단원"_s);
        QTest::mouseClick(d.btnAddCateg, Qt::LeftButton);

        // One request and no retry, whatever the reply.
        EXPECT_EQ(kit.server.requests().size(), 1);
        // A failure still accepts the dialog, so callers must check TakeNewCategory rather than
        // the result to tell success from failure.
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.TakeNewCategory());
        // Comparing whole lists makes sure the user is told exactly once.
        EXPECT_EQ(kit.prompter.messages, QStringList{c.message});
    }
}

// The button wants a name and an order; without one it only moves the focus
// there and the dialog stays open.
TEST(FormAddCateg, MissingNameOrOrderSendsNothing) {
    // focused is the objectName the click should leave focused. With both fields missing the name
    // wins, because it is checked first.
    struct Case {
        const char* name;
        QString categName, order;
        const char* focused;
    } cases[] = {
        {"no name", {}, u"3"_s, "editCategName"},
        {"no order", u"새 단원"_s, {}, "editOrder"},
        {"neither", {}, {}, "editCategName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogKit kit(R"({"code":"OK"})");
        TFormAddCateg& d = kit.dialog;
        // An edit mode fills both fields; Retype then empties whichever one the case leaves blank.
        d.LoadForm(Folder(), {}, u"파일목록"_s, kExamEdit, u"edit_categ"_s);
        d.show();
        // The window is activated so setFocus and the handler's focus moves take effect while the
        // test runs.
        d.activateWindow();
        Retype(d.editCategName, c.categName);
        Retype(d.editOrder, c.order);
        // Focus starts on the button, so a focused edit afterwards can only be the click handler's
        // doing.
        d.btnAddCateg->setFocus();
        QTest::mouseClick(d.btnAddCateg, Qt::LeftButton);

        EXPECT_TRUE(kit.server.requests().isEmpty());
        EXPECT_TRUE(d.isVisible());
        ASSERT_TRUE(d.focusWidget());
        // Matched by objectName, so the edits must keep the names editCategName and editOrder.
        EXPECT_EQ(d.focusWidget()->objectName(), QString::fromLatin1(c.focused));
        EXPECT_FALSE(d.TakeNewCategory());
    }
}

// Typing "-1a2.5" keeps only the digits, giving "125". Eleven digits are cut to nine, because
// 999,999,999 fits in a qint32 (maximum 2,147,483,647) while some ten-digit numbers do not.
TEST(FormAddCateg, OrderTakesDigitsOnly) {
    TDialogKit kit(R"({"code":"OK"})");
    TFormAddCateg& d = kit.dialog;
    d.LoadForm(Folder(), {}, u"파일목록"_s, kExamCreate, u"add_categ"_s);
    Retype(d.editOrder, u"-1a2.5"_s);
    EXPECT_EQ(d.editOrder->text(), u"125"_s);
    Retype(d.editOrder, u"12345678901"_s);
    EXPECT_EQ(d.editOrder->text(), u"123456789"_s) << "an order always fits 32 bits";
}

// Run modally, as the main window does: the name edit has the focus at once,
// Escape cancels without a request, Enter in the name edit sends.
TEST(FormAddCateg, ModalKeys) {
    {
        // The focus is read inside the callback before any typing, so it shows where exec() put
        // it. The typed name must not be sent after Escape.
        TDialogKit kit(kCreatedReply);
        kit.dialog.LoadForm(Folder(), {}, u"파일목록"_s, kExamCreate, u"add_categ"_s);
        QString focused;
        // The callback drives the dialog while exec() below is running, so exec() returns with the
        // result the callback's keys produced.
        WhenModal<TFormAddCateg>([&focused](TFormAddCateg* d) {
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            Type(d->editCategName, u"지우지 않을 이름"_s);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_EQ(kit.dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(focused, u"editCategName"_s);
        EXPECT_TRUE(kit.server.requests().isEmpty());
        EXPECT_FALSE(kit.dialog.TakeNewCategory());
    }
    {
        // The order stays at its add-mode "0", which counts as given, so Enter in the name edit
        // alone is enough to send.
        TDialogKit kit(kCreatedReply);
        kit.dialog.LoadForm(Folder(), {}, u"파일목록"_s, kExamCreate, u"add_categ"_s);
        WhenModal<TFormAddCateg>([](TFormAddCateg* d) {
            Type(d->editCategName, u"새 단원"_s);
            QTest::keyClick(d->editCategName, Qt::Key_Return);
        });
        EXPECT_EQ(kit.dialog.exec(), QDialog::Accepted);
        ASSERT_EQ(kit.server.requests().size(), 1);
        const std::unique_ptr<TCategoryInfo> folder = kit.dialog.TakeNewCategory();
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->cl_name, u"새 단원"_s);
    }
}

// Against the stand-in server: a folder added, renamed and reordered, and a
// unit with its outline, all as the server then lists them.
TEST(FormAddCateg, FoldersReachTheStandInServer) {
    // Gives settings that point the session at the development server, so these requests really
    // create and edit folders.
    TDevServerHarness harness;
    TSessionKit parts(harness.settings());
    // Builds a new dialog for each call and returns what TakeNewCategory gives. On failure that is
    // null, and the reason is left in parts.prompter.messages.
    const auto run = [&parts](const TCategoryInfo& data, const QString& params, const QString& url,
                              const QString& mode, const QString& name, const QString& order,
                              const QString& outline = {}) {
        TFormAddCateg d(parts.session);
        d.LoadForm(data, params, u"파일목록"_s, url, mode);
        d.show();
        Retype(d.editCategName, name);
        Retype(d.editOrder, order);
        // A given outline replaces the memo's text instead of being appended to it.
        if (!outline.isEmpty()) {
            d.memoUnitOutline->clear();
            Type(d.memoUnitOutline, outline);
        }
        QTest::mouseClick(d.btnAddCateg, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        return d.TakeNewCategory();
    };
    // The server's children of a folder, by key.
    const auto children = [&parts](const QString& path, const QString& params) {
        TPostResult result;
        parts.api.PostRequest(parts.api.Url(path), params, u"form"_s, result, true);
        EXPECT_TRUE(result.ret);
        std::map<qint32, std::unique_ptr<TCategoryInfo>> byKey;
        for (const TJsonRef node : result.value()) {
            std::unique_ptr<TCategoryInfo> r = ReadCategoryInfo(node);
            byKey[r->cl_key] = std::move(r);
        }
        return byKey;
    };
    const QString examList =
        u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/categChildList.json"_s;

    // A default TCategoryInfo as parent. The created folder then comes back with depth 1 and is
    // listed under pId=0.
    TCategoryInfo root;
    const std::unique_ptr<TCategoryInfo> added =
        run(root, {}, kExamCreate, u"add_categ"_s, u"새 단원 가"_s, u"2"_s);
    ASSERT_TRUE(added) << parts.prompter.messages.join(u'|').toStdString();
    EXPECT_GT(added->cl_key, 0);
    EXPECT_EQ(added->depth, 1);
    {
        const auto listed = children(examList, u"pId=0"_s);
        ASSERT_TRUE(listed.count(added->cl_key));
        EXPECT_EQ(listed.at(added->cl_key)->cl_name, u"새 단원 가"_s);
        EXPECT_EQ(listed.at(added->cl_key)->order, 2);
    }

    // Editing *added sends its own key, so the listing should show the same key with the new name
    // and order.
    const std::unique_ptr<TCategoryInfo> renamed =
        run(*added, {}, kExamEdit, u"edit_categ"_s, u"바뀐 단원"_s, u"5"_s);
    ASSERT_TRUE(renamed) << parts.prompter.messages.join(u'|').toStdString();
    {
        const auto listed = children(examList, u"pId=0"_s);
        ASSERT_TRUE(listed.count(added->cl_key));
        EXPECT_EQ(listed.at(added->cl_key)->cl_name, u"바뀐 단원"_s);
        EXPECT_EQ(listed.at(added->cl_key)->order, 5);
    }

    // A unit folder at the top of a grade's tree, its outline on two lines.
    const std::unique_ptr<TCategoryInfo> unit =
        run(root, u"grade_id=m1&revise_id=2015&semester_id=s1"_s, kPatCreate, u"add_unit_more_categ"_s,
            u"일차함수 활용"_s, u"1"_s, u"속력 문제\n거리 문제"_s);
    // The outline was typed with "\n" and comes back with "\r\n". The comment, never typed, comes
    // back as "-".
    ASSERT_TRUE(unit) << parts.prompter.messages.join(u'|').toStdString();
    EXPECT_EQ(unit->cl_name, u"일차함수 활용"_s);
    EXPECT_EQ(unit->outline, u"속력 문제\r\n거리 문제"_s);
    EXPECT_EQ(unit->comment, u"-"_s);
    // Across all three runs nothing was shown to the user.
    EXPECT_TRUE(parts.prompter.messages.isEmpty()) << parts.prompter.messages.join(u'|').toStdString();
}

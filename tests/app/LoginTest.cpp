/*
 * Tests the login dialog that the main window's FormCreate opens, against either the dev server
 * harness or a scripted server with canned replies. Each test installs a WhenModal handler that
 * types into the dialog. It then checks FormCreate's result, the user record and the messages the
 * recording prompter collected. The failure tests also check that the dialog stays open for
 * another try, and that one form-encoded request reached the login path.
 */
#include "DevServerHarness.h"
#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "ScriptedServer.h"
#include "app/CallWait.h"
#include "app/FormLogin.h"
#include "app/FormNumiraManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kLoginError = QString::fromUtf8(kLoginErrorText);

// Types the password as a user would and presses the login button.
void LogIn(TFormLogin* dialog, const QString& password) {
    // Cleared first so a second attempt does not add to the password typed before.
    dialog->editUserPass->clear();
    QTest::keyClicks(dialog->editUserPass, password);
    QTest::mouseClick(dialog->btnLogin, Qt::LeftButton);
}

class Login : public ::testing::Test {
protected:
    TDevServerHarness harness;
    TRecordingPrompter prompter;
    TUserInfo user;
};

// The program pointed at a scripted server that answers every login with the
// given reply body.
struct ScriptedLogin {
    // Members are built in the order they are declared, so temp, server, prompter and user already
    // exist when context reads temp.path() and server.url() and takes references to the others.
    explicit ScriptedLogin(const QByteArray& body)
        : server(TScriptedServer::Always(TScriptedServer::Response(200, "OK", body))),
          context(TestSettings(temp.path(), server.url()), prompter, user) {}
    QTemporaryDir temp;
    TScriptedServer server;
    TRecordingPrompter prompter;
    TUserInfo user;
    TAppContext context;
};

} // namespace

TEST_F(Login, SuccessFillsTheUserRecordAndTheHeader) {
    TAppContext context(harness.settings(), prompter, user);
    TFormNumiraManager window(context);
    bool prefilled = false;
    WhenModal<TFormLogin>([&](TFormLogin* dialog) {
        prefilled = dialog->editUserID->text() == "mgr" && dialog->editUserPass->text().isEmpty() &&
                    dialog->focusWidget() == dialog->editUserID && dialog->windowTitle() == "컨텐츠 관리";
        // The ID field is prefilled with "mgr", so only the password is typed.
        LogIn(dialog, "numira-demo");
    });
    ASSERT_TRUE(window.FormCreate());
    EXPECT_TRUE(prefilled);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    EXPECT_EQ(user.user_id, "mgr");
    EXPECT_EQ(user.user_name, "김수진");
    EXPECT_EQ(user.user_key, 12);  // the key the server gave, never a fixed one
    EXPECT_EQ(user.school_key, 1);
    EXPECT_EQ(user.tool_type, "numira");
    // The user folder sits under the data root, by school key and then by user key: 1 and then 12.
    EXPECT_EQ(context.layout.GetUserFolder(), context.layout.GetDataRoot() + "/1/12");

    window.show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.labelName->text(), "김수진님 의 오늘의 체크리스트!");
    EXPECT_EQ(window.labelProcess1->text(), "문항 검수 : 20");
    EXPECT_EQ(window.labelProcess2->text(), "강의 검수 : 10");
    EXPECT_EQ(window.labelProcess3->text(), "컨텐츠 오류 신고 : 15");
    EXPECT_EQ(window.labelProcess4->text(), "알바생 관리 : 15");
}

TEST_F(Login, RejectionShowsTheServersTextAndAllowsAnotherAttempt) {
    TAppContext context(harness.settings(), prompter, user);
    TFormNumiraManager window(context);
    bool stayedOpen = false;
    WhenModal<TFormLogin>([&](TFormLogin* dialog) {
        LogIn(dialog, "wrong");
        // After the rejected attempt, the dialog is still open for the second, correct one.
        stayedOpen = dialog->isVisible();
        LogIn(dialog, "numira-demo");
    });
    ASSERT_TRUE(window.FormCreate());
    EXPECT_TRUE(stayedOpen);
    // The server's rejection text is shown once, with no generic login error added.
    EXPECT_EQ(prompter.messages, QStringList{"아이디 또는 비밀번호가 올바르지 않습니다."});
    EXPECT_EQ(user.user_name, "김수진");
}

TEST_F(Login, CancelEndsWithoutTheMainWindow) {
    TAppContext context(harness.settings(), prompter, user);
    TFormNumiraManager window(context);
    WhenModal<TFormLogin>([](TFormLogin* dialog) { dialog->close(); });
    EXPECT_FALSE(window.FormCreate());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(user.user_name.isEmpty());
    EXPECT_EQ(user.user_key, 0);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(Login, UntrustedCertificateIsRefusedWithAClearMessage) {
    TSettings settings = harness.settings();
    // Without the CA file the harness's certificate is not trusted, so the login call fails before
    // any reply is read.
    settings.caFile.clear();
    TAppContext context(settings, prompter, user);
    TFormNumiraManager window(context);
    WhenModal<TFormLogin>([](TFormLogin* dialog) {
        LogIn(dialog, "numira-demo");
        // Closing the dialog after the failed attempt makes FormCreate return false.
        dialog->reject();
    });
    EXPECT_FALSE(window.FormCreate());
    EXPECT_EQ(prompter.messages, (QStringList{QString::fromUtf8(kUntrustedServerText), kLoginError}));
    EXPECT_TRUE(user.user_name.isEmpty());
}

TEST(LoginReplies, ALoginTheUserStopsSaysSoOnceAndStaysOpen) {
    // A server that takes its time over the login.
    TScriptedServer server([](const TScriptedServer::Request&, TScriptedServer::Reply& reply) {
        // Replies only if Pause returns true after 20 seconds; the test cancels long before that.
        if (reply.Pause(std::chrono::seconds(20))) {
            reply.Send(TScriptedServer::Response(200, "OK", R"({"code":"OK","value":{"user_key":65}})"));
        }
    });
    QTemporaryDir temp;
    TRecordingPrompter prompter;
    TUserInfo user;
    TAppContext context(TestSettings(temp.path(), server.url()), prompter, user);
    TFormNumiraManager window(context);
    bool stayedOpen = false;
    WhenModal<TFormLogin>([&](TFormLogin* dialog) {
        // Escape on the waiting panel's window, once the panel is there.
        std::function<void()> escape = [&] {
            const QWidgetList widgets = QApplication::allWidgets();
            if (std::any_of(widgets.begin(), widgets.end(), [](QWidget* w) {
                    return qobject_cast<TCallWaitPanel*>(w) && w->isVisible();
                })) {
                QTest::keyClick(dialog->editUserPass, Qt::Key_Escape);
            } else {
                QTimer::singleShot(50, dialog, escape);
            }
        };
        // The timer is armed before LogIn, because the click waits for the call to end, and only
        // queued events can run meanwhile.
        QTimer::singleShot(50, dialog, escape);
        LogIn(dialog, "pw");
        stayedOpen = dialog->isVisible();
        dialog->reject();
    });
    EXPECT_FALSE(window.FormCreate());
    EXPECT_TRUE(stayedOpen);
    // A cancelled call shows only the cancellation text, once, and not the login error.
    EXPECT_EQ(prompter.messages, QStringList{QString::fromUtf8(kCallCancelledText)});
    EXPECT_TRUE(user.user_name.isEmpty());
}

TEST(LoginReplies, UnusableRepliesShowTheLoginErrorText) {
    struct Case {
        const char* name;
        QByteArray body;
        QStringList messages;
    } cases[] = {
        {"OK without value", R"({"code":"OK"})", {kLoginError}},
        {"OK with null value", R"({"code":"OK","value":null})", {kLoginError}},
        {"OK with a text value", R"({"code":"OK","value":"user"})", {kLoginError}},
        {"FAIL without fail_msg", R"({"code":"FAIL","value":{}})", {kLoginError}},
        {"FAIL without value", R"({"code":"FAIL"})", {kLoginError}},
        {"FAIL with fail_msg", R"({"code":"FAIL","value":{"fail_msg":"잠긴 계정입니다."}})", {"잠긴 계정입니다."}},
        {"empty body", "", {QString::fromUtf8(kEmptyReplyText), kLoginError}},
        {"not JSON", "<html/>", {QString::fromUtf8(kBadReplyText), kLoginError}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh scripted server, folder and prompter, so requests and messages do
        // not carry over between cases.
        ScriptedLogin login(c.body);
        TFormNumiraManager window(login.context);
        bool stayedOpen = false;
        WhenModal<TFormLogin>([&](TFormLogin* dialog) {
            LogIn(dialog, "pw");
            stayedOpen = dialog->isVisible();
            dialog->reject();
        });
        EXPECT_FALSE(window.FormCreate());
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(login.prompter.messages, c.messages);
        EXPECT_TRUE(login.user.user_name.isEmpty());
        // Exactly one request is sent. Its body is form-encoded, with the prefilled ID "mgr" and
        // the typed password.
        ASSERT_EQ(login.server.requests().size(), 1);
        EXPECT_EQ(login.server.requests()[0].path, kLoginPath);
        EXPECT_EQ(login.server.requests()[0].body, "userId=mgr&userPw=pw");
    }
}

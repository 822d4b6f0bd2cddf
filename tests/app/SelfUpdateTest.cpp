#include "DevServerHarness.h"
#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "ScopedEnv.h"
#include "ScriptedServer.h"
#include "Seed.h"
#include "app/FormLogin.h"
#include "app/FormNumiraManager.h"
#include "app/SelfUpdate.h"
#include "store/FileUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Nothing is run: each call only appends its argument string, so tests read from the list sizes
// whether an install was started and how.
struct TFakeInstaller : IInstaller {
    void Start(const QString& arguments) override { started << arguments; }
    void RunAndWait(const QString& arguments) override { waited << arguments; }
    QStringList started;
    QStringList waited;
};

// The program against a server that answers every version page with the
// given raw HTTP reply (or nothing listening when it is empty).
struct UpdateFixture {
    // An empty reply creates no server, so the settings get ClosedUrl and the version request
    // cannot connect, as in the "server unreachable" case.
    explicit UpdateFixture(const QByteArray& raw)
        : UpdateFixture(raw.isEmpty() ? nullptr : std::make_unique<TScriptedServer>(TScriptedServer::Always(raw))) {}
    // temp and server are declared before settings, so both exist when Settings() reads
    // temp.path() and the server's url; the members after settings are initialised from it in
    // turn.
    explicit UpdateFixture(std::unique_ptr<TScriptedServer> scripted)
        : server(std::move(scripted)), settings(Settings(temp, server.get())) {}

    static TSettings Settings(const QTemporaryDir& temp, const TScriptedServer* server) {
        TSettings s = TestSettings(temp.path(), server ? server->url() : ClosedUrl());
        // Keeping the install folder inside the temporary folder means version files and installs
        // never outlive the test.
        s.installFolder = temp.path() + "/programs";
        return s;
    }

    QTemporaryDir temp;
    std::unique_ptr<TScriptedServer> server;
    TSettings settings;
    TUserInfo user;
    TFolderLayout layout{settings.dataFolder, settings.installFolder, user};
    TRecordingPrompter prompter;
    TApiClient api{settings, layout, prompter};
    TSession session{settings, user, layout, prompter, api};
    TFakeInstaller installer;
};

// Starts the program with the manager's update check; true when the start
// reached the login dialog (which is cancelled at once).
bool StartReachesTheLogin(TAppContext& context, IInstaller& installer) {
    TFormNumiraManager window(context);
    // The injected check is the manager update check on the context's own session, so the window's
    // start takes the same path as in the program.
    window.setUpdateCheck([&] { return CheckManagerUpdate(context.session, installer); });
    bool loginShown = false;
    // The login is rejected as soon as it is shown, so FormCreate cannot block on it; loginShown
    // is the only record that the start got that far.
    WhenModal<TFormLogin>([&](TFormLogin* dialog) {
        loginShown = true;
        dialog->reject();
    });
    // FormCreate is expected to return false both when an update ends the start and when the login
    // is cancelled, so only loginShown tells the two apart.
    EXPECT_FALSE(window.FormCreate());
    // Queued events get 100 ms to run before the result is read.
    QTest::qWait(100);
    return loginShown;
}

QByteArray VersionPage(const QByteArray& version) {
    // A page is the status marker, <BR>, the version text and <END_DATA>; the tests vary only the
    // version text.
    return TScriptedServer::Response(200, "OK", "<html>SERVER_RET = OK<BR>" + version + "<END_DATA></html>", "text/html");
}

} // namespace

// Versions count as equal only as identical texts: "1.2.0 " differs from "1.2.0", and the older
// "1.1.9" installs just like a newer one would. A missing local file also installs, while an
// unreachable server lets the start go on with one message.
TEST(SelfUpdate, ManagerVersionsAreComparedAsTexts) {
    struct Case {
        const char* name;
        QByteArray reply;        // raw HTTP reply; empty: no server
        const char* localFile;   // nullptr: no version file
        bool goesOn;
        QStringList messages;
    } cases[] = {
        {"no version file", VersionPage("1.2.0"), nullptr, false, {}},
        {"same version", VersionPage("1.2.0"), "1.2.0", true, {}},
        {"trailing space", VersionPage("1.2.0 "), "1.2.0", false, {}},
        {"older on the server", VersionPage("1.1.9"), "1.2.0", false, {}},
        {"server unreachable", {}, "1.2.0", true, {QString::fromUtf8(kEmptyReplyText)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFixture f(c.reply);
        if (c.localFile) {
            ASSERT_TRUE(WriteTextFile(f.layout.GetManagerVersionPath(), c.localFile));
        }
        // false means the start stops after exactly one Start call; true means no installer was
        // started.
        EXPECT_EQ(CheckManagerUpdate(f.session, f.installer), c.goesOn);
        EXPECT_EQ(f.installer.started.size(), c.goesOn ? 0 : 1);
        EXPECT_TRUE(f.installer.waited.isEmpty());
        EXPECT_EQ(f.prompter.messages, c.messages);
        // When there is a server, the check makes exactly one request, to the manager version page
        // and with an empty body.
        if (f.server) {
            ASSERT_EQ(f.server->requests().size(), 1);
            EXPECT_EQ(f.server->requests()[0].path, kManagerVersionPage);
            EXPECT_EQ(f.server->requests()[0].body, "");
        }
    }
}

// A page that gives no version must never start the installer: the start
// goes on (to the login) and a tool launch goes on without an update.
TEST(SelfUpdate, APageThatGivesNoVersionNeverInstalls) {
    // The header is valid, but the 47-byte body comes one byte every 400 ms, about 19 s in all,
    // far past the 2 s call deadline, so the version is never read. The script stops as soon as
    // Send or Pause reports failure.
    const auto trickle = [](const TScriptedServer::Request&, TScriptedServer::Reply& reply) {
        const QByteArray body = "<html>SERVER_RET = OK<BR>9.9.9<END_DATA></html>";
        if (!reply.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n")) {
            return;
        }
        for (char c : body) {
            if (!reply.Send(QByteArray(1, c)) || !reply.Pause(std::chrono::milliseconds(400))) {
                return;
            }
        }
    };
    const auto page = [](int status, const QByteArray& reason, const QByteArray& body) {
        return std::make_unique<TScriptedServer>(
            TScriptedServer::Always(TScriptedServer::Response(status, reason, body, "text/html")));
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TScriptedServer>()> server;
        QStringList messages;
    };
    // Wrong status, SERVER_RET = FAIL, no markers, no end marker and a blank version all go on
    // silently. An empty body reports the empty-reply text, and the trickle reports the deadline
    // text for 2 seconds.
    const Case cases[] = {
        {"500", [&] { return page(500, "Internal Server Error", "<html>SERVER_RET = OK<BR><END_DATA></html>"); }, {}},
        {"404", [&] { return page(404, "Not Found", "not here"); }, {}},
        {"refused", [&] { return page(200, "OK", "SERVER_RET = FAIL<BR>점검 중<END_DATA>"); }, {}},
        {"garbage", [&] { return page(200, "OK", "<html><body>안녕하세요</body></html>"); }, {}},
        {"no end marker", [&] { return page(200, "OK", "SERVER_RET = OK<BR>1.3.0"); }, {}},
        {"empty version", [&] { return page(200, "OK", "SERVER_RET = OK<BR>  <END_DATA>"); }, {}},
        {"empty body", [&] { return page(200, "OK", ""); }, {QString::fromUtf8(kEmptyReplyText)}},
        {"trickle", [&] { return std::make_unique<TScriptedServer>(TScriptedServer::StreamScript(trickle)); },
         {CallDeadlineText(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFixture f(c.server());
        // Two seconds keeps the trickle case short, and its expected message, CallDeadlineText(2),
        // names the same number.
        f.settings.callDeadlineSeconds = 2;
        ASSERT_TRUE(WriteTextFile(f.layout.GetManagerVersionPath(), "1.2.0"));
        EXPECT_TRUE(CheckManagerUpdate(f.session, f.installer));
        EXPECT_TRUE(CheckToolUpdate(f.session, f.installer, UpdateTargets::Ipm));
        EXPECT_TRUE(f.installer.started.isEmpty());
        EXPECT_TRUE(f.installer.waited.isEmpty());
        // Each of the two checks adds the case's messages once, so the full record is that list
        // twice, in order.
        QStringList twice = c.messages;
        twice += c.messages;
        EXPECT_EQ(f.prompter.messages, twice);
    }
}

// A 500 with an empty body is neither reported nor taken as a version: the start reaches the login
// and nothing is installed.
TEST(SelfUpdate, AServerErrorOnTheVersionPageGoesOnToTheLogin) {
    TScriptedServer server(TScriptedServer::Always(TScriptedServer::Response(500, "Internal Server Error", "")));
    QTemporaryDir temp;
    TSettings settings = TestSettings(temp.path(), server.url());
    settings.installFolder = temp.path() + "/programs";
    TRecordingPrompter prompter;
    TUserInfo user;
    TAppContext context(settings, prompter, user);
    ASSERT_TRUE(WriteTextFile(context.layout.GetManagerVersionPath(), "1.0.0"));
    TFakeInstaller installer;
    EXPECT_TRUE(StartReachesTheLogin(context, installer));
    EXPECT_TRUE(installer.started.isEmpty());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST(SelfUpdate, InstallerArguments) {
    UpdateFixture f(VersionPage("1.2.0"));
    ASSERT_FALSE(CheckManagerUpdate(f.session, f.installer));
    // Fields are joined by "|,|": version, server URL, package path, folder name twice, the
    // executable to restart, and the mode. The manager names NumiraManager.exe with RestartTool,
    // while a tool leaves the executable empty and uses ProgramTool.
    EXPECT_EQ(f.installer.started.value(0), "1.2.0|,|" + f.settings.serverUrl +
                                                "|,|/websvr/application/common/manager.zip|,|manager|,|manager|,|"
                                                "NumiraManager.exe|,|RestartTool");
    EXPECT_EQ(ToolInstallerArguments("2.0", "https://s.example", UpdateTargets::Ryxv),
              "2.0|,|https://s.example|,|/websvr/application/common/ryxv.zip|,|ryxv|,|ryxv|,||,|ProgramTool");
}

TEST(SelfUpdate, AToolUpdateWaitsForTheInstallerAndTheLaunchGoesOn) {
    UpdateFixture f(VersionPage("3.1"));
    // With no local ipm version the tool is installed through RunAndWait, yet the check still
    // returns true so the launch goes on.
    EXPECT_TRUE(CheckToolUpdate(f.session, f.installer, UpdateTargets::Ipm));
    EXPECT_EQ(f.installer.waited,
              QStringList{"3.1|,|" + f.settings.serverUrl + "|,|/websvr/application/common/ipm.zip|,|ipm|,|ipm|,||,|ProgramTool"});
    EXPECT_EQ(f.server->requests().value(0).path, "/websvr/application/version/ipm_ver.html");

    // Once the local file holds the server's version, a second check installs nothing.
    ASSERT_TRUE(WriteTextFile(f.layout.GetToolVersionPath("ipm"), "3.1"));
    f.installer.waited.clear();
    EXPECT_TRUE(CheckToolUpdate(f.session, f.installer, UpdateTargets::Ipm));
    EXPECT_TRUE(f.installer.waited.isEmpty());
}

// The harness's server offers manager 1.0.0 and the empty install folder has no version file. The
// first start therefore stops at the update after one Start, and the second, with 1.0.0 written,
// reaches the login without another Start.
TEST(SelfUpdate, AnUpdateEndsTheStartBeforeTheLogin) {
    TDevServerHarness harness;
    QTemporaryDir temp;
    TSettings settings = harness.settings();
    settings.installFolder = temp.path();  // no manager.ver: the server's 1.0.0 differs
    TRecordingPrompter prompter;
    TUserInfo user;
    TAppContext context(settings, prompter, user);
    TFakeInstaller installer;
    EXPECT_FALSE(StartReachesTheLogin(context, installer));
    EXPECT_EQ(installer.started.size(), 1);
    EXPECT_TRUE(installer.started.value(0).startsWith("1.0.0|,|"));

    // With the server's version on disk the start goes on to the login.
    ASSERT_TRUE(WriteTextFile(context.layout.GetManagerVersionPath(), "1.0.0"));
    EXPECT_TRUE(StartReachesTheLogin(context, installer));
    EXPECT_EQ(installer.started.size(), 1);
}

TEST(SelfUpdate, TheInstallerUpdatesAToolAndTheNextCheckFindsItCurrent) {
    TDevServerHarness harness;
    QTemporaryDir programs;
    TSettings settings = harness.settings();
    settings.installFolder = programs.path();
    settings.toolWaitLimitSeconds = 30;
    TRecordingPrompter prompter;
    TUserInfo user;
    TAppContext context(settings, prompter, user);
    // The installer lives beside the services' folders, as installed.
    ASSERT_TRUE(QDir().mkpath(programs.path() + "/quillfen"));
    ASSERT_TRUE(QFile::copy(NUMIRA_STANDIN_INSTALLER, context.layout.GetInstallerPath()));
    QFile(context.layout.GetInstallerPath()).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    TScopedEnv env;
    // The settings' CA file is handed to the installer process through the environment;
    // toolWaitLimitSeconds bounds how long the launch waits for it.
    env.set("NUMIRA_CA_FILE", settings.caFile.toLocal8Bit());

    TInstaller installer(context.session);
    EXPECT_TRUE(CheckToolUpdate(context.session, installer, UpdateTargets::Ryxv));
    EXPECT_EQ(ReadFirstLine(context.layout.GetToolVersionPath("ryxv")), devserver::kDemoVersion);
    EXPECT_TRUE(QFileInfo::exists(context.layout.GetInstallRoot() + "/ryxv/README.txt"));

    // Up to date now: the next check starts no installer.
    QFile::remove(context.layout.GetInstallRoot() + "/ryxv/README.txt");
    EXPECT_TRUE(CheckToolUpdate(context.session, installer, UpdateTargets::Ryxv));
    EXPECT_FALSE(QFileInfo::exists(context.layout.GetInstallRoot() + "/ryxv/README.txt"));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

/*
 * Tests LoadStartOptions for three settings: the call deadline, the reply limit and the redirect
 * hosts. The built-in defaults are checked first. Values then come from the [server] section of
 * the file named by --config, NUMIRA_ environment variables override the file, and command-line
 * flags override both. Values that are not positive numbers are reported as problems and turn the
 * action into Error.
 */
#include "platform/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The call deadline, the reply limit and the redirect hosts come from the
// file, the environment and the command line like every other setting.
TEST(CallSettings, FileThenEnvironmentThenCommandLine) {
    const TSettings defaults = DefaultSettings();
    EXPECT_EQ(defaults.callDeadlineSeconds, 120);
    // The reply limit defaults to 64 MiB and is stored in bytes.
    EXPECT_EQ(defaults.maxReplyBytes, 64 * 1024 * 1024);
    EXPECT_TRUE(defaults.redirectHosts.isEmpty());

    QTemporaryDir dir;
    const QString config = dir.filePath(u"numira.conf"_s);
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // max_reply_mib is given in mebibytes. Redirect hosts are a comma-separated list; the space
    // after the comma is dropped and the port is kept.
    file.write("[server]\ncall_deadline=30\nmax_reply_mib=8\nredirect_hosts=cdn.test, files.test:8443\n");
    file.close();

    struct Case {
        const char* name;
        QStringList args;
        QMap<QString, QString> env;
        int deadline;
        qint64 mebibytes;
        QStringList hosts;
    };
    // In the command-line case the environment deadline of 45 is still set, to show that 60 on the
    // command line wins. The flags appear both as "--flag value" and as "--flag=value".
    const QList<Case> cases = {
        {"file", {}, {}, 30, 8, {u"cdn.test"_s, u"files.test:8443"_s}},
        {"environment",
         {},
         {{u"NUMIRA_CALL_DEADLINE"_s, u"45"_s},
          {u"NUMIRA_MAX_REPLY_MIB"_s, u"16"_s},
          {u"NUMIRA_REDIRECT_HOSTS"_s, u"env.test"_s}},
         45,
         16,
         {u"env.test"_s}},
        {"command line",
         {u"--call-deadline"_s, u"60"_s, u"--max-reply-mib=2"_s, u"--redirect-hosts"_s, u"a.test,b.test:1"_s},
         {{u"NUMIRA_CALL_DEADLINE"_s, u"45"_s}},
         60,
         2,
         {u"a.test"_s, u"b.test:1"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env;
        for (auto it = c.env.begin(); it != c.env.end(); ++it) {
            env.insert(it.key(), it.value());
        }
        // Every case passes the same --config file, so each layer has to override the file.
        const TStartOptions options = LoadStartOptions(QStringList{u"--config"_s, config} + c.args, env);
        ASSERT_EQ(options.action, TCommandLineAction::Run) << options.problems.join('\n').toStdString();
        EXPECT_EQ(options.settings.callDeadlineSeconds, c.deadline);
        // The stored value is bytes, so 8 MiB from the file is 8 * 1024 * 1024 = 8388608.
        EXPECT_EQ(options.settings.maxReplyBytes, c.mebibytes * 1024 * 1024);
        EXPECT_EQ(options.settings.redirectHosts, c.hosts);
    }

    // Values that are not positive numbers are refused and leave the default.
    const TStartOptions wrong = LoadStartOptions(
        {u"--call-deadline"_s, u"0"_s, u"--max-reply-mib"_s, u"lots"_s}, QProcessEnvironment());
    // Each refused value adds one problem, two here, and the deadline keeps its default of 120.
    EXPECT_EQ(wrong.action, TCommandLineAction::Error);
    EXPECT_EQ(wrong.problems.size(), 2);
    EXPECT_EQ(wrong.settings.callDeadlineSeconds, 120);
}

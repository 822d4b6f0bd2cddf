/*
 * Checks how the start options are assembled: the built-in defaults, then the config file named by
 * --config, then environment variables, then command-line arguments, with each later layer
 * overriding the earlier ones key by key. It also checks which arguments choose help, version, run
 * or error. Bad values are listed in problems and leave the earlier value in place. Env and
 * WriteConfig let each test control its input fully, so the real environment and the user's own
 * files never take part.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds an environment holding only the given pairs, so no variable of the machine running the
// tests can leak into LoadStartOptions. Names are read as Latin-1 and values as UTF-8.
QProcessEnvironment Env(std::initializer_list<std::pair<const char*, const char*>> vars) {
    QProcessEnvironment env;
    for (const auto& [name, value] : vars) {
        env.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    }
    return env;
}

// Writes the raw bytes to numira.conf in the temporary folder and returns that path. A failed open
// is only a non-fatal expectation, so the test goes on and fails later on its own checks. It is
// also used to make a file that only has to exist.
QString WriteConfig(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.path() + QStringLiteral("/numira.conf");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

} // namespace

TEST(Settings, DefaultsCarryTheBuiltInValues) {
    const TSettings s = DefaultSettings();
    EXPECT_EQ(s.loginUserId, "mgr");
    EXPECT_TRUE(s.loginPassword.isEmpty());
    // Each package kind and its _print variant has its own entry in the built-in table. Only the
    // lookups are checked here, not how many entries the table holds.
    EXPECT_EQ(s.packagePasswords.value("exam"), "gorvint_##49");
    EXPECT_EQ(s.packagePasswords.value("exam_print"), "vindoseka_##52");
    EXPECT_EQ(s.packagePasswords.value("examtext"), "plumark_##61");
    EXPECT_EQ(s.packagePasswords.value("examtext_print"), "brolquame_##38");
    EXPECT_EQ(s.packagePasswords.value("concept"), "stribelony_##85");
    EXPECT_EQ(s.packagePasswords.value("concept_print"), "");
    EXPECT_EQ(s.packagePasswords.value("lecture"), "Wq8#rT2m!Lk4vB9z_Hd3");
    // The unpacked limit has an exact default, but the two timeouts are only required to be
    // positive.
    EXPECT_EQ(s.maxUnpackedMegabytes, 2048);
    EXPECT_GT(s.connectTimeoutSeconds, 0);
    EXPECT_GT(s.stallTimeoutSeconds, 0);
    EXPECT_EQ(s.browserPrograms, (QStringList{"chromium", "firefox"}));
}

TEST(Settings, FileThenEnvironmentThenCommandLine) {
    QTemporaryDir dir;
    // Sets at least one key in each section. ca_file points at this config file itself, so the
    // existence check on the CA file passes without a real certificate.
    const QString config = WriteConfig(dir, "[server]\n"
                                            "url=https://file.example:9000/\n"
                                            "ca_file=" + dir.path().toUtf8() + "/numira.conf\n"
                                            "stall_timeout=7\n"
                                            "transfer_deadline=90\n"
                                            "max_request_kib=256\n"
                                            "[placement]\n"
                                            "max_file_mib=2\n"
                                            "[paths]\n"
                                            "data_root=/file/data\n"
                                            "[login]\n"
                                            "user_id=teacher\n"
                                            "[packages]\n"
                                            "exam=changed\n"
                                            "max_unpacked_mb=64\n"
                                            "[browser]\n"
                                            "programs=firefox-esr, /opt/chrome/chrome\n");
    // First pass: the file alone over the defaults, with an empty environment.
    const TStartOptions fileOnly = LoadStartOptions({"--config", config}, Env({}));
    // On failure, the collected problems are printed so the rejected key shows in the test output.
    ASSERT_EQ(fileOnly.action, TCommandLineAction::Run) << fileOnly.problems.join('\n').toStdString();
    EXPECT_EQ(fileOnly.settings.serverUrl, "https://file.example:9000");
    EXPECT_EQ(fileOnly.settings.stallTimeoutSeconds, 7);
    EXPECT_EQ(fileOnly.settings.transferDeadlineSeconds, 90);
    // Sizes are converted from their file units to bytes. For example, max_request_kib=256 gives
    // 256 * 1024 = 262144 bytes, and max_file_mib=2 gives 2097152 bytes.
    EXPECT_EQ(fileOnly.settings.maxRequestBytes, 256 * 1024);
    EXPECT_EQ(fileOnly.settings.maxPlacementFileBytes, 2 * 1024 * 1024);
    EXPECT_EQ(fileOnly.settings.dataFolder, "/file/data");
    EXPECT_EQ(fileOnly.settings.loginUserId, "teacher");
    EXPECT_EQ(fileOnly.settings.packagePasswords.value("exam"), "changed");
    // Package passwords the file does not name keep their defaults, so [packages] merges into the
    // built-in table instead of replacing it.
    EXPECT_EQ(fileOnly.settings.packagePasswords.value("concept"), "stribelony_##85");
    EXPECT_EQ(fileOnly.settings.maxUnpackedMegabytes, 64);
    // configFile records the path given with --config.
    EXPECT_EQ(fileOnly.settings.configFile, config);
    // The programs list is split at commas, with the space after a comma trimmed away.
    EXPECT_EQ(fileOnly.settings.browserPrograms, (QStringList{"firefox-esr", "/opt/chrome/chrome"}));

    // Second pass: the same file, with three variables that must override the file's values.
    const TStartOptions withEnv =
        LoadStartOptions({"--config", config}, Env({{"NUMIRA_SERVER", "https://env.example"},
                                                    {"NUMIRA_DATA_ROOT", "/env/data"},
                                                    {"NUMIRA_MAX_UNPACKED_MB", "512"}}));
    EXPECT_EQ(withEnv.settings.serverUrl, "https://env.example");
    EXPECT_EQ(withEnv.settings.dataFolder, "/env/data");
    EXPECT_EQ(withEnv.settings.maxUnpackedMegabytes, 512);

    // Third pass: arguments beat the environment. Both the "--option value" form and the
    // "--option=value" form are accepted.
    const TStartOptions withArgs =
        LoadStartOptions({"--config", config, "--server=https://cli.example", "--data-root", "/cli/data",
                          "--install-root", "/cli/programs", "--school-url", "http://127.0.0.1:7001/",
                          "--pelcra-url=http://127.0.0.1:7002"},
                         Env({{"NUMIRA_SERVER", "https://env.example"}}));
    EXPECT_EQ(withArgs.settings.serverUrl, "https://cli.example");
    EXPECT_EQ(withArgs.settings.dataFolder, "/cli/data");
    EXPECT_EQ(withArgs.settings.installFolder, "/cli/programs");
    // Service URLs also lose their trailing slash.
    EXPECT_EQ(withArgs.settings.schoolServiceUrl, "http://127.0.0.1:7001");
    EXPECT_EQ(withArgs.settings.pelcraServiceUrl, "http://127.0.0.1:7002");
}

// Each argument list is mapped to the action it must choose.
TEST(Settings, CommandLineActionsAndErrors) {
    QTemporaryDir dir;
    // The file's content is not a certificate, yet --ca-file with it still leads to Run, so only
    // the file's existence is checked when the options are loaded.
    const QString ca = WriteConfig(dir, "not really a certificate");
    struct Case {
        QStringList args;
        TCommandLineAction action;
    } cases[] = {
        {{}, TCommandLineAction::Run},
        {{"--help"}, TCommandLineAction::ShowHelp},
        {{"--server", "https://a.example", "--version"}, TCommandLineAction::ShowVersion},
        {{"--ca-file", ca}, TCommandLineAction::Run},
        {{"--frobnicate"}, TCommandLineAction::Error},
        {{"--server"}, TCommandLineAction::Error},
        {{"--server", "ftp://a.example"}, TCommandLineAction::Error},
        {{"--server", "not a url"}, TCommandLineAction::Error},
        {{"--school-url", "not a url"}, TCommandLineAction::Error},
        {{"--ca-file", dir.path() + "/missing.pem"}, TCommandLineAction::Error},
    };
    for (const Case& c : cases) {
        const TStartOptions options = LoadStartOptions(c.args, Env({}));
        EXPECT_EQ(options.action, c.action) << c.args.join(' ').toStdString();
        // Every Error case must also explain itself with at least one problem message.
        if (c.action == TCommandLineAction::Error) {
            EXPECT_FALSE(options.problems.isEmpty());
        }
    }
}

// Four bad values: a URL with no scheme, a negative timeout, a zero size limit, and a non-numeric
// environment size. None of them stops the run.
TEST(Settings, BadValuesInTheFileAreReportedAndIgnored) {
    QTemporaryDir dir;
    const QString config =
        WriteConfig(dir, "[server]\nurl=nonsense\nconnect_timeout=-3\n[packages]\nmax_unpacked_mb=0\n");
    const TStartOptions options =
        LoadStartOptions({"--config", config}, Env({{"NUMIRA_MAX_UNPACKED_MB", "lots"}}));
    EXPECT_EQ(options.action, TCommandLineAction::Run);
    // There is one problem per bad value. The bad environment value does not replace the file's
    // value, which was itself ignored, so the limit falls back to the default.
    EXPECT_EQ(options.problems.size(), 4);
    EXPECT_EQ(options.settings.serverUrl, DefaultSettings().serverUrl);
    EXPECT_EQ(options.settings.connectTimeoutSeconds, DefaultSettings().connectTimeoutSeconds);
    EXPECT_EQ(options.settings.maxUnpackedMegabytes, DefaultSettings().maxUnpackedMegabytes);
}

#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

constexpr int kDefaultMaxUnpackedMegabytes = 2048;

// Everything that differs between machines, servers and tests: base URLs, the
// trusted CA file, folders, time-outs, the login prefill and the package
// passwords. Values come from the built-in defaults, then the settings file
// (INI, in the XDG config folder unless --config names another), then the
// environment, then the command line; later sources win.
struct TSettings {
    // Content server: one HTTPS origin for the API, the file area and the
    // version pages.
    QString serverUrl;
    // Sister services reached by their own base URLs.
    QString schoolServiceUrl;
    QString pelcraServiceUrl;
    // A PEM file of certificates to trust for TLS; empty means the system's
    // trust store.
    QString caFile;
    int connectTimeoutSeconds = 10;
    // A transfer that moves no byte for this long is given up.
    int stallTimeoutSeconds = 60;
    // An API call that has not ended after this long is given up, however
    // its bytes move.
    int callDeadlineSeconds = 120;
    // A content file moved with a progress window (package, lecture,
    // upload) that has not arrived after this long is given up, however its
    // bytes move.
    int transferDeadlineSeconds = 1800;
    // Replies held in memory (API replies, pictures) may not be larger.
    qint64 maxReplyBytes = qint64{64} * 1024 * 1024;
    // The largest request body the server takes: a larger call is not sent.
    qint64 maxRequestBytes = qint64{1024} * 1024;
    // A placement file larger than this is refused before it is read.
    qint64 maxPlacementFileBytes = qint64{16} * 1024 * 1024;
    // Hosts besides the server's own that redirects may lead to: "host" or
    // "host:port". Never from https to http.
    QStringList redirectHosts;

    // Replaces the per-user application-data folder (the local content
    // store, logs and payload files live below it in quillfen/<service>).
    QString dataFolder;
    // Replaces the program-files folder (pictures and tools live below it in
    // quillfen/<service>).
    QString installFolder;

    QString loginUserId;
    QString loginPassword;

    // Package passwords by package kind: "exam", "exam_print", "examtext",
    // "examtext_print", "concept", "concept_print", "lecture".
    QMap<QString, QString> packagePasswords;
    // Unpacking refuses an archive that would grow past this many megabytes
    // (or past 100 times its own size, when that is less).
    int maxUnpackedMegabytes = kDefaultMaxUnpackedMegabytes;

    // How long the program waits for an authoring tool before giving up.
    int toolWaitLimitSeconds = 7200;

    // The web browsers the answer editor page may open in, first found
    // first: program names looked up in PATH, or absolute paths.
    QStringList browserPrograms = {QStringLiteral("chromium"), QStringLiteral("firefox")};

    // The settings file that was read, or empty.
    QString configFile;
};

TSettings DefaultSettings();

// $XDG_CONFIG_HOME/quillfen/numira-manager.conf
QString DefaultSettingsFilePath();

// Reads the INI file into settings; values that are missing keep what the
// settings already hold. Invalid values are reported in problems and ignored.
void ReadSettingsFile(const QString& path, TSettings& settings, QStringList& problems);

void ApplyEnvironment(const QProcessEnvironment& env, TSettings& settings, QStringList& problems);

enum class TCommandLineAction { Run, ShowHelp, ShowVersion, Error };

struct TStartOptions {
    TSettings settings;
    TCommandLineAction action = TCommandLineAction::Run;
    // Problems found in any source; fatal only when action is Error.
    QStringList problems;
};

// The whole chain: defaults, file, environment, command line. args excludes
// the program name.
TStartOptions LoadStartOptions(const QStringList& args, const QProcessEnvironment& env);

QString CommandLineHelp();

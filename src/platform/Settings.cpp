/*
 * Assembles the program's settings in four layers, each overriding the one before: built-in
 * defaults, an INI settings file, environment variables, then command-line options.
 * LoadStartOptions sets this order. A first pass over the arguments settles help, version, unknown
 * options and the settings file's path. Then the file and the environment are applied, and last
 * the remembered options. Each address or number goes through a Set helper that checks it, keeps
 * the earlier value on rejection and adds a message naming its source. Only command-line problems
 * or an unreadable certificate file make the result an error.
 */
#include "platform/Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <functional>

namespace {

bool IsServerUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
           !url.host().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

// Base URLs are kept without a trailing slash: endpoint paths start with one.
QString TrimSlash(QString url) {
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}

void SetUrl(QString& target, const QString& value, const QString& source, QStringList& problems) {
    const QString trimmed = TrimSlash(value.trimmed());
    if (!IsServerUrl(trimmed)) {
        problems << QStringLiteral("%1: 올바른 서버 주소가 아닙니다: %2").arg(source, value);
        return;
    }
    target = trimmed;
}

void SetSeconds(int& target, const QString& value, const QString& source, QStringList& problems) {
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    // Text that is not a whole number, zero and negatives are refused, and in each case the target
    // keeps its earlier value.
    if (!ok || seconds <= 0) {
        problems << QStringLiteral("%1: 초 단위의 양의 정수가 필요합니다: %2").arg(source, value);
        return;
    }
    target = seconds;
}

void SetMegabytes(int& target, const QString& value, const QString& source, QStringList& problems) {
    bool ok = false;
    const int megabytes = value.trimmed().toInt(&ok);
    if (!ok || megabytes <= 0) {
        problems << QStringLiteral("%1: MB 단위의 양의 정수가 필요합니다: %2").arg(source, value);
        return;
    }
    target = megabytes;
}

void SetMebibytes(qint64& target, const QString& value, const QString& source, QStringList& problems) {
    bool ok = false;
    const qint64 mebibytes = value.trimmed().toLongLong(&ok);
    // The upper bound of 1048576 MiB keeps the product well inside qint64. Example: "64" stores
    // 67108864 bytes.
    if (!ok || mebibytes <= 0 || mebibytes > 1024 * 1024) {
        problems << QStringLiteral("%1: MiB 단위의 양의 정수가 필요합니다: %2").arg(source, value);
        return;
    }
    target = mebibytes * 1024 * 1024;
}

void SetKibibytes(qint64& target, const QString& value, const QString& source, QStringList& problems) {
    bool ok = false;
    const qint64 kibibytes = value.trimmed().toLongLong(&ok);
    // Capped at 1073741824 KiB, which is the same byte count as the MiB cap. Example: "512" stores
    // 524288 bytes.
    if (!ok || kibibytes <= 0 || kibibytes > qint64{1024} * 1024 * 1024) {
        problems << QStringLiteral("%1: KiB 단위의 양의 정수가 필요합니다: %2").arg(source, value);
        return;
    }
    target = kibibytes * 1024;
}

// Splits on commas, trims each part and drops blank ones. Example: " a, ,b " gives ["a", "b"].
QStringList HostList(const QString& text) {
    QStringList hosts;
    for (const QString& host : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!host.trimmed().isEmpty()) {
            hosts << host.trimmed();
        }
    }
    return hosts;
}

// The seven package kinds whose passwords the settings file may override, one key each under
// packages/.
const char* const kPasswordKinds[] = {"exam",    "exam_print",    "examtext", "examtext_print",
                                      "concept", "concept_print", "lecture"};

} // namespace

// packagePasswords gets an entry for every kind in kPasswordKinds, so a file that sets only some
// kinds leaves the others at these values.
TSettings DefaultSettings() {
    TSettings s;
    s.serverUrl = QStringLiteral("https://127.0.0.1:8443");
    s.schoolServiceUrl = QStringLiteral("http://127.0.0.1:8444");
    s.pelcraServiceUrl = QStringLiteral("http://127.0.0.1:8445");
    s.loginUserId = QStringLiteral("mgr");
    s.packagePasswords = {
        {QStringLiteral("examtext_print"), QStringLiteral("brolquame_##38")},
        {QStringLiteral("exam_print"), QStringLiteral("vindoseka_##52")},
        {QStringLiteral("concept_print"), QString()},
        {QStringLiteral("examtext"), QStringLiteral("plumark_##61")},
        {QStringLiteral("exam"), QStringLiteral("gorvint_##49")},
        {QStringLiteral("concept"), QStringLiteral("stribelony_##85")},
        {QStringLiteral("lecture"), QStringLiteral("Wq8#rT2m!Lk4vB9z_Hd3")},
    };
    return s;
}

// Lies under the platform's writable configuration location, which on Linux is the XDG config
// home.
QString DefaultSettingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quillfen/numira-manager.conf");
}

void ReadSettingsFile(const QString& path, TSettings& s, QStringList& problems) {
    // A missing file is not reported: the earlier values stand and configFile is left unchanged.
    if (!QFileInfo::exists(path)) {
        return;
    }
    QSettings ini(path, QSettings::IniFormat);
    // A file that exists but cannot be read or parsed adds one problem and changes no setting.
    if (ini.status() != QSettings::NoError) {
        problems << QStringLiteral("설정 파일을 읽을 수 없습니다: %1").arg(path);
        return;
    }
    s.configFile = path;
    // Messages name both the file and the key, as in "path [server/url]".
    const auto source = [&](const QString& key) { return QStringLiteral("%1 [%2]").arg(path, key); };
    const auto text = [&](const char* key) { return ini.value(QLatin1String(key)).toString(); };
    const auto has = [&](const char* key) { return ini.contains(QLatin1String(key)); };

    // Each key is applied only when it is present, so an absent key never resets an earlier value.
    // Plain text keys such as ca_file are taken unchecked.
    if (has("server/url")) {
        SetUrl(s.serverUrl, text("server/url"), source("server/url"), problems);
    }
    if (has("server/school_url")) {
        SetUrl(s.schoolServiceUrl, text("server/school_url"), source("server/school_url"), problems);
    }
    if (has("server/pelcra_url")) {
        SetUrl(s.pelcraServiceUrl, text("server/pelcra_url"), source("server/pelcra_url"), problems);
    }
    if (has("server/ca_file")) {
        s.caFile = text("server/ca_file");
    }
    if (has("server/connect_timeout")) {
        SetSeconds(s.connectTimeoutSeconds, text("server/connect_timeout"), source("server/connect_timeout"),
                   problems);
    }
    if (has("server/stall_timeout")) {
        SetSeconds(s.stallTimeoutSeconds, text("server/stall_timeout"), source("server/stall_timeout"),
                   problems);
    }
    if (has("server/call_deadline")) {
        SetSeconds(s.callDeadlineSeconds, text("server/call_deadline"), source("server/call_deadline"),
                   problems);
    }
    if (has("server/transfer_deadline")) {
        SetSeconds(s.transferDeadlineSeconds, text("server/transfer_deadline"), source("server/transfer_deadline"),
                   problems);
    }
    if (has("server/max_reply_mib")) {
        SetMebibytes(s.maxReplyBytes, text("server/max_reply_mib"), source("server/max_reply_mib"), problems);
    }
    if (has("server/max_request_kib")) {
        SetKibibytes(s.maxRequestBytes, text("server/max_request_kib"), source("server/max_request_kib"), problems);
    }
    if (has("placement/max_file_mib")) {
        SetMebibytes(s.maxPlacementFileBytes, text("placement/max_file_mib"), source("placement/max_file_mib"),
                     problems);
    }
    if (has("server/redirect_hosts")) {
        // An unquoted list with commas reads as a list; a single host as a text.
        s.redirectHosts =
            HostList(ini.value(QStringLiteral("server/redirect_hosts")).toStringList().join(u','));
    }
    if (has("paths/data_root")) {
        s.dataFolder = text("paths/data_root");
    }
    if (has("paths/install_root")) {
        s.installFolder = text("paths/install_root");
    }
    if (has("login/user_id")) {
        s.loginUserId = text("login/user_id");
    }
    if (has("login/password")) {
        s.loginPassword = text("login/password");
    }
    // Only kinds named in kPasswordKinds are looked up; each one present in the file replaces its
    // default.
    for (const char* kind : kPasswordKinds) {
        const QString key = QStringLiteral("packages/") + QLatin1String(kind);
        if (ini.contains(key)) {
            s.packagePasswords[QLatin1String(kind)] = ini.value(key).toString();
        }
    }
    if (has("packages/max_unpacked_mb")) {
        SetMegabytes(s.maxUnpackedMegabytes, text("packages/max_unpacked_mb"),
                     source("packages/max_unpacked_mb"), problems);
    }
    if (has("tools/wait_limit")) {
        SetSeconds(s.toolWaitLimitSeconds, text("tools/wait_limit"), source("tools/wait_limit"), problems);
    }
    if (has("browser/programs")) {
        // "chromium,firefox": an unquoted list reads as a list, one name as a text.
        QStringList programs;
        const QString list = ini.value(QStringLiteral("browser/programs")).toStringList().join(u',');
        // Each name is trimmed and blanks are dropped. A key that is present but lists no names
        // clears the list.
        for (const QString& name : list.split(u',')) {
            if (!name.trimmed().isEmpty()) {
                programs << name.trimmed();
            }
        }
        s.browserPrograms = programs;
    }
}

// Runs after the file, so each variable that is set overrides the file's value. An invalid value
// is reported under the variable's name and leaves the file's value in place.
void ApplyEnvironment(const QProcessEnvironment& env, TSettings& s, QStringList& problems) {
    if (env.contains(QStringLiteral("NUMIRA_SERVER"))) {
        SetUrl(s.serverUrl, env.value(QStringLiteral("NUMIRA_SERVER")), QStringLiteral("NUMIRA_SERVER"), problems);
    }
    if (env.contains(QStringLiteral("NUMIRA_CA_FILE"))) {
        s.caFile = env.value(QStringLiteral("NUMIRA_CA_FILE"));
    }
    if (env.contains(QStringLiteral("NUMIRA_DATA_ROOT"))) {
        s.dataFolder = env.value(QStringLiteral("NUMIRA_DATA_ROOT"));
    }
    if (env.contains(QStringLiteral("NUMIRA_INSTALL_ROOT"))) {
        s.installFolder = env.value(QStringLiteral("NUMIRA_INSTALL_ROOT"));
    }
    // Pairs a variable name with how to apply its value; the name also serves as the source in
    // problem messages.
    const auto set = [&](const char* name, const std::function<void(const QString&, const QString&)>& apply) {
        const QString key = QLatin1String(name);
        if (env.contains(key)) {
            apply(env.value(key), key);
        }
    };
    set("NUMIRA_CALL_DEADLINE",
        [&](const QString& v, const QString& k) { SetSeconds(s.callDeadlineSeconds, v, k, problems); });
    set("NUMIRA_MAX_REPLY_MIB",
        [&](const QString& v, const QString& k) { SetMebibytes(s.maxReplyBytes, v, k, problems); });
    set("NUMIRA_REDIRECT_HOSTS", [&](const QString& v, const QString&) { s.redirectHosts = HostList(v); });
    set("NUMIRA_MAX_UNPACKED_MB",
        [&](const QString& v, const QString& k) { SetMegabytes(s.maxUnpackedMegabytes, v, k, problems); });
    if (env.contains(QStringLiteral("NUMIRA_TOOL_WAIT_LIMIT"))) {
        SetSeconds(s.toolWaitLimitSeconds, env.value(QStringLiteral("NUMIRA_TOOL_WAIT_LIMIT")),
                   QStringLiteral("NUMIRA_TOOL_WAIT_LIMIT"), problems);
    }
}

QString CommandLineHelp() {
    return QStringLiteral(
        "사용법: numira-manager [옵션]\n"
        "\n"
        "  --server URL         컨텐츠 서버 주소 (예: https://127.0.0.1:8443)\n"
        "  --ca-file PATH       신뢰할 인증서(PEM) 파일\n"
        "  --school-url URL     학교 서비스 주소 (예: http://127.0.0.1:8444)\n"
        "  --pelcra-url URL     Pelcra 문제은행 서버 주소 (예: http://127.0.0.1:8445)\n"
        "  --data-root DIR      사용자 데이터 폴더 (그 아래 quillfen/<서비스>에 저장)\n"
        "  --install-root DIR   프로그램 파일 폴더 (그 아래 quillfen/<서비스>에서 읽음)\n"
        "  --call-deadline SEC  서버 요청 하나를 기다리는 최대 시간 (기본 120초)\n"
        "  --max-reply-mib N    받아 둘 응답의 최대 크기 (기본 64 MiB)\n"
        "  --redirect-hosts L   요청을 넘겨도 되는 다른 호스트 (쉼표로 구분)\n"
        "  --config FILE        설정 파일 (기본: %1)\n"
        "  --help               이 도움말을 보여 줍니다\n"
        "  --version            버전을 보여 줍니다\n"
        "\n"
        "환경 변수 NUMIRA_SERVER, NUMIRA_CA_FILE, NUMIRA_DATA_ROOT, NUMIRA_INSTALL_ROOT,\n"
        "NUMIRA_CALL_DEADLINE, NUMIRA_MAX_REPLY_MIB, NUMIRA_REDIRECT_HOSTS,\n"
        "NUMIRA_CONFIG 도 같은 값을 정합니다 (명령줄이 우선합니다).\n")
        .arg(DefaultSettingsFilePath());
}

TStartOptions LoadStartOptions(const QStringList& args, const QProcessEnvironment& env) {
    TStartOptions out;
    out.settings = DefaultSettings();

    // First pass: the options that decide what is read at all.
    QString configPath = env.value(QStringLiteral("NUMIRA_CONFIG"), DefaultSettingsFilePath());
    // Valued options are held back until the file and environment have been applied, so the
    // command line wins over both.
    struct Option {
        QString name;
        QString value;
    };
    QList<Option> options;
    for (int i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        QString value;
        bool hasInlineValue = false;
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (arg.startsWith(QLatin1String("--")) && eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            hasInlineValue = true;
        }
        // Help and version return at once, but only when no earlier argument was rejected, because
        // arguments are read in order.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            out.action = TCommandLineAction::ShowHelp;
            return out;
        }
        if (arg == QLatin1String("--version")) {
            out.action = TCommandLineAction::ShowVersion;
            return out;
        }
        static const QStringList valued = {QStringLiteral("--server"), QStringLiteral("--ca-file"),
                                           QStringLiteral("--data-root"), QStringLiteral("--install-root"),
                                           QStringLiteral("--config"), QStringLiteral("--call-deadline"),
                                           QStringLiteral("--max-reply-mib"), QStringLiteral("--redirect-hosts"),
                                           QStringLiteral("--school-url"), QStringLiteral("--pelcra-url")};
        // Any other argument, including a stray bare value, stops parsing with an error.
        if (!valued.contains(arg)) {
            out.action = TCommandLineAction::Error;
            out.problems << QStringLiteral("알 수 없는 옵션입니다: %1").arg(args[i]);
            return out;
        }
        if (!hasInlineValue) {
            if (i + 1 >= args.size()) {
                out.action = TCommandLineAction::Error;
                out.problems << QStringLiteral("%1 옵션에 값이 필요합니다.").arg(arg);
                return out;
            }
            // The next argument is taken as the value even when it starts with "--". Example:
            // "--server --help" makes "--help" the server address, which then fails validation,
            // and no help is shown.
            value = args[++i];
        }
        // --config applies at once and the last one wins, over the path from the environment too.
        if (arg == QLatin1String("--config")) {
            configPath = value;
        } else {
            options.append({arg, value});
        }
    }

    ReadSettingsFile(configPath, out.settings, out.problems);
    ApplyEnvironment(env, out.settings, out.problems);

    // Kept apart from out.problems so that only command-line failures set the Error action; file
    // and environment problems are reported without doing so.
    QStringList commandLineProblems;
    for (const Option& o : options) {
        if (o.name == QLatin1String("--server")) {
            SetUrl(out.settings.serverUrl, o.value, o.name, commandLineProblems);
        } else if (o.name == QLatin1String("--school-url")) {
            SetUrl(out.settings.schoolServiceUrl, o.value, o.name, commandLineProblems);
        } else if (o.name == QLatin1String("--pelcra-url")) {
            SetUrl(out.settings.pelcraServiceUrl, o.value, o.name, commandLineProblems);
        } else if (o.name == QLatin1String("--ca-file")) {
            out.settings.caFile = o.value;
        } else if (o.name == QLatin1String("--data-root")) {
            out.settings.dataFolder = o.value;
        } else if (o.name == QLatin1String("--install-root")) {
            out.settings.installFolder = o.value;
        } else if (o.name == QLatin1String("--call-deadline")) {
            SetSeconds(out.settings.callDeadlineSeconds, o.value, o.name, commandLineProblems);
        } else if (o.name == QLatin1String("--max-reply-mib")) {
            SetMebibytes(out.settings.maxReplyBytes, o.value, o.name, commandLineProblems);
        } else if (o.name == QLatin1String("--redirect-hosts")) {
            out.settings.redirectHosts = HostList(o.value);
        }
    }
    // Checked after every layer, against the final certificate path wherever it came from.
    if (!out.settings.caFile.isEmpty() && !QFileInfo(out.settings.caFile).isReadable()) {
        commandLineProblems << QStringLiteral("인증서 파일을 읽을 수 없습니다: %1").arg(out.settings.caFile);
    }
    if (!commandLineProblems.isEmpty()) {
        out.action = TCommandLineAction::Error;
        // Appended after the file and environment problems, which stay in the list.
        out.problems << commandLineProblems;
    }
    return out;
}

/*
 * Compares the server's version text for the manager or a tool with the first line of the local
 * version file, and hands the installer a seven-field argument line when they differ.
 * ServerVersion posts to the version page and turns failed or unusable replies into nullopt.
 * CheckManagerUpdate starts the installer without waiting and returns false so the caller stops.
 * CheckToolUpdate runs the installer, waits for it, and returns true in every case. TInstaller
 * reports launch or channel failures through the session's prompter.
 */
#include "app/SelfUpdate.h"

#include "store/FileUtils.h"
#include "tools/ToolChannel.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString Join(const QStringList& fields) { return fields.join(u"|,|"_s); }

// The server's version text, or nullopt when the page gave none: no
// connection, an HTTP error status, a refusal ("SERVER_RET = FAIL"), a reply
// that is not the page's, or an empty version. Nothing is installed then;
// only a line in the log tells.
std::optional<QString> ServerVersion(TSession& session, const QString& page) {
    TPostResult result;
    session.api.PostRequest(session.api.Url(page), QString(), u"form"_s, result, false);
    if (!result.ret) {
        return std::nullopt;
    }
    const QString version = result.ret_value.trimmed();
    // A reply counts only when the post succeeded, the status is below 400, legacy_ok is set and
    // the trimmed text is non-empty. For example, status 404 with text "1.2" still yields nullopt.
    if (result.status >= 400 || !result.legacy_ok || version.isEmpty()) {
        qWarning("update check: %s gave no version (HTTP %d); nothing is updated", qPrintable(page), result.status);
        return std::nullopt;
    }
    return result.ret_value;
}

} // namespace

QString ManagerInstallerArguments(const QString& serverVersion, const QString& baseUrl) {
    return Join({serverVersion, baseUrl, QString::fromLatin1(kManagerPackage), u"manager"_s, u"manager"_s,
                 u"NumiraManager.exe"_s, u"RestartTool"_s});
}

QString ToolInstallerArguments(const QString& serverVersion, const QString& baseUrl, const TUpdateTarget& tool) {
    // For example, tool ipm in group common gives "/websvr/application/common/ipm.zip".
    const QString package = u"/websvr/application/%1/%2.zip"_s.arg(tool.group, tool.name);
    // The sixth field stays empty for tools; the manager's line puts its executable name there.
    return Join({serverVersion, baseUrl, package, tool.name, tool.name, QString(), tool.kind});
}

bool CheckManagerUpdate(TSession& session, IInstaller& installer) {
    const std::optional<QString> server = ServerVersion(session, QString::fromLatin1(kManagerVersionPage));
    // Versions are compared as texts, character by character.
    if (!server || *server == ReadFirstLine(session.layout.GetManagerVersionPath())) {
        return true;
    }
    installer.Start(ManagerInstallerArguments(*server, session.settings.serverUrl));
    return false;
}

bool CheckToolUpdate(TSession& session, IInstaller& installer, const TUpdateTarget& tool) {
    const QString page = u"/websvr/application/version/%1_ver.html"_s.arg(tool.name);
    const std::optional<QString> server = ServerVersion(session, page);
    if (!server || *server == ReadFirstLine(session.layout.GetToolVersionPath(tool.name))) {
        return true;
    }
    installer.RunAndWait(ToolInstallerArguments(*server, session.settings.serverUrl, tool));
    return true;
}

void TInstaller::Start(const QString& arguments) {
    QString error;
    if (!LaunchFile(m_session.layout.GetInstallerPath(), arguments, &error)) {
        m_session.prompter.Fail(u"설치 프로그램을 시작할 수 없습니다.\n%1"_s.arg(error));
    }
}

void TInstaller::RunAndWait(const QString& arguments) {
    QString error;
    std::unique_ptr<TToolChannel> channel = OpenChannel(kInstallerChannel, &error);
    if (!channel) {
        m_session.prompter.Fail(u"설치 프로그램과 연결할 수 없습니다.\n%1"_s.arg(error));
        return;
    }
    // The wait limit is read from settings in seconds, and the channel is closed whatever
    // RunToolAndWait did.
    RunToolAndWait(*channel, m_session.layout.GetInstallerPath(),
                   std::chrono::seconds(m_session.settings.toolWaitLimitSeconds), arguments);
    CloseChannel(channel);
}

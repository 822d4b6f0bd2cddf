#pragma once

#include "app/SelfUpdate.h"
#include "net/Session.h"
#include "tools/ToolLaunches.h"

// The tool launches as the program runs them: a tool updates itself through
// the installer, content arrives through the download dialog.
class TAppToolLaunches : public IToolLaunchHost {
public:
    explicit TAppToolLaunches(TSession& session)
        : m_session(session), m_ownInstaller(session), m_installer(&m_ownInstaller), m_launcher(session, *this) {}

    TToolLauncher& launcher() { return m_launcher; }
    // Another installer (tests).
    void setInstaller(IInstaller& installer) { m_installer = &installer; }

    void CheckToolUpdate(const QString& toolName, const QString& group, const QString& kind) override;
    bool DownloadFiles(TFileType kind, TDownloadList items) override;

private:
    TSession& m_session;
    TInstaller m_ownInstaller;
    IInstaller* m_installer;
    TToolLauncher m_launcher;
};

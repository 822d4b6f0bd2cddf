#pragma once

#include "net/Session.h"

#include <QString>

// A program that updates itself through the installer: its name (which is
// also the name of its version page and version file), the group its package
// lies in, and the installer's kind text.
struct TUpdateTarget {
    QString name;
    QString group;
    QString kind;
};

namespace UpdateTargets {
// The exam and concept editors and the exam converters.
inline const TUpdateTarget Ipm{QStringLiteral("ipm"), QStringLiteral("common"), QStringLiteral("ProgramTool")};
// The study book wizard and the document converter.
inline const TUpdateTarget StudyBook{QStringLiteral("studybook"), QStringLiteral("common"),
                                     QStringLiteral("ProgramTool")};
// The lecture viewer.
inline const TUpdateTarget Ryxv{QStringLiteral("ryxv"), QStringLiteral("common"), QStringLiteral("ProgramTool")};
} // namespace UpdateTargets

inline constexpr char kManagerVersionPage[] = "/websvr/application/version/manager_ver.html";
inline constexpr char kManagerPackage[] = "/websvr/application/common/manager.zip";

// The installer's one argument: seven fields joined by "|,|".
QString ManagerInstallerArguments(const QString& serverVersion, const QString& baseUrl);
QString ToolInstallerArguments(const QString& serverVersion, const QString& baseUrl, const TUpdateTarget& tool);

// Starting the installer.
class IInstaller {
public:
    virtual ~IInstaller() = default;
    // Starts it without waiting (the manager's own update).
    virtual void Start(const QString& arguments) = 0;
    // Starts it and waits until it signals on its channel or ends (a tool's
    // update).
    virtual void RunAndWait(const QString& arguments) = 0;
};

// The real installer program of the folder layout, on the installer channel.
class TInstaller : public IInstaller {
public:
    explicit TInstaller(TSession& session) : m_session(session) {}
    void Start(const QString& arguments) override;
    void RunAndWait(const QString& arguments) override;

private:
    TSession& m_session;
};

// True when the manager is up to date (or the server cannot tell) and start-up
// goes on; false when the installer has been started and the program is to
// end.
bool CheckManagerUpdate(TSession& session, IInstaller& installer);
// Runs the tool's update when the server has another version; the launch
// goes on in every case.
bool CheckToolUpdate(TSession& session, IInstaller& installer, const TUpdateTarget& tool);

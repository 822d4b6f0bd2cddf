// The stand-in installer: takes the update job the manager hands over, fetches
// the update package from the content server, unpacks it into the
// installation folder, writes the new version file and tells a waiting
// manager that it is done.
//
// Usage: NumiraInstaller "<version>|,|<base URL>|,|<package path>|,|<folder>|,|<name>|,|<restart>|,|<kind>"
//
// The installation folder is "numira" beside this program (or
// NUMIRA_INSTALLER_ROOT); the server's certificate is checked against
// NUMIRA_CA_FILE when it is set.

#include "net/HttpTransport.h"
#include "platform/NamedEvent.h"
#include "platform/SafeFile.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"
#include "store/Packages.h"
#include "tools/ToolChannels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "NumiraInstaller: %s\n", qPrintable(message));
    return 1;
}

// Tells a waiting manager that the installer is done.
void SignalDone() {
    if (auto event = TNamedEvent::Open(QString::fromLatin1(kInstallerChannel.eventName))) {
        event->set();
    }
}

int Install(const QStringList& fields, const QString& installRoot) {
    const QString& version = fields[0];
    const QString url = fields[1] + fields[2];
    const QString folder = SafePathComponent(fields[3]);
    const QString name = SafePathComponent(fields[4]);

    THttpRequest request;
    request.url = url;
    THttpOptions options;
    options.caFile = qEnvironmentVariable("NUMIRA_CA_FILE");
    const THttpResponse response = PerformHttp(request, options);
    if (!response.transported()) {
        return Fail(QStringLiteral("cannot fetch %1: %2").arg(url, response.errorText));
    }
    if (response.isErrorStatus()) {
        return Fail(QStringLiteral("cannot fetch %1: HTTP %2").arg(url).arg(response.status));
    }
    const QString target = installRoot + QLatin1Char('/') + folder;
    const QString package = target + QLatin1Char('/') + name + QStringLiteral(".zip");
    QString error;
    if (!ForceFolder(target) || !WriteFileAtomically(package, response.body, &error)) {
        return Fail(QStringLiteral("cannot write %1: %2").arg(package, error));
    }
    if (!UnzipPackage(package, QString(), true, &error)) {
        return Fail(QStringLiteral("cannot unpack %1: %2").arg(package, error));
    }
    // The version file last: it says the update is complete.
    if (!WriteTextFile(installRoot + QLatin1Char('/') + name + QStringLiteral(".ver"), version)) {
        return Fail(QStringLiteral("cannot write the version file of %1").arg(name));
    }
    std::printf("NumiraInstaller: %s updated to %s\n", qPrintable(name), qPrintable(version));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: NumiraInstaller \"<fields joined by |,|>\"\n");
        return 2;
    }
    const QStringList fields = QString::fromLocal8Bit(argv[1]).split(QStringLiteral("|,|"));
    if (fields.size() != 7) {
        std::fprintf(stderr, "NumiraInstaller: expected 7 fields, got %lld\n", static_cast<long long>(fields.size()));
        SignalDone();
        return 2;
    }
    QString installRoot = qEnvironmentVariable("NUMIRA_INSTALLER_ROOT");
    if (installRoot.isEmpty()) {
        installRoot = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + QStringLiteral("/numira");
    }
    const int result = Install(fields, installRoot);
    if (fields[6] == QLatin1String("RestartTool") && !fields[5].isEmpty()) {
        // The manager starts again by the hand of whoever started it; this
        // stand-in only says so.
        std::printf("NumiraInstaller: start %s again to use the new version\n", qPrintable(fields[5]));
    }
    SignalDone();
    return result;
}

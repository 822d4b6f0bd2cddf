/*
 * Maps the program's folder names to Linux paths: both per-user data names share the generic data
 * location, and unknown names give empty text.
 */
#include "platform/KnownFolders.h"

#include <QStandardPaths>

QString GetKnownFolder(const QString& name) {
    if (name == QLatin1String("ROAMING") || name == QLatin1String("LOCALLOW")) {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }
    if (name == QLatin1String("PROGRAMFILES")) {
        return QStringLiteral(NUMIRA_INSTALL_SHARE_DIR);
    }
    return {};
}

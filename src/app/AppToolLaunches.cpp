/*
 * Passes tool updates and downloads to the free functions, with the session and the current
 * installer, whether its own or a set one.
 */
#include "app/AppToolLaunches.h"

#include "net/dialogs/TransferDialogs.h"

void TAppToolLaunches::CheckToolUpdate(const QString& toolName, const QString& group, const QString& kind) {
    ::CheckToolUpdate(m_session, *m_installer, TUpdateTarget{toolName, group, kind});
}

bool TAppToolLaunches::DownloadFiles(TFileType kind, TDownloadList items) {
    return ::DownloadFiles(m_session, kind, std::move(items));
}

/*
 * Runs publishing for the program: converter updates go through the tool launches, and the
 * category and exam dialogs are the shell's. A run of several items shows a modal progress dialog.
 * The dialog is created on the first item, checked for a stop before each item, and dropped when
 * the run ends.
 */
#include "app/AppSync.h"

#include <QApplication>

using namespace Qt::StringLiterals;

void TAppSync::CheckConverterUpdate() {
    m_tools.CheckToolUpdate(QStringLiteral("ipm"), QStringLiteral("common"), QStringLiteral("ProgramTool"));
}

QString SyncProgressText(int position, int total) {
    return u"링크문항을 동기화하는 중입니다. (%1 / %2)"_s.arg(position).arg(total);
}

std::unique_ptr<QProgressDialog> NewSyncProgress(int total, QWidget* parent) {
    auto progress = std::make_unique<QProgressDialog>(SyncProgressText(1, total), u"중지"_s, 0, total, parent);
    progress->setObjectName(u"formSyncProgress"_s);
    progress->setWindowTitle(u"Pelcra로 문항 동기화"_s);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setMinimumDuration(0);
    // With auto-close and auto-reset off, the dialog stays up at its last value, so only RunEnded
    // removes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumWidth(380);
    return progress;
}

bool TAppSync::ItemStarting(int position, int total) {
    // A single-item run shows no progress window and can't be stopped.
    if (total <= 1) {
        return true;
    }
    if (!m_progress) {
        m_progress = NewSyncProgress(total, m_window);
    }
    if (m_progress->wasCanceled()) {
        return false;
    }
    m_progress->setLabelText(SyncProgressText(position, total));
    // The value counts finished items: starting item 3 of 5 sets it to 2.
    m_progress->setValue(position - 1);
    m_progress->show();
    // Lets a pending "중지" click land before the answer, so a stop pressed now skips this item.
    QApplication::processEvents();
    return !m_progress->wasCanceled();
}

void TAppSync::RunEnded() {
    m_progress.reset();
}

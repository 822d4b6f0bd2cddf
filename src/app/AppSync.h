#pragma once

#include "app/AppToolLaunches.h"
#include "screens/common/Shell.h"
#include "tools/sync/ContentSync.h"

#include <QProgressDialog>

#include <memory>

// Publishing as the program runs it: the converter updates through the
// installer, the category dialog is the shell's, the converters are the
// installed tools, and a list run shows its progress.
// "링크문항을 동기화하는 중입니다. (%1 / %2)"
QString SyncProgressText(int position, int total);
// The window that shows a list's progress, with its "중지" button.
std::unique_ptr<QProgressDialog> NewSyncProgress(int total, QWidget* parent);

class TAppSync : public ISyncHost {
public:
    // window: where the progress of a list is shown.
    TAppSync(TSession& session, TAppToolLaunches& tools, IShell& shell, QWidget* window)
        : m_tools(tools), m_shell(shell), m_window(window), m_sync(session, *this) {}

    TContentSync& sync() { return m_sync; }

    void CheckConverterUpdate() override;
    std::unique_ptr<TVxMetaInfo> ShowFormVxMatchCl(const QString& gradeText) override {
        return m_shell.ShowFormVxMatchCl(gradeText);
    }
    QString ExecuteChangeVxExam(TSyncItem& item) override { return m_shell.ExecuteChangeVxExam(item); }
    void ExecuteChangePelcraExam(TSyncItem& item) override { m_shell.ExecuteChangePelcraExam(item); }
    // A list shows which link exam is under way, with a button that stops
    // the run before the next one.
    bool ItemStarting(int position, int total) override;
    void RunEnded() override;
    QProgressDialog* progress() const { return m_progress.get(); }

private:
    std::unique_ptr<QProgressDialog> m_progress;
    TAppToolLaunches& m_tools;
    IShell& m_shell;
    QWidget* m_window;
    TContentSync m_sync;
};

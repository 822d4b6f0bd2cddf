#pragma once

#include "app/AppToolLaunches.h"
#include "screens/common/Shell.h"
#include "tools/sync/ContentSync.h"

// Publishing as the program runs it: the converter updates through the
// installer, the category dialog is the shell's, the converters are the
// installed tools.
class TAppSync : public ISyncHost {
public:
    TAppSync(TSession& session, TAppToolLaunches& tools, IShell& shell)
        : m_tools(tools), m_shell(shell), m_sync(session, *this) {}

    TContentSync& sync() { return m_sync; }

    void CheckConverterUpdate() override;
    std::unique_ptr<TVxMetaInfo> ShowFormVxMatchCl(const QString& gradeText) override {
        return m_shell.ShowFormVxMatchCl(gradeText);
    }
    QString ExecuteChangeVxExam(TSyncItem& item) override { return m_shell.ExecuteChangeVxExam(item); }
    void ExecuteChangePelcraExam(TSyncItem& item) override { m_shell.ExecuteChangePelcraExam(item); }

private:
    TAppToolLaunches& m_tools;
    IShell& m_shell;
    TContentSync m_sync;
};

#pragma once

#include "model/Records.h"
#include "net/Session.h"
#include "screens/common/DialogTitleBar.h"
#include "tools/sync/SyncRules.h"

#include <QIcon>
#include <QString>

#include <functional>

class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The form fields that ask the servlet for the children of a category or a
// pattern category (the roots' empty records ask for the first level).
QString VxCategListParams(const TVxCategInfo& parent);
QString VxPatCategListParams(const TVxPatCategInfo& parent);

// Chooses the school service's category and pattern category that a
// synchronisation run files its items under: two trees side by side, fetched
// level by level from the question-bank service. "vx meta 설정 완료" closes
// the dialog with OK; the result holds copies of the two current nodes'
// records (a root's empty record where nothing was chosen).
class TFormVxMatchCl : public TFramedDialog {
    Q_OBJECT
public:
    // gradeText names the grade the run is for; it is shown in the title bar.
    TFormVxMatchCl(TSession& session, const QString& gradeText, QWidget* parent = nullptr);
    ~TFormVxMatchCl() override;

    // The first level of both trees. Runs once, when the dialog is first
    // shown, unless called before.
    void LoadForm();

    // The choice after OK: copies of the current nodes' records, with an
    // empty explanation state.
    TVxMetaInfo result() const;
    std::unique_ptr<TVxMetaInfo> TakeResult() const { return std::make_unique<TVxMetaInfo>(result()); }

    // What a click on a node does (the trees' clicks come here).
    void treeCategClick(QTreeWidgetItem* item);
    void treePatCategClick(QTreeWidgetItem* item);
    void btnOkClick();

    QTreeWidget* treeCateg() const { return m_treeCateg; }
    QTreeWidget* treePatCateg() const { return m_treePatCateg; }
    QGroupBox* groupBoxCateg() const { return groupBoxCateg_; }
    QGroupBox* groupBoxPatCateg() const { return groupBoxPatCateg_; }
    QPushButton* btnOk() const { return btnOk_; }
    QTreeWidgetItem* currentCateg() const { return m_currentCateg; }
    QTreeWidgetItem* currentPatCateg() const { return m_currentPatCateg; }
    QString gradeText() const { return m_strGradeText; }

    // The record a node of either tree holds (nullptr for another item).
    static const TVxCategInfo* CategOf(const QTreeWidgetItem* item);
    static const TVxPatCategInfo* PatCategOf(const QTreeWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Appends the children the servlet lists for the node; a failed or
    // unreadable reply leaves the tree as it was.
    void LoadCategChildren(QTreeWidgetItem* parent);
    void LoadPatCategChildren(QTreeWidgetItem* parent);
    // Asks the servlet for a list; true when it answered "OK".
    bool PostList(const QString& params, TPostResult& result);
    // Asks the servlet for a node's children (params: its fields) and
    // appends a node made of each object of the reply.
    void AppendChildren(QTreeWidgetItem* parent, const QString& params,
                        const std::function<QTreeWidgetItem*(const TJsonRef&)>& makeNode);
    void MarkOpened(QTreeWidgetItem* parent);

    TSession& m_session;
    QString m_strGradeText;
    QIcon m_iconClosed;
    QIcon m_iconOpen;
    QGroupBox* groupBoxCateg_ = nullptr;
    QGroupBox* groupBoxPatCateg_ = nullptr;
    QTreeWidget* m_treeCateg = nullptr;
    QTreeWidget* m_treePatCateg = nullptr;
    QPushButton* btnOk_ = nullptr;
    QTreeWidgetItem* m_currentCateg = nullptr;
    QTreeWidgetItem* m_currentPatCateg = nullptr;
    bool m_loaded = false;
};

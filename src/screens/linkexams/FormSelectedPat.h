#pragma once

#include "screens/common/CategoryTree.h"
#include "screens/common/CurriculumBar.h"
#include "screens/common/DialogTitleBar.h"

#include <vector>

class QGroupBox;
class QScrollArea;
class QVBoxLayout;

// "유형 선택": picks one pattern from the unit tree of a revision, grade and
// semester. "선택" on a pattern's row closes the dialog with OK and the
// pattern's key as the result; Escape closes it with Cancel (result 0).
class TFormSelectedPat : public TFramedDialog, private ICategoryTreeHost {
    Q_OBJECT
public:
    TFormSelectedPat(TSession& session, IShell& shell, const TIconLists& icons, QWidget* parent = nullptr);
    ~TFormSelectedPat() override;

    // Presses the first revision; the tree stays empty until a grade is
    // chosen.
    void LoadForm();
    qint32 selectedPatKey() const { return m_intSelectedPatKey; }

    TCurriculumBar* curriculum() const { return m_bar; }
    TCategoryTree* tree() const { return m_tree; }

private:
    // The tree's host: a unit lists its patterns.
    bool IsBuildingPage() const override { return false; }
    void ClearContentList() override { ClearPatRows(); }
    void ListFolderContent(TCategoryInfo& folder) override;
    void ListLocalContent() override {}
    void AddContentMenuItems(QMenu&, TCategoryInfo&) override {}
    QJsonArray DropKeys(const QMimeData*, const TCategoryInfo&) override { return {}; }
    void ContentMoved() override {}

    void CurriculumChanged(TChoiceChange change);
    void ResetTree();
    void ClearPatRows();
    void AddPatRow(const TPatInfo& pat, int number);
    void btnSelPatClick(qint32 patKey);

    TSession& m_session;
    const TIconLists& m_icons;
    TCurriculumBar* m_bar = nullptr;
    TCategoryTree* m_tree = nullptr;
    QGroupBox* groupBoxPat = nullptr;
    QScrollArea* scrollBoxPat = nullptr;
    QWidget* m_rows = nullptr;
    TOwnedList<TPatInfo> m_listPatInfo;
    qint32 m_intSelectedPatKey = 0;
};

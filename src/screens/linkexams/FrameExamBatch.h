#pragma once

#include "screens/common/CardListPart.h"
#include "screens/common/FolderPanel.h"
#include "screens/common/ListScreen.h"
#include "screens/common/SideColumn.h"
#include "screens/exams/FrameExam.h"
#include "screens/linkexams/FrameLinkExamPat.h"

#include <QJsonArray>

#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QMenu;
class QPushButton;
class QToolButton;
struct TPlacementRow;
class TCardArea;
class TPacedLoader;
class TProgressPanel;

// The exam placement screen: files exam items under the patterns of a
// link-exam category, which makes them link exams. On the left the link-exam
// categories of a chosen school stage, in the middle the pattern cards of the
// chosen category, on the right the exams of an exam folder (chosen in a
// pop-up exam tree) that are not placed in that category yet, with the exam
// screen's filters, pages, cart and search. Exams are placed by dropping
// their cards (or the whole cart) on a pattern card, from a pattern card's
// menu, or in bulk from a placement file whose result is written to a
// spreadsheet.
class TFrameExamBatch : public TCardListScreen {
    Q_OBJECT
public:
    TFrameExamBatch(TScreenContext& context, QWidget* parent);
    ~TFrameExamBatch() override;

    void LoadFrame() override;

    // The link-exam tree's host: a chosen category lists its patterns and,
    // with an exam folder chosen, that folder's exams again.
    void ListFolderContent(TCategoryInfo& folder) override;
    void ClearContentList() override;

    // Lists the patterns of a link-exam category.
    void GetLinkExamPatList(qint32 clKey);
    // Lists the exams of an exam folder not yet placed in the chosen
    // link-exam category.
    void GetExamList(qint32 clKey);

    // Sends the exams to the pattern (asking for the pattern on the
    // pattern-adding card). True when the server placed them.
    bool AddLinkExam(const TLinkExamPatInfo& pattern, const QJsonArray& exams);
    // The menu's "문항 배치": the cart goes to the selected pattern card.
    void menuItemAddLinkExamClick();
    // An exam card dropped on a pattern card.
    void onDragDropLinkExamPatFrame(TFrameLinkExamPat* card, QWidget* source);
    // "배치 파일": places the exams of a tab-separated file.
    void btnFileDistributeClick();
    void btnExamCategoryClick();

    // The desktop, replaced in tests: the file the user picks (empty:
    // cancelled) and opening a file with its program (false: none).
    std::function<QString()> chooseFile;
    std::function<bool(const QString& path)> openFile;

    // The selected pattern card, or nullptr.
    TFrameLinkExamPat* selectedPat() const;
    TSideColumn<TLinkExamPatInfo, TFrameLinkExamPat>& patterns() { return *m_pats; }
    qint32 linkExamClKey() const { return m_linkExamClKey; }
    QString stageId() const { return m_strStageId; }
    // The folder the result spreadsheet is written to.
    QString ExportFolder() const;

protected:
    void RefreshFolder(TCategoryInfo& folder) override;
    void SearchFor(const QString& key) override;

private:

    QWidget* BuildPatternColumn();
    void BuildCategoryPanel();
    void ClearPatterns();
    QJsonArray CartExams() const;
    void ExamFolderChosen(TCategoryInfo& folder);
    void PlaceRows(const std::vector<TPlacementRow>& rows);
    void WriteResult(const QJsonArray& placed);
    void AfterPlacement();

    QString m_strStageId;
    // The chosen link-exam category (0: none, or the root).
    qint32 m_linkExamClKey = 0;
    qint32 m_examFolderKey = 0;
    bool m_examFolderChosen = false;

    // The pop-up exam tree's host: a chosen folder lists its exams.
    std::unique_ptr<TFolderChoiceHost> m_examFolderHost;
    std::unique_ptr<TCardListPart<TExamInfo, TFrameExam>> m_exams;
    TSideColumnView* m_patView = nullptr;
    std::unique_ptr<TSideColumn<TLinkExamPatInfo, TFrameLinkExamPat>> m_pats;
    QPushButton* btnExamCategory = nullptr;
    QPushButton* btnFileDistribute = nullptr;
    TFolderPanel* panelCategory = nullptr;
    TCategoryTree* treeExamCategory = nullptr;
    TCardPager* m_examPager = nullptr;
};

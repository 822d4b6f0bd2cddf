#pragma once

#include "screens/common/Cart.h"
#include "screens/common/CardListPart.h"
#include "screens/common/CardListWidgets.h"
#include "screens/common/ListScreen.h"
#include "screens/common/CurriculumBar.h"
#include "screens/linkexams/FrameLinkExam.h"
#include "screens/linkexams/LinkExamList.h"
#include "screens/linkexams/FramePat.h"
#include "screens/linkexams/LinkExamRules.h"

#include <array>
#include <vector>

class QGroupBox;
class QPushButton;

// The pattern management screen ("유형관리"): on the left the revision,
// grade and semester buttons above the unit tree of that curriculum; in the
// middle the pattern cards of the selected unit with their counts by type
// and the pattern cart; on the right the link exams of the selected pattern,
// among which the pattern's leaders are chosen.
class TFramePatManage : public TCardListScreen {
    Q_OBJECT
public:
    TFramePatManage(TScreenContext& context, QWidget* parent);
    ~TFramePatManage() override;

    void LoadFrame() override;
    // F5 reloads the tree's level; the screen has no other keys.
    bool FrameKeyDown(int key, Qt::KeyboardModifiers modifiers) override;

    // The tree's host.
    void ClearContentList() override;
    void ListFolderContent(TCategoryInfo& folder) override { GetPatList(folder); }
    void AddContentMenuItems(QMenu& menu, TCategoryInfo& node) override;

    TCurriculumBar* curriculum() const { return m_bar; }
    TCategoryTree* unitTree() const { return tree(); }
    // The cards shown, in order.
    std::vector<TFramePat*> patCards() const;
    const TOwnedList<TPatInfo>& patterns() const { return m_pats->records(); }
    const TCart<TPatInfo>& patCart() const { return m_pats->cart(); }
    qint32 selectedPatKey() const { return m_intSelectedPatKey; }
    TFramePat* selectedCard() const { return m_pats->CardOf(m_pats->current()); }
    TLinkExamListPart& linkExams() const { return *m_linkExams; }

    // Lists the unit's patterns and builds their cards.
    void GetPatList(const TCategoryInfo& unit);
    // The patterns of the selected unit again.
    void ReloadPatterns();

    // Card actions, as the card's controls do them.
    void btnUpdateClick(TFramePat* card);
    void btnDelClick(TFramePat* card);
    void imageDifficultyPress(TFramePat* card, int difficulty, Qt::MouseButton button);
    void btnCreatePatClick();
    void menuItemMovePatClick(TCategoryNode* target);
    void menuItemEmptyPatCartClick();
    // "유형 대표문항으로 설정" of a card's menu.
    void menuPatDiffExamClick(TFramePat* card);

protected:
    void RefreshFolder(TCategoryInfo& folder) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPatColumn();
    void CurriculumChanged(TChoiceChange change);
    void ResetTree();
    void ShowPatTypeCounts();
    void WirePatCard(TFramePat& card);
    void ShowPatCart();
    void ClearLinkExams();
    // The link exams of the pattern (nothing when they are the ones shown).
    void GetPatLinkExamList(const TPatInfo& pat);
    void PreviewLeader(TFramePat* card);
    void StartLinkExamPage();
    TSlotPosition PlaceLinkExamCard(int slot);

    TCurriculumBar* m_bar = nullptr;
    TSideColumnView* m_patView = nullptr;
    std::unique_ptr<TSideColumn<TPatInfo, TFramePat>> m_pats;
    QWidget* panelPatCart = nullptr;
    QLabel* labelPatCart = nullptr;
    QLabel* imagePatCart = nullptr;
    QPushButton* btnCreatePat = nullptr;
    std::array<QLabel*, 5> m_patTypeIcons{};
    std::array<QLabel*, 5> m_patTypeCounts{};

    std::array<int, 4> m_intPatTypeCnt{};
    qint32 m_intSelectedPatKey = 0;
    QString m_strPrevPatName;

    std::unique_ptr<TLinkExamListPart> m_linkExams;
    TPatGroups m_groups;
};

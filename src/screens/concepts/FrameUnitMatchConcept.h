#pragma once

#include "screens/common/CardListPart.h"
#include "screens/common/CurriculumBar.h"
#include "screens/common/FolderPanel.h"
#include "screens/common/ListScreen.h"
#include "screens/concepts/FrameConcept.h"

#include <memory>

class QPushButton;

// The unit keys of a folder of the unit tree.
struct TUnitKeys {
    qint32 munit_key = 0;
    qint32 sunit_key = 0;
    qint32 punit_key = 0;
};

// The matching of concepts to the curriculum's units: the curriculum
// (revision, grade, semester) above the unit tree on the left, the concepts
// linked to the chosen unit in the middle, and on the right the concepts of a
// concept folder (chosen in a pop-up folder tree) not yet linked to it, with
// the lecture filter, pages and a cart that the unit's menu links to a unit.
class TFrameUnitMatchConcept : public TCardListScreen {
    Q_OBJECT
public:
    TFrameUnitMatchConcept(TScreenContext& context, QWidget* parent);
    ~TFrameUnitMatchConcept() override;

    void LoadFrame() override;

    // The tree's host: a unit folder shows its linked concepts.
    void ListFolderContent(TCategoryInfo& folder) override;
    void ClearContentList() override;
    void AddContentMenuItems(QMenu& menu, TCategoryInfo& node) override;

    // The concepts linked to a unit, in the middle.
    bool GetUnitConceptList(const TUnitKeys& unit);
    // The concepts of a concept folder not linked to the unit shown.
    bool GetConceptList(qint32 conceptFolderKey);
    // "해당 폴더에 개념 링크": the cart's concepts are linked to the unit.
    void menuItemAddMatchConceptClick(TCategoryNode* unit);
    // The button above the right-hand list: the concept folders pop up.
    void btnExamCategoryClick();

    TCurriculumBar* curriculum() const { return m_bar; }
    TCategoryTree* conceptTree() const { return m_conceptPanel->tree(); }
    const TCardList<TConceptInfo>& linked() const { return m_linked->list(); }
    const TCardList<TConceptInfo>& concepts() const { return m_concepts->list(); }
    // The unit shown in the middle (the unit tree's selected folder; no
    // keys for the root or none) and the concept folder listed on the right
    // (0: none).
    TUnitKeys shownUnit() const;
    qint32 shownConceptFolder() const;

protected:
    void RefreshList() override;

private:
    void CurriculumChanged(TChoiceChange change);
    void ResetTree();
    void ConceptFolderChosen(TCategoryInfo& folder);
    // A concept list part of the screen, with its cards wired.
    TCardListPart<TConceptInfo, TFrameConcept>::TSetup ConceptSetup();
    TConceptInfo& AddConceptInfo(TCardListPart<TConceptInfo, TFrameConcept>& part, const TJsonRef& object,
                                 int position);

    TCurriculumBar* m_bar = nullptr;
    QPushButton* btnExamCategory = nullptr;
    std::unique_ptr<TFolderChoiceHost> m_conceptFolderHost;
    TFolderPanel* m_conceptPanel = nullptr;
    std::unique_ptr<TCardListPart<TConceptInfo, TFrameConcept>> m_linked;
    std::unique_ptr<TCardListPart<TConceptInfo, TFrameConcept>> m_concepts;
    TCardPager* m_conceptPager = nullptr;
};

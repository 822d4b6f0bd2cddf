#pragma once

#include "model/Records.h"
#include "screens/common/CardListWidgets.h"
#include "screens/common/FilterRow.h"
#include "screens/common/SideColumn.h"

#include <array>

class QLabel;

// The count a panel of a pattern card stands for, by its hint: "all" the
// pattern's exams, "d1" … "d4" those of one difficulty, anything else 0.
qint32 GetDifficultyExamCnt(const TLinkExamPatInfo& pat, const QString& hint);

// The selection of a pattern card's five panels ("all", d1 … d4), as in a
// filter row; a panel whose count is 0 ignores clicks. An unselected card
// has no panel selected at all; a selected one has "all" unless a click chose
// difficulties.
class TPatPanelRules {
public:
    static inline const std::array<QString, 5> kHints = {QStringLiteral("all"), QStringLiteral("d1"),
                                                         QStringLiteral("d2"), QStringLiteral("d3"),
                                                         QStringLiteral("d4")};

    TPatPanelRules();
    // Takes the counts of the pattern; no panel is selected.
    void Load(const TLinkExamPatInfo& pat);
    // A click on a panel; false when it was ignored.
    bool Click(int panel);
    // Every panel deselected (the card itself was unselected).
    void Clear();
    // The card was selected: "all" unless a panel is selected already.
    void SelectAllIfNone();
    bool isSelected(int panel) const { return !m_cleared && m_row.isSelected(panel); }
    int count(int panel) const { return m_row.count(panel); }
    // The difficulties chosen ("d1" … "d4"), empty while "all" (or nothing)
    // is selected.
    QStringList SelectedDifficulties() const;

private:
    TFilterRow m_row{5};
    bool m_cleared = false;
};

// The card of one pattern of a link-exam category (222 × 80), a card of the
// pattern column: its name and the number of its link exams in all and by
// difficulty, on five count panels. The card with pat_key 0 stands for a
// pattern the user picks when exams are dropped on it. The card refers to
// its record; the screen owns it. A click on a count panel is a click on the
// card that also reports the panel.
class TFrameLinkExamPat : public TSideCard {
    Q_OBJECT
public:
    static constexpr int kWidth = 222;
    static constexpr int kHeight = 80;

    TFrameLinkExamPat(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent = nullptr);

    TLinkExamPatInfo* patInfo = nullptr;

    // Shows a record; the card and its panels are unselected.
    void LoadFrame(TLinkExamPatInfo* data);
    // Selects or unselects the card (unselecting clears the panels).
    void onClickFrame(bool selected) { SetCurrent(selected); }
    void SetCurrent(bool value) override;
    // A click on a count panel (0 "all", 1 … 4 d1 … d4).
    void onClickDifficulty(int panel);
    const TPatPanelRules& panels() const { return m_rules; }
    TFilterPanel* panel(int index) const { return m_panels[static_cast<size_t>(index)]; }

    bool hasRecord() const override { return patInfo != nullptr; }
    void Unload() override;

Q_SIGNALS:
    void difficultyClicked(TFrameLinkExamPat* card, int panel);

private:
    void SetDifficultyExamCnt(int panel, qint32 count);
    void ShowPanels();

    QLabel* labelPatName = nullptr;
    std::array<TFilterPanel*, 5> m_panels{};
    TPatPanelRules m_rules;
};

#pragma once

#include <QString>

#include <cstddef>
#include <vector>

// The typed panels of the two filter rows of exams and link exams: the
// difficulty panel (1 … 4 for "d1" … "d4"; none for another value), and the
// answer-type panels (1 objective, 2 short answer, 3 descriptive) of the
// types offered ("D" or "Y").
std::vector<int> DifficultyPanels(const QString& difficulty);
std::vector<int> OfferedTypePanels(const QString& obj, const QString& sbj, const QString& des);

// One row of filter panels: panel 0 is "all", the others filter by one value
// each. Each panel shows a count; a panel whose count is 0 ignores clicks.
class TFilterRow {
public:
    explicit TFilterRow(int panels);

    // Back to "all" selected alone.
    void SelectAll();
    void SetCount(int panel, int count);
    int count(int panel) const { return m_counts[static_cast<size_t>(panel)]; }
    bool isSelected(int panel) const { return m_selected[static_cast<size_t>(panel)]; }
    int size() const { return static_cast<int>(m_counts.size()); }

    // A click on a panel: "all" selects itself alone; a selected typed panel
    // is deselected (and "all" comes back when no typed panel is left); an
    // unselected typed panel is selected and "all" deselected. False when the
    // click was ignored (the panel's count is 0).
    bool Click(int panel);

    // True when a value with the given typed panels passes the row.
    bool Passes(const std::vector<int>& typedPanelsOfValue) const;

private:
    std::vector<int> m_counts;
    std::vector<bool> m_selected;
};

/*
 * Keeps the selection state of one row of filter panels and decides whether a value passes it,
 * plus two helpers that turn a record's difficulty and offered answer types into typed panel
 * numbers. Click keeps panel 0 ("all") and the typed panels exclusive: selecting a typed panel
 * clears panel 0, and clearing the last typed panel brings it back. Counts start at 0, so SetCount
 * must run before any click can change the selection.
 */
#include "screens/common/FilterRow.h"

#include "model/CodeTables.h"

#include <algorithm>

// panels must be at least 1, since SelectAll writes m_selected[0]; every count starts at 0, so all
// clicks are ignored until SetCount.
TFilterRow::TFilterRow(int panels)
    : m_counts(static_cast<size_t>(panels), 0), m_selected(static_cast<size_t>(panels), false) {
    SelectAll();
}

void TFilterRow::SelectAll() {
    std::fill(m_selected.begin(), m_selected.end(), false);
    m_selected[0] = true;
}

void TFilterRow::SetCount(int panel, int count) { m_counts[static_cast<size_t>(panel)] = count; }

bool TFilterRow::Click(int panel) {
    // This applies to panel 0 too: "all" ignores clicks while its count is 0.
    if (count(panel) == 0) {
        return false;
    }
    if (panel == 0) {
        SelectAll();
        return true;
    }
    auto selected = m_selected.begin() + panel;
    if (*selected) {
        *selected = false;
        // Example: with panels 1 and 3 selected, clicking 3 leaves 1, so "all" stays off; clicking
        // 1 then leaves none, and "all" is selected again.
        if (std::none_of(m_selected.begin() + 1, m_selected.end(), [](bool s) { return s; })) {
            m_selected[0] = true;
        }
    } else {
        *selected = true;
        m_selected[0] = false;
    }
    return true;
}

bool TFilterRow::Passes(const std::vector<int>& typedPanelsOfValue) const {
    if (m_selected[0]) {
        return true;
    }
    return std::any_of(typedPanelsOfValue.begin(), typedPanelsOfValue.end(),
                       [this](int panel) { return panel > 0 && panel < size() && isSelected(panel); });
}

std::vector<int> DifficultyPanels(const QString& difficulty) {
    const int index = DifficultyIndex(difficulty);
    // Shifted by one because panel 0 is "all": an index of 2 gives panel 3.
    return index >= 0 ? std::vector<int>{index + 1} : std::vector<int>{};
}

std::vector<int> OfferedTypePanels(const QString& obj, const QString& sbj, const QString& des) {
    std::vector<int> panels;
    const QString* options[] = {&obj, &sbj, &des};
    for (int i = 0; i < 3; ++i) {
        // Position i maps to panel i + 1; obj "D", sbj "N", des "Y" gives {1, 3}.
        if (*options[i] == QLatin1String("D") || *options[i] == QLatin1String("Y")) {
            panels.push_back(i + 1);
        }
    }
    return panels;
}

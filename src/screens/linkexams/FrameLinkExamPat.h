#pragma once

#include "model/Records.h"
#include "screens/common/FilterRow.h"
#include "screens/common/IconLists.h"

#include <QFrame>

#include <array>
#include <functional>

class QLabel;
class QMimeData;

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

// One of the five count panels of a pattern card.
class TPatPanel : public QFrame {
    Q_OBJECT
public:
    TPatPanel(const QString& name, QWidget* parent);
    QLabel* image = nullptr;
    QLabel* count = nullptr;
    // 1 while selected.
    int tag = 0;
    // Redraws the border from the tag.
    void DrawPanelBorder() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The card of one pattern of a link-exam category (222 × 80): its name and
// the number of its link exams in all and by difficulty. The card with
// pat_key 0 stands for a pattern the user picks when exams are dropped on
// it. The card refers to its record; the screen owns it. Clicks anywhere on
// the card report clicked; a click on a count panel also reports the panel.
// Drops are taken from whatever acceptsDrop accepts.
class TFrameLinkExamPat : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 222;
    static constexpr int kHeight = 80;

    TFrameLinkExamPat(const TIconLists& icons, QWidget* parent = nullptr);

    TLinkExamPatInfo* patInfo = nullptr;
    bool bClicked = false;
    int orderNo = 0;

    // Shows a record; the card and its panels are unselected.
    void LoadFrame(TLinkExamPatInfo* data);
    // Selects or unselects the card (unselecting clears the panels).
    void onClickFrame(bool selected);
    // A click on a count panel (0 "all", 1 … 4 d1 … d4).
    void onClickDifficulty(int panel);
    const TPatPanelRules& panels() const { return m_rules; }
    TPatPanel* panel(int index) const { return m_panels[static_cast<size_t>(index)]; }

    // Decides whether a drag over the card may drop its data here.
    std::function<bool(const QMimeData*)> acceptsDrop;

Q_SIGNALS:
    void clicked(TFrameLinkExamPat* card);
    void difficultyClicked(TFrameLinkExamPat* card, int panel);
    void menuRequested(TFrameLinkExamPat* card, const QPoint& globalPos);
    void dropped(TFrameLinkExamPat* card, const QMimeData* data);
    // The mouse moved with the button held from a press on the card.
    void dragRequested(TFrameLinkExamPat* card);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetDifficultyExamCnt(int panel, qint32 count);
    void ShowPanels();

    const TIconLists& m_icons;
    QLabel* imageMove = nullptr;
    QLabel* labelPatName = nullptr;
    std::array<TPatPanel*, 5> m_panels{};
    TPatPanelRules m_rules;
    QPoint m_pressPos;
    bool m_pressed = false;
};

/*
 * Drives a link exam pattern card. TPatPanelRules tracks which of the card's five count panels are
 * selected, on top of a five-panel filter row. TFrameLinkExamPat lays out the panels, fills their
 * counts from the pattern record and repaints them whenever the rules change. The rules keep an
 * extra cleared flag that hides the row's selection, so a card that is not current reports no
 * panel selected while the row keeps its own state. Load and Clear set the flag; the first
 * accepted click or SelectAllIfNone lifts it.
 */
#include "screens/linkexams/FrameLinkExamPat.h"

#include "screens/common/OutsideText.h"

#include <QLabel>

using namespace Qt::StringLiterals;

// The hints are compared exactly, so "D1" or " d1" falls through to 0 like any other unknown hint.
qint32 GetDifficultyExamCnt(const TLinkExamPatInfo& pat, const QString& hint) {
    if (hint == "all"_L1) {
        return pat.exam_cnt;
    }
    if (hint == "d1"_L1) {
        return pat.d1_exam_cnt;
    }
    if (hint == "d2"_L1) {
        return pat.d2_exam_cnt;
    }
    if (hint == "d3"_L1) {
        return pat.d3_exam_cnt;
    }
    if (hint == "d4"_L1) {
        return pat.d4_exam_cnt;
    }
    return 0;
}

// ---- panel rules ------------------------------------------------------------------

TPatPanelRules::TPatPanelRules() = default;

void TPatPanelRules::Load(const TLinkExamPatInfo& pat) {
    // Panel i takes the count of kHints[i], so panel 0 holds the pattern's total and panels 1 to 4
    // hold those of d1 to d4.
    for (int i = 0; i < 5; ++i) {
        m_row.SetCount(i, GetDifficultyExamCnt(pat, kHints[static_cast<size_t>(i)]));
    }
    m_row.SelectAll();
    // The row is left all selected under the cleared flag, so isSelected reports false for every
    // panel until a click or SelectAllIfNone lifts the flag.
    m_cleared = true;
}

bool TPatPanelRules::Click(int panel) {
    // Out-of-range panels and panels with a count of 0 or less are refused before the cleared flag
    // is touched, so an ignored click leaves a cleared card cleared.
    if (panel < 0 || panel >= 5 || m_row.count(panel) <= 0) {
        return false;
    }
    if (m_cleared) {
        // Nothing was selected: the click chooses this panel alone.
        m_cleared = false;
        m_row.SelectAll();
        // On a cleared card, clicking "all" needs nothing more than the SelectAll just done; any
        // other panel goes on to the row's own click handling, starting from the all-selected
        // state.
        if (panel == 0) {
            return true;
        }
    }
    return m_row.Click(panel);
}

void TPatPanelRules::Clear() { m_cleared = true; }

void TPatPanelRules::SelectAllIfNone() {
    // Only a cleared card changes here; a card that already holds a choice keeps it.
    if (m_cleared) {
        m_row.SelectAll();
        m_cleared = false;
    }
}

QStringList TPatPanelRules::SelectedDifficulties() const {
    QStringList chosen;
    // Panel 0 is skipped, so "all" never appears in the result; while the card is cleared,
    // isSelected is false everywhere and the list is empty.
    for (int i = 1; i < 5; ++i) {
        if (isSelected(i)) {
            chosen << kHints[static_cast<size_t>(i)];
        }
    }
    return chosen;
}

// ---- the card --------------------------------------------------------------------------

TFrameLinkExamPat::TFrameLinkExamPat(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent)
    : TSideCard(context, pictures, SideCardLook(u"frameLinkExamPat"_s, QSize(kWidth, kHeight)), parent) {
    imagePicture()->hide();
    setCursor(Qt::PointingHandCursor);

    TCardImage* imageMove = AddCardImage("imageMove", QRect(5, 5, 18, 18));
    imageMove->setPixmap(
        context.icons.picture(u"exam"_s, u"move"_s).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imageMove->setCursor(Qt::SizeAllCursor);
    SetDragHandle(imageMove);

    labelPatName = new QLabel(this);
    labelPatName->setObjectName(u"labelPatName"_s);
    labelPatName->setGeometry(27, 4, kWidth - 32, 20);

    const char* countNames[] = {"labelPatAllCnt", "labelDifficulty1Cnt", "labelDifficulty2Cnt", "labelDifficulty3Cnt",
                                "labelDifficulty4Cnt"};
    const char* imageNames[] = {"imageDifficultyAll", "imageDifficulty1", "imageDifficulty2", "imageDifficulty3",
                                "imageDifficulty4"};
    constexpr int panelWidth = 42;
    constexpr int gap = 2;
    for (int i = 0; i < 5; ++i) {
        auto* panel = new TFilterPanel(u"panelDiff%1"_s.arg(i), this, Qt::Vertical);
        panel->setFixedSize(panelWidth, 50);
        // Panels sit 44 pixels apart starting at x = 3, so the fifth (i = 4) starts at 179 and
        // ends at 221, inside the 222-pixel card.
        panel->move(3 + i * (panelWidth + gap), 27);
        panel->setToolTip(TPatPanelRules::kHints[static_cast<size_t>(i)]);
        panel->icon->setObjectName(QString::fromLatin1(imageNames[i]));
        panel->count->setObjectName(QString::fromLatin1(countNames[i]));
        if (i == 0) {
            panel->icon->setText(u"전체"_s);
        }
        // A press on a panel is a press on the card, for its panel.
        connect(panel, &TFilterPanel::clicked, this, [this, i] {
            Q_EMIT cardClicked(this, Qt::LeftButton);
            Q_EMIT difficultyClicked(this, i);
        });
        m_panels[static_cast<size_t>(i)] = panel;
    }
    ReportChildClicks();
    ShowPanels();
}

void TFrameLinkExamPat::LoadFrame(TLinkExamPatInfo* data) {
    current = false;
    patInfo = data;
    ShowOutsideText(labelPatName, data ? data->pat_name : QString());
    SetOutsideToolTip(labelPatName, data ? data->pat_name : QString());
    // Without a record, the rules load a default-constructed pattern, so the panels show that
    // record's default counts.
    m_rules.Load(data ? *data : TLinkExamPatInfo{});
    for (int i = 0; i < 5; ++i) {
        SetDifficultyExamCnt(i, m_rules.count(i));
    }
    ShowPanels();
    update();
}

void TFrameLinkExamPat::Unload() {
    patInfo = nullptr;
    m_rules.Clear();
    ShowPanels();
    TSideCard::Unload();
}

void TFrameLinkExamPat::SetDifficultyExamCnt(int panel, qint32 count) {
    TFilterPanel* widget = m_panels[static_cast<size_t>(panel)];
    // Negative counts are shown as 0, but the icon choice below still goes by the raw count.
    widget->count->setText(QString::number(std::max(count, 0)));
    // Panels 1 to 4 take difficulty icons 0 to 3 when their count is positive and icons 4 to 7
    // otherwise; panel 0 keeps its text label.
    if (panel > 0) {
        // Greyed while the pattern has no exam of the difficulty.
        widget->icon->setPixmap(m_context.icons.icon(TIconListId::ImgDifficulty, count > 0 ? panel - 1 : panel + 3));
    }
}

void TFrameLinkExamPat::ShowPanels() {
    for (int i = 0; i < 5; ++i) {
        TFilterPanel* widget = m_panels[static_cast<size_t>(i)];
        const bool selected = m_rules.isSelected(i);
        // Only panels whose selected state actually changed are repainted.
        if (widget->selected != selected) {
            widget->selected = selected;
            widget->update();
        }
    }
}

void TFrameLinkExamPat::SetCurrent(bool value) {
    // The rules change first, so ShowPanels paints the new selection before the base class handles
    // the card's own selected state.
    if (value) {
        m_rules.SelectAllIfNone();
    } else {
        m_rules.Clear();
    }
    ShowPanels();
    TSideCard::SetCurrent(value);
}

void TFrameLinkExamPat::onClickDifficulty(int panel) {
    // An ignored click repaints nothing.
    if (m_rules.Click(panel)) {
        ShowPanels();
    }
}

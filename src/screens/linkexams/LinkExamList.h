#pragma once

// What every paged list of link exam cards shares: the setup of the list and
// its difficulty and answer-type filters.

#include "screens/common/CardListPart.h"
#include "screens/common/CardListWidgets.h"
#include "screens/common/FilterRow.h"
#include "screens/common/OutsideText.h"
#include "screens/linkexams/FrameLinkExam.h"
#include "screens/linkexams/LinkExamRules.h"
#include "store/Addressing.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <memory>
#include <vector>

using TLinkExamListPart = TCardListPart<TLinkExamInfo, TFrameLinkExam>;

// Keys, copies, loading, the exam's card picture of the link exam's answer
// type, and cards named after their slot on the page. part is the list the
// setup is for, once it is made.
inline TLinkExamListPart::TSetup LinkExamListSetup(const TSession& session,
                                                   const std::unique_ptr<TLinkExamListPart>& part) {
    TLinkExamListPart::TSetup setup;
    setup.keyOf = [](const TLinkExamInfo& linkExam) { return linkExam.linkexam_key; };
    setup.copyOf = CopyLinkExamInfo;
    setup.load = [](TFrameLinkExam& card, TLinkExamInfo& linkExam, int slot, bool selected) {
        card.LoadFrame(&linkExam, slot, selected);
    };
    setup.pictureUrl = [&session](const TLinkExamInfo& linkExam) {
        const QString type = LinkExamAnswerType(linkExam);
        return type.isEmpty() ? QString()
                              : GetPreviewUrl(session.settings.serverUrl, linkExam.exam_key, QStringLiteral("exam"),
                                              QStringLiteral("card"), type);
    };
    setup.orderOf = [&part](const TLinkExamInfo& linkExam) {
        const auto& shown = part->list().shown();
        const auto found = std::find(shown.begin(), shown.end(), &linkExam);
        return static_cast<int>(found - shown.begin()) - part->list().firstIndex();
    };
    return setup;
}

// The difficulty row counts and filters by difficulty; the answer-type row
// filters by every type offered and counts each link exam once.
inline void AddLinkExamFilters(TLinkExamListPart& part, TFilterPanelRow* difficulty, TFilterPanelRow* answerType) {
    part.AddFilter(difficulty, LinkExamDifficultyPanels);
    part.AddFilter(answerType, LinkExamFilterPanels, LinkExamCountPanels);
}

// The link exam cards of a page in groups by pattern, each group under a
// title bar with the pattern's name (TLinkExamPlacement). The bars are made
// once and reused from page to page: making them anew for every page took a
// good part of its build.
class TPatGroups {
public:
    // A page starts in the area: no group yet, every bar hidden.
    void Start(TCardArea& area) {
        m_area = &area;
        m_placement = std::make_unique<TLinkExamPlacement>(area.viewport()->width(), TFrameLinkExam::kWidth,
                                                           TFrameLinkExam::kHeight);
        m_placement->Reset();
        for (const TBar& bar : m_bars) {
            bar.panel->hide();
            // A hidden bar is nobody's: its names go with it.
            bar.panel->setObjectName(QString());
            bar.label->setObjectName(QString());
        }
        m_used = 0;
    }
    // Where the next card goes; a card that opens a group has its title bar
    // shown above it.
    TSlotPosition Place(qint32 patKey, const QString& patName) {
        const TLinkExamPlacement::TPlace place = m_placement->Place(patKey, patName);
        if (place.title) {
            ShowBar(*place.title);
        }
        return {place.left, place.top};
    }

private:
    struct TBar {
        QFrame* panel = nullptr;
        QLabel* label = nullptr;
    };

    void ShowBar(const TLinkExamPlacement::TTitleBar& title) {
        if (m_used == m_bars.size()) {
            auto* panel = new QFrame(m_area->content());
            panel->setProperty("patTitle", true);
            auto* label = new QLabel(panel);
            auto* layout = new QHBoxLayout(panel);
            layout->setContentsMargins(8, 0, 8, 0);
            layout->addWidget(label);
            m_bars.push_back({panel, label});
        }
        const TBar& bar = m_bars[m_used++];
        bar.panel->setObjectName(QStringLiteral("panel_%1").arg(title.pat_key));
        bar.label->setObjectName(QStringLiteral("label_%1").arg(title.pat_key));
        ShowOutsideText(bar.label, title.pat_name);
        bar.panel->setGeometry(10, title.top, std::max(100, m_area->width() - 35), 23);
        bar.panel->show();
    }

    TCardArea* m_area = nullptr;
    std::unique_ptr<TLinkExamPlacement> m_placement;
    std::vector<TBar> m_bars;
    size_t m_used = 0;
};

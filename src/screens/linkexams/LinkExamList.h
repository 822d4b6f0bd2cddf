#pragma once

// What every paged list of link exam cards shares: the setup of the list and
// its difficulty and answer-type filters.

#include "screens/common/CardListPart.h"
#include "screens/common/CardListWidgets.h"
#include "screens/common/FilterRow.h"
#include "screens/linkexams/FrameLinkExam.h"
#include "screens/linkexams/LinkExamRules.h"
#include "store/Addressing.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <memory>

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

// The title bar of a pattern's group of link exam cards, shown in the card
// area where the placement put it.
inline QFrame* NewPatTitleBar(TCardArea& area, const TLinkExamPlacement::TTitleBar& title) {
    auto* panel = new QFrame(area.content());
    panel->setObjectName(QStringLiteral("panel_%1").arg(title.pat_key));
    panel->setProperty("patTitle", true);
    panel->setGeometry(10, title.top, std::max(100, area.width() - 35), 23);
    auto* label = new QLabel(title.pat_name, panel);
    label->setObjectName(QStringLiteral("label_%1").arg(title.pat_key));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(label);
    panel->show();
    return panel;
}

#pragma once

#include "model/Records.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <vector>

// The rules of the link exam screen that need no widgets.

// "D" or "Y": the answer type is offered.
bool OptionOffered(const QString& option);

// The answer type a link exam's card shows first: the first of obj, sbj, des
// marked "D"; without a default, the first offered ("Y"); empty when none is
// offered.
QString LinkExamAnswerType(const TLinkExamInfo& linkExam);

// The difficulty panel (1..4) a link exam counts for; none for an unknown
// difficulty.
std::vector<int> LinkExamDifficultyPanels(const TLinkExamInfo& linkExam);
// The one answer-type panel (1 objective, 2 short answer, 3 descriptive) a
// link exam counts for: the first type it offers; none when it offers none.
std::vector<int> LinkExamCountPanels(const TLinkExamInfo& linkExam);
// The answer-type panels a link exam passes: every type it offers.
std::vector<int> LinkExamFilterPanels(const TLinkExamInfo& linkExam);

// What the search box asks the server for.
struct TLinkExamSearch {
    QString linkExamCodes;  // pLinkExamCodes
    qint32 examKey = 0;     // pExamKey
};
// Blanks, tabs and line breaks go; a number is an exam key; a text starting
// with "N" (either case) names a link exam code (the rest, leading zeros
// kept); anything else asks for nothing.
TLinkExamSearch ReadLinkExamSearch(const QString& typed);

// The pseudo pattern that leads every pattern column: dropping on it asks for
// the target pattern.
std::unique_ptr<TLinkExamPatInfo> SetEmptyPatJson();

// Where the cards of a page go: link exams come grouped by pattern, each
// group under a title bar; cards flow in rows of as many columns as the box
// holds.
class TLinkExamPlacement {
public:
    struct TTitleBar {
        qint32 pat_key = 0;
        QString pat_name;
        int top = 0;
    };
    struct TPlace {
        int left = 0;
        int top = 0;
        // A title bar opens a new group before the card.
        std::optional<TTitleBar> title;
    };

    TLinkExamPlacement(int boxWidth, int cardWidth, int cardHeight);
    // A new page: no group yet, the first row at height 10.
    void Reset();
    TPlace Place(qint32 patKey, const QString& patName);
    // The content height reaching the bottom of the last card placed.
    int contentHeight() const { return m_contentHeight; }
    int columns() const { return m_columns; }

private:
    int m_columns = 1;
    int m_cardWidth = 0;
    int m_cardHeight = 0;
    QString m_strPrevPatName;
    bool m_hasGroup = false;
    int m_intLinkExamPatOfOrder = 0;
    int m_intCurrentHeight = 10;
    int m_contentHeight = 0;
};

// The spreadsheet export: headers and the file name.
const QStringList& LinkExamExportHeaders();
QString LinkExamExportFileName(const QString& nodeText);

/*
 * Holds the widget-free rules of the link exam screen: reading a link exam's answer-type marks
 * into a card type and filter panels, parsing the search box, making the leading pseudo pattern,
 * laying out cards grouped by pattern, and naming the spreadsheet export. One option table ties
 * each answer kind to its member, so the type picker and the count panels walk the same obj, sbj,
 * des order. TLinkExamPlacement keeps a running height and a position inside the current group,
 * and Reset must run before a page's first Place.
 */
#include "screens/linkexams/LinkExamRules.h"

#include "screens/common/FilterRow.h"

#include "model/CodeTables.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

bool OptionOffered(const QString& option) { return option == "D"_L1 || option == "Y"_L1; }

namespace {
// Pairs an answer kind's name with a pointer to the member holding its mark.
struct TOptionOf {
    const char* kind;
    QString TLinkExamInfo::*option;
};
// The order matters: entries 0 to 2 become panels 1 to 3 in LinkExamCountPanels and set the
// preference order in LinkExamAnswerType.
constexpr TOptionOf kOptions[] = {
    {"obj", &TLinkExamInfo::obj_option}, {"sbj", &TLinkExamInfo::sbj_option}, {"des", &TLinkExamInfo::des_option}};
} // namespace

QString LinkExamAnswerType(const TLinkExamInfo& linkExam) {
    // Two passes let a later "D" beat an earlier "Y": with obj "Y" and sbj "D", the first pass
    // already returns "sbj".
    for (const TOptionOf& entry : kOptions) {
        if (linkExam.*entry.option == "D"_L1) {
            return QString::fromLatin1(entry.kind);
        }
    }
    for (const TOptionOf& entry : kOptions) {
        if (linkExam.*entry.option == "Y"_L1) {
            return QString::fromLatin1(entry.kind);
        }
    }
    return {};
}

std::vector<int> LinkExamDifficultyPanels(const TLinkExamInfo& linkExam) {
    return DifficultyPanels(linkExam.difficulty);
}

std::vector<int> LinkExamCountPanels(const TLinkExamInfo& linkExam) {
    // Stops at the first offered type, so a link exam offering sbj and des counts once, in panel
    // 2.
    for (int i = 0; i < 3; ++i) {
        if (OptionOffered(linkExam.*kOptions[i].option)) {
            return {i + 1};
        }
    }
    return {};
}

std::vector<int> LinkExamFilterPanels(const TLinkExamInfo& linkExam) {
    return OfferedTypePanels(linkExam.obj_option, linkExam.sbj_option, linkExam.des_option);
}

TLinkExamSearch ReadLinkExamSearch(const QString& typed) {
    QString text = typed;
    // Every whitespace character anywhere goes, so " 12 34 " is read as 1234.
    text.remove(QRegularExpression(u"[\\s]"_s));
    TLinkExamSearch search;
    bool number = false;
    // toInt fails on any non-digit and on values beyond qint32; such text falls through to the
    // code check.
    const qint32 key = text.toInt(&number);
    if (number) {
        search.examKey = key;
        return search;
    }
    // Upper-casing first lets "n0042" and "N0042" both give the code "0042".
    text = text.toUpper();
    if (text.startsWith(u'N')) {
        search.linkExamCodes = text.mid(1);
    }
    // When neither branch applies, both fields keep their defaults: no codes and key 0.
    return search;
}

std::unique_ptr<TLinkExamPatInfo> SetEmptyPatJson() {
    // The caller owns the returned record.
    auto pattern = std::make_unique<TLinkExamPatInfo>();
    pattern->pat_key = 0;
    pattern->pat_name = u"다른 유형으로 변경"_s;
    return pattern;
}

TLinkExamPlacement::TLinkExamPlacement(int boxWidth, int cardWidth, int cardHeight)
    : m_columns(std::max(1, boxWidth / (cardWidth + 10))), m_cardWidth(cardWidth), m_cardHeight(cardHeight) {}

void TLinkExamPlacement::Reset() {
    m_strPrevPatName.clear();
    m_hasGroup = false;
    m_intLinkExamPatOfOrder = 0;
    m_intCurrentHeight = 10;
    m_contentHeight = 0;
}

TLinkExamPlacement::TPlace TLinkExamPlacement::Place(qint32 patKey, const QString& patName) {
    TPlace place;
    // A group is opened by its first card even when its name is empty.
    if (!m_hasGroup || patName != m_strPrevPatName) {
        // When the previous group's last card was in the final column, the step at the end already
        // closed its row. Otherwise the partial row is closed here: with 4 columns and a group of
        // 6 cards, the last card's order is 5, its column is 1, and cardHeight + 10 is added.
        if (m_hasGroup && m_intLinkExamPatOfOrder % m_columns != m_columns - 1) {
            // The previous group's last row is closed.
            m_intCurrentHeight += m_cardHeight + 10;
        }
        place.title = TTitleBar{patKey, patName, m_intCurrentHeight};
        // 33 pixels: the 23-pixel bar that TPatGroups draws plus a 10-pixel gap.
        m_intCurrentHeight += 33;
        m_strPrevPatName = patName;
        m_hasGroup = true;
        m_intLinkExamPatOfOrder = 0;
    } else {
        ++m_intLinkExamPatOfOrder;
    }
    // With 4 columns and cards 160 wide, order 5 is column 1 and lands at left 1 * 170 + 10 = 180.
    const int column = m_intLinkExamPatOfOrder % m_columns;
    place.left = column * (m_cardWidth + 10) + 10;
    place.top = m_intCurrentHeight;
    // The last column ends the row (with one column, every card does).
    if (column == m_columns - 1) {
        m_intCurrentHeight += m_cardHeight + 10;
    }
    // Updated on every card, so it follows the bottom of the card just placed.
    m_contentHeight = place.top + m_cardHeight;
    return place;
}


const QStringList& LinkExamExportHeaders() {
    // Built on the first call and shared by reference afterwards.
    static const QStringList headers = {u"문제번호"_s, u"링크번호"_s,   u"링크코드"_s,   u"링크제목"_s,
                                        u"난이도"_s,   u"객관식"_s,     u"주관식"_s,     u"서술형"_s,
                                        u"유형명"_s,   u"행동영역"_s,   u"내용영역"_s,   u"우선순위"_s,
                                        u"학부"_s,     u"객관식 정답"_s, u"주관식 정답"_s, u"브이엑스강의번호"_s};
    return headers;
}

QString LinkExamExportFileName(const QString& nodeText) { return nodeText + u"_linkexam.xlsx"_s; }

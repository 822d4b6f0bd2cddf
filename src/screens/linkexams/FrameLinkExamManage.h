#pragma once

#include "screens/common/CardListPart.h"
#include "screens/common/ListScreen.h"
#include "screens/common/SideColumn.h"
#include "screens/linkexams/FrameLinkExam.h"
#include "screens/linkexams/LinkExamList.h"
#include "screens/linkexams/FrameLinkExamPat.h"
#include "screens/linkexams/LinkExamRules.h"

#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QToolButton;

// The link exam management screen: the link exam folders of a school stage
// on the left, the patterns of the chosen folder in the middle and its link
// exams on the right, grouped by pattern under title bars, fifty to a page,
// with difficulty and answer-type filters, a cart, a search by exam number or
// link exam code, moves between folders and patterns by menu and by drag and
// drop, deletes and a spreadsheet export.
class TFrameLinkExamManage : public TCardListScreen {
    Q_OBJECT
public:
    TFrameLinkExamManage(TScreenContext& context, QWidget* parent);
    ~TFrameLinkExamManage() override;

    void LoadFrame() override;

    // The tree's host.
    void ListFolderContent(TCategoryInfo& folder) override { GetLinkExamList(folder.cl_key); }
    void AddContentMenuItems(QMenu& menu, TCategoryInfo& node) override;
    QJsonArray DropKeys(const QMimeData* drop, const TCategoryInfo& target) override;

    // Lists a folder's link exams and patterns from the server, page 1.
    bool GetLinkExamList(qint32 clKey);

    // ---- patterns

    // The pattern summaries of the folder shown, the pseudo pattern first.
    const TOwnedList<TLinkExamPatInfo>& patterns() const { return m_pats->records(); }
    qint32 selectedPatKey() const { return m_pats->current() ? m_pats->current()->pat_key : 0; }
    // "해당 유형으로 변경" on a pattern card (the pseudo pattern asks which).
    void menuItemUpdatePatClick(const TLinkExamPatInfo& pattern);
    // "해당 유형 문제 일괄 삭제" on a pattern card.
    void menuItemDeletePatClick(const TLinkExamPatInfo& pattern);
    // A card dragged onto a pattern card: the cart (or the dragged card's
    // link exam) takes the pattern.
    void DropOnPat(const TLinkExamPatInfo& pattern, const QWidget* source);
    // The pattern card menu's items, enabled for the pattern.
    void AddPatMenuItems(QMenu& menu, const TLinkExamPatInfo& pattern);
    // A pattern card dropped on a folder: the pattern's link exams move there.
    bool MovePatToCategory(const TLinkExamPatInfo& pattern, const TCategoryInfo& target);

    // "엑셀저장".
    void btnExportExcelClick();
    // Where exports are written.
    QString ExportFolder() const;

protected:
    void SearchFor(const QString& text) override;
    void AddCartMenuItems(QMenu& menu) override;

private:
    TLinkExamInfo& AddLinkExamInfo(const TJsonRef& object, int position);
    // Lists the link exams of a reply value and, for a folder, its patterns.
    // False, with nothing listed, when the reply holds a list the program
    // cannot read (the user has been told).
    bool FillFromReply(const TJsonRef& value, std::optional<qint32> folderKey);
    void ClearPatterns();
    void PatternDrag(TCardBase* card);
    void WireCard(TFrameLinkExam& card);
    void onClickDeleteLinkExam(TFrameLinkExam* card);
    // Publishing: one card's link exam, or the cart's unpublished ones.
    void onClickSyncLinkExam(TFrameLinkExam* card);
    void menuItemPelcraSyncClick();
    // The keys a pattern change applies to: the cart's, or with an empty cart
    // the dragged card's unless it already has the pattern.
    QJsonArray PatChangeKeys(const TLinkExamPatInfo& pattern, const QWidget* source) const;
    bool UpdateLinkExamPat(qint32 patKey, const QJsonArray& keys);
    // The folder shown is listed again (page 1, no pattern chosen).
    void ReloadCategory();
    qint32 SelectedClKey() const;

    // The title bars of a page.
    void StartPage();
    TSlotPosition PlaceLinkExamCard(TCardBase* card, int slot);

    std::unique_ptr<TLinkExamListPart> m_linkExams;
    QString m_strStageId;
    TPatGroups m_groups;
    // The pattern column.
    TSideColumnView* m_patView = nullptr;
    std::unique_ptr<TSideColumn<TLinkExamPatInfo, TFrameLinkExamPat>> m_pats;
};

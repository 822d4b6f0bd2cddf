#pragma once

#include "screens/common/Cart.h"
#include "screens/common/CardListWidgets.h"
#include "screens/common/CategoryTree.h"
#include "screens/common/PictureFetcher.h"
#include "screens/common/ScreenFrame.h"
#include "screens/exams/FrameExam.h"

#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QLineEdit;
class QMenu;
class QPushButton;

inline constexpr char kExamApi[] = "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/";

// The exam management screen: the folder tree of the exam family on the left,
// the cards of the selected folder on the right, fifty to a page, with filter
// panels, a cart for bulk actions, a page bar and a search by exam number.
class TFrameExamManage : public TScreenFrame, public ICategoryTreeHost {
    Q_OBJECT
public:
    TFrameExamManage(TScreenContext& context, QWidget* parent);
    ~TFrameExamManage() override;

    void LoadFrame() override;
    bool FrameKeyDown(int key, Qt::KeyboardModifiers modifiers) override;

    // The tree's host.
    bool IsBuildingPage() const override { return m_building; }
    void ClearContentList() override { ClearExamFrame(); }
    void ListFolderContent(TCategoryInfo& folder) override { GetExamList(folder.cl_key, 1); }
    void ListLocalContent() override;
    void AddContentMenuItems(QMenu& menu, TCategoryInfo& node) override;
    QJsonArray DropKeys(const QMimeData* drop, const TCategoryInfo& target) override;
    void ContentMoved() override;

    // Listing.
    bool GetExamList(qint32 clKey, int page);
    TExamInfo* AddExamInfo(const TJsonRef& object, int position, bool local);
    QStringList GetLocalExamInfo(const QString& folder) const;
    void GetLocalExamList();
    void InitExamSearchCondition();
    void ShowSearchCounts();
    void GetConditionsExamInfo();
    void SetActivePage();
    void SetPageExamInfo();
    void SendAddExamMsg(int index, int start);
    void SendEndExamMsg();
    void AddExamFrame(TExamInfo* record, int slot);
    void ClearExamFrame();
    void imageRefreshClick();

    // The cart.
    void AddCartExam(TFrameExam* card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void AddCartExams(int firstSlot, int lastSlot);
    void EmptyCart();
    void menuItemEmptyCartClick();
    void menuItemAddTwinsClick();
    void menuItemAddSameClick();
    void menuItemDeleteExamClick();
    std::unique_ptr<QMenu> BuildCartMenu();

    // Cards.
    void onClickDeleteExam(TFrameExam* card);
    void onClickEditExam(TFrameExam* card);
    std::unique_ptr<QMenu> BuildLectureMenu(TFrameExam* card, TCardImage* icon);
    void onExamFrameDragDrop(TFrameExam* target, QWidget* source);
    void ShiftExamFrame(TFrameExam* target, TFrameExam* dragged);
    void btnCreateExamClick();

    // Search by exam number.
    void ShowSearchPanel();
    void btnSearchKeywordClick();
    void panelSearchClose();

    // For tests and the benchmark.
    TCategoryTree* tree() const { return m_tree; }
    TFilterPanelRow* difficultyPanels() const { return m_diffRow; }
    TFilterPanelRow* examTypePanels() const { return m_typeRow; }
    TPageBar* pageBar() const { return m_pageBar; }
    TProgressPanel* progressPanel() const { return m_progress; }
    TCardArea* cardArea() const { return m_cardArea; }
    TFrameExam* frame(int slot) const;
    int shownCardCount() const;
    const TOwnedList<TExamInfo>& examList() const { return m_listExamInfo; }
    const TViewList<TExamInfo>& filteredList() const { return m_listConditionsExamInfo; }
    const TCart<TExamInfo>& cart() const { return m_listSelectedExamInfo; }
    int currentPage() const { return m_intCurrentPage; }
    TPictureFetcher& pictures() const { return *m_pictures; }
    QWidget* panelCart = nullptr;
    QLabel* labelCart = nullptr;
    QWidget* panelSearch = nullptr;
    QLineEdit* editSearchKeyword = nullptr;
    QPushButton* btnSearchKeyword = nullptr;
    QPushButton* btnCreateExam = nullptr;
    QLabel* imageRefresh = nullptr;
    QLabel* imageCart = nullptr;

Q_SIGNALS:
    // A page build ended (every card of the page placed).
    void pageBuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildLayout();
    TFrameExam* CreateSlot(int slot);
    void PrepareSlots(int from);
    void ShowCart();
    void SendExamArray(const char* path, const QJsonObject& body, bool emptyCartOnSuccess);
    QJsonArray CartKeys() const;
    void ReloadCard(int slot);
    bool MouseOverCards() const;
    void PlaceProgressPanel();
    QStringList PagePictureUrls(int start, int count) const;
    QString LocalExamRoot() const;

    TCategoryTree* m_tree = nullptr;
    TFilterPanelRow* m_diffRow = nullptr;
    TFilterPanelRow* m_typeRow = nullptr;
    TCardArea* m_cardArea = nullptr;
    TPageBar* m_pageBar = nullptr;
    TProgressPanel* m_progress = nullptr;
    TPacedLoader* m_loader = nullptr;
    TPictureFetcher* m_pictures = nullptr;

    TOwnedList<TExamInfo> m_listExamInfo;
    TViewList<TExamInfo> m_listConditionsExamInfo;
    TCart<TExamInfo> m_listSelectedExamInfo;
    QStringList m_listLocalExamFile;
    std::vector<TFrameExam*> m_frames;
    int m_intCategoryExamCnt = 0;
    int m_intCurrentExamCnt = 0;
    std::array<int, 3> m_intExamTypeExamCnt{};
    std::array<int, 4> m_intDifficultyExamCnt{};
    int m_intCurrentPage = 1;
    bool m_bSelectedLocal = false;
    int m_intScrollPos = 0;
    bool m_bSelectedAll = false;
    int m_intBeforeSelectedFrameNo = -1;
    bool m_bChangeFrame = false;
    bool m_building = false;
    bool m_pictureErrorShown = false;
};

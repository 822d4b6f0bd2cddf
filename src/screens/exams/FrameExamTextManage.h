#pragma once

#include "screens/common/CardListPart.h"
#include "screens/common/ListScreen.h"
#include "screens/common/LocalContent.h"
#include "screens/exams/FrameExamText.h"

#include <memory>

// The passage screen: the passages filed in the folders of the exam family,
// fifty cards to a page, a cart to move passages into another folder or to
// declare them the same passage, and a search by passage number. The folder
// tree's second root lists the passages saved on this computer only.
class TFrameExamTextManage : public TCardListScreen {
    Q_OBJECT
public:
    TFrameExamTextManage(TScreenContext& context, QWidget* parent);
    ~TFrameExamTextManage() override;

    // The tree's host.
    void ListFolderContent(TCategoryInfo& folder) override { GetExamTextList(folder.cl_key); }
    void ListLocalContent() override;
    void AddContentMenuItems(QMenu& menu, TCategoryInfo& node) override;

    // Lists a folder's passages from the server and shows page 1.
    bool GetExamTextList(qint32 clKey);

protected:
    void SearchFor(const QString& key) override;
    void AddCartMenuItems(QMenu& menu) override;

private:
    TExamTextInfo& AddExamTextInfo(const TJsonRef& object, int position, bool local);
    void GetLocalExamTextList();
    void menuItemSameTextClick();
    // A new listing, with the number of passages shown in the bar.
    bool Relist(const std::function<bool()>& fill);

    std::unique_ptr<TCardListPart<TExamTextInfo, TFrameExamText>> m_passages;
    QLabel* m_labelCount = nullptr;
};

#pragma once

#include "screens/common/SideColumn.h"
#include "screens/lectures/FrameLectureMakeUser.h"
#include "screens/lectures/LectureList.h"

#include <memory>

// The lecture screen ("강의관리"): the lectures filed under the folders of the
// exam family as rows, fifty a page, filtered by content type, kind and
// status; a cart of lectures to delete or to hand to a maker for production;
// the folder's makers in a side column, whose menu requests production of
// the cart from a maker; and a search by lecture code.
class TFrameLectureManage : public TCardListScreen {
    Q_OBJECT
public:
    TFrameLectureManage(TScreenContext& context, QWidget* parent);
    ~TFrameLectureManage() override;

    void LoadFrame() override;

    // The tree's host.
    void ListFolderContent(TCategoryInfo& folder) override;

    // Lists a folder's lectures and shows page 1 (then its makers, when it
    // has lectures).
    bool GetLectureList(qint32 clKey);
    bool GetLectureMakeUserList(qint32 clKey);

    TCardListPart<TLectureInfo, TFrameLecture>& lectures() { return *m_lectures; }
    TSideColumn<TLectureMaker, TFrameLectureMakeUser>& makers() { return *m_makers; }

protected:
    void SearchFor(const QString& code) override;
    void AddCartMenuItems(QMenu& menu) override;

private:
    // The cart's lectures as [{"lecture_key": k}, ...].
    bool DeleteLectureInfo(const QJsonArray& lectures);
    void menuItemDeleteLectureClick();
    void onClickAction2(TFrameLecture* row, const QString& caption);
    void menuItemRequestLectureClick(TLectureMaker& maker);

    std::unique_ptr<TCardListPart<TLectureInfo, TFrameLecture>> m_lectures;
    std::unique_ptr<TSideColumn<TLectureMaker, TFrameLectureMakeUser>> m_makers;
    TSideColumnView* m_makerView = nullptr;
};

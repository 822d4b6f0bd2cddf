#pragma once

#include "screens/common/CardListPart.h"
#include "screens/common/ListScreen.h"
#include "screens/exams/FrameExam.h"

#include <QStringList>

#include <memory>

class QPushButton;

inline constexpr char kExamApi[] = "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/";

// The exam management screen: the folder tree of the exam family on the left,
// the cards of the selected folder on the right, fifty to a page, with filter
// panels by difficulty and answer type, a cart for bulk actions (move, twins,
// same exams, delete), a page bar and a search by exam number. The folder
// tree's second root lists the exams saved on this computer only.
class TFrameExamManage : public TCardListScreen {
    Q_OBJECT
public:
    TFrameExamManage(TScreenContext& context, QWidget* parent);
    ~TFrameExamManage() override;

    void LoadFrame() override;

    // The tree's host.
    void ListFolderContent(TCategoryInfo& folder) override { GetExamList(folder.cl_key, 1); }
    void ListLocalContent() override;
    void AddContentMenuItems(QMenu& menu, TCategoryInfo& node) override;
    QJsonArray DropKeys(const QMimeData* drop, const TCategoryInfo& target) override;

    // Lists a folder's exams from the server and shows the page.
    bool GetExamList(qint32 clKey, int page);
    // The paths of the local exams' descriptions below the folder, in natural
    // order.
    QStringList GetLocalExamInfo(const QString& folder) const;

protected:
    void RefreshFolder(TCategoryInfo& folder) override;
    void SearchFor(const QString& key) override;
    void AddCartMenuItems(QMenu& menu) override;

private:
    TExamInfo& AddExamInfo(const TJsonRef& object, int position, bool local);
    void GetLocalExamList();
    void WireCard(TFrameExam& card);

    void menuItemAddTwinsClick();
    void menuItemAddSameClick();
    void menuItemDeleteExamClick();
    void onClickDeleteExam(TFrameExam* card);
    void LectureContextPopup(TFrameExam* card, TCardImage* icon, const QPoint& pos);
    void btnCreateExamClick();
    QString LocalExamRoot() const;

    std::unique_ptr<TCardListPart<TExamInfo, TFrameExam>> m_exams;
    QStringList m_listLocalExamFile;
};

#pragma once

#include "screens/common/CardListPart.h"
#include "screens/common/ListScreen.h"
#include "screens/common/LocalContent.h"
#include "screens/exams/ExamTypes.h"
#include "screens/exams/FrameExam.h"

#include <QStringList>

#include <memory>

class QPushButton;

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


    // The tree's host.
    void ListFolderContent(TCategoryInfo& folder) override { GetExamList(folder.cl_key, 1); }
    void ListLocalContent() override;
    void AddContentMenuItems(QMenu& menu, TCategoryInfo& node) override;
    QJsonArray DropKeys(const QMimeData* drop, const TCategoryInfo& target) override;

    // Lists a folder's exams from the server and shows the page.
    bool GetExamList(qint32 clKey, int page);

    // A card's edit mark: the exam editor opens the exam; what it saved goes
    // to the server (a local exam's card only shows it).
    void onClickEditExam(TFrameExam* card);
    // "해당 폴더로 신규문제 생성": the local exams of the cart become server
    // exams in the folder; then the cart is emptied and the folder listed.
    void menuItemAddExamClick(TCategoryNode* target);

protected:
    void RefreshFolder(TCategoryInfo& folder) override;
    void SearchFor(const QString& key) override;
    void AddCartMenuItems(QMenu& menu) override;

private:
    // Runs the exam editor on the card's exam: the exam when the editor saved
    // it and the card still shows it, otherwise nothing.
    TExamInfo* SavedInEditor(TFrameExam* card);
    TExamInfo& AddExamInfo(const TJsonRef& object, int position, bool local);
    void WireCard(TFrameExam& card);

    void menuItemAddTwinsClick();
    void menuItemAddSameClick();
    void menuItemDeleteExamClick();
    void onClickDeleteExam(TFrameExam* card);
    void LectureContextPopup(TFrameExam* card, TCardImage* icon, const QPoint& pos);
    // Undoes the link of the card's lecture of the level.
    void DeleteLectureOf(TFrameExam* card, int level);
    void btnCreateExamClick();

    // The answer-type menu of a card's obj, sbj or des icon.
    void ExamTypeContextPopup(TFrameExam* card, TCardImage* icon, const QPoint& pos);
    void menuItemExamTypeAddClick(TFrameExam* card);
    void menuItemExamTypeDelClick(TFrameExam* card, const QString& type);
    void menuItemBaseExamTypeClick(TFrameExam* card, const QString& type);
    // Sends the options to editExamType.json; on success the record takes
    // them and the list is refreshed.
    void SendExamType(TFrameExam* card, const TExamTypeChange& change);

    // The card pictures of an exam are fetched anew when next shown.
    void ForgetCardPictures(qint32 examKey);

    TLocalContent m_local;
    std::unique_ptr<TCardListPart<TExamInfo, TFrameExam>> m_exams;
};

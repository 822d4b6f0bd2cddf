#pragma once

#include "screens/common/CardListPart.h"
#include "screens/common/ListScreen.h"
#include "screens/common/LocalContent.h"
#include "screens/concepts/FrameConcept.h"

#include <memory>

// The concept screen: the folder tree of the exam family on the left, the
// concepts of the selected folder on the right, fifty cards to a page, with
// the lecture filter (all, basic, detailed, summary), a cart to move
// concepts into another folder, and the concepts the concept editor saved on
// this computer under the tree's second root, which the cart turns into
// server concepts.
class TFrameConceptManage : public TCardListScreen {
    Q_OBJECT
public:
    TFrameConceptManage(TScreenContext& context, QWidget* parent);
    ~TFrameConceptManage() override;

    // The tree's host.
    void ListFolderContent(TCategoryInfo& folder) override { GetConceptList(folder.cl_key); }
    void ListLocalContent() override;
    void AddContentMenuItems(QMenu& menu, TCategoryInfo& node) override;
    QJsonArray DropKeys(const QMimeData* drop, const TCategoryInfo& target) override;

    // Lists a folder's concepts from the server and shows page 1.
    bool GetConceptList(qint32 clKey);

    // A card's edit mark: the concept editor opens the concept. What it saved
    // of a server concept goes to the server; a local concept's edit stays on
    // this computer. Either way the card shows what was saved.
    void onClickEditConcept(TFrameConcept* card);
    // "해당 폴더로 신규개념 생성": the local concepts of the cart become server
    // concepts in the folder; then the cart is emptied and the folder listed.
    void menuItemAddConceptClick(TCategoryNode* target);
    // "신규개념제작": the concept editor starts with a new concept, which it
    // saves on this computer.
    void btnCreateConceptClick();

    const TCardList<TConceptInfo>& concepts() const { return m_concepts->list(); }

protected:
    void RefreshList() override;

private:
    TConceptInfo& AddConceptInfo(const TJsonRef& object, int position, bool local);
    void WireCard(TFrameConcept& card);
    // Whether a concept may join the cart (the kinds are kept apart by the
    // cart itself): a local concept only with a title, which is then written
    // into its description. The refusal's text, or empty.
    QString RefuseAdd(const TConceptInfo& concept_);

    TLocalContent m_local;
    std::unique_ptr<TCardListPart<TConceptInfo, TFrameConcept>> m_concepts;
};

#pragma once

#include "model/OrderedJson.h"
#include "net/Envelope.h"
#include "net/ListReply.h"
#include "screens/common/CardPager.h"
#include "screens/common/CategoryTree.h"
#include "screens/common/ScreenFrame.h"

#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TChoiceButtonRow;
class TFilterPanelRow;
class TSideColumnView;
class QFrame;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QVBoxLayout;

// What a card screen asks of each of its card lists.
class ICardListPart {
public:
    virtual ~ICardListPart() = default;
    virtual void EmptyCart() = 0;
    // Ctrl+A: puts every card of the page into the cart, or empties it.
    virtual void ToggleSelectAll() = 0;
    virtual void ClearList() = 0;
    // A screen opens: page 1, every filter row on "all".
    virtual void ResetView() = 0;
};

// The closable search panel of a screen ("문항찾기").
struct TSearchTexts {
    QString title;        // "문항찾기"
    QString placeholder;  // "문항번호를 입력하세요..."
    QString button;       // "문항 검색"
    QString emptyText;    // "문항번호를 입력하세요."
    // The parameter the typed text is sent in.
    QString param = QStringLiteral("pExamKey");
};

// How a list request is sent and where its reply holds the list.
struct TListRequest {
    QString mode = QStringLiteral("form");  // or "json"
    // The list lies in this member of "value" ("lectureArray"); empty: "value"
    // is the list.
    const char* member = nullptr;
    // Reads what "value" holds beside the list (a count), before the list.
    std::function<void(const TJsonRef& value)> readValue = {};
};

// The parts of a card screen's layout that it has.
struct TListScreenLayout {
    std::optional<TCategoryTreeConfig> tree;
    bool cart = true;
    std::optional<TSearchTexts> search;
    // F5 reloads the tree's level wherever the mouse is (otherwise only with
    // the mouse outside the cards; over them it refreshes the list).
    bool f5AlwaysReloadsTree = false;
    // The tree fetches its first level when the screen opens; otherwise it
    // stays empty until the screen fills it (a screen that first asks for a
    // school stage).
    bool treeFetchedOnLoad = true;
    // The first filter row has the bar's first row to itself; the other
    // filter rows lead the second row, before the cart and the buttons (for a
    // card column too narrow for everything side by side).
    bool firstFilterOnOwnRow = false;
    // With firstFilterOnOwnRow: how many filter rows share the first row.
    int firstRowFilters = 1;
    // The lists stand one under the other instead of side by side.
    bool listsStacked = false;
};

// The screen every card list is shown on: the folder tree on the left; on
// the right a bar with the screen's filter rows, the cart, the refresh
// picture and the screen's own buttons, the closable search panel and one or
// more paged card lists. It owns the keys of the screen (Ctrl+F, Ctrl+A, F5,
// Escape), the refresh, the cart's panel and menu, and the screen's picture
// fetcher. A screen supplies what is its own: its lists (TCardListPart), its
// filter rows, its requests, its cart menu items and its folder menu items.
class TCardListScreen : public TScreenFrame, public ICategoryTreeHost {
    Q_OBJECT
public:
    TCardListScreen(TScreenContext& context, QWidget* parent);
    ~TCardListScreen() override;

    void LoadFrame() override;
    bool FrameKeyDown(int key, Qt::KeyboardModifiers modifiers) override;

    // The tree's host.
    bool IsBuildingPage() const override;
    void ClearContentList() override;
    // Screens with a folder tree list a folder's content.
    void ListFolderContent(TCategoryInfo&) override {}
    void ListLocalContent() override {}
    void AddContentMenuItems(QMenu&, TCategoryInfo&) override {}
    QJsonArray DropKeys(const QMimeData*, const TCategoryInfo&) override { return {}; }
    // The cart was moved into a folder: it is emptied and the current folder
    // listed again.
    void ContentMoved() override;

    // Shows the number of records in the cart; the panel is visible while it
    // is not empty.
    void ShowCart(int count);
    // A card drag ended: the tree shows the current folder again.
    void CardDragEnded();
    IPrompter& prompter() const { return m_context.session.prompter; }
    TPictureFetcher& pictures() const { return *m_pictures; }

    // The screen's building blocks: a filter row in the bar, and a paged
    // card list in the card row (side by side, or stacked, when there are
    // more).
    void AddFilterRow(QWidget* row);
    TCardPager* AddPager(const TCardPagerOptions& options, int stretch = 1);

Q_SIGNALS:
    // A page build of one of the screen's lists ended.
    void pageBuilt();

protected:
    // Builds the layout; the screen then adds its filter rows, buttons and
    // lists.
    void BuildLayout(const TListScreenLayout& layout);
    // The two filter rows of the lists of exams and link exams: difficulty
    // (panelDiff0 "전체" and d1 … d4) and answer type (panelExamType0 "전체",
    // objective, short answer, descriptive), added in that order.
    std::pair<TFilterPanelRow*, TFilterPanelRow*> AddExamFilterRows();
    // A widget above the tree, in the tree's column (stage buttons).
    void AddAboveTree(QWidget* widget);
    // The tree is a unit tree: it starts anew with the units of the grade,
    // revision and semester given (the screen forgets what it showed), its
    // root titled rootTitle, and fetches its first level.
    void ShowUnits(const QString& gradeId, const QString& reviseId, const QString& semesterId,
                   const QString& rootTitle);
    // The school stage buttons ("panelStage") above the tree. A pressed
    // stage is told to chosen (the screen forgets what it showed), then the
    // tree starts anew with the stage's folders (familyOf) and fetches its
    // first level. A press while a page is built is undone.
    TChoiceButtonRow* AddStageRow(std::function<TCategoryFamily(const QString& stageId)> familyOf,
                                  std::function<void(const QString& stageId)> chosen);
    // A column of the screen's own between the tree and the cards, or (after)
    // to the right of the cards.
    void AddSideColumn(QWidget* column, bool afterLists = false);
    void AddBarWidget(QWidget* widget);
    // A cart panel as the bar's: its picture (whose events this screen
    // filters, for the menu) and its count, hidden until the cart fills.
    // Names: panel<name>, image<name>, label<name>.
    struct TCartPanel {
        QFrame* panel = nullptr;
        QLabel* image = nullptr;
        QLabel* count = nullptr;
    };
    TCartPanel NewCartPanel(const QString& name, const QString& toolTip, QWidget* parent);
    // The list the keys and the cart panel work on; every list of the
    // screen is reset when it opens.
    void SetMainPart(ICardListPart* part) {
        m_mainPart = part;
        AddPart(part);
    }
    void AddPart(ICardListPart* part) {
        if (std::find(m_parts.begin(), m_parts.end(), part) == m_parts.end()) {
            m_parts.push_back(part);
        }
    }
    TCategoryTree* tree() const { return m_tree; }
    QWidget* bar() const { return m_bar; }

    // "새로고침" (also F5 over the cards): the list is made anew
    // (RefreshList), with every picture fetched anew.
    void imageRefreshClick();
    // What a refresh lists again: by default the selected folder or the
    // local root.
    virtual void RefreshList();
    // Lists a folder again on a refresh (the screen decides the page).
    virtual void RefreshFolder(TCategoryInfo& folder) { ListFolderContent(folder); }
    // The typed search text without blanks and line breaks; the panel is
    // emptied and hidden before this is called.
    virtual void SearchFor(const QString&) {}
    // The cart menu's items, after "카트 비우기" (which empties the main
    // list's cart).
    virtual void AddCartMenuItems(QMenu&) {}
    // The folder menu item that moves the cart into the context folder;
    // enabled for a folder while the cart is not empty.
    QAction* AddMoveItem(QMenu& menu, const TCategoryInfo& node, const QString& text, bool cartFull,
                         const std::function<QJsonArray()>& keys);

    // Sends a request that lists records: each record of the reply's list
    // goes to add with its position (from 1). A reply that holds no list
    // says "잘못된 값을 받아왔습니다."; records whose key members (keys) are no
    // keys are left out, and the user is told how many. False when the
    // request failed or its reply held no list.
    bool RequestList(const QString& path, const QString& params, TListKeys keys,
                     const std::function<void(const TJsonRef& object, int position)>& add,
                     const TListRequest& request = {});
    // Sends a search by number (the search panel's parameter = the typed
    // key). True when the server found something: result's "value" is an
    // object (or, with arrayValue, an array); otherwise notFoundText is shown.
    bool RequestSearch(const QString& path, const QString& key, bool arrayValue, const QString& notFoundText,
                       TPostResult& result);
    // Sends a request that changes content on the server. True when the
    // server accepted it; a refusal shows the server's "fail_msg" (or the
    // given text when it gives none).
    bool PostChange(const QString& path, const QString& body, const QString& mode, const QString& refusedText);
    bool PostJson(const QString& path, const TOrderedJson& body, const QString& refusedText);
    // A change of the cart's records: when the server accepts it the cart is
    // emptied and the list refreshed.
    bool PostCartChange(const QString& path, const TOrderedJson& body, const QString& refusedText);

    // The search panel.
    void ShowSearchPanel();
    void panelSearchClose();
    void btnSearchKeywordClick();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static int TreeWidthFor(int screenWidth);
    std::vector<TCardPager*> m_pagers;
    ICardListPart* m_mainPart = nullptr;
    std::vector<ICardListPart*> m_parts;
    std::vector<TSideColumnView*> m_sideViews;
    TPictureFetcher* m_pictures = nullptr;
    TCategoryTree* m_tree = nullptr;
    bool m_treeFetchedOnLoad = true;
    QHBoxLayout* m_rootLayout = nullptr;
    QVBoxLayout* m_treeColumn = nullptr;
    QWidget* m_bar = nullptr;
    QHBoxLayout* m_barLayout = nullptr;
    QHBoxLayout* m_filterLayout = nullptr;
    QHBoxLayout* m_firstFilterRow = nullptr;
    int m_firstRowLeft = 0;
    QBoxLayout* m_cardsLayout = nullptr;
    QWidget* panelCart = nullptr;
    QLabel* imageCart = nullptr;
    QLabel* labelCart = nullptr;
    QLabel* imageRefresh = nullptr;
    QWidget* panelSearch = nullptr;
    QLineEdit* editSearchKeyword = nullptr;
    std::optional<TSearchTexts> m_search;
    bool m_f5AlwaysReloadsTree = false;
    int m_intScrollPos = -1;
};

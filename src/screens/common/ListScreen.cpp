/*
 * Builds and drives a card-list screen: an optional category tree column, a bar of filters, cart
 * and refresh, an optional search panel and card pagers that share one picture fetcher.
 * BuildLayout must run first, since the other Add methods put widgets into the layouts it creates.
 * AddPager and AddSideColumn register the parts whose builds make IsBuildingPage true and whose
 * finished builds are passed on as pageBuilt. The screen is the tree's host: folder changes, moves
 * and refreshes come back through ClearContentList, ContentMoved and RefreshList. Server calls go
 * through the Request and Post helpers, which report refusals and not-found replies through the
 * prompter.
 */
#include "screens/common/ListScreen.h"

#include "model/TextUtils.h"
#include "net/Params.h"
#include "screens/common/CategoryFamilies.h"
#include "screens/common/ChoiceButtons.h"
#include "screens/common/SideColumn.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TCardListScreen::TCardListScreen(TScreenContext& context, QWidget* parent) : TScreenFrame(context, parent) {
    // Six connections, as many as a browser opens to one server: on a slow
    // link a page of 50 pictures then costs 9 round trips, not 50.
    m_pictures = new TPictureFetcher(context.session.api.httpOptions(), 6, this);
}

// Pending picture requests are cancelled when the screen is destroyed.
TCardListScreen::~TCardListScreen() { m_pictures->CancelPending(); }

void TCardListScreen::BuildLayout(const TListScreenLayout& layout) {
    m_search = layout.search;
    m_f5AlwaysReloadsTree = layout.f5AlwaysReloadsTree;
    m_treeFetchedOnLoad = layout.treeFetchedOnLoad;
    // How many filter rows AddFilterRow still puts on the first row; 0 when there is no such row.
    m_firstRowLeft = layout.firstFilterOnOwnRow ? layout.firstRowFilters : 0;

    auto* root = new QHBoxLayout(this);
    m_rootLayout = root;
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(10);
    if (layout.tree) {
        m_tree = new TCategoryTree(m_context.session, m_context.shell, m_context.icons, *layout.tree, *this, this);
        // Set from the current width here and again on every resize.
        m_tree->setFixedWidth(TreeWidthFor(width()));
        m_treeColumn = new QVBoxLayout();
        m_treeColumn->setSpacing(6);
        m_treeColumn->addWidget(m_tree, 1);
        root->addLayout(m_treeColumn);
    }
    auto* right = new QVBoxLayout();
    right->setSpacing(8);
    root->addLayout(right, 1);

    // The bar above the cards: filters, cart, refresh and the screen's buttons.
    m_bar = new QFrame(this);
    m_bar->setObjectName(u"panelTitle"_s);
    m_filterLayout = new QHBoxLayout();
    m_filterLayout->setSpacing(14);
    if (layout.firstFilterOnOwnRow) {
        // A narrow card column: the first filter row above; the other rows,
        // the cart and the buttons below.
        auto* rows = new QVBoxLayout(m_bar);
        rows->setContentsMargins(10, 6, 10, 6);
        rows->setSpacing(6);
        m_firstFilterRow = new QHBoxLayout();
        // Rows are inserted before this trailing stretch, so they line up from the left.
        m_firstFilterRow->addStretch(1);
        rows->addLayout(m_firstFilterRow);
        m_barLayout = new QHBoxLayout();
        m_barLayout->setSpacing(14);
        rows->addLayout(m_barLayout);
        m_barLayout->addLayout(m_filterLayout);
        // The stretch pushes the cart, the refresh image and added bar widgets to the right.
        m_barLayout->addStretch(1);
    } else {
        m_barLayout = new QHBoxLayout(m_bar);
        m_barLayout->setContentsMargins(10, 6, 10, 6);
        m_barLayout->setSpacing(14);
        m_barLayout->addLayout(m_filterLayout);
        m_barLayout->addStretch(1);
    }

    if (layout.cart) {
        const TCartPanel cart = NewCartPanel(u"Cart"_s, u"카트 (오른쪽 단추로 메뉴)"_s, m_bar);
        panelCart = cart.panel;
        imageCart = cart.image;
        labelCart = cart.count;
        m_barLayout->addWidget(panelCart);
    }

    imageRefresh = new QLabel(m_bar);
    imageRefresh->setObjectName(u"imageRefresh"_s);
    imageRefresh->setPixmap(m_context.icons.picture(u"common"_s, u"refresh"_s));
    imageRefresh->setToolTip(u"새로고침"_s);
    imageRefresh->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal; eventFilter turns a left press on it into a refresh.
    imageRefresh->installEventFilter(this);
    m_barLayout->addWidget(imageRefresh);
    right->addWidget(m_bar);

    if (m_search) {
        panelSearch = new QFrame(this);
        panelSearch->setObjectName(u"panelSearch"_s);
        auto* searchLayout = new QHBoxLayout(panelSearch);
        searchLayout->setContentsMargins(10, 6, 10, 6);
        auto* title = new QLabel(m_search->title, panelSearch);
        title->setObjectName(u"labelSearchTitle"_s);
        editSearchKeyword = new QLineEdit(panelSearch);
        editSearchKeyword->setObjectName(u"editSearchKeyword"_s);
        editSearchKeyword->setPlaceholderText(m_search->placeholder);
        // Enter and Escape on the edit are handled in eventFilter.
        editSearchKeyword->installEventFilter(this);
        auto* button = new QPushButton(m_search->button, panelSearch);
        button->setObjectName(u"btnSearchKeyword"_s);
        QToolButton* close = NewCloseButton(u"btnSearchClose"_s, u"닫기"_s, panelSearch);
        close->setAutoRaise(false);
        searchLayout->addWidget(title);
        searchLayout->addWidget(editSearchKeyword, 1);
        searchLayout->addWidget(button);
        searchLayout->addWidget(close);
        // Hidden until ShowSearchPanel, which Ctrl+F calls.
        panelSearch->hide();
        connect(button, &QPushButton::clicked, this, &TCardListScreen::btnSearchKeywordClick);
        connect(close, &QToolButton::clicked, this, &TCardListScreen::panelSearchClose);
        right->addWidget(panelSearch);
    }

    // listsStacked puts the pagers one above another, otherwise side by side.
    m_cardsLayout = layout.listsStacked ? static_cast<QBoxLayout*>(new QVBoxLayout()) : new QHBoxLayout();
    m_cardsLayout->setSpacing(10);
    right->addLayout(m_cardsLayout, 1);
}

// A 1200-pixel screen gives 240; 2000 gives 400, clamped to 290; 1000 gives 200, raised to 220.
int TCardListScreen::TreeWidthFor(int screenWidth) {
    // 290 pixels; on a narrow screen the tree gives up room first, down to 220.
    return std::clamp(screenWidth / 5, 220, 290);
}

void TCardListScreen::resizeEvent(QResizeEvent* event) {
    TScreenFrame::resizeEvent(event);
    if (m_tree) {
        m_tree->setFixedWidth(TreeWidthFor(width()));
    }
}

void TCardListScreen::AddFilterRow(QWidget* row) {
    if (m_firstFilterRow && m_firstRowLeft > 0) {
        // Inserted before the trailing stretch; once m_firstRowLeft reaches 0 the rest go to the
        // lower row. With firstRowFilters 1, difficulty takes the first row and answer type goes
        // below.
        m_firstFilterRow->insertWidget(m_firstFilterRow->count() - 1, row);
        --m_firstRowLeft;
        return;
    }
    m_filterLayout->addWidget(row);
}

std::pair<TFilterPanelRow*, TFilterPanelRow*> TCardListScreen::AddExamFilterRows() {
    auto* difficulty = new TFilterPanelRow(QStringLiteral("panelDiff"), QStringLiteral("전체"), context().icons,
                                           TIconListId::ImgDifficultyButton, {0, 1, 2, 3}, {4, 5, 6, 7}, bar());
    auto* answerType = new TFilterPanelRow(QStringLiteral("panelExamType"), QStringLiteral("전체"), context().icons,
                                           TIconListId::ImgAnswerCount, {0, 1, 2}, {3, 4, 5}, bar());
    // Added in this order, so with a first row of its own the difficulty row is the one placed
    // there.
    AddFilterRow(difficulty);
    AddFilterRow(answerType);
    return {difficulty, answerType};
}

void TCardListScreen::ShowUnits(const QString& gradeId, const QString& reviseId, const QString& semesterId,
                                const QString& rootTitle) {
    // The scope is set before the tree is cleared and initialised, so the fresh load uses the new
    // family.
    m_tree->SetScope(PatCategoryFamily(gradeId, reviseId, semesterId));
    ClearContentList();
    m_tree->ClearCategory();
    m_tree->setTitle(rootTitle);
    m_tree->InitCategory();
}

TCardListScreen::TCartPanel TCardListScreen::NewCartPanel(const QString& name, const QString& toolTip,
                                                          QWidget* parent) {
    TCartPanel cart;
    cart.panel = new QFrame(parent);
    // The name gives the object names, e.g. "panelCart", "imageCart" and "labelCart".
    cart.panel->setObjectName(u"panel"_s + name);
    auto* layout = new QHBoxLayout(cart.panel);
    layout->setContentsMargins(8, 2, 10, 2);
    layout->setSpacing(6);
    cart.image = new QLabel(cart.panel);
    cart.image->setObjectName(u"image"_s + name);
    cart.image->setPixmap(m_context.icons.picture(u"common"_s, u"cart"_s));
    cart.image->setToolTip(toolTip);
    cart.image->installEventFilter(this);
    cart.count = new QLabel(u"0"_s, cart.panel);
    cart.count->setObjectName(u"label"_s + name);
    layout->addWidget(cart.image);
    layout->addWidget(cart.count);
    // Hidden until ShowCart gets a count above 0.
    cart.panel->hide();
    return cart;
}

void TCardListScreen::AddAboveTree(QWidget* widget) {
    // Without a tree column nothing is added and the widget keeps its parent.
    if (m_treeColumn) {
        widget->setParent(this);
        // Inserted before the tree, the column's last item, so added widgets stack above it in
        // call order.
        m_treeColumn->insertWidget(m_treeColumn->count() - 1, widget);
    }
}

TChoiceButtonRow* TCardListScreen::AddStageRow(std::function<TCategoryFamily(const QString&)> familyOf,
                                               std::function<void(const QString&)> chosen) {
    // Created without a parent; AddAboveTree reparents it to the screen.
    auto* row = new TChoiceButtonRow(u"panelStage"_s, StageChoices(), nullptr, true);
    AddAboveTree(row);
    // Shared so every copy of the lambda sees the same value; -1 means no stage has been accepted
    // yet.
    auto previous = std::make_shared<int>(-1);
    connect(row, &TChoiceButtonRow::chosenChanged, this,
            [this, row, previous, familyOf = std::move(familyOf), chosen = std::move(chosen)](int index,
                                                                                             const QString& stage) {
                // While a page is being built, or without a tree, the choice is undone: the row
                // goes back to the last accepted stage, or to none.
                if (IsBuildingPage() || !m_tree) {
                    if (*previous >= 0) {
                        row->Choose(*previous);
                    } else {
                        row->Release();
                    }
                    return;
                }
                *previous = index;
                if (chosen) {
                    chosen(stage);
                }
                m_tree->SetFamily(familyOf(stage));
                // Without fetchFirstLevel the first root node's list is requested here.
                if (!m_tree->config().fetchFirstLevel) {
                    m_tree->GetCategoryList(m_tree->rootNode(0));
                }
            });
    return row;
}

void TCardListScreen::AddSideColumn(QWidget* column, bool afterLists) {
    column->setParent(this);
    // A side column's card build counts as a page build.
    if (auto* view = qobject_cast<TSideColumnView*>(column)) {
        m_sideViews.push_back(view);
        connect(view, &TSideColumnView::built, this, &TCardListScreen::pageBuilt);
        connect(view, &TSideColumnView::pictureProblem, this, [this](const QString& text) { prompter().Inform(text); });
    }
    if (afterLists) {
        m_rootLayout->addWidget(column);
        return;
    }
    // Between the tree's column (when there is one) and the cards.
    m_rootLayout->insertWidget(m_treeColumn ? 1 : 0, column);
}

void TCardListScreen::AddBarWidget(QWidget* widget) {
    widget->setParent(m_bar);
    m_barLayout->addWidget(widget);
}

TCardPager* TCardListScreen::AddPager(const TCardPagerOptions& options, int stretch) {
    auto* pager = new TCardPager(m_context, *m_pictures, options, this);
    m_cardsLayout->addWidget(pager, stretch);
    connect(pager, &TCardPager::pictureProblem, this, [this](const QString& text) { prompter().Inform(text); });
    connect(pager, &TCardPager::pageBuilt, this, [this, pager] {
        // A refresh keeps the place the user was looking at.
        if (m_intScrollPos >= 0 && pager == m_pagers.front()) {
            pager->SetScrollPos(std::exchange(m_intScrollPos, -1));
        }
        // Emitted for each pager's build, not only the first pager's.
        Q_EMIT pageBuilt();
    });
    m_pagers.push_back(pager);
    return pager;
}

void TCardListScreen::LoadFrame() {
    if (m_tree && m_treeFetchedOnLoad) {
        // With treeFetchedOnLoad false the tree is left for the screen to fill, e.g. through
        // ShowUnits or a stage choice.
        m_tree->InitCategory();
    }
    // The picture connections are made while the user looks for a folder.
    m_pictures->WarmUp(m_context.session.settings.serverUrl + u"/websvr/contents/common/"_s);
    for (TCardPager* pager : m_pagers) {
        // Each pager prepares its card slots before any page is shown.
        pager->PrepareSlots();
    }
    for (ICardListPart* part : m_parts) {
        part->ResetView();
    }
}

bool TCardListScreen::IsBuildingPage() const {
    // Busy while any pager or side column view is still building.
    return std::any_of(m_pagers.begin(), m_pagers.end(), [](const TCardPager* pager) { return pager->isBuilding(); }) ||
           std::any_of(m_sideViews.begin(), m_sideViews.end(),
                       [](const TSideColumnView* view) { return view->isBuilding(); });
}

void TCardListScreen::ClearContentList() {
    if (m_mainPart) {
        m_mainPart->ClearList();
    }
}

void TCardListScreen::ContentMoved() {
    if (m_mainPart) {
        m_mainPart->EmptyCart();
    }
    TCategoryNode* node = m_tree ? m_tree->selectedNode() : nullptr;
    // Only a server folder (positive key) is reloaded; the root and local folders are left alone.
    if (node && node->info() && node->info()->cl_key > 0) {
        RefreshFolder(*node->info());
    }
}

void TCardListScreen::ShowCart(int count) {
    if (panelCart) {
        labelCart->setText(QString::number(count));
        // The panel is hidden at 0 and shown with the count above it.
        panelCart->setVisible(count > 0);
    }
}

void TCardListScreen::CardDragEnded() {
    // The tree may have shown drop hints.
    if (m_tree) {
        // Reselects the selected node so any drop hints the tree showed during the drag are
        // replaced.
        m_tree->ReselectSelected();
    }
}

void TCardListScreen::imageRefreshClick() {
    // A refresh shows what the server has now: no picture comes from before.
    m_pictures->ForgetAll();
    RefreshList();
}

void TCardListScreen::RefreshList() {
    TCategoryNode* node = m_tree ? m_tree->selectedNode() : nullptr;
    if (!node || !node->info()) {
        return;
    }
    if (node->info()->local_category) {
        // The scroll position is taken before the reload; the first pager's next pageBuilt
        // restores it.
        m_intScrollPos = m_pagers.empty() ? -1 : m_pagers.front()->scrollPos();
        ListLocalContent();
    } else if (node->info()->cl_key > 0) {
        m_intScrollPos = m_pagers.empty() ? -1 : m_pagers.front()->scrollPos();
        RefreshFolder(*node->info());
    }
}

QAction* TCardListScreen::AddMoveItem(QMenu& menu, const TCategoryInfo& node, const QString& text, bool cartFull,
                                      const std::function<QJsonArray()>& keys) {
    QAction* move = menu.addAction(text, this, [this, keys] {
        const QJsonArray array = keys();
        // An empty key array means there is nothing to move, so no move is started.
        if (!array.isEmpty()) {
            m_tree->SetMoveCateg(array, m_tree->contextNode());
        }
    });
    // Disabled on the root (key 0) and when cartFull is false.
    move->setEnabled(node.cl_key != 0 && cartFull);
    return move;
}

bool TCardListScreen::RequestList(const QString& path, const QString& params, TListKeys keys,
                                  const std::function<void(const TJsonRef&, int)>& add,
                                  const TListRequest& request) {
    TPostResult result;
    m_context.session.api.PostRequest(m_context.session.api.Url(path), params, request.mode, result, true);
    // On failure the list reader never runs and add is not called.
    if (!result.ret) {
        return false;
    }
    if (request.readValue) {
        // readValue sees the whole reply value before its rows are read.
        request.readValue(result.value());
    }
    TListReading reading(prompter());
    // When request.member is null an empty view is passed.
    reading.Read(result.value(), request.member ? std::string_view(request.member) : std::string_view(), keys,
                 add);
    // The result of Finish is what the caller gets on a successful post.
    return reading.Finish();
}

bool TCardListScreen::RequestSearch(const QString& path, const QString& key, bool arrayValue,
                                    const QString& notFoundText, TPostResult& result) {
    // Screens without a search configuration send pExamKey.
    const QString param = m_search ? m_search->param : u"pExamKey"_s;
    m_context.session.api.PostRequest(m_context.session.api.Url(path), AddStrParam(param, key, QString()), u"form"_s,
                                      result, true);
    const TJsonRef value = result.value();
    // A reply that succeeds but has the wrong shape (array versus object) is reported as not found
    // too.
    if (!result.ret || !(arrayValue ? value.isArray() : value.isObject())) {
        prompter().Fail(notFoundText);
        return false;
    }
    return true;
}

bool TCardListScreen::PostChange(const QString& path, const QString& body, const QString& mode,
                                 const QString& refusedText) {
    TPostResult result;
    m_context.session.api.PostRequest(m_context.session.api.Url(path), body, mode, result, true);
    // ShowRefusal is given every reply, successful or not; the return value only reports ret.
    ShowRefusal(prompter(), result, refusedText);
    return result.ret;
}

bool TCardListScreen::PostJson(const QString& path, const TOrderedJson& body, const QString& refusedText) {
    return PostChange(path, body.ToText(), u"json"_s, refusedText);
}

bool TCardListScreen::PostCartChange(const QString& path, const TOrderedJson& body, const QString& refusedText) {
    // The cart is emptied and the list refreshed only after the server accepted the change.
    if (!PostJson(path, body, refusedText)) {
        return false;
    }
    if (m_mainPart) {
        m_mainPart->EmptyCart();
    }
    // imageRefreshClick also forgets cached pictures, so the refreshed cards load theirs anew.
    imageRefreshClick();
    return true;
}

// ---- search ------------------------------------------------------------------------------

void TCardListScreen::ShowSearchPanel() {
    if (panelSearch) {
        panelSearch->show();
        editSearchKeyword->setFocus();
    }
}

void TCardListScreen::panelSearchClose() {
    // The focus returns to the screen so its keys (F5, Ctrl+F) reach it again.
    panelSearch->hide();
    setFocus();
}

void TCardListScreen::btnSearchKeywordClick() {
    const QString typed = editSearchKeyword->text();
    if (typed.isEmpty()) {
        prompter().Inform(m_search->emptyText);
        return;
    }
    QString key = StripBlanks(typed);
    // Line breaks are removed after StripBlanks, so a pasted key that spans lines becomes one
    // line.
    key.remove(QLatin1Char('\r'));
    key.remove(QLatin1Char('\n'));
    // The edit is cleared and the panel hidden before SearchFor runs.
    editSearchKeyword->clear();
    panelSearch->hide();
    SearchFor(key);
}

// ---- keys and events ----------------------------------------------------------------------

bool TCardListScreen::FrameKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Checked on panelSearch, so screens without a search panel do not take Ctrl+F.
    if (ctrl && key == Qt::Key_F && panelSearch) {
        ShowSearchPanel();
        return true;
    }
    // Select-all needs both a main part and a cart panel, since the selection fills the cart.
    if (ctrl && key == Qt::Key_A && m_mainPart && panelCart) {
        m_mainPart->ToggleSelectAll();
        return true;
    }
    if (key == Qt::Key_F5) {
        const bool overCards = std::any_of(m_pagers.begin(), m_pagers.end(),
                                           [](const TCardPager* pager) { return pager->underMouse(); });
        // F5 over the cards refreshes the list; elsewhere, or when m_f5AlwaysReloadsTree is set,
        // it forgets the pictures and reloads the tree.
        if (overCards && !m_f5AlwaysReloadsTree) {
            imageRefreshClick();
        } else if (m_tree) {
            m_pictures->ForgetAll();
            m_tree->refreshCateg();
        }
        // F5 counts as handled even on a screen without a tree.
        return true;
    }
    if (key == Qt::Key_Escape && m_mainPart && panelCart) {
        m_mainPart->EmptyCart();
        // The search edit also takes Escape (it empties and hides itself).
        return false;
    }
    return false;
}

bool TCardListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editSearchKeyword && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter in the search edit start the search and are consumed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnSearchKeywordClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            editSearchKeyword->clear();
            panelSearchClose();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left press on the refresh image refreshes.
        if (watched == imageRefresh && mouse->button() == Qt::LeftButton) {
            imageRefreshClick();
            return true;
        }
        if (watched == imageCart && mouse->button() == Qt::RightButton) {
            // The menu is built on every right press: "empty cart" when there is a main part, then
            // the screen's own items.
            QMenu menu(this);
            menu.setObjectName(u"menuCart"_s);
            if (m_mainPart) {
                menu.addAction(u"카트 비우기"_s, this, [this] { m_mainPart->EmptyCart(); })
                    ->setObjectName(u"menuItemEmptyCart"_s);
            }
            AddCartMenuItems(menu);
            // exec blocks until the menu closes; the press is consumed either way.
            menu.exec(mouse->globalPosition().toPoint());
            return true;
        }
    }
    // Other events go on to the frame's filter.
    return TScreenFrame::eventFilter(watched, event);
}

#pragma once

// Drives a card screen as its user does: clicks in the folder tree, on cards,
// panels and page buttons, keys, popup menus, drags of cards. It finds the
// screen's widgets by their names, so tests, the benchmarks and the
// screenshot command never reach into a screen's members.

#include "screens/common/CardBase.h"
#include "screens/common/CategoryTree.h"
#include "screens/common/DragObject.h"
#include "screens/common/ListScreen.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class TScreenDriver {
public:
    explicit TScreenDriver(TCardListScreen* screen) : m_screen(screen) {}

    TCardListScreen* screen() const { return m_screen; }
    TCategoryTree* tree() const { return m_screen->findChild<TCategoryTree*>(); }

    // The screen's own widget of that name: cards may have children of the
    // same names (a pattern card's difficulty panels), found only when the
    // screen has none.
    template <typename W = QWidget>
    W* Find(const QString& name) const {
        const QList<W*> found = m_screen->findChildren<W*>(name);
        for (W* widget : found) {
            bool inCard = false;
            for (const QObject* up = widget->parent(); up && up != m_screen && !inCard; up = up->parent()) {
                inCard = up->inherits("TCardBase");
            }
            if (!inCard) {
                return widget;
            }
        }
        return found.isEmpty() ? nullptr : found.front();
    }
    QString Text(const QString& labelName) const {
        const auto* label = Find<QLabel>(labelName);
        return label ? label->text() : QString();
    }
    bool Visible(const QString& name) const {
        const QWidget* widget = Find(name);
        return widget && widget->isVisible();
    }

    // ---- cards

    // The shown cards of a card area (the first area when none is named), by
    // slot.
    template <typename Card = TCardBase>
    std::vector<Card*> Cards(const QString& areaName = {}) const {
        QWidget* area = areaName.isEmpty() ? static_cast<QWidget*>(m_screen->findChild<TCardArea*>())
                                           : m_screen->findChild<TCardArea*>(areaName);
        std::vector<Card*> cards;
        if (!area) {
            return cards;
        }
        for (Card* card : area->findChildren<Card*>()) {
            if (!card->isHidden() && card->hasRecord()) {
                cards.push_back(card);
            }
        }
        std::sort(cards.begin(), cards.end(), [](const Card* a, const Card* b) { return a->orderNo < b->orderNo; });
        return cards;
    }
    template <typename Card = TCardBase>
    Card* CardAt(int slot, const QString& areaName = {}) const {
        for (Card* card : Cards<Card>(areaName)) {
            if (card->orderNo == slot) {
                return card;
            }
        }
        return nullptr;
    }
    int ShownCards(const QString& areaName = {}) const { return static_cast<int>(Cards(areaName).size()); }
    // Waits until no page of the screen is being built.
    bool WaitBuilt(int timeoutMs = 10000) const {
        return QTest::qWaitFor([&] { return !m_screen->IsBuildingPage(); }, timeoutMs);
    }

    // A click on a child of a card, by name.
    static void ClickIn(QWidget* card, const QString& childName,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* child = card->findChild<QWidget*>(childName);
        if (child) {
            QTest::mouseClick(child, button, modifiers);
        }
    }
    // A click on a card's select mark.
    void ClickSelect(int slot, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        if (TCardBase* card = CardAt(slot)) {
            ClickIn(card, QStringLiteral("linkImageSelect"), modifiers);
        }
    }
    void Click(const QString& name, Qt::MouseButton button = Qt::LeftButton) const {
        if (QWidget* widget = Find(name)) {
            QTest::mouseClick(widget, button);
        }
    }
    // The page bar's button of a page, then the page's build.
    bool ClickPage(int page, const QString& areaName = {}) const {
        for (auto* button : PageButtonWidgets(areaName)) {
            if (button->text() == QString::number(page)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return WaitBuilt();
            }
        }
        return false;
    }
    // The page numbers of the visible page buttons, and the pressed one (0
    // for none).
    QList<int> PageButtons(const QString& areaName = {}) const {
        QList<int> pages;
        for (auto* button : PageButtonWidgets(areaName)) {
            pages << button->text().toInt();
        }
        return pages;
    }
    int CurrentPage(const QString& areaName = {}) const {
        for (auto* button : PageButtonWidgets(areaName)) {
            if (button->isChecked()) {
                return button->text().toInt();
            }
        }
        return 0;
    }
    bool Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        return m_screen->FrameKeyDown(key, modifiers);
    }

    // ---- the tree

    // The fetched node of a folder, anywhere in the tree.
    TCategoryNode* Node(qint32 clKey) const {
        QTreeWidget* view = tree()->treeCategory();
        for (QTreeWidgetItemIterator it(view); *it; ++it) {
            TCategoryNode* node = TCategoryTree::NodeOf(*it);
            if (node->info() && !node->info()->local_category && node->info()->cl_key == clKey && node->parent()) {
                return node;
            }
        }
        return nullptr;
    }
    // A mouse click on a node, then (unless told not to) the page's build.
    void ClickNode(QTreeWidgetItem* item, bool wait = true) const {
        QTreeWidget* view = tree()->treeCategory();
        view->scrollToItem(item);
        // Near the start of the name: a long name's middle lies outside the view.
        const QRect row = view->visualItemRect(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(std::min(row.center().x(), row.left() + 24), row.center().y()));
        if (wait) {
            WaitBuilt();
        }
    }
    // Clicks the folders from the root down to the one with the key (path:
    // the keys from the top).
    TCategoryNode* OpenPath(const std::vector<qint32>& path) const {
        TCategoryNode* node = tree()->rootNode(0);
        for (const qint32 key : path) {
            node = node ? tree()->FindChild(node, key) : nullptr;
            if (!node) {
                return nullptr;
            }
            ClickNode(node);
        }
        return node;
    }

    // ---- menus and drags

    // Runs open (which shows a popup menu and waits in it) and picks the
    // menu's action with the name once the menu is up. Returns the names of
    // the enabled actions the menu offered.
    static QStringList ChooseFromMenu(const std::function<void()>& open, const QString& actionName) {
        auto state = std::make_shared<TMenuPick>();
        state->actionName = actionName;
        QTimer::singleShot(0, [state] { PickWhenShown(state, 500); });
        open();
        state->over = true;
        return state->enabled;
    }
    // The context menu of a widget (a card's icon), choosing an item of it.
    static QStringList ChooseFromContextMenu(QWidget* target, const QString& actionName) {
        return ChooseFromMenu(
            [target] {
                const QPoint at = target->rect().center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
                QApplication::sendEvent(target, &event);
            },
            actionName);
    }
    // A right click on the cart picture, choosing an item of its menu.
    QStringList ChooseFromCartMenu(const QString& actionName) const {
        return ChooseFromMenu([&] { QTest::mouseClick(Find(QStringLiteral("imageCart")), Qt::RightButton); },
                              actionName);
    }

    // A card dropped on a widget (a card, or the tree's viewport at a point).
    static void Drop(QWidget* dragged, QWidget* target, QPoint at = {},
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        TMyDragObject data(dragged);
        const QPointF point = at.isNull() ? QPointF(target->rect().center()) : QPointF(at);
        QDragEnterEvent enter(point.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(point.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &drop);
    }
    void DropOnNode(QWidget* dragged, QTreeWidgetItem* item) const {
        QTreeWidget* view = tree()->treeCategory();
        view->scrollToItem(item);
        Drop(dragged, view->viewport(), view->visualItemRect(item).center());
    }

private:
    // The page buttons of the screen, or of the list whose card area is named.
    std::vector<QToolButton*> PageButtonWidgets(const QString& areaName) const {
        const QWidget* scope = m_screen;
        if (!areaName.isEmpty()) {
            const auto* area = m_screen->findChild<TCardArea*>(areaName);
            scope = area ? area->parentWidget() : nullptr;
        }
        std::vector<QToolButton*> buttons;
        if (!scope) {
            return buttons;
        }
        for (auto* button : scope->findChildren<QToolButton*>()) {
            if (button->objectName().startsWith(QStringLiteral("btnPage")) && button->isVisible()) {
                buttons.push_back(button);
            }
        }
        std::sort(buttons.begin(), buttons.end(),
                  [](const QToolButton* a, const QToolButton* b) { return a->text().toInt() < b->text().toInt(); });
        return buttons;
    }

    struct TMenuPick {
        QString actionName;
        QStringList enabled;
        bool over = false;
    };
    static void PickWhenShown(const std::shared_ptr<TMenuPick>& state, int triesLeft) {
        if (state->over) {
            return;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            if (triesLeft > 0) {
                QTimer::singleShot(10, [state, triesLeft] { PickWhenShown(state, triesLeft - 1); });
            }
            return;
        }
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isEnabled() && !action->isSeparator()) {
                state->enabled << action->objectName();
            }
            if (action->objectName() == state->actionName && action->isEnabled()) {
                chosen = action;
            }
        }
        menu->close();
        if (chosen) {
            chosen->trigger();
        }
    }

    TCardListScreen* m_screen;
};

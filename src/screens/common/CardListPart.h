#pragma once

#include "screens/common/CardList.h"
#include "screens/common/DragObject.h"
#include "screens/common/ListScreen.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <type_traits>
#include <functional>
#include <optional>
#include <vector>

// One card list of a screen, of one kind of record and card: it ties the
// records (TCardList) to a paged card area (TCardPager) and carries out
// everything a card list does the same way on every screen: listing anew,
// the filter rows and their counts, building pages, the cart (select marks,
// Shift ranges, Ctrl+A, Escape), reordering cards by dragging them, and the
// keys that a drop on a folder moves. The screen supplies what is its own in
// the setup.
template <typename Record, typename Card>
class TCardListPart : public ICardListPart {
public:
    struct TSetup {
        typename TCardList<Record>::KeyOf keyOf;
        typename TCardList<Record>::CopyOf copyOf;
        // Makes a card (by default Card(context, pictures, parent)).
        std::function<Card*(QWidget* parent)> create;
        // Shows a record in a card (slot, selected: its record is in the cart).
        std::function<void(Card& card, Record& record, int slot, bool selected)> load;
        // Connects the screen's own handlers to a new card.
        std::function<void(Card& card)> wire;
        // The record's preview picture on the server (empty: none), fetched
        // ahead while its page is built.
        std::function<QString(const Record&)> pictureUrl;
        // The number in a card's name ("frameExam7"), by default its position.
        std::function<int(const Record&)> orderOf;
        // Cards are named by their place on the page (from 0) instead.
        bool nameBySlot = false;
        // Records of this computer and server records never share the cart,
        // with this text; empty: no such rule.
        std::function<bool(const Record&)> isLocal;
        QString mixedText;
        // A record of this computer has no server key and goes into no
        // folder: a move by the menu or a drop that holds one shows this text
        // and sends nothing. Which records: localForMove, or isLocal when it
        // is not set.
        QString localMoveText;
        std::function<bool(const Record&)> localForMove;
        bool shiftRanges = true;
        // The cards show their select marks (the screen has a cart).
        bool selectable = true;
        // A press on a card's select mark does this instead of filling the
        // cart (a list to pick from).
        std::function<void(Record& record, Qt::MouseButton button)> selectAction;
        // Cards are dragged by their move handle to reorder the page and onto
        // the folder tree; a drop while the cart holds more than one record
        // shows oneAtATimeText.
        bool dragging = false;
        QString oneAtATimeText;
        // The folder a record lies in (a dragged card is not moved into it).
        std::function<qint32(const Record&)> folderOf;
        // A card dropped on another only changes places with it while Ctrl
        // is held; without Ctrl nothing happens (lists whose order the
        // screen fixes).
        bool swapOnly = false;
        // A record that may not join the cart as it is (one per difficulty,
        // ...): the text refusing it, or empty when it may. Every way into
        // the cart applies it record by record (a click, a Shift range,
        // Ctrl+A, a card dropped on a folder), after the kinds are kept apart.
        std::function<QString(const Record& record, const TOwnedList<Record>& cart)> refuseAdd;
    };

    TCardListPart(TCardListScreen& screen, TCardPager& pager, TSetup setup)
        : m_screen(screen), m_pager(pager), m_setup(std::move(setup)), m_list(m_setup.keyOf, m_setup.copyOf) {
        m_list.SetCartRules(m_setup.isLocal, m_setup.shiftRanges, m_setup.mixedText, m_setup.refuseAdd);
        m_list.SetPaging(m_pager.options().paging);
        m_pager.createCard = [this](QWidget* parent) -> TCardBase* {
            Card* card = nullptr;
            if (m_setup.create) {
                card = m_setup.create(parent);
            } else if constexpr (std::is_constructible_v<Card, TScreenContext&, TPictureFetcher&, QWidget*>) {
                card = new Card(m_screen.context(), m_screen.pictures(), parent);
            }
            Wire(*card);
            return card;
        };
        m_pager.loadCard = [this](TCardBase* base, int slot) {
            Record* record = m_list.OnPage(slot);
            m_setup.load(*static_cast<Card*>(base), *record, slot, m_list.InCart(*record));
            if (m_setup.nameBySlot) {
                return slot;
            }
            return m_setup.orderOf ? m_setup.orderOf(*record) : m_list.firstIndex() + slot + 1;
        };
        if (m_setup.pictureUrl) {
            m_pager.pagePictures = [this](int page) { return PagePictures(page); };
        }
        QObject::connect(&m_pager, &TCardPager::pageChosen, &m_pager, [this](int page) {
            m_list.SetPage(page);
            BuildPage();
        });
    }

    TCardList<Record>& list() { return m_list; }
    const TCardList<Record>& list() const { return m_list; }
    TCardPager& pager() const { return m_pager; }
    // The card of a slot, or nullptr while the slot was never used.
    Card* card(int slot) const { return static_cast<Card*>(m_pager.card(slot)); }

    // ---- listing

    // A filter row: panelsOf gives the typed panels (from 1) a record counts
    // for; the row's panel 0 counts every record.
    // countPanelsOf, when given, decides the counts instead (a record shown
    // under several panels that counts for one).
    void AddFilter(TFilterPanelRow* row, std::function<std::vector<int>(const Record&)> panelsOf,
                   std::function<std::vector<int>(const Record&)> countPanelsOf = {}) {
        m_filters.push_back({row, std::move(panelsOf), std::move(countPanelsOf)});
        QObject::connect(row, &TFilterPanelRow::changed, &m_pager, [this] { Refilter(); });
    }
    // Page 1, every filter row on "all".
    void ResetView() override {
        m_list.SetPage(1);
        SelectAllFilters();
    }
    // Selects the "all" panel of every row alone.
    void SelectAllFilters() {
        for (const TFilter& filter : m_filters) {
            filter.row->rules().SelectAll();
            filter.row->ShowSelection();
        }
    }

    // Replaces the list: the old records and cards go, the counts read 0,
    // fill adds the new records (Append), then the counts show and the page
    // is built. What fill returns is returned (false: the listing failed and
    // the area says so).
    bool Relist(int page, const std::function<bool()>& fill) {
        m_pager.ScrollToTop();
        ClearList();
        ResetCounts();
        m_screen.pictures().CancelPending();
        m_list.SetPage(page);
        m_allCount.reset();
        const bool ok = fill();
        m_pager.SetListFailed(!ok);
        ShowCounts();
        Refilter();
        return ok;
    }
    // Forgets the records; every card hides.
    void ClearList() override {
        m_pager.Clear();
        m_list.Clear();
    }
    void ResetCounts() {
        for (const TFilter& filter : m_filters) {
            filter.row->ResetCounts();
        }
    }
    // The "all" panel of every filter row shows this count instead of the
    // number of records listed (the count a listing's reply gives); the
    // next listing forgets it.
    void SetAllCount(int count) { m_allCount = count; }
    // The count labels of every filter row from the records listed.
    void ShowCounts() {
        for (const TFilter& filter : m_filters) {
            std::vector<int> counts(static_cast<size_t>(filter.row->rules().size()), 0);
            counts[0] = m_allCount.value_or(m_list.count());
            for (const auto& record : m_list.all()) {
                for (const int panel : (filter.countPanelsOf ? filter.countPanelsOf : filter.panelsOf)(*record)) {
                    if (panel > 0 && panel < static_cast<int>(counts.size())) {
                        ++counts[static_cast<size_t>(panel)];
                    }
                }
            }
            for (size_t panel = 0; panel < counts.size(); ++panel) {
                filter.row->SetCount(static_cast<int>(panel), counts[panel]);
            }
        }
    }
    // A condition every shown record meets besides the filter rows (none
    // when empty); Refilter applies it.
    void SetCondition(std::function<bool(const Record&)> condition) { m_condition = std::move(condition); }
    // Applies the filters (the page may go back to 1) and builds the page.
    void Refilter() {
        m_list.Filter([this](const Record& record) {
            if (m_condition && !m_condition(record)) {
                return false;
            }
            return std::all_of(m_filters.begin(), m_filters.end(), [&](const TFilter& filter) {
                return filter.row->rules().Passes(filter.panelsOf(record));
            });
        });
        BuildPage();
    }
    // Shows the page bar and builds the current page.
    void BuildPage() {
        m_list.ForgetLastClick();
        m_pager.ShowPage(m_list.shownCount(), m_list.page(), m_list.count());
    }
    void ReloadSlot(int slot) { m_pager.ReloadSlot(slot); }

    // ---- the cart

    // A press on a card's select mark (left button only).
    void ClickSelectMark(TCardBase* card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        if (button != Qt::LeftButton || !card->hasRecord()) {
            return;
        }
        typename TCardList<Record>::TCartAdd outcome;
        m_list.ClickSelectMark(card->orderNo, modifiers.testFlag(Qt::ShiftModifier), &outcome);
        ShowSelection();
        ShowRefusals(outcome);
    }
    // Every card of the page that the cart's rules let in goes into the
    // cart, or the cart is emptied when it was filled this way.
    void ToggleSelectAll() override {
        // After the cart was emptied otherwise, Ctrl+A fills it again.
        if (!m_selectedAll || m_list.cart().empty()) {
            const typename TCardList<Record>::TCartAdd outcome = m_list.AddSlots(0, m_list.cardsOnPage() - 1);
            ShowSelection();
            ShowRefusals(outcome);
            // A page whose every card was refused did not fill the cart.
            m_selectedAll = outcome.added > 0 || outcome.refused == 0;
        } else {
            EmptyCart();
            m_selectedAll = false;
        }
    }
    void EmptyCart() override {
        m_list.EmptyCart();
        // The next Ctrl+A fills the cart again, whatever filled it before.
        m_selectedAll = false;
        ShowSelection();
    }
    // The select marks and the cart panel follow the cart.
    void ShowSelection() {
        for (TCardBase* card : m_pager.cards()) {
            if (card && card->hasRecord()) {
                const Record* record = m_list.OnPage(card->orderNo);
                card->bClicked = record && m_list.InCart(*record);
                card->SelectedImage(true);
            }
        }
        m_screen.ShowCart(m_list.cart().size());
    }
    // The keys a move of the cart into a folder sends: the cart's, or none
    // when it holds a record of this computer (the text is shown).
    QJsonArray MoveKeys(const QString& member) const {
        const auto& cart = m_list.cart().items();
        if (std::any_of(cart.begin(), cart.end(), [this](const auto& record) { return RefusesMove(*record); })) {
            m_screen.prompter().Inform(m_setup.localMoveText);
            return {};
        }
        return CartKeys(member);
    }
    // The cart's keys as [{member: key}, ...], in cart order.
    QJsonArray CartKeys(const QString& member) const {
        QJsonArray keys;
        for (const auto& record : m_list.cart().items()) {
            keys.append(QJsonObject{{member, m_setup.keyOf(*record)}});
        }
        return keys;
    }

    // ---- dragging

    // What a drop of a card on a folder moves: the whole cart when it is not
    // empty, else the dragged card's record unless it lies in that folder or
    // the cart's rules refuse it (their text is shown).
    QJsonArray DropKeys(const QMimeData* drop, const TCategoryInfo& target, const QString& member) const {
        if (!m_list.cart().empty()) {
            return MoveKeys(member);
        }
        const TMyDragObject* drag = TMyDragObject::From(drop);
        const Record* record = drag ? RecordOfCard(drag->card()) : nullptr;
        if (!record || (m_setup.folderOf && m_setup.folderOf(*record) == target.cl_key)) {
            return {};
        }
        if (RefusesMove(*record)) {
            m_screen.prompter().Inform(m_setup.localMoveText);
            return {};
        }
        if (const std::optional<QString> refusal = m_list.Refusal(*record)) {
            if (!refusal->isEmpty()) {
                m_screen.prompter().Inform(*refusal);
            }
            return {};
        }
        return QJsonArray{QJsonObject{{member, m_setup.keyOf(*record)}}};
    }

private:
    bool RefusesMove(const Record& record) const {
        if (m_setup.localMoveText.isEmpty()) {
            return false;
        }
        const auto& local = m_setup.localForMove ? m_setup.localForMove : m_setup.isLocal;
        return local && local(record);
    }

    struct TFilter {
        TFilterPanelRow* row;
        std::function<std::vector<int>(const Record&)> panelsOf;
        std::function<std::vector<int>(const Record&)> countPanelsOf;
    };

    void Wire(Card& card) {
        card.ShowSelectMark(m_setup.selectable);
        QObject::connect(&card, &TCardBase::selectPressed, &m_pager,
                         [this](TCardBase* from, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
                             if (m_setup.selectAction) {
                                 if (Record* record = from->hasRecord() ? m_list.OnPage(from->orderNo) : nullptr) {
                                     m_setup.selectAction(*record, button);
                                 }
                                 return;
                             }
                             ClickSelectMark(from, button, modifiers);
                         });
        if (m_setup.dragging) {
            QObject::connect(&card, &TCardBase::dragRequested, &m_pager,
                             [this](TCardBase* from, Qt::KeyboardModifiers modifiers) {
                                 m_swapOnDrop = modifiers.testFlag(Qt::ControlModifier);
                                 StartCardDrag(from);
                                 m_screen.CardDragEnded();
                                 m_swapOnDrop = false;
                             });
            QObject::connect(&card, &TCardBase::dropped, &m_pager,
                             [this](TCardBase* target, QWidget* source, Qt::KeyboardModifiers modifiers) {
                                 DropOnCard(target, source, m_swapOnDrop || modifiers.testFlag(Qt::ControlModifier));
                             });
        }
        if (m_setup.wire) {
            m_setup.wire(card);
        }
    }

    // A card dropped on another of the page: with swap the two change
    // places, otherwise the dragged one is put in the target's place.
    void DropOnCard(TCardBase* target, QWidget* source, bool swap) {
        if (m_list.cart().size() > 1) {
            m_screen.prompter().Inform(m_setup.oneAtATimeText);
            return;
        }
        auto* dragged = qobject_cast<TCardBase*>(source);
        if (!dragged || dragged == target || !RecordOfCard(dragged) || !target->hasRecord() ||
            m_pager.card(dragged->orderNo) != dragged) {
            return;
        }
        const int from = dragged->orderNo;
        const int to = target->orderNo;
        if (swap) {
            m_list.SwapOnPage(from, to);
            ReloadSlot(from);
            ReloadSlot(to);
            return;
        }
        if (m_setup.swapOnly) {
            return;
        }
        m_list.MoveOnPage(from, to);
        for (int slot = std::min(from, to); slot <= std::max(from, to); ++slot) {
            ReloadSlot(slot);
        }
    }

    // The refusals of one way into the cart, each text once, in one message.
    void ShowRefusals(const typename TCardList<Record>::TCartAdd& outcome) const {
        if (!outcome.texts.isEmpty()) {
            m_screen.prompter().Inform(outcome.texts.join(u'\n'));
        }
    }

    // The record a card of this list shows, or nullptr.
    const Record* RecordOfCard(const QWidget* widget) const {
        const auto* card = qobject_cast<const TCardBase*>(widget);
        if (!card || !card->hasRecord() || m_pager.card(card->orderNo) != card) {
            return nullptr;
        }
        return m_list.OnPage(card->orderNo);
    }

    QStringList PagePictures(int page) const {
        QStringList urls;
        const int first = FirstIndexOfPage(page, m_list.paging());
        const int count = CardsOnPage(m_list.shownCount(), page, m_list.paging());
        for (int i = first; i < first + count && i < m_list.shownCount(); ++i) {
            const QString url = m_setup.pictureUrl(*m_list.shown()[static_cast<size_t>(i)]);
            if (!url.isEmpty()) {
                urls << url;
            }
        }
        return urls;
    }

    TCardListScreen& m_screen;
    TCardPager& m_pager;
    TSetup m_setup;
    TCardList<Record> m_list;
    std::vector<TFilter> m_filters;
    std::function<bool(const Record&)> m_condition;
    std::optional<int> m_allCount;
    bool m_selectedAll = false;
    bool m_swapOnDrop = false;
};

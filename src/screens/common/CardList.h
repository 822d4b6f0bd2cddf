#pragma once

#include "screens/common/Cart.h"
#include "screens/common/Paging.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The records one card list of a screen shows, without widgets: every record
// of the listing (owned, in reply order), the view of those that pass the
// filters, the current page, the cart (owned copies) and the rules that tie
// them together: paging, reordering the cards of a page, what a click on a
// card's select mark does and which records the cart lets in.
template <typename Record>
class TCardList {
public:
    using KeyOf = std::function<qint32(const Record&)>;
    using CopyOf = std::function<std::unique_ptr<Record>(const Record&)>;

    TCardList(KeyOf keyOf, CopyOf copyOf) : m_keyOf(keyOf), m_cart(std::move(keyOf), std::move(copyOf)) {}

    // ---- the listing

    // Forgets every record; the page goes back to 1. The cart stays.
    void Clear() {
        m_shown.clear();
        m_all.clear();
        m_page = 1;
    }
    Record& Append(std::unique_ptr<Record> record) {
        m_all.push_back(std::move(record));
        return *m_all.back();
    }
    const TOwnedList<Record>& all() const { return m_all; }
    int count() const { return static_cast<int>(m_all.size()); }
    qint32 keyOf(const Record& record) const { return m_keyOf(record); }

    // Keeps the records that pass, in listing order. A page above 1 survives
    // only while all its places are filled; otherwise the view shows page 1.
    void Filter(const std::function<bool(const Record&)>& passes) {
        m_shown.clear();
        for (const auto& record : m_all) {
            if (!passes || passes(*record)) {
                m_shown.push_back(record.get());
            }
        }
        m_page = PageAfterRefilter(m_page, shownCount(), m_paging);
    }
    const TViewList<Record>& shown() const { return m_shown; }
    int shownCount() const { return static_cast<int>(m_shown.size()); }

    // ---- paging

    int page() const { return m_page; }
    void SetPage(int page) { m_page = std::max(1, page); }
    const TPaging& paging() const { return m_paging; }
    void SetPaging(const TPaging& paging) { m_paging = paging; }
    int firstIndex() const { return FirstIndexOfPage(m_page, m_paging); }
    int cardsOnPage() const { return CardsOnPage(shownCount(), m_page, m_paging); }
    // The record of a slot of the current page, or nullptr.
    Record* OnPage(int slot) const {
        const int index = firstIndex() + slot;
        return slot >= 0 && slot < cardsOnPage() && index < shownCount() ? m_shown[static_cast<size_t>(index)]
                                                                         : nullptr;
    }

    // The cards of two slots change places.
    void SwapOnPage(int a, int b) {
        if (OnPage(a) && OnPage(b)) {
            std::swap(m_shown[static_cast<size_t>(firstIndex() + a)], m_shown[static_cast<size_t>(firstIndex() + b)]);
        }
    }
    // The card of slot from is put in slot to; the cards between move one
    // place towards from.
    void MoveOnPage(int from, int to) {
        if (!OnPage(from) || !OnPage(to)) {
            return;
        }
        std::vector<Record*> page(m_shown.begin() + firstIndex(), m_shown.begin() + firstIndex() + cardsOnPage());
        MoveSlot(page, from, to);
        std::copy(page.begin(), page.end(), m_shown.begin() + firstIndex());
    }

    // ---- the cart

    // The screen's own rule for a record joining the cart as it stands (one
    // per difficulty, a title, ...): the text refusing it, or empty when it
    // may.
    using Refuse = std::function<QString(const Record& record, const TOwnedList<Record>& cart)>;
    // What putting records into the cart came to: how many went in, how many
    // were refused, and the refusals' texts, each once, in the order they
    // came.
    struct TCartAdd {
        int added = 0;
        int refused = 0;
        QStringList texts;
    };

    const TCart<Record>& cart() const { return m_cart; }
    bool InCart(const Record& record) const { return m_cart.contains(m_keyOf(record)); }
    // isLocal: records that exist only on this computer and server records
    // never share the cart (empty: no such distinction); mixedText refuses
    // such a record. refuse: the screen's own rule. shiftRanges: Shift-click
    // adds the range from the last single click. Every way into the cart
    // (a click, a range, every card of the page) applies the same rules, one
    // record after the other, each against the cart as it is by then.
    void SetCartRules(std::function<bool(const Record&)> isLocal, bool shiftRanges, QString mixedText = {},
                      Refuse refuse = {}) {
        m_isLocal = std::move(isLocal);
        m_shiftRanges = shiftRanges;
        m_mixedText = std::move(mixedText);
        m_refuse = std::move(refuse);
    }
    int lastSingleSlot() const { return m_lastSingleSlot; }
    // A new page forgets the last single click.
    void ForgetLastClick() { m_lastSingleSlot = -1; }

    // Why the record may not join the cart as it stands: nothing when it
    // may, otherwise the refusal's text (empty when the rule has none). The
    // kinds are kept apart first, whatever the screen's rule would say.
    std::optional<QString> Refusal(const Record& record) const {
        if (MixesWithCart(record)) {
            return m_mixedText;
        }
        if (m_refuse) {
            if (QString text = m_refuse(record, m_cart.items()); !text.isEmpty()) {
                return text;
            }
        }
        return std::nullopt;
    }
    // Puts the record into the cart when the rules let it in; outcome tells
    // what happened. True when it went in.
    bool Admit(const Record& record, TCartAdd& outcome) {
        if (InCart(record)) {
            return false;
        }
        if (const std::optional<QString> refusal = Refusal(record)) {
            ++outcome.refused;
            if (!refusal->isEmpty() && !outcome.texts.contains(*refusal)) {
                outcome.texts << *refusal;
            }
            return false;
        }
        if (m_cart.empty()) {
            m_cartIsLocal = IsLocal(record);
        }
        m_cart.Add(record);
        ++outcome.added;
        return true;
    }

    // A click on the select mark of a slot's card: takes the record out,
    // refuses it (server and local records apart), adds the range from the
    // last single click (Shift; each record of it by the rules), or adds the
    // record when the rules let it in. outcome, when given, tells what went
    // in and what was refused.
    TCartClick ClickSelectMark(int slot, bool shift, TCartAdd* outcome = nullptr) {
        TCartAdd ignored;
        TCartAdd& out = outcome ? *outcome : ignored;
        Record* record = OnPage(slot);
        if (!record) {
            return TCartClick::RefuseMixed;
        }
        TCartClickInput input;
        input.cardSelected = InCart(*record);
        input.cartEmpty = m_cart.empty();
        input.cardIsLocal = IsLocal(*record);
        input.cartIsLocal = m_cartIsLocal;
        input.shift = shift && m_shiftRanges;
        input.lastSingleSlot = m_lastSingleSlot;
        const TCartClick decision = DecideCartClick(input);
        switch (decision) {
        case TCartClick::Remove:
            m_cart.Remove(m_keyOf(*record));
            break;
        case TCartClick::RefuseMixed:
            Admit(*record, out);
            break;
        case TCartClick::AddRange:
            out = AddSlots(std::min(m_lastSingleSlot, slot), std::max(m_lastSingleSlot, slot));
            break;
        case TCartClick::AddOne:
            if (Admit(*record, out)) {
                m_lastSingleSlot = slot;
            }
            break;
        }
        return decision;
    }
    // Adds the records of the slots from first to last that are not in the
    // cart yet and that the rules let in, one after the other.
    TCartAdd AddSlots(int first, int last) {
        TCartAdd outcome;
        for (int slot = std::max(0, first); slot <= last; ++slot) {
            if (Record* record = OnPage(slot)) {
                Admit(*record, outcome);
            }
        }
        return outcome;
    }
    void EmptyCart() { m_cart.Clear(); }
    // The record may not join the cart: it exists only on this computer and
    // the cart holds server records, or the other way round.
    bool MixesWithCart(const Record& record) const {
        return m_isLocal && !m_cart.empty() && IsLocal(record) != m_cartIsLocal;
    }
    // The cart holds records that exist only on this computer.
    bool cartIsLocal() const { return m_cartIsLocal; }
private:
    bool IsLocal(const Record& record) const { return m_isLocal && m_isLocal(record); }

    KeyOf m_keyOf;
    TOwnedList<Record> m_all;
    TViewList<Record> m_shown;
    int m_page = 1;
    TPaging m_paging;
    TCart<Record> m_cart;
    std::function<bool(const Record&)> m_isLocal;
    QString m_mixedText;
    Refuse m_refuse;
    bool m_shiftRanges = true;
    bool m_cartIsLocal = false;
    int m_lastSingleSlot = -1;
};

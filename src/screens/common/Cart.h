#pragma once

#include "model/Records.h"

#include <algorithm>
#include <functional>
#include <memory>

// A screen's cart: its own copies of the records the user selected for a bulk
// action. It survives changes of folder and page. KeyOf gives a record's key.
template <typename Record>
class TCart {
public:
    using KeyOf = std::function<qint32(const Record&)>;
    using CopyOf = std::function<std::unique_ptr<Record>(const Record&)>;

    TCart(KeyOf keyOf, CopyOf copyOf) : m_keyOf(std::move(keyOf)), m_copyOf(std::move(copyOf)) {}

    bool contains(qint32 key) const { return find(key) != m_items.end(); }
    bool empty() const { return m_items.empty(); }
    int size() const { return static_cast<int>(m_items.size()); }
    const TOwnedList<Record>& items() const { return m_items; }

    // Puts a copy of the record at the end (nothing when it is there already).
    void Add(const Record& record) {
        if (!contains(m_keyOf(record))) {
            m_items.push_back(m_copyOf(record));
        }
    }
    void Remove(qint32 key) {
        auto it = find(key);
        if (it != m_items.end()) {
            m_items.erase(it);
        }
    }
    void Clear() { m_items.clear(); }

private:
    typename TOwnedList<Record>::const_iterator find(qint32 key) const {
        return std::find_if(m_items.begin(), m_items.end(),
                            [&](const std::unique_ptr<Record>& item) { return m_keyOf(*item) == key; });
    }

    KeyOf m_keyOf;
    CopyOf m_copyOf;
    TOwnedList<Record> m_items;
};

// What a click on a card's select mark does.
enum class TCartClick {
    Remove,      // the card was selected: take it out
    RefuseMixed, // server and local items cannot share the cart
    AddRange,    // Shift: add every unselected card between the last single click and this card
    AddOne,      // add this card
};
struct TCartClickInput {
    bool cardSelected = false;
    bool cardIsLocal = false;
    bool cartEmpty = true;
    bool cartIsLocal = false;
    bool shift = false;
    int lastSingleSlot = -1;
};
TCartClick DecideCartClick(const TCartClickInput& input);

// Moves the item of slot from onto slot to; the items between move one place
// towards from (an insertion, as a dragged card dropped on another).
template <typename T>
void MoveSlot(std::vector<T>& slots, int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= static_cast<int>(slots.size()) ||
        to >= static_cast<int>(slots.size())) {
        return;
    }
    if (from < to) {
        std::rotate(slots.begin() + from, slots.begin() + from + 1, slots.begin() + to + 1);
    } else {
        std::rotate(slots.begin() + to, slots.begin() + from, slots.begin() + from + 1);
    }
}

#pragma once

#include "screens/common/CardBase.h"
#include "screens/common/Cart.h"
#include "screens/common/CardList.h"
#include "screens/common/CardListWidgets.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGroupBox;

// The look of a side column's card: no picture, a thin grey border.
TCardLook SideCardLook(const QString& objectName, QSize size);

// A card of a side column: a card whose border shows whether it is the
// column's current card. Clicks anywhere on it (its panels, labels and
// pictures included) report cardClicked; a right click reports
// cardMenuRequested.
class TSideCard : public TCardBase {
    Q_OBJECT
public:
    using TCardBase::TCardBase;

    // The column's current card.
    bool current = false;
    bool isHighlighted() const override { return current; }
    virtual void SetCurrent(bool value) {
        current = value;
        update();
    }

    // Reports the clicks on the card's children as clicks on the card;
    // called once its children are made.
    void ReportChildClicks();

Q_SIGNALS:
    void cardClicked(TSideCard* card, Qt::MouseButton button);
    void cardMenuRequested(TSideCard* card, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// A status picture with a count beside it, as the person cards show their
// numbers by status: the picture lit for a count of 1 or more, dimmed
// otherwise.
class TCountBadge {
public:
    TCountBadge() = default;
    TCountBadge(QWidget* card, const QString& pictureName, const QString& countName, QPoint at, QSize picture,
                int countWidth);
    void Show(const QPixmap& lit, const QPixmap& dimmed, qint32 count);
    QLabel* picture() const { return m_picture; }
    QLabel* count() const { return m_count; }

private:
    QLabel* m_picture = nullptr;
    QLabel* m_count = nullptr;
};

// The most cards a side column shows. Its records past them are kept (a
// listing of any length reads as before) but get no card: a line under the
// cards says how many are not shown. A column shows a few dozen people or
// patterns; a card costs its widgets, so without a bound a listing of a
// hundred thousand would build as many.
inline constexpr int kMaxSideCards = 200;

// The widgets of a side column: a titled box holding the scrolling card area
// and the progress panel over it while its cards are built, one per
// event-loop turn.
class TSideColumnView : public QWidget {
    Q_OBJECT
public:
    TSideColumnView(const QString& title, const QString& areaName, const QString& progressText, int wheelStep,
                    QWidget* parent);
    ~TSideColumnView() override;

    TCardArea* area() const { return m_area; }
    QGroupBox* box() const { return m_box; }
    // A row of the screen's own (a hint, buttons) in the box, above the cards.
    void AddAboveArea(QLayout* row);
    // Builds count cards, place(i) for each, with the progress panel over
    // the area; built() afterwards. A build replaces the one running. Paced:
    // one card per event-loop turn behind the gauge; otherwise all at once.
    void Build(int count, std::function<void(int)> place, bool paced = true);
    void Stop();
    bool isBuilding() const;
    // The line under the cards (its top at top) saying that hidden records
    // have no card; none when hidden is 0.
    void ShowNotShown(int hidden, int top);
    // The card's picture failures go into the column's one message per
    // build (pictureProblem).
    void WatchPictures(TCardBase* card);

Q_SIGNALS:
    void built();
    // Pictures of the column's cards could not be shown: one message that
    // counts them, once every card has its picture.
    void pictureProblem(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceProgressPanel();
    void ReportPictureProblems();

    QGroupBox* m_box = nullptr;
    TCardArea* m_area = nullptr;
    TProgressPanel* m_progress = nullptr;
    TPacedLoader* m_loader = nullptr;
    QLabel* m_notShown = nullptr;
    std::vector<TCardBase*> m_cards;
    TPictureProblems m_pictureProblems;
};

// A side column of a screen: every record of its listing as a card (no
// pages; at most kMaxSideCards of them), in a grid of n columns, with one
// current card. Cards are made on first use and reused for later listings.
// The current card is what the screen acts on (the person a cart is handed
// to, the pattern exams are placed under, whose records the main list
// shows); the column can have its own popup menu and, optionally, its own
// cart.
template <typename Record, typename Card>
class TSideColumn {
public:
    struct TSetup {
        std::function<Card*(QWidget* parent)> create;
        // Shows the record in the card (index: its place in the column).
        std::function<void(Card& card, Record& record, int index)> load;
        // Connects the screen's own handlers to a new card.
        std::function<void(Card& card)> wire;
        // The card's object name for its record ("frameUserOfCs_65").
        std::function<QString(const Record& record, int index)> nameOf;
        QSize cardSize;
        int gridColumns = 2;
        // A click on the current card: with keepOnUnselect only its border
        // goes (the screen's list stays as it was); otherwise it is no
        // longer current and currentChanged reports nothing current.
        bool keepOnUnselect = false;
        // A right click makes the card current before its menu opens.
        bool rightClickSelects = true;
        // A left click on a card makes it current (or lets it go); otherwise
        // the screen decides when a card becomes current (MakeCurrent).
        bool clickSelects = true;
        // Records that can be current (unset: all); clicks on the others
        // change nothing.
        std::function<bool(const Record&)> selectable;
        // The cards are built one per event-loop turn behind a gauge; a
        // column of few cards that come with the main list is built at once.
        bool paced = true;
        std::function<void(Record* current)> currentChanged;
        // The popup menu's items for the record of a card, or none.
        std::function<void(QMenu& menu, Record& record)> menu;
        QString menuName;
        // The column's own cart, with cartKey set: the cards show their
        // select mark, whose press puts the record into the cart or takes it
        // out; cartChanged is told.
        std::function<qint32(const Record&)> cartKey;
        std::function<std::unique_ptr<Record>(const Record&)> cartCopy;
        std::function<void()> cartChanged;
    };

    TSideColumn(TSideColumnView& view, TSetup setup) : m_view(view), m_setup(std::move(setup)) {
        if (m_setup.cartKey) {
            m_cart.emplace(m_setup.cartKey, m_setup.cartCopy);
        }
    }

    // Replaces the records: fill adds them (Append), then the cards are built
    // (the current card is forgotten). What fill returns is returned.
    bool Relist(const std::function<bool()>& fill) {
        Clear();
        const bool ok = fill();
        Build();
        return ok;
    }
    Record& Append(std::unique_ptr<Record> record) {
        m_records.push_back(std::move(record));
        return *m_records.back();
    }
    // Forgets the records; every card hides.
    void Clear() {
        m_view.Stop();
        for (Card* card : m_cards) {
            card->SetCurrent(false);
            card->Unload();
        }
        m_current = nullptr;
        m_records.clear();
        m_view.area()->ScrollToTop();
        m_view.area()->SetContentHeight(0);
        m_view.ShowNotShown(0, 0);
    }
    const TOwnedList<Record>& records() const { return m_records; }
    Record* current() const { return m_current; }
    bool isBuilding() const { return m_view.isBuilding(); }
    // The card that shows the record, or nullptr.
    Card* CardOf(const Record* record) const {
        for (size_t i = 0; i < m_records.size() && i < m_cards.size(); ++i) {
            if (m_records[i].get() == record && !m_cards[i]->isHidden()) {
                return m_cards[i];
            }
        }
        return nullptr;
    }
    const std::vector<Card*>& cards() const { return m_cards; }
    // The first record that passes, made current (its card highlighted), or
    // nothing current when none does. currentChanged is told.
    void SelectWhere(const std::function<bool(const Record&)>& passes) {
        Record* found = nullptr;
        for (const auto& record : m_records) {
            if (passes(*record)) {
                found = record.get();
                break;
            }
        }
        MakeCurrent(found);
    }
    // Makes the card slots up to count, one per event-loop turn, while the
    // screen waits for the user: making them on the first listing would
    // hold the screen up.
    void PrepareSlots(int count) {
        if (static_cast<int>(m_cards.size()) >= count) {
            return;
        }
        QTimer::singleShot(0, &m_view, [this, count] {
            // Styled and shown once now (and hidden again in the same turn,
            // never painted) rather than in the middle of a listing.
            Card* card = Slot(static_cast<int>(m_cards.size()));
            card->ensurePolished();
            card->show();
            card->hide();
            PrepareSlots(count);
        });
    }
    // The record a shown card stands for, or nullptr.
    Record* RecordOf(const Card* card) const {
        for (size_t i = 0; i < m_cards.size() && i < m_records.size(); ++i) {
            if (m_cards[i] == card && !card->isHidden()) {
                return m_records[i].get();
            }
        }
        return nullptr;
    }
    // Makes a record current (nullptr: none) and tells currentChanged.
    void MakeCurrent(Record* record) {
        if (record && m_setup.selectable && !m_setup.selectable(*record)) {
            return;
        }
        m_current = record;
        for (size_t i = 0; i < m_cards.size(); ++i) {
            m_cards[i]->SetCurrent(record && i < m_records.size() && m_records[i].get() == record);
        }
        if (m_setup.currentChanged) {
            m_setup.currentChanged(record);
        }
    }
    // The column's cart (only with cartKey set).
    const TCart<Record>& cart() const { return *m_cart; }
    bool InCart(const Record& record) const { return m_cart && m_cart->contains(m_setup.cartKey(record)); }
    // Every card unselected and the cart empty.
    void EmptyCart() {
        if (!m_cart) {
            return;
        }
        for (Card* card : m_cards) {
            card->SelectedImage(false);
        }
        m_cart->Clear();
        if (m_setup.cartChanged) {
            m_setup.cartChanged();
        }
    }
    // Shows a record again after it changed.
    void Reload(const Record* record) {
        for (size_t i = 0; i < m_records.size() && i < m_cards.size(); ++i) {
            if (m_records[i].get() == record) {
                m_setup.load(*m_cards[i], *m_records[i], static_cast<int>(i));
            }
        }
    }

private:
    Card* Slot(int index) {
        while (static_cast<int>(m_cards.size()) <= index) {
            Card* card = m_setup.create(m_view.area()->content());
            card->hide();
            QObject::connect(card, &TSideCard::cardClicked, &m_view,
                             [this](TSideCard* from, Qt::MouseButton button) { Click(static_cast<Card*>(from), button); });
            QObject::connect(card, &TSideCard::cardMenuRequested, &m_view,
                             [this](TSideCard* from, const QPoint& pos) { Menu(static_cast<Card*>(from), pos); });
            if (m_cart) {
                card->ShowSelectMark(true);
                QObject::connect(card, &TCardBase::selectPressed, &m_view,
                                 [this](TCardBase* from, Qt::MouseButton button, Qt::KeyboardModifiers) {
                                     ToggleCart(static_cast<Card*>(from), button);
                                 });
            }
            if (m_setup.wire) {
                m_setup.wire(*card);
            }
            m_view.WatchPictures(card);
            m_cards.push_back(card);
        }
        return m_cards[static_cast<size_t>(index)];
    }

    void Build() {
        const int count = static_cast<int>(std::min<size_t>(m_records.size(), kMaxSideCards));
        const int columns = std::max(1, m_setup.gridColumns);
        const int rows = (count + columns - 1) / columns;
        m_view.ShowNotShown(static_cast<int>(m_records.size()) - count, 5 + rows * (m_setup.cardSize.height() + 5));
        m_view.Build(count, [this](int index) { Place(index); }, m_setup.paced);
    }

    void Place(int index) {
        if (index >= static_cast<int>(m_records.size()) || index >= kMaxSideCards) {
            return;
        }
        Card* card = Slot(index);
        Record& record = *m_records[static_cast<size_t>(index)];
        if (m_setup.nameOf) {
            card->setObjectName(m_setup.nameOf(record, index));
        }
        m_setup.load(*card, record, index);
        card->orderNo = index;
        card->SetCurrent(&record == m_current);
        const int columns = std::max(1, m_setup.gridColumns);
        const QSize size = m_setup.cardSize;
        const int left = 5 + (index % columns) * (size.width() + 5);
        const int top = 5 + (index / columns) * (size.height() + 5);
        card->move(left, top);
        card->show();
        m_view.area()->SetContentHeight(std::max(m_view.area()->content()->height(), top + size.height() + 5));
    }

    void ToggleCart(Card* card, Qt::MouseButton button) {
        Record* record = RecordOf(card);
        if (!record || button != Qt::LeftButton || isBuilding()) {
            return;
        }
        const qint32 key = m_setup.cartKey(*record);
        if (m_cart->contains(key)) {
            m_cart->Remove(key);
        } else {
            m_cart->Add(*record);
        }
        card->bClicked = m_cart->contains(key);
        card->SelectedImage(true);
        if (m_setup.cartChanged) {
            m_setup.cartChanged();
        }
    }

    bool Selectable(const Record& record) const { return !m_setup.selectable || m_setup.selectable(record); }

    void Click(Card* card, Qt::MouseButton button) {
        Record* record = RecordOf(card);
        if (!record || button != Qt::LeftButton || !m_setup.clickSelects || !Selectable(*record)) {
            return;
        }
        if (card->current) {
            if (m_setup.keepOnUnselect) {
                card->SetCurrent(false);
            } else {
                MakeCurrent(nullptr);
            }
            return;
        }
        MakeCurrent(record);
    }

    void Menu(Card* card, const QPoint& globalPos) {
        Record* record = RecordOf(card);
        if (!record || !m_setup.menu) {
            return;
        }
        if (m_setup.rightClickSelects && record != m_current && Selectable(*record)) {
            MakeCurrent(record);
        }
        QMenu menu(&m_view);
        menu.setObjectName(m_setup.menuName);
        m_setup.menu(menu, *record);
        if (!menu.isEmpty()) {
            menu.exec(globalPos);
        }
    }

    TSideColumnView& m_view;
    TSetup m_setup;
    TOwnedList<Record> m_records;
    std::vector<Card*> m_cards;
    Record* m_current = nullptr;
    std::optional<TCart<Record>> m_cart;
};

#pragma once

#include "screens/common/CardBase.h"
#include "screens/common/CardListWidgets.h"

#include <QWidget>

#include <functional>
#include <vector>

// How one card list of a screen looks.
struct TCardPagerOptions {
    QString areaName;        // "scrollBoxExam"
    QString progressText;    // "문제를 가져오는 중입니다..."
    QString cardNamePrefix;  // "frameExam": a card is named after it and its record's order
    QSize cardSize;
    int wheelStep = 40;
};

// One paged card list: the scrolling card area, the page bar below it and
// the progress panel over it while a page is built. It keeps a slot of 50
// cards, made while the screen waits for the user and reused for every page,
// and builds a page one card per event-loop turn so that the window keeps
// painting and the gauge moves. It knows cards only by slot: the list that
// owns the records makes and loads them.
class TCardPager : public QWidget {
    Q_OBJECT
public:
    TCardPager(TScreenContext& context, TPictureFetcher& pictures, TCardPagerOptions options, QWidget* parent);
    ~TCardPager() override;

    // Makes a card of the list's kind (hidden; the pager places it).
    std::function<TCardBase*(QWidget* parent)> createCard;
    // Loads the record of the slot of the current page into the card and
    // returns its name suffix (the record's order).
    std::function<int(TCardBase* card, int slot)> loadCard;
    // The preview pictures of a page's cards, in card order (fetched ahead).
    std::function<QStringList(int page)> pagePictures;
    // Screens that lay their cards out themselves (in groups under title
    // bars): a page starts (the cards are hidden, the area is empty and
    // scrolled to the top), and where a loaded card goes.
    std::function<void()> pageStarting;
    std::function<TSlotPosition(TCardBase* card, int slot)> placeCard;

    // Shows the page bar for n cards and builds the page (no cards for 0).
    void ShowPage(int shownCount, int page);
    // Stops a build, hides every card and makes it forget its record.
    void Clear();
    // Loads the slot's card again from its record.
    void ReloadSlot(int slot);
    // Makes the card slots while the screen waits, one per event-loop turn.
    void PrepareSlots();

    bool isBuilding() const { return m_building; }
    // The card of a slot, or nullptr while the slot was never used.
    TCardBase* card(int slot) const { return m_cards[static_cast<size_t>(slot)]; }
    const std::vector<TCardBase*>& cards() const { return m_cards; }
    int shownCardCount() const;
    TCardArea* area() const { return m_area; }
    TPageBar* pageBar() const { return m_pageBar; }
    // True while the mouse is over the visible card area.
    bool underMouse() const;
    int scrollPos() const;
    void SetScrollPos(int pos);
    void ScrollToTop();

Q_SIGNALS:
    // A page button or arrow was clicked.
    void pageChosen(int page);
    // Every card of the page is placed.
    void pageBuilt();
    // A card was made: the list connects it.
    void cardCreated(TCardBase* card);
    // A picture of the page could not be shown; once per page build.
    void pictureProblem(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TCardBase* Slot(int slot);
    void PrepareFrom(int slot);
    void Place(int slot);
    void PlaceProgressPanel();
    void Finish();

    TScreenContext& m_context;
    TPictureFetcher& m_pictures;
    TCardPagerOptions m_options;
    TCardArea* m_area = nullptr;
    TPageBar* m_pageBar = nullptr;
    TProgressPanel* m_progress = nullptr;
    TPacedLoader* m_loader = nullptr;
    std::vector<TCardBase*> m_cards;
    int m_page = 1;
    int m_shownCount = 0;
    bool m_building = false;
    bool m_problemShown = false;
};

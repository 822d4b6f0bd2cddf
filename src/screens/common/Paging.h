#pragma once

// The rules of the paged card lists: 50 cards to a page and a bar of at most
// ten page buttons with two arrows.

inline constexpr int kCardsPerPage = 50;
inline constexpr int kPageButtons = 10;

// n / 50, plus one for a partly filled last page.
int PageCount(int cardCount);
// The number of cards on the page (1-based): a full 50, or the rest on the
// last page; 0 when there are no cards.
int CardsOnPage(int cardCount, int page);
// Index in the filtered list of the page's first card.
inline int FirstIndexOfPage(int page) { return (page - 1) * kCardsPerPage; }
// After a refiltering, a page above 1 stays only while all its 50 places are
// filled (kept / 50 as a real number is not below the page); else page 1.
int PageAfterRefilter(int page, int keptCount);

struct TPageBarState {
    bool visible = false;      // buttons and arrows shown at all
    int pageCount = 0;
    int firstButtonPage = 1;   // the page number on the first button
    int buttonCount = 0;       // 1..10 buttons shown
    bool prevEnabled = false;  // the arrows' normal (not greyed) pictures
    bool nextEnabled = false;
};
// The bar for n filtered cards with the given current page: nothing up to 50
// cards; above that the page count, the first button (page 1 while there are
// fewer than 10 pages, otherwise current − 4, at least 1) and the arrows.
TPageBarState PageBar(int cardCount, int currentPage);

// "%d% 진행중" for the i-th of n cards built (i from 1), the percentage
// rounded to the nearest integer with halves going to the even neighbour.
int ProgressPercent(int built, int total);

// Where slot i of a card grid goes: columns = width / (card width + 10).
struct TSlotPosition {
    int left = 0;
    int top = 0;
};
TSlotPosition SlotPosition(int slot, int areaWidth, int cardWidth, int cardHeight);

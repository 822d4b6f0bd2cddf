#pragma once

// The rules of the paged card lists: by default 50 cards to a page and a bar
// of at most ten page buttons with two arrows.

inline constexpr int kCardsPerPage = 50;
inline constexpr int kPageButtons = 10;

// Which page a list shows after its filters changed.
enum class TPageAfterFilter {
    KeepWhileFull,   // the page stays while all its places are filled
    KeepWhileExists, // the page stays while the list still reaches it
    First,           // page 1
};

// How a list is paged.
struct TPaging {
    int pageSize = kCardsPerPage;
    // At most this many page buttons.
    int buttons = kPageButtons;
    // The buttons only show the page numbers; the arrows alone turn pages.
    bool arrowsOnly = false;
    TPageAfterFilter afterFilter = TPageAfterFilter::KeepWhileFull;
    // The bar shows from one full page of cards up; otherwise only once
    // there is more than one page.
    bool barFromFullPage = false;
    // Once there are as many pages as buttons, the first button shows the
    // current page less this many (at least page 1); -1: buttons / 2 - 1.
    int pagesBeforeCurrent = -1;
};

// n / page size, plus one for a partly filled last page.
int PageCount(int cardCount, const TPaging& paging = {});
// The number of cards on the page (1-based): a full page, or the rest on the
// last page; 0 when there are no cards.
int CardsOnPage(int cardCount, int page, const TPaging& paging = {});
// Index in the filtered list of the page's first card.
inline int FirstIndexOfPage(int page, const TPaging& paging = {}) { return (page - 1) * paging.pageSize; }
// The page after a refiltering, by the list's rule: KeepWhileFull keeps a
// page above 1 only while all its places are filled (kept / page size as a
// real number is not below the page); KeepWhileExists while the kept
// records still reach it; First always goes back to page 1.
int PageAfterRefilter(int page, int keptCount, const TPaging& paging = {});

struct TPageBarState {
    bool visible = false;      // buttons and arrows shown at all
    int pageCount = 0;
    int firstButtonPage = 1;   // the page number on the first button
    int buttonCount = 0;       // 1..10 buttons shown
    bool prevEnabled = false;  // the arrows' normal (not greyed) pictures
    bool nextEnabled = false;
};
// The bar for n filtered cards with the given current page: nothing up to one
// page of cards (below one page with barFromFullPage); above that the page
// count, the first button (page 1 while
// there are fewer pages than buttons, otherwise current − pagesBeforeCurrent,
// at least 1) and the arrows.
TPageBarState PageBar(int cardCount, int currentPage, const TPaging& paging = {});

// "%d% 진행중" for the i-th of n cards built (i from 1), the percentage
// rounded to the nearest integer with halves going to the even neighbour.
int ProgressPercent(int built, int total);

// Where slot i of a card grid goes: columns = width / (card width + 10).
struct TSlotPosition {
    int left = 0;
    int top = 0;
};
TSlotPosition SlotPosition(int slot, int areaWidth, int cardWidth, int cardHeight);

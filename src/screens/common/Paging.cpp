/*
 * Pure paging arithmetic for card lists, with no shared state, each function driven by the TPaging
 * rules passed in.
 */
#include "screens/common/Paging.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

int PageCount(int cardCount, const TPaging& paging) {
    if (cardCount <= 0) {
        return 0;
    }
    // 101 cards at 50 a page: 2 full pages plus 1 partial, giving 3.
    return cardCount / paging.pageSize + (cardCount % paging.pageSize > 0 ? 1 : 0);
}

int CardsOnPage(int cardCount, int page, const TPaging& paging) {
    if (cardCount <= 0) {
        return 0;
    }
    // 101 cards: page 2 has 50 (101 < 100 is false), and page 3 has 101 % 50 = 1.
    return cardCount < page * paging.pageSize ? cardCount % paging.pageSize : paging.pageSize;
}

int PageAfterRefilter(int page, int keptCount, const TPaging& paging) {
    switch (paging.afterFilter) {
    case TPageAfterFilter::First:
        return 1;
    case TPageAfterFilter::KeepWhileExists:
        return page > PageCount(keptCount, paging) ? 1 : page;
    case TPageAfterFilter::KeepWhileFull:
        break;
    }
    // 120 kept at 50 a page gives 2.4. Page 3 falls back to 1, while page 2 stays.
    if (page > 1 && static_cast<double>(keptCount) / paging.pageSize < page) {
        return 1;
    }
    return page;
}

TPageBarState PageBar(int cardCount, int currentPage, const TPaging& paging) {
    TPageBarState bar;
    // 30 cards, or exactly 50 without barFromFullPage, shows no bar.
    if (cardCount < paging.pageSize || (cardCount == paging.pageSize && !paging.barFromFullPage)) {
        return bar;
    }
    bar.visible = true;
    bar.pageCount = PageCount(cardCount, paging);
    const int back = paging.pagesBeforeCurrent >= 0 ? paging.pagesBeforeCurrent : paging.buttons / 2 - 1;
    // With 10 buttons, back is 4. With 20 pages and current page 7, the first button shows page 3.
    bar.firstButtonPage = bar.pageCount < paging.buttons ? 1 : std::max(1, currentPage - back);
    const int before = bar.firstButtonPage - 1;
    // 12 pages, first button at page 7: 6 pages lie before it, so 12 − 6 = 6 buttons.
    bar.buttonCount = std::clamp(bar.pageCount - before, 0, paging.buttons);
    bar.prevEnabled = currentPage > 1;
    bar.nextEnabled = currentPage < bar.pageCount;
    return bar;
}

int ProgressPercent(int built, int total) {
    if (total <= 0) {
        return 0;
    }
    // Halves go to the even neighbour, as the default rounding mode does.
    return static_cast<int>(std::nearbyint(static_cast<double>(built) * 100.0 / total));
}

TSlotPosition SlotPosition(int slot, int areaWidth, int cardWidth, int cardHeight) {
    // There is a 10-pixel gap around cards, and always at least one column. With an area of 500
    // and a card width of 150 there are 3 columns, so slot 4 sits at left 170 on the second row.
    const int columns = std::max(1, areaWidth / (cardWidth + 10));
    return {10 + (slot % columns) * (cardWidth + 10), 10 + (slot / columns) * (cardHeight + 10)};
}

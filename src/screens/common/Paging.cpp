#include "screens/common/Paging.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

int PageCount(int cardCount) {
    if (cardCount <= 0) {
        return 0;
    }
    return cardCount / kCardsPerPage + (cardCount % kCardsPerPage > 0 ? 1 : 0);
}

int CardsOnPage(int cardCount, int page) {
    if (cardCount <= 0) {
        return 0;
    }
    return cardCount < page * kCardsPerPage ? cardCount % kCardsPerPage : kCardsPerPage;
}

int PageAfterRefilter(int page, int keptCount) {
    if (page > 1 && static_cast<double>(keptCount) / kCardsPerPage < page) {
        return 1;
    }
    return page;
}

TPageBarState PageBar(int cardCount, int currentPage) {
    TPageBarState bar;
    if (cardCount <= kCardsPerPage) {
        return bar;
    }
    bar.visible = true;
    bar.pageCount = PageCount(cardCount);
    const int before = bar.pageCount < kPageButtons ? 0 : std::max(0, currentPage - 5);
    bar.firstButtonPage = before + 1;
    bar.buttonCount = std::clamp(bar.pageCount - before, 0, kPageButtons);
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
    const int columns = std::max(1, areaWidth / (cardWidth + 10));
    return {10 + (slot % columns) * (cardWidth + 10), 10 + (slot / columns) * (cardHeight + 10)};
}

#pragma once

#include "screens/common/CardBase.h"
#include "screens/common/CardListWidgets.h"
#include "screens/common/RowList.h"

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
    // Page size and page buttons.
    TPaging paging = {};
    // A list without a page bar (all its records on one page).
    bool pageBar = true;
    // A row list: its columns (the title row above the rows, every row as
    // wide as the list, one under the other) and the prefix of the title
    // row's labels ("labelLectureTitle").
    TColumns columns = {};
    QString titlePrefix = {};
};

// One paged card list: the scrolling card area, the page bar below it and
// the progress panel over it while a page is built. It keeps a slot per card
// of a page, made while the screen waits for the user and reused for every
// page, and builds a page one card per event-loop turn so that the window
// keeps painting and the gauge moves. It knows cards only by slot: the list
// that owns the records makes and loads them. A row list has its title row
// above the area and lays its rows out one under the other, as wide as the
// list.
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

    // Shows the page bar for n cards and builds the page. With no cards the
    // area says why: the list holds nothing, or (listedCount above 0) its
    // filters leave nothing.
    void ShowPage(int shownCount, int page, int listedCount = 0);
    // Stops a build, hides every card and makes it forget its record.
    void Clear();
    // The listing failed (until the next Clear): an empty area says so
    // instead of calling the folder empty.
    void SetListFailed(bool failed) { m_listFailed = failed; }
    // Loads the slot's card again from its record.
    void ReloadSlot(int slot);
    // Makes the card slots while the screen waits, one per event-loop turn.
    void PrepareSlots();
    // A row of the screen's own (a title, buttons) above the list.
    void AddAboveArea(QWidget* row);

    bool isBuilding() const { return m_building; }
    // The card of a slot, or nullptr while the slot was never used.
    TCardBase* card(int slot) const {
        return slot >= 0 && slot < static_cast<int>(m_cards.size()) ? m_cards[static_cast<size_t>(slot)] : nullptr;
    }
    const std::vector<TCardBase*>& cards() const { return m_cards; }
    int shownCardCount() const;
    TCardArea* area() const { return m_area; }
    TPageBar* pageBar() const { return m_pageBar; }
    // The title row of a row list, or nullptr.
    TColumnHeader* header() const { return m_header; }
    const TCardPagerOptions& options() const { return m_options; }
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
    // Pictures of the page could not be shown: one message that counts
    // them, once the page has every picture it waits for.
    void pictureProblem(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCardBase* Slot(int slot);
    // Rows follow the list's width.
    void FitRows();
    void PrepareFrom(int slot);
    void Place(int slot);
    void PlaceProgressPanel();
    void Finish();
    void ReportPictureProblems();

    TScreenContext& m_context;
    TPictureFetcher& m_pictures;
    TCardPagerOptions m_options;
    TCardArea* m_area = nullptr;
    TPageBar* m_pageBar = nullptr;
    TColumnHeader* m_header = nullptr;
    TProgressPanel* m_progress = nullptr;
    TPacedLoader* m_loader = nullptr;
    std::vector<TCardBase*> m_cards;
    int m_page = 1;
    int m_shownCount = 0;
    bool m_building = false;
    TPictureProblems m_pictureProblems;
    bool m_listFailed = false;
};

#pragma once

#include "screens/common/FilterRow.h"
#include "screens/common/IconLists.h"
#include "screens/common/Paging.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QScrollArea>

#include <functional>
#include <vector>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

// The widgets every card screen shares: a row of filter panels with counts,
// the page bar, the progress panel of a page build, the scrolling card area
// and the paced loader that builds a page one card per event-loop turn.

// The "✕" button that closes a panel of a screen or a dialog.
QToolButton* NewCloseButton(const QString& name, const QString& toolTip, QWidget* parent);
// A list's own refresh button (the refresh picture), clicked reports to
// clicked.
QToolButton* NewRefreshButton(const QString& name, const QString& toolTip, const TIconLists& icons,
                              std::function<void()> clicked);

// One filter panel: an icon (or a caption) and a count, side by side or the
// count under the icon; its border shows whether it is selected.
class TFilterPanel : public QFrame {
    Q_OBJECT
public:
    TFilterPanel(const QString& name, QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);

    QLabel* icon = nullptr;
    QLabel* count = nullptr;
    bool selected = false;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_vertical = false;
};

// A row of filter panels over the rules of TFilterRow: panel 0 is "all".
class TFilterPanelRow : public QWidget {
    Q_OBJECT
public:
    // namePrefix: "panelDiff", "panelExamType"; panel 0 shows allCaption,
    // panel k its icon from the list (normalIndex[k], greyedIndex[k]).
    TFilterPanelRow(const QString& namePrefix, const QString& allCaption, const TIconLists& icons, TIconListId list,
                    std::vector<int> normalIndex, std::vector<int> greyedIndex, QWidget* parent);

    TFilterRow& rules() { return m_rules; }
    const TFilterRow& rules() const { return m_rules; }
    TFilterPanel* panel(int index) const { return m_panels[static_cast<size_t>(index)]; }

    // Every count "0", every icon greyed (the selection stays).
    void ResetCounts();
    // Shows a panel's count; its icon is greyed while the count is 0.
    void SetCount(int panel, int count);
    // Redraws the borders from the rules' selection.
    void ShowSelection();
    // The panels show their counts only; clicks change nothing.
    void SetCountsOnly(bool countsOnly) { m_countsOnly = countsOnly; }

Q_SIGNALS:
    // The selection changed by a click.
    void changed();

private:
    const TIconLists& m_icons;
    TIconListId m_list;
    std::vector<int> m_normal;
    std::vector<int> m_greyed;
    TFilterRow m_rules;
    std::vector<TFilterPanel*> m_panels;
    bool m_countsOnly = false;
};

// The page bar: a previous arrow, ten page buttons and a next arrow.
class TPageBar : public QWidget {
    Q_OBJECT
public:
    TPageBar(const TIconLists& icons, QWidget* parent, TPaging paging = {});

    // Shows the bar for n filtered cards and the current page.
    void SetPageButton(int cardCount, int currentPage);
    // The button of a page, or nullptr when no button shows it.
    QToolButton* ButtonOfPage(int page) const;
    QToolButton* button(int index) const { return m_buttons[static_cast<size_t>(index)]; }
    QLabel* imagePrevPage = nullptr;
    QLabel* imageNextPage = nullptr;
    const TPageBarState& state() const { return m_state; }

Q_SIGNALS:
    void pageChosen(int page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const TIconLists& m_icons;
    TPaging m_paging;
    std::vector<QToolButton*> m_buttons;
    QButtonGroup* m_group = nullptr;
    TPageBarState m_state;
    int m_current = 1;
};

// "문제를 가져오는 중입니다..." with a gauge that counts the built cards.
class TProgressPanel : public QFrame {
    Q_OBJECT
public:
    TProgressPanel(const QString& text, QWidget* parent);
    // Shows the panel for a build of count cards.
    void ShowProgressTitle(int count);
    // The i-th card (from 0) was built.
    void Step(int index);
    QProgressBar* progressBar1 = nullptr;
    QLabel* label = nullptr;

private:
    void PaintGauge();

    QElapsedTimer m_painted;  // since the gauge was last let paint
    bool m_paintQueued = false;
};

// Turns wheel deltas into notches of 120 units: touchpads with smooth
// scrolling send many small deltas, which add up to whole notches.
class TWheelNotches {
public:
    // The whole notches the delta completes (negative: towards the user).
    int Add(int delta);

private:
    int m_rest = 0;
};

// The scrolling area of a screen's cards: cards sit at fixed places inside;
// a wheel notch scrolls a fixed step (40 pixels unless set).
class TCardArea : public QScrollArea {
    Q_OBJECT
public:
    explicit TCardArea(QWidget* parent, int wheelStep = 40);
    QWidget* content() const { return widget(); }
    void SetContentHeight(int height);
    void ScrollToTop();
    // A quiet line at the top of an empty area saying why it is empty; an
    // empty text takes it away.
    void ShowEmptyText(const QString& text);
    QString emptyText() const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_wheelStep;
    TWheelNotches m_notches;
    QLabel* m_empty = nullptr;
};

// Builds a page of cards one per event-loop turn, so that the window keeps
// painting and the gauge moves. Starting a build abandons the one running; a
// loader destroyed with its screen calls nothing afterwards.
class TPacedLoader : public QObject {
    Q_OBJECT
public:
    explicit TPacedLoader(QObject* parent);
    void Start(int count, std::function<void(int index)> process, std::function<void()> end);
    void Stop();
    bool isRunning() const { return m_running; }

private:
    void Step(quint64 generation);

    quint64 m_generation = 0;
    int m_next = 0;
    int m_count = 0;
    bool m_running = false;
    std::function<void(int)> m_process;
    std::function<void()> m_end;
};

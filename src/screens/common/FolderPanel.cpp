/*
 * Shows a framed pop-up holding a category tree over its screen, hidden until Toggle places it
 * below a button of that screen. The panel filters the screen's events so that while it is open
 * its height follows the screen's height. Close hides it and returns the focus to the screen. What
 * a chosen folder does is left to the host passed to the tree.
 */
#include "screens/common/FolderPanel.h"

#include "screens/common/CardListWidgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int kPanelWidth = 340;
} // namespace

TFolderPanel::TFolderPanel(const QString& title, TScreenContext& context, const TCategoryTreeConfig& config,
                           ICategoryTreeHost& host, QWidget* screen)
    : QFrame(screen), m_screen(screen) {
    setObjectName(u"panelCategory"_s);
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout();
    auto* caption = new QLabel(title, this);
    caption->setObjectName(u"labelCategoryTitle"_s);
    QToolButton* close = NewCloseButton(u"btnCategoryClose"_s, u"닫기"_s, this);
    connect(close, &QToolButton::clicked, this, &TFolderPanel::Close);
    header->addWidget(caption, 1);
    header->addWidget(close);
    layout->addLayout(header);

    m_tree = new TCategoryTree(context.session, context.shell, context.icons, config, host, this);
    layout->addWidget(m_tree, 1);
    // Starts hidden; only Toggle places and shows it.
    hide();
    // Lets eventFilter see the screen's resizes.
    screen->installEventFilter(this);
}

// 180 pixels shorter than the screen, never under 200: a 700-pixel screen gives 520, a 300-pixel
// one gives 200.
int TFolderPanel::HeightFor(int screenHeight) const { return std::max(200, screenHeight - 180); }

void TFolderPanel::Toggle(const QWidget* button, const QWidget* leftOf) {
    if (isVisible()) {
        Close();
        return;
    }
    // Mapped into the screen's coordinates because the panel is a child of the screen.
    const QPoint below = button->mapTo(m_screen, QPoint(0, button->height() + 20));
    // Clamped at 0 so a leftOf near the screen's left edge does not push the panel off it.
    const int left = std::max(0, leftOf->mapTo(m_screen, QPoint(0, 0)).x() - 50);
    setGeometry(left, below.y(), kPanelWidth, HeightFor(m_screen->height()));
    show();
    // Raised so it draws over the screen's other children.
    raise();
}

void TFolderPanel::Close() {
    hide();
    m_screen->setFocus();
}

bool TFolderPanel::eventFilter(QObject* watched, QEvent* event) {
    // Only the height follows; the width stays kPanelWidth and the position stays where Toggle put
    // it.
    if (watched == m_screen && event->type() == QEvent::Resize && isVisible()) {
        resize(width(), HeightFor(m_screen->height()));
    }
    // The event is passed on, never consumed.
    return QFrame::eventFilter(watched, event);
}

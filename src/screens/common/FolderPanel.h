#pragma once

#include "screens/common/CategoryTree.h"
#include "screens/common/ScreenFrame.h"

#include <QFrame>

#include <functional>

// A folder tree that pops up over its screen ("panelCategory"): a titled
// panel with a close button, shown below a button of the screen and as tall
// as the screen allows, following the screen's height while it is open.
// The screen chooses what the tree lists through the tree's host.
// The host of a pop-up folder tree that only chooses a folder: a chosen
// folder is told to chosen, a cleared list to cleared; nothing else is done.
class TFolderChoiceHost : public ICategoryTreeHost {
public:
    TFolderChoiceHost(std::function<void(TCategoryInfo& folder)> chosen, std::function<void()> cleared)
        : m_chosen(std::move(chosen)), m_cleared(std::move(cleared)) {}
    bool IsBuildingPage() const override { return false; }
    void ClearContentList() override {
        if (m_cleared) {
            m_cleared();
        }
    }
    void ListFolderContent(TCategoryInfo& folder) override { m_chosen(folder); }
    void ListLocalContent() override {}
    void AddContentMenuItems(QMenu&, TCategoryInfo&) override {}
    QJsonArray DropKeys(const QMimeData*, const TCategoryInfo&) override { return {}; }
    void ContentMoved() override {}

private:
    std::function<void(TCategoryInfo&)> m_chosen;
    std::function<void()> m_cleared;
};

class TFolderPanel : public QFrame {
    Q_OBJECT
public:
    TFolderPanel(const QString& title, TScreenContext& context, const TCategoryTreeConfig& config,
                 ICategoryTreeHost& host, QWidget* screen);

    TCategoryTree* tree() const { return m_tree; }
    // Shows the panel 20 pixels below the button, with its left edge 50
    // pixels left of leftOf's, or hides it when it is open.
    void Toggle(const QWidget* button, const QWidget* leftOf);
    // Hides the panel and gives the focus back to the screen.
    void Close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int HeightFor(int screenHeight) const;

    QWidget* m_screen = nullptr;
    TCategoryTree* m_tree = nullptr;
};

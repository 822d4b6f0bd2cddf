#pragma once

// A card screen in a test: made, shown and opened against the stand-in
// server, with a driver that works it as its user does.

#include "ScreenDriver.h"
#include "ScreenFixture.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>
#include <vector>

template <typename Screen>
class TCardScreenFixture : public TScreenFixture {
protected:
    void MakeScreen() {
        screen = std::make_unique<Screen>(context, nullptr);
        screen->resize(1400, 900);
        screen->show();
        screen->LoadFrame();
        driver = std::make_unique<TScreenDriver>(screen.get());
    }

    // Clicks the folders from the top down to the one with the key, waiting
    // for each page to be built.
    TCategoryNode* Open(qint32 key) {
        TCategoryNode* node = driver->OpenPath(FolderPath(key));
        EXPECT_NE(node, nullptr) << "no folder " << key;
        return node;
    }
    // The keys the cards of the first card area show, by slot.
    std::vector<qint32> ShownKeys() const {
        std::vector<qint32> keys;
        for (TCardBase* card : driver->Cards()) {
            keys.push_back(card->findChild<QLabel*>(QStringLiteral("labelContentKey"))->text().toInt());
        }
        return keys;
    }
    // The cart's count, or "-" while its panel is hidden.
    QString CartCount() const {
        return driver->Visible(QStringLiteral("panelCart")) ? driver->Text(QStringLiteral("labelCart"))
                                                            : QStringLiteral("-");
    }

    std::unique_ptr<Screen> screen;
    std::unique_ptr<TScreenDriver> driver;
};

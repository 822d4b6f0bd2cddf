#pragma once

// The main window signed in, as the demo user, to a stand-in server of the
// test's own.

#include "DevServerHarness.h"
#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "Seed.h"
#include "app/FormLogin.h"
#include "app/FormNumiraManager.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

class TMainWindowFixture {
protected:
    // adjust may change the stand-in server's options (its sister services).
    explicit TMainWindowFixture(const std::function<void(devserver::DevServerOptions&)>& adjust = {})
        : harness(adjust) {}

    // Creates the window (with these screens, or the program's own), signs in
    // through the login dialog and shows it.
    void SignIn(TScreenRegistry screens = ProgramScreens()) {
        window = std::make_unique<TFormNumiraManager>(context, std::move(screens));
        WhenModal<TFormLogin>([](TFormLogin* dialog) {
            dialog->editUserPass->setText(QString::fromLatin1(devserver::kDemoPassword));
            dialog->btnLogin->click();
        });
        ASSERT_TRUE(window->FormCreate());
        window->show();
    }

    TDevServerHarness harness;
    TRecordingPrompter prompter;
    TUserInfo user;
    TAppContext context{harness.settings(), prompter, user};
    std::unique_ptr<TFormNumiraManager> window;
};

#pragma once

#include "app/CallWait.h"
#include "model/UserInfo.h"
#include "net/ApiClient.h"
#include "net/Session.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "store/FolderLayout.h"

// What the windows of the program share: the settings, the signed-in user,
// the folder layout, the API client and the prompter. Built once in main (or
// in a test) and handed down; nothing reaches for it globally. Its API
// client waits for its calls the program's way: the windows keep painting.
class TAppContext {
public:
    TAppContext(TSettings settings, IPrompter& prompter, TUserInfo& user = CurrentUser());
    TAppContext(const TAppContext&) = delete;
    TAppContext& operator=(const TAppContext&) = delete;

    const TSettings settings;
    TUserInfo& user;
    const TFolderLayout layout;
    IPrompter& prompter;
    TWindowCallWaiter callWaiter;
    TApiClient api;
    // The same objects, as the lower layers take them.
    TSession session{settings, user, layout, prompter, api};
};

#pragma once

#include "model/UserInfo.h"
#include "net/ApiClient.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "store/FolderLayout.h"

// What every window, dialog and transfer of the program works with: the
// settings, the signed-in user, the folder layout, the prompter and the API
// client. Handed down by reference from the program entry (or a test); the
// referenced objects outlive every user of the session.
struct TSession {
    const TSettings& settings;
    TUserInfo& user;
    const TFolderLayout& layout;
    IPrompter& prompter;
    TApiClient& api;
};

/*
 * Builds the context: layout reads the already-moved settings member, then the API client waits
 * via callWaiter.
 */
#include "app/AppContext.h"

TAppContext::TAppContext(TSettings settingsIn, IPrompter& prompterIn, TUserInfo& userIn)
    : settings(std::move(settingsIn)), user(userIn), layout(TFolderLayout::FromSettings(settings, user)),
      prompter(prompterIn), api(settings, layout, prompter) {
    api.SetWaiter(&callWaiter);
}

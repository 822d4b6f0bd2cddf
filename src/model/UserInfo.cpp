/*
 * One process-wide user record, created on the first call to CurrentUser.
 */
#include "model/UserInfo.h"

TUserInfo& CurrentUser() {
    static TUserInfo user;
    return user;
}

#pragma once

#include <QString>

// The signed-in user. Filled once at start-up from the login reply and read
// by everything that sends user keys or builds per-user folders.
struct TUserInfo {
    qint32 school_key = 0;
    QString user_id;
    QString user_name;
    qint32 user_key = 0;
    QString user_level;
    QString tool_type;
    qint32 app_version = 0;
    QString token;
};

// The process-wide record.
TUserInfo& CurrentUser();

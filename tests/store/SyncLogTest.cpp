/*
 * Checks that each sync-log entry becomes one line in a file named after the day of the pinned
 * clock, under the roaming data folder.
 */
#include "ArchiveKit.h"
#include "platform/Clock.h"
#include "store/FolderLayout.h"
#include "store/SyncLog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace archive_kit;

namespace {
// Pins the program's clock while it lives and unpins it when destroyed, so each block below logs
// at its own time.
struct FixedClock {
    explicit FixedClock(const QDateTime& when) { Clock::SetFixed(when); }
    ~FixedClock() { Clock::Reset(); }
};
} // namespace

TEST(SyncLog, OneLinePerEntryInTheFileOfTheDay) {
    QTemporaryDir temp;
    TUserInfo user;
    const TFolderLayout layout(temp.path() + "/roaming", temp.path() + "/programs", user);
    const QString root = temp.path() + "/roaming/quillfen/numira/log/sync_log/";
    {
        FixedClock clock(QDateTime(QDate(2026, 3, 9), QTime(7, 5, 3)));
        ASSERT_TRUE(AppendSyncLog(layout, "동기화 시작 exam_key=17"));
    }
    {
        FixedClock clock(QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59)));
        // Both CRLF and LF breaks in the message collapse to single spaces, keeping the entry on
        // one line.
        ASSERT_TRUE(AppendSyncLog(layout, "여러 줄\r\n메시지\n끝"));
    }
    {
        // One second past midnight, so this entry opens the next day's file.
        FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(0, 0, 1)));
        ASSERT_TRUE(AppendSyncLog(layout, "다음 날"));
    }
    EXPECT_EQ(ReadFile(root + "2026-03-09.log"),
              QByteArray("2026-03-09 : 070503 --- 동기화 시작 exam_key=17\n"
                         "2026-03-09 : 235959 --- 여러 줄 메시지 끝\n"));
    EXPECT_EQ(ReadFile(root + "2026-03-10.log"), QByteArray("2026-03-10 : 000001 --- 다음 날\n"));
}

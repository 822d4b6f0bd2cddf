#include "Seed.h"

#include "DemoConcepts.h"
#include "DemoContent.h"
#include "DemoExamParts.h"
#include "DemoLectureWork.h"
#include "DemoLinkExams.h"
#include "DemoReports.h"
#include "PasswordHash.h"
#include "store/Packages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <iterator>

namespace devserver {

namespace {

// The update packages of the manager and its tools: small ZIP files with a
// note inside, in "/websvr/application/common/<name>.zip".
void SeedUpdatePackages(const std::string& filesDir) {
    const QString folder = QString::fromStdString(filesDir) + QStringLiteral("/websvr/application/common");
    for (const char* name : {"manager", "ipm", "studybook", "ryxv"}) {
        const QString archive = QString::fromLatin1(name) + QStringLiteral(".zip");
        if (QFileInfo::exists(folder + QLatin1Char('/') + archive)) {
            continue;
        }
        // Packed in a work folder of its own, with the files at the
        // archive's root: the installer unpacks into the program's folder.
        const QString work = folder + QStringLiteral("/.") + QString::fromLatin1(name);
        QDir().mkpath(work);
        QFile file(work + QStringLiteral("/README.txt"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray("Numira stand-in update package: ") + name + " " + kDemoVersion + "\n");
            file.close();
            if (ZipFiles(work, archive, QString(), true, {QStringLiteral("README.txt")})) {
                QFile::rename(work + QLatin1Char('/') + archive, folder + QLatin1Char('/') + archive);
            }
        }
        QDir(work).removeRecursively();
    }
}

// The demo's other users: makers of lectures and staff who process content
// error reports (Seed.h).
struct DemoUser {
    int key;
    const char* id;
    const char* name;
};
// clang-format off
constexpr DemoUser kOtherUsers[] = {
    {kDemoMakerKeys[0], "doyun", "이도윤"},       {kDemoMakerKeys[1], "haeun", "정하은"},
    {kDemoMakerKeys[2], "jimin", "한지민"},       {kDemoMakerKeys[3], "sehoon", "오세훈"},
    {kDemoReportStaffKeys[0], "seojun", "윤서준"}, {kDemoReportStaffKeys[1], "yerin", "장예린"},
    {kDemoReportStaffKeys[2], "minho", "강민호"},
};
// clang-format on
static_assert(std::size(kOtherUsers) == std::size(kDemoMakerKeys) + std::size(kDemoReportStaffKeys));

// They log in with the demo password; one hash serves them all.
void AddOtherUsers(Database& db) {
    std::string hash;
    for (const DemoUser& u : kOtherUsers) {
        if (!db.Query("SELECT 1 FROM users WHERE user_key = ? OR user_id = ?",
                      {std::int64_t{u.key}, std::string(u.id)})
                 .empty()) {
            continue;
        }
        if (hash.empty()) {
            hash = HashPassword(kDemoPassword);
        }
        db.Exec("INSERT INTO users (user_key, user_id, user_name, password) VALUES (?, ?, ?, ?)",
                {std::int64_t{u.key}, std::string(u.id), std::string(u.name), hash});
    }
}

} // namespace

void SeedDemo(Database& db, const std::string& filesDir) {
    SeedUpdatePackages(filesDir);
    db.Transaction([&] {
        if (db.Query("SELECT 1 FROM users WHERE user_id = ?", {std::string(kDemoUserId)}).empty()) {
            db.Exec("INSERT INTO users (user_key, user_id, user_name, password) VALUES (?, ?, ?, ?)",
                    {std::int64_t{kDemoUserKey}, std::string(kDemoUserId), std::string(kDemoUserName),
                     HashPassword(kDemoPassword)});
        }
        AddOtherUsers(db);
        for (const char* name : {"manager", "ipm", "studybook", "ryxv"}) {
            db.Exec("INSERT OR IGNORE INTO versions (name, version) VALUES (?, ?)",
                    {std::string(name), std::string(kDemoVersion)});
        }
    });
    // Pictures and packages of the demo content are made on their first
    // request (DemoFiles.h), not here: seeding stays quick.
    SeedDemoContent(db);
    SeedDemoExamParts(db);
    SeedDemoLinkExams(db);
    SeedDemoLectureWork(db);
    SeedDemoConcepts(db);
    SeedDemoReports(db);
}

} // namespace devserver

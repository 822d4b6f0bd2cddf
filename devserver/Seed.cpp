#include "Seed.h"

#include "DemoContent.h"
#include "DemoExamParts.h"
#include "DemoLinkExams.h"
#include "PasswordHash.h"
#include "store/Packages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace

void SeedDemo(Database& db, const std::string& filesDir) {
    SeedUpdatePackages(filesDir);
    db.Transaction([&] {
        if (db.Query("SELECT 1 FROM users WHERE user_id = ?", {std::string(kDemoUserId)}).empty()) {
            db.Exec("INSERT INTO users (user_key, user_id, user_name, password) VALUES (?, ?, ?, ?)",
                    {std::int64_t{kDemoUserKey}, std::string(kDemoUserId), std::string(kDemoUserName),
                     HashPassword(kDemoPassword)});
        }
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
}

} // namespace devserver

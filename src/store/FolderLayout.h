#pragma once

#include "model/Records.h"
#include "model/UserInfo.h"
#include "platform/Settings.h"

#include <QString>

// The local folders of the program: the data root of a service (local content
// store, logs, payload files), its installation root (pictures, tools), the
// per-user folder and every path below them. Paths use "/" and never end with
// one.
class TFolderLayout {
public:
    // roamingFolder stands for the per-user application-data folder and
    // programFilesFolder for the folder programs are installed in; the service
    // roots are "quillfen/<service>" below them.
    TFolderLayout(QString roamingFolder, QString programFilesFolder, const TUserInfo& user);

    // The folders named by the settings, or the platform's known folders.
    static TFolderLayout FromSettings(const TSettings& settings, const TUserInfo& user);

    // "brenwick" and "pelcra" have roots of their own; every other code
    // gives the "numira" root.
    QString GetDataRoot(const QString& serviceCode = QStringLiteral("numira")) const;
    QString GetInstallRoot(const QString& serviceCode = QStringLiteral("numira")) const;

    // "<data root>/<school key>/<user key>"; when both keys are 0 the
    // signed-in user's pair is used.
    QString GetUserFolder(qint32 schoolKey = 0, qint32 userKey = 0) const;
    QString GetLectureUploadFolder(qint32 schoolKey = 0, qint32 userKey = 0) const;

    // The folder of an exam, concept or passage. A local marker that contains
    // "local" ("local_exam", ...) selects the folder of an item that exists
    // only on this computer: "<user folder>/<marker>/ek-<key>".
    QString GetLocalContentFolder(qint32 key, const QString& contentType, const QString& localMarker = {}) const;
    // Creates the bucketed folder and returns the package path in it; empty
    // when the folder cannot be created.
    QString GetLocalPackagePath(qint32 key, const QString& contentType, bool print) const;

    QString GetLocalLectureFolder(qint32 lectureKey) const;
    QString GetLectureBackgroundPath() const;
    QString GetLectureWorkFolder() const;
    QString GetViewerWorkFolder(const QString& lectureFileName) const;

    // Folders of the sister services' tools.
    QString GetVxUploadFolder() const;  // created when missing
    QString GetVxExamFolder(qint32 key) const;
    QString GetPelcraContentFolder(qint32 key, const QString& contentType) const;

    QString GetStudyBookFolder(const QString& name) const;  // created when missing
    QString GetChapterImagePath(const QString& chapterType) const;

    // The version files of the manager ("manager.ver") and of each tool
    // ("<name>.ver") in the installation root.
    QString GetManagerVersionPath() const;
    QString GetToolVersionPath(const QString& toolName) const;
    // The installer program, beside the services' installation folders.
    QString GetInstallerPath() const;

    QString GetReplyLogPath() const;
    QString GetSyncLogPath(const QString& date) const;

    const TUserInfo& user() const { return m_user; }

private:
    QString ServiceFolder(const QString& base, const QString& serviceCode) const;

    QString m_roamingFolder;
    QString m_programFilesFolder;
    const TUserInfo& m_user;
};

// One entry of the synchronisation list: the exam, its lecture file when it
// has one, and the link exam key.
struct TSyncItem {
    std::unique_ptr<TExamInfo> exam;
    std::unique_ptr<TLectureDownInfo> lecture;
    qint32 linkexam_key = 0;
    // The item's key in the school service (its lecture upload gives it; the
    // Pelcra service knows the exam by it too), and the passage key the
    // Pelcra registration returned; 0 before.
    qint32 school_key = 0;
    qint32 pelcra_examtext_key = 0;
};
TSyncItem ReadSyncItem(const TJsonRef& o, const TFolderLayout& layout);

/*
 * Computes the program's local paths: a service's data and installation roots, the signed-in
 * user's folder, and the content, lecture, log and version paths below them. A layout holds two
 * base folders and a reference to the user record, so that record must outlive it, and
 * GetUserFolder always reflects its current keys. Most getters only build strings;
 * GetLocalPackagePath, GetVxUploadFolder and GetStudyBookFolder also create folders. Names that
 * come from outside pass through SafePathComponent before they become path components.
 * ReadSyncItem turns one JSON entry into a TSyncItem whose lecture download lands in the user's
 * bucketed lecture folder.
 */
#include "store/FolderLayout.h"

#include "model/JsonRead.h"
#include "platform/KnownFolders.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"

using namespace Qt::StringLiterals;

// m_user binds to the caller's object and no copy is made.
TFolderLayout::TFolderLayout(QString roamingFolder, QString programFilesFolder, const TUserInfo& user)
    : m_roamingFolder(std::move(roamingFolder)), m_programFilesFolder(std::move(programFilesFolder)),
      m_user(user) {}

// An empty folder in the settings falls back to the platform's known folder for that role.
TFolderLayout TFolderLayout::FromSettings(const TSettings& settings, const TUserInfo& user) {
    return TFolderLayout(settings.dataFolder.isEmpty() ? GetKnownFolder(u"ROAMING"_s) : settings.dataFolder,
                         settings.installFolder.isEmpty() ? GetKnownFolder(u"PROGRAMFILES"_s)
                                                          : settings.installFolder,
                         user);
}

// Only the two listed codes get their own folder; any other code, empty or unknown, maps to the
// default service. A code from outside therefore cannot name an arbitrary folder.
QString TFolderLayout::ServiceFolder(const QString& base, const QString& serviceCode) const {
    QString service = u"numira"_s;
    if (serviceCode == "brenwick"_L1 || serviceCode == "pelcra"_L1) {
        service = serviceCode;
    }
    return base + u"/quillfen/"_s + service;
}

QString TFolderLayout::GetDataRoot(const QString& serviceCode) const {
    return ServiceFolder(m_roamingFolder, serviceCode);
}

QString TFolderLayout::GetInstallRoot(const QString& serviceCode) const {
    return ServiceFolder(m_programFilesFolder, serviceCode);
}

// The fallback applies only when both keys are 0: (0, 5) is used as given and gives "<data
// root>/0/5". The default service's data root is always used.
QString TFolderLayout::GetUserFolder(qint32 schoolKey, qint32 userKey) const {
    if (schoolKey == 0 && userKey == 0) {
        schoolKey = m_user.school_key;
        userKey = m_user.user_key;
    }
    return QStringLiteral("%1/%2/%3").arg(GetDataRoot()).arg(schoolKey).arg(userKey);
}

QString TFolderLayout::GetLectureUploadFolder(qint32 schoolKey, qint32 userKey) const {
    return GetUserFolder(schoolKey, userKey) + u"/lecture/upload"_s;
}

// The marker is matched with contains, so any marker holding "local" selects this branch.
// SafePathComponent keeps the marker a single folder. Key 7, "exam", "local_exam" gives "<user
// folder>/local_exam/ek-7", with no buckets. Both branches use the signed-in user's folder.
QString TFolderLayout::GetLocalContentFolder(qint32 key, const QString& contentType,
                                             const QString& localMarker) const {
    if (localMarker.contains("local"_L1)) {
        QString prefix;
        if (contentType == "exam"_L1) {
            prefix = u"ek"_s;
        } else if (contentType == "concept"_L1) {
            prefix = u"ck"_s;
        } else if (contentType == "examtext"_L1) {
            prefix = u"etk"_s;
        } else {
            return {};
        }
        // The three strings fill %1 to %3, and the trailing arg(key) fills %4.
        return QStringLiteral("%1/%2/%3-%4").arg(GetUserFolder(), SafePathComponent(localMarker), prefix).arg(key);
    }
    const QString folder = ContentFolderPath(key, contentType);
    return folder.isEmpty() ? QString() : GetUserFolder() + u'/' + folder;
}

// No marker is passed, so only the bucketed folder is used. That folder is created even if the
// package is never written.
QString TFolderLayout::GetLocalPackagePath(qint32 key, const QString& contentType, bool print) const {
    const QString folder = GetLocalContentFolder(key, contentType);
    if (folder.isEmpty() || !ForceFolder(folder)) {
        return {};
    }
    return folder + u'/' + (print ? GetPrintPackageFileName(key) : GetPackageFileName(key, contentType));
}

QString TFolderLayout::GetLocalLectureFolder(qint32 lectureKey) const {
    return GetUserFolder() + u'/' + LectureFolderPath(lectureKey);
}

QString TFolderLayout::GetLectureBackgroundPath() const { return GetUserFolder() + u"/lecture/bgimg.png"_s; }

QString TFolderLayout::GetLectureWorkFolder() const { return GetUserFolder() + u"/lecture/imsi"_s; }

// The file name is reduced to one component, so the folder stays directly under lecture/Temp.
QString TFolderLayout::GetViewerWorkFolder(const QString& lectureFileName) const {
    return GetUserFolder() + u"/lecture/Temp/"_s + SafePathComponent(lectureFileName);
}

// mkpath succeeds on an existing folder, so calling this again is harmless.
QString TFolderLayout::GetVxUploadFolder() const {
    const QString folder = GetDataRoot(u"brenwick"_s) + u"/lecture/1/120106/UPLOAD"_s;
    ForceFolder(folder);
    return folder;
}

// Keys are grouped by thousands: 1234567 gives ".../exam/1234", and keys 0 to 999 share
// ".../exam/0".
QString TFolderLayout::GetVxExamFolder(qint32 key) const {
    return QStringLiteral("%1/exam/%2").arg(GetDataRoot(u"brenwick"_s)).arg(key / 1000);
}

// This uses the same relative layout as the user's content folder, but under the other service's
// data root and not per user.
QString TFolderLayout::GetPelcraContentFolder(qint32 key, const QString& contentType) const {
    const QString folder = ContentFolderPath(key, contentType);
    return folder.isEmpty() ? QString() : GetDataRoot(u"pelcra"_s) + u'/' + folder;
}

QString TFolderLayout::GetStudyBookFolder(const QString& name) const {
    const QString folder = GetDataRoot() + u"/studybook/"_s + SafePathComponent(name);
    ForceFolder(folder);
    return folder;
}

// chapterType is sanitised, so it cannot leave the studybook picture folder.
QString TFolderLayout::GetChapterImagePath(const QString& chapterType) const {
    return GetInstallRoot() + u"/manager/image/studybook/"_s + SafePathComponent(chapterType) + u"_chapter.png"_s;
}

QString TFolderLayout::GetManagerVersionPath() const { return GetInstallRoot() + u"/manager.ver"_s; }

QString TFolderLayout::GetToolVersionPath(const QString& toolName) const {
    return GetInstallRoot() + u'/' + SafePathComponent(toolName) + u".ver"_s;
}

// The installer sits directly under the shared parent folder and is not routed through
// ServiceFolder.
QString TFolderLayout::GetInstallerPath() const { return m_programFilesFolder + u"/quillfen/NumiraInstaller"_s; }

QString TFolderLayout::GetReplyLogPath() const { return GetDataRoot() + u"/result.log"_s; }

// A date containing "/" is turned into one file name (for example "a/b" gives "a_b.log"), so it
// stays inside sync_log.
QString TFolderLayout::GetSyncLogPath(const QString& date) const {
    return GetDataRoot() + u"/log/sync_log/"_s + SafePathComponent(date) + u".log"_s;
}

// A lecture record is attached only when lecture_key is above 0; otherwise item.lecture stays
// null. school_key and pelcra_examtext_key stay 0 here.
TSyncItem ReadSyncItem(const TJsonRef& o, const TFolderLayout& layout) {
    TSyncItem item;
    item.exam = ReadExamInfo(o);
    const qint32 lectureKey = JsonInt(o, "lecture_key");
    if (lectureKey > 0) {
        auto lecture = std::make_unique<TLectureDownInfo>();
        lecture->lecture_key = lectureKey;
        lecture->content_type = JsonText(o, "content_type");
        // The content type comes from the reply: it must not lead the file
        // out of the lecture's folder.
        lecture->download_path =
            layout.GetLocalLectureFolder(lectureKey) + u'/' +
            GetLectureServerFileName(lectureKey, SafePathComponent(lecture->content_type), u"ryx"_s);
        item.lecture = std::move(lecture);
    }
    item.linkexam_key = JsonInt(o, "linkexam_key");
    return item;
}

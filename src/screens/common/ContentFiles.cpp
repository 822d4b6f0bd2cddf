/*
 * Finds the local folders of exams, passages ("examtext") and concepts through m_layout, and reads
 * each one's JSON description file into a TUploadDescription. The Add* methods collect the files
 * that exist for an upload into a caller's list, in a fixed order, and skip missing ones.
 * SetConceptName rewrites a local concept's description. TPassageKeyMap looks up the key recorded
 * for a local passage key.
 */
#include "screens/common/ContentFiles.h"

#include "store/FileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// Only "D" or "Y" counts as offered. Any other value, including an empty one, skips that type's
// pictures.
bool Offered(const QString& option) { return option == "D"_L1 || option == "Y"_L1; }

// A page's file name suffix: none for the first page.
QString PageSuffix(int page) { return page <= 1 ? QString() : QString::number(page); }

} // namespace

QString TooManyPagesText(qint32 conceptKey, qint64 claimed, const QString& path) {
    return u"%1 개념의 설명 파일이 쪽수를 %2쪽이라고 합니다. 한 개념은 %3쪽까지이므로 이 개념은 올리지 않았습니다:\n%4"_s
        .arg(conceptKey)
        .arg(claimed)
        .arg(kMaxConceptPages)
        .arg(path);
}

// An unknown type yields an empty option, which Offered rejects.
QString ExamTypeOption(const TExamInfo& exam, const QString& type) {
    if (type == "obj"_L1) {
        return exam.obj_option;
    }
    if (type == "sbj"_L1) {
        return exam.sbj_option;
    }
    return type == "des"_L1 ? exam.des_option : QString();
}

QString TContentFiles::ExamFolder(qint32 examKey, const QString& examLocal) const {
    return m_layout.GetLocalContentFolder(examKey, u"exam"_s, examLocal);
}

QString TContentFiles::PassageFolder(qint32 examtextKey, const QString& examtextLocal) const {
    return m_layout.GetLocalContentFolder(examtextKey, u"examtext"_s, examtextLocal);
}

// A local concept passes the "local_concept" marker and a server concept passes an empty one.
QString TContentFiles::ConceptFolder(qint32 conceptKey, bool local) const {
    return m_layout.GetLocalContentFolder(conceptKey, u"concept"_s, local ? u"local_concept"_s : QString());
}

QString TContentFiles::LocalRoot(const QString& localMarker) const {
    return m_layout.GetUserFolder() + u'/' + localMarker;
}

// A missing file gives a description holding only its path, with no flags set. A path that
// ResolvesInside rejects against its own directory is flagged unreadable and outside without being
// read. Any first line that is not a JSON object is flagged unreadable.
TUploadDescription TContentFiles::ReadDescription(const QString& path) {
    TUploadDescription description;
    description.path = path;
    const QFileInfo file(path);
    // A dangling symlink reports exists() as false, so it is still checked below instead of being
    // treated as absent.
    if (!file.exists() && !file.isSymLink()) {
        return description;
    }
    if (!ResolvesInside(path, file.path())) {
        description.unreadable = true;
        description.outside = true;
        return description;
    }
    // Only the first line is parsed, and ReadFirstLine sets tooLarge through the pointer.
    const QJsonDocument document = QJsonDocument::fromJson(ReadFirstLine(path, &description.tooLarge).toUtf8());
    if (document.isObject()) {
        description.object = document.object();
    } else {
        description.unreadable = true;
    }
    return description;
}

// The description lives at "<folder>/<key>.dat": key 12 gives ".../12.dat".
TUploadDescription TContentFiles::GetExamImageInfo(qint32 examKey, const QString& examLocal) const {
    return ReadDescription(u"%1/%2.dat"_s.arg(ExamFolder(examKey, examLocal)).arg(examKey));
}

TUploadDescription TContentFiles::GetExamTextImageInfo(qint32 examtextKey, const QString& examtextLocal) const {
    return ReadDescription(u"%1/%2.dat"_s.arg(PassageFolder(examtextKey, examtextLocal)).arg(examtextKey));
}

TUploadDescription TContentFiles::GetConceptImageInfo(qint32 conceptKey, bool local) const {
    return ReadDescription(u"%1/%2.dat"_s.arg(ConceptFolder(conceptKey, local)).arg(conceptKey));
}

// Directories and missing paths are skipped. The order of the calls sets the order of the list.
void TContentFiles::AddIfExists(const QString& path, QStringList& list) {
    if (QFileInfo(path).isFile()) {
        list << path;
    }
}

void TContentFiles::AddExamTextUploadFile(qint32 examtextKey, const QString& examtextLocal,
                                          QStringList& list) const {
    const QString folder = PassageFolder(examtextKey, examtextLocal);
    AddIfExists(u"%1/%2-text.zip"_s.arg(folder).arg(examtextKey), list);
    AddIfExists(u"%1/%2-print.zip"_s.arg(folder).arg(examtextKey), list);
    AddIfExists(u"%1/%2-zoom-text.png"_s.arg(folder).arg(examtextKey), list);
}

// The two zips come first, then each answer type's pictures in the order of kExamAnswerKinds.
void TContentFiles::AddExamUploadFile(const TExamInfo& exam, QStringList& list) const {
    const QString folder = ExamFolder(exam.exam_key, exam.exam_local);
    AddIfExists(u"%1/%2-exam.zip"_s.arg(folder).arg(exam.exam_key), list);
    AddIfExists(u"%1/%2-print.zip"_s.arg(folder).arg(exam.exam_key), list);
    for (const QString& type : kExamAnswerKinds) {
        AddExamTypeImageFile(exam, type, list, ExamTypeOption(exam, type));
    }
}

// For exam 12 and type "obj" this checks 12-examzoom-obj.png and 12-examcard-obj.png, then
// 12-web-obj-exam.png through 12-web-obj-objective.png. The two-argument arg fills %3 with the
// type and %4 with the page.
void TContentFiles::AddExamTypeImageFile(const TExamInfo& exam, const QString& type, QStringList& list,
                                         const QString& option) const {
    if (!Offered(option)) {
        return;
    }
    const QString folder = ExamFolder(exam.exam_key, exam.exam_local);
    AddIfExists(u"%1/%2-examzoom-%3.png"_s.arg(folder).arg(exam.exam_key).arg(type), list);
    AddIfExists(u"%1/%2-examcard-%3.png"_s.arg(folder).arg(exam.exam_key).arg(type), list);
    for (const char* page : {"exam", "answer", "explain", "objective"}) {
        AddIfExists(u"%1/%2-web-%3-%4.png"_s.arg(folder).arg(exam.exam_key).arg(type, QLatin1String(page)),
                    list);
    }
}

// A count above kMaxConceptPages returns false and leaves the list untouched.
bool TContentFiles::AddConceptUploadFile(qint32 conceptKey, bool local, int imageCount, QStringList& list) const {
    if (imageCount > kMaxConceptPages) {
        return false;
    }
    const QString folder = ConceptFolder(conceptKey, local);
    AddIfExists(u"%1/%2-concept.zip"_s.arg(folder).arg(conceptKey), list);
    // The pictures the folder holds, listed once: the pages are looked up
    // there, not one file check each.
    const QString prefix = QString::number(conceptKey) + u'-';
    // For key 12 the pattern is "12-*-concept*.png", which matches both the print and the zoom
    // pages.
    const QFileInfoList entries = QDir(folder).entryInfoList({prefix + u"*-concept*.png"_s}, QDir::Files);
    QSet<QString> pictures;
    for (const QFileInfo& entry : entries) {
        pictures.insert(entry.fileName());
    }
    // With imageCount 2 and key 12, this adds 12-print-concept.png, 12-zoom-concept.png,
    // 12-print-concept2.png and 12-zoom-concept2.png in that order. remove adds each name at most
    // once, and the loop stops early once no pictures remain.
    for (int page = 1; page <= imageCount && !pictures.isEmpty(); ++page) {
        for (const QString& kind : {u"print"_s, u"zoom"_s}) {
            const QString name = u"%1-%2-concept%3.png"_s.arg(conceptKey).arg(kind, PageSuffix(page));
            if (pictures.remove(name)) {
                list << folder + u'/' + name;
            }
        }
    }
    return true;
}

QString TContentFiles::ConceptZoomPicture(qint32 conceptKey, bool local) const {
    return u"%1/%2-zoom-concept.png"_s.arg(ConceptFolder(conceptKey, local)).arg(conceptKey);
}

// An unreadable description returns false, with the error text when asked for. A missing
// description returns true and writes nothing. Otherwise the object is written back as compact
// JSON on one line, which ReadDescription can read from the first line.
bool TContentFiles::SetConceptName(qint32 conceptKey, const QString& name, QString* error) const {
    TUploadDescription description = GetConceptImageInfo(conceptKey, true);
    if (description.unreadable) {
        if (error) {
            *error = description.tooLarge ? FileTooLargeText(description.path) : u"설명 파일을 읽을 수 없습니다."_s;
        }
        return false;
    }
    if (!description.found()) {
        return true;
    }
    description.object.insert(u"concept_name"_s, name);
    return WriteTextFile(description.path,
                         QString::fromUtf8(QJsonDocument(description.object).toJson(QJsonDocument::Compact)), error);
}

// Returns nullopt when the local key has no entry.
std::optional<qint32> TPassageKeyMap::Find(qint32 localKey) const {
    const auto found = m_keys.find(localKey);
    if (found == m_keys.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<qint32> TPassageKeyMap::LocalKeys() const {
    std::vector<qint32> keys;
    for (const auto& entry : m_keys) {
        keys.push_back(entry.first);
    }
    return keys;
}

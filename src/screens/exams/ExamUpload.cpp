/*
 * Finds an exam's and a passage's files in the local store and reads their one-line JSON
 * descriptions. It collects the files that exist into an upload list in a fixed order. It also
 * works out answer-type option changes and keeps local-to-server passage keys for one run. Folders
 * come from the store layout by key and store kind, and every file name is built from that folder
 * and the item's key. The upload list is only appended to, so a caller can gather a passage's and
 * an exam's files into one list.
 */
#include "screens/exams/ExamUpload.h"

#include "store/FileUtils.h"

#include <QFileInfo>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// Only base ("D") and offered ("Y") answer types have pictures to upload; "N" and an empty option
// do not.
bool Offered(const QString& option) {
    return option == "D"_L1 || option == "Y"_L1;
}

// The other types in the order they are searched when a type changes.
QStringList OthersOf(const QString& type) {
    if (type == "obj"_L1) {
        return {u"sbj"_s, u"des"_s};
    }
    if (type == "sbj"_L1) {
        return {u"obj"_s, u"des"_s};
    }
    return {u"obj"_s, u"sbj"_s};
}

// Any type other than obj or sbj lands on the des option.
QString& OptionOf(TExamTypeChange& change, const QString& type) {
    if (type == "obj"_L1) {
        return change.obj_option;
    }
    if (type == "sbj"_L1) {
        return change.sbj_option;
    }
    return change.des_option;
}

TExamTypeChange OptionsOf(const TExamInfo& exam) {
    return {exam.obj_option, exam.sbj_option, exam.des_option, QString()};
}

} // namespace

QString TExamUpload::ExamFolder(qint32 examKey, const QString& examLocal) const {
    return m_layout.GetLocalContentFolder(examKey, u"exam"_s, examLocal);
}

QString TExamUpload::PassageFolder(qint32 examtextKey, const QString& examtextLocal) const {
    return m_layout.GetLocalContentFolder(examtextKey, u"examtext"_s, examtextLocal);
}

// A missing file gives an empty object with unreadable false. Only the file's first line is
// parsed, so anything after it is ignored.
TUploadDescription TExamUpload::ReadDescription(const QString& path) {
    TUploadDescription description;
    description.path = path;
    if (!QFileInfo::exists(path)) {
        return description;
    }
    const QJsonDocument document = QJsonDocument::fromJson(ReadFirstLine(path).toUtf8());
    if (document.isObject()) {
        description.object = document.object();
    } else {
        description.unreadable = true;
    }
    return description;
}

// For key 57 the path is "<exam folder>/57.dat".
TUploadDescription TExamUpload::GetExamImageInfo(qint32 examKey, const QString& examLocal) const {
    return ReadDescription(u"%1/%2.dat"_s.arg(ExamFolder(examKey, examLocal)).arg(examKey));
}

TUploadDescription TExamUpload::GetExamTextImageInfo(qint32 examtextKey, const QString& examtextLocal) const {
    return ReadDescription(u"%1/%2.dat"_s.arg(PassageFolder(examtextKey, examtextLocal)).arg(examtextKey));
}

// isFile also skips a directory of that name, not only a missing path.
void TExamUpload::AddIfExists(const QString& path, QStringList& list) {
    if (QFileInfo(path).isFile()) {
        list << path;
    }
}

void TExamUpload::AddExamTextUploadFile(qint32 examtextKey, const QString& examtextLocal,
                                        QStringList& list) const {
    const QString folder = PassageFolder(examtextKey, examtextLocal);
    AddIfExists(u"%1/%2-text.zip"_s.arg(folder).arg(examtextKey), list);
    AddIfExists(u"%1/%2-print.zip"_s.arg(folder).arg(examtextKey), list);
    AddIfExists(u"%1/%2-zoom-text.png"_s.arg(folder).arg(examtextKey), list);
}

void TExamUpload::AddExamUploadFile(const TExamInfo& exam, QStringList& list) const {
    const QString folder = ExamFolder(exam.exam_key, exam.exam_local);
    AddIfExists(u"%1/%2-exam.zip"_s.arg(folder).arg(exam.exam_key), list);
    AddIfExists(u"%1/%2-print.zip"_s.arg(folder).arg(exam.exam_key), list);
    // Types go in kExamAnswerKinds order, obj, sbj, des, each checked against its own option from
    // the record.
    for (const QString& type : kExamAnswerKinds) {
        AddExamTypeImageFile(exam, type, list, ExamTypeOption(exam, type));
    }
}

void TExamUpload::AddExamTypeImageFile(const TExamInfo& exam, const QString& type, QStringList& list,
                                       const QString& option) const {
    if (!Offered(option)) {
        return;
    }
    const QString folder = ExamFolder(exam.exam_key, exam.exam_local);
    AddIfExists(u"%1/%2-examzoom-%3.png"_s.arg(folder).arg(exam.exam_key).arg(type), list);
    AddIfExists(u"%1/%2-examcard-%3.png"_s.arg(folder).arg(exam.exam_key).arg(type), list);
    // For key 57 and type sbj these are 57-web-sbj-exam.png through 57-web-sbj-objective.png.
    for (const char* page : {"exam", "answer", "explain", "objective"}) {
        AddIfExists(u"%1/%2-web-%3-%4.png"_s.arg(folder).arg(exam.exam_key).arg(type, QLatin1String(page)),
                    list);
    }
}

QString ExamTypeOption(const TExamInfo& exam, const QString& type) {
    if (type == "obj"_L1) {
        return exam.obj_option;
    }
    if (type == "sbj"_L1) {
        return exam.sbj_option;
    }
    // An unknown type gives an empty option, which Offered treats as not offered.
    return type == "des"_L1 ? exam.des_option : QString();
}

TExamTypeChange RemoveExamType(const TExamInfo& exam, const QString& type) {
    TExamTypeChange change = OptionsOf(exam);
    const bool wasBase = OptionOf(change, type) == "D"_L1;
    OptionOf(change, type) = u"N"_s;
    change.del_exam_type = type;
    // Example: obj "D", sbj "N", des "Y" with obj removed gives obj "N", sbj "N", des "D". When no
    // other type is "Y", no type is left as the base.
    if (wasBase) {
        for (const QString& other : OthersOf(type)) {
            if (OptionOf(change, other) == "Y"_L1) {
                OptionOf(change, other) = u"D"_s;
                break;
            }
        }
    }
    return change;
}

TExamTypeChange MakeBaseExamType(const TExamInfo& exam, const QString& type) {
    TExamTypeChange change = OptionsOf(exam);
    // The type becomes "D" whatever it was before, and del_exam_type stays empty. Only the first
    // other "D" found in search order is demoted.
    OptionOf(change, type) = u"D"_s;
    for (const QString& other : OthersOf(type)) {
        if (OptionOf(change, other) == "D"_L1) {
            OptionOf(change, other) = u"Y"_s;
            break;
        }
    }
    return change;
}

TExamTypeMenuState ExamTypeMenuState(int imageIndex, bool localExam) {
    if (imageIndex < 0 || imageIndex > 8) {
        return {};
    }
    const int r = imageIndex % 3;
    // r is the icon's option: 0 "D", 1 "Y", 2 "N". Add is on only for an "N" icon and base only
    // for a "Y" one. Remove and base are always off for a local exam, and an index outside 0 to 8
    // enables nothing.
    return {r == 2, r != 2 && !localExam, r == 1 && !localExam};
}

QString ExamTypeOfIndex(int imageIndex) {
    // Example: index 7 gives 7 / 3 = 2, "des"; outside 0 to 8 the result is empty.
    return imageIndex >= 0 && imageIndex <= 8 ? kExamAnswerKinds[imageIndex / 3] : QString();
}

// std::nullopt means no server passage has been stored for this local passage in the run yet.
std::optional<qint32> TPassageKeyMap::Find(qint32 localKey) const {
    const auto found = m_keys.find(localKey);
    if (found == m_keys.end()) {
        return std::nullopt;
    }
    return found->second;
}

// std::map iterates by ascending key, so the keys come out sorted.
std::vector<qint32> TPassageKeyMap::LocalKeys() const {
    std::vector<qint32> keys;
    for (const auto& entry : m_keys) {
        keys.push_back(entry.first);
    }
    return keys;
}

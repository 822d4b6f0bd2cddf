#pragma once

// What goes to the server after the exam editor saved an exam: the
// descriptions the editor wrote into the local store, the files to upload
// and their order, the option changes of the answer-type menu and the
// passages already created in one run of "해당 폴더로 신규문제 생성".

#include "model/Records.h"
#include "store/FolderLayout.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

// A description file ("<key>.dat", one line of JSON) as read from the store.
struct TUploadDescription {
    // The file's object; empty when the file is missing or unreadable.
    QJsonObject object;
    // The file is there but its first line is not a JSON object: the item
    // cannot be uploaded and the user is told which file it is.
    bool unreadable = false;
    QString path;
};

// The answer kinds in their fixed order.
inline const QStringList kExamAnswerKinds = {QStringLiteral("obj"), QStringLiteral("sbj"), QStringLiteral("des")};

class TExamUpload {
public:
    explicit TExamUpload(const TFolderLayout& layout) : m_layout(layout) {}

    // The folder of an exam or a passage by its key and store kind ("exam",
    // "local_exam"; "examtext", "local_examtext").
    QString ExamFolder(qint32 examKey, const QString& examLocal) const;
    QString PassageFolder(qint32 examtextKey, const QString& examtextLocal) const;

    // The exam's and the passage's descriptions.
    TUploadDescription GetExamImageInfo(qint32 examKey, const QString& examLocal) const;
    TUploadDescription GetExamTextImageInfo(qint32 examtextKey, const QString& examtextLocal) const;

    // Appends the passage's files that exist: text package, print package,
    // zoomed picture.
    void AddExamTextUploadFile(qint32 examtextKey, const QString& examtextLocal, QStringList& list) const;
    // Appends the exam's files that exist: exam package, print package, then
    // the pictures of obj, sbj and des (each only when its option is "D" or
    // "Y").
    void AddExamUploadFile(const TExamInfo& exam, QStringList& list) const;
    // Appends one answer type's pictures that exist when the option is "D"
    // or "Y": zoom, card, then the web pictures exam, answer, explain,
    // objective.
    void AddExamTypeImageFile(const TExamInfo& exam, const QString& type, QStringList& list,
                              const QString& option) const;

private:
    static TUploadDescription ReadDescription(const QString& path);
    static void AddIfExists(const QString& path, QStringList& list);

    const TFolderLayout& m_layout;
};

// The three answer options of an exam as sent to editExamType.json.
struct TExamTypeChange {
    QString obj_option;
    QString sbj_option;
    QString des_option;
    // The type removed ("obj", "sbj", "des"), or empty.
    QString del_exam_type;

    bool operator==(const TExamTypeChange&) const = default;
};

// The option of a type ("obj", "sbj", "des") in the record.
QString ExamTypeOption(const TExamInfo& exam, const QString& type);

// Removes a type: it becomes "N"; when it was the base type, the first other
// type marked "Y" becomes the base (for obj: sbj then des; for sbj: obj then
// des; for des: obj then sbj).
TExamTypeChange RemoveExamType(const TExamInfo& exam, const QString& type);
// Makes a type the base: it becomes "D" and the former base (searched in the
// same order) becomes "Y".
TExamTypeChange MakeBaseExamType(const TExamInfo& exam, const QString& type);

// Which items of the answer-type menu are enabled for an icon's picture
// index (0, 3, 6 for obj, sbj, des plus 0 "D", 1 "Y", 2 "N"). The removal
// and the base change are sent by key to the server, which does not know a
// local exam's key: a local exam's card shows them disabled.
struct TExamTypeMenuState {
    bool add = false;
    bool remove = false;
    bool base = false;

    bool operator==(const TExamTypeMenuState&) const = default;
};
TExamTypeMenuState ExamTypeMenuState(int imageIndex, bool localExam);
// The type an icon's picture index stands for ("obj", "sbj", "des").
QString ExamTypeOfIndex(int imageIndex);

// The server passages made from local passages in one run: several local
// exams that share a local passage get one server passage.
class TPassageKeyMap {
public:
    std::optional<qint32> Find(qint32 localKey) const;
    void Store(qint32 localKey, qint32 serverKey) { m_keys.emplace(localKey, serverKey); }
    // The local passages the server has now, in key order.
    std::vector<qint32> LocalKeys() const;

private:
    std::map<qint32, qint32> m_keys;
};

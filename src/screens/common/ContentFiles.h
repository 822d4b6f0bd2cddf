#pragma once

// The files of the items the editors write into the local content store:
// the one-line descriptions and the files that go to the server with them,
// in the order they are sent, for exams, passages and concepts, in the store
// folder of a server item or of an item that exists only on this computer.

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
    // The file is a link that leads out of its item's folder: it is not read
    // (and unreadable is set too).
    bool outside = false;
    // Unreadable because its first line is longer than a description can
    // be (kMaxFirstLineBytes): it is not read at all.
    bool tooLarge = false;
    QString path;

    bool found() const { return !object.isEmpty(); }
};

// The most pages a concept has. The editor writes a few dozen at most; a
// description that claims more is damaged or not the editor's.
inline constexpr int kMaxConceptPages = 500;

// The text refusing a concept whose description claims more pages than that.
QString TooManyPagesText(qint32 conceptKey, qint64 claimed, const QString& path);

// The answer kinds in their fixed order.
inline const QStringList kExamAnswerKinds = {QStringLiteral("obj"), QStringLiteral("sbj"), QStringLiteral("des")};

// The option of a type ("obj", "sbj", "des") in the record.
QString ExamTypeOption(const TExamInfo& exam, const QString& type);

class TContentFiles {
public:
    explicit TContentFiles(const TFolderLayout& layout) : m_layout(layout) {}

    // The folder of an item by its key and store kind ("exam", "local_exam";
    // "examtext", "local_examtext"; "concept", "local_concept").
    QString ExamFolder(qint32 examKey, const QString& examLocal) const;
    QString PassageFolder(qint32 examtextKey, const QString& examtextLocal) const;
    QString ConceptFolder(qint32 conceptKey, bool local) const;
    // The store's folder of the items of a kind that exist only here
    // ("local_exam", "local_concept").
    QString LocalRoot(const QString& localMarker) const;

    // The items' descriptions.
    TUploadDescription GetExamImageInfo(qint32 examKey, const QString& examLocal) const;
    TUploadDescription GetExamTextImageInfo(qint32 examtextKey, const QString& examtextLocal) const;
    TUploadDescription GetConceptImageInfo(qint32 conceptKey, bool local) const;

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
    // Appends the concept's files that exist: the package, then for every
    // page 1 … imageCount its print and its zoom picture (no suffix for page
    // 1, the page number for the others). The count comes from the
    // concept's description: the pages looked for are those the folder
    // holds (listed once), and a count above kMaxConceptPages is not
    // believed: false, and nothing is appended.
    [[nodiscard]] bool AddConceptUploadFile(qint32 conceptKey, bool local, int imageCount, QStringList& list) const;

    // The first page's picture of a concept in the store.
    QString ConceptZoomPicture(qint32 conceptKey, bool local) const;

    // Writes the name into a local concept's description ("concept_name",
    // the file rewritten as one line). Nothing happens, and true comes back,
    // when the concept has no description; false with the reason when the
    // file could not be read or written.
    bool SetConceptName(qint32 conceptKey, const QString& name, QString* error = nullptr) const;

private:
    static TUploadDescription ReadDescription(const QString& path);
    static void AddIfExists(const QString& path, QStringList& list);

    const TFolderLayout& m_layout;
};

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

/*
 * Reads and uploads the content stored on this computer: exams, their passages and concepts. The
 * scans list one-line JSON descriptions (.dat) below a local root. They skip any that are not
 * objects, lead out of their folder or are too large, and warn about all of them at once. Each
 * upload reads a description through m_files and stops if any file to send leads out of its
 * folder. It then sends the description and files through m_uploader, shows a refusal, and after a
 * creation deletes the local copy. CreateExams shares one TPassageKeyMap across a run, so a local
 * passage is created once, and it is deleted at the end only when no local exam still names it.
 */
#include "screens/common/LocalContent.h"

#include "model/JsonRead.h"
#include "net/Envelope.h"
#include "net/dialogs/TransferDialogs.h"
#include "store/FileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

// Each API path is a base prefix followed by the endpoint name, both read as Latin-1;
// ExamApi("createExam.json") gives the exam prefix with "createExam.json" appended.
QString ExamApi(const char* name) { return QString::fromLatin1(kExamApi) + QString::fromLatin1(name); }
QString ExamTextApi(const char* name) { return QString::fromLatin1(kExamTextApi) + QString::fromLatin1(name); }
QString ConceptApi(const char* name) { return QString::fromLatin1(kConceptApi) + QString::fromLatin1(name); }

namespace {

// Only this exact marker counts as local; any other exam_local value is treated as a server exam
// and is skipped by CreateExams.
bool IsLocalExam(const TExamInfo& exam) { return exam.exam_local == "local_exam"_L1; }

// The answer options and the stage the editor wrote into a description go
// into the record (only those the description holds).
void TakeOptions(const QJsonObject& description, TExamInfo& exam) {
    // A table of description members and the record fields they fill, so that one loop copies them
    // all.
    const std::pair<const char*, QString*> members[] = {{"obj_option", &exam.obj_option},
                                                        {"sbj_option", &exam.sbj_option},
                                                        {"des_option", &exam.des_option},
                                                        {"stage_id", &exam.stage_id}};
    // A member that is missing or is not a string (a number, say) leaves its field as it was, so
    // the record keeps its earlier value.
    for (const auto& [name, field] : members) {
        const QJsonValue value = description.value(QLatin1String(name));
        if (value.isString()) {
            *field = value.toString();
        }
    }
}

// A description below the local store that is a link leading out of its
// folder is not read.
bool ReadableInPlace(const QString& path) { return ResolvesInside(path, QFileInfo(path).path()); }

// Accepts a key written as text or as a number: "42" and 42 both give 42, while a missing member
// or text that is not a number gives 0. Callers treat 0 or less as no key.
qint32 JsonKey(const QJsonObject& object, const char* name) {
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? value.toString().toInt() : value.toInt();
}

} // namespace

// An empty uploader is replaced by the default one, so m_uploader can always be called after
// construction; the default sends through this object's session.
TLocalContent::TLocalContent(TSession& session, TUploader uploader)
    : m_session(session), m_uploader(std::move(uploader)), m_files(session.layout) {
    if (!m_uploader) {
        m_uploader = [this](TFileType kind, const QJsonObject& description, const QStringList& files,
                            TPostResult& result, const QString& uploadPath) {
            UploadFiles(m_session, kind, description, files, result, uploadPath);
        };
    }
}

// ---- reading the local store -----------------------------------------------------------

std::vector<TLocalContent::TLocalItem> TLocalContent::ScanLocal(const QString& localMarker,
                                                                const QString& unreadableText) const {
    std::vector<TLocalItem> items;
    QStringList unreadable;
    QStringList tooLarge;
    // Each .dat file below the marker's local root is one candidate, visited in the order
    // FindFilesNatural returns.
    for (const QString& path : FindFilesNatural(m_files.LocalRoot(localMarker), u"*.dat"_s)) {
        bool large = false;
        // A path that does not resolve inside its own folder is not read; large stays false, so it
        // is reported as unreadable.
        std::optional<TJsonDoc> doc =
            ReadableInPlace(path) ? TJsonDoc::Parse(ReadFirstLine(path, &large).toUtf8()) : std::nullopt;
        if (!doc || !doc->root().isObject()) {
            // A description that is not a JSON object is skipped; the other
            // local items still list.
            (large ? tooLarge : unreadable) << path;
            continue;
        }
        items.push_back({path, std::move(*doc)});
    }
    // Reporting after the loop gives the user at most two warnings for the whole scan instead of
    // one per file.
    ReportSkipped(unreadableText, unreadable, tooLarge);
    return items;
}

std::vector<TLocalContent::TLocalFolderItem> TLocalContent::ScanLocalFolders(const QString& localMarker,
                                                                              const QString& prefix,
                                                                              const QString& unreadableText) const {
    const QString root = m_files.LocalRoot(localMarker);
    // Only the directories whose names start with prefix are scanned, sorted with CompareNatural
    // rather than by entryList's own order.
    QStringList folders = QDir(root).entryList({prefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return CompareNatural(a, b) < 0; });
    std::vector<TLocalFolderItem> items;
    QStringList unreadable;
    QStringList tooLarge;
    for (const QString& folder : folders) {
        bool numeric = false;
        // The key is the name after the prefix: with prefix "f", folder "f12" gives 12 and the
        // description root/f12/12.dat.
        const qint32 key = folder.mid(prefix.size()).toInt(&numeric);
        const QString description = u"%1/%2/%3.dat"_s.arg(root, folder).arg(key);
        bool large = false;
        // A name that is not a number, a key of 0 or less, or a description leading out of its
        // folder is not read; the folder is then reported as unreadable under its own path.
        std::optional<TJsonDoc> doc = numeric && key > 0 && ResolvesInside(description, root + u'/' + folder)
                                          ? TJsonDoc::Parse(ReadFirstLine(description, &large).toUtf8())
                                          : std::nullopt;
        // Checked before the parse result, so an oversized description is reported as too large,
        // not as unreadable.
        if (large) {
            tooLarge << description;
            continue;
        }
        if (!doc || !doc->root().isObject()) {
            unreadable << u"%1/%2"_s.arg(root, folder);
            continue;
        }
        items.push_back({key, std::move(*doc)});
    }
    ReportSkipped(unreadableText, unreadable, tooLarge);
    return items;
}

void TLocalContent::ReportSkipped(const QString& unreadableText, const QStringList& unreadable,
                                  const QStringList& tooLarge) const {
    if (!unreadable.isEmpty()) {
        prompter().Warn(unreadableText + u":\n"_s + unreadable.join(u'\n'));
    }
    if (!tooLarge.isEmpty()) {
        // The limit is shown in whole KB: kMaxFirstLineBytes divided by 1024, with integer
        // division.
        prompter().Warn(u"설명 파일이 너무 커서 읽지 않았습니다 (%1 KB까지 읽습니다):\n"_s.arg(kMaxFirstLineBytes / 1024) +
                        tooLarge.join(u'\n'));
    }
}

// Returns true after a warning when the description cannot be used, and callers stop on true. The
// reasons are tested in order: a link outside the folder, then too large, then any other failure
// to read.
bool TLocalContent::ReportUnreadable(const TUploadDescription& description, qint32 key,
                                     const QString& kindText) const {
    if (!description.unreadable) {
        return false;
    }
    if (description.outside) {
        prompter().Warn(u"설명 파일이 저장소의 폴더 밖을 가리키는 링크여서 %1 %2을 올리지 않았습니다:\n%3"_s.arg(key).arg(
            kindText, description.path));
        return true;
    }
    if (description.tooLarge) {
        prompter().Warn(u"설명 파일이 너무 커서 %1 %2을 올리지 않았습니다 (%3 KB까지 읽습니다):\n%4"_s.arg(key)
                            .arg(kindText)
                            .arg(kMaxFirstLineBytes / 1024)
                            .arg(description.path));
        return true;
    }
    prompter().Warn(u"설명 파일을 읽을 수 없어 %1 %2을 올리지 않았습니다:\n%3"_s.arg(key).arg(kindText, description.path));
    return true;
}

// One file outside its folder refuses the whole upload, so nothing is sent partly; the warning
// names the first such file.
bool TLocalContent::RefuseOutside(const QStringList& files, const QString& folder) const {
    for (const QString& file : files) {
        if (!ResolvesInside(file, folder)) {
            prompter().Warn(u"올릴 파일이 저장소의 폴더 밖을 가리키는 링크여서 아무것도 올리지 않았습니다:\n%1"_s.arg(file));
            return true;
        }
    }
    return false;
}

// The uploader fills result, and its ret is what this returns; ShowRefusal gets the given text for
// a refusal that carries no message.
bool TLocalContent::Upload(TFileType kind, const QJsonObject& description, const QStringList& files,
                           const QString& folder, const QString& path, const QString& refusedText) {
    if (RefuseOutside(files, folder)) {
        return false;
    }
    TPostResult result;
    m_uploader(kind, description, files, result, path);
    ShowRefusal(prompter(), result, refusedText);
    return result.ret;
}

void TLocalContent::DeleteSent(const QString& descriptionPath, QStringList files) const {
    // The description is deleted along with the sent files, and the description's folder is passed
    // on for emptying.
    files << descriptionPath;
    DeleteFilesThenEmptyFolder(files, QFileInfo(descriptionPath).path());
}

// ---- exams ---------------------------------------------------------------------------

void TLocalContent::TakeSavedLocalExam(TExamInfo& exam) const {
    // Only the options and stage present as strings in the saved description overwrite the record.
    TakeOptions(m_files.GetExamImageInfo(exam.exam_key, exam.exam_local).object, exam);
}

std::optional<qint32> TLocalContent::UploadPassage(const QJsonObject& description, const QStringList& files,
                                                   const QString& folder, const QString& path) {
    if (RefuseOutside(files, folder)) {
        return std::nullopt;
    }
    TPostResult result;
    m_uploader(TFileType::alExamText, description, files, result, path);
    // A reply that was accepted but gave no key above 0 counts as a failure. This is told apart
    // from a refusal, so the user learns which of the two happened.
    const qint32 key = result.ret ? JsonInt(result.value(), "examTextKey") : 0;
    if (key <= 0) {
        if (result.ret) {
            prompter().Fail(u"지문을 올렸지만 서버가 지문번호를 알려주지 않았습니다."_s);
        } else {
            ShowRefusal(prompter(), result, u"지문 파일을 올리지 못했습니다."_s);
        }
        return std::nullopt;
    }
    return key;
}

bool TLocalContent::UploadEditedExam(TExamInfo& exam) {
    TUploadDescription description = m_files.GetExamImageInfo(exam.exam_key, exam.exam_local);
    if (ReportUnreadable(description, exam.exam_key, u"문항"_s)) {
        return false;
    }
    // A reference into the description, so the passage link set below goes into what is uploaded
    // and written back.
    QJsonObject& info = description.object;
    const qint32 passageKey = JsonKey(info, "examtext_key");
    bool passageCreated = false;
    // A key above 0 means the exam names a passage, which is sent before the exam so that the exam
    // can name its server key.
    if (passageKey > 0) {
        const QString passageLocal = info.value("examtext_local"_L1).toString();
        TUploadDescription passage = m_files.GetExamTextImageInfo(passageKey, passageLocal);
        if (ReportUnreadable(passage, exam.exam_key, u"문항"_s)) {
            return false;
        }
        QStringList files;
        // With no passage files there is nothing to send, and the exam keeps its current passage
        // link.
        m_files.AddExamTextUploadFile(passageKey, passageLocal, files);
        if (!files.isEmpty()) {
            // A marker containing "local" means the passage exists only here: it is created, with
            // the exam's folder and key, instead of edited.
            const bool local = passageLocal.contains("local"_L1);
            if (local) {
                passage.object.insert(u"cl_key"_s, exam.cl_key);
                passage.object.insert(u"exam_key"_s, exam.exam_key);
            }
            const std::optional<qint32> serverKey =
                UploadPassage(passage.object, files, m_files.PassageFolder(passageKey, passageLocal),
                              ExamTextApi(local ? "createExamText.json" : "editExamText.json"));
            // Record and description both switch to the server passage under the "examtext"
            // marker.
            if (serverKey) {
                exam.examtext_key = *serverKey;
                exam.examtext_local = u"examtext"_s;
                info.insert(u"examtext_key"_s, *serverKey);
                info.insert(u"examtext_local"_s, u"examtext"_s);
                // Only a newly created passage needs the description rewritten below.
                passageCreated = local;
            } else if (local) {
                // The server does not know the local passage: the exam is not
                // linked to a key that names nothing.
                return false;
            }
        }
    }
    // The description's options must reach the record before AddExamUploadFile lists the files
    // from it.
    TakeOptions(info, exam);
    QStringList files;
    m_files.AddExamUploadFile(exam, files);
    // If this fails after a passage was created, the server keeps that passage while the local
    // description still names the local one.
    if (files.isEmpty() || !Upload(TFileType::alExam, info, files, m_files.ExamFolder(exam.exam_key, exam.exam_local),
                                   ExamApi("editExamFile.json"), u"문제 파일을 올리지 못했습니다."_s)) {
        return false;
    }
    if (passageCreated) {
        // The exam's own description names the server's passage from now on,
        // so that the next save does not create the passage a second time.
        QString error;
        // Written compact, so the description stays on the single first line that the readers
        // take.
        if (!WriteTextFile(description.path, QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)),
                           &error)) {
            // Only a warning: the exam itself was already accepted, so the save still returns
            // true.
            prompter().Warn(u"%1 문항의 설명 파일에 새 지문 번호를 적지 못했습니다: %2"_s.arg(exam.exam_key).arg(error));
        }
    }
    return true;
}

bool TLocalContent::UploadExamWithSavedTypes(TExamInfo& exam) {
    const TUploadDescription description = m_files.GetExamImageInfo(exam.exam_key, exam.exam_local);
    if (ReportUnreadable(description, exam.exam_key, u"문항"_s)) {
        return false;
    }
    // The list follows the options the editor saved, so that the pictures of
    // the type just added go too; the record takes them once the server has
    // accepted them.
    TExamInfo saved = exam;
    // Only the copy takes the saved options before the upload, so the record is unchanged if the
    // upload fails.
    TakeOptions(description.object, saved);
    QStringList files;
    m_files.AddExamUploadFile(saved, files);
    if (files.isEmpty() ||
        !Upload(TFileType::alExam, description.object, files, m_files.ExamFolder(exam.exam_key, exam.exam_local),
                ExamApi("editExamFile.json"), u"문제 파일을 올리지 못했습니다."_s)) {
        return false;
    }
    // Uploaded successfully: now the record takes the options too.
    TakeOptions(description.object, exam);
    return true;
}

void TLocalContent::CreateExams(const TOwnedList<TExamInfo>& exams, qint32 targetKey) {
    TPassageKeyMap passages;
    for (const auto& exam : exams) {
        // Server exams in the list are passed over; only local ones are created under targetKey.
        if (IsLocalExam(*exam)) {
            CreateExam(*exam, targetKey, passages);
        }
    }
    // A local passage that the server has now and that no local exam uses
    // any more goes; one still used stays for those exams.
    for (const qint32 passage : passages.LocalKeys()) {
        // An exam that failed this run keeps its local description naming the passage, so the
        // passage stays and a later run finds it.
        if (!LocalPassageInUse(passage)) {
            QStringList files;
            // Files are listed as for an upload, so the deletion removes exactly what would have
            // been sent, plus the description.
            m_files.AddExamTextUploadFile(passage, u"local_examtext"_s, files);
            DeleteSent(m_files.GetExamTextImageInfo(passage, u"local_examtext"_s).path, files);
        }
    }
}

bool TLocalContent::CreateExam(TExamInfo& exam, qint32 targetKey, TPassageKeyMap& passages) {
    TUploadDescription description = m_files.GetExamImageInfo(exam.exam_key, exam.exam_local);
    if (ReportUnreadable(description, exam.exam_key, u"문항"_s)) {
        return false;
    }
    QJsonObject& info = description.object;
    const qint32 localPassage = exam.examtext_key;
    // Both tests are needed: a key above 0 and the description's "local_examtext" marker; an exam
    // with a server passage keeps its link as it is.
    const bool hasLocalPassage =
        localPassage > 0 && info.value("examtext_local"_L1).toString() == "local_examtext"_L1;
    if (hasLocalPassage) {
        std::optional<qint32> serverKey = passages.Find(localPassage);
        if (!serverKey) {
            // The first exam of the run that uses this passage creates it; the
            // others of the run link to the same server passage.
            TUploadDescription passage = m_files.GetExamTextImageInfo(localPassage, u"local_examtext"_s);
            if (ReportUnreadable(passage, exam.exam_key, u"문항"_s)) {
                return false;
            }
            QStringList files;
            m_files.AddExamTextUploadFile(localPassage, u"local_examtext"_s, files);
            // An exam whose local passage has no files is not created, so it never links to a
            // passage the server lacks.
            if (files.isEmpty()) {
                prompter().Warn(u"%1 지문의 파일이 없어 %2 문항을 올리지 않았습니다."_s.arg(localPassage).arg(exam.exam_key));
                return false;
            }
            // The new passage goes into the same target folder as the exam.
            passage.object.insert(u"cl_key"_s, targetKey);
            serverKey = UploadPassage(passage.object, files, m_files.PassageFolder(localPassage, u"local_examtext"_s),
                                      ExamTextApi("createExamText.json"));
            if (!serverKey) {
                return false;
            }
            // Stored so that later exams of this run that use the same local passage link to this
            // server key.
            passages.Store(localPassage, *serverKey);
        }
        exam.examtext_key = *serverKey;
        exam.examtext_local = u"examtext"_s;
        info.insert(u"examtext_key"_s, *serverKey);
        info.insert(u"examtext_local"_s, u"examtext"_s);
    }
    QStringList files;
    m_files.AddExamUploadFile(exam, files);
    if (files.isEmpty()) {
        prompter().Warn(u"%1 문항은 올릴 파일이 없습니다."_s.arg(exam.exam_key));
        return false;
    }
    // The exam is created in the target folder and marked as made by the signed-in user.
    info.insert(u"cl_key"_s, targetKey);
    info.insert(u"make_user_key"_s, m_session.user.user_key);
    if (!Upload(TFileType::alExam, info, files, m_files.ExamFolder(exam.exam_key, exam.exam_local),
                ExamApi("createExam.json"), u"문제 파일을 올리지 못했습니다."_s)) {
        return false;
    }
    // The server holds the exam now: its local copy goes. Its local passage
    // goes at the end of the run, once no local exam uses it any more.
    DeleteSent(description.path, files);
    return true;
}

bool TLocalContent::LocalPassageInUse(qint32 passageKey) const {
    // Any local exam description naming this passage (key and "local_examtext" marker) keeps it;
    // the scan stops at the first match.
    for (const QString& path : FindFilesNatural(m_files.LocalRoot(u"local_exam"_s), u"*.dat"_s)) {
        if (!ReadableInPlace(path)) {
            // What it names cannot be known: the passage is kept for it.
            return true;
        }
        // A first line that is not JSON gives an empty object whose key reads as 0, so it matches
        // no passage key above 0.
        const QJsonDocument document = QJsonDocument::fromJson(ReadFirstLine(path).toUtf8());
        const QJsonObject description = document.object();
        if (JsonKey(description, "examtext_key") == passageKey &&
            description.value("examtext_local"_L1).toString() == "local_examtext"_L1) {
            return true;
        }
    }
    return false;
}

// ---- concepts ------------------------------------------------------------------------

void TLocalContent::TakeSavedLocalConcept(TConceptInfo& concept_) const {
    // true selects the copy of this computer rather than the server's.
    const QJsonObject description = m_files.GetConceptImageInfo(concept_.concept_key, true).object;
    if (const QJsonValue name = description.value("concept_name"_L1); name.isString()) {
        concept_.concept_name = name.toString();
    }
    // image_cnt is accepted as a number or as text; a missing or other value leaves image_cnt as
    // it was.
    if (const QJsonValue pages = description.value("image_cnt"_L1); pages.isDouble() || pages.isString()) {
        concept_.image_cnt = JsonKey(description, "image_cnt");
    }
}

bool TLocalContent::UploadEditedConcept(const TConceptInfo& concept_) {
    // A concept of this computer has no server concept of its number: its
    // edits stay here until it is created on the server.
    if (concept_.is_local) {
        return false;
    }
    const qint32 key = concept_.concept_key;
    // false: the edited copy of a server concept.
    const TUploadDescription description = m_files.GetConceptImageInfo(key, false);
    if (ReportUnreadable(description, key, u"개념"_s)) {
        return false;
    }
    QStringList files;
    // False when the page count is refused; that case has already been warned about.
    if (!AddConceptFiles(key, false, description, files)) {
        return false;
    }
    // Without its description or its files a concept is passed over.
    if (!description.found() || files.isEmpty()) {
        return false;
    }
    if (!Upload(TFileType::alConcept, description.object, files, m_files.ConceptFolder(key, false),
                ConceptApi("editConceptFile.json"), u"개념 파일을 올리지 못했습니다."_s)) {
        return false;
    }
    // The next opening fetches the version the server has now.
    DeleteSent(description.path, files);
    return true;
}

bool TLocalContent::AddConceptFiles(qint32 key, bool local, const TUploadDescription& description,
                                    QStringList& files) const {
    // The page count comes from the description's image_cnt (0 when missing). When
    // AddConceptUploadFile refuses it, the warning names the key, the count and the description.
    const qint32 pages = JsonKey(description.object, "image_cnt");
    if (!m_files.AddConceptUploadFile(key, local, pages, files)) {
        prompter().Warn(TooManyPagesText(key, pages, description.path));
        return false;
    }
    return true;
}

void TLocalContent::CreateConcepts(const TOwnedList<TConceptInfo>& concepts, qint32 targetKey) {
    for (const auto& concept_ : concepts) {
        // Server concepts are passed over; only concepts of this computer are created.
        if (concept_->is_local) {
            CreateConcept(*concept_, targetKey);
        }
    }
}

bool TLocalContent::CreateConcept(const TConceptInfo& concept_, qint32 targetKey) {
    const qint32 key = concept_.concept_key;
    TUploadDescription description = m_files.GetConceptImageInfo(key, true);
    // A concept without a description is passed over without a warning.
    if (ReportUnreadable(description, key, u"개념"_s) || !description.found()) {
        return false;
    }
    QStringList files;
    if (!AddConceptFiles(key, true, description, files)) {
        return false;
    }
    if (files.isEmpty()) {
        return false;
    }
    // The new concept is created in the target folder as the signed-in user's.
    description.object.insert(u"cl_key"_s, targetKey);
    description.object.insert(u"make_user_key"_s, m_session.user.user_key);
    if (!Upload(TFileType::alConcept, description.object, files, m_files.ConceptFolder(key, true),
                ConceptApi("createConcept.json"), u"개념 파일을 올리지 못했습니다."_s)) {
        return false;
    }
    // The server holds the concept now: its local copy goes.
    DeleteSent(description.path, files);
    return true;
}

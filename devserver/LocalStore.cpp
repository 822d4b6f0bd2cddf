/*
 * Writes the demo user's local content into the manager's per-user folder. LocalStoreWriter builds
 * a folder layout for the fixed demo user, then Run writes passages, exams, concepts and finished
 * recordings in that order and stops at the first failure. Every item writes its pictures or
 * package first and its description last; an item whose description file already exists is
 * skipped, so a run cut short is finished by the next one. Pictures and passage text come from
 * Dice seeded with the item key, so a rewritten item gets the same content. Only items actually
 * written are counted.
 */
#include "LocalStore.h"

#include "DemoFiles.h"
#include "DemoLectureWork.h"
#include "DemoLectures.h"
#include "DemoPictures.h"
#include "Seed.h"
#include "model/UserInfo.h"
#include "platform/Clock.h"
#include "platform/SafeFile.h"
#include "store/Addressing.h"
#include "store/FolderLayout.h"
#include "store/LecturePackage.h"
#include "store/Packages.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <iterator>
#include <string_view>

namespace devserver {

namespace {

// The school key the manager gives every user of this service.
constexpr qint32 kSchoolKey = 1;

// A locally saved exam; options is indexed like kAnswerKinds, and "N" there means the exam lacks
// that answer kind, which skips its pictures and leaves its answer empty.
struct LocalExam {
    const char* name;
    const char* difficulty;
    const char* options[3]; // obj, sbj, des
    DemoTopic topic;
    const char* stage;
    int passage; // 1-based number of the local passage it uses, 0 for none
};

// clang-format off
const LocalExam kLocalExams[] = {
    {"일차방정식의 활용 (새 문항)", "d2", {"D", "Y", "N"}, DemoTopic::LinearEquation, "mid", 1},
    {"소인수분해 서술형 (새 문항)", "d3", {"N", "Y", "D"}, DemoTopic::PrimeFactors, "mid", 0},
    {"다항식의 연산 심화 (새 문항)", "d4", {"D", "N", "N"}, DemoTopic::PolynomialOps, "high", 0},
};
// clang-format on
static_assert(std::size(kLocalExams) == kDemoLocalExamCount);

// Its order matches LocalExam::options, so index k pairs a kind with its option.
const char* const kAnswerKinds[] = {"obj", "sbj", "des"};

// Concepts the concept editor saved on this computer and that were not sent
// to the server yet.
struct LocalConcept {
    const char* name;
    int pages;
    int daysAgo;
};
// clang-format off
constexpr LocalConcept kLocalConcepts[] = {
    {"일차방정식의 활용 (새 개념)", 1, 2},
    {"소인수분해와 약수 (새 개념)", 2, 5},
    {"순환소수의 분수 표현 (새 개념)", 1, 12},
    {"이차함수의 그래프 (새 개념)", 1, 40},
};
// clang-format on
static_assert(std::size(kLocalConcepts) == kDemoLocalConceptCount);
// The concept the demo treats as two-paged must have two pages here, so its second page files
// ("...2.png") are written.
static_assert(kLocalConcepts[kDemoLocalTwoPageConcept - kDemoFirstLocalConceptKey].pages == 2);

QByteArray DescriptionLine(const QJsonObject& description) {
    // Each description file is one compact JSON line ended by CRLF.
    return QJsonDocument(description).toJson(QJsonDocument::Compact) + "\r\n";
}

TUserInfo DemoUser() {
    TUserInfo user;
    user.school_key = kSchoolKey;
    user.user_key = kDemoUserKey;
    return user;
}

class LocalStoreWriter {
public:
    // m_user is declared before m_layout, so it is set up before the layout is built from it; that
    // order must stay.
    LocalStoreWriter(const QString& roamingFolder, QString* error)
        : m_user(DemoUser()), m_layout(roamingFolder, QString(), m_user), m_error(error) {}

    // Passages are written first because an exam may name a local passage. Lectures with negative
    // recordedSeconds have no finished recording and are skipped.
    bool Run(int& written) {
        for (int i = 0; i < kDemoLocalPassageCount; ++i) {
            if (!WritePassage(kDemoFirstLocalPassageKey + i, written)) {
                return false;
            }
        }
        for (int i = 0; i < kDemoLocalExamCount; ++i) {
            if (!WriteExam(kDemoFirstLocalExamKey + i, kLocalExams[i], written)) {
                return false;
            }
        }
        for (int i = 0; i < kDemoLocalConceptCount; ++i) {
            if (!WriteConcept(kDemoFirstLocalConceptKey + i, kLocalConcepts[i], i + 1, written)) {
                return false;
            }
        }
        for (const DemoProductionLecture& lecture : DemoProductionLectures()) {
            if (lecture.recordedSeconds >= 0 && !WriteRecording(lecture, written)) {
                return false;
            }
        }
        return true;
    }

private:
    static QString DescriptionPath(const QString& folder, qint32 key) {
        // Folder "x" and key 7 give "x/7.dat".
        return QStringLiteral("%1/%2.dat").arg(folder).arg(key);
    }

    // An item whose description is there is complete: it is written last.
    static bool Present(const QString& folder, qint32 key) {
        return QFileInfo::exists(DescriptionPath(folder, key));
    }

    // The item's files, then its description.
    bool WriteItem(const QString& folder, qint32 key, const QList<std::pair<QString, QByteArray>>& files,
                   const QJsonObject& description, int& written) {
        const QString dat = DescriptionPath(folder, key);
        for (const auto& [name, content] : files) {
            // An empty picture means drawing failed, and only that case writes the message here;
            // for a failed write, m_error is handed to WriteFileAtomically instead.
            if (content.isEmpty() ||
                !WriteFileAtomically(folder + QLatin1Char('/') + name, content, m_error)) {
                if (m_error && content.isEmpty()) {
                    *m_error =
                        QStringLiteral("picture %1 of local item %2 could not be drawn").arg(name).arg(key);
                }
                return false;
            }
        }
        // Written after every other file, so an interrupted item has no description and Present
        // lets the next run write it again.
        if (!WriteFileAtomically(dat, DescriptionLine(description), m_error)) {
            return false;
        }
        // Counted only here, so skipped and failed items are not counted.
        ++written;
        return true;
    }

    bool WritePassage(qint32 key, int& written) {
        const QString folder =
            m_layout.GetLocalContentFolder(key, QStringLiteral("examtext"), QStringLiteral("local_examtext"));
        if (Present(folder, key)) {
            return true;
        }
        // Seeded with the key, so the same passage text and pictures come out on every run.
        Dice dice(static_cast<quint32>(key));
        const QStringList paragraphs = MakeDemoPassage(dice);
        return WriteItem(folder, key,
                         {{QStringLiteral("%1-web-text.png").arg(key),
                           DrawPassagePicture(key, paragraphs, QStringLiteral("web"))},
                          {QStringLiteral("%1-zoom-text.png").arg(key),
                           DrawPassagePicture(key, paragraphs, QStringLiteral("zoom"))}},
                         QJsonObject{{"examtext_key", key},
                                     {"examtext_local", QStringLiteral("local_examtext")},
                                     {"cl_key", 0},
                                     {"exam_key", 0}},
                         written);
    }

    bool WriteExam(qint32 key, const LocalExam& exam, int& written) {
        const QString folder =
            m_layout.GetLocalContentFolder(key, QStringLiteral("exam"), QStringLiteral("local_exam"));
        if (Present(folder, key)) {
            return true;
        }
        Dice dice(static_cast<quint32>(key));
        const DemoProblem problem = MakeDemoProblem(exam.topic, dice);
        const QString name = QString::fromUtf8(exam.name);
        const QString difficulty = QString::fromLatin1(exam.difficulty);
        QList<std::pair<QString, QByteArray>> pictures;
        // examtext_local tells whether examtext_key names a local passage: passage 1 gives
        // kDemoFirstLocalPassageKey with "local_examtext"; passage 0 gives 0 with "examtext".
        QJsonObject description{
            {"exam_key", key},
            {"exam_name", name},
            {"difficulty", difficulty},
            {"examtext_key", exam.passage > 0 ? kDemoFirstLocalPassageKey + exam.passage - 1 : 0},
            {"examtext_local",
             exam.passage > 0 ? QStringLiteral("local_examtext") : QStringLiteral("examtext")},
            {"stage_id", QString::fromLatin1(exam.stage)},
        };
        // Each kind adds "<kind>_option"; kinds marked "N" get no pictures. The first exam, {"D",
        // "Y", "N"}, gets four pictures: card and zoom for obj and sbj.
        for (size_t k = 0; k < std::size(kAnswerKinds); ++k) {
            const QString kind = QString::fromLatin1(kAnswerKinds[k]);
            const QString option = QString::fromLatin1(exam.options[k]);
            description.insert(kind + QStringLiteral("_option"), option);
            if (option == QLatin1String("N")) {
                continue;
            }
            const ExamPicture picture{key, kind, name, difficulty, problem};
            pictures.append(
                {QStringLiteral("%1-examcard-%2.png").arg(key).arg(kind), DrawExamPicture(picture, false)});
            pictures.append(
                {QStringLiteral("%1-examzoom-%2.png").arg(key).arg(kind), DrawExamPicture(picture, true)});
        }
        // The objective answer is the problem's number and the subjective one its short answer; a
        // kind marked "N" gets an empty string.
        description.insert("obj_answer", exam.options[0] == std::string_view("N")
                                             ? QString()
                                             : QString::number(problem.answer));
        description.insert("sbj_answer",
                           exam.options[1] == std::string_view("N") ? QString() : problem.shortAnswer);
        return WriteItem(folder, key, pictures, description, written);
    }

    // A concept as the concept editor saves it: its page pictures (print and
    // screen) and its source package, then its description.
    bool WriteConcept(qint32 key, const LocalConcept& concept_, int order, int& written) {
        const QString folder =
            m_layout.GetLocalContentFolder(key, QStringLiteral("concept"), QStringLiteral("local_concept"));
        if (Present(folder, key)) {
            return true;
        }
        const QString name = QString::fromUtf8(concept_.name);
        QList<std::pair<QString, QByteArray>> files;
        for (int page = 1; page <= concept_.pages; ++page) {
            // Page 1 has no suffix and later pages their number, print before zoom: key 5, page 2,
            // print gives "5-print-concept2.png".
            const QString suffix = page == 1 ? QString() : QString::number(page);
            for (const bool print : {true, false}) {
                files.append({QStringLiteral("%1-%2-concept%3.png")
                                  .arg(key)
                                  .arg(print ? QStringLiteral("print") : QStringLiteral("zoom"), suffix),
                              DrawConceptPicture({key, name, page, concept_.pages, print})});
            }
        }
        // Built once, on the first call, and kept for later concepts.
        static const TSettings settings = DefaultSettings();
        const QString package = QStringLiteral("%1-concept.zip").arg(key);
        // The package holds one demo document named concept.hwp; if it cannot be made, the concept
        // and the rest of the run stop.
        const std::optional<QByteArray> packed =
            PackFiles(QDir::tempPath(), package, GetPackagePassword(settings, QStringLiteral("concept"), false),
                      {{QStringLiteral("concept.hwp"), DemoDocument(name, DemoConceptText(name))}});
        if (!packed) {
            if (m_error) {
                *m_error = QStringLiteral("the package of local concept %1 could not be made").arg(key);
            }
            return false;
        }
        files.append({package, *packed});
        // Each concept gets a distinct time: daysAgo 5 and order 2 give five days before today at
        // 09:32.
        const QDateTime created(Clock::Today().addDays(-concept_.daysAgo), QTime(9, 30).addSecs(60 * order));
        return WriteItem(folder, key, files,
                         QJsonObject{{"concept_key", key},
                                     {"concept_name", name},
                                     {"make_user_key", kDemoUserKey},
                                     {"create_datetime", created.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                                     {"block_order", order},
                                     {"image_cnt", concept_.pages},
                                     {"base_lecture", 0},
                                     {"detail_lecture", 0},
                                     {"summary_lecture", 0},
                                     {"cl_key", 0}},
                         written);
    }

    // What the recording tool leaves in the user's lecture upload folder for
    // a finished recording: the lecture's package, then its description.
    bool WriteRecording(const DemoProductionLecture& lecture, int& written) {
        const QString fileName = GetLectureFileName(lecture.contentType, lecture.key);
        const QString path = m_layout.GetLectureUploadFolder() + QLatin1Char('/') + fileName;
        // As with Present, the description beside the package marks a recording as complete.
        if (QFileInfo::exists(LectureDatPath(path))) {
            return true;
        }
        // Assembled in a temporary folder of its own, removed afterwards.
        const std::optional<QByteArray> package =
            MakeBoardLecturePackage(QDir::tempPath(), lecture.key, lecture.name, fileName);
        if (!package) {
            if (m_error) {
                *m_error = QStringLiteral("the recording of lecture %1 could not be made").arg(lecture.key);
            }
            return false;
        }
        // The package is written before its description, so a recording without one is made again
        // next run.
        if (!WriteFileAtomically(path, *package, m_error)) {
            return false;
        }
        if (!WriteLectureDat(path, lecture.name, lecture.contentType, lecture.recordedSeconds)) {
            if (m_error) {
                *m_error =
                    QStringLiteral("the description of lecture %1 could not be written").arg(lecture.key);
            }
            return false;
        }
        ++written;
        return true;
    }

    TUserInfo m_user;
    TFolderLayout m_layout;
    // May be null; each message written here is guarded.
    QString* m_error;
};

} // namespace

bool WriteDemoLocalStore(const QString& roamingFolder, QString* error, int* itemsWritten) {
    int written = 0;
    // written is passed back even when Run fails, counting what was written before the failure.
    const bool ok = LocalStoreWriter(roamingFolder, error).Run(written);
    if (itemsWritten) {
        *itemsWritten = written;
    }
    return ok;
}

} // namespace devserver

/*
 * Checks the demo local store that the dev server writes: local passages, exams, concepts and
 * finished lecture recordings, each laid out below the demo user's folder where the client screens
 * look for them. The helpers build per-item folder paths, parse the first line of a description as
 * JSON, check that a picture has the right size and enough dark pixels, and snapshot every file's
 * bytes and modification time. The tests either start a DevServer with localStoreDir set or call
 * WriteDemoLocalStore directly. They then read the results with the same readers the client uses
 * (ReadExamInfo, ReadConceptInfo, ReadLectureDat, UnzipPackage). One test runs the writer again
 * and again to show that it only restores missing items and leaves the user's edits alone.
 */
#include "LocalStore.h"

#include "DevServer.h"
#include "Seed.h"
#include "model/Json.h"
#include "model/Records.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/Addressing.h"
#include "store/LecturePackage.h"
#include "store/Packages.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The demo user's folder as the manager lays it out: school key 1, then the
// user key, below "quillfen/numira" of its data root.
QString UserFolder(const QString& root) {
    // The chained arg calls put root into %1 and the user key into %2, so root "/r" and key K give
    // "/r/quillfen/numira/1/K".
    return u"%1/quillfen/numira/1/%2"_s.arg(root).arg(devserver::kDemoUserKey);
}

QString PassageFolder(const QString& root, qint64 key) {
    // Each local passage has its own folder named "etk-<key>" below "local_examtext", so key 5
    // gives ".../local_examtext/etk-5".
    return u"%1/local_examtext/etk-%2"_s.arg(UserFolder(root)).arg(key);
}

QString UploadFolder(const QString& root) {
    // Recording packages and their descriptions lie side by side in this one folder, with no
    // folder per item.
    return UserFolder(root) + u"/lecture/upload"_s;
}

// Local exams use "ek-<key>" folders below "local_exam", in the same way that passages use "etk-".
QString ExamFolder(const QString& root, qint64 key) {
    return u"%1/local_exam/ek-%2"_s.arg(UserFolder(root)).arg(key);
}

QString ConceptFolder(const QString& root, qint64 key) {
    // Local concepts use "ck-<key>" folders below "local_concept".
    return u"%1/local_concept/ck-%2"_s.arg(UserFolder(root)).arg(key);
}

QByteArray FirstLine(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array instead of failing, so the caller's
    // comparison fails rather than the whole test stopping. readLine keeps the trailing newline.
    return file.open(QIODevice::ReadOnly) ? file.readLine() : QByteArray();
}

QJsonObject Description(const QString& path) {
    // Only the first line is parsed. An empty or invalid line gives a null document whose object()
    // is empty, so a missing file compares equal to {}.
    return QJsonDocument::fromJson(FirstLine(path)).object();
}

// A drawn page of that size with ink on it.
void ExpectPicture(const QString& path, QSize size) {
    // Every failure inside this helper is reported with the picture's path attached.
    SCOPED_TRACE(path.toStdString());
    const QImage image(path);
    // An ASSERT in a void helper returns only from the helper, so the calling test goes on with
    // its other checks.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), size);
    int ink = 0;
    // Every second pixel is sampled in both directions, a quarter of the image. A 310x200 page
    // gives 155*100 = 15500 samples, and a sample counts as ink when its gray value is below 128.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            ink += qGray(image.pixel(x, y)) < 128;
        }
    }
    // More than 100 dark samples are required, which rules out a blank or nearly white page of the
    // right size.
    EXPECT_GT(ink, 100);
}

// The .dat files below a folder, as the screens collect them.
QStringList Descriptions(const QString& folder) {
    QStringList found;
    // The search goes into subdirectories, so the .dat file inside each item's own folder is
    // found. Sorting makes the order the same on every run.
    QDirIterator it(folder, {u"*.dat"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << it.next();
    }
    found.sort();
    return found;
}

// The defaulted == compares both content and modification time, so a rewrite with identical bytes
// still counts as a change.
struct FileState {
    QByteArray content;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};

// Keys are full paths. If a file fails to open, the EXPECT records a failure but the file is still
// stored, with empty content.
std::map<QString, FileState> Snapshot(const QString& root) {
    std::map<QString, FileState> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        files[path] = {file.readAll(), QFileInfo(path).lastModified()};
    }
    return files;
}

} // namespace

// Starts a server only for the side effect of Start, which writes the local store below
// localStoreDir.
TEST(LocalStore, TheServerWritesTheDemoUsersLocalPassagesAndExamsWhereTheManagerReadsThem) {
    QTemporaryDir temp;
    const QString root = temp.filePath(u"roaming"_s);
    devserver::DevServerOptions options;
    options.port = 0;
    options.dataDir = temp.filePath(u"server"_s).toStdString();
    options.logRequests = false;
    options.localStoreDir = root.toStdString();
    {
        // The scope ends the server before anything is checked, so the files must already exist
        // once Start has returned.
        devserver::DevServer server(options);
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
    }

    const QStringList passages = Descriptions(UserFolder(root) + u"/local_examtext"_s);
    // The count must match exactly, so a stray or missing .dat file below local_examtext fails
    // here.
    ASSERT_EQ(passages.size(), devserver::kDemoLocalPassageCount);
    for (int i = 0; i < devserver::kDemoLocalPassageCount; ++i) {
        // Demo passage keys are consecutive, starting at kDemoFirstLocalPassageKey.
        const qint64 key = devserver::kDemoFirstLocalPassageKey + i;
        const QString folder = PassageFolder(root, key);
        SCOPED_TRACE(folder.toStdString());
        // The description must equal this object exactly: no extra fields, with cl_key and
        // exam_key both zero.
        const QJsonObject expected{
            {"examtext_key", key}, {"examtext_local", "local_examtext"}, {"cl_key", 0}, {"exam_key", 0}};
        EXPECT_EQ(Description(u"%1/%2.dat"_s.arg(folder).arg(key)), expected);
        // Each passage needs two pictures of different sizes: 310x200 for the web version and
        // 380x250 for the zoom version.
        ExpectPicture(u"%1/%2-web-text.png"_s.arg(folder).arg(key), {310, 200});
        ExpectPicture(u"%1/%2-zoom-text.png"_s.arg(folder).arg(key), {380, 250});
    }

    const QStringList exams = Descriptions(UserFolder(root) + u"/local_exam"_s);
    ASSERT_EQ(exams.size(), devserver::kDemoLocalExamCount);
    int usingLocalPassage = 0;
    for (int i = 0; i < devserver::kDemoLocalExamCount; ++i) {
        const qint64 key = devserver::kDemoFirstLocalExamKey + i;
        const QString folder = ExamFolder(root, key);
        SCOPED_TRACE(folder.toStdString());
        const QByteArray line = FirstLine(u"%1/%2.dat"_s.arg(folder).arg(key));
        // The description line must end in a newline. It is trimmed before being parsed, as the
        // manager does.
        EXPECT_TRUE(line.endsWith('\n'));
        // Read the way the manager reads a local exam's description.
        const std::optional<TJsonDoc> doc = TJsonDoc::Parse(line.trimmed());
        ASSERT_TRUE(doc && doc->root().isObject());
        const std::unique_ptr<TExamInfo> exam = ReadExamInfo(doc->root());
        EXPECT_EQ(exam->exam_key, key);
        EXPECT_FALSE(exam->exam_name.isEmpty());
        // The difficulty must be one of the four values d1 to d4.
        EXPECT_TRUE(QStringList({u"d1"_s, u"d2"_s, u"d3"_s, u"d4"_s}).contains(exam->difficulty));
        EXPECT_FALSE(exam->stage_id.isEmpty());
        // For each of the three kinds, option "N" means no pictures may exist. Any other option
        // needs a 310x200 card and a 620x400 zoom picture.
        const std::pair<const char*, QString> kinds[] = {
            {"obj", exam->obj_option}, {"sbj", exam->sbj_option}, {"des", exam->des_option}};
        int bases = 0;
        for (const auto& [kind, option] : kinds) {
            // Counts the options equal to "D". Exactly one of the three kinds in each exam must be
            // "D".
            bases += option == "D"_L1;
            const QString card = u"%1/%2-examcard-%3.png"_s.arg(folder).arg(key).arg(QLatin1String(kind));
            const QString zoom = u"%1/%2-examzoom-%3.png"_s.arg(folder).arg(key).arg(QLatin1String(kind));
            if (option == "N"_L1) {
                EXPECT_FALSE(QFileInfo::exists(card) || QFileInfo::exists(zoom)) << kind;
            } else {
                ExpectPicture(card, {310, 200});
                ExpectPicture(zoom, {620, 400});
            }
        }
        EXPECT_EQ(bases, 1);

        const QJsonObject description = Description(u"%1/%2.dat"_s.arg(folder).arg(key));
        // toInteger gives 0 when the key is absent, so exams without a passage skip the passage
        // check.
        const qint64 passage = description.value("examtext_key").toInteger();
        if (passage > 0) {
            ++usingLocalPassage;
            EXPECT_EQ(description.value("examtext_local").toString(), "local_examtext");
            // The referenced passage must exist in the local store. Across all demo exams, exactly
            // one refers to a local passage.
            EXPECT_TRUE(QFileInfo::exists(u"%1/%2.dat"_s.arg(PassageFolder(root, passage)).arg(passage)));
        }
    }
    EXPECT_EQ(usingLocalPassage, 1);
}

// Where the concept screen looks: every "*.dat" below "local_concept", its
// card picture "local_concept/ck-<N>/<N>-zoom-concept.png", and the files it
// uploads (the package, then print and screen picture of every page).
TEST(LocalStore, TheDemoUsersLocalConceptsLieWhereTheConceptScreenFindsThem) {
    QTemporaryDir temp;
    QString error;
    // Calls the writer directly, with no server, with the temp folder as the data root.
    ASSERT_TRUE(devserver::WriteDemoLocalStore(temp.path(), &error)) << error.toStdString();

    const QStringList descriptions = Descriptions(UserFolder(temp.path()) + u"/local_concept"_s);
    ASSERT_EQ(descriptions.size(), devserver::kDemoLocalConceptCount);
    int twoPages = 0;
    for (int i = 0; i < devserver::kDemoLocalConceptCount; ++i) {
        const qint64 key = devserver::kDemoFirstLocalConceptKey + i;
        const QString folder = ConceptFolder(temp.path(), key);
        SCOPED_TRACE(folder.toStdString());
        const QString dat = u"%1/%2.dat"_s.arg(folder).arg(key);
        // Each concept's description must be among those found by the recursive search the screen
        // performs.
        EXPECT_TRUE(descriptions.contains(dat));
        // Read the way the screen reads a local concept.
        const std::optional<TJsonDoc> doc = TJsonDoc::Parse(FirstLine(dat).trimmed());
        ASSERT_TRUE(doc && doc->root().isObject());
        const std::unique_ptr<TConceptInfo> concept_ = ReadConceptInfo(doc->root());
        EXPECT_EQ(concept_->concept_key, key);
        EXPECT_FALSE(concept_->concept_name.isEmpty());
        EXPECT_EQ(concept_->make_user_key, devserver::kDemoUserKey);
        // create_datetime must parse in exactly the "yyyy-MM-dd hh:mm:ss" format.
        EXPECT_TRUE(QDateTime::fromString(concept_->create_datetime, u"yyyy-MM-dd hh:mm:ss"_s).isValid());
        // The three lecture fields and cl_key must add up to zero, as they do when all four are
        // zero.
        EXPECT_EQ(concept_->base_lecture + concept_->detail_lecture + concept_->summary_lecture + concept_->cl_key, 0);
        const int pages = concept_->image_cnt;
        ASSERT_GE(pages, 1);
        twoPages += pages == 2;
        // Only kDemoLocalTwoPageConcept has two pages. Together with the count below, exactly one
        // demo concept is two pages long.
        EXPECT_EQ(pages == 2, key == devserver::kDemoLocalTwoPageConcept);
        QStringList expected = {u"%1.dat"_s.arg(key), u"%1-concept.zip"_s.arg(key)};
        for (int page = 1; page <= pages; ++page) {
            // Page 1 has no suffix and later pages add their number, so key 7, page 2 gives
            // "7-zoom-concept2.png".
            const QString suffix = page == 1 ? QString() : QString::number(page);
            expected << u"%1-print-concept%2.png"_s.arg(key).arg(suffix)
                     << u"%1-zoom-concept%2.png"_s.arg(key).arg(suffix);
            ExpectPicture(u"%1/%2-zoom-concept%3.png"_s.arg(folder).arg(key).arg(suffix), {480, 320});
            ExpectPicture(u"%1/%2-print-concept%3.png"_s.arg(folder).arg(key).arg(suffix), {420, 594});
        }
        expected.sort();
        // The folder must hold exactly these files and nothing else. Both lists are sorted by name
        // before being compared.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
        // The source package opens with the concept password, as the editor's do.
        QTemporaryDir unpacked;
        const QString copy = unpacked.filePath(u"p.zip"_s);
        // Unpacking a copy in a temp folder writes the extracted files there and leaves the store
        // untouched.
        ASSERT_TRUE(QFile::copy(u"%1/%2-concept.zip"_s.arg(folder).arg(key), copy));
        // Uses the concept password from the default settings, so the package must have been
        // packed with that password.
        ASSERT_TRUE(UnzipPackage(copy, GetPackagePassword(DefaultSettings(), u"concept"_s, false), true, &error))
            << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(unpacked.filePath(u"concept.hwp"_s)));
    }
    EXPECT_EQ(twoPages, 1);
}

TEST(LocalStore, ASecondRunChangesNothingAndBringsBackOnlyWhatIsMissing) {
    QTemporaryDir temp;
    const QString root = temp.path();
    QString error;
    int written = -1;
    // The third argument receives the number of items written, not the number of files.
    ASSERT_TRUE(devserver::WriteDemoLocalStore(root, &error, &written)) << error.toStdString();
    // A first run into an empty folder writes every demo passage, exam, concept and recording.
    EXPECT_EQ(written, devserver::kDemoLocalPassageCount + devserver::kDemoLocalExamCount +
                           devserver::kDemoLocalConceptCount + devserver::kDemoRecordingCount);
    const std::map<QString, FileState> first = Snapshot(root);
    ASSERT_FALSE(first.empty());

    ASSERT_TRUE(devserver::WriteDemoLocalStore(root, &error, &written)) << error.toStdString();
    // A second run writes nothing. The snapshot matches in both bytes and modification times, so
    // no file was even rewritten.
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(Snapshot(root) == first);

    // What the user changed stays; a deleted item comes back as it was.
    const qint64 edited = devserver::kDemoFirstLocalExamKey;
    const QString editedDat = u"%1/%2.dat"_s.arg(ExamFolder(root, edited)).arg(edited);
    {
        QFile file(editedDat);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is overwritten with a shorter description ending in CRLF. The writer must keep
        // it even though fields are missing.
        file.write(R"({"exam_key":9100001,"exam_name":"고친 문항","difficulty":"d1"})"
                   "\r\n");
    }
    const QByteArray changed = FirstLine(editedDat);
    // Removes the third demo passage's whole folder, so it must be recreated.
    const qint64 removed = devserver::kDemoFirstLocalPassageKey + 2;
    ASSERT_TRUE(QDir(PassageFolder(root, removed)).removeRecursively());
    // A concept renamed on its card keeps its name; one sent to the server
    // (its folder deleted) comes back.
    const qint64 renamed = devserver::kDemoFirstLocalConceptKey;
    const QString renamedDat = u"%1/%2.dat"_s.arg(ConceptFolder(root, renamed)).arg(renamed);
    QJsonObject renamedConcept = Description(renamedDat);
    renamedConcept.insert("concept_name", u"이름을 고친 개념"_s);
    {
        QFile file(renamedDat);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(renamedConcept).toJson(QJsonDocument::Compact) + "\r\n");
    }
    // Deleting the two-page concept's folder stands for a concept sent to the server, which must
    // come back.
    ASSERT_TRUE(QDir(ConceptFolder(root, devserver::kDemoLocalTwoPageConcept)).removeRecursively());
    // A recording whose description is gone (its package may be half
    // written) is written again; its package is packed anew, with an
    // encryption header of its own.
    const QString recording = u"%1/A%2.ryx"_s.arg(UploadFolder(root))
                                  .arg(devserver::kDemoFinishedConceptRecording, 9, 10, QChar('0'));
    // Only the description is removed. The package itself stays and must be packed anew.
    ASSERT_TRUE(QFile::remove(LectureDatPath(recording)));
    ASSERT_TRUE(devserver::WriteDemoLocalStore(root, &error, &written)) << error.toStdString();
    // Three items are rewritten: the removed passage, the removed concept and the recording. The
    // edited exam and the renamed concept are not touched.
    EXPECT_EQ(written, 3);
    EXPECT_EQ(FirstLine(editedDat), changed);
    EXPECT_EQ(Description(renamedDat), renamedConcept);
    const std::map<QString, FileState> restored = Snapshot(root);
    // Every original path except the two edited ones must exist again. Only the content is
    // compared here, not the modification times.
    for (const auto& [path, state] : first) {
        if (path != editedDat && path != renamedDat) {
            ASSERT_TRUE(restored.count(path)) << path.toStdString();
            // The concept written again is of today, and packages are
            // packed anew, with encryption headers of their own.
            const bool rewritten = path.startsWith(ConceptFolder(root, devserver::kDemoLocalTwoPageConcept) + u'/') &&
                                   !path.endsWith(u".png"_s);
            if (path != recording && !rewritten) {
                EXPECT_TRUE(restored.at(path).content == state.content) << path.toStdString();
            }
        }
    }
    // Together with the loop, an equal size means no extra files were created.
    EXPECT_EQ(restored.size(), first.size());

    // A store that cannot be written stops the server's start with a message.
    QFile blocker(temp.filePath(u"blocked"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    devserver::DevServerOptions options;
    options.port = 0;
    options.dataDir = temp.filePath(u"server"_s).toStdString();
    options.logRequests = false;
    options.localStoreDir = blocker.fileName().toStdString();
    devserver::DevServer server(options);
    std::string startError;
    EXPECT_FALSE(server.Start(&startError));
    // The error message must name the local store so that the cause is clear.
    EXPECT_NE(startError.find("local store"), std::string::npos) << startError;
}

TEST(LocalStore, FinishedRecordingsOfRequestedLecturesLieInTheUploadFolder) {
    QTemporaryDir temp;
    const QString root = temp.filePath(u"roaming"_s);
    devserver::DevServerOptions options;
    options.port = 0;
    options.dataDir = temp.filePath(u"server"_s).toStdString();
    options.logRequests = false;
    // seedDemo fills the server database with the lectures whose recordings are checked below.
    options.seedDemo = true;
    options.localStoreDir = root.toStdString();
    devserver::DevServer server(options);
    std::string startError;
    ASSERT_TRUE(server.Start(&startError)) << startError;

    const struct {
        qint64 key;
        const char* contentType;
        int seconds; // -1: nothing in the folder
    } cases[] = {
        {devserver::kDemoFinishedExamRecording, "exam", devserver::kDemoFinishedExamRecordingSeconds},
        {devserver::kDemoFinishedConceptRecording, "concept",
         devserver::kDemoFinishedConceptRecordingSeconds},
        {devserver::kDemoZeroSecondsRecording, "concept", 0},
        {devserver::kDemoUnrecordedLecture, "exam", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The lecture on the server: a recorded lecture requested of the demo
        // user this year.
        const devserver::Row lecture = server.db()
                                           .Query("SELECT lecture_name, lecture_type, status, make_user_key, "
                                                  "request_datetime FROM lectures "
                                                  "WHERE lecture_key = ?",
                                                  {std::int64_t{c.key}})
                                           .at(0);
        const QString name = QString::fromStdString(devserver::AsText(lecture[0]));
        // Exam lectures must have type "e-ryx" and concept lectures "c-ryx".
        EXPECT_EQ(devserver::AsText(lecture[1]), std::string(c.contentType) == "exam" ? "e-ryx" : "c-ryx");
        EXPECT_EQ(devserver::AsText(lecture[2]), "request");
        EXPECT_EQ(devserver::AsInt(lecture[3]), devserver::kDemoUserKey);
        // The request date must fall in the current year as given by Clock::Today.
        EXPECT_TRUE(QString::fromStdString(devserver::AsText(lecture[4]))
                        .startsWith(QString::number(Clock::Today().year())));

        // The package path comes from the same GetLectureFileName the screen uses, and
        // LectureDatPath gives its description beside it.
        const QString file = UploadFolder(root) + u'/' +
                             GetLectureFileName(QLatin1String(c.contentType), static_cast<qint32>(c.key));
        const QString dat = LectureDatPath(file);
        // A lecture with seconds -1 was never recorded, so neither its package nor its description
        // may exist.
        if (c.seconds < 0) {
            EXPECT_FALSE(QFileInfo::exists(file) || QFileInfo::exists(dat));
            continue;
        }
        // Read as the production screen reads it.
        EXPECT_EQ(ReadLectureDat(dat, u"lecture_name"_s), name);
        // play_seconds is read as text, so the zero-second recording must store "0".
        EXPECT_EQ(ReadLectureDat(dat, u"play_seconds"_s), QString::number(c.seconds));
        // A recorded lecture the viewer can play and the screen can upload.
        QTemporaryDir unpacked;
        const QString copy = unpacked.filePath(QFileInfo(file).fileName());
        ASSERT_TRUE(QFile::copy(file, copy));
        QString error;
        // The lecture password from the default settings must open every recorded package.
        ASSERT_TRUE(UnzipPackage(copy, GetLecturePassword(DefaultSettings()), true, &error))
            << error.toStdString();
        QFile info(unpacked.filePath(u"lectureinfo.xml"_s));
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        // Each package's lectureinfo.xml must contain exactly three "<page " elements.
        EXPECT_EQ(QString::fromUtf8(info.readAll()).count(u"<page "_s), 3);
    }
    // Two files per recording (package and description) and nothing else may lie in the upload
    // folder.
    EXPECT_EQ(QDir(UploadFolder(root)).entryList(QDir::Files).size(), 2 * devserver::kDemoRecordingCount);
}

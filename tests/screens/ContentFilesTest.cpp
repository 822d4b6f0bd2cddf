/*
 * Tests TContentFiles, which finds each user's content folders through a TFolderLayout, lists the
 * files to upload for exams, passages and concepts, and reads or edits their .dat descriptions. It
 * also tests the exam-type option helpers, the type menu state and TPassageKeyMap. Each fixture
 * test creates files in a temporary folder and then compares the listed file names, in their exact
 * order, with a fixed expectation.
 */
#include "screens/common/ContentFiles.h"
#include "screens/exams/ExamTypes.h"

#include "SessionKit.h"
#include "store/FileUtils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sets only the key, the folder kind and the three option letters (obj, sbj, des); every other
// field keeps its default.
TExamInfo ExamWith(qint32 key, const QString& local, const QString& obj, const QString& sbj,
                   const QString& des) {
    TExamInfo exam;
    exam.exam_key = key;
    exam.exam_local = local;
    exam.obj_option = obj;
    exam.sbj_option = sbj;
    exam.des_option = des;
    return exam;
}

class ContentFilesTest : public ::testing::Test {
protected:
    // The comma operator sets both fields. These two values appear as the "/1/65/" segments of
    // every folder path checked below.
    ContentFilesTest() { user.school_key = 1, user.user_key = 65; }

    // Empty files with these names in the folder.
    static void Touch(const QString& folder, const QStringList& names) {
        for (const QString& name : names) {
            // Each file gets one byte. A failing ASSERT here leaves only Touch, so the calling
            // test goes on and fails at its later checks.
            ASSERT_TRUE(WriteBytes(folder + u'/' + name, "x")) << name.toStdString();
        }
    }
    // The names of the listed paths.
    static QStringList Names(const QStringList& paths) {
        QStringList names;
        for (const QString& path : paths) {
            // section with -1 keeps the last path segment, so ".../ek-1204005/1204005-exam.zip"
            // becomes "1204005-exam.zip" and expectations do not depend on the temporary path.
            names << path.section(u'/', -1);
        }
        return names;
    }

    // Members are initialised in declaration order: temp and user must exist before layout reads
    // them, and layout before upload.
    QTemporaryDir temp;
    TUserInfo user;
    // Both roots of the layout point at the same temporary folder.
    TFolderLayout layout{temp.path(), temp.path(), user};
    TContentFiles upload{layout};
};

} // namespace

TEST_F(ContentFilesTest, ExamListKeepsItsOrderAndLeavesOutAbsentTypesAndMissingFiles) {
    // The expected buckets follow the key's digits: 1204005 gives d6-001, d4-20 and d2-40, and key
    // 7001 further down gives d6-000, d4-00 and d2-70.
    const QString folder = upload.ExamFolder(1204005, u"exam"_s);
    EXPECT_TRUE(folder.endsWith("/1/65/exam/d6-001/d4-20/d2-40/ek-1204005")) << folder.toStdString();
    // Every file the editor can write, for every type.
    QStringList all = {u"1204005-print.zip"_s, u"1204005-exam.zip"_s};
    // Two packages plus six pictures for each of the three types make 20 files.
    for (const QString& type : {u"obj"_s, u"sbj"_s, u"des"_s}) {
        for (const QString& name : {u"examzoom-%1.png"_s, u"examcard-%1.png"_s, u"web-%1-objective.png"_s,
                                    u"web-%1-explain.png"_s, u"web-%1-answer.png"_s, u"web-%1-exam.png"_s}) {
            all << u"1204005-"_s + name.arg(type);
        }
    }
    Touch(folder, all);
    // The expected web order is exam, answer, explain, objective, which differs from the order the
    // files were created in. The list therefore follows a fixed order, not the folder's.
    const auto webOf = [](const QString& type) {
        return QStringList{u"1204005-web-%1-exam.png"_s.arg(type), u"1204005-web-%1-answer.png"_s.arg(type),
                           u"1204005-web-%1-explain.png"_s.arg(type),
                           u"1204005-web-%1-objective.png"_s.arg(type)};
    };
    // For each type, the zoom and card pictures come before the four web pictures.
    const auto picturesOf = [&](const QString& type) {
        return QStringList{u"1204005-examzoom-%1.png"_s.arg(type), u"1204005-examcard-%1.png"_s.arg(type)} +
               webOf(type);
    };
    // exam.zip is expected before print.zip, although print.zip was touched first.
    const QStringList packages = {u"1204005-exam.zip"_s, u"1204005-print.zip"_s};
    // options holds the obj, sbj and des letters in that order; "D" marks the base type and "Y"
    // another present type.
    struct Case {
        const char* options[3];
        QStringList expected;
    } cases[] = {
        {{"D", "Y", "Y"}, packages + picturesOf(u"obj"_s) + picturesOf(u"sbj"_s) + picturesOf(u"des"_s)},
        // An absent type gives nothing even though its files are there.
        {{"N", "Y", "D"}, packages + picturesOf(u"sbj"_s) + picturesOf(u"des"_s)},
        {{"N", "N", "N"}, packages},
        // Anything but "D" and "Y" counts as absent.
        {{"", "X", "D"}, packages + picturesOf(u"des"_s)},
    };
    for (const Case& c : cases) {
        // Labels failures with the three letters joined, for example "NYD".
        SCOPED_TRACE(c.options[0] + std::string(c.options[1]) + c.options[2]);
        QStringList list;
        // AddExamUploadFile appends to the list it is given, so each case starts from a fresh
        // local list.
        upload.AddExamUploadFile(ExamWith(1204005, u"exam"_s, QString::fromLatin1(c.options[0]),
                                          QString::fromLatin1(c.options[1]),
                                          QString::fromLatin1(c.options[2])),
                                 list);
        EXPECT_EQ(Names(list), c.expected);
    }

    // Missing files are left out; a folder without files gives an empty list.
    QFile::remove(folder + u"/1204005-exam.zip"_s);
    QFile::remove(folder + u"/1204005-examzoom-obj.png"_s);
    QFile::remove(folder + u"/1204005-web-obj-answer.png"_s);
    QStringList list;
    upload.AddExamUploadFile(ExamWith(1204005, u"exam"_s, u"D"_s, u"N"_s, u"N"_s), list);
    EXPECT_EQ(Names(list), (QStringList{u"1204005-print.zip"_s, u"1204005-examcard-obj.png"_s,
                                        u"1204005-web-obj-exam.png"_s, u"1204005-web-obj-explain.png"_s,
                                        u"1204005-web-obj-objective.png"_s}));
    list.clear();
    // Nothing was ever written into the folder for key 17 as a local exam, so no file qualifies.
    upload.AddExamUploadFile(ExamWith(17, u"local_exam"_s, u"D"_s, u"Y"_s, u"Y"_s), list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ContentFilesTest, PassageListAndLocalFolders) {
    // A local passage folder has no digit buckets, only "etk-" and the key.
    const QString folder = upload.PassageFolder(900001, u"local_examtext"_s);
    EXPECT_TRUE(folder.endsWith("/1/65/local_examtext/etk-900001")) << folder.toStdString();
    // web-text.png exists but is not expected below: a passage lists text.zip, print.zip and
    // zoom-text.png, in that order.
    Touch(folder,
          {u"900001-zoom-text.png"_s, u"900001-web-text.png"_s, u"900001-print.zip"_s, u"900001-text.zip"_s});
    QStringList list;
    upload.AddExamTextUploadFile(900001, u"local_examtext"_s, list);
    EXPECT_EQ(Names(list),
              (QStringList{u"900001-text.zip"_s, u"900001-print.zip"_s, u"900001-zoom-text.png"_s}));
    // The same key as a server passage lives in the bucketed folder, which is empty.
    list.clear();
    // The same key as a server passage maps to a bucketed "examtext" folder, where no file was
    // created.
    upload.AddExamTextUploadFile(900001, u"examtext"_s, list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ContentFilesTest, DescriptionsReadMissingAndBrokenFiles) {
    const QString exam = upload.ExamFolder(21, u"local_exam"_s);
    ASSERT_TRUE(WriteTextFile(exam + u"/21.dat"_s, u"{\"examtext_key\":900001,\"obj_option\":\"D\"}"_s));
    const QString passage = upload.PassageFolder(900001, u"local_examtext"_s);
    // A truncated JSON object, so the passage description cannot be parsed.
    ASSERT_TRUE(WriteBytes(passage + u"/900001.dat"_s, "{\"examtext_key\": 9"));
    // All three reads run while the array is initialised, after both files are written and before
    // the loop checks them.
    struct Case {
        const char* name;
        TUploadDescription read;
        bool unreadable;
        QJsonObject object;
    } cases[] = {
        {"exam", upload.GetExamImageInfo(21, u"local_exam"_s), false,
         QJsonObject{{"examtext_key", 900001}, {"obj_option", "D"}}},
        {"missing", upload.GetExamImageInfo(22, u"local_exam"_s), false, QJsonObject{}},
        {"not json", upload.GetExamTextImageInfo(900001, u"local_examtext"_s), true, QJsonObject{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing file counts as readable with an empty object; only unparsable content sets
        // unreadable.
        EXPECT_EQ(c.read.unreadable, c.unreadable);
        EXPECT_EQ(c.read.object, c.object);
    }
    // The path is reported even when the file could not be parsed.
    EXPECT_EQ(cases[2].read.path, passage + u"/900001.dat"_s);
}

// The cases show the rule. Removing the base "D" promotes the first remaining "Y" in obj, sbj, des
// order, the removed type becomes "N", and del_exam_type names it. For example, {"Y","D","Y"} with
// sbj removed gives "DNY". Making a type the base turns the old "D" into "Y" and leaves
// del_exam_type empty.
TEST(ExamTypeOptions, RemoveAndBaseFollowTheSearchOrder) {
    struct Case {
        const char* name;
        const char* before[3];
        const char* type;
        bool remove;
        TExamTypeChange after;
    } cases[] = {
        {"remove base obj, sbj Y and des Y", {"D", "Y", "Y"}, "obj", true, {"N", "D", "Y", "obj"}},
        {"remove base obj, none Y", {"D", "N", "N"}, "obj", true, {"N", "N", "N", "obj"}},
        {"remove base sbj looks at obj first", {"Y", "D", "Y"}, "sbj", true, {"D", "N", "Y", "sbj"}},
        {"remove base des, only sbj Y", {"N", "Y", "D"}, "des", true, {"N", "D", "N", "des"}},
        {"remove a type that is not the base", {"D", "Y", "N"}, "sbj", true, {"D", "N", "N", "sbj"}},
        {"base des when obj D", {"D", "N", "Y"}, "des", false, {"Y", "N", "D", ""}},
        {"base sbj when des D", {"Y", "Y", "D"}, "sbj", false, {"Y", "D", "Y", ""}},
        {"base obj when there was none", {"Y", "Y", "N"}, "obj", false, {"D", "Y", "N", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TExamInfo exam = ExamWith(1, u"exam"_s, QString::fromLatin1(c.before[0]),
                                        QString::fromLatin1(c.before[1]), QString::fromLatin1(c.before[2]));
        const QString type = QString::fromLatin1(c.type);
        const TExamTypeChange change = c.remove ? RemoveExamType(exam, type) : MakeBaseExamType(exam, type);
        // Joins all four fields into one string such as "NDY/obj", so a mismatch shows every field
        // at once.
        EXPECT_EQ(change.obj_option + change.sbj_option + change.des_option + u'/' + change.del_exam_type,
                  c.after.obj_option + c.after.sbj_option + c.after.des_option + u'/' +
                      c.after.del_exam_type);
    }
}

// The cases follow index = 3 × type position (obj, sbj, des) + state (D, Y, N). A "D" allows only
// remove, a "Y" allows remove and base, and an "N" allows only add. A local exam allows only add,
// on an "N".
TEST(ExamTypeOptions, MenuEnablingByIconAndKind) {
    struct Case {
        int index;
        bool local;
        TExamTypeMenuState state;
        const char* type;
    } cases[] = {
        {0, false, {false, true, false}, "obj"}, // obj D
        {1, false, {false, true, true}, "obj"},  // obj Y
        {2, false, {true, false, false}, "obj"}, // obj N
        {4, false, {false, true, true}, "sbj"},  // sbj Y
        {8, false, {true, false, false}, "des"}, // des N
        {6, false, {false, true, false}, "des"}, // des D
        // A local exam can only have types added.
        {1, true, {false, false, false}, "obj"},
        {3, true, {false, false, false}, "sbj"},
        {5, true, {true, false, false}, "sbj"},
        // No icon: nothing.
        {-1, false, {false, false, false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SCOPED_TRACE(c.local);
        const TExamTypeMenuState state = ExamTypeMenuState(c.index, c.local);
        EXPECT_EQ(state.add, c.state.add);
        EXPECT_EQ(state.remove, c.state.remove);
        EXPECT_EQ(state.base, c.state.base);
        // An index of -1 maps to an empty type name.
        EXPECT_EQ(ExamTypeOfIndex(c.index), QString::fromLatin1(c.type));
    }
}

TEST(PassageKeyMap, KeepsTheFirstServerKeyOfALocalPassage) {
    TPassageKeyMap map;
    // Find on an empty map tests false.
    EXPECT_FALSE(map.Find(900001));
    map.Store(900001, 30100);
    // This second value for 900001 is ignored; the first one stored is kept.
    map.Store(900001, 30101);
    map.Store(900002, 30102);
    EXPECT_EQ(map.Find(900001), 30100);
    EXPECT_EQ(map.Find(900002), 30102);
    // Each local key is listed once, even though 900001 was stored twice.
    EXPECT_EQ(map.LocalKeys(), (std::vector<qint32>{900001, 900002}));
}

TEST_F(ContentFilesTest, ConceptFilesPageByPageAndTheNameWrittenIntoALocalDescription) {
    // Like passages, a local concept folder has no digit buckets.
    const QString local = upload.ConceptFolder(3, true);
    EXPECT_TRUE(local.endsWith("/1/65/local_concept/ck-3")) << local.toStdString();
    EXPECT_TRUE(upload.ConceptFolder(7001, false).endsWith("/1/65/concept/d6-000/d4-00/d2-70/ck-7001"));
    // The files are touched in scrambled order. The list gives the zip, then print before zoom for
    // each page. Page 1 has no number suffix, and the missing zoom-concept2.png is skipped.
    Touch(local, {u"3-zoom-concept.png"_s, u"3-print-concept2.png"_s, u"3-concept.zip"_s, u"3-print-concept.png"_s});
    QStringList list;
    // Returns true because a page count of 2 is accepted.
    EXPECT_TRUE(upload.AddConceptUploadFile(3, true, 2, list));
    EXPECT_EQ(Names(list), (QStringList{u"3-concept.zip"_s, u"3-print-concept.png"_s, u"3-zoom-concept.png"_s,
                                        u"3-print-concept2.png"_s}));
    EXPECT_EQ(upload.ConceptZoomPicture(3, true), local + u"/3-zoom-concept.png"_s);

    // The name goes into the one line; the other members stay.
    ASSERT_TRUE(WriteTextFile(local + u"/3.dat"_s, u"{\"concept_key\":3,\"image_cnt\":2}\n"_s));
    // The name mixes Hangul and quotes. The result is compared as a parsed object, so escaping
    // must be right and member order does not matter.
    EXPECT_TRUE(upload.SetConceptName(3, u"이차방정식 \"근\""_s));
    const QString line = ReadFirstLine(local + u"/3.dat"_s);
    EXPECT_EQ(QJsonDocument::fromJson(line.toUtf8()).object(),
              (QJsonObject{{"concept_key", 3}, {"image_cnt", 2}, {"concept_name", u"이차방정식 \"근\""_s}}));
    // No description: nothing to write. A broken one is not overwritten.
    EXPECT_TRUE(upload.SetConceptName(4, u"없음"_s));
    EXPECT_FALSE(QFileInfo::exists(upload.ConceptFolder(4, true)));
    ASSERT_TRUE(WriteBytes(local + u"/3.dat"_s, "{\"concept_key\": 3"));
    QString error;
    // An unparsable description makes SetConceptName return false and fill error, and the file is
    // left byte for byte as it was.
    EXPECT_FALSE(upload.SetConceptName(3, u"새 이름"_s, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFirstLine(local + u"/3.dat"_s), u"{\"concept_key\": 3"_s);
}

// A count of zero or less lists only the zip, and page 10 finds zoom-concept10.png. A count above
// kMaxConceptPages returns false and appends nothing. "5-zoom-concept-old.png" never matches a
// page.
TEST_F(ContentFilesTest, AConceptsPagesAreLookedForAmongItsFilesUpToAMaximum) {
    const QString folder = upload.ConceptFolder(5, true);
    Touch(folder, {u"5-concept.zip"_s, u"5-print-concept.png"_s, u"5-zoom-concept.png"_s, u"5-zoom-concept2.png"_s,
                   u"5-print-concept3.png"_s, u"5-zoom-concept10.png"_s, u"5-zoom-concept-old.png"_s});
    const QStringList three = {u"5-concept.zip"_s, u"5-print-concept.png"_s, u"5-zoom-concept.png"_s,
                               u"5-zoom-concept2.png"_s, u"5-print-concept3.png"_s};
    struct Case {
        const char* name;
        int count;
        bool believed;
        QStringList files;
    } cases[] = {
        {"three pages", 3, true, three},
        {"one page", 1, true, {u"5-concept.zip"_s, u"5-print-concept.png"_s, u"5-zoom-concept.png"_s}},
        {"ten pages, some missing", 10, true, three + QStringList{u"5-zoom-concept10.png"_s}},
        {"none", 0, true, {u"5-concept.zip"_s}},
        {"fewer than none", -3, true, {u"5-concept.zip"_s}},
        {"the most a concept has", kMaxConceptPages, true, three + QStringList{u"5-zoom-concept10.png"_s}},
        {"one more", kMaxConceptPages + 1, false, {}},
        {"two billion", 2000000000, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list;
        EXPECT_EQ(upload.AddConceptUploadFile(5, true, c.count, list), c.believed);
        EXPECT_EQ(Names(list), c.files);
    }
}

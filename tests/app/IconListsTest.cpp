/*
 * Checks the picture lists loaded from the installed share folder and from a damaged copy of it.
 * The first test loads every list named by IconListSpecs and checks each one's count, common size
 * and lookups, then that Clear empties them. The second removes one file from a copy and shows
 * that Load reports that file by path while the other lists still fill.
 */
#include "screens/common/IconLists.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {
// The build-defined NUMIRA_TEST_SHARE_DIR literal and the fixed subpath are joined at compile time
// into the root that Load reads from.
const QString kInstallRoot = QStringLiteral(NUMIRA_TEST_SHARE_DIR "/quillfen/numira");

// A copy of the program's pictures that a test may damage.
QString CopyPictures(const QTemporaryDir& temp) {
    const QString from = kInstallRoot + "/manager/image";
    const QString to = temp.path() + "/manager/image";
    // Walks every file under manager/image, subfolders included, so the copy has the same layout
    // as the installed pictures.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Keeps each file's path relative to the source: file.mid(from.size()) drops the source
        // prefix, so ".../manager/image/exam/a.png" becomes "/exam/a.png", which is appended to
        // the target folder.
        const QString target = to + file.mid(from.size());
        // The target folder is made first because QFile::copy does not create missing folders.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
    // Returns the temporary root rather than the image folder, so it can be passed to Load in
    // place of kInstallRoot.
    return temp.path();
}
} // namespace

TEST(IconLists, EveryListLoadsInOrderWithItsSize) {
    TIconLists icons;
    QString error;
    ASSERT_TRUE(icons.Load(kInstallRoot, &error)) << error.toStdString();
    for (const TIconListSpec& spec : IconListSpecs()) {
        const TImageList& list = icons.list(spec.id);
        ASSERT_EQ(list.count(), spec.files.size()) << spec.name;
        EXPECT_TRUE(list.imageSize.isValid()) << spec.name;
        for (const QPixmap& image : list.images) {
            EXPECT_EQ(image.size(), list.imageSize) << spec.name;
        }
    }
    EXPECT_EQ(icons.list(TIconListId::ImgAnswerKind).count(), 15);
    // An index past the end of a list gives a null icon instead of failing.
    EXPECT_TRUE(icons.icon(TIconListId::ImgLevel, 99).isNull());
    EXPECT_FALSE(icons.picture("exam", "selected").isNull());
    EXPECT_FALSE(icons.picture("exam", "exampreview-empty").isNull());
    icons.Clear();
    EXPECT_FALSE(icons.isLoaded());
    EXPECT_EQ(icons.list(TIconListId::ImgAnswerKind).count(), 0);
}

TEST(IconLists, AMissingPictureIsNamedAndTheRestStillLoads) {
    QTemporaryDir temp;
    const QString root = CopyPictures(temp);
    const QString missing = root + "/manager/image/exam/sbj_n.png";
    ASSERT_TRUE(QFile::remove(missing));
    TIconLists icons;
    QString error;
    // Load reports failure when any file is missing, and the error text names the missing file by
    // its full path.
    EXPECT_FALSE(icons.Load(root, &error));
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    const TImageList& answers = icons.list(TIconListId::ImgAnswerKind);
    // The answer-kind list still holds all 15 entries, and the entry checked below still has the
    // list's image size.
    ASSERT_EQ(answers.count(), 15);
    EXPECT_EQ(answers.at(5).size(), answers.imageSize);
    EXPECT_EQ(icons.list(TIconListId::ImgColors).count(), 9);
}

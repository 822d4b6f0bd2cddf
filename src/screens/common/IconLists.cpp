/*
 * Loads the program's icon lists from PNG files under the install root and hands out their
 * pictures by position, and loads single pictures on demand through Qt's global pixmap cache. Load
 * fills each list IconListSpecs describes, puts transparent blanks in place of unreadable files so
 * later positions stay aligned, and reports all missing paths at once. Clear empties every list so
 * Load can run again.
 */
#include "screens/common/IconLists.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>

QPixmap TImageList::at(int index) const {
    // Both ends are checked, so a negative code also gets an empty picture.
    if (index < 0 || index >= count()) {
        return {};
    }
    return images[static_cast<size_t>(index)];
}

QString TIconLists::picturePath(const QString& folder, const QString& name) const {
    return m_imageRoot + QLatin1Char('/') + folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

bool TIconLists::Load(const QString& installRoot, QString* error) {
    // Cleared first so a second Load does not append to the lists of the first.
    Clear();
    m_imageRoot = installRoot + QStringLiteral("/manager/image");
    QStringList missing;
    for (const TIconListSpec& spec : IconListSpecs()) {
        TImageList& list = m_lists[static_cast<size_t>(spec.id)];
        std::vector<bool> loaded;
        for (const QString& name : spec.files) {
            const QString path = picturePath(QString::fromLatin1(spec.folder), name);
            QImageReader reader(path, "png");
            const QImage image = reader.read();
            if (image.isNull()) {
                missing << path;
                // The empty placeholder keeps the later pictures at their positions.
                list.images.emplace_back();
                loaded.push_back(false);
                continue;
            }
            list.images.push_back(QPixmap::fromImage(image));
            loaded.push_back(true);
        }
        // The list's size is that of its last picture.
        for (auto it = list.images.rbegin(); it != list.images.rend(); ++it) {
            if (!it->isNull()) {
                list.imageSize = it->size();
                break;
            }
        }
        for (size_t i = 0; i < list.images.size(); ++i) {
            if (!loaded[i] && list.imageSize.isValid()) {
                QPixmap blank(list.imageSize);
                blank.fill(Qt::transparent);
                list.images[i] = blank;
            }
        }
    }
    // Set even when files were missing; the return value tells the caller.
    m_loaded = true;
    if (!missing.isEmpty()) {
        if (error) {
            *error = QStringLiteral("프로그램 그림 파일을 읽을 수 없습니다:\n%1").arg(missing.join(QLatin1Char('\n')));
        }
        return false;
    }
    return true;
}

void TIconLists::Clear() {
    for (TImageList& list : m_lists) {
        list.images.clear();
        list.imageSize = QSize();
    }
    m_loaded = false;
}

QPixmap TIconLists::picture(const QString& folder, const QString& name) const {
    const QString path = picturePath(folder, name);
    QPixmap pixmap;
    // Keyed by the full path; a missing file is never cached, so each call tries to load it again.
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path, "png");
        if (!pixmap.isNull()) {
            QPixmapCache::insert(path, pixmap);
        }
    }
    return pixmap;
}

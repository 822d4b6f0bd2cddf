#pragma once

#include "model/IconTable.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <array>
#include <vector>

// One list of same-sized pictures; a code's picture is found by position.
struct TImageList {
    QSize imageSize;
    std::vector<QPixmap> images;

    int count() const { return static_cast<int>(images.size()); }
    // The picture at the position, or an empty picture for a position out of
    // range (a code the list does not know).
    QPixmap at(int index) const;
};

// The shared icon lists, loaded once at start-up from
// "<install root>/manager/image/<folder>/<name>.png" and freed when the main
// window closes.
class TIconLists {
public:
    // Loads every list in order. A missing or unreadable picture does not stop
    // the others: it is drawn as an empty picture of the list's size, and the
    // result is false with error naming the file(s).
    bool Load(const QString& installRoot, QString* error = nullptr);
    void Clear();
    bool isLoaded() const { return m_loaded; }

    const TImageList& list(TIconListId id) const { return m_lists[static_cast<size_t>(id)]; }
    QPixmap icon(TIconListId id, int index) const { return list(id).at(index); }

    // A picture outside the lists (select marks, preview placeholder), loaded
    // on first use; empty when the file is missing.
    QPixmap picture(const QString& folder, const QString& name) const;
    QString picturePath(const QString& folder, const QString& name) const;

private:
    QString m_imageRoot;
    std::array<TImageList, kIconListCount> m_lists;
    bool m_loaded = false;
};

#pragma once

#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QDrag;

// What a card drag carries: the dragged card itself (the drag object of the
// card screens). Drop targets take any drag whose data is of this kind.
class TMyDragObject : public QMimeData {
    Q_OBJECT
public:
    static inline const QString kFormat = QStringLiteral("application/x-numira-card");

    explicit TMyDragObject(QWidget* card);

    QWidget* card() const { return m_card; }
    // The drag object of a drop, or nullptr when the drop carries something else.
    static const TMyDragObject* From(const QMimeData* data);

private:
    QPointer<QWidget> m_card;
};

// Starts dragging the card: its snapshot follows the mouse, held at (20, 20).
// Returns when the drag has ended.
Qt::DropAction StartCardDrag(QWidget* card);

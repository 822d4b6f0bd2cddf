/*
 * Wraps a card in mime data that carries the kFormat entry, starts a move-only drag showing a grab
 * of the card, and returns the drop action; From gets the wrapper back.
 */
#include "screens/common/DragObject.h"

#include <QDrag>

TMyDragObject::TMyDragObject(QWidget* card) : m_card(card) { setData(kFormat, QByteArray()); }

const TMyDragObject* TMyDragObject::From(const QMimeData* data) { return qobject_cast<const TMyDragObject*>(data); }

Qt::DropAction StartCardDrag(QWidget* card) {
    auto* drag = new QDrag(card);
    drag->setMimeData(new TMyDragObject(card));
    drag->setPixmap(card->grab());
    drag->setHotSpot(QPoint(20, 20));
    return drag->exec(Qt::MoveAction);
}

/*
 * Packs a dragged row into a fixed-size binary record and unpacks it at the drop. The record does
 * not describe its own layout, so writer and reader must keep the same field order, widths and
 * byte order.
 */
#include "KvPreviewDrag.h"

#include "kvItemData.h"
#include "kvTreeModel.h"

#include <QDataStream>
#include <QMimeData>
#include <QRandomGenerator>

namespace kvdrag {

namespace {
// Token, kind and id: 20 bytes, to be changed together with the streamed fields.
constexpr int kPayloadBytes = 8 + 4 + 8;
}

quint64 processToken()
{
    static const quint64 token = [] {
        quint64 t = 0;
        while (t == 0)
            t = QRandomGenerator::system()->generate64();
        return t;
    }();
    return token;
}

void writePayload(QMimeData *data, const QString &format, qint32 kind, quint64 id)
{
    if (!data)
        return;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << processToken() << kind << id;
    data->setData(format, bytes);
}

Payload readPayload(const QMimeData *data, const QString &format)
{
    Payload p;
    if (!data || !data->hasFormat(format))
        return p;
    const QByteArray bytes = data->data(format);
    // A shorter or longer record leaves the default payload, with valid false.
    if (bytes.size() != kPayloadBytes)
        return p;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint64 token = 0;
    in >> token >> p.kind >> p.id;
    // Kind and id are filled in even when the token differs, so callers must test valid first.
    p.valid = in.status() == QDataStream::Ok && token == processToken();
    return p;
}

} // namespace kvdrag

void writeIndexToMimeData(QMimeData *data, const QString &format, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (auto *tree = qobject_cast<const kvTreeModel *>(index.model())) {
        if (kvItemData *node = tree->objectPointFromIndex(index)) {
            kvdrag::writePayload(data, format, node->getTreeItemType(), node->getID());
            return;
        }
    }
    // For a plain list, row 3 travels as kind 0, id 3.
    kvdrag::writePayload(data, format, 0, quint64(index.row()));
}

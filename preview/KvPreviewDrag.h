#pragma once
// The in-process drag formats of the live view: "grouptree-drag" (a node of
// the device tree or a row of the channel list), "viewtree-drag" (a saved
// view) and "preview-video-drag" (a live window onto another cell).
//
// A drag carries no pointer: its payload is a token drawn once per process,
// the kind of the dragged node and its stable id (the node id of the shared
// tree model, or the row of a list). A drop whose token is not this
// process's own (another program, an earlier run, a hand-made payload) is
// refused before anything is looked up.
#include <QModelIndex>
#include <QString>

class QMimeData;

namespace kvdrag {

constexpr const char *kGroupTreeFormat = "grouptree-drag";
constexpr const char *kViewTreeFormat = "viewtree-drag";
constexpr const char *kVideoFormat = "preview-video-drag";

struct Payload {
    bool valid = false;   // the token was this process's
    qint32 kind = 0;      // tree item type, or 0 for a list row
    quint64 id = 0;       // node id, or the row
};

quint64 processToken();
// Writes the payload of one dragged node under `format`.
void writePayload(QMimeData *data, const QString &format, qint32 kind, quint64 id);
Payload readPayload(const QMimeData *data, const QString &format);

} // namespace kvdrag

// The writer of the tree views and lists: the node behind `index` (an item
// of the shared tree model, or a row of any other model) under `format`.
void writeIndexToMimeData(QMimeData *data, const QString &format, const QModelIndex &index);

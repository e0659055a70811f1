#pragma once
// Reading screen.xml, the custom layouts the layout editor saves: one
// screenName element per layout with its cells (elementScreen) and merged
// windows (elementSelScreen). Kept apart from the editor's widgets so the
// reader runs without them.
#include "KvVideoScreenLayout.h"

#include <QList>
#include <QString>

#include <vector>

class QIODevice;

// One layout read from the file whose cell table can drive a grid.
struct KvCustomLayoutRecord {
    struct Window {
        int leftTop = 0;     // anchor cell index
        int rightBottom = 0; // bottom-right cell index
    };
    int id = 0;
    QString name;
    int rows = 0;
    int columns = 0;
    std::vector<KvCustomScreenCell> cells;
    QList<Window> windows;
};

// Reads the layouts of a screen.xml document. A layout without a usable
// ScreenID takes firstId plus its position; one with an id beyond lastId, or
// whose cells fail KvVideoScreenLayout::isValidCustomTable, is skipped with
// a warning. False (and the parser's message in *error) when the bytes are
// not XML.
bool kvReadCustomLayouts(QIODevice *in, int firstId, int lastId, QList<KvCustomLayoutRecord> *layouts,
                         QString *error = nullptr);

#include "KvCustomLayoutXml.h"

#include <QDebug>
#include <QDomDocument>
#include <QIODevice>

#include <limits>

namespace {
const QString kLayout = QStringLiteral("screenName");
const QString kCell = QStringLiteral("elementScreen");
const QString kWindow = QStringLiteral("elementSelScreen");

int intAttribute(const QDomElement &e, const QString &name)
{
    bool ok = false;
    const int v = e.attribute(name).toInt(&ok);
    return ok ? v : 0;
}

// The last pixel of a span of `size` from `first`; a file's numbers may lie
// anywhere in the int range, so the sum is taken wide and held to it.
int lastPixel(int first, int size)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), qint64(first) + size - 1,
                              std::numeric_limits<int>::max()));
}
} // namespace

bool kvReadCustomLayouts(QIODevice *in, int firstId, int lastId, QList<KvCustomLayoutRecord> *layouts,
                         QString *error)
{
    layouts->clear();
    QDomDocument doc;
    QString message;
    if (!doc.setContent(in, true, &message)) {
        if (error)
            *error = message;
        return false;
    }
    const QDomNodeList nodes = doc.documentElement().childNodes();
    for (int p = 0; p < nodes.count(); ++p) {
        const QDomElement e = nodes.at(p).toElement();
        if (e.isNull() || e.tagName() != kLayout)
            continue;
        KvCustomLayoutRecord layout;
        bool ok = false;
        layout.id = e.attribute(QStringLiteral("ScreenID")).toInt(&ok);
        if (!ok || layout.id <= 0)
            layout.id = firstId + p;
        if (layout.id > lastId)
            continue;
        layout.name = e.attribute(QStringLiteral("name"));
        layout.rows = intAttribute(e, QStringLiteral("row"));
        layout.columns = intAttribute(e, QStringLiteral("colum"));
        constexpr size_t kMaxCells =
            size_t(KvVideoScreenLayout::kMaxCustomSide) * size_t(KvVideoScreenLayout::kMaxCustomSide);
        for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (layout.cells.size() > kMaxCells)
                break;
            if (child.tagName() == kCell) {
                KvCustomScreenCell c;
                c.value = intAttribute(child, QStringLiteral("value"));
                c.rowSpan = intAttribute(child, QStringLiteral("rowSpan"));
                c.columnSpan = intAttribute(child, QStringLiteral("columnSpan"));
                c.right_line = intAttribute(child, QStringLiteral("right_line"));
                c.buttom_line = intAttribute(child, QStringLiteral("buttom_line"));
                const int x = intAttribute(child, QStringLiteral("Rect_x"));
                const int y = intAttribute(child, QStringLiteral("Rect_y"));
                c.rect = QRect(QPoint(x, y), QPoint(lastPixel(x, intAttribute(child, QStringLiteral("Rect_w"))),
                                                    lastPixel(y, intAttribute(child, QStringLiteral("Rect_h")))));
                layout.cells.push_back(c);
            } else if (child.tagName() == kWindow) {
                KvCustomLayoutRecord::Window w;
                w.leftTop = intAttribute(child, QStringLiteral("SelRect_left_top"));
                w.rightBottom = intAttribute(child, QStringLiteral("SelRect_right_bottom"));
                layout.windows.append(w);
            }
        }
        // A hand-edited or damaged layout (no cells, huge or missing sizes,
        // a cell count that is not rows x columns, spans leaving the grid or
        // overlapping) would divide by zero or read past the cells in the
        // grid: it is skipped whole.
        if (!KvVideoScreenLayout::isValidCustomTable(layout.cells, layout.rows, layout.columns)) {
            qWarning() << "screen.xml: layout" << layout.id << layout.name << "skipped:" << layout.rows << "x"
                       << layout.columns << "with" << layout.cells.size() << "cells is no valid grid";
            continue;
        }
        layouts->append(layout);
    }
    return true;
}

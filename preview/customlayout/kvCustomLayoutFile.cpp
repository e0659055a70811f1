// screen.xml: the custom layouts of the editor's registry, one screenName
// element per layout with its cells and merged windows. Written without an
// XML declaration; read with or without one.
#include "kvcustomcutwidget.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvVideoScreenLayout.h"
#include "Model_MsgHelper.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

namespace {
constexpr int kTextSaved = 1266;
constexpr int kTextSaveFailed = 2769;
constexpr int kLayoutFileMsgMs = 3000;
const QString kRoot = QStringLiteral("customScreenConfig");
const QString kLayout = QStringLiteral("screenName");
const QString kCell = QStringLiteral("elementScreen");
const QString kWindow = QStringLiteral("elementSelScreen");

int intAttribute(const QDomElement &e, const QString &name)
{
    bool ok = false;
    const int v = e.attribute(name).toInt(&ok);
    return ok ? v : 0;
}
} // namespace

QString kvcustomcutwidget::screenFilePath()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    const QString ini = settings ? settings->fileName() : QString();
    const int slash = ini.lastIndexOf(QLatin1Char('/'));
    return (slash >= 0 ? ini.left(slash + 1) : QString()) + QStringLiteral("screen.xml");
}

void kvcustomcutwidget::ExportInfo(bool silent)
{
    QDomDocument doc;
    QDomElement root;
    for (auto it = m_CustomWidgets.cbegin(); it != m_CustomWidgets.cend(); ++it) {
        const kvCustomScreen *s = it.value();
        if (it.key() > kLastId || !s)
            continue;
        if (root.isNull()) {
            root = doc.createElement(kRoot);
            doc.appendChild(root);
        }
        QDomElement layout = doc.createElement(kLayout);
        layout.setAttribute(QStringLiteral("name"), s->m_name);
        layout.setAttribute(QStringLiteral("row"), s->m_rows);
        layout.setAttribute(QStringLiteral("colum"), s->m_columns);
        layout.setAttribute(QStringLiteral("ScreenID"), it.key());
        for (const kvCustomScreen::ScreenInfo &c : s->m_screens) {
            QDomElement cell = doc.createElement(kCell);
            cell.setAttribute(QStringLiteral("value"), c.value);
            cell.setAttribute(QStringLiteral("rowSpan"), c.rowSpan);
            cell.setAttribute(QStringLiteral("columnSpan"), c.columnSpan);
            cell.setAttribute(QStringLiteral("right_line"), c.right_line);
            cell.setAttribute(QStringLiteral("buttom_line"), c.buttom_line);
            cell.setAttribute(QStringLiteral("Rect_x"), c.rect.left());
            cell.setAttribute(QStringLiteral("Rect_y"), c.rect.top());
            cell.setAttribute(QStringLiteral("Rect_w"), c.rect.right() - c.rect.left() + 1);
            cell.setAttribute(QStringLiteral("Rect_h"), c.rect.bottom() - c.rect.top() + 1);
            layout.appendChild(cell);
        }
        for (const kvCustomScreen::selScreenInfo &w : s->m_selScreens) {
            QDomElement window = doc.createElement(kWindow);
            window.setAttribute(QStringLiteral("SelRect_left_top"), w.leftTop);
            window.setAttribute(QStringLiteral("SelRect_right_bottom"), w.rightBottom);
            layout.appendChild(window);
        }
        root.appendChild(layout);
    }
    QFile file(screenFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        qWarning() << "cannot write" << file.fileName() << file.errorString();
        if (!silent)
            Msg()->setMsg(LoadStringFromID(kTextSaveFailed), false, 0, false, kLayoutFileMsgMs, true);
        return;
    }
    QTextStream out(&file);
    out.setCodec(QTextCodec::codecForName("UTF-8"));
    // Written without a declaration (the stream's encoding policy would add
    // one); the reader takes files with and without it.
    doc.save(out, 4, QDomNode::EncodingFromDocument);
    out.flush();
    file.close();
    if (!silent)
        Msg()->setMsg(LoadStringFromID(kTextSaved), true, 0, false, kLayoutFileMsgMs, false);
}

void kvcustomcutwidget::ImportInfo()
{
    QFile file(screenFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QDomDocument doc;
    QString error;
    if (!doc.setContent(&file, true, &error)) {
        if (file.size() > 0)
            qWarning() << "screen.xml is not readable XML:" << error;
        return;
    }
    const QDomNodeList nodes = doc.documentElement().childNodes();
    for (int p = 0; p < nodes.count(); ++p) {
        const QDomElement e = nodes.at(p).toElement();
        if (e.isNull() || e.tagName() != kLayout)
            continue;
        bool ok = false;
        int id = e.attribute(QStringLiteral("ScreenID")).toInt(&ok);
        if (!ok || id <= 0)
            id = kFirstId + p;
        if (id > kLastId)
            continue;
        const QString name = e.attribute(QStringLiteral("name"));
        const int rows = intAttribute(e, QStringLiteral("row"));
        const int columns = intAttribute(e, QStringLiteral("colum"));
        std::vector<kvCustomScreen::ScreenInfo> cells;
        QList<kvCustomScreen::selScreenInfo> merged;
        for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (cells.size() > size_t(KvVideoScreenLayout::kMaxCustomSide * KvVideoScreenLayout::kMaxCustomSide))
                break;
            if (child.tagName() == kCell) {
                kvCustomScreen::ScreenInfo c;
                c.value = intAttribute(child, QStringLiteral("value"));
                c.rowSpan = intAttribute(child, QStringLiteral("rowSpan"));
                c.columnSpan = intAttribute(child, QStringLiteral("columnSpan"));
                c.right_line = intAttribute(child, QStringLiteral("right_line"));
                c.buttom_line = intAttribute(child, QStringLiteral("buttom_line"));
                const int x = intAttribute(child, QStringLiteral("Rect_x"));
                const int y = intAttribute(child, QStringLiteral("Rect_y"));
                c.rect = QRect(QPoint(x, y), QPoint(x + intAttribute(child, QStringLiteral("Rect_w")) - 1,
                                                    y + intAttribute(child, QStringLiteral("Rect_h")) - 1));
                cells.push_back(c);
            } else if (child.tagName() == kWindow) {
                kvCustomScreen::selScreenInfo w;
                w.leftTop = intAttribute(child, QStringLiteral("SelRect_left_top"));
                w.rightBottom = intAttribute(child, QStringLiteral("SelRect_right_bottom"));
                merged.append(w);
            }
        }
        // A hand-edited or damaged layout (no cells, huge or missing sizes,
        // a cell count that is not rows x columns, spans leaving the grid or
        // overlapping) would divide by zero or read past the cells in the
        // grid: it is skipped whole.
        if (!KvVideoScreenLayout::isValidCustomTable(cells, rows, columns)) {
            qWarning() << "screen.xml: layout" << id << name << "skipped:" << rows << "x" << columns << "with"
                       << cells.size() << "cells is no valid grid";
            continue;
        }
        auto *stored = new kvCustomScreen(nullptr);
        stored->m_screenID = id;
        stored->initLayout();
        stored->loadLayout(cells, name, rows, columns, merged);
        storeLayout(id, stored);
        // Only the five custom slots of the layout table take a custom grid.
        if (id >= kFirstId)
            if (KvVideoScreenLayoutManager *manager = KvVideoScreenLayoutManager::instance())
                if (KvVideoScreenLayout *layout = manager->getLayout(id))
                    layout->SetScreens(cells, rows, columns);
    }
}

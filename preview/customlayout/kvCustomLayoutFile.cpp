// screen.xml: the custom layouts of the editor's registry, one screenName
// element per layout with its cells and merged windows. Written without an
// XML declaration; read with or without one.
#include "kvcustomcutwidget.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvCustomLayoutXml.h"
#include "KvVideoScreenLayout.h"
#include "KvWriteFolder.h"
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
} // namespace

QString kvcustomcutwidget::screenFilePath()
{
    return KvAppSettings::configFolder() + QStringLiteral("/screen.xml");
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
    QByteArray bytes;
    {
        QTextStream out(&bytes, QIODevice::WriteOnly);
        out.setCodec(QTextCodec::codecForName("UTF-8"));
        // Written without a declaration (the stream's encoding policy would
        // add one); the reader takes files with and without it.
        doc.save(out, 4, QDomNode::EncodingFromDocument);
        out.flush();
    }
    // The file before stays until the new one is whole on the disk: a disk
    // that fills while it is written loses no layout saved before.
    const QString path = screenFilePath();
    const kvwritefolder::WholeFile written = kvwritefolder::writeWhole(path, bytes, kvwritefolder::Existing::Replace);
    if (written != kvwritefolder::WholeFile::Saved) {
        // Told also after the editor's window closed: the layouts changed
        // there would be gone at the next start without a word.
        qWarning() << "cannot write" << path;
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(kvwritefolder::notWrittenText(written, path, kTextSaveFailed), false, 0, false,
                        kLayoutFileMsgMs, true);
        return;
    }
    if (!silent)
        Msg()->setMsg(LoadStringFromID(kTextSaved), true, 0, false, kLayoutFileMsgMs, false);
}

void kvcustomcutwidget::ImportInfo()
{
    QFile file(screenFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QList<KvCustomLayoutRecord> layouts;
    QString error;
    if (!kvReadCustomLayouts(&file, kFirstId, kLastId, &layouts, &error)) {
        if (file.size() > 0)
            qWarning() << "screen.xml is not readable XML:" << error;
        return;
    }
    for (const KvCustomLayoutRecord &layout : layouts) {
        QList<kvCustomScreen::selScreenInfo> merged;
        for (const KvCustomLayoutRecord::Window &w : layout.windows) {
            kvCustomScreen::selScreenInfo m;
            m.leftTop = w.leftTop;
            m.rightBottom = w.rightBottom;
            merged.append(m);
        }
        auto *stored = new kvCustomScreen(nullptr);
        stored->m_screenID = layout.id;
        stored->initLayout();
        stored->loadLayout(layout.cells, layout.name, layout.rows, layout.columns, merged);
        storeLayout(layout.id, stored);
        // Only the five custom slots of the layout table take a custom grid.
        if (layout.id >= kFirstId)
            if (KvVideoScreenLayoutManager *manager = KvVideoScreenLayoutManager::instance())
                if (KvVideoScreenLayout *grid = manager->getLayout(layout.id))
                    grid->SetScreens(layout.cells, layout.rows, layout.columns);
    }
}

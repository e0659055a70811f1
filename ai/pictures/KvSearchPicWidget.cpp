#include "KvSearchPicWidget.h"

#include "CXmlLanguage.h"
#include "KvFaceImageWidget.h"
#include "KvFlowlayout.h"
#include "KvPictureRecords.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDebug>
#include <QMetaMethod>
#include <QMetaType>
#include <QScrollArea>
#include <QScrollBar>

namespace {
constexpr int kTextQuickCompare = 612;
const QString kGridKeyFace = QStringLiteral("FaceImage");
const QString kGridKeyStart = QStringLiteral("StartTime");
} // namespace

const QString KvSearchPicWidget::kWidestTitle = QStringLiteral("8888-88-88 88:88:88");

KvSearchPicWidget::KvSearchPicWidget(QWidget *parent) : QFrame(parent)
{
    qRegisterMetaType<QJsonObject>("QJsonObject");
    m_flowLayout = new KvFlowlayout(this, kMargin, kSpacing, kSpacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setLayout(m_flowLayout);
    m_popMenu = new kvPopMenuWidget(this);
    m_quickCompareAction = new QAction(m_popMenu);
    connect(m_quickCompareAction, &QAction::triggered, this, [this] {
        if (m_contextTile)
            emit quickCompareReq(QVariant(m_contextTile->id));
    });
    m_quickCompareAction->setText(LoadStringFromID(kTextQuickCompare));
    m_popMenu->addAction(m_quickCompareAction);
    installEventFilter(this);
}

KvSearchPicWidget::~KvSearchPicWidget() = default;

QList<KvFaceImageWidget *> KvSearchPicWidget::ordered(const QList<KvFaceImageWidget *> &keys) const
{
    QList<KvFaceImageWidget *> out;
    for (int i = 0; i < m_flowLayout->count(); ++i) {
        auto *tile = qobject_cast<KvFaceImageWidget *>(m_flowLayout->itemAt(i)->widget());
        if (tile && keys.contains(tile))
            out << tile;
    }
    return out;
}

QList<KvFaceImageWidget *> KvSearchPicWidget::faceTiles() const { return ordered(m_faceTiles.keys()); }

QList<KvFaceImageWidget *> KvSearchPicWidget::plateTiles() const { return ordered(m_plateTiles.keys()); }

KvFaceImageWidget *KvSearchPicWidget::firstFaceTileWithId(const QVariant &id) const
{
    for (KvFaceImageWidget *tile : faceTiles()) {
        if (tile->id == id)
            return tile;
    }
    return nullptr;
}

void KvSearchPicWidget::DelAllPic()
{
    m_recordTiles = false;
    m_picsAdded = false;
    m_contextTile = nullptr;
    m_popMenu->hide();
    const QList<KvFaceImageWidget *> all = m_faceTiles.keys() + m_plateTiles.keys();
    for (KvFaceImageWidget *tile : all) {
        m_flowLayout->removeWidget(tile);
        // Hidden at once: until it is deleted the tile must not take clicks.
        tile->hide();
        tile->deleteLater();
    }
    for (KvFaceImageWidget *tile : qAsConst(m_spareTiles))
        tile->deleteLater(); // out of the grid and hidden already
    m_spareTiles.clear();
    m_faceTiles.clear();
    m_plateTiles.clear();
}

void KvSearchPicWidget::DelAllPicKeepingTiles()
{
    if (!m_recordTiles || !m_plateTiles.isEmpty() || !m_spareTiles.isEmpty()) {
        DelAllPic();
        return;
    }
    const QList<KvFaceImageWidget *> tiles = faceTiles();
    m_picsAdded = false;
    m_contextTile = nullptr;
    m_popMenu->hide();
    for (KvFaceImageWidget *tile : tiles) {
        m_flowLayout->removeWidget(tile);
        tile->hide(); // takes no clicks while put by
    }
    m_faceTiles.clear();
    m_spareTiles = tiles;
}

void KvSearchPicWidget::DelSelPic()
{
    for (KvFaceImageWidget *tile : faceTiles()) {
        if (!tile->isSel())
            continue;
        m_flowLayout->removeWidget(tile);
        m_faceTiles.remove(tile);
        if (m_contextTile == tile)
            m_contextTile = nullptr;
        delete tile;
    }
}

int KvSearchPicWidget::calcPicSizeByUsable(int usable, int &w, int &h) const
{
    const int hs = m_flowLayout->horizontalSpacing();
    const int d4 = (usable - (kFewColumns - 1) * hs) / kFewColumns;
    const int d7 = (usable - (kManyColumns - 1) * hs) / kManyColumns;
    // A tile keeps room for its whole date title where four such tiles fit
    // a row; below that the floor lets four narrower tiles share the row.
    const int t = fontMetrics().horizontalAdvance(kWidestTitle) + kTitleRoom;
    const int m = t <= d4 ? t : kMinTileWidth;
    int cols = kFewColumns;
    if (d7 > m) {
        w = d7;
        cols = kManyColumns;
    } else if (d4 > m) {
        w = d4;
    } else {
        w = m;
    }
    h = (4 * w) / 3;
    return cols;
}

void KvSearchPicWidget::calcPicSize(int &w, int &h) const
{
    const int left = m_flowLayout->contentsMargins().left();
    const QWidget *reference = m_viewport ? m_viewport : this;
    const int usable = reference->width() - 2 * left - 1;
    const int cols = calcPicSizeByUsable(usable, w, h);
    if (m_faceTiles.isEmpty() || !m_viewport)
        return;
    auto *area = qobject_cast<QScrollArea *>(m_viewport->parentWidget());
    if (!area || m_viewport->width() + m_viewportMarginW < area->width())
        return;
    const int n = m_faceTiles.size();
    const int vs = m_flowLayout->verticalSpacing();
    const int rows = (n + cols - 1) / cols;
    if (2 * left + rows * h + (rows - 1) * vs + m_viewportMarginH <= area->height())
        return;
    int w2 = 0;
    int h2 = 0;
    // The bar is still hidden here, and a hidden bar's width is not the room
    // it will take (a never-shown one reads 100): its size hint is.
    const int cols2 = calcPicSizeByUsable(usable - area->verticalScrollBar()->sizeHint().width(), w2, h2);
    const int rows2 = (n + cols2 - 1) / cols2;
    if (2 * left + rows2 * h2 + (rows2 - 1) * vs <= area->height())
        h = h2;
}

void KvSearchPicWidget::changePicSize()
{
    if (!m_picsAdded)
        return;
    int w = 0;
    int h = 0;
    calcPicSize(w, h);
    for (KvFaceImageWidget *tile : faceTiles() + plateTiles())
        tile->setFixedSize(w, h);
    update();
    qDebug() << "change pic_w:" << w << "change pic_h:" << h << "client:" << size() << "client2:" << geometry();
}

void KvSearchPicWidget::sortByRule(QList<QJsonObject> &records)
{
    for (int i = 0; i < records.size(); ++i) {
        for (int j = i + 1; j < records.size(); ++j) {
            const uint a = kvpictures::unsignedValue(records.at(i).value(kGridKeyStart));
            const uint b = kvpictures::unsignedValue(records.at(j).value(kGridKeyStart));
            if (static_cast<qint32>(a - b) > 0)
                records.swapItemsAt(i, j);
        }
    }
}

void KvSearchPicWidget::SetSelPicEffect(KvFaceImageWidget *tile)
{
    if (!tile || tile->selectRes)
        return;
    for (KvFaceImageWidget *t : faceTiles() + plateTiles())
        t->setSelectRes(false);
    tile->setSelectRes(true);
}

void KvSearchPicWidget::getSelPic(QList<QJsonObject> &out) const
{
    for (KvFaceImageWidget *tile : faceTiles()) {
        const QJsonObject r = m_faceTiles.value(tile);
        if (tile->isSel() && !r.isEmpty())
            out << r;
    }
}

QList<QJsonObject> KvSearchPicWidget::getnoSelPic() const
{
    QList<QJsonObject> out;
    for (KvFaceImageWidget *tile : faceTiles()) {
        const QJsonObject r = m_faceTiles.value(tile);
        if (!tile->isSel() && !r.isEmpty())
            out << r;
    }
    return out;
}

QList<PlatesImage> KvSearchPicWidget::getSelPlatePic() const
{
    QList<PlatesImage> out;
    for (KvFaceImageWidget *tile : plateTiles()) {
        if (tile->isSel())
            out << m_plateTiles.value(tile);
    }
    return out;
}

bool KvSearchPicWidget::judgePic(const QVariant &id) const
{
    const KvFaceImageWidget *tile = firstFaceTileWithId(id);
    return !(tile && tile->faceId == -1);
}

void KvSearchPicWidget::setAllPicChkStates(bool checked)
{
    const QList<KvFaceImageWidget *> tiles = m_faceTiles.isEmpty() ? plateTiles() : faceTiles();
    for (KvFaceImageWidget *tile : tiles)
        tile->setChkState(checked);
}

void KvSearchPicWidget::setOnePicChkStates(const QJsonObject &record)
{
    for (KvFaceImageWidget *tile : faceTiles()) {
        if (m_faceTiles.value(tile) == record) {
            tile->setChkState(true);
            return;
        }
    }
}

void KvSearchPicWidget::setChkStatus(const QVariant &id)
{
    if (KvFaceImageWidget *tile = firstFaceTileWithId(id))
        tile->setChkState(!tile->isSel());
}

void KvSearchPicWidget::setUnChecked(qint64 id)
{
    if (KvFaceImageWidget *tile = firstFaceTileWithId(QVariant(id)))
        tile->setChkState(false);
}

void KvSearchPicWidget::setInitCheck(const QList<QVariant> &ids)
{
    for (KvFaceImageWidget *tile : faceTiles()) {
        if (ids.contains(tile->id))
            tile->setChkState(true);
    }
}

void KvSearchPicWidget::setInitLPDCheck(const QList<QVariant> &ids)
{
    for (KvFaceImageWidget *tile : plateTiles()) {
        if (ids.contains(tile->id))
            tile->setChkState(true);
    }
}

void KvSearchPicWidget::compareName(const QString &text)
{
    for (KvFaceImageWidget *tile : faceTiles())
        tile->setVisible(tile->getTitleText().contains(text, Qt::CaseInsensitive));
    update();
}

void KvSearchPicWidget::selPicStatus(int state)
{
    auto *tile = qobject_cast<KvFaceImageWidget *>(sender());
    QJsonObject copy = m_faceTiles.value(tile);
    copy.insert(QStringLiteral("bFaceImage"), copy.contains(kGridKeyFace));
    emit selPicObj(state, copy);
}

void KvSearchPicWidget::selPicLPDStatus(int state)
{
    auto *tile = qobject_cast<KvFaceImageWidget *>(sender());
    QJsonObject obj{{QStringLiteral("bFaceImage"), false},
                    {QStringLiteral("UUId"), tile ? tile->id.toString() : QString()}};
    emit selPicObj(state, obj);
}

bool KvSearchPicWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::Show && !m_viewport) {
        m_viewport = parentWidget() ? parentWidget()->parentWidget() : nullptr;
        if (m_viewport) {
            m_viewport->installEventFilter(this);
            if (QWidget *outer = m_viewport->parentWidget()) {
                m_viewportMarginW = outer->width() - m_viewport->width();
                m_viewportMarginH = outer->height() - m_viewport->height();
            }
        }
        removeEventFilter(this);
        changePicSize();
    } else if (m_viewport && watched == m_viewport && event->type() == QEvent::Resize) {
        changePicSize();
    } else if (event->type() == QEvent::ContextMenu) {
        auto *tile = qobject_cast<KvFaceImageWidget *>(watched);
        // The menu's one entry is offered only where a page acts on it.
        static const QMetaMethod compareSignal = QMetaMethod::fromSignal(&KvSearchPicWidget::quickCompareReq);
        if (tile && m_faceTiles.contains(tile) && isSignalConnected(compareSignal)) {
            m_contextTile = tile;
            m_popMenu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        }
    }
    return false;
}

void KvSearchPicWidget::hideEvent(QHideEvent *event)
{
    m_popMenu->hide();
    QFrame::hideEvent(event);
}

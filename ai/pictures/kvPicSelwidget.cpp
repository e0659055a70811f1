#include "kvPicSelwidget.h"

#include "FaceOperateObj.h"
#include "KvFaceImageWidget.h"
#include "ResFun.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>

namespace {
enum StripKind { kStripPlain = 0, kStripHead = 1, kStripHeadEngine = 2 };
constexpr int kArrowMinWidth = 36;
constexpr int kArrowIcon = 32;
constexpr int kArrowLooks = 4;
constexpr int kStripWidth = 582;
constexpr int kStripHeight = 130;

// The arrow pictures hold four looks side by side (normal, hover, pressed,
// disabled); the icon takes one look per mode, not the four together.
QIcon arrowIcon(const QString &picture)
{
    const QPixmap sprite(ResFun::GetPngResUrlByName(picture, true));
    if (sprite.isNull())
        return QIcon();
    const int w = sprite.width() / kArrowLooks;
    const auto look = [&](int i) { return sprite.copy(i * w, 0, w, sprite.height()); };
    QIcon icon;
    icon.addPixmap(look(0), QIcon::Normal);
    icon.addPixmap(look(1), QIcon::Active);
    icon.addPixmap(look(3), QIcon::Disabled);
    return icon;
}

QToolButton *arrowButton(const char *name, const QString &icon, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    b->setMinimumWidth(kArrowMinWidth);
    b->setIconSize(QSize(kArrowIcon, kArrowIcon));
    b->setIcon(arrowIcon(icon));
    return b;
}
} // namespace

kvPicSelwidget::kvPicSelwidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvPicSelwidget"));
    resize(kStripWidth, kStripHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_btnForward = arrowButton("btn_forward", QStringLiteral("faceID/left"), this);
    m_picwidget = new QListWidget(this);
    m_picwidget->setObjectName(QStringLiteral("picwidget"));
    m_picwidget->setFrameShape(QFrame::NoFrame);
    m_picwidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_picwidget->setFlow(QListView::LeftToRight);
    m_picwidget->setWrapping(false);
    m_picwidget->setResizeMode(QListView::Adjust);
    m_picwidget->setSpacing(0);
    m_btnBackward = arrowButton("btn_backward", QStringLiteral("faceID/right"), this);
    layout->addWidget(m_btnForward);
    layout->addWidget(m_picwidget);
    layout->addWidget(m_btnBackward);
    connect(m_btnForward, &QToolButton::clicked, this, &kvPicSelwidget::on_btn_forward_clicked);
    connect(m_btnBackward, &QToolButton::clicked, this, &kvPicSelwidget::on_btn_backward_clicked);
}

kvPicSelwidget::~kvPicSelwidget() = default;

QList<KvFaceImageWidget *> kvPicSelwidget::tiles() const
{
    QList<KvFaceImageWidget *> out;
    for (int row = 0; row < m_picwidget->count(); ++row) {
        auto *tile = qobject_cast<KvFaceImageWidget *>(m_picwidget->itemWidget(m_picwidget->item(row)));
        if (tile && m_faceTiles.contains(tile))
            out << tile;
    }
    return out;
}

KvFaceImageWidget *kvPicSelwidget::addTile(const QJsonObject &record, const QString &pictureKey, int kind,
                                           int number)
{
    const QByteArray picture = QByteArray::fromBase64(record.value(pictureKey).toString().toUtf8());
    auto *tile = new KvFaceImageWidget(picture, kind, this, false, false);
    tile->setChkState(true);
    tile->listIndex = number;
    auto *item = new QListWidgetItem(m_picwidget);
    item->setSizeHint(QSize(kEntryWidth, kEntryHeight));
    m_picwidget->setItemWidget(item, tile);
    m_faceTiles.insert(tile, record);
    m_faceItems.insert(tile, item);
    connect(tile, &KvFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
    return tile;
}

void kvPicSelwidget::removeTile(KvFaceImageWidget *tile)
{
    QListWidgetItem *item = m_faceItems.take(tile);
    m_faceTiles.remove(tile);
    if (item) {
        m_picwidget->removeItemWidget(item);
        delete m_picwidget->takeItem(m_picwidget->row(item));
    }
    // Gone at once: the view would only schedule it for deletion.
    delete tile;
}

void kvPicSelwidget::AddPicWidget(const QList<QJsonObject> &records, bool clear)
{
    if (clear) {
        for (KvFaceImageWidget *tile : tiles())
            removeTile(tile);
    }
    for (const QJsonObject &r : records) {
        if (std::find(m_faceTiles.cbegin(), m_faceTiles.cend(), r) != m_faceTiles.cend())
            continue;
        const QString key = r.value(QStringLiteral("bFaceImage")).toBool() ? QStringLiteral("FaceImage")
                                                                             : QStringLiteral("Image1");
        const int number = m_picwidget->count() + 1;
        KvFaceImageWidget *tile = addTile(r, key, kStripPlain, number);
        tile->setFixedSize(kEntryWidth, kPlainTileHeight);
        tile->setTitleText(QString::number(number));
        if (clear)
            connect(tile, &KvFaceImageWidget::sendChkStatus, this, &kvPicSelwidget::CurPicSel);
    }
}

QString kvPicSelwidget::headPictureKey(const QJsonObject &record)
{
    const QJsonValue image1 = record.value(QStringLiteral("Image1"));
    return image1.isUndefined() || image1.isNull() ? QStringLiteral("FaceImage") : QStringLiteral("Image1");
}

QString kvPicSelwidget::headTitle(int number, const QJsonObject &record)
{
    const QJsonValue name = record.value(QStringLiteral("Name"));
    const QString text = name.isUndefined() || name.isNull() ? QString() : name.toString();
    return QString::number(number) + text;
}

void kvPicSelwidget::AddHeadPicByMore(const QList<QJsonObject> &records)
{
    for (KvFaceImageWidget *tile : tiles())
        removeTile(tile);
    const int kind = FaceOperateObj::s_EngineType != 0 ? kStripHeadEngine : kStripHead;
    int number = 0;
    for (const QJsonObject &r : records) {
        ++number;
        KvFaceImageWidget *tile = addTile(r, headPictureKey(r), kind, number);
        tile->setFixedSize(kEntryWidth, kEntryHeight);
        connect(tile, &KvFaceImageWidget::picIsClick, this, &kvPicSelwidget::HeadPicClickReq);
        tile->setTitleText(headTitle(number, r));
        tile->id = r.value(QStringLiteral("Id")).toVariant();
        tile->setSimilarityText(QString());
    }
}

void kvPicSelwidget::AddHeadPicBySingle(const QList<QJsonObject> &records)
{
    if (records.isEmpty())
        return;
    const QJsonObject r = records.size() == 1 ? records.first() : records.at(1);
    if (std::find(m_faceTiles.cbegin(), m_faceTiles.cend(), r) != m_faceTiles.cend())
        return;
    const int number = m_faceTiles.size() + 1;
    KvFaceImageWidget *tile = addTile(r, headPictureKey(r), kStripHeadEngine, number);
    tile->setTitleText(headTitle(number, r));
    tile->id = r.value(QStringLiteral("Id")).toVariant();
    tile->setSimilarityText(QString());
    connect(tile, &KvFaceImageWidget::picIsClick, this, &kvPicSelwidget::HeadPicClickReq);
    connect(tile, &KvFaceImageWidget::sendChkStatus, this, &kvPicSelwidget::HeadPicSelReq);
}

void kvPicSelwidget::setBtn(bool disabled)
{
    m_btnForward->setEnabled(!disabled);
    m_btnBackward->setEnabled(!disabled);
}

void kvPicSelwidget::setChkStatus(const QVariant &id)
{
    for (KvFaceImageWidget *tile : tiles()) {
        if (tile->id == id) {
            tile->setChkState(!tile->isSel());
            emit HeadPicSelReq(0);
            return;
        }
    }
}

void kvPicSelwidget::getSelPic(QList<QJsonObject> &out) const
{
    // Strip order breaks ties between equal numbers.
    QList<KvFaceImageWidget *> checked;
    for (KvFaceImageWidget *tile : tiles()) {
        if (tile->isSel())
            checked << tile;
    }
    std::stable_sort(checked.begin(), checked.end(),
                     [](const KvFaceImageWidget *a, const KvFaceImageWidget *b) { return a->listIndex < b->listIndex; });
    out.clear();
    for (KvFaceImageWidget *tile : checked)
        out << m_faceTiles.value(tile);
}

void kvPicSelwidget::delPicById(const QJsonObject &record)
{
    const QJsonValue id = record.value(QStringLiteral("Id"));
    const bool byId = !id.isUndefined() && !id.isNull();
    for (KvFaceImageWidget *tile : tiles()) {
        const QJsonObject r = m_faceTiles.value(tile);
        const bool match = byId ? r.value(QStringLiteral("Id")) == id
                                : r.value(QStringLiteral("SnapId")) == record.value(QStringLiteral("SnapId"));
        if (match) {
            removeTile(tile);
            return;
        }
    }
}

void kvPicSelwidget::delSelPic(const QJsonObject &record)
{
    for (KvFaceImageWidget *tile : tiles()) {
        if (m_faceTiles.value(tile) == record) {
            removeTile(tile);
            return;
        }
    }
}

void kvPicSelwidget::delSelPic()
{
    for (KvFaceImageWidget *tile : tiles()) {
        if (tile->isSel())
            removeTile(tile);
    }
}

void kvPicSelwidget::selPic(bool checked)
{
    for (KvFaceImageWidget *tile : tiles())
        tile->setChkState(checked);
}

void kvPicSelwidget::SetSelPicEffect(KvFaceImageWidget *tile)
{
    if (!tile || tile->selectRes)
        return;
    for (KvFaceImageWidget *t : tiles())
        t->setSelectRes(false);
    tile->setSelectRes(true);
}

void kvPicSelwidget::on_btn_forward_clicked()
{
    const int row = m_picwidget->currentRow();
    if (row > 0)
        m_picwidget->setCurrentRow(row - 1);
}

void kvPicSelwidget::on_btn_backward_clicked()
{
    const int row = m_picwidget->currentRow();
    if (row < m_picwidget->count() - 1)
        m_picwidget->setCurrentRow(row + 1);
}

#include "KvComparePicWidget.h"

#include "CXmlLanguage.h"
#include "KvFlowlayout.h"
#include "Model_MsgHelper.h"
#include "kvAttendanceFaceImageWidget.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QMetaType>
#include <QMouseEvent>

namespace {

constexpr int kTextUpload = 1125;
constexpr int kTextStripFull = 1298;
constexpr int kNoticeMs = 3000;
constexpr int kMenuOffset = 2;

const QString kKeyFace = QStringLiteral("FaceImage");
const QString kKeyImage1 = QStringLiteral("Image1");
const QString kKeyImage = QStringLiteral("Image");
const QString kKeyUpload = QStringLiteral("bUpload");
const QString kKeySel = QStringLiteral("bSelOnUi");

bool missing(const QJsonObject &r, const QString &key)
{
    return r.value(key).isNull() || r.value(key).isUndefined();
}

// Which key holds the picture: "FaceImage" first, then whichever of
// "Image1" and "Image" is there ("Image1" when both are). The record gets a
// null member for every key looked up that it lacks.
QString pictureKey(QJsonObject &r)
{
    QString key = kKeyFace;
    if (missing(r, kKeyFace))
        key = missing(r, kKeyImage1) ? kKeyImage : kKeyImage1;
    QStringList looked{kKeyFace};
    if (key != kKeyFace)
        looked << kKeyImage1 << kKeyImage;
    for (const QString &k : looked) {
        if (!r.contains(k))
            r.insert(k, QJsonValue::Null);
    }
    return key;
}

} // namespace

KvComparePicWidget::KvComparePicWidget(QWidget *parent) : QFrame(parent)
{
    qRegisterMetaType<QJsonObject>("QJsonObject");
    m_picLayout = new KvFlowlayout(this, -1, -1, -1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setLayout(m_picLayout);
    m_stripMenu = new kvPopMenuWidget(this);
    m_uploadAction = new QAction(m_stripMenu);
    connect(m_uploadAction, &QAction::triggered, this, &KvComparePicWidget::onUpload);
    m_uploadAction->setText(LoadStringFromID(kTextUpload));
    m_stripMenu->addAction(m_uploadAction);
}

KvComparePicWidget::~KvComparePicWidget() = default;

QList<kvAttendanceFaceImageWidget *> KvComparePicWidget::tiles() const
{
    QList<kvAttendanceFaceImageWidget *> out;
    for (int i = 0; i < m_picLayout->count(); ++i) {
        auto *tile = qobject_cast<kvAttendanceFaceImageWidget *>(m_picLayout->itemAt(i)->widget());
        if (tile && m_picRecords.contains(tile))
            out << tile;
    }
    return out;
}

int KvComparePicWidget::rowHeight() const
{
    const kvAttendanceFaceImageWidget probe(QByteArray(), m_tileType);
    const QMargins margins = m_picLayout->contentsMargins();
    return margins.top() + probe.sizeHint().height() + margins.bottom();
}

void KvComparePicWidget::removeTile(kvAttendanceFaceImageWidget *tile)
{
    m_picLayout->removeWidget(tile);
    m_picRecords.remove(tile);
    m_picIds.remove(tile);
    if (m_menuTile == tile)
        m_menuTile = nullptr;
    delete tile;
}

void KvComparePicWidget::AddPicWidget(const QList<QJsonObject> &records, bool clear, const QStringList &ids)
{
    if (clear) {
        for (kvAttendanceFaceImageWidget *tile : tiles())
            removeTile(tile);
        m_picRecords.clear();
        m_picIds.clear();
    }
    bool full = false;
    for (int i = 0; i < records.size(); ++i) {
        if (m_picRecords.size() >= kMaxTiles) {
            full = true;
            break;
        }
        const QString id = ids.isEmpty() ? QString() : ids.value(i);
        QJsonObject record = records.at(i);
        const QString key = pictureKey(record);
        const QByteArray picture = QByteArray::fromBase64(record.value(key).toString().toLatin1());
        auto *tile = new kvAttendanceFaceImageWidget(picture, m_tileType, this);
        if (!record.contains(kKeyUpload))
            record.insert(kKeyUpload, QJsonValue::Null);
        const QJsonValue upload = record.value(kKeyUpload);
        if (!upload.isNull())
            tile->setUploadSuccess(upload.toBool(false));
        if (!(upload.isBool() && upload.toBool()))
            tile->installEventFilter(this);
        if (!record.contains(kKeySel))
            record.insert(kKeySel, QJsonValue::Null);
        tile->setChkState(record.value(kKeySel).toBool(false));
        connect(tile, &kvAttendanceFaceImageWidget::sendChkStatus, this, &KvComparePicWidget::picSelReq,
                Qt::UniqueConnection);
        connect(tile, &kvAttendanceFaceImageWidget::sendChkStatus, this,
                [this, tile](int state) { onTileCheck(tile, state); });
        connect(tile, &kvAttendanceFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
        tile->setTitleText(QString::number(m_picRecords.size() + 1));
        m_picLayout->addWidget(tile);
        m_picRecords.insert(tile, record);
        if (!id.isEmpty())
            m_picIds.insert(tile, id);
    }
    if (!full) {
        emit picSelReq(0);
        emit addPicFinish();
        return;
    }
    emit addPicFinish();
    Msg()->setMsg(LoadStringFromID(kTextStripFull), false, 0, false, kNoticeMs, true);
}

void KvComparePicWidget::onTileCheck(kvAttendanceFaceImageWidget *tile, int state)
{
    QJsonObject copy = m_picRecords.value(tile);
    copy.insert(kKeySel, state != 0);
    emit updataCurPicStatus(copy);
    if (!m_picIds.isEmpty())
        emit updataCurPicStatusByStr(m_picIds.value(tile), copy.value(kKeySel).toBool());
}

void KvComparePicWidget::SetSelPicEffect(kvAttendanceFaceImageWidget *tile)
{
    if (!tile || tile->m_bSelRes)
        return;
    for (kvAttendanceFaceImageWidget *t : tiles())
        t->setSelectRes(false);
    tile->setSelectRes(true);
}

void KvComparePicWidget::getSelPic(QList<QJsonObject> &out, bool onlyChecked)
{
    for (kvAttendanceFaceImageWidget *tile : tiles()) {
        if (!onlyChecked || tile->isSel())
            out << m_picRecords.value(tile);
    }
}

void KvComparePicWidget::getAllPic(QList<QJsonObject> &out) { getSelPic(out, false); }

void KvComparePicWidget::setAllPicChkStates(bool checked)
{
    for (kvAttendanceFaceImageWidget *tile : tiles())
        tile->setChkState(checked);
}

void KvComparePicWidget::delSelPic(QList<QJsonObject> &out)
{
    for (kvAttendanceFaceImageWidget *tile : tiles()) {
        if (!tile->isSel())
            continue;
        out << m_picRecords.value(tile);
        removeTile(tile);
    }
}

void KvComparePicWidget::getSelPicByStr(QStringList &out, bool onlyChecked)
{
    for (kvAttendanceFaceImageWidget *tile : tiles()) {
        if (m_picIds.contains(tile) && (!onlyChecked || tile->isSel()))
            out << m_picIds.value(tile);
    }
}

void KvComparePicWidget::getAllPicByStr(QStringList &out) { getSelPicByStr(out, false); }

void KvComparePicWidget::delSelPicByStr(QStringList &out)
{
    for (kvAttendanceFaceImageWidget *tile : tiles()) {
        if (!tile->isSel() || !m_picIds.contains(tile))
            continue;
        out << m_picIds.value(tile);
        removeTile(tile);
    }
}

void KvComparePicWidget::SortPic()
{
    const QList<kvAttendanceFaceImageWidget *> ordered = tiles();
    for (kvAttendanceFaceImageWidget *tile : ordered)
        tile->setTitleText(QString::number(m_picLayout->indexOf(tile) + 1));
}

bool KvComparePicWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::RightButton) {
            m_menuTile = qobject_cast<kvAttendanceFaceImageWidget *>(watched);
            if (m_menuTile) {
                const QPoint at = press->localPos().toPoint() + QPoint(kMenuOffset, kMenuOffset);
                m_stripMenu->popup(m_menuTile->mapToGlobal(at));
            }
        }
    }
    return false;
}

void KvComparePicWidget::onUpload()
{
    if (!m_menuTile)
        return;
    emit uploadPicReq(m_picIds.value(m_menuTile), m_picRecords.value(m_menuTile));
}

void KvComparePicWidget::hideEvent(QHideEvent *event)
{
    m_stripMenu->hide();
    QFrame::hideEvent(event);
}

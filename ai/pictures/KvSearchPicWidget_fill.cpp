// The fill operations of the picture grid: one tile per record, in record
// order, with texts, id and check state from the record.
#include "KvSearchPicWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvDate.h"
#include "KvFaceImageWidget.h"
#include "KvFlowlayout.h"
#include "KvPictureRecords.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"

#include <algorithm>

namespace {

enum FillKind {
    kFillFace = 1,
    kFillFaceEngine = 2,
    kFillGroupFace = 3,
    kFillObject = 4,
    kFillPerson = 6,
    kFillPlate = 7,
};

constexpr int kTextSnapCount = 1707;
constexpr int kTextStranger = 2186;
constexpr int kSimilarityDigits = 6;

const QString kTimePattern = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QByteArray decoded(const QJsonObject &r, const QString &key)
{
    return QByteArray::fromBase64(r.value(key).toString().toLatin1());
}

QString timeText(uint seconds)
{
    return KvDateTime::toString(QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC), kTimePattern);
}

uint startOf(const QJsonObject &r)
{
    return kvpictures::unsignedValue(r.value(QStringLiteral("StartTime")));
}

int chnOf(const QJsonObject &r) { return r.value(QStringLiteral("Chn")).toInt(); }

QString visitorPictureKey(const QJsonObject &snap)
{
    return snap.contains(QStringLiteral("Image1")) ? QStringLiteral("Image1") : QStringLiteral("FaceImage");
}

QString snapCountText(const KvRepeatVisitorsObj &v)
{
    return LoadStringFromID(kTextSnapCount) + QLatin1Char(':') + QString::number(v.uuids.size());
}

} // namespace

int KvSearchPicWidget::engineKind()
{
    return FaceOperateObj::s_EngineType != 0 ? kFillFaceEngine : kFillFace;
}

// The channel's name from the device tree with base in parentheses, or base
// alone when no device is set or the tree has no such channel.
QString KvSearchPicWidget::channelText(int chn, const QString &base) const
{
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    if (!tree)
        tree = kvTreeModel::getGroupModel();
    if (!m_currentDev || !tree)
        return QString();
    QList<kvChannelData *> found;
    tree->getChsForDev(m_currentDev->deviceId(), found, chn, kvTreeModel::DeviceGroupChs);
    if (found.isEmpty() || !found.first())
        return QString();
    return base.isNull() ? found.first()->itemName() : found.first()->itemName() + QLatin1Char('(') + base + QLatin1Char(')');
}

// The "CH" rule: the tree's channel name with "CH<n>" in parentheses, or
// "CH<n>" alone.
QString KvSearchPicWidget::chRuleText(int chn) const
{
    const QString base = QStringLiteral("CH") + QString::number(chn + 1);
    const QString named = channelText(chn, base);
    return named.isEmpty() ? base : named;
}

KvFaceImageWidget *KvSearchPicWidget::makeTile(const QByteArray &picture, int kind, bool sized, int w, int h,
                                               bool showEdit, bool bottomButtons)
{
    auto *tile = new KvFaceImageWidget(picture, kind, this, showEdit, bottomButtons);
    if (sized)
        tile->setFixedSize(w, h);
    return tile;
}

void KvSearchPicWidget::addFaceTile(KvFaceImageWidget *tile, const QJsonObject &record)
{
    m_flowLayout->addWidget(tile);
    m_faceTiles.insert(tile, record);
    if (tile->kind() != kFillPerson)
        tile->installEventFilter(this); // the quick-compare menu
}

void KvSearchPicWidget::finishFill(bool emitSelReq, bool anyTile, bool clearDev)
{
    if (emitSelReq)
        emit picSelReq(0);
    emit addPicFinish();
    if (anyTile)
        m_picsAdded = true;
    if (clearDev)
        m_currentDev = nullptr;
}

void KvSearchPicWidget::connectRecordTile(KvFaceImageWidget *tile)
{
    connect(tile, &KvFaceImageWidget::picIsClick, this, &KvSearchPicWidget::picClickReq, Qt::UniqueConnection);
    connect(tile, &KvFaceImageWidget::sendChkStatus, this, &KvSearchPicWidget::picSelReq, Qt::UniqueConnection);
    connect(tile, &KvFaceImageWidget::sendChkStatus, this, &KvSearchPicWidget::selPicStatus);
}

QList<KvFaceImageWidget *> KvSearchPicWidget::takeRecordTiles(int kind, bool *outOfGrid)
{
    QList<KvFaceImageWidget *> kept;
    *outOfGrid = !m_spareTiles.isEmpty();
    if (m_recordTiles && m_plateTiles.isEmpty() && !(*outOfGrid && !m_faceTiles.isEmpty())) {
        kept = *outOfGrid ? m_spareTiles : faceTiles();
        if (std::any_of(kept.cbegin(), kept.cend(), [kind](const KvFaceImageWidget *t) { return t->kind() != kind; }))
            kept.clear();
    }
    if (kept.isEmpty()) {
        *outOfGrid = false;
        DelAllPic();
        return kept;
    }
    m_spareTiles.clear();
    // What DelAllPic does for the grid, the tiles aside.
    m_picsAdded = false;
    m_contextTile = nullptr;
    m_popMenu->hide();
    m_faceTiles.clear();
    return kept;
}

void KvSearchPicWidget::AddPicWidget(const QList<QJsonObject> &records, const QMap<QVariant, QJsonObject> &groups)
{
    const int kind = engineKind();
    // A page flip shows as many tiles again: building them anew is most of
    // the work of a flip, so the tiles of the last page are filled afresh.
    bool outOfGrid = false;
    QList<KvFaceImageWidget *> kept = takeRecordTiles(kind, &outOfGrid);
    while (kept.size() > records.size()) {
        KvFaceImageWidget *tile = kept.takeLast();
        m_flowLayout->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    int w = 0;
    int h = 0;
    calcPicSize(w, h);
    for (int i = 0; i < records.size(); ++i) {
        const QJsonObject &r = records.at(i);
        const QByteArray picture = decoded(r, QStringLiteral("FaceImage"));
        KvFaceImageWidget *tile = nullptr;
        if (i < kept.size()) {
            tile = kept.at(i);
            tile->resetForPicture(picture);
            tile->setFixedSize(w, h);
        } else {
            tile = makeTile(picture, kind, true, w, h);
        }
        tile->id = r.value(QStringLiteral("UUId")).toVariant();
        tile->setTitleText(timeText(startOf(r)));
        if (!groups.isEmpty()) {
            const QJsonObject group = groups.value(tile->id);
            if (!group.isEmpty())
                tile->setFaceGroupID(group.value(QStringLiteral("GrpId")).toInt());
        }
        tile->setChNameText(chRuleText(chnOf(r)));
        const QJsonValue similarity = r.value(QStringLiteral("Similarity"));
        tile->setSimilarityText(r.contains(QStringLiteral("Similarity"))
                                    ? QStringLiteral("%1%").arg(similarity.toDouble(), 0, 'g', kSimilarityDigits)
                                    : QString());
        if (i < kept.size()) {
            m_faceTiles.insert(tile, r); // filtered and connected already
            if (outOfGrid) {
                m_flowLayout->addWidget(tile);
                tile->show();
            }
            continue;
        }
        connectRecordTile(tile);
        addFaceTile(tile, r);
        connect(tile, &KvFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
    }
    finishFill(true, !records.isEmpty(), true);
    m_recordTiles = true;
}

void KvSearchPicWidget::AddDoubleClickedPic(QList<QJsonObject> &records)
{
    DelAllPic();
    sortByRule(records);
    const int kind = engineKind();
    int w = 0;
    int h = 0;
    calcPicSize(w, h);
    for (const QJsonObject &r : qAsConst(records)) {
        KvFaceImageWidget *tile = makeTile(decoded(r, QStringLiteral("FaceImage")), kind, true, w, h);
        tile->id = r.value(QStringLiteral("UUId")).toVariant();
        connectRecordTile(tile);
        tile->setTitleText(timeText(startOf(r)));
        tile->setChNameText(QStringLiteral("Ch") + QString::number(chnOf(r) + 1));
        tile->setSimilarityText(QString());
        addFaceTile(tile, r);
        connect(tile, &KvFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
    }
    finishFill(true, !records.isEmpty(), false);
}

void KvSearchPicWidget::connectVisitorTile(KvFaceImageWidget *tile)
{
    connect(tile, &KvFaceImageWidget::DoubleClicked, this, &KvSearchPicWidget::picDoubleClickReq,
            Qt::UniqueConnection);
    connect(tile, &KvFaceImageWidget::OpenInfo, this, &KvSearchPicWidget::OpenInfoPage, Qt::UniqueConnection);
    connectRecordTile(tile);
    connect(tile, &KvFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
}

void KvSearchPicWidget::AddRepeatVisitorsPic(const QList<KvRepeatVisitorsObj *> &visitors, bool, int, int minCount)
{
    DelAllPic();
    const int kind = engineKind();
    for (const KvRepeatVisitorsObj *v : visitors) {
        if (!v || v->uuids.size() < minCount)
            continue;
        KvFaceImageWidget *tile =
            makeTile(decoded(v->snapInfo, visitorPictureKey(v->snapInfo)), kind, false, 0, 0, true);
        tile->id = v->snapInfo.value(QStringLiteral("UUId")).toVariant();
        tile->faceId = v->matchedFaceId;
        if (v->matchedFaceId == -1)
            tile->setLabText(LoadStringFromID(kTextStranger));
        else if (!v->matchedFaceInfo.isEmpty())
            tile->setLabText(v->matchedFaceInfo.value(QStringLiteral("Name")).toString());
        tile->setChNameText(snapCountText(*v));
        tile->setSimilarityText(QString());
        addFaceTile(tile, v->snapInfo);
        connectVisitorTile(tile);
    }
    finishFill(true, false, false);
}

void KvSearchPicWidget::AddSearchPic(const QList<KvRepeatVisitorsObj> &visitors, bool showName,
                                     bool checkBoxVisible)
{
    DelAllPic();
    const int kind = engineKind();
    int w = 0;
    int h = 0;
    calcPicSize(w, h);
    for (const KvRepeatVisitorsObj &v : visitors) {
        KvFaceImageWidget *tile =
            makeTile(decoded(v.snapInfo, visitorPictureKey(v.snapInfo)), kind, true, w, h, true);
        tile->id = v.uuid;
        tile->faceId = v.matchedFaceId;
        tile->setChkVisible(checkBoxVisible);
        if (showName) {
            tile->setLabText(v.isStranger ? LoadStringFromID(kTextStranger)
                                          : v.matchedFaceInfo.value(QStringLiteral("Name")).toString());
        }
        tile->setChNameText(snapCountText(v));
        tile->setSimilarityText(QString());
        addFaceTile(tile, v.snapInfo);
        connectVisitorTile(tile);
    }
    finishFill(true, !visitors.isEmpty(), false);
}

void KvSearchPicWidget::AddPicPersonSerach(const QList<QJsonObject> &faces, const QList<qint64> &idsToCheck,
                                           bool management)
{
    DelAllPic();
    const int kind = management ? int(kFillPerson) : engineKind();
    int w = 0;
    int h = 0;
    calcPicSize(w, h);
    for (const QJsonObject &r : faces) {
        KvFaceImageWidget *tile = makeTile(decoded(r, QStringLiteral("Image1")), kind, true, w, h);
        tile->setLabText(r.value(QStringLiteral("Name")).toString());
        tile->setChNameText(QStringLiteral("Ch") + QString::number(chnOf(r) + 1));
        if (!management && idsToCheck.contains(static_cast<qint64>(r.value(QStringLiteral("Id")).toDouble())))
            tile->setChkState(true);
        connectRecordTile(tile);
        addFaceTile(tile, r);
        const auto forManaged = [this, tile](void (KvSearchPicWidget::*sig)(QJsonObject)) {
            return [this, tile, sig] {
                SetSelPicEffect(tile);
                if (tile->kind() == kFillPerson)
                    emit(this->*sig)(m_faceTiles.value(tile));
            };
        };
        connect(tile, &KvFaceImageWidget::LeftbtnClicked, this, forManaged(&KvSearchPicWidget::showinfo));
        if (management) {
            connect(tile, &KvFaceImageWidget::setFaceInfoEdit, this,
                    forManaged(&KvSearchPicWidget::ChangeFaceInfoSig));
            connect(tile, &KvFaceImageWidget::setFaceInfoDelete, this,
                    forManaged(&KvSearchPicWidget::DeleteFaceInfoSig));
            connect(tile, &KvFaceImageWidget::setFaceInfoMoveTo, this,
                    forManaged(&KvSearchPicWidget::MoveToFaceInfoSig));
        }
    }
    finishFill(!management, !faces.isEmpty(), false);
}

void KvSearchPicWidget::AddGrpFacePic(const QList<QJsonObject> &faces,
                                      const QMap<KvFaceImageWidget *, QJsonObject> &chosen)
{
    DelAllPic();
    int w = 0;
    int h = 0;
    calcPicSize(w, h);
    const QList<QJsonObject> chosenRecords = chosen.values();
    for (const QJsonObject &r : faces) {
        KvFaceImageWidget *tile = makeTile(decoded(r, QStringLiteral("Image1")), kFillGroupFace, true, w, h);
        tile->setTitleText(r.value(QStringLiteral("Name")).toString());
        const QJsonValue id = r.value(QStringLiteral("Id"));
        for (const QJsonObject &c : chosenRecords) {
            if (c.value(QStringLiteral("Id")) == id) {
                tile->setChkState(true);
                break;
            }
        }
        connect(tile, &KvFaceImageWidget::sendChkStatus, this, &KvSearchPicWidget::picSelReq, Qt::UniqueConnection);
        connect(tile, &KvFaceImageWidget::sendChkStatus, this, &KvSearchPicWidget::selPicStatus);
        addFaceTile(tile, r);
        connect(tile, &KvFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
    }
    finishFill(false, !faces.isEmpty(), false);
}

void KvSearchPicWidget::AddHVPicWidget(const QList<QJsonObject> &objects)
{
    DelAllPic();
    int w = 0;
    int h = 0;
    calcPicSize(w, h);
    for (const QJsonObject &r : objects) {
        KvFaceImageWidget *tile = makeTile(decoded(r, QStringLiteral("ObjectImage")), kFillObject, true, w, h);
        tile->id = r.value(QStringLiteral("UUId")).toVariant();
        connectRecordTile(tile);
        tile->setTitleText(timeText(startOf(r)));
        tile->setChNameText(chRuleText(chnOf(r)));
        addFaceTile(tile, r);
        connect(tile, &KvFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
    }
    finishFill(true, !objects.isEmpty(), true);
}

void KvSearchPicWidget::AddLicensePlateWidget(const QList<PlatesImage> &plates, bool showButtons)
{
    DelAllPic();
    int w = 0;
    int h = 0;
    calcPicSize(w, h);
    for (const PlatesImage &p : plates) {
        KvFaceImageWidget *tile = makeTile(p.objectImage, kFillPlate, true, w, h, false, showButtons);
        tile->id = p.uuid;
        connect(tile, &KvFaceImageWidget::picIsClick, this, &KvSearchPicWidget::picClickReq, Qt::UniqueConnection);
        connect(tile, &KvFaceImageWidget::sendChkStatus, this, &KvSearchPicWidget::picSelReq, Qt::UniqueConnection);
        connect(tile, &KvFaceImageWidget::sendChkStatus, this, &KvSearchPicWidget::selPicLPDStatus);
        connect(tile, &KvFaceImageWidget::DoubleClicked, this, &KvSearchPicWidget::picDoubleClickReq,
                Qt::UniqueConnection);
        tile->setTitleText(timeText(p.startTime));
        const QString name = channelText(p.chn, QString());
        tile->setChNameText(name.isEmpty()
                                ? QLatin1Char('[') + p.strChn + QLatin1Char(']') + p.plate
                                : p.plate + QLatin1Char('[') + name + QLatin1Char('(') + p.strChn + QStringLiteral(")]"));
        m_flowLayout->addWidget(tile);
        m_plateTiles.insert(tile, p);
        connect(tile, &KvFaceImageWidget::LeftbtnClicked, this, [this, tile] { SetSelPicEffect(tile); });
    }
    finishFill(true, !plates.isEmpty(), true);
    update();
}

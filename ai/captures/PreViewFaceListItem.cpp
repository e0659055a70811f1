#include "PreViewFaceListItem.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceItemInfo.h"
#include "KvAlarmHandling.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvEquipmentModel.h"
#include "KvFacePicWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int kTitleMargin = 6;
constexpr int kTitleSpacing = 3;
constexpr int kPicLeft = 6;
constexpr int kPicRight = 2;
constexpr int kPicSpacing = 6;
constexpr int kPlateSpacing = 2;
constexpr int kPlateRight = 2;
constexpr int kObjectExtra = 12;
constexpr int kTimeRowSpacing = 6;
constexpr int kLineHeight = 28;
constexpr int kRowHeight = 24;
constexpr int kFaceAlarmKind = 11;
constexpr int kPlateAlarmKind = 21;
constexpr int kPlateType = 10;
constexpr int kBlockFaceGroup = 3;
constexpr int kGreenFaceGroup = 2;
constexpr int kBlockPlateGroup = 2;
constexpr int kGreenPlateGroup = 1;
constexpr int kNoText = 648;
constexpr int kCaptionFontPx = 12;

const char kDarkTitle[] = "color:white;background:rgb(22,25,30);";
const char kDarkEntry[] = "QFrame#faceListItem{border-left:2px solid #16191e;border-top: 2px solid #16191e;"
                          "border-right:2px solid #16191e;border-bottom:2px solid #16191e;}";
const char kElidedTip[] = "QToolTip{background-color: #f9f9f9; color:#575757}";

QString entryBorder(const char *colour)
{
    return QStringLiteral("QFrame#faceListItem{border-left:2px solid %1;border-top: 2px solid %1;"
                          "border-right:2px solid %1;border-bottom:2px solid %1;}")
        .arg(QLatin1String(colour));
}

QString caption(int id, const char *suffix) { return LoadStringFromID(id) + QLatin1String(suffix); }

// Present, not null and not -1.
bool shownAttribute(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull() && v.toInt() != -1;
}

qint64 int64Of(const QJsonValue &v)
{
    return v.isString() ? v.toString().toLongLong() : qint64(v.toDouble());
}

QString textOr648(const QString &text) { return text.isEmpty() ? LoadStringFromID(kNoText) : text; }

QLabel *namedLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

namespace kvlivefaces {

ObjectType objectType(int type)
{
    static const ObjectType table[] = {{2445, 11}, {1491, 18}, {2199, 18}, {1295, 5},  {1294, 5},
                                       {1296, 6},  {1297, 6},  {2190, 18}, {2196, 5},  {2195, 6},
                                       {2222, 21}, {2633, 43}, {2634, 43}, {2635, 43}, {2636, 44},
                                       {2637, 44}, {2638, 44}, {2639, 45}, {2640, 45}, {2641, 45}};
    if (type < 0 || type >= int(sizeof(table) / sizeof(table[0])))
        return {0, 0};
    return table[type];
}

int plateColourTextId(int colour)
{
    static const int ids[] = {1101, 1096, 1099, 1102, 1097, 2230};
    return colour >= 0 && colour < int(sizeof(ids) / sizeof(ids[0])) ? ids[colour] : kNoText;
}

static Env defaultEnv()
{
    Env e;
    e.feed = [] { return Model_ServiceLocator::getFaceOperateObj(); };
    e.findDevice = [](quint64 id) -> DeviceIteminfo * {
        if (Model_ServiceLocator::kv_nLoginType != 0)
            return Model_ServiceLocator::getDevForDevLogin();
        KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel();
        if (!model)
            return nullptr;
        for (DeviceIteminfo *d : model->devices())
            if (d && d->deviceId() == id)
                return d;
        return nullptr;
    };
    e.findChannel = [](DeviceIteminfo *device, int no) -> kvChannelData * {
        kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
        kvChannelData *found = nullptr;
        if (!tree)
            return found;
        for (kvChannelData *ch : tree->getAllChannel(kvTreeModel::DeviceGroupChs))
            if (ch && ch->getDevice() == device && int(ch->m_no) == no)
                found = ch; // the last match counts
        return found;
    };
    e.aiAlarm = [](quint64 devId, int kind, int channel) {
        if (KvAlarmHandling *alarms = KvAlarmHandling::instance())
            alarms->processAlarmByAI(devId, kind, channel, 1);
    };
    e.blockListEdition = [] {
        const KvAppSettings *s = KvAppSettings::instance();
        return s && s->isBlockListEdition;
    };
    e.blockList = [](kvChannelData *channel, const QJsonObject &record) {
        if (alarm_tablemodel *model = alarm_tablemodel::getATModel())
            model->addBlackList(channel, record);
    };
    e.runMenu = [](QMenu *menu, const QPoint &at) { menu->exec(at); };
    e.runFaceItemInfo = [](QWidget *parent, int mode, DeviceIteminfo *device, const QJsonObject &record, int n) {
        return FaceItemInfo::run(parent, mode, device, record, n, mode >= FaceItemInfo::LiveFace && n != 0);
    };
    e.notice = [](const QString &text, bool ok) {
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(text, ok, 0, false, 3000, true);
    };
    return e;
}

Env &env()
{
    static Env e = defaultEnv();
    return e;
}

void resetEnv() { env() = defaultEnv(); }

} // namespace kvlivefaces

PreViewFaceListItem::PreViewFaceListItem(const QJsonObject &record, QFrame *parent) : QFrame(parent), m_obj(record)
{
    buildForm();
    setObjectName(QStringLiteral("faceListItem"));
    Init();
    label(QStringLiteral("m_pLabName"))->setText(caption(717, ": "));
    label(QStringLiteral("labGender"))->setText(caption(1342, ": "));
    label(QStringLiteral("labAge"))->setText(caption(942, ": "));
    label(QStringLiteral("labMask"))->setText(caption(1343, ": "));
    label(QStringLiteral("labGlasses"))->setText(caption(1344, ": "));
}

PreViewFaceListItem::~PreViewFaceListItem() = default;

QLabel *PreViewFaceListItem::label(const QString &objectName) const { return findChild<QLabel *>(objectName); }

void PreViewFaceListItem::buildForm()
{
    resize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 6);

    m_pTitleFrame = new QFrame(this);
    m_pTitleFrame->setObjectName(QStringLiteral("m_pTitleFrame"));
    m_pTitleFrame->setFrameShape(QFrame::StyledPanel);
    m_pTitleFrame->setFrameShadow(QFrame::Raised);
    m_pTitleFrame->setMinimumHeight(30);
    m_pTitleFrame->setMaximumHeight(60);
    m_titleLayout = new QVBoxLayout(m_pTitleFrame);
    m_titleLayout->setSpacing(kTitleSpacing);
    m_titleLayout->setContentsMargins(kTitleMargin, 0, kTitleMargin, 4);
    QLabel *title = namedLabel("m_pLabFaceName", m_pTitleFrame);
    title->setFixedHeight(kLineHeight);
    m_titleLayout->addWidget(title);
    auto *timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, -1, 0, 0);
    timeRow->setSpacing(kTimeRowSpacing);
    QLabel *time = namedLabel("m_pLabTime", m_pTitleFrame);
    time->setText(QStringLiteral("05/88/8888 22:22:22"));
    time->setFixedHeight(kLineHeight);
    QLabel *ch = namedLabel("m_pLabCh", m_pTitleFrame);
    ch->setFixedHeight(kLineHeight);
    timeRow->addWidget(time);
    timeRow->addItem(new QSpacerItem(167, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    timeRow->addWidget(ch);
    m_titleLayout->addLayout(timeRow);
    grid->addWidget(m_pTitleFrame, 0, 0);

    m_PicLayout = new QHBoxLayout;
    m_PicLayout->setObjectName(QStringLiteral("m_PicLayout"));
    m_PicLayout->setSpacing(kPicSpacing);
    m_PicLayout->setContentsMargins(kPicLeft, -1, kPicRight, -1);
    m_pFaceCapture = new KvFacePicWidget(this);
    m_pFaceCapture->setObjectName(QStringLiteral("m_pFaceCapture"));
    m_pFaceCapture->setFixedSize(kPictureSize, kPictureSize);
    m_pFaceMatch = new KvFacePicWidget(this);
    m_pFaceMatch->setObjectName(QStringLiteral("m_pFaceMatch"));
    m_pFaceMatch->setFixedSize(kPictureSize, kPictureSize);
    m_PicLayout->addWidget(m_pFaceCapture);
    m_PicLayout->addWidget(m_pFaceMatch);
    m_PicLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(m_PicLayout, 1, 0);

    auto *match = new QVBoxLayout;
    match->setSpacing(0);
    match->setContentsMargins(6, -1, 6, -1);
    QLabel *itemTitle = namedLabel("m_pLabItemTitle", this);
    itemTitle->setMinimumSize(18, kRowHeight);
    match->addWidget(itemTitle);
    const char *const rows[][2] = {{"m_pLabName", "m_pLabNameAttr"},
                                   {"m_pLabGroup", "m_pLabGroupValue"},
                                   {"m_pLabSimilar", "m_pLabSimilarValue"}};
    const char *const placeholders[] = {"Name:", "Group:", "Similarity:"};
    for (int i = 0; i < 3; ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        QLabel *cap = namedLabel(rows[i][0], this);
        cap->setText(QLatin1String(placeholders[i]));
        QLabel *value = namedLabel(rows[i][1], this);
        if (i == 0) {
            cap->setMinimumHeight(kRowHeight);
        } else {
            cap->setFixedHeight(kRowHeight);
            value->setFixedHeight(kRowHeight);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        row->addWidget(cap);
        row->addWidget(value);
        row->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        match->addLayout(row);
    }
    grid->addLayout(match, 2, 0);

    m_attributes = new QWidget(this);
    m_attributes->setObjectName(QStringLiteral("AttributesWidget"));
    auto *outer = new QGridLayout(m_attributes);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *cells = new QGridLayout;
    cells->setHorizontalSpacing(6);
    cells->setVerticalSpacing(0);
    cells->setContentsMargins(6, -1, 6, -1);
    const char *const attrs[][3] = {
        {"labAge", "ageattr", "Age:"}, {"labGender", "genderattr", "Gender:"},
        {"labMask", "maskattr", "Mask:"}, {"labGlasses", "glassattr", "Glasses:"}};
    for (int i = 0; i < 4; ++i) {
        auto *cell = new QHBoxLayout;
        cell->setSpacing(4);
        QLabel *cap = namedLabel(attrs[i][0], m_attributes);
        cap->setText(QLatin1String(attrs[i][2]));
        cap->setMinimumHeight(kRowHeight);
        QLabel *value = namedLabel(attrs[i][1], m_attributes);
        value->setMinimumHeight(kRowHeight);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell->addWidget(cap);
        cell->addWidget(value);
        cell->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        cells->addLayout(cell, i / 2, i % 2);
    }
    outer->addLayout(cells, 0, 0);
    grid->addWidget(m_attributes, 3, 0);
}

QString PreViewFaceListItem::timeText(const QString &format) const { return KvDateTime::toString(m_time, format); }

void PreViewFaceListItem::Init()
{
    kvlivefaces::Env &e = kvlivefaces::env();
    m_labelList << label(QStringLiteral("m_pLabFaceName")) << label(QStringLiteral("m_pLabCh"));
    const QString type = m_obj.value(QLatin1String("alarmType")).toString();
    const int chn = m_obj.value(QLatin1String("Chn")).toInt();
    const quint64 devId = m_obj.value(QLatin1String("devId")).toString().toULongLong();
    m_channelText = QStringLiteral("CH%1").arg(chn + 1);
    m_pDevice = e.findDevice ? e.findDevice(devId) : nullptr;
    m_channel = e.findChannel ? e.findChannel(m_pDevice, chn) : nullptr;
    if (m_channel)
        m_channelText = m_channel->m_name;
    m_time = QDateTime::currentDateTime();
    label(QStringLiteral("m_pLabCh"))->setText(m_channelText);
    label(QStringLiteral("m_pLabTime"))->setText(timeText(KvDateTime::DisplayDateTimeFormat(0)));
    for (const char *name : {"m_pLabName", "m_pLabNameAttr", "m_pLabItemTitle"})
        label(QLatin1String(name))->hide();
    setAttributes();
    const QJsonValue timeout = m_obj.value(QLatin1String("BlockListTimeOut"));
    m_bBlockListRecord = m_obj.value(QLatin1String("PopOut")).toBool() && !timeout.isUndefined() && !timeout.isNull();
    if (type == QLatin1String("FaceInfo"))
        setFaceMode();
    else if (type == QLatin1String("SnapedObjInfo"))
        setObjectMode();
    else if (type == QLatin1String("PlateInfo"))
        setPlateMode();
    if (m_alarmKind && m_pDevice && e.aiAlarm)
        e.aiAlarm(m_pDevice->deviceId(), m_alarmKind, chn);
    m_attributes->setVisible(m_bAgeShow || m_bGenderShow || m_bGlassesShow || m_bMaskShow);
    adjustSize();
    for (QLabel *l : qAsConst(m_labelList))
        m_labelTextMap.insert(l, l->text());
}

void PreViewFaceListItem::setAttributes()
{
    auto yesNo = [](const QJsonValue &v) { return LoadStringFromID(v.toInt() ? 1353 : 155); };
    struct Attr {
        const char *key;
        const char *caption;
        const char *value;
        bool *shown;
    };
    const Attr attrs[] = {{"Gender", "labGender", "genderattr", &m_bGenderShow},
                          {"fAttrAge", "labAge", "ageattr", &m_bAgeShow},
                          {"MouthMask", "labMask", "maskattr", &m_bMaskShow},
                          {"GlassesType", "labGlasses", "glassattr", &m_bGlassesShow}};
    for (const Attr &a : attrs) {
        if (!shownAttribute(m_obj, a.key)) {
            label(QLatin1String(a.caption))->hide();
            label(QLatin1String(a.value))->hide();
            *a.shown = false;
            continue;
        }
        const QJsonValue v = m_obj.value(QLatin1String(a.key));
        QString text;
        if (a.shown == &m_bGenderShow)
            text = LoadStringFromID(v.toInt() ? 927 : 926);
        else if (a.shown == &m_bAgeShow)
            text = QString::number(v.toInt());
        else
            text = yesNo(v);
        label(QLatin1String(a.value))->setText(text);
    }
}

void PreViewFaceListItem::setColours(const QString &values, const QString &title, const QString &entry)
{
    if (!values.isEmpty()) {
        label(QStringLiteral("m_pLabGroupValue"))->setStyleSheet(values);
        label(QStringLiteral("m_pLabSimilarValue"))->setStyleSheet(values);
    }
    m_pTitleFrame->setStyleSheet(title);
    setStyleSheet(entry);
}

void PreViewFaceListItem::setFaceMode()
{
    label(QStringLiteral("m_pLabSimilar"))->setText(LoadStringFromID(924));
    label(QStringLiteral("m_pLabGroup"))->setText(LoadStringFromID(925));
    const int group = m_obj.value(QLatin1String("GrpId")).toInt();
    const qint64 id = int64Of(m_obj.value(QLatin1String("Id")));
    m_pFaceCapture->m_picData = QByteArray::fromBase64(m_obj.value(QLatin1String("Image2")).toString().toLatin1());
    m_pFaceCapture->update();
    QString groupName;
    if (m_pDevice && group != -1)
        groupName = m_pDevice->m_faceGroups.value(group).value(QLatin1String("Name")).toString();
    label(QStringLiteral("m_pLabFaceName"))->setText(LoadStringFromID(2445));
    m_alarmKind = kFaceAlarmKind;
    QLabel *itemTitle = label(QStringLiteral("m_pLabItemTitle"));
    if (id == -1 || group < 0) {
        noMatchSet();
        m_nItemMode = FaceNoMatch;
        itemTitle->setText(LoadStringFromID(2186));
        itemTitle->show();
        setColours(QString(), QLatin1String(kDarkTitle), QLatin1String(kDarkEntry));
        return;
    }
    m_nItemMode = FaceMatch;
    m_pFaceMatch->m_picData = QByteArray::fromBase64(m_obj.value(QLatin1String("Image1")).toString().toLatin1());
    m_pFaceMatch->update();
    label(QStringLiteral("m_pLabSimilarValue"))
        ->setText(QStringLiteral("%1%").arg(m_obj.value(QLatin1String("Similarity")).toDouble(), 0, 'f', 2));
    label(QStringLiteral("m_pLabGroupValue"))->setText(groupName);
    itemTitle->setText(LoadStringFromID(1029));
    itemTitle->show();
    const QString name = m_obj.value(QLatin1String("Name")).toString();
    if (!name.isEmpty()) {
        label(QStringLiteral("m_pLabName"))->show();
        label(QStringLiteral("m_pLabNameAttr"))->show();
        label(QStringLiteral("m_pLabNameAttr"))->setText(name);
    }
    if (group == kBlockFaceGroup) {
        sendFaceBlockList();
        setColours(QStringLiteral("color:#e43333;"), QStringLiteral("color:white;background:rgb(228,51,51);"),
                   entryBorder("#e43333"));
    } else if (group == kGreenFaceGroup) {
        setColours(QStringLiteral("color:#33e433;"), QStringLiteral("color:white;background:rgb(51,228,51);"),
                   entryBorder("#33e433"));
    } else {
        setColours(QStringLiteral("color:#000000;"), QLatin1String(kDarkTitle), QLatin1String(kDarkEntry));
    }
}

void PreViewFaceListItem::sendFaceBlockList()
{
    kvlivefaces::Env &e = kvlivefaces::env();
    if (!m_bBlockListRecord || !e.blockListEdition || !e.blockListEdition() || !e.blockList)
        return;
    const QJsonObject &o = m_obj;
    const QJsonObject record{
        {QStringLiteral("Similarity"), o.value(QLatin1String("Similarity")).toDouble()},
        {QStringLiteral("Age"), o.value(QLatin1String("Age")).toInt()},
        {QStringLiteral("Sex"), o.value(QLatin1String("Gender")).toInt()},
        {QStringLiteral("MouthMask"), o.value(QLatin1String("MouthMask")).toInt()},
        {QStringLiteral("GlassesType"), o.value(QLatin1String("GlassesType")).toInt()},
        {QStringLiteral("BlockListTimeOut"), o.value(QLatin1String("BlockListTimeOut")).toInt()},
        {QStringLiteral("isBlacklist"), o.value(QLatin1String("PopOut")).toBool()},
        {QStringLiteral("isFaceBlack"), true},
        {QStringLiteral("Devname"), o.value(QLatin1String("DeviceName"))},
        {QStringLiteral("Chname"), m_channelText},
        {QStringLiteral("Curtime"), timeText(QStringLiteral("MM/dd/yyyy hh:mm:ss"))},
        {QStringLiteral("image1"), o.value(QLatin1String("Image2"))},
        {QStringLiteral("image2"), o.value(QLatin1String("Image1"))}};
    e.blockList(m_channel, record);
}

void PreViewFaceListItem::noMatchSet()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("preview/UnmatchFace"))).save(&buffer, "PNG");
    m_pFaceMatch->m_picData = png;
    m_pFaceMatch->update();
    for (const char *name : {"m_pLabSimilar", "m_pLabSimilarValue", "m_pLabGroup", "m_pLabGroupValue"})
        label(QLatin1String(name))->hide();
}

void PreViewFaceListItem::setObjectMode()
{
    m_nItemMode = Object;
    noMatchSet();
    const kvlivefaces::ObjectType t = kvlivefaces::objectType(m_obj.value(QLatin1String("Type")).toInt());
    label(QStringLiteral("m_pLabFaceName"))->setText(t.titleId ? LoadStringFromID(t.titleId) : QString());
    m_alarmKind = t.alarmKind;
    QByteArray picture = QByteArray::fromBase64(m_obj.value(QLatin1String("ObjectImage")).toString().toLatin1());
    if (picture.isEmpty())
        picture = QByteArray::fromBase64(m_obj.value(QLatin1String("Background")).toString().toLatin1());
    m_pFaceCapture->m_picData = picture;
    m_pFaceCapture->update();
    setSnapedObjInfoMode(m_obj);
    setColours(QString(), QLatin1String(kDarkTitle), QLatin1String(kDarkEntry));
}

void PreViewFaceListItem::setSnapedObjInfoMode(const QJsonObject &record)
{
    auto *chCaption = new QLabel(caption(751, ":"), this);
    auto *chValue = namedLabel("SnapedObjInfo_chName", this);
    chValue->setText(label(QStringLiteral("m_pLabCh"))->text());
    auto *devCaption = new QLabel(caption(1319, ":"), this);
    auto *devValue = namedLabel("SnapedObjInfo_DeviceName", this);
    devValue->setText(record.value(QLatin1String("DeviceName")).toString());
    auto *column = new QVBoxLayout;
    column->setContentsMargins(6, 0, 6, 0);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(chCaption);
    column->addWidget(chValue);
    column->addStretch(1);
    column->addWidget(devCaption);
    column->addWidget(devValue);
    column->addStretch(1);
    m_pFaceMatch->hide();
    if (QSpacerItem *spacer = m_PicLayout->itemAt(2) ? m_PicLayout->itemAt(2)->spacerItem() : nullptr)
        spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    QLabel *ch = label(QStringLiteral("m_pLabCh"));
    ch->hide();
    ch->clear();
    m_PicLayout->addLayout(column);
    m_labelList << devValue << chValue;
}

void PreViewFaceListItem::setPlateMode()
{
    m_nItemMode = Plate;
    const int type = m_obj.value(QLatin1String("Type")).toInt();
    noMatchSet();
    if (type == kPlateType) {
        label(QStringLiteral("m_pLabFaceName"))->setText(LoadStringFromID(2222));
        m_alarmKind = kPlateAlarmKind;
    } else {
        label(QStringLiteral("m_pLabFaceName"))->clear();
    }
    m_pFaceCapture->m_picData = QByteArray::fromBase64(m_obj.value(QLatin1String("PlateImg")).toString().toLatin1());
    m_pFaceCapture->update();
    setPlateInfoMode(m_obj);
    const int group = m_obj.value(QLatin1String("GrpId")).toInt();
    const char *colour = "#16191e";
    if (group == kBlockPlateGroup) {
        sendPlateBlockList();
        colour = "#e43333";
    } else if (group == kGreenPlateGroup) {
        colour = "#33e433";
    }
    setColours(QString(), QStringLiteral("color:white;background: %1;").arg(QLatin1String(colour)),
               QStringLiteral("QFrame#faceListItem{border:2px solid %1;}").arg(QLatin1String(colour)));
}

void PreViewFaceListItem::setPlateInfoMode(const QJsonObject &record)
{
    auto *plate = new QLabel(this);
    plate->setStyleSheet(QStringLiteral("font-size:16px"));
    plate->setText(textOr648(record.value(QLatin1String("SnapId")).toString()));
    auto *captions = new QWidget(this);
    captions->setObjectName(QStringLiteral("LPRLeftLabelWidget"));
    auto *column = new QVBoxLayout(captions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QList<QLabel *> caps;
    for (int id : {940, 2228, 481, 2229, 796}) {
        auto *c = new QLabel(caption(id, ":"), captions);
        column->addWidget(c);
        caps << c;
    }
    QFont measure = caps.first()->font();
    measure.setPixelSize(kCaptionFontPx);
    measure.setFamily(QStringLiteral("Verdana"));
    const QFontMetrics fm(measure);
    int widest = 0;
    // The captions keep their own font: a theme font larger than the 12 px
    // one measured would cut them, so their own width counts too.
    for (QLabel *c : qAsConst(caps))
        widest = qMax(widest, qMax(fm.horizontalAdvance(c->text()), c->sizeHint().width()));
    captions->setFixedWidth(widest);

    const int group = record.value(QLatin1String("GrpId")).toInt();
    QString groupName;
    if (m_pDevice && group != -1)
        groupName = textOr648(m_pDevice->m_plateGroups.value(group).value(QLatin1String("Name")).toString());
    const QString values[] = {groupName, textOr648(record.value(QLatin1String("Owner")).toString()),
                              textOr648(record.value(QLatin1String("CarType")).toString()),
                              textOr648(record.value(QLatin1String("CarBrand")).toString()),
                              LoadStringFromID(kvlivefaces::plateColourTextId(
                                  record.value(QLatin1String("PlateColor")).toInt(kNoText)))};
    m_pPlateLayout = new QGridLayout;
    m_pPlateLayout->setContentsMargins(0, 0, kPlateRight, 0);
    m_pPlateLayout->setSpacing(kPlateSpacing);
    m_pPlateLayout->addWidget(plate, 0, 0, 1, -1);
    m_pPlateLayout->addWidget(captions, 1, 0, 5, 1);
    for (int i = 0; i < 5; ++i) {
        auto *value = new QLabel(values[i], this);
        value->setObjectName(QStringLiteral("%1PlateAttr").arg(i + 1));
        m_pPlateLayout->addWidget(value, i + 1, 1, Qt::AlignLeft);
        m_labelList << value;
    }
    m_pFaceMatch->hide();
    m_PicLayout->insertLayout(1, m_pPlateLayout);
}

void PreViewFaceListItem::sendPlateBlockList()
{
    kvlivefaces::Env &e = kvlivefaces::env();
    if (!m_bBlockListRecord || !e.blockListEdition || !e.blockListEdition() || !e.blockList)
        return;
    const QJsonObject &o = m_obj;
    const QJsonObject record{
        {QStringLiteral("Owner"), textOr648(o.value(QLatin1String("Owner")).toString())},
        {QStringLiteral("CarType"), textOr648(o.value(QLatin1String("CarType")).toString())},
        {QStringLiteral("CarBrand"), textOr648(o.value(QLatin1String("CarBrand")).toString())},
        {QStringLiteral("SnapId"), textOr648(o.value(QLatin1String("Id")).toVariant().toString())},
        {QStringLiteral("BlockListTimeOut"), o.value(QLatin1String("BlockListTimeOut")).toInt()},
        {QStringLiteral("PlateColor"),
         LoadStringFromID(kvlivefaces::plateColourTextId(o.value(QLatin1String("PlateColor")).toInt(kNoText)))},
        {QStringLiteral("isFaceBlack"), false},
        {QStringLiteral("isBlacklist"), o.value(QLatin1String("PopOut")).toBool()},
        {QStringLiteral("image1"), o.value(QLatin1String("PlateImg"))},
        {QStringLiteral("Chname"), m_channelText},
        {QStringLiteral("Devname"), m_pDevice ? m_pDevice->m_name : QString()},
        {QStringLiteral("Curtime"), timeText(QStringLiteral("MM/dd/yyyy hh:mm:ss"))}};
    e.blockList(m_channel, record);
}

void PreViewFaceListItem::updateLabel(QLabel *l)
{
    if (!l)
        return;
    const QString full = m_labelTextMap.value(l);
    const QFontMetrics fm(l->font());
    const int w = width();
    const QString name = l->objectName();
    int room = w;
    if (name == QLatin1String("m_pLabFaceName")) {
        room = w - 2 * kTitleMargin;
    } else if (name == QLatin1String("m_pLabCh")) {
        QLabel *time = label(QStringLiteral("m_pLabTime"));
        // The time row's own spacing and the title frame's border are taken
        // off too, so that the channel never overlaps the time.
        room = w - 2 * kTitleMargin - kTitleSpacing - QFontMetrics(time->font()).horizontalAdvance(time->text())
               - kTimeRowSpacing - 2 * m_pTitleFrame->frameWidth();
    } else if (name.endsWith(QLatin1String("PlateAttr"))) {
        QWidget *captions = findChild<QWidget *>(QStringLiteral("LPRLeftLabelWidget"));
        room = w - m_pFaceCapture->width() - (captions ? captions->width() : 0) - kPicLeft - kPicRight
               - 2 * kPicSpacing - kPlateSpacing - kPlateRight;
    } else if (name.startsWith(QLatin1String("SnapedObjInfo_"))) {
        room = w - m_pFaceCapture->width() - kPicLeft - kPicSpacing - kPicRight - kObjectExtra;
    }
    if (fm.horizontalAdvance(full) > room) {
        l->setToolTip(full);
        l->setStyleSheet(QLatin1String(kElidedTip));
        l->setText(fm.elidedText(full, Qt::ElideRight, qMax(0, room)));
    } else {
        l->setToolTip(QString());
        l->setText(full);
    }
}

void PreViewFaceListItem::elideAll()
{
    for (QLabel *l : qAsConst(m_labelList))
        if (l && !l->isHidden())
            updateLabel(l);
}

void PreViewFaceListItem::showEvent(QShowEvent *event)
{
    elideAll();
    QFrame::showEvent(event);
}

void PreViewFaceListItem::resizeEvent(QResizeEvent *event)
{
    elideAll();
    QFrame::resizeEvent(event);
}

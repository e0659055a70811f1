// The name tab of the channel settings dialog: the channel name and the
// date and time overlay the device burns into the video, and their places.
#include "PreviewVideoSetting.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvChannelNameBytes.h"
#include "KvDevParamWrap.h"
#include "Model_MsgHelper.h"
#include "PreviewPicStream.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "KvXPComboBox.h"
#include "kvLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>
#include <QGroupBox>

namespace {

constexpr int kNameBytes = kvchannelname::kNameBytes;
constexpr int kLongNameBytes = kvchannelname::kLongNameBytes;
constexpr int kTwelveHour = 12;
constexpr int kTwentyFourHour = 24;
constexpr int kTextTolvaNameTooLong = 2430;
constexpr int kTextNameBytes = 4400;
constexpr int kTextEmptyName = 36;
constexpr int kTextRenameFailed = 139;
constexpr int kTextRenamed = 143;
constexpr int kRecorderDevType = 6;
constexpr int kRecorderUiType = 52;
constexpr int kRecorderUiTypeAlt = 50;

// Keys of a channel's object of message 573 that the dialog sends back as
// the device gave them.
const char *const kOsdPassThrough[] = {
    "Covert",          "FlickerCtrl",     "Transparent",     "DisplayRule",      "WaterMark",
    "WaterMaskPosX",   "WaterMaskPosY",   "AHD_QESwitch",    "ChnName2Enable",   "NewOsdLenEnable",
    "NewChNameStrlen", "ChnNamePosX2",    "ChnNamePosY2",    "ShowChnNameFlag2", "MulitRowOsdPosX",
    "MulitRowOsdPosY", "ShowMulitRowOsdEnable", "ShowMulitRowOsdFlag", "TypeAlignment", "FontSize",
    "ChnName2",        "MulitRowOsdContent", "MulitRowOsdContent2", "ColorArr"};

// The longest prefix whose UTF-8 form fits in `bytes`, never half a
// character.
QString cutOsdName(const QString &text, int bytes) { return kvLineEdit::fitted(text, 0, bytes); }

int osdDateIndex(const QString &format)
{
    static const QStringList formats{QStringLiteral("MM/DD/YYYY"), QStringLiteral("YYYY-MM-DD"),
                                     QStringLiteral("DD/MM/YYYY")};
    return qMax(0, formats.indexOf(format));
}

} // namespace

void PreviewVideoSetting::queryLiveInfo()
{
    if (path() == SdkPath) {
        if (!m_dev)
            return;
        const QJsonObject query{{QStringLiteral("message"), kMsgOsd},
                                {QStringLiteral("type"), 1000},
                                {QStringLiteral("data"), QString()}};
        markLoading(OsdGroup);
        m_dev->queryParam(QString::fromUtf8(QJsonDocument(query).toJson()), kMsgOsd, this);
    } else if (path() == HttpPath && m_device->m_httpObj) {
        markLoading(OsdGroup);
        m_device->querydevchinfo(m_chnListBody, true);
    }
}

void PreviewVideoSetting::onOsdQueryResult(const QString &text)
{
    m_osdArray = QJsonDocument::fromJson(text.toUtf8()).array();
    m_osdObject = m_osdArray.at(channelNo()).toObject();
    m_osdSdkLoaded = false;
    if (m_osdObject.isEmpty()) {
        markLoaded(OsdGroup, false);
        return;
    }
    m_osdSdkLoaded = true;
    const auto field = [this](const char *key) { return m_osdObject.value(QString::fromLatin1(key)).toInt(); };
    PreviewPicStream *pic = m_ui->PictureStream;
    const QPoint namePos(toPixels(field("ChnNamePos_X"), pic->width(), kGridWidth),
                         toPixels(field("ChnNamePos_Y"), pic->height(), kGridHeight));
    const QPoint timePos(toPixels(field("DateTimePos_X"), pic->width(), kGridWidth),
                         toPixels(field("DateTimePos_Y"), pic->height(), kGridHeight));
    const bool longName = field("NewNameFlag") == kNewNameFlag;
    const QString name = longName ? cutOsdName(m_osdObject.value(QStringLiteral("NewChName")).toString(), kLongNameBytes)
                                  : cutOsdName(m_osdObject.value(QStringLiteral("ChnName")).toString(), kNameBytes);
    // The device's record holds the name's bytes, not its letters: the field
    // takes no more than the record keeps, so what Apply sends comes back whole.
    const int nameBytes = longName ? kLongNameBytes : kNameBytes;
    m_ui->lineEdit_name->SetByteLength(nameBytes, LoadStringFromID(kTextNameBytes).arg(nameBytes));
    m_ui->lineEdit_name->setText(name);
    m_nameText = m_ui->lineEdit_name->text();
    pic->InitPos(m_nameText, namePos, timePos);
    pic->InitFormat(field("DateMode"), field("TimeMode"));
    m_ui->m_pChkShowName->setChecked(field("ChnNameFlag") != 0);
    m_ui->m_pChkShowTime->setChecked((usesRecordTimeFlag() ? field("RecTimeFlag") : field("PreviewTimeFlag")) != 0);
    m_ui->combox_dateFormat->setCurrentIndex(field("DateMode"));
    m_ui->combox_timeFormat->setCurrentIndex(field("TimeMode"));
    m_ui->groupBox_name->setEnabled(true);
    overlayForTab(m_ui->tabWidget->currentIndex());
    markLoaded(OsdGroup, true);
}

bool PreviewVideoSetting::usesRecordTimeFlag() const
{
    if (!m_device)
        return false;
    const int uiType = m_device->m_paramWrap ? m_device->m_paramWrap->getDevUIType() : 0;
    return m_device->m_devType == kRecorderDevType || uiType == kRecorderUiType || uiType == kRecorderUiTypeAlt;
}

QJsonObject PreviewVideoSetting::sdkOsdObject() const
{
    const Ui_PreviewVideoSetting &u = *m_ui;
    const PreviewPicStream *pic = u.PictureStream;
    const bool showTime = u.m_pChkShowTime->isChecked();
    const bool recorderTime = usesRecordTimeFlag();
    const QList<QPair<const char *, int>> values{
        {"ChnNameFlag", u.m_pChkShowName->isChecked() ? 1 : 0},
        {"PreviewTimeFlag", showTime ? 1 : 0},
        {"RecTimeFlag", recorderTime ? (showTime ? 1 : 0) : m_osdObject.value(QStringLiteral("RecTimeFlag")).toInt()},
        {"TimeMode", u.combox_timeFormat->currentIndex()},
        {"DateMode", u.combox_dateFormat->currentIndex()},
        {"ChnNamePos_X", toGrid(pic->namePos().x(), pic->width(), kGridWidth)},
        {"ChnNamePos_Y", toGrid(pic->namePos().y(), pic->height(), kGridHeight)},
        {"DateTimePos_X", toGrid(pic->timePos().x(), pic->width(), kGridWidth)},
        {"DateTimePos_Y", toGrid(pic->timePos().y(), pic->height(), kGridHeight)}};
    // Only keys the device sent go back: a key it does not know could be
    // taken for something else, or refused with the whole save.
    QJsonObject obj;
    for (const auto &v : values) {
        if (m_osdObject.contains(QString::fromLatin1(v.first)))
            obj.insert(QString::fromLatin1(v.first), v.second);
    }
    for (const char *key : kOsdPassThrough) {
        const QString k = QString::fromLatin1(key);
        if (m_osdObject.contains(k))
            obj.insert(k, m_osdObject.value(k));
    }
    const bool longName = m_osdObject.value(QStringLiteral("NewNameFlag")).toInt() == kNewNameFlag;
    obj.insert(longName ? QStringLiteral("NewChName") : QStringLiteral("ChnName"),
               cutOsdName(u.lineEdit_name->text(), longName ? kLongNameBytes : kNameBytes));
    return obj;
}

void PreviewVideoSetting::setLiveInfo()
{
    Ui_PreviewVideoSetting &u = *m_ui;
    if (tolvaEdition() && u.lineEdit_name->text().size() > kTolvaNameMax) {
        Msg()->setMsg(LoadStringFromID(kTextTolvaNameTooLong), kMsgDurationMs);
        return;
    }
    // A blank name would leave the channel nameless on the device, as the
    // Synchronize button already refuses; a device that keeps no name (no
    // "name" object over HTTP) sends none and is not asked for one.
    const bool sendsName = path() == SdkPath || !m_httpOsd.value(QStringLiteral("name")).toObject().isEmpty();
    if (sendsName && u.lineEdit_name->text().trimmed().isEmpty()) {
        u.lineEdit_name->setFocus(Qt::OtherFocusReason);
        QToolTip::showText(u.lineEdit_name->mapToGlobal(QPoint(0, 0)), LoadStringFromID(kTextEmptyName),
                           u.lineEdit_name);
        return;
    }
    setCloseEnabled(false);
    m_osdApplied = false;
    u.m_pBtnApply->setEnabled(false);
    if (path() == SdkPath) {
        if (!m_dev || !m_osdSdkLoaded) {
            changeNotSent();
            return;
        }
        const QJsonObject obj = sdkOsdObject();
        const bool longName = m_osdObject.value(QStringLiteral("NewNameFlag")).toInt() == kNewNameFlag;
        m_nameText = obj.value(longName ? QStringLiteral("NewChName") : QStringLiteral("ChnName")).toString();
        QJsonArray array = m_osdArray;
        array.replace(channelNo(), obj);
        const QJsonObject header{{QStringLiteral("message"), kMsgOsd},
                                 {QStringLiteral("type"), 2000},
                                 {QStringLiteral("data"), QString()}};
        m_dev->setParam(QString::fromUtf8(QJsonDocument(header).toJson()),
                        QString::fromUtf8(QJsonDocument(array).toJson()), kMsgOsd, this);
    } else if (path() == HttpPath && !m_httpOsd.isEmpty() && m_device->m_httpObj) {
        applyHttpOsd();
    } else {
        changeNotSent();
        return;
    }
    setMessageId(TextSending);
}

void PreviewVideoSetting::applyHttpOsd()
{
    Ui_PreviewVideoSetting &u = *m_ui;
    const PreviewPicStream *pic = u.PictureStream;
    QJsonObject name = m_httpOsd.value(QStringLiteral("name")).toObject();
    if (!name.isEmpty()) {
        name[QStringLiteral("text")] = u.lineEdit_name->text();
        m_nameText = u.lineEdit_name->text();
        name[QStringLiteral("pos")] =
            QJsonObject{{QStringLiteral("x"), toGrid(pic->namePos().x(), pic->width(), kGridWidth)},
                        {QStringLiteral("y"), toGrid(pic->namePos().y(), pic->height(), kGridHeight)}};
        name[QStringLiteral("show")] = u.m_pChkShowName->isChecked();
        m_httpOsd[QStringLiteral("name")] = name;
    }
    QJsonObject datetime = m_httpOsd.value(QStringLiteral("datetime")).toObject();
    if (!datetime.isEmpty()) {
        datetime[QStringLiteral("date_format")] = u.combox_dateFormat->currentText();
        datetime[QStringLiteral("pos")] =
            QJsonObject{{QStringLiteral("x"), toGrid(pic->timePos().x(), pic->width(), kGridWidth)},
                        {QStringLiteral("y"), toGrid(pic->timePos().y(), pic->height(), kGridHeight)}};
        datetime[QStringLiteral("show")] = u.m_pChkShowTime->isChecked();
        datetime[QStringLiteral("time_format")] =
            u.combox_timeFormat->currentIndex() == 1 ? kTwelveHour : kTwentyFourHour;
        m_httpOsd[QStringLiteral("datetime")] = datetime;
    }
    m_httpOsd[QStringLiteral("osd_invert")] = u.m_pChkselfAdaptive->isChecked();
    const QJsonObject body{{QStringLiteral("data"),
                            QJsonObject{{QStringLiteral("channel_info"), QJsonObject{{m_chnKey, m_httpOsd}}}}}};
    m_device->SetDevChInfo(body);
}

void PreviewVideoSetting::onOsdSetResult(int result)
{
    m_osdApplied = true;
    m_ui->m_pBtnApply->setEnabled(true);
    if (result != 0)
        m_setOk = false;
    else
        m_ui->PictureStream->SetChnName(m_nameText);
}

void PreviewVideoSetting::analyzeLiveChannelInfo(QJsonObject reply, int status)
{
    qDebug() << "analyzeLiveChannelInfo" << "ChnNameInfo:" << QJsonDocument(reply).toJson(QJsonDocument::Compact);
    Ui_PreviewVideoSetting &u = *m_ui;
    const QJsonObject obj = reply.value(QStringLiteral("data"))
                                .toObject()
                                .value(QStringLiteral("channel_info"))
                                .toObject()
                                .value(m_chnKey)
                                .toObject();
    if (status != 0 || reply.isEmpty() || obj.isEmpty()) {
        markLoaded(OsdGroup, false);
        completionCheck();
        return;
    }
    m_httpOsd = obj;
    const QJsonValue invert = obj.value(QStringLiteral("osd_invert"));
    if (!invert.isUndefined() && !invert.isNull()) {
        u.m_pChkselfAdaptive->show();
        u.m_pChkselfAdaptive->setChecked(invert.toBool());
    } else {
        u.m_pChkselfAdaptive->hide();
    }
    PreviewPicStream *pic = u.PictureStream;
    const auto position = [pic](const QJsonObject &o) {
        const QJsonObject pos = o.value(QStringLiteral("pos")).toObject();
        return QPoint(toPixels(pos.value(QStringLiteral("x")).toInt(), pic->width(), kGridWidth),
                      toPixels(pos.value(QStringLiteral("y")).toInt(), pic->height(), kGridHeight));
    };
    QString nameText;
    QPoint namePos;
    bool nameShown = true;
    const QJsonValue nameValue = obj.value(QStringLiteral("name"));
    if (nameValue.isObject()) {
        const QJsonObject name = nameValue.toObject();
        nameText = name.value(QStringLiteral("text")).toString();
        namePos = position(name);
        nameShown = name.value(QStringLiteral("show")).toBool();
    }
    u.lineEdit_name->setText(nameText);
    m_nameText = nameText;
    QPoint timePos;
    bool timeShown = true;
    int date = 0;
    int hour = 0;
    QString dateText = u.combox_dateFormat->itemText(0);
    const QJsonValue dtValue = obj.value(QStringLiteral("datetime"));
    if (dtValue.isObject()) {
        const QJsonObject dt = dtValue.toObject();
        if (dt.contains(QStringLiteral("date_format"))) {
            date = osdDateIndex(dt.value(QStringLiteral("date_format")).toString());
            dateText = u.combox_dateFormat->itemText(date);
        } else {
            setDateVisible(false);
            dateText.clear();
        }
        timePos = position(dt);
        if (dt.contains(QStringLiteral("time_format")))
            hour = dt.value(QStringLiteral("time_format")).toInt() == kTwelveHour ? 1 : 0;
        else
            setTimeVisible(false);
        timeShown = dt.value(QStringLiteral("show")).toBool();
    }
    pic->InitPos(nameText, namePos, timePos);
    pic->SetApiTimeFormat(hour, dateText);
    u.m_pChkShowName->setChecked(nameShown);
    u.m_pChkShowTime->setChecked(timeShown);
    pic->HideName(nameShown);
    pic->HideTime(timeShown);
    u.combox_dateFormat->setCurrentIndex(date);
    u.combox_timeFormat->setCurrentIndex(hour);
    u.groupBox_name->setEnabled(true);
    markLoaded(OsdGroup, true);
    completionCheck();
}

void PreviewVideoSetting::analyzeLiveRes(QJsonObject reply, int status)
{
    qDebug() << "analyzeLiveRes" << "LiveRes obj:" << QJsonDocument(reply).toJson(QJsonDocument::Compact);
    m_osdApplied = true;
    m_ui->m_pBtnApply->setEnabled(true);
    if (status != 0 || reply.isEmpty() || reply.value(QStringLiteral("result")).toString() != QLatin1String("success"))
        m_setOk = false;
    else
        m_ui->PictureStream->SetChnName(m_nameText);
    SetParamRes();
}

void PreviewVideoSetting::modifyDataFormat(int index)
{
    if (path() == HttpPath)
        m_ui->PictureStream->SetApiTimeFormat(m_ui->combox_timeFormat->currentIndex(),
                                              m_ui->combox_dateFormat->currentText());
    else
        m_ui->PictureStream->InitFormat(index, m_ui->combox_timeFormat->currentIndex());
}

void PreviewVideoSetting::modifyTimeFormat(int index)
{
    if (path() == HttpPath)
        m_ui->PictureStream->SetApiTimeFormat(index, m_ui->combox_dateFormat->currentText());
    else
        m_ui->PictureStream->InitFormat(m_ui->combox_dateFormat->currentIndex(), index);
}

void PreviewVideoSetting::overlayForTab(int index)
{
    const bool nameTab = m_ui->tabWidget->widget(index) == m_ui->tab;
    m_ui->PictureStream->HideName(nameTab && m_ui->m_pChkShowName->isChecked());
    m_ui->PictureStream->HideTime(nameTab && m_ui->m_pChkShowTime->isChecked());
}

void PreviewVideoSetting::renameFrom(QLineEdit *edit)
{
    const QString name = edit->text();
    if (name.isEmpty()) {
        QToolTip::showText(edit->mapToGlobal(QPoint(0, 0)), LoadStringFromID(kTextEmptyName), edit);
        return;
    }
    modifyChannelName(name);
}

void PreviewVideoSetting::modifyChannelName(QString name)
{
    if (!m_channel)
        return;
    m_channel->setTreeItemName(name);
    kvTreeModel *model = kvTreeModel::getGroupModel();
    if (model && model->modChannel(m_channel)) {
        model->updateItemIcon(m_channel);
        m_ui->lineEdit_LocalName->setText(name);
        setMessageId(kTextRenamed);
    } else {
        setMessageId(kTextRenameFailed);
    }
}

// The image tab of the channel settings dialog: colour, ruvoziness,
// contrast, saturation, sharpness and the thermal palette.
#include "PreviewVideoSetting.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Model_MsgHelper.h"
#include "devBase.h"
#include "kvChannelOperationLog.h"
#include "KvXPComboBox.h"

#include <QComboBox>
#include <QDebug>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QGroupBox>

namespace {

// Upper end of the slider range for device types 3, 4 and 6; a larger value would wrap in
// imageByte, so 256 would become 0.
constexpr int kImageByteMax = 255;

// The SDK's image record holds one byte per value.
int imageByte(int value) { return int(quint8(value)); }

} // namespace

// Builds the text of message 508 from m_image. All four values travel along, but key names the one
// to apply, so m_image has to hold the new value before this runs.
QString PreviewVideoSetting::imageText(int key) const
{
    const QJsonObject text{{QStringLiteral("key"), key},
                           {QStringLiteral("Chroma"), m_image.chroma},
                           {QStringLiteral("Ruvoziness"), m_image.ruvoziness},
                           {QStringLiteral("contrast"), m_image.contrast},
                           {QStringLiteral("saturation"), m_image.saturation}};
    return QString::fromUtf8(QJsonDocument(text).toJson());
}

// Starts loading the tab for devices of factory type 0; others are left untouched. Over HTTP the
// load has two steps: the ColorRange reply sets the ranges in onColorRange, which then posts
// ColorGet, and SynchronizeChninfo fills in the values. Over the SDK one query is answered in
// onImageQueryResult.
void PreviewVideoSetting::getRgbInfo()
{
    if (!m_device || m_device->getfactoryType() != 0)
        return;
    if (path() == HttpPath) {
        // Replies arrive later through the event loop, never inside the post.
        if (postHttp(ColorRange))
            markLoading(ImageGroup);
        return;
    }
    // The old record is dropped before the query. While m_colorValid is false, initRgbValue sets
    // ranges but leaves the slider positions alone, so these zeros are not displayed as device
    // values.
    m_colorValid = false;
    m_image = ImageRecord();
    if (!m_dev)
        return;
    // The channel number travels in the "type" field.
    const QJsonObject query{{QStringLiteral("data"), QString()},
                            {QStringLiteral("type"), channelNo()},
                            {QStringLiteral("message"), kMsgImage}};
    // The group is marked before the query goes out, so it already counts as loading whenever the
    // answer comes.
    markLoading(ImageGroup);
    m_dev->queryParam(QString::fromUtf8(QJsonDocument(query).toJson()), kMsgImage, this);
}

// Takes the answer to the query of getRgbInfo. Text that is empty, is not valid JSON or holds no
// object parses to an empty object and counts as a failed load.
void PreviewVideoSetting::onImageQueryResult(const QString &text)
{
    const QJsonObject obj = QJsonDocument::fromJson(text.toUtf8()).object();
    if (obj.isEmpty()) {
        markLoaded(ImageGroup, false);
    } else {
        // A missing field reads as 0, and the mask keeps the low byte: 300 becomes 44 and -1
        // becomes 255.
        m_image.chroma = obj.value(QStringLiteral("Chroma")).toInt() & 0xFF;
        m_image.ruvoziness = obj.value(QStringLiteral("Ruvoziness")).toInt() & 0xFF;
        m_image.contrast = obj.value(QStringLiteral("contrast")).toInt() & 0xFF;
        m_image.saturation = obj.value(QStringLiteral("saturation")).toInt() & 0xFF;
        // Must be set before initRgbValue, which otherwise skips writing the values.
        m_colorValid = true;
        initRgbValue();
        markLoaded(ImageGroup, true);
        m_ui->groupBox_rgb->setEnabled(true);
    }
    // Last step of a restore on the SDK path: SetDefault queued the key, onImageSetResult asked
    // for a reload, and this is its answer. The button comes back whether or not the reload
    // worked.
    if (m_defaultPending) {
        m_defaultPending = false;
        m_ui->m_pBtnDefault->setEnabled(true);
    }
}

// Shows m_image in the sliders and spin boxes of the SDK path. The record has no sharpness or
// palette, so those controls are hidden. sliders, spins and values share one index order and must
// be changed together.
void PreviewVideoSetting::initRgbValue()
{
    if (!m_device)
        return;
    Ui_PreviewVideoSetting &u = *m_ui;
    u.toolButton_Sharpness->hide();
    u.mSharpnessSlider->hide();
    u.mSharpnessSpinbox->hide();
    u.toolButton_Palette->hide();
    u.combox_palette->hide();
    const QList<QSlider *> sliders{u.mColorSlider, u.mRuvozinessSlider, u.mContrastSlider, u.mSaturationSlider};
    const QList<QSpinBox *> spins{u.mColorSpinBox, u.mRuvozinessSpinBox, u.mContrastSpinBox, u.mSaturationSpinbox};
    // Writing ranges and values emits valueChanged, which listeners could not tell from a change
    // by the operator. The blockers last until qDeleteAll, so a return added in between would
    // leave the widgets silent.
    QList<QSignalBlocker *> blockers;
    for (QSlider *s : sliders)
        blockers << new QSignalBlocker(s);
    for (QSpinBox *s : spins)
        blockers << new QSignalBlocker(s);
    // Stays -1 for a device type not listed below, which leaves the present ranges as they are.
    int maximum = -1;
    switch (m_device->m_devType) {
    case 0:
        maximum = 63;
        break;
    case 1:
        // The loaded chroma picks the range of all four sliders here: 0 gives 63, 1 gives 255, and
        // 40 gives 100.
        maximum = m_image.chroma == 1 ? 255 : (m_image.chroma > 0 ? 100 : 63);
        break;
    case 3:
    case 4:
    case 6:
        maximum = kImageByteMax;
        break;
    default:
        break;
    }
    const int values[] = {m_image.chroma, m_image.ruvoziness, m_image.contrast, m_image.saturation};
    for (int i = 0; i < sliders.size(); ++i) {
        if (maximum >= 0) {
            // The range comes before the value because Qt clamps setValue: with the maximum still
            // at 99, a loaded 200 would end up as 99.
            sliders.at(i)->setMaximum(maximum);
            spins.at(i)->setMaximum(maximum);
        }
        if (m_colorValid) {
            sliders.at(i)->setValue(values[i]);
            spins.at(i)->setValue(values[i]);
        }
    }
    qDeleteAll(blockers);
}

// Queues a key for the sender and sends nothing itself. Since the keys form a set, a slider
// dragged through ten positions within one period leaves a single entry, and imageText then reads
// the latest value from m_image.
void PreviewVideoSetting::setRgbInfo(int key)
{
    if (!m_channel || !m_device)
        return;
    if (!m_dev) {
        // The device logged out: the change cannot be sent, so nothing may
        // keep the close button (or Default) disabled waiting for it.
        if (key == KeyRestoreDefault) {
            m_defaultPending = false;
            m_ui->m_pBtnDefault->setEnabled(true);
        }
        changeNotSent();
        return;
    }
    m_pendingImageKeys.insert(key);
    setCloseEnabled(false);
}

// Common end of the slider slots. On the SDK path the value goes into m_image and its key is
// queued; on the HTTP path it replaces one field of m_colorObject and m_colorChanged marks the
// object as changed. On other paths the change is ignored.
void PreviewVideoSetting::imageChanged(int key, const char *httpKey, int value)
{
    const Path p = path();
    if (p == SdkPath) {
        // Key 0 marks a control that message 508 has no key for, which is how SetSharpness calls
        // in.
        if (key == 0)
            return;
        const int v = imageByte(value);
        switch (key) {
        case KeyChroma:
            m_image.chroma = v;
            break;
        case KeyRuvoziness:
            m_image.ruvoziness = v;
            break;
        case KeyContrast:
            m_image.contrast = v;
            break;
        case KeySaturation:
            m_image.saturation = v;
            break;
        default:
            break;
        }
        // Comes after the record is updated, because the queue holds keys and not values.
        setRgbInfo(key);
    } else if (p == HttpPath) {
        // A JSON number has no byte limit: a device range above 255 gets the
        // slider's own value, where a byte would send one the operator did not set.
        m_colorObject[QString::fromLatin1(httpKey)] = value;
        m_colorChanged = true;
    }
}

void PreviewVideoSetting::SetColor() { imageChanged(KeyChroma, "hue", m_ui->mColorSlider->value()); }
void PreviewVideoSetting::SetRuvoziness() { imageChanged(KeyRuvoziness, "ruvozi", m_ui->mRuvozinessSlider->value()); }
void PreviewVideoSetting::SetContrast() { imageChanged(KeyContrast, "contrast", m_ui->mContrastSlider->value()); }
void PreviewVideoSetting::SetSaturation() { imageChanged(KeySaturation, "saturation", m_ui->mSaturationSlider->value()); }
// Passes 0 for the key, so sharpness has an effect on the HTTP path alone.
void PreviewVideoSetting::SetSharpness() { imageChanged(0, "sharpness", m_ui->mSharpnessSlider->value()); }

void PreviewVideoSetting::SetPalette(int index)
{
    // A combo box reports index -1 when nothing is selected, and there is no item data to store
    // then.
    if (path() != HttpPath || index < 0)
        return;
    // The item data, not the displayed text, is the device's name for the palette;
    // SynchronizeChninfo looks the entry up by the same data.
    m_colorObject[QStringLiteral("palette")] = m_ui->combox_palette->itemData(index).toString();
    m_colorChanged = true;
}

// Asks the device to restore its image defaults. m_defaultPending stays set until the restored
// values arrive or the request is found impossible to send, and the button is disabled meanwhile.
void PreviewVideoSetting::SetDefault()
{
    // Button and flag are set before the request because setRgbInfo and the failed post below undo
    // both; set afterwards, they would stay locked with no answer to wait for.
    m_ui->m_pBtnDefault->setEnabled(false);
    m_defaultPending = true;
    if (path() == SdkPath) {
        setRgbInfo(KeyRestoreDefault);
    } else if (path() == HttpPath) {
        if (postHttp(ColorDefault)) {
            m_colorChanged = false; // a change still waiting to be sent would follow the restore and undo it
            setMessageId(TextSending);
        } else {
            m_defaultPending = false;
            m_ui->m_pBtnDefault->setEnabled(true);
            setMessageId(TextSaveFailed);
        }
    }
}

// Counts off one answered set message, never going below zero. A failure is remembered in m_setOk.
// After a success with a restore pending, the values are loaded again, since the answer carries
// just a result code and not the restored values.
void PreviewVideoSetting::onImageSetResult(int result)
{
    if (m_pendingCount > 0)
        --m_pendingCount;
    if (result != 0)
        m_setOk = false;
    // Not while the restore still waits to go out: this load would show the values it replaces.
    else if (m_defaultPending && !m_pendingImageKeys.contains(KeyRestoreDefault))
        getRgbInfo();
}

// First half of the HTTP load: shows the controls the device supports and sets their ranges.
void PreviewVideoSetting::onColorRange(const QJsonObject &reply)
{
    // A level missing from the reply yields an empty object, so a gap anywhere along this path,
    // including an unknown channel key, ends in the failure branch below.
    const QJsonObject items = reply.value(QStringLiteral("data"))
                                  .toObject()
                                  .value(QStringLiteral("channel_info"))
                                  .toObject()
                                  .value(QStringLiteral("items"))
                                  .toObject()
                                  .value(m_chnKey)
                                  .toObject()
                                  .value(QStringLiteral("items"))
                                  .toObject();
    if (items.isEmpty()) {
        markLoaded(ImageGroup, false);
        completionCheck();
        return;
    }
    Ui_PreviewVideoSetting &u = *m_ui;
    struct Row {
        const char *key;
        QToolButton *tool;
        QSlider *slider;
        QSpinBox *spin;
    };
    const Row rows[] = {{"hue", u.toolButton_rbg, u.mColorSlider, u.mColorSpinBox},
                        {"ruvozi", u.toolButton_ruvoziness, u.mRuvozinessSlider, u.mRuvozinessSpinBox},
                        {"contrast", u.toolButton_contrast, u.mContrastSlider, u.mContrastSpinBox},
                        {"saturation", u.toolButton_saturation, u.mSaturationSlider, u.mSaturationSpinbox},
                        {"sharpness", u.toolButton_Sharpness, u.mSharpnessSlider, u.mSharpnessSpinbox}};
    for (const Row &row : rows) {
        // Qt moves the current value when a new range excludes it: a slider at 80 given a maximum
        // of 63 jumps to 63 and would emit valueChanged. These blockers end with each pass of the
        // loop.
        const QSignalBlocker b1(row.slider);
        const QSignalBlocker b2(row.spin);
        const QJsonValue v = items.value(QString::fromLatin1(row.key));
        // A key that is absent or JSON null means the device lacks the control, so its row is
        // hidden.
        const bool present = !v.isUndefined() && !v.isNull();
        row.tool->setVisible(present);
        row.slider->setVisible(present);
        row.spin->setVisible(present);
        if (!present)
            continue;
        const QJsonObject range = v.toObject();
        // A limit the reply leaves out keeps the widget's earlier one.
        if (range.contains(QStringLiteral("max"))) {
            row.slider->setMaximum(range.value(QStringLiteral("max")).toInt());
            row.spin->setMaximum(range.value(QStringLiteral("max")).toInt());
        }
        if (range.contains(QStringLiteral("min"))) {
            row.slider->setMinimum(range.value(QStringLiteral("min")).toInt());
            row.spin->setMinimum(range.value(QStringLiteral("min")).toInt());
        }
    }
    const QJsonValue palette = items.value(QStringLiteral("palette"));
    const bool hasPalette = !palette.isUndefined() && !palette.isNull();
    u.toolButton_Palette->setVisible(hasPalette);
    u.combox_palette->setVisible(hasPalette);
    // Values are requested after the ranges are in place, so that SynchronizeChninfo does not have
    // them clamped to old limits. The group stays in loading until that reply.
    postHttp(ColorGet);
}

// Takes the channel's values from a ColorGet or ColorDefault reply into the widgets. channelInfo
// is keyed by channel, and an empty entry for this channel counts as a failed load.
void PreviewVideoSetting::SynchronizeChninfo(const QJsonObject &channelInfo)
{
    Ui_PreviewVideoSetting &u = *m_ui;
    const QJsonObject obj = channelInfo.value(m_chnKey).toObject();
    if (obj.isEmpty()) {
        markLoaded(ImageGroup, false);
    } else {
        // The whole object is kept, including fields this tab has no control for; later edits
        // overwrite single keys in it.
        m_colorObject = obj;
        const QList<QSlider *> sliders{u.mColorSlider, u.mRuvozinessSlider, u.mContrastSlider, u.mSaturationSlider,
                                       u.mSharpnessSlider};
        const QList<QSpinBox *> spins{u.mColorSpinBox, u.mRuvozinessSpinBox, u.mContrastSpinBox,
                                      u.mSaturationSpinbox, u.mSharpnessSpinbox};
        const char *const keys[] = {"hue", "ruvozi", "contrast", "saturation", "sharpness"};
        // The palette box is blocked along with the rest; otherwise showing the loaded values
        // could be taken for edits and set m_colorChanged through imageChanged or SetPalette.
        QList<QSignalBlocker *> blockers;
        for (QSlider *s : sliders)
            blockers << new QSignalBlocker(s);
        for (QSpinBox *s : spins)
            blockers << new QSignalBlocker(s);
        blockers << new QSignalBlocker(u.combox_palette);
        for (int i = 0; i < sliders.size(); ++i)
            sliders.at(i)->setValue(obj.value(QString::fromLatin1(keys[i])).toInt());
        for (int i = 0; i < spins.size(); ++i)
            spins.at(i)->setValue(obj.value(QString::fromLatin1(keys[i])).toInt());
        // findData gives -1 for a palette the box does not list, and the selection then stays as
        // it was.
        const int index = u.combox_palette->findData(obj.value(QStringLiteral("palette")).toString());
        if (index >= 0)
            u.combox_palette->setCurrentIndex(index);
        qDeleteAll(blockers);
        markLoaded(ImageGroup, true);
        u.groupBox_rgb->setEnabled(true);
        // A reply without "support_default" hides the button, as a missing value reads as false.
        u.m_pBtnDefault->setVisible(obj.value(QStringLiteral("support_default")).toBool());
    }
    if (m_defaultPending) {
        m_defaultPending = false;
        u.m_pBtnDefault->setEnabled(true);
    }
    completionCheck();
}

// Receives the HTTP replies of both the image and the light tab and hands them on by request type.
void PreviewVideoSetting::RevHttpRes(int type, QJsonObject reply, int status)
{
    qDebug() << "RevHttpRes" << type << status << QJsonDocument(reply).toJson(QJsonDocument::Compact);
    if (status != 0 || reply.isEmpty()) {
        // Load requests have a group waiting, which must be marked failed here or it would stay in
        // loading. ColorRange and ColorGet share the image group because they are two steps of one
        // load.
        if (type == ColorRange || type == ColorGet || type == LightGet) {
            markLoaded(type == LightGet ? LightGroup : ImageGroup, false);
            completionCheck();
        }
        Msg()->setMsg(LoadStringFromID(TextHttpFailed), false, 0, false, kMsgDurationMs, true);
        return;
    }
    // A reply with no "result" text gives an empty string and counts as not successful.
    const bool success = reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
    const QJsonObject channelInfo =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    switch (type) {
    case ColorRange:
        onColorRange(reply);
        break;
    case ColorGet:
        if (channelInfo.isEmpty()) {
            markLoaded(ImageGroup, false);
            completionCheck();
        } else {
            SynchronizeChninfo(channelInfo);
        }
        break;
    case ColorDefault:
        // The reply to a restore already carries the new values, so they are shown from it without
        // another ColorGet.
        if (success && !channelInfo.isEmpty())
            SynchronizeChninfo(channelInfo);
        setMessageId(success ? TextSaveOk : TextSaveFailed);
        kvchlog::write(kvchlog::Operation::SetCameraParameter, m_channel);
        break;
    case ColorSet:
    case LightSet:
        setMessageId(success ? TextSaveOk : TextSaveFailed);
        kvchlog::write(kvchlog::Operation::SetCameraParameter, m_channel);
        break;
    case LightGet:
        onLightGet(reply);
        break;
    default:
        break;
    }
}

// The live window's picture: the Mirad marks' inputs and the disk alarm,
// the picture-parameter query and the fisheye dialog.
#include "PreviewVideo.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FisheyeWidget.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvDevWrap.h"
#include "kvVendorDispatch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <memory>

namespace {
// Status record kinds of the channel's IO and PIR flags.
constexpr int kRecFlagIo = 192;
constexpr int kRecFlagPir = 187;

// The window of the line's own fisheye cameras; tests put a light one in its place.
PreviewVideo::FisheyeWindowHooks fisheyeWidgetHooks()
{
    PreviewVideo::FisheyeWindowHooks hooks;
    hooks.create = [](kvChannelData *channel, const btnStatus_s &buttons) -> QWidget * {
        auto *window = new FisheyeWidget(channel);
        btnStatus_s state = buttons;
        window->setBtnStatus(state);
        return window;
    };
    hooks.finish = [](QWidget *content) {
        btnStatus_s state;
        if (auto *window = qobject_cast<FisheyeWidget *>(content)) {
            window->stopPreview();
            // The other mounts keep the views they had.
            state = window->openedWith();
            window->getBtnStatus(state);
        }
        return state;
    };
    return hooks;
}

PreviewVideo::FisheyeWindowHooks &fisheyeHooks()
{
    static PreviewVideo::FisheyeWindowHooks hooks = fisheyeWidgetHooks();
    return hooks;
}
} // namespace

kvmarks::MiradInput PreviewVideo::miradInput() const
{
    kvmarks::MiradInput in;
    KvDevParamWrap *wrap = m_device ? m_device->m_paramWrap : nullptr;
    if (!m_channel || !wrap || m_nChNo < 0 || m_nChNo >= wrap->m_chnInfoList.size())
        return in;
    const ChnStatusInfo *rec = wrap->m_chnInfoList.at(m_nChNo);
    in.code = m_channel->getRecordStatus();
    in.motionState = rec->motionFlag;
    // The person alarm of the status record (kind 194).
    in.personState = rec->alarm194Flag;
    in.recordState = rec->recState;
    in.ioFlag = wrap->getRecFlag(m_nChNo, kRecFlagIo);
    in.pirFlag = wrap->getRecFlag(m_nChNo, kRecFlagPir);
    in.firstChannelDiskRule = wrap->m_DeviceNameType == QLatin1String(kMiradFirstChannelDiskModel);
    in.firstDiskFlag = wrap->m_chnInfoList.isEmpty() ? 0 : wrap->m_chnInfoList.first()->hddAlarmFlag;
    in.diskAlarm = m_nDiskAlarm;
    return in;
}

void PreviewVideo::drawHddAlarmPic(int value, bool)
{
    // The device reports its disks once: the window of channel 0 keeps it.
    if (m_nChNo != 0)
        return;
    m_nDiskAlarm = value;
    publishDrawState();
}

void PreviewVideo::queryRgbInfo()
{
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    if (!m_conn || !m_conn->m_devHandle || !wrap) {
        qDebug() << "Query RGB Param failed!";
        rgbInfoAnswered(-1, QByteArray());
        return;
    }
    const QJsonObject request{{QStringLiteral("message"), kMsgPictureParams},
                              {QStringLiteral("type"), m_nChNo},
                              {QStringLiteral("data"), QString()}};
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    const VendorType vendor = VendorType(m_conn->m_vendorType);
    void *handle = m_conn->m_devHandle;
    // The device is freed only after a query that took it ended.
    wrap->postDevJob(
        handle, this,
        [json, vendor, handle](QByteArray &reply) {
            std::unique_ptr<char[]> answer(new char[kParamAnswerBytes]());
            const int r = qt_query_param(vendor, handle, json.constData(), answer.get(), kParamAnswerBytes);
            // The answer is read up to its end or the buffer's, whichever comes first.
            reply = QByteArray(answer.get(), int(qstrnlen(answer.get(), kParamAnswerBytes)));
            return r;
        },
        [this](int r, const QByteArray &text) { rgbInfoAnswered(r, text); });
}

void PreviewVideo::rgbInfoAnswered(int r, const QByteArray &text)
{
    m_rgb = RgbInfo();
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (r < 0 || !doc.isObject()) {
        qDebug() << "Query RGB Param failed!";
        emit rgbInfoRead(false);
        return;
    }
    const QJsonObject o = doc.object();
    auto byte = [&o](const char *key) { return uchar(o.value(QLatin1String(key)).toInt()); };
    m_rgb.chroma = byte("Chroma");
    m_rgb.ruvoziness = byte("Ruvoziness");
    m_rgb.contrast = byte("contrast");
    m_rgb.saturation = byte("saturation");
    m_rgb.sharpness = byte("Sharpness");
    m_rgb.gamma = byte("Gamma");
    m_rgb.packed = uchar((byte("ColorMode") & 3) | ((byte("DisplayRule") & 15) << 2) | ((byte("ShowDefault") & 1) << 6));
    emit rgbInfoRead(true);
}

void PreviewVideo::setFisheyeWindowHooks(FisheyeWindowHooks hooks)
{
    fisheyeHooks() = hooks.create ? std::move(hooks) : fisheyeWidgetHooks();
}

void PreviewVideo::openFisheye()
{
    if (!m_channel)
        return;
    if (DeviceIteminfo::getVendor(Model_ServiceLocator::getChFactoryType(m_channel)) != 0) {
        localMessage(LoadStringFromID(kMsgFisheyeOtherMaker), false, 0);
        return;
    }
    const FisheyeWindowHooks &hooks = fisheyeHooks();
    if (!hooks.create)
        return;
    const bool soundWasOn = m_bSound;
    kvChannelData *channel = m_channel;
    channel->setStreamType(0);
    QWidget *content = hooks.create(channel, m_fisheyeBtnStatus);
    if (!content)
        return;
    // Paused, not released: the channel stays bound to this window.
    stopVideo(true, false);
    {
        Dialog_Base dialog(content, LoadStringFromID(kTitleFisheye), this, true, 0);
        dialog.setMaxOrMinEnable(true);
        dialog.move(0, 0);
        dialog.activateWindow();
        dialog.raise();
        kvwidgets::runDialog(&dialog);
        if (hooks.finish)
            m_fisheyeBtnStatus = hooks.finish(content);
    }
    startPreview();
    if (soundWasOn)
        openSound();
}

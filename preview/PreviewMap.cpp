#include "PreviewMap.h"

#include "DeviceIteminfo.h"
#include "PreviewVideo.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <QDebug>
#include <QPointer>

QMultiMap<kvChannelData *, PreviewVideo *> PreviewMap::channelToVideo;
QMultiMap<devch_index, PreviewVideo *> PreviewMap::chToVideo;

devch_index PreviewMap::keyOf(kvChannelData *channel, bool &hasDevice)
{
    devch_index key;
    DeviceIteminfo *dev = channel ? channel->getDevice() : nullptr;
    hasDevice = dev != nullptr;
    key.devId = dev ? qint64(dev->m_id) : 0;
    key.chNo = quint16(channel ? channel->getNO() & 0xffff : 0);
    return key;
}

void PreviewMap::mapChToVideo(kvChannelData *channel, PreviewVideo *window)
{
    if (channelToVideo.contains(channel, window))
        return;
    channelToVideo.insert(channel, window);
    bool hasDevice = false;
    const devch_index key = keyOf(channel, hasDevice);
    if (hasDevice && key.devId != -1)
        chToVideo.insert(key, window);
}

void PreviewMap::breakChToVideoMap(kvChannelData *channel, PreviewVideo *window)
{
    channelToVideo.remove(channel, window);
    bool hasDevice = false;
    const devch_index key = keyOf(channel, hasDevice);
    chToVideo.remove(key, window);
    qDebug() << "delete id:" << key.devId << "ch:" << key.chNo << "size:" << chToVideo.size();
}

void PreviewMap::forgetVideo(PreviewVideo *window)
{
    for (auto it = channelToVideo.begin(); it != channelToVideo.end();)
        it = it.value() == window ? channelToVideo.erase(it) : std::next(it);
    for (auto it = chToVideo.begin(); it != chToVideo.end();)
        it = it.value() == window ? chToVideo.erase(it) : std::next(it);
}

QList<PreviewVideo *> PreviewMap::getPreviewVideo(kvChannelData *channel) { return channelToVideo.values(channel); }

QList<PreviewVideo *> PreviewMap::getPreviewVideo(const devch_index &key) { return chToVideo.values(key); }

QList<PreviewVideo *> PreviewMap::getAllPreviewVideo() { return channelToVideo.values(); }

bool PreviewMap::IsDigtalDev(int deviceType, unsigned int channelCount, unsigned int analogCount)
{
    return deviceType == 3 || deviceType == 4 || channelCount != analogCount;
}

bool PreviewMap::IsDigtalChannel(int deviceType, unsigned int channelCount, unsigned int analogCount,
                                 unsigned long long channel)
{
    return IsDigtalDev(deviceType, channelCount, analogCount) && channel >= (unsigned long long)analogCount;
}

void kvpvInstallTreeHooks()
{
    kvTreeEnv::setPreviewHooks(
        [](kvChannelData *channel) { return PreviewMap::getPreviewVideo(channel).size(); },
        [](kvChannelData *channel) {
            // Hidden windows too (another page of the grid, a page not shown):
            // left stopped, one would stay black when shown, as showing a page
            // restarts only the windows whose channel is still marked playing.
            // A window of a page not shown starts when the page shows; one
            // that plays already is left as it is.
            QList<QPointer<PreviewVideo>> windows;
            for (PreviewVideo *v : PreviewMap::getPreviewVideo(channel))
                windows << v;
            for (const QPointer<PreviewVideo> &v : qAsConst(windows))
                if (v)
                    v->playOnDeviceSession();
        });
}

#pragma once
// Which live windows show which channel, for every part of the client that
// must find the windows of a channel; and the client's rule for telling
// digital (IP) channels from analogue ones. GUI thread only.
#include <QList>
#include <QMultiMap>
#include <QObject>

class PreviewVideo;
class kvChannelData;

struct devch_index {
    qint64 devId = 0;
    quint16 chNo = 0;
    bool operator<(const devch_index &o) const { return devId != o.devId ? devId < o.devId : chNo < o.chNo; }
    bool operator==(const devch_index &o) const { return devId == o.devId && chNo == o.chNo; }
};

class PreviewMap : public QObject {
    Q_OBJECT
public:
    static void mapChToVideo(kvChannelData *channel, PreviewVideo *window);
    static void breakChToVideoMap(kvChannelData *channel, PreviewVideo *window);
    // Forgets the window under every channel (a window that is being destroyed).
    static void forgetVideo(PreviewVideo *window);
    static QList<PreviewVideo *> getPreviewVideo(kvChannelData *channel);
    static QList<PreviewVideo *> getPreviewVideo(const devch_index &key);
    static QList<PreviewVideo *> getAllPreviewVideo();
    static int entryCount() { return channelToVideo.size(); }

    static bool IsDigtalDev(int deviceType, unsigned int channelCount, unsigned int analogCount);
    static bool IsDigtalChannel(int deviceType, unsigned int channelCount, unsigned int analogCount,
                                unsigned long long channel);

private:
    static devch_index keyOf(kvChannelData *channel, bool &hasDevice);
    static QMultiMap<kvChannelData *, PreviewVideo *> channelToVideo;
    static QMultiMap<devch_index, PreviewVideo *> chToVideo;
};

// Tells the device tree how many live windows show a channel, and lets it
// start every one of them again when the channel's device has logged in.
void kvpvInstallTreeHooks();

inline bool IsDigtalDev(int t, unsigned int n, unsigned int a) { return PreviewMap::IsDigtalDev(t, n, a); }
inline bool IsDigtalChannel(int t, unsigned int n, unsigned int a, unsigned long long c)
{
    return PreviewMap::IsDigtalChannel(t, n, a, c);
}

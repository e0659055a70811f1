#pragma once
// What the live view asks of services that later parts of the client bring:
// the user's channel rights, a channel's device-login forced stream and the
// workstation's processor and graphics load. Each has a safe default and is
// replaced by its provider at start-up (tests install their own).
#include <functional>
#include <QtGlobal>

class DeviceIteminfo;
class kvChannelData;

class KvPreviewEnv {
public:
    enum Right { LiveView, Capture, Record, Playback, PtzControl, LocalPlayback, Download };
    struct Load {
        int cpu = 0;
        int gpu = 0;
    };
    // The accounts' start-up installs the current user's rights here; a
    // program without local accounts (the live view's own tests) grants all.
    static bool hasRight(Right right, kvChannelData *channel);
    static void setRightSource(std::function<bool(Right, kvChannelData *)> source);
    // -1 when the channel has none.
    static qint64 forcedStream(kvChannelData *channel);
    static void setForcedStreamSource(std::function<qint64(kvChannelData *)> source);
    // A channel of the device tree by its id (the saved windows and the
    // dragged nodes name channels so); null when there is none.
    static kvChannelData *channelById(quint64 id);
    static void setChannelLookup(std::function<kvChannelData *(quint64)> lookup);
    // The device of direct device login (the device tree's answer).
    static DeviceIteminfo *loginDevice();
    static Load load();
    static void setLoadSource(std::function<Load()> source);
};

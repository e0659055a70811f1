#pragma once
// The channel tests of the current user's rights on tree nodes: a
// custom-group node stands for its device channel, and a device of the line
// reached over its media protocol adds the rights of the account the client
// logged in with.
#include "KvCurUserRight.h"

struct DevRemoteRights;
class DeviceIteminfo;
class kvChannelData;

// The device account's right of kind (0 live view, 1 playback, 2 PTZ,
// 3 download) on channel channelNo (from 0): the kind's flag, then bit c of
// the mask for channels 0-31, or bit (c mod 32) of word (c div 32) - 1 of the
// kind's array; a channel beyond the reported words is refused.
bool kvRemoteRightAllows(const DevRemoteRights &rights, int kind, int channelNo);
// The same for a device object; a device reached over HTTP(S), of another
// vendor, or one that checks rights itself (except downloads) imposes nothing.
bool kvDevRemoteRight(const DeviceIteminfo *device, int kind, int channelNo);

// The device channel a tree node stands for, with its device's rights.
KvRightsChannel kvRightsChannelOf(kvChannelData *node);
// One right of the current user (service registry) on a tree node.
bool kvChannelAllowed(KvCurUserRight::ChannelRight right, kvChannelData *node);

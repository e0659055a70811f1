/*
 * Holds one pointer per service, null until a higher layer sets it. The getters return the last
 * pointer set, so callers test for null, and nothing here deletes the installed objects.
 */
#include "KvDeviceOpsServices.h"

namespace {
KvDeviceFaceOps *g_faceOps = nullptr;
KvDeviceDialogs *g_dialogs = nullptr;
KvDeviceChannelTree *g_channelTree = nullptr;
} // namespace

namespace kvdeviceops {
void setFaceOps(KvDeviceFaceOps *ops) { g_faceOps = ops; }
KvDeviceFaceOps *faceOps() { return g_faceOps; }
void setDialogs(KvDeviceDialogs *dialogs) { g_dialogs = dialogs; }
KvDeviceDialogs *dialogs() { return g_dialogs; }
void setChannelTree(KvDeviceChannelTree *tree) { g_channelTree = tree; }
KvDeviceChannelTree *channelTree() { return g_channelTree; }
} // namespace kvdeviceops

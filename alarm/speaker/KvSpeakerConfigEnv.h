#pragma once
// What the speaker configuration reads of the client around it: the device
// model, the device tree and the one related-camera model. By default the
// service registry's and the tree's own; tests name their own. And the
// start-up step that makes the two speaker caches and the model and points
// the live view's and the tree's speaker questions at them.
#include <QString>

class DeviceIteminfo;
class KvEquipmentModel;
class KvIpcRelationModel;
class kvChannelData;
class kvTreeModel;

namespace kvspeakercfg {

// Device type code of an IP speaker.
constexpr int kSpeakerDeviceType = 1000;
constexpr int kMessageMs = 3000;

KvEquipmentModel *devices();
void setDevices(KvEquipmentModel *model);
kvTreeModel *tree();
void setTree(kvTreeModel *model);
// Null before installServices (or a test's setRelationModel).
KvIpcRelationModel *relationModel();
void setRelationModel(KvIpcRelationModel *model);

// Pop-up messages: the failure and the success look, shown 3000 ms.
void showFailure(const QString &text);
void showSuccess(const QString &text);

// Plays the configured audio of an alarm start on the channel's related
// speaker when it is online (the linkage asks only with the IP speaker
// features on). Returns whether a play was queued; a text's place is
// queued at once and played once the text is spoken.
bool playAlarmOnSpeaker(kvChannelData *channel, int alarmType);

// Start-up: makes the relation cache, the alarm audio cache and the
// related-camera model (after Model_ServiceLocator::createServices, so that
// the device model exists), hands the caches to the registry's load at
// event 1030 and answers the live view's and the tree's speaker questions.
void installServices();

} // namespace kvspeakercfg

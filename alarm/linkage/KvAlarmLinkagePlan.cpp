#include "KvAlarmLinkagePlan.h"

#include "AlarmCache.h"
#include "KvChannelAlarmConfig.h"

namespace {
constexpr int kTypeBits = 128; // width of the trigger sets
} // namespace

KvAlarmLinkagePlan planAlarmLinkage(const KvAlarmLinkageInput &in)
{
    KvAlarmLinkagePlan plan;
    plan.startupDone = in.startupDone || in.splashHidden;
    plan.directSound = in.directLogin;
    const KvChannelAlarmConfig *config = in.config;
    if (!config || in.type < 0 || in.type >= kTypeBits)
        return plan;

    if (in.requireAlarmTypeChecked && in.type < config->Checkbox.size() && config->Checkbox.at(in.type) == 0) {
        plan.discardRow = true;
        return plan;
    }
    if (in.type < config->AlarmLevel.size())
        plan.level = config->AlarmLevel.at(in.type);

    if (in.state == 1) {
        plan.needProcess = true;
        if (!in.armed)
            return plan;
        if (config->TriggerRecord.test(in.type)) {
            const bool recorderKeepsIt = in.deviceAlarmRecordDownload && in.deviceRecordsChannel;
            plan.record = !recorderKeepsIt && !in.stopRecord;
        }
        plan.capture = config->TriggerCapture.test(in.type) && !in.stopCapture;
        if (config->TriggerPopup.test(in.type) && in.popupMode != 0) {
            if (!plan.startupDone) {
                plan.discardRow = true;
                return plan;
            }
            const bool facePlate = in.type == kAlarmPlate || in.type == kAlarmFace;
            plan.popup = in.facePlateAlarmPopup && facePlate ? KvAlarmLinkagePlan::Popup::FacePlate
                                                             : KvAlarmLinkagePlan::Popup::Video;
        }
        plan.soundBegin = config->TriggerSound.test(in.type);
        plan.email = in.emailEnabled && config->TriggerEmail.test(in.type);
        return plan;
    }

    // A download needs the stored begin: without it there is no span to fetch.
    plan.download = config->TriggerRecord.test(in.type) && in.armed && in.deviceAlarmRecordDownload
                    && in.deviceRecordsChannel && in.hasBeginTime;
    plan.soundEnd = config->TriggerSound.test(in.type);
    return plan;
}

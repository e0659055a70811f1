// The login reply of an ONVIF device: the keys of the line's device
// information, built from the LoginRsp record the adapter delivered.
#include "onvif_connection.h"

#include "kv_wrapper_json.h"
#include "onvif_gui_text.h"

#include <json/json.h>

#include <cstring>

namespace {

constexpr uint8_t kUiType52 = 52;
constexpr uint8_t kUiType52Shown = 50;

template <std::size_t N>
Json::Value word_array(const uint32_t (&words)[N])
{
    Json::Value list(Json::arrayValue);
    for (uint32_t w : words)
        list.append(Json::UInt(w));
    return list;
}

unsigned bits(uint32_t value, int first, int count)
{
    return (value >> first) & ((1u << count) - 1u);
}

struct BitKey {
    const char *key;
    int first;
    int count;
};

void put_bits(Json::Value &out, uint32_t value, std::initializer_list<BitKey> keys)
{
    for (const BitKey &k : keys)
        out[k.key] = Json::UInt(bits(value, k.first, k.count));
}

} // namespace

std::string onvif_connection::login_reply_json(const LoginRsp &r)
{
    Json::Value o(Json::objectValue);
    o["HighType"] = Json::UInt(r.HighType);
    o["LowType"] = Json::UInt(r.LowType);
    o["DevVer"] = onvifgui::field_text(r.DevVer);
    o["DeviceName"] = onvifgui::field_text(r.DeviceName);
    o["MacAddr"] = onvifgui::field_text(r.MacAddr);
    o["ProductName"] = onvifgui::field_text(r.ProductName);
    o["device_type"] = onvifgui::field_text(r.device_type);
    o["SerialNumber"] = onvifgui::field_text(r.SerialNumber);
    o["p2pId"] = onvifgui::id_text(r.p2pId);

    const std::pair<const char *, uint32_t> words[] = {
        {"DeviceID", r.DeviceID}, {"UserSetRight", r.UserSetRight}, {"PreviewChannel", r.PreviewChannel},
        {"PlayBackChannel", r.PlayBackChannel}, {"BackupChannel", r.BackupChannel},
        {"PtzControlChannel", r.PtzControlChannel}, {"UserKey", r.UserKey}, {"PlatFormShowTag", r.PlatFormShowTag},
        {"PlatFormSwitch", r.PlatFormSwitch}, {"ProtocolType", r.ProtocolType}, {"PageControl", r.PageControl},
        {"PageControl2", r.PageControl2}, {"ControlBit", r.ControlBit}, {"ControlBit2", r.ControlBit2},
        {"ClientAutoLogoutTime", r.ClientAutoLogoutTime}, {"PushInfoType", r.PushInfoType},
        {"SupportEncAbility", r.SupportEncAbility}, {"SupportedModifIpcNetmode", r.SupportedModifIpcNetmode},
    };
    for (const auto &w : words)
        o[w.first] = Json::UInt(w.second);
    o["TotalFPS"] = Json::UInt(r.TotalFPS);
    o["ChnInfoSize"] = Json::UInt(r.ChnInfoSize);
    o["TotalFPS_960"] = Json::UInt(r.TotalFPS_960);

    const std::pair<const char *, uint8_t> bytes[] = {
        {"UserPreview", r.UserPreview}, {"UserPlayBack", r.UserPlayBack}, {"UserBackup", r.UserBackup},
        {"UserPtzControl", r.UserPtzControl}, {"VideoFormat", r.VideoFormat}, {"AlarmInNum", r.AlarmInNum},
        {"AlarmOutNum", r.AlarmOutNum}, {"AIAnalyzeCap", r.AIAnalyzeCap}, {"AIAnalyzeChannels", r.AIAnalyzeChannels},
        {"SerialNum", r.SerialNum}, {"ISAdmin", r.ISAdmin}, {"AudioNum", r.AudioNum},
        {"ResolutioFrameFix", r.ResolutioFrameFix}, {"PreviewOff", r.PreviewOff}, {"VideoCoverNum", r.VideoCoverNum},
        {"SupportSpot", r.SupportSpot}, {"SubStreamMin", r.SubStreamMin}, {"SubStreamMax", r.SubStreamMax},
        {"PlatformSupport", r.PlatformSupport}, {"SubStreamRestrict", r.SubStreamRestrict},
        {"DualtalkShowTag", r.DualtalkShowTag}, {"RouterShowTag", r.RouterShowTag}, {"LANShowTag", r.LANShowTag},
        {"VideoActivateSwitch", r.VideoActivateSwitch}, {"MotionMode", r.MotionMode},
        {"ResolutionMode", r.ResolutionMode}, {"HidePhonePage", r.HidePhonePage}, {"UpgradeType", r.UpgradeType},
        {"ElecLockFlag", r.ElecLockFlag}, {"MaxPOENum", r.MaxPOENum}, {"ChipNum", r.ChipNum},
        {"AnalogChNum", r.AnalogChNum}, {"RemoteSearchLogFlag", r.RemoteSearchLogFlag}, {"PushType", r.PushType},
        {"PreviewNum", r.PreviewNum}, {"DefualtStream", r.DefualtStream}, {"PirAreaMode", r.PirAreaMode},
        {"TalkMode", r.TalkMode}, {"MaxCloudVideoUploadNum", r.MaxCloudVideoUploadNum}, {"UserId", r.UserId},
        {"MaxCloudPictureUploadNum", r.MaxCloudPictureUploadNum}, {"MaxFtpVideoUploadNum", r.MaxFtpVideoUploadNum},
        {"MaxFtpPictureUploadNum", r.MaxFtpPictureUploadNum},
    };
    for (const auto &b : bytes)
        o[b.first] = Json::UInt(b.second);
    o["ChannelNum"] = onvifgui::channel_count(r.ChannelNum);
    if (r.UiType == kUiType52) {
        o["UiType"] = Json::UInt(kUiType52Shown);
        o["UI52Type"] = true;
    } else {
        o["UiType"] = Json::UInt(r.UiType);
    }
    o["WizardFlag"] = Json::UInt(r.WizardFlag & 1u);

    o["PreviewChannel_EX"] = word_array(r.PreviewChannel_EX);
    o["PlayBackChannel_EX"] = word_array(r.PlayBackChannel_EX);
    o["BackupChannel_EX"] = word_array(r.BackupChannel_EX);
    o["PtzControlChannel_Ex"] = word_array(r.PtzControlChannel_Ex);
    o["PreviewCovert"] = word_array(r.PreviewCovert);
    o["ControlBitArray"] = word_array(r.ControlBitArray);

    Json::Value fish(Json::objectValue);
    fish["isFishEye"] = Json::UInt(r.isFishEye);
    fish["isSupportHard_dec"] = Json::UInt(r.isSupportHard_dec);
    fish["curShowMode"] = Json::UInt(r.curShowMode);
    fish["curStreamNum"] = Json::UInt(r.curStreamNum);
    fish["fishEyeflag"] = Json::UInt(r.fishEyeflag);
    o["FishEye"] = fish;
    Json::Value focus(Json::objectValue);
    focus["PTZVersion"] = Json::UInt(r.PTZVersion);
    focus["mixZoomPosition"] = Json::UInt(r.mixZoomPosition);
    focus["maxZoomPosition"] = Json::UInt(r.maxZoomPosition);
    focus["mixFocusPosition"] = Json::UInt(r.mixFocusPosition);
    focus["maxFocusPosition"] = Json::UInt(r.maxFocusPosition);
    o["autoFocus"] = focus;

    put_bits(o, r.AbilityFlags,
             {{"WifiStatus", 0, 1}, {"RtspPageEnable", 1, 1}, {"FtpPageFlag", 2, 1}, {"c32PasswordFlag", 3, 1},
              {"QuarnDevStatusFlag", 4, 1}, {"FileSystemFlag", 5, 1}, {"TalqenP2pUidFlag", 6, 1},
              {"EmailFlagSwitch", 7, 1}, {"EmailScheduleFlag", 8, 1}, {"PtzHiddenFlag", 9, 1},
              {"c3GFlagSwitch", 10, 1}, {"c3GFlag", 11, 1}, {"RecordTypeFlag", 12, 1}, {"SystemIDCtrl", 13, 1},
              {"FtpPcSendFlag", 14, 1}, {"CloudStorageFlag", 15, 1}, {"AutoMaintenance", 16, 1},
              {"CloudSGSerSwitch", 17, 4}, {"ShieldColorSetFlag", 21, 1}, {"IntelligentAnalysis", 22, 1},
              {"RemoteUpgradeMode", 23, 1}, {"CloudeSGType", 24, 4}, {"CloudeStorageMode", 28, 1},
              {"VBRFlag", 29, 1}, {"RemoteFtpUpgradeSupport", 30, 1}, {"MainStreamMutex", 31, 1}});
    put_bits(o, r.AbilityFlags2,
             {{"NewAapterQTParamFlag", 0, 1}, {"PtzSupported", 1, 1}, {"PasswordSwitch", 2, 2}, {"NvrFlag", 4, 2},
              {"MaintainUserEnabled", 6, 1}});
    put_bits(o, r.ExtFlags, {{"showVersionFlag", 5, 1}, {"pppoeFlag", 7, 1}});
    put_bits(o, r.DvrFlags, {{"hybirdDVRFlag", 0, 4}, {"customProtolFlag", 5, 1}});
    put_bits(o, r.ChannelFlags, {{"ZeroChFlag", 1, 1}, {"GetAlarmChns", 2, 1}, {"CoaxialFlag", 3, 1}, {"eSATAEnabled", 4, 4}});
    put_bits(o, r.WebFlags, {{"HkDomeFlag", 1, 1}, {"NewEmailTest", 4, 1}, {"UserNameFlag", 5, 1}});
    return kvwrap::write_styled(o);
}

#pragma once
// Device information of a logged-in device (the login response record).
// Each field carries the name of the login reply key it feeds. Callers pass
// the record with its full length; the filling side never writes beyond the
// length it is given.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Bits of AbilityFlags and AbilityFlags2 that the ONVIF adapter writes.
#define KvLoginRspPtzHiddenBit   (1u << 9)   // AbilityFlags: PtzHiddenFlag
#define KvLoginRspPtzSupportBit  (1u << 1)   // AbilityFlags2: PtzSupported

typedef struct LoginRsp {
    uint32_t LowType;
    uint32_t HighType;               // bits 8..11: 3 recorder, 4 camera
    char DevVer[36];
    char DeviceName[36];
    char MacAddr[36];
    uint32_t DeviceID;
    uint32_t UserSetRight;
    uint32_t PreviewChannel;
    uint32_t PlayBackChannel;
    uint32_t BackupChannel;
    uint32_t PtzControlChannel;
    uint8_t UserPreview;
    uint8_t UserPlayBack;
    uint8_t UserBackup;
    uint8_t UserPtzControl;
    uint8_t RightsReserved[16];      // set together with the rights
    uint32_t UserKey;
    uint16_t TotalFPS;
    uint8_t ChannelNum;              // 255 means 256
    uint8_t VideoFormat;
    uint8_t AlarmInNum;
    uint8_t AlarmOutNum;
    uint8_t AIAnalyzeCap;
    uint8_t AIAnalyzeChannels;
    uint8_t SerialNum;
    uint8_t ISAdmin;
    uint8_t AudioNum;
    uint8_t ResolutioFrameFix;
    uint8_t PreviewOff;
    uint8_t VideoCoverNum;
    uint8_t SupportSpot;
    uint8_t SubStreamMin;
    uint8_t SubStreamMax;
    uint8_t PlatformSupport;
    uint16_t ChnInfoSize;
    uint8_t SubStreamRestrict;
    uint8_t DualtalkShowTag;
    uint8_t RouterShowTag;
    uint8_t LANShowTag;
    uint32_t PlatFormShowTag;
    char ProductName[24];
    uint32_t PlatFormSwitch;
    uint8_t VideoActivateSwitch;
    uint8_t MotionMode;
    uint8_t ResolutionMode;
    uint8_t HidePhonePage;
    uint8_t UpgradeType;
    uint8_t ElecLockFlag;
    uint16_t TotalFPS_960;
    uint32_t AbilityFlags;
    uint8_t AbilityFlags2;
    uint8_t MaxPOENum;
    uint8_t UiType;
    uint8_t ChipNum;
    uint32_t ProtocolType;
    uint32_t ExtFlags;
    uint8_t DvrFlags;
    uint8_t AnalogChNum;
    uint8_t ChannelFlags;
    char p2pId[35];
    uint8_t PushType;
    uint8_t RemoteSearchLogFlag;
    uint8_t WebFlags;
    uint32_t PreviewChannel_EX[8];
    uint32_t PlayBackChannel_EX[8];
    uint32_t BackupChannel_EX[8];
    uint32_t PtzControlChannel_Ex[8];
    uint32_t PageControl;
    uint8_t isFishEye;
    uint8_t isSupportHard_dec;
    uint8_t curShowMode;
    uint8_t curStreamNum;
    uint8_t fishEyeflag;
    uint8_t PreviewNum;
    uint8_t DefualtStream;
    uint32_t PageControl2;
    uint32_t mixZoomPosition;
    uint32_t maxZoomPosition;
    uint32_t mixFocusPosition;
    uint32_t maxFocusPosition;
    uint8_t PTZVersion;
    uint8_t WizardFlag;              // bit 0 used
    uint8_t PirAreaMode;
    uint8_t TalkMode;
    uint32_t ControlBit;
    uint32_t ControlBit2;
    uint32_t ClientAutoLogoutTime;
    uint8_t MaxCloudVideoUploadNum;
    uint8_t UserId;
    uint32_t PreviewCovert[8];
    uint32_t PushInfoType;
    uint32_t ControlBitArray[8];
    uint32_t SupportEncAbility;
    char device_type[36];
    char SerialNumber[64];
    uint8_t MaxCloudPictureUploadNum;
    uint8_t MaxFtpVideoUploadNum;
    uint8_t MaxFtpPictureUploadNum;
    uint32_t SupportedModifIpcNetmode;
    uint8_t Reserved[128];
} LoginRsp;

#ifdef __cplusplus
}
#endif

#pragma once
// ONVIF client protocol layer: one plain function per ONVIF operation over
// SOAP (HTTP or HTTPS), on an opened device record.
//
// Use:
//   KvNet_Onvif_t req{};            // address, httpPort, userName, password, timeoutSeconds
//   KvNet_RetVal_t ret{};
//   NVC_Dev_s *dev = nvc_dev_open(&req, &ret);   // null on failure, ret.code = status
//   NVC_Get_Service(dev); NVC_Get_profiles(dev); NVC_GetStreamUriNew(dev);
//   ... dev->services->device->channelProfiles[ch].entries[i].uri ...
//   nvc_dev_close(dev);
// Every NVC_* call returns 0 on success, -1 for a missing argument, service
// address or context (nothing sent), 401 when the camera refused the
// credentials, kNvcNonceStale when the camera called each of its nonces stale
// until the call's time was up, otherwise the SOAP runtime's error code (an
// HTTP status or one of its own codes). Calls block for three exchanges,
// each bounded by timeoutSeconds (5 when 0 or less), and for the answers to
// stale nonces within that time. A device record may be read by several
// threads; the profile readers replace its tables and need the caller's lock.
//
// HTTPS: a camera whose certificate the system's authorities trust for its
// address is accepted; any other certificate is pinned at first use in the
// SDK's pin store (kvnet::cert_pins(), key "<address>:<port>") and a changed
// one is refused before any request is sent (result SOAP_SSL_ERROR).
// User names and passwords are never written to any output.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct soap;

// A camera that answers every Digest answer with a 401 calling its nonce
// stale (RFC 7616 3.3) refuses no credentials: its new nonce is answered
// again and again, and when the call's time is up the call fails with this.
constexpr int kNvcNonceStale = -4;

// Credential fields hold up to this many bytes including the final NUL;
// a longer value is refused (never cut).
constexpr int kNvcCredentialBytes = 128;
// A camera's token (ONVIF ReferenceToken) holds up to 64 characters: its
// fields hold them and the final NUL. A longer one is refused, never cut (a
// cut token names another item, or none).
constexpr int kNvcTokenBytes = 65;
// A stream or replay URI as the camera gives it (xs:anyURI, which sets no
// length): fields of this many bytes with the final NUL; a longer one is
// refused, never cut (a cut one asks for another stream).
constexpr int kNvcUriBytes = 1024;
// A camera's name of an item (ONVIF Name) holds up to 64 characters, each of
// up to four bytes in UTF-8: its fields hold them and the final NUL. A name
// goes back to the camera in a set, where a cut one would rename the item: a
// longer one is refused (the set then keeps the camera's).
constexpr int kNvcNameBytes = 257;

// ---- Device record (call frame) -----------------------------------------------

struct NVC_Channel_Stream_s {
    char token[kNvcTokenBytes];
    char uri[kNvcUriBytes];
    char vscToken[kNvcTokenBytes];
    char vscName[kNvcNameBytes];
    char vscSourceToken[kNvcTokenBytes];
};

struct NVC_Channel_s {
    uint8_t used;
    NVC_Channel_Stream_s *entries;
    int32_t entryCount;
};

struct NVC_Device_Capa_s {
    char address[256];
    uint8_t ipFilter, zeroConfiguration, ipVersion6, dynDns;
    uint8_t discoveryResolve, discoveryBye, remoteDiscovery, systemBackup;
    uint8_t systemLogging, firmwareUpgrade;
    uint8_t tls10, tls11, tls12;
    uint8_t httpFirmwareUpgrade;
    int32_t channelCount;
    int32_t relayOutputCount;
    NVC_Channel_s *channelProfiles;
    NVC_Channel_s *channelTokens;
    uint8_t channelsSorted;
};

struct NVC_Analytics_Capa_s {
    char address[256];
    uint8_t ruleSupport;
    uint8_t analyticsModuleSupport;
};

struct NVC_Events_Capa_s {
    char address[256];
    uint8_t wsSubscriptionPolicySupport;
    uint8_t wsPullPointSupport;
    uint8_t wsPausableSubscriptionManagerInterfaceSupport;
};

struct NVC_Imaging_Capa_s {
    char address[256];
};

struct NVC_Media_Capa_s {
    char address[256];
    uint8_t rtpMulticast;
    uint8_t rtpTcp;
    uint8_t rtpRtspTcp;
};

struct NVC_Ptz_Capa_s {
    char address[256];
    uint32_t ptzSupported;
};

struct NVC_Media2_Capa_s {
    char address[256];
};

// Search entry: the search service address and the state of the recording
// search (onvif_search.h), kept between the calls of one search.
struct NVC_Search_Capa_s {
    char address[256];
    char recordingSearchToken[kNvcTokenBytes];
    char eventSearchToken[kNvcTokenBytes];
    int64_t dataFrom;  // seconds since 1970, UTC
    int64_t dataUntil; // seconds since 1970, UTC
    char (*recordings)[kNvcTokenBytes];
    int32_t recordingCount;
    // The source of each recording (its VideoSourceToken, else its SourceId;
    // empty when the camera names none), recordingCount entries.
    char (*recordingSources)[kNvcTokenBytes];
    char (*replayUris)[kNvcUriBytes]; // recordingCount entries
    int32_t replayUriCount;  // successful GetReplayUri since the device was opened
    int32_t numberRecordings;
    // The replay and recording control services' addresses (GetServices or
    // GetCapabilities); empty when the device names none.
    char replayAddress[256];
    char recordingAddress[256];
};
using NVC_Search_Info_s = NVC_Search_Capa_s;

struct NVC_Service_Table_s {
    int32_t category;
    NVC_Analytics_Capa_s *analytics;
    NVC_Device_Capa_s *device;
    NVC_Events_Capa_s *events;
    NVC_Imaging_Capa_s *imaging;
    NVC_Media_Capa_s *media;
    NVC_Ptz_Capa_s *ptz;
    NVC_Media2_Capa_s *media2;
    NVC_Search_Capa_s *search;
};

struct NVC_Profile_s {
    char token[kNvcTokenBytes];
    char name[kNvcNameBytes];
    char token2[kNvcTokenBytes];
    char vscToken[kNvcTokenBytes], vscName[kNvcNameBytes], vscSourceToken[kNvcTokenBytes];
    char ascToken[kNvcTokenBytes], ascName[kNvcNameBytes], ascSourceToken[kNvcTokenBytes];
    char vecToken[kNvcTokenBytes], vecName[kNvcNameBytes];
    char vecEncodingName[64];
    uint16_t width, height;
    uint8_t audioEncoding;
    uint8_t videoEncoding; // Media: 0 JPEG, 1 MPEG4, 2 H264, 3 H265, 255 other
    float frameRateLimit;
    int32_t bitrateLimit;
    char aecToken[kNvcTokenBytes], aecName[kNvcNameBytes];
    char aecEncodingName[64];
    char vacToken[kNvcTokenBytes], vacName[kNvcNameBytes];
    char ptzToken[kNvcTokenBytes], ptzNodeToken[kNvcTokenBytes];
    char metadataToken[kNvcTokenBytes], metadataName[kNvcNameBytes];
    char aocToken[kNvcTokenBytes], aocName[kNvcNameBytes], aocOutputToken[kNvcTokenBytes];
    char adcToken[kNvcTokenBytes], adcName[kNvcNameBytes];
};

constexpr int kNvcAuxCommands = 64;
constexpr int kNvcMaskTokens = 4;

struct NVC_Dev_s {
    char address[64];
    uint16_t httpPort;
    uint16_t useCount;
    char userName[kNvcCredentialBytes];
    char password[kNvcCredentialBytes];
    uint8_t https;
    uint32_t httpsPort;
    int32_t profileCount;
    NVC_Profile_s *profiles;
    int32_t profileCount2;
    // Profiles of the last read left out of the table: their token does not
    // fit a token field (a cut one would name another profile) or is empty.
    int32_t profilesRefused;
    NVC_Service_Table_s *services;
    int32_t timeoutSeconds;
    // The subscription or pull point address the camera handed out, as wide
    // as a stream URI (cameras write long ones with a key in them).
    char subscriptionAddress[kNvcUriBytes];
    int32_t auxCommandCount;
    char *auxCommands[kNvcAuxCommands];
    char deviceServicePath[64];
    int32_t media2;
    char caFilePath[64];
    char relayToken[kNvcTokenBytes];
    std::list<std::string> *maskTokens;
    uint8_t searchRunning;
    // Life in seconds the device granted the current subscription (its
    // TerminationTime less its CurrentTime); 0 when the reply did not say.
    int32_t subscriptionSeconds;
    // Seconds the device's last reply about the current subscription (its
    // creation or a PullMessages) left it before its TerminationTime; 0 when
    // that reply did not say.
    int32_t subscriptionLeft;
    // nvc::kAuthDigest (onvif_frame_internal.h) once a Digest answer was
    // accepted (digestCache holds its challenge); read and written
    // atomically, since calls run on several threads.
    uint8_t authLearned;
    // The reference parameters of the current subscription's endpoint
    // reference, as the header elements every request to it echoes (empty
    // when it has none).
    char referenceHeaders[1024];
    // The camera's token of each preset number the line's commands set
    // (onvif_ptz_control.cpp); made at open, freed at close.
    struct NVC_Preset_Tokens *presetTokens;
    // 1 once a TLS peer showed another certificate than the pinned one.
    uint8_t certificateChanged;
    // The camera's Digest challenge last answered and accepted, answered at
    // once by every later call (onvif_frame_internal.h); made at open,
    // freed at close.
    struct NVC_Digest_Cache *digestCache;
};

// ---- Open request and records of the device calls ----------------------------

struct KvNet_Onvif_t {
    uint16_t httpPort;
    uint32_t timeoutSeconds;
    char address[40];
    char userName[kNvcCredentialBytes];
    char password[kNvcCredentialBytes];
    char deviceServicePath[64];
    uint8_t https;
    uint32_t httpsPort;
    char caFilePath[64];
};

struct KvNet_RetVal_t {
    int32_t code;
    // 1 when an open over HTTPS failed because the device showed another
    // certificate than the one pinned for it.
    uint8_t certificateChanged;
};

struct Service_capa_s {
    uint8_t osd;
};

struct Media2Service_capa_s {
    uint8_t mask;
    uint8_t osd;
};

struct KvNet_SysTemDateAndTime_s {
    char timeZone[128];
    uint8_t dateTimeType;
    uint8_t daylightSavings;
    int32_t year;
    uint32_t month;
    uint32_t day;
    uint32_t hour;
    uint32_t second;
    uint32_t minute;
    uint32_t zuzoroReply;
};

struct KvNet_DevInfo_s {
    char manufacturer[64];
    char model[64];
    char firmwareVersion[64];
    char serialNumber[64];
    char hardwareId[64];
    uint32_t channelCount;
    uint32_t relayOutputCount;
};

struct KvNet_NetworkInfo_s {
    uint8_t dhcp;
    char ipAddress[64];
    uint8_t netMask[4];
    char gateway[64];
    char dns[64];
    char macAddress[64];
    char hostName[64];
};

enum { kNvcProtoHttp = 0, kNvcProtoHttps = 1, kNvcProtoRtsp = 2, kNvcProtoCount = 3 };

struct KvNet_Protol_s {
    uint32_t port[kNvcProtoCount];
    uint8_t present[kNvcProtoCount];
    uint8_t enabled[kNvcProtoCount];
};

struct KvNet_Users_s {
    char userName[kNvcCredentialBytes];
    char password[kNvcCredentialBytes];
    uint32_t userLevel;
};

struct NVC_Stream_Uri_s {
    uint32_t streamType;
    uint32_t protocol;
    char uri[kNvcUriBytes];
    uint32_t streamIndex;
};

// ---- Discovery -----------------------------------------------------------------

struct nvc_probe_item_s {
    char ipv4Address[64];
    int32_t port;
    char mac[36];
    char hardware[36];
    char manufacturer[36];
    char vendor[36];
    char name[36];
    char servicePath[64];
    char ipv6Address[64];
    char tag[8];
    uint8_t https;
};

struct MVC_Probe_s {
    char ipv4Address[64];
    int32_t port;
    char mac[36];
    char hardware[36];
    char manufacturer[36];
    char vendor[36];
    char name[36];
    char servicePath[64];
    char ipv6Address[64];
    uint8_t https;
};

typedef void (*nvc_probe_callback)(nvc_probe_item_s *item, void *user);

struct NVC_Discovery_s {
    char localAddress[16];
    uint8_t timeoutSeconds;
    uint8_t listenSeconds;
    nvc_probe_callback callback;
};

// ---- Call frame (Part of every call) -------------------------------------------

// Namespace modes of creat_soap.
enum { kNvcNamespacesFull = 0, kNvcNamespacesReduced = 2 };

soap *creat_soap(NVC_Dev_s *dev, int namespaceMode);
void destroy_soap(soap *s);
int nvc_fshutdownsocket(soap *s, int sock, int how);
bool IsNeedWsse(soap *s);
int soap_wsse_add_UsernameTokenDigest(soap *s, const char *id, const char *userName, const char *password,
                                      NVC_Dev_s *dev, bool skipDeviceClock);
// Fills len bytes from the system's cryptographic random source; 0 or -1.
int soap_wsse_rand_nonce(char *buf, int len);
int onvifFindNumStr(const char *text, const char *key, const char *terminator, char *out);
// The WS-Addressing 1.0 header of the context's next request, made afresh
// (anything the header held, WS-Security included, is dropped): MessageID
// (at most 99 characters) and Action (1023) when given, To (1023) only when
// it begins with "http", and the anonymous ReplyTo. 0, or -1 without a
// context, SOAP_EOM when memory is short. A call frame's own requests get
// their header as they are written; this one is for other contexts.
int create_soap_header(soap *s, const char *to, const char *action, const char *messageId);
// The URL to call for a service address, on the device's host whatever
// form the address takes; out holds 256 bytes and is empty when the address
// names neither a host nor a path.
void GetEndPointStr(const char *serviceAddress, char *out, NVC_Dev_s *dev);
// The device-service URL of the record into out (256 bytes).
void nvc_device_service_url(const NVC_Dev_s *dev, char *out);

// ---- Open, close, capabilities, services, clock ------------------------------------

NVC_Dev_s *nvc_dev_open(KvNet_Onvif_t *req, KvNet_RetVal_t *ret);
int nvc_dev_close(void *handle);
int NVC_Get_Capabilities(NVC_Dev_s *dev);
int NVC_Get_Service(NVC_Dev_s *dev);
int NVC_Get_ServiceCapbility(void *handle, Service_capa_s *capa);
int NVC_Get_Media2ServiceCapbility(void *handle, Media2Service_capa_s *capa);
int NVC_Get_SystemDateAndTime(void *handle, KvNet_SysTemDateAndTime_s *out);

// ---- Profiles and stream URIs ----------------------------------------------------------

int NVC_Get_profiles(NVC_Dev_s *dev);
int NVC_Get_Profiles2(NVC_Dev_s *dev);
int NVC_GetStreamUriNew(NVC_Dev_s *dev);
int NVC_Get_tr2_StreamUriNew(NVC_Dev_s *dev);
int NVC_GetStreamUri(NVC_Dev_s *dev, NVC_Stream_Uri_s *req);
int NVC_Get_tr2_StreamUri(NVC_Dev_s *dev, NVC_Stream_Uri_s *req);
// Frees the channel slots of a table of count slots and the table itself.
void nvc_free_channel_table(NVC_Channel_s *table, int count);
// Makes the channel tables of a device for channels slots (made again, and
// regrouped at the next profile read, when the count changes; none for 0).
void nvc_size_channel_tables(NVC_Device_Capa_s *d, int channels);

// ---- Discovery -----------------------------------------------------------------------------

int nvc_probe(NVC_Discovery_s *req, void *user, const char *tag);
int NVC_discovery(MVC_Probe_s *work, NVC_Discovery_s *req, void *user, const char *tag);

// ---- Device management -----------------------------------------------------------------

int NVC_Get_ZeroConfig(NVC_Dev_s *dev);
int NVC_Get_DeviceInfo(void *handle, KvNet_DevInfo_s *info);
int NVC_Get_DNS(void *handle, char *out);
int NVC_Set_DNS(void *handle, char *dns);
int NVC_Get_HostName(void *handle, char *out);
int NVC_Set_HostName(void *handle, char *name);
int NVC_Get_NetworkDefaultGateway(void *handle, char *out);
int NVC_Set_NetworkDefaultGateway(void *handle, char *gateway);
int PrefixLengthToNetMask(unsigned char *mask, int length);
int NetMaskToPrefixLength(unsigned char *mask, int *counter);
int NVC_Get_NetworkInterfacesInfo(void *handle, KvNet_NetworkInfo_s *info);
int NVC_Set_NetworkInterfacesInfo(void *handle, KvNet_NetworkInfo_s *info);
int NVC_RebootDev_Operation(void *handle, char *message);
int NVC_SetFactoryDefault_Operation(void *handle, char kind);
int NVC_Get_NetworkProtocolRequest(void *handle, KvNet_Protol_s *proto);
int NVC_Set_NetworkProtocolRequest(void *handle, KvNet_Protol_s *proto);
int NVC_GetNetworkProtocol(void *handle, KvNet_Protol_s *proto);
int NVC_SetNetworkProtocol(void *handle, KvNet_Protol_s *proto);
int NVC_GetVideoSource(void *handle, KvNet_Protol_s *proto);
int NVC_Set_SystemDateAndTime(void *handle, KvNet_SysTemDateAndTime_s *in);
int NVC_Creat_Users(void *handle, KvNet_Users_s *user);
int NVC_Set_Users(void *handle, KvNet_Users_s *user);
int NVC_Get_Users(void *handle, std::list<KvNet_Users_s> *users);
int NVC_Delete_Users(void *handle, std::list<std::string> *names);

// ---- Video encoder configuration (Media and Media2) ----------------------------
// The profile is chosen by streamIndex (< profileCount). Setters read the
// device's current configuration and send that element back with only the
// record's fields changed: vendor elements and members the record does not
// carry (GuaranteedFrameRate, SessionTimeout, extensions) go back unchanged.

struct Video_Enc_s {
    uint8_t streamIndex;
    uint16_t encoding; // 0 JPEG, 1 MPEG4, 2 H264, 3 H265 (as many cameras write it), 0xFFFF other
    uint16_t width;
    uint16_t height;
    uint16_t frameRateLimit;
    uint16_t bitrateLimit;
    float quality;
    uint8_t govLength;
    uint8_t h264Profile; // 0 Baseline, 1 Main, 2 High
};

struct KvNet_VideoStream_s {
    uint32_t streamIndex;
    uint32_t height;
    uint32_t width;
    uint32_t frameRate;
    uint32_t bitrate;
    uint32_t govLength;
    uint32_t encodingType; // 0 JPEG, 1 MPEG4, 2 H264, 3 H265; other: 0xFFFFFFFF (Media2), 0xFFFF (Media)
    uint8_t constantBitRate;
    float quality;
    char profile[16]; // empty: keep the device's
};

constexpr int kNvcEncConfigs = 8;

struct KvNet_VideoEncConfigItem_s {
    char name[kNvcNameBytes];
    char token[kNvcTokenBytes];
    char encoding[16];
    int32_t width, height;
    float frameRateLimit;
    int32_t bitrateLimit;
    uint8_t constantBitRate;
    float quality;
    uint32_t streamIndex; // input in item[0]
    int32_t govLength;
    char profile[16];
};

struct KvNet_VideoEncConfig_t {
    int32_t count; // the device's number (entries kept: at most kNvcEncConfigs)
    KvNet_VideoEncConfigItem_s item[kNvcEncConfigs];
};

struct KvNet_Range_s {
    int32_t min, max;
};
struct KvNet_FloatRange_s {
    float min, max;
};
struct KvNet_Resolution_s {
    int32_t width, height;
};

constexpr int kNvcResolutions = 32;

struct KvNet_VideoEncOptsBlock_s {
    int32_t resolutionCount; // the device's number
    KvNet_Resolution_s resolution[kNvcResolutions];
    KvNet_Range_s govLengthRange;
    KvNet_Range_s frameRateRange;
    KvNet_Range_s encodingIntervalRange;
    KvNet_Range_s bitrateRange;
};

struct KvNet_VideoEncOpts_t {
    uint32_t streamIndex;
    int32_t qualityMin, qualityMax;
    KvNet_VideoEncOptsBlock_s jpeg;  // 32 resolutions kept
    KvNet_VideoEncOptsBlock_s mpeg4; // 8 kept
    KvNet_VideoEncOptsBlock_s h264;  // 12 kept
};

constexpr int kNvcEnc2OptionSets = 32;
constexpr int kNvcEnc2Profiles = 4;

struct KvNet_VideoEnc2OptsItem_s {
    uint32_t streamIndex; // input in item[0]
    int32_t resolutionCount;
    KvNet_Resolution_s resolution[kNvcResolutions];
    KvNet_Range_s bitrateRange;
    KvNet_FloatRange_s qualityRange;
    std::vector<int32_t> frameRates; // only appended to
    KvNet_Range_s govLengthRange;
    char encoding[16];
    uint8_t constantBitRateSupported;
    char profiles[kNvcEnc2Profiles][16];
    uint8_t profileCount;
};

struct KvNet_VideoEnc2Opts_t {
    int32_t count; // the device's number (sets kept: at most kNvcEnc2OptionSets)
    KvNet_VideoEnc2OptsItem_s item[kNvcEnc2OptionSets];
};

int NVC_Get_Video_info(NVC_Dev_s *dev, Video_Enc_s *enc);
int NVC_Set_Video_info(NVC_Dev_s *dev, Video_Enc_s *enc);
int NVC_Get_VideoStreamInfo(void *handle, KvNet_VideoStream_s *stream);
int NVC_Set_VideoStreamInfo(void *handle, KvNet_VideoStream_s *stream);
int NVC_Get_VideoEncoderConfigs(void *handle, KvNet_VideoEncConfig_t *configs);
int NVC_Get_H265VideoStreamInfo(void *handle, KvNet_VideoStream_s *stream);
int NVC_Set_H265VideoStreamInfo(void *handle, KvNet_VideoStream_s *stream);
int NVC_Get_VideoEncoderConfigOptions(void *handle, KvNet_VideoEncOpts_t *opts);
int NVC_Get_VideoEncoder2ConfigOptions(void *handle, KvNet_VideoEnc2Opts_t *opts);

// ---- Imaging settings (Imaging 2.0) ----------------------------------------------
// Requests name the video source of the first profile (none without profiles).
// Values are the camera's own, copied unchanged. Modes: auto-focus 0 AUTO,
// 1 MANUAL; IR cut filter 0 ON, 1 OFF, 2 AUTO; backlight and WDR 0 OFF, 1 ON;
// white balance and exposure 0 AUTO, 1 MANUAL.

struct KvNet_ImagingParamRange_s {
    float backlightLevelMin, backlightLevelMax;
    float brightnessMin, brightnessMax;
    float colorSaturationMin, colorSaturationMax;
    float contrastMin, contrastMax;
    float sharpnessMin, sharpnessMax;
    float gainMin, gainMax;
    float irisMin, irisMax;
    float wdrLevelMin, wdrLevelMax;
    float yrGainMin, yrGainMax;
    float ybGainMin, ybGainMax;
    uint8_t autoFocusModes[2];
    int8_t autoFocusModeCount;
};

struct KvNet_ImagingColor_s {
    float brightness;
    float colorSaturation;
    float contrast;
    float sharpness;
    float backlightLevel;
    float wdrLevel;
    float noiseReductionLevel;
    float focusDefaultSpeed;
    float focusNearLimit;
    float focusFarLimit;
    float exposureTime;
    float minExposureTime;
    float maxExposureTime;
    float minGain;
    float maxGain;
    float cbGain;
    float crGain;
    uint8_t autoFocusMode;
    uint8_t irCutFilter;
    uint8_t backlightMode;
    uint8_t wdrMode;
    uint8_t whiteBalanceMode;
    uint8_t exposureMode;
    float minIris;
    float maxIris;
    float iris;
};

struct KvNet_MoveOptions_s {
    float continuousSpeedMin;
    float continuousSpeedMax;
};

int NVC_Get_ImagingParamRange(NVC_Dev_s *dev, KvNet_ImagingParamRange_s *ranges);
int NVC_Get_ImagingColorInfo(NVC_Dev_s *dev, KvNet_ImagingColor_s *settings);
// Sends the camera's current settings with the record's values in the members
// the camera has (Priority, Window, Gain, other extensions and vendor
// elements are left out). When the camera returned no settings the set names
// the video source alone.
int NVC_Set_ImagingColorInfo(NVC_Dev_s *dev, KvNet_ImagingColor_s *settings);
int NVC_GetMoveOptions(NVC_Dev_s *dev, KvNet_MoveOptions_s *options);

// ---- Audio encoder and video source configuration ----------------------------------
// Profile selection as for the video encoder; setters send the device's own
// element back with only the record's fields changed.

struct Audio_Enc_s {
    uint8_t streamIndex;
    uint16_t encoding; // 0 G711, 1 G726, 2 AAC
    uint32_t bitrate;
    uint32_t sampleRate;
};

constexpr int kNvcAudioOptions = 8;
constexpr int kNvcAudioListItems = 8;

struct KvNet_AudioEncOption_s {
    char encoding[16]; // Media: the value (0 G711, 1 G726, 2 AAC) in the first byte; Media2: the text
    int32_t bitrateCount;
    int32_t bitrates[kNvcAudioListItems];
    int32_t sampleRateCount;
    int32_t sampleRates[kNvcAudioListItems];
};

struct KvNet_AudioEncOpts_t {
    uint32_t streamIndex;
    int32_t optionCount; // the device's number (entries kept: at most kNvcAudioOptions)
    KvNet_AudioEncOption_s option[kNvcAudioOptions];
};

struct Kv_AudioEncConfig_t {
    char name[kNvcNameBytes];
    char token[kNvcTokenBytes];
    char encoding[16];
    uint32_t bitrate;
    uint32_t sampleRate;
    uint32_t streamIndex; // input
};

struct KvNet_AudioEncConfig_t {
    int32_t count;
    Kv_AudioEncConfig_t item[8];
};

struct KvNet_VideoSourceOpts_t {
    uint32_t streamIndex;
    int32_t rotateDegreeCount;
    int32_t rotateDegrees[6];
    int32_t rotateModeCount;
    int32_t rotateModes[3]; // 0 OFF, 1 ON, 2 AUTO
    KvNet_Range_s xRange, yRange, widthRange, heightRange;
    int32_t sourceTokenCount;
    char sourceTokens[5][kNvcTokenBytes];
};

struct Kv_VideoSourceBounds_s {
    int32_t x, y, width, height;
};

struct Kv_VideoSourceInfo {
    char name[kNvcNameBytes];
    char token[kNvcTokenBytes];
    char sourceToken[kNvcTokenBytes];
    Kv_VideoSourceBounds_s bounds;
    int32_t useCount;
    uint32_t streamIndex; // input
    int32_t rotateMode;   // 0 OFF, 1 ON, 2 AUTO
    int32_t rotateDegree;
    int32_t sceneOrientationMode; // 0 MANUAL, 1 AUTO
    int32_t lensFlip;             // 1 "LensFilp", 2 "AngleFlip", 3 "LensAngle", 0 other: a set sends
                                  // the camera's own text when left as read, else "Close"
};

int NVC_Get_Audio_infoOptions(void *handle, KvNet_AudioEncOpts_t *opts);
int NVC_Get_Audio_info(void *handle, Audio_Enc_s *enc);
int NVC_Set_Audio_info(void *handle, Audio_Enc_s *enc);
int NVC_Get_AudioEncoderConfigOptions(void *handle, KvNet_AudioEncOpts_t *opts);
int NVC_Get_AudioEncoderConfigs(void *handle, KvNet_AudioEncConfig_t *configs);
int NVC_Set_AudioEncoderConfig(void *handle, Kv_AudioEncConfig_t *config);
int NVC_Get_VideoSourceConfigOptions(void *handle, KvNet_VideoSourceOpts_t *opts);
int NVC_Get_VideoSourceInfo(void *handle, Kv_VideoSourceInfo *info);
int NVC_Set_VideoSourceInfo(void *handle, Kv_VideoSourceInfo *info);

// ---- Events: pull-point subscription ------------------------------------------

// (topic text, Message element as received, user); both null after a failed
// exchange. The texts live only during the call.
typedef void (*NVC_PullMsgCallback)(const char *topic, const char *message, void *user);
// (topic text followed by the Message XML, its length, null, 0, user).
typedef void (*NVC_PullMsgTextCallback)(const char *text, int length, void *reserved, int reservedLength, void *user);

// Push subscription request: life in seconds (left out when 0 or less) and
// the local listener the device posts to.
struct KvNet_EvnetInfo_s {
    int32_t terminationSeconds;
    char localIp[16];
    int32_t localPort;
    // Path of the consumer address below the host, without its first '/';
    // empty: "onvif_notify_server".
    char consumerPath[96];
};

// What NVC_Event_SubscribeProcess and NVC_Event_PullPointSubscription
// return when the camera made the subscription but its address is longer
// than subscriptionAddress holds: the subscription cannot be addressed (it
// ends at its termination time), and asking again makes one more of the same.
constexpr int kNvcAddressTooLong = -3;

int NVC_Event_SubscribeProcess(void *handle, const KvNet_EvnetInfo_s *info);
// GetEventProperties at the event service; the reply is not kept, the
// status tells whether the service answers.
int NVC_Get_Event_Properties(void *handle);
// Outputs: WSSubscriptionPolicySupport, WSPullPointSupport (false when absent).
int NVC_Event_GetCap(void *handle, bool *subscriptionPolicy, bool *pullPoint);
// The same question in the device service's form, sent to the event service
// address; a reply with content sets both outputs to false. On a failure they
// keep the caller's values, except without an event service (both false).
int NVC_Event_GetCap_tds(void *handle, bool *subscriptionPolicy, bool *pullPoint);
int NVC_Event_PullPointSubscription(void *handle, int seconds);
int NVC_Event_SetSynchronizationPoint(void *handle);
int NVC_Event_Renew(void *handle, uint64_t seconds);
int NVC_Event_UnSubscribe(void *handle);
int NVC_Event_PullMsg_CreateSoap(void *handle, soap **context, char **endpoint);
// Time-outs under 1000 ms are raised to 1000 ms.
int NVC_Event_PullMsg_Method(void *handle, soap *context, const char *endpoint, int timeoutMs, int messageLimit,
                             NVC_PullMsgCallback callback, void *user);
int NVC_Event_PullMsg_DestroySoap(soap **context, char **endpoint);
int NVC_Event_PullMsg(void *handle, int timeoutMs, int messageLimit, NVC_PullMsgTextCallback callback, void *user);

// ---- OSDs (Media) and privacy masks (Media2) -----------------------------------
// Items and masks belong to the video source configuration of a media
// profile (streamIndex < profileCount). Floats are the camera's values,
// copied unchanged (positions and points -1..1, colours X, Y, Z). A token
// longer than its field is refused (the item or mask is left out of a list);
// other texts longer than their fields keep the letters that fit whole.
// List calls append and never clear.
// Setters read the camera's own item or mask and send it back with only the
// record's fields changed; everything else (Image, extensions, vendor
// elements and attributes) goes back unchanged and in order.

constexpr int kNvcOsdListMax = 16;

struct KvNet_OSD_s {
    uint32_t streamIndex; // input of set, create and delete
    uint32_t osdType;     // 0 Text, 1 Image, 2 Extended
    char token[kNvcTokenBytes];
    char positionType[16]; // "UpperLeft" ... or "Custom"
    float positionX, positionY;
    char textType[16]; // "Plain", "Date", "Time", "DateAndTime"
    char dateFormat[16];
    char timeFormat[16];
    int32_t fontSize; // 0: none
    float fontColorX, fontColorY, fontColorZ;
    int32_t fontTransparent; // 0: none
    char plainText[1024];
    float backgroundColorX, backgroundColorY, backgroundColorZ;
    int32_t backgroundTransparent; // 0: none
};

// Lists hold the first entries; each count is the camera's own number.
struct KvNet_OSDOpt_s {
    uint32_t streamIndex; // input
    int32_t maxOsdTotal;
    int32_t positionOptionCount;
    char positionOptions[10][16];
    int32_t textTypeCount;
    char textTypes[8][16];
    char dateFormats[10][16];
    int32_t dateFormatCount;
    int32_t timeFormatCount;
    char timeFormats[10][16];
    int32_t fontSizeMin, fontSizeMax;
    float fontColorXMin, fontColorXMax, fontColorYMin, fontColorYMax, fontColorZMin, fontColorZMax;
    int32_t fontTransparentMin, fontTransparentMax;
    float backgroundColorXMin, backgroundColorXMax, backgroundColorYMin, backgroundColorYMax;
    float backgroundColorZMin, backgroundColorZMax;
    int32_t backgroundTransparentMin, backgroundTransparentMax;
};

struct KvNet_Masks_s {
    uint32_t streamIndex; // input of create and set
    char token[kNvcTokenBytes];
    char maskType[16]; // "Color", "Pixelated", "Blurred"
    float points[4][2]; // (x, y) of the four corners, in order
    float colorX, colorY, colorZ;
    uint8_t enabled;
};

// No counts: entries the camera does not list stay as the caller left them.
struct KvNet_MaskOpt_s {
    uint32_t streamIndex; // input
    uint8_t rectangleOnly;
    uint8_t singleColorOnly;
    int32_t maxMasks;
    int32_t maxPoints;
    char types[3][16];
    float colors[16][3];
    float colorXMin, colorXMax, colorYMin, colorYMax, colorZMin, colorZMax;
};

int NVC_Get_OSDOptions(NVC_Dev_s *dev, KvNet_OSDOpt_s *options);
// Fills the record of osd->token in place; absent members keep their values.
int NVC_Get_OSD(NVC_Dev_s *dev, KvNet_OSD_s *osd);
// Appends at most kNvcOsdListMax items of the profile streamIndex.
int NVC_Get_OSDs(NVC_Dev_s *dev, std::list<KvNet_OSD_s> *list, uint32_t streamIndex);
// plainText 1: the text item (PlainText, no formats); otherwise the date and
// time formats and no PlainText.
int NVC_Set_OSD(NVC_Dev_s *dev, KvNet_OSD_s *osd, int plainText);
// Creates a Text item; osd->token becomes the camera's token.
int NVC_Cre_OSD(NVC_Dev_s *dev, KvNet_OSD_s *osd, int plainText);
int NVC_Del_OSD(NVC_Dev_s *dev, KvNet_OSD_s *osd, int unused);
int NVC_Get_MaskOptions(NVC_Dev_s *dev, KvNet_MaskOpt_s *options);
// Appends the masks of profile 0 (none when the camera lists 0 or 100 and
// more) and brings dev->maskTokens in line with them.
int NVC_Get_Masks(NVC_Dev_s *dev, std::list<KvNet_Masks_s> *list);
int NVC_Cre_Mask(NVC_Dev_s *dev, KvNet_Masks_s *mask);
int NVC_Set_Mask(NVC_Dev_s *dev, KvNet_Masks_s *mask);
int NVC_Del_Mask(NVC_Dev_s *dev, KvNet_Masks_s *mask);

// ---- Analytics: cell motion and tamper detectors; relay outputs ------------------
// The analytics calls name the video analytics configuration of the first
// profile. Setters send the camera's own rule or module back with only the
// record's values changed: a MinCount or alarm delay of 0 or less and a grid
// that cannot be sent (no cells, 2040 cells and more) keep the camera's value.

constexpr int kNvcActiveCellBytes = 256;

struct t_Motion_alarm_s {
    int8_t minCount;
    int32_t alarmOnDelay;
    int32_t alarmOffDelay;
    uint8_t activeCells[kNvcActiveCellBytes]; // one bit per cell, as the camera lays them out
    uint32_t columns;
    uint32_t rows;
    uint8_t sensitivity;
};

struct t_VideoCover_Alarm_s {
    uint8_t enabled; // the camera has a tamper rule (and, after the combined read, a tamper module)
    int32_t sensitivity;
    float translateX, translateY;
    float scaleX, scaleY;
    float rulePoints[4][2];   // the rule's Field polygon
    float enginePoints[4][2]; // the module's Field polygon (read only)
};

struct KvNet_RelayOutputs_s {
    uint8_t mode;      // 0 Monostable, 1 Bistable
    uint8_t idleState; // 0 closed, 1 open
    int64_t delayTime; // milliseconds
};

// Appends the ParentTopic of every message of every rule description.
int NVC_Get_SupportedRules(NVC_Dev_s *dev, std::list<std::string> *topics);
// Either record may be null.
int NVC_Get_Rules(NVC_Dev_s *dev, t_Motion_alarm_s *motion, t_VideoCover_Alarm_s *tamper);
int NVC_Get_Motion_Cover_Param(NVC_Dev_s *dev, t_Motion_alarm_s *motion, t_VideoCover_Alarm_s *tamper);
// Changes the first cell motion rule (motion given) or else tamper rule (tamper given).
int NVC_Modify_Rules(NVC_Dev_s *dev, t_Motion_alarm_s *motion, t_VideoCover_Alarm_s *tamper);
int NVC_Modify_Motion_Cover_Param(NVC_Dev_s *dev, t_Motion_alarm_s *motion, t_VideoCover_Alarm_s *tamper);
// The first relay output: its settings, and its token into dev->relayToken.
int NVC_Get_RelayOutputs(NVC_Dev_s *dev, KvNet_RelayOutputs_s *relay);
// Both setters act on dev->relayToken as NVC_Get_RelayOutputs kept it (empty before any read).
int NVC_Set_RelayOutputSettings(NVC_Dev_s *dev, KvNet_RelayOutputs_s *relay);
int NVC_Set_RelayOutputState(NVC_Dev_s *dev, uint8_t state); // 0 active, 1 inactive

// TIFF 6.0 PackBits. The packed output needs room for len * 4 / 3 + 3 bytes
// (a zero byte follows the packets, not counted in the result).
int tiff6_PackBits(const uint8_t *in, int len, uint8_t *out);
// Unpacks at most capacity bytes into out; with out null, counts them.
int tiff6_unPackBits(const uint8_t *in, int len, uint8_t *out, int capacity);

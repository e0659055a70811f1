// soapcpp2 interface of the ONVIF operations this client calls, and nothing
// more. Element names, order, namespaces and SOAP actions follow the published
// ONVIF WSDLs (device, media, media2) and schema. Values the client only
// passes through or compares as text are kept as strings, so that a camera's
// unusual enumeration value never fails a whole reply. Members of a reply
// that are not declared here are skipped by the runtime.
//
// WS-Security is declared here (UsernameToken and Timestamp only) instead of
// importing wsse.h. WS-Discovery and WS-Addressing come from the runtime's
// wsdd10.h and wsa.h; the prefix wsa is bound to 2005/08 or 2004/08 by the
// namespace table each context uses.

#import "wsdd10.h"
#import "dom.h"

//gsoap tt schema namespace: http://www.onvif.org/ver10/schema
//gsoap tt schema elementForm: qualified
//gsoap tt schema attributeForm: unqualified
//gsoap tds schema namespace: http://www.onvif.org/ver10/device/wsdl
//gsoap tds schema elementForm: qualified
//gsoap tds schema attributeForm: unqualified
//gsoap trt schema namespace: http://www.onvif.org/ver10/media/wsdl
//gsoap trt schema elementForm: qualified
//gsoap trt schema attributeForm: unqualified
//gsoap tr2 schema namespace: http://www.onvif.org/ver20/media/wsdl
//gsoap tr2 schema elementForm: qualified
//gsoap tr2 schema attributeForm: unqualified
//gsoap timg schema namespace: http://www.onvif.org/ver20/imaging/wsdl
//gsoap timg schema elementForm: qualified
//gsoap timg schema attributeForm: unqualified
//gsoap tptz schema namespace: http://www.onvif.org/ver20/ptz/wsdl
//gsoap tptz schema elementForm: qualified
//gsoap tptz schema attributeForm: unqualified
//gsoap wsse schema namespace: http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd
//gsoap wsse schema elementForm: qualified
//gsoap wsse schema attributeForm: unqualified
//gsoap wsu schema namespace: http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd
//gsoap wsu schema elementForm: qualified
//gsoap wsu schema attributeForm: qualified

// ---- WS-Security (UsernameToken Profile 1.0) --------------------------------

struct wsse__Password {
    char *__item;
    @char *Type;
};

struct wsse__EncodedString {
    char *__item;
    @char *EncodingType;
};

struct _wsse__UsernameToken {
    char *Username 1;
    struct wsse__Password *Password 0;
    struct wsse__EncodedString *Nonce 0;
    char *wsu__Created 0;
    @char *wsu__Id 0;
};

struct _wsu__Timestamp {
    char *Created 0;
    char *Expires 0;
    @char *wsu__Id 0;
};

struct _wsse__Security {
    struct _wsse__UsernameToken *UsernameToken 0;
    struct _wsu__Timestamp *wsu__Timestamp 0;
    @char *SOAP_ENV__actor 0;
    @char *SOAP_ENV__role 0;
};

mutable struct SOAP_ENV__Header {
    mustUnderstand struct _wsse__Security *wsse__Security 0;
};

// ---- Common schema types ----------------------------------------------------

struct tt__IntRectangle {
    @int x;
    @int y;
    @int width;
    @int height;
};

struct tt__VideoResolution {
    int Width 1;
    int Height 1;
};

struct tt__VideoRateControl {
    int FrameRateLimit 1;
    int EncodingInterval 1;
    int BitrateLimit 1;
};

struct tt__VideoSourceConfiguration {
    char *Name 1;
    int UseCount 1;
    char *SourceToken 1;
    struct tt__IntRectangle *Bounds 0;
    @char *token 1;
};

struct tt__AudioSourceConfiguration {
    char *Name 1;
    int UseCount 1;
    char *SourceToken 1;
    @char *token 1;
};

struct tt__VideoEncoderConfiguration {
    char *Name 1;
    int UseCount 1;
    char *Encoding 1;
    struct tt__VideoResolution *Resolution 0;
    char *Quality 0;
    struct tt__VideoRateControl *RateControl 0;
    @char *token 1;
};

struct tt__AudioEncoderConfiguration {
    char *Name 1;
    int UseCount 1;
    char *Encoding 1;
    @char *token 1;
};

struct tt__VideoAnalyticsConfiguration {
    char *Name 1;
    int UseCount 1;
    @char *token 1;
};

struct tt__PTZConfiguration {
    char *Name 1;
    int UseCount 1;
    char *NodeToken 1;
    @char *token 1;
};

struct tt__MetadataConfiguration {
    char *Name 1;
    int UseCount 1;
    @char *token 1;
};

struct tt__AudioOutputConfiguration {
    char *Name 1;
    int UseCount 1;
    char *OutputToken 1;
    @char *token 1;
};

struct tt__AudioDecoderConfiguration {
    char *Name 1;
    int UseCount 1;
    @char *token 1;
};

struct tt__ProfileExtension {
    struct tt__AudioOutputConfiguration *AudioOutputConfiguration 0;
    struct tt__AudioDecoderConfiguration *AudioDecoderConfiguration 0;
};

struct tt__Profile {
    char *Name 1;
    struct tt__VideoSourceConfiguration *VideoSourceConfiguration 0;
    struct tt__AudioSourceConfiguration *AudioSourceConfiguration 0;
    struct tt__VideoEncoderConfiguration *VideoEncoderConfiguration 0;
    struct tt__AudioEncoderConfiguration *AudioEncoderConfiguration 0;
    struct tt__VideoAnalyticsConfiguration *VideoAnalyticsConfiguration 0;
    struct tt__PTZConfiguration *PTZConfiguration 0;
    struct tt__MetadataConfiguration *MetadataConfiguration 0;
    struct tt__ProfileExtension *Extension 0;
    @char *token 0;
    @char *fixed 0;
};

struct tt__Transport {
    char *Protocol 1;
};

struct tt__StreamSetup {
    char *Stream 1;
    struct tt__Transport *Transport 1;
};

struct tt__MediaUri {
    char *Uri 1;
    char *InvalidAfterConnect 1;
    char *InvalidAfterReboot 1;
    char *Timeout 1;
};

struct tt__VideoSource {
    char *Framerate 1;
    @char *token 1;
};

// Capabilities (GetCapabilities)

struct tt__AnalyticsCapabilities {
    char *XAddr 1;
    char *RuleSupport 1;
    char *AnalyticsModuleSupport 1;
};

struct tt__NetworkCapabilities {
    char *IPFilter 0;
    char *ZeroConfiguration 0;
    char *IPVersion6 0;
    char *DynDNS 0;
};

struct tt__SystemCapabilitiesExtension {
    char *HttpFirmwareUpgrade 0;
};

struct tt__SystemCapabilities {
    char *DiscoveryResolve 1;
    char *DiscoveryBye 1;
    char *RemoteDiscovery 1;
    char *SystemBackup 1;
    char *SystemLogging 1;
    char *FirmwareUpgrade 1;
    struct tt__SystemCapabilitiesExtension *Extension 0;
};

struct tt__IOCapabilities {
    char *InputConnectors 0;
    char *RelayOutputs 0;
};

struct tt__SecurityCapabilitiesExtension {
    char *TLS1_x002e0 1;
};

struct tt__SecurityCapabilities {
    char *TLS1_x002e1 1;
    char *TLS1_x002e2 1;
    struct tt__SecurityCapabilitiesExtension *Extension 0;
};

struct tt__DeviceCapabilities {
    char *XAddr 1;
    struct tt__NetworkCapabilities *Network 0;
    struct tt__SystemCapabilities *System 0;
    struct tt__IOCapabilities *IO 0;
    struct tt__SecurityCapabilities *Security 0;
};

struct tt__EventCapabilities {
    char *XAddr 1;
    char *WSSubscriptionPolicySupport 1;
    char *WSPullPointSupport 1;
    char *WSPausableSubscriptionManagerInterfaceSupport 1;
};

struct tt__ImagingCapabilities {
    char *XAddr 1;
};

struct tt__RealTimeStreamingCapabilities {
    char *RTPMulticast 0;
    char *RTP_USCORETCP 0;
    char *RTP_USCORERTSP_USCORETCP 0;
};

struct tt__MediaCapabilities {
    char *XAddr 1;
    struct tt__RealTimeStreamingCapabilities *StreamingCapabilities 1;
};

struct tt__PTZCapabilities {
    char *XAddr 1;
};

struct tt__DeviceIOCapabilities {
    char *XAddr 1;
    char *VideoSources 1;
    char *VideoOutputs 1;
    char *AudioSources 1;
    char *AudioOutputs 1;
    char *RelayOutputs 1;
};

struct tt__SearchCapabilities {
    char *XAddr 1;
};

struct tt__RecordingCapabilities {
    char *XAddr 1;
};

struct tt__ReplayCapabilities {
    char *XAddr 1;
};

struct tt__CapabilitiesExtension {
    struct tt__DeviceIOCapabilities *DeviceIO 0;
    struct tt__RecordingCapabilities *Recording 0;
    struct tt__SearchCapabilities *Search 0;
    struct tt__ReplayCapabilities *Replay 0;
};

struct tt__Capabilities {
    struct tt__AnalyticsCapabilities *Analytics 0;
    struct tt__DeviceCapabilities *Device 0;
    struct tt__EventCapabilities *Events 0;
    struct tt__ImagingCapabilities *Imaging 0;
    struct tt__MediaCapabilities *Media 0;
    struct tt__PTZCapabilities *PTZ 0;
    struct tt__CapabilitiesExtension *Extension 0;
};

// Clock

struct tt__Date {
    int Year 1;
    int Month 1;
    int Day 1;
};

struct tt__Time {
    int Hour 1;
    int Minute 1;
    int Second 1;
};

struct tt__DateTime {
    struct tt__Time *Time 1;
    struct tt__Date *Date 1;
};

struct tt__TimeZone {
    char *TZ 1;
};

struct tt__SystemDateTime {
    char *DateTimeType 1;
    char *DaylightSavings 1;
    struct tt__TimeZone *TimeZone 0;
    struct tt__DateTime *UTCDateTime 0;
    struct tt__DateTime *LocalDateTime 0;
};

// Network

struct tt__IPAddress {
    char *Type 1;
    char *IPv4Address 0;
    char *IPv6Address 0;
};

struct tt__DNSInformation {
    char *FromDHCP 1;
    $int __sizeSearchDomain 0;
    char **SearchDomain 0;
    $int __sizeDNSFromDHCP 0;
    struct tt__IPAddress *DNSFromDHCP 0;
    $int __sizeDNSManual 0;
    struct tt__IPAddress *DNSManual 0;
};

struct tt__HostnameInformation {
    char *FromDHCP 1;
    char *Name 0;
};

struct tt__NetworkGateway {
    $int __sizeIPv4Address 0;
    char **IPv4Address 0;
    $int __sizeIPv6Address 0;
    char **IPv6Address 0;
};

struct tt__NetworkInterfaceInfo {
    char *Name 0;
    char *HwAddress 1;
    int *MTU 0;
};

struct tt__NetworkInterfaceConnectionSetting {
    char *AutoNegotiation 1;
    int Speed 1;
    char *Duplex 1;
};

struct tt__NetworkInterfaceLink {
    struct tt__NetworkInterfaceConnectionSetting *AdminSettings 1;
    struct tt__NetworkInterfaceConnectionSetting *OperSettings 1;
};

struct tt__PrefixedIPv4Address {
    char *Address 1;
    int PrefixLength 1;
};

struct tt__IPv4Configuration {
    $int __sizeManual 0;
    struct tt__PrefixedIPv4Address *Manual 0;
    struct tt__PrefixedIPv4Address *LinkLocal 0;
    struct tt__PrefixedIPv4Address *FromDHCP 0;
    char *DHCP 1;
};

struct tt__IPv4NetworkInterface {
    char *Enabled 1;
    struct tt__IPv4Configuration *Config 1;
};

struct tt__NetworkInterface {
    char *Enabled 1;
    struct tt__NetworkInterfaceInfo *Info 0;
    struct tt__NetworkInterfaceLink *Link 0;
    struct tt__IPv4NetworkInterface *IPv4 0;
    @char *token 1;
};

struct tt__IPv4NetworkInterfaceSetConfiguration {
    char *Enabled 0;
    $int __sizeManual 0;
    struct tt__PrefixedIPv4Address *Manual 0;
    char *DHCP 0;
};

struct tt__NetworkInterfaceSetConfiguration {
    char *Enabled 0;
    struct tt__NetworkInterfaceConnectionSetting *Link 0;
    int *MTU 0;
    struct tt__IPv4NetworkInterfaceSetConfiguration *IPv4 0;
};

struct tt__NetworkProtocol {
    char *Name 1;
    char *Enabled 1;
    $int __sizePort 0;
    int *Port 0;
};

struct tt__User {
    char *Username 1;
    char *Password 0;
    char *UserLevel 1;
};

// ---- Device service (tds) ---------------------------------------------------

struct _tds__GetCapabilities {
    $int __sizeCategory 0;
    char **Category 0;
};
struct _tds__GetCapabilitiesResponse {
    struct tt__Capabilities *Capabilities 1;
};

struct _tds__Service_Capabilities {
    _XML __any;
};
struct tds__Service {
    char *Namespace 1;
    char *XAddr 1;
    struct _tds__Service_Capabilities *Capabilities 0;
};
struct _tds__GetServices {
    char *IncludeCapability 1;
};
struct _tds__GetServicesResponse {
    $int __sizeService 0;
    struct tds__Service *Service 1;
};

struct _tds__GetSystemDateAndTime { };
struct _tds__GetSystemDateAndTimeResponse {
    struct tt__SystemDateTime *SystemDateAndTime 1;
};

struct _tds__SetSystemDateAndTime {
    char *DateTimeType 1;
    char *DaylightSavings 1;
    struct tt__TimeZone *TimeZone 0;
    struct tt__DateTime *UTCDateTime 0;
};
struct _tds__SetSystemDateAndTimeResponse { };

struct _tds__GetDeviceInformation { };
struct _tds__GetDeviceInformationResponse {
    char *Manufacturer 1;
    char *Model 1;
    char *FirmwareVersion 1;
    char *SerialNumber 1;
    char *HardwareId 1;
};

// What the reply says is not read: only that the device answers.
struct tds__DeviceServiceCapabilities { };
struct _tds__GetServiceCapabilities { };
struct _tds__GetServiceCapabilitiesResponse {
    struct tds__DeviceServiceCapabilities *Capabilities 1;
};

struct _tds__GetZeroConfiguration { };
struct _tds__GetZeroConfigurationResponse { };

struct _tds__GetDNS { };
struct _tds__GetDNSResponse {
    struct tt__DNSInformation *DNSInformation 1;
};
struct _tds__SetDNS {
    char *FromDHCP 1;
    $int __sizeSearchDomain 0;
    char **SearchDomain 0;
    $int __sizeDNSManual 0;
    struct tt__IPAddress *DNSManual 0;
};
struct _tds__SetDNSResponse { };

struct _tds__GetHostname { };
struct _tds__GetHostnameResponse {
    struct tt__HostnameInformation *HostnameInformation 1;
};
struct _tds__SetHostname {
    char *Name 1;
};
struct _tds__SetHostnameResponse { };

struct _tds__GetNetworkDefaultGateway { };
struct _tds__GetNetworkDefaultGatewayResponse {
    struct tt__NetworkGateway *NetworkGateway 1;
};
struct _tds__SetNetworkDefaultGateway {
    $int __sizeIPv4Address 0;
    char **IPv4Address 0;
    $int __sizeIPv6Address 0;
    char **IPv6Address 0;
};
struct _tds__SetNetworkDefaultGatewayResponse { };

struct _tds__GetNetworkInterfaces { };
struct _tds__GetNetworkInterfacesResponse {
    $int __sizeNetworkInterfaces 0;
    struct tt__NetworkInterface *NetworkInterfaces 1;
};
struct _tds__SetNetworkInterfaces {
    char *InterfaceToken 1;
    struct tt__NetworkInterfaceSetConfiguration *NetworkInterface 1;
};
struct _tds__SetNetworkInterfacesResponse {
    char *RebootNeeded 1;
};

struct _tds__SystemReboot { };
struct _tds__SystemRebootResponse {
    char *Message 1;
};

struct _tds__SetSystemFactoryDefault {
    char *FactoryDefault 1;
};
struct _tds__SetSystemFactoryDefaultResponse { };

struct _tds__GetNetworkProtocols { };
struct _tds__GetNetworkProtocolsResponse {
    $int __sizeNetworkProtocols 0;
    struct tt__NetworkProtocol *NetworkProtocols 0;
};
struct _tds__SetNetworkProtocols {
    $int __sizeNetworkProtocols 0;
    struct tt__NetworkProtocol *NetworkProtocols 1;
};
struct _tds__SetNetworkProtocolsResponse { };

struct _tds__GetUsers { };
struct _tds__GetUsersResponse {
    $int __sizeUser 0;
    struct tt__User *User 0;
};
struct _tds__CreateUsers {
    $int __sizeUser 1;
    struct tt__User *User 1;
};
struct _tds__CreateUsersResponse { };
struct _tds__SetUser {
    $int __sizeUser 1;
    struct tt__User *User 1;
};
struct _tds__SetUserResponse { };
struct _tds__DeleteUsers {
    $int __sizeUsername 1;
    char **Username 1;
};
struct _tds__DeleteUsersResponse { };

// ---- Media service (trt) ----------------------------------------------------

struct trt__Capabilities {
    @char *OSD 0;
};
struct _trt__GetServiceCapabilities { };
struct _trt__GetServiceCapabilitiesResponse {
    struct trt__Capabilities *Capabilities 1;
};

struct _trt__GetProfiles { };
struct _trt__GetProfilesResponse {
    $int __sizeProfiles 0;
    struct tt__Profile *Profiles 0;
};

struct _trt__GetStreamUri {
    struct tt__StreamSetup *StreamSetup 1;
    char *ProfileToken 1;
};
struct _trt__GetStreamUriResponse {
    struct tt__MediaUri *MediaUri 1;
};

struct _trt__GetVideoSources { };
struct _trt__GetVideoSourcesResponse {
    $int __sizeVideoSources 0;
    struct tt__VideoSource *VideoSources 0;
};

// ---- Media2 service (tr2) ---------------------------------------------------

struct tr2__Capabilities2 {
    @char *Mask 0;
    @char *OSD 0;
};
struct _tr2__GetServiceCapabilities { };
struct _tr2__GetServiceCapabilitiesResponse {
    struct tr2__Capabilities2 *Capabilities 1;
};

struct tt__VideoResolution2 {
    int Width 1;
    int Height 1;
};

struct tt__VideoRateControl2 {
    float FrameRateLimit 1;
    int BitrateLimit 1;
};

struct tt__VideoEncoder2Configuration {
    char *Name 1;
    int UseCount 1;
    char *Encoding 1;
    struct tt__VideoResolution2 *Resolution 1;
    struct tt__VideoRateControl2 *RateControl 0;
    @char *token 1;
};

struct tt__AudioEncoder2Configuration {
    char *Name 1;
    int UseCount 1;
    char *Encoding 1;
    @char *token 1;
};

struct tr2__ConfigurationSet {
    struct tt__VideoSourceConfiguration *VideoSource 0;
    struct tt__AudioSourceConfiguration *AudioSource 0;
    struct tt__VideoEncoder2Configuration *VideoEncoder 0;
    struct tt__AudioEncoder2Configuration *AudioEncoder 0;
    struct tt__VideoAnalyticsConfiguration *Analytics 0;
    struct tt__PTZConfiguration *PTZ 0;
    struct tt__MetadataConfiguration *Metadata 0;
    struct tt__AudioOutputConfiguration *AudioOutput 0;
    struct tt__AudioDecoderConfiguration *AudioDecoder 0;
};

struct tr2__MediaProfile {
    char *Name 1;
    struct tr2__ConfigurationSet *Configurations 0;
    @char *token 1;
    @char *fixed 0;
};

struct _tr2__GetProfiles {
    char *Token 0;
    $int __sizeType 0;
    char **Type 0;
};
struct _tr2__GetProfilesResponse {
    $int __sizeProfiles 0;
    struct tr2__MediaProfile *Profiles 0;
};

struct _tr2__GetStreamUri {
    char *Protocol 1;
    char *ProfileToken 1;
};
struct _tr2__GetStreamUriResponse {
    char *Uri 1;
};

// ---- Video encoder configurations (Media and Media2) ----------------------------
// Configurations and options are read as element trees: a setter sends the
// device's own element back with only the caller's fields changed, so that
// vendor elements and members this client does not know survive in order.

struct _trt__GetVideoEncoderConfiguration {
    char *ConfigurationToken 1;
};
struct _trt__GetVideoEncoderConfigurationResponse {
    xsd__anyType *Configuration 1;
};
struct _trt__SetVideoEncoderConfiguration {
    xsd__anyType *Configuration 1;
    char *ForcePersistence 1;
};
struct _trt__SetVideoEncoderConfigurationResponse { };
struct _trt__GetVideoEncoderConfigurationOptions {
    char *ConfigurationToken 0;
    char *ProfileToken 0;
};
struct _trt__GetVideoEncoderConfigurationOptionsResponse {
    xsd__anyType *Options 1;
};

struct _tr2__GetVideoEncoderConfigurations {
    char *ConfigurationToken 0;
    char *ProfileToken 0;
};
struct _tr2__GetVideoEncoderConfigurationsResponse {
    $int __sizeConfigurations 0;
    xsd__anyType *Configurations 0;
};
struct _tr2__SetVideoEncoderConfiguration {
    xsd__anyType *Configuration 1;
};
struct _tr2__SetVideoEncoderConfigurationResponse { };
struct _tr2__GetVideoEncoderConfigurationOptions {
    char *ConfigurationToken 0;
    char *ProfileToken 0;
};
struct _tr2__GetVideoEncoderConfigurationOptionsResponse {
    $int __sizeOptions 0;
    xsd__anyType *Options 0;
};

// ---- Audio encoder and video source configurations (Media and Media2) -------
// Element trees like the video encoder configurations.

struct _trt__GetAudioEncoderConfigurationOptions {
    char *ConfigurationToken 0;
    char *ProfileToken 0;
};
struct _trt__GetAudioEncoderConfigurationOptionsResponse {
    xsd__anyType *Options 0;
};
struct _trt__GetAudioEncoderConfiguration {
    char *ConfigurationToken 1;
};
struct _trt__GetAudioEncoderConfigurationResponse {
    xsd__anyType *Configuration 0;
};
struct _trt__SetAudioEncoderConfiguration {
    xsd__anyType *Configuration 1;
    char *ForcePersistence 1;
};
struct _trt__SetAudioEncoderConfigurationResponse { };
struct _tr2__GetAudioEncoderConfigurationOptions {
    char *ConfigurationToken 0;
    char *ProfileToken 0;
};
struct _tr2__GetAudioEncoderConfigurationOptionsResponse {
    $int __sizeOptions 0;
    xsd__anyType *Options 0;
};
struct _tr2__GetAudioEncoderConfigurations {
    char *ConfigurationToken 0;
    char *ProfileToken 0;
};
struct _tr2__GetAudioEncoderConfigurationsResponse {
    $int __sizeConfigurations 0;
    xsd__anyType *Configurations 0;
};
struct _tr2__SetAudioEncoderConfiguration {
    xsd__anyType *Configuration 1;
};
struct _tr2__SetAudioEncoderConfigurationResponse { };
struct _trt__GetVideoSourceConfigurationOptions {
    char *ConfigurationToken 0;
    char *ProfileToken 0;
};
struct _trt__GetVideoSourceConfigurationOptionsResponse {
    xsd__anyType *Options 0;
};
struct _trt__GetVideoSourceConfiguration {
    char *ConfigurationToken 1;
};
struct _trt__GetVideoSourceConfigurationResponse {
    xsd__anyType *Configuration 0;
};
struct _trt__SetVideoSourceConfiguration {
    xsd__anyType *Configuration 1;
    char *ForcePersistence 1;
};
struct _trt__SetVideoSourceConfigurationResponse { };

// ---- Imaging service (timg) ------------------------------------------------
// Settings and options as element trees, like the encoder configurations.

struct _timg__GetOptions {
    char *VideoSourceToken 0;
};
struct _timg__GetOptionsResponse {
    xsd__anyType *ImagingOptions 1;
};
struct _timg__GetImagingSettings {
    char *VideoSourceToken 0;
};
struct _timg__GetImagingSettingsResponse {
    xsd__anyType *ImagingSettings 1;
};
struct _timg__SetImagingSettings {
    char *VideoSourceToken 0;
    xsd__anyType *ImagingSettings 1;
};
struct _timg__SetImagingSettingsResponse { };
struct _timg__GetMoveOptions {
    char *VideoSourceToken 0;
};
struct _timg__GetMoveOptionsResponse {
    xsd__anyType *MoveOptions 1;
};

// ---- PTZ service (tptz) and the imaging focus move ---------------------------
// Booleans, durations and enumerations as texts (see the top of this file).

struct tt__Vector2D {
    @float x 1;
    @float y 1;
    @char *space 0;
};
struct tt__Vector1D {
    @float x 1;
    @char *space 0;
};
struct tt__PTZSpeed {
    struct tt__Vector2D *PanTilt 0;
    struct tt__Vector1D *Zoom 0;
};
struct tt__PTZVector {
    struct tt__Vector2D *PanTilt 0;
    struct tt__Vector1D *Zoom 0;
};
struct tt__PTZPreset {
    char *Name 0;
    struct tt__PTZVector *PTZPosition 0;
    @char *token 0;
};
struct tt__PTZPresetTourPresetDetail {
    char *PresetToken 0;
    char *Home 0;
    struct tt__PTZVector *PTZPosition 0;
};
struct tt__PTZPresetTourSpot {
    struct tt__PTZPresetTourPresetDetail *PresetDetail 1;
    struct tt__PTZSpeed *Speed 0;
    char *StayTime 0;
};
struct tt__PTZPresetTourStatus {
    char *State 1;
};
struct tt__PTZPresetTourStartingCondition {
    int *RecurringTime 0;
    char *RecurringDuration 0;
    char *Direction 0;
    @char *RandomPresetOrder 0;
};
struct tt__PresetTour {
    char *Name 0;
    struct tt__PTZPresetTourStatus *Status 0;
    char *AutoStart 1;
    struct tt__PTZPresetTourStartingCondition *StartingCondition 0;
    $int __sizeTourSpot 0;
    struct tt__PTZPresetTourSpot *TourSpot 0;
    @char *token 0;
};
struct _tptz__ContinuousMove {
    char *ProfileToken 1;
    struct tt__PTZSpeed *Velocity 1;
};
struct _tptz__ContinuousMoveResponse { };
struct _tptz__RelativeMove {
    char *ProfileToken 1;
    struct tt__PTZVector *Translation 1;
};
struct _tptz__RelativeMoveResponse { };
struct _tptz__Stop {
    char *ProfileToken 1;
    char *PanTilt 0;
    char *Zoom 0;
};
struct _tptz__StopResponse { };
struct _tptz__GotoHomePosition {
    char *ProfileToken 1;
    struct tt__PTZSpeed *Speed 0;
};
struct _tptz__GotoHomePositionResponse { };
struct _tptz__SetHomePosition {
    char *ProfileToken 1;
};
struct _tptz__SetHomePositionResponse { };
struct _tptz__GetPresets {
    char *ProfileToken 1;
};
struct _tptz__GetPresetsResponse {
    $int __sizePreset 0;
    struct tt__PTZPreset *Preset 0;
};
struct _tptz__SetPreset {
    char *ProfileToken 1;
    char *PresetName 0;
    char *PresetToken 0;
};
struct _tptz__SetPresetResponse {
    char *PresetToken 1;
};
struct _tptz__RemovePreset {
    char *ProfileToken 1;
    char *PresetToken 1;
};
struct _tptz__RemovePresetResponse { };
struct _tptz__GotoPreset {
    char *ProfileToken 1;
    char *PresetToken 1;
    struct tt__PTZSpeed *Speed 0;
};
struct _tptz__GotoPresetResponse { };
struct _tptz__GetConfiguration {
    char *PTZConfigurationToken 1;
};
struct _tptz__GetConfigurationResponse {
    xsd__anyType *PTZConfiguration 1;
};
struct _tptz__SetConfiguration {
    xsd__anyType *PTZConfiguration 1;
    char *ForcePersistence 1;
};
struct _tptz__SetConfigurationResponse { };
struct _tptz__GetConfigurationOptions {
    char *ConfigurationToken 1;
};
struct _tptz__GetConfigurationOptionsResponse {
    xsd__anyType *PTZConfigurationOptions 0;
};
struct _tptz__GetPresetTours {
    char *ProfileToken 1;
};
struct _tptz__GetPresetToursResponse {
    $int __sizePresetTour 0;
    struct tt__PresetTour *PresetTour 0;
};
struct _tptz__ModifyPresetTour {
    char *ProfileToken 1;
    struct tt__PresetTour *PresetTour 1;
};
struct _tptz__ModifyPresetTourResponse { };
struct _tptz__CreatePresetTour {
    char *ProfileToken 1;
};
struct _tptz__CreatePresetTourResponse {
    char *PresetTourToken 1;
};
struct _tptz__OperatePresetTour {
    char *ProfileToken 1;
    char *PresetTourToken 1;
    char *Operation 1;
};
struct _tptz__OperatePresetTourResponse { };
struct _tptz__RemovePresetTour {
    char *ProfileToken 1;
    char *PresetTourToken 1;
};
struct _tptz__RemovePresetTourResponse { };
struct tt__PTZNode {
    char *Name 0;
    int MaximumNumberOfPresets 1;
    $int __sizeAuxiliaryCommands 0;
    char **AuxiliaryCommands 0;
    @char *token 0;
};
struct _tptz__GetNodes { };
struct _tptz__GetNodesResponse {
    $int __sizePTZNode 0;
    struct tt__PTZNode *PTZNode 0;
};
struct _tptz__SendAuxiliaryCommand {
    char *ProfileToken 1;
    char *AuxiliaryData 1;
};
struct _tptz__SendAuxiliaryCommandResponse {
    char *AuxiliaryResponse 1;
};
struct tt__ContinuousFocus {
    float Speed 1;
};
struct tt__FocusMove {
    struct tt__ContinuousFocus *Continuous 0;
};
struct _timg__Move {
    char *VideoSourceToken 1;
    struct tt__FocusMove *Focus 1;
};
struct _timg__MoveResponse { };
struct _timg__Stop {
    char *VideoSourceToken 1;
};
struct _timg__StopResponse { };

// ---- Operations -------------------------------------------------------------

//gsoap tds service name: Device
//gsoap tds service namespace: http://www.onvif.org/ver10/device/wsdl
//gsoap tds service style: document
//gsoap tds service encoding: literal
//gsoap tds service method-action: GetCapabilities http://www.onvif.org/ver10/device/wsdl/GetCapabilities
int __tds__GetCapabilities(struct _tds__GetCapabilities *tds__GetCapabilities, struct _tds__GetCapabilitiesResponse *tds__GetCapabilitiesResponse);
//gsoap tds service method-action: GetServices http://www.onvif.org/ver10/device/wsdl/GetServices
int __tds__GetServices(struct _tds__GetServices *tds__GetServices, struct _tds__GetServicesResponse *tds__GetServicesResponse);
//gsoap tds service method-action: GetSystemDateAndTime http://www.onvif.org/ver10/device/wsdl/GetSystemDateAndTime
int __tds__GetSystemDateAndTime(struct _tds__GetSystemDateAndTime *tds__GetSystemDateAndTime, struct _tds__GetSystemDateAndTimeResponse *tds__GetSystemDateAndTimeResponse);
//gsoap tds service method-action: SetSystemDateAndTime http://www.onvif.org/ver10/device/wsdl/SetSystemDateAndTime
int __tds__SetSystemDateAndTime(struct _tds__SetSystemDateAndTime *tds__SetSystemDateAndTime, struct _tds__SetSystemDateAndTimeResponse *tds__SetSystemDateAndTimeResponse);
//gsoap tds service method-action: GetDeviceInformation http://www.onvif.org/ver10/device/wsdl/GetDeviceInformation
int __tds__GetDeviceInformation(struct _tds__GetDeviceInformation *tds__GetDeviceInformation, struct _tds__GetDeviceInformationResponse *tds__GetDeviceInformationResponse);
//gsoap tds service method-action: GetServiceCapabilities http://www.onvif.org/ver10/device/wsdl/GetServiceCapabilities
int __tds__GetServiceCapabilities(struct _tds__GetServiceCapabilities *tds__GetServiceCapabilities, struct _tds__GetServiceCapabilitiesResponse *tds__GetServiceCapabilitiesResponse);
//gsoap tds service method-action: GetZeroConfiguration http://www.onvif.org/ver10/device/wsdl/GetZeroConfiguration
int __tds__GetZeroConfiguration(struct _tds__GetZeroConfiguration *tds__GetZeroConfiguration, struct _tds__GetZeroConfigurationResponse *tds__GetZeroConfigurationResponse);
//gsoap tds service method-action: GetDNS http://www.onvif.org/ver10/device/wsdl/GetDNS
int __tds__GetDNS(struct _tds__GetDNS *tds__GetDNS, struct _tds__GetDNSResponse *tds__GetDNSResponse);
//gsoap tds service method-action: SetDNS http://www.onvif.org/ver10/device/wsdl/SetDNS
int __tds__SetDNS(struct _tds__SetDNS *tds__SetDNS, struct _tds__SetDNSResponse *tds__SetDNSResponse);
//gsoap tds service method-action: GetHostname http://www.onvif.org/ver10/device/wsdl/GetHostname
int __tds__GetHostname(struct _tds__GetHostname *tds__GetHostname, struct _tds__GetHostnameResponse *tds__GetHostnameResponse);
//gsoap tds service method-action: SetHostname http://www.onvif.org/ver10/device/wsdl/SetHostname
int __tds__SetHostname(struct _tds__SetHostname *tds__SetHostname, struct _tds__SetHostnameResponse *tds__SetHostnameResponse);
//gsoap tds service method-action: GetNetworkDefaultGateway http://www.onvif.org/ver10/device/wsdl/GetNetworkDefaultGateway
int __tds__GetNetworkDefaultGateway(struct _tds__GetNetworkDefaultGateway *tds__GetNetworkDefaultGateway, struct _tds__GetNetworkDefaultGatewayResponse *tds__GetNetworkDefaultGatewayResponse);
//gsoap tds service method-action: SetNetworkDefaultGateway http://www.onvif.org/ver10/device/wsdl/SetNetworkDefaultGateway
int __tds__SetNetworkDefaultGateway(struct _tds__SetNetworkDefaultGateway *tds__SetNetworkDefaultGateway, struct _tds__SetNetworkDefaultGatewayResponse *tds__SetNetworkDefaultGatewayResponse);
//gsoap tds service method-action: GetNetworkInterfaces http://www.onvif.org/ver10/device/wsdl/GetNetworkInterfaces
int __tds__GetNetworkInterfaces(struct _tds__GetNetworkInterfaces *tds__GetNetworkInterfaces, struct _tds__GetNetworkInterfacesResponse *tds__GetNetworkInterfacesResponse);
//gsoap tds service method-action: SetNetworkInterfaces http://www.onvif.org/ver10/device/wsdl/SetNetworkInterfaces
int __tds__SetNetworkInterfaces(struct _tds__SetNetworkInterfaces *tds__SetNetworkInterfaces, struct _tds__SetNetworkInterfacesResponse *tds__SetNetworkInterfacesResponse);
//gsoap tds service method-action: SystemReboot http://www.onvif.org/ver10/device/wsdl/SystemReboot
int __tds__SystemReboot(struct _tds__SystemReboot *tds__SystemReboot, struct _tds__SystemRebootResponse *tds__SystemRebootResponse);
//gsoap tds service method-action: SetSystemFactoryDefault http://www.onvif.org/ver10/device/wsdl/SetSystemFactoryDefault
int __tds__SetSystemFactoryDefault(struct _tds__SetSystemFactoryDefault *tds__SetSystemFactoryDefault, struct _tds__SetSystemFactoryDefaultResponse *tds__SetSystemFactoryDefaultResponse);
//gsoap tds service method-action: GetNetworkProtocols http://www.onvif.org/ver10/device/wsdl/GetNetworkProtocols
int __tds__GetNetworkProtocols(struct _tds__GetNetworkProtocols *tds__GetNetworkProtocols, struct _tds__GetNetworkProtocolsResponse *tds__GetNetworkProtocolsResponse);
//gsoap tds service method-action: SetNetworkProtocols http://www.onvif.org/ver10/device/wsdl/SetNetworkProtocols
int __tds__SetNetworkProtocols(struct _tds__SetNetworkProtocols *tds__SetNetworkProtocols, struct _tds__SetNetworkProtocolsResponse *tds__SetNetworkProtocolsResponse);
//gsoap tds service method-action: GetUsers http://www.onvif.org/ver10/device/wsdl/GetUsers
int __tds__GetUsers(struct _tds__GetUsers *tds__GetUsers, struct _tds__GetUsersResponse *tds__GetUsersResponse);
//gsoap tds service method-action: CreateUsers http://www.onvif.org/ver10/device/wsdl/CreateUsers
int __tds__CreateUsers(struct _tds__CreateUsers *tds__CreateUsers, struct _tds__CreateUsersResponse *tds__CreateUsersResponse);
//gsoap tds service method-action: SetUser http://www.onvif.org/ver10/device/wsdl/SetUser
int __tds__SetUser(struct _tds__SetUser *tds__SetUser, struct _tds__SetUserResponse *tds__SetUserResponse);
//gsoap tds service method-action: DeleteUsers http://www.onvif.org/ver10/device/wsdl/DeleteUsers
int __tds__DeleteUsers(struct _tds__DeleteUsers *tds__DeleteUsers, struct _tds__DeleteUsersResponse *tds__DeleteUsersResponse);

//gsoap trt service name: Media
//gsoap trt service namespace: http://www.onvif.org/ver10/media/wsdl
//gsoap trt service style: document
//gsoap trt service encoding: literal
//gsoap trt service method-action: GetServiceCapabilities http://www.onvif.org/ver10/media/wsdl/GetServiceCapabilities
int __trt__GetServiceCapabilities(struct _trt__GetServiceCapabilities *trt__GetServiceCapabilities, struct _trt__GetServiceCapabilitiesResponse *trt__GetServiceCapabilitiesResponse);
//gsoap trt service method-action: GetProfiles http://www.onvif.org/ver10/media/wsdl/GetProfiles
int __trt__GetProfiles(struct _trt__GetProfiles *trt__GetProfiles, struct _trt__GetProfilesResponse *trt__GetProfilesResponse);
//gsoap trt service method-action: GetStreamUri http://www.onvif.org/ver10/media/wsdl/GetStreamUri
int __trt__GetStreamUri(struct _trt__GetStreamUri *trt__GetStreamUri, struct _trt__GetStreamUriResponse *trt__GetStreamUriResponse);
//gsoap trt service method-action: GetVideoSources http://www.onvif.org/ver10/media/wsdl/GetVideoSources
int __trt__GetVideoSources(struct _trt__GetVideoSources *trt__GetVideoSources, struct _trt__GetVideoSourcesResponse *trt__GetVideoSourcesResponse);
//gsoap trt service method-action: GetVideoEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/GetVideoEncoderConfiguration
int __trt__GetVideoEncoderConfiguration(struct _trt__GetVideoEncoderConfiguration *trt__GetVideoEncoderConfiguration, struct _trt__GetVideoEncoderConfigurationResponse *trt__GetVideoEncoderConfigurationResponse);
//gsoap trt service method-action: SetVideoEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/SetVideoEncoderConfiguration
int __trt__SetVideoEncoderConfiguration(struct _trt__SetVideoEncoderConfiguration *trt__SetVideoEncoderConfiguration, struct _trt__SetVideoEncoderConfigurationResponse *trt__SetVideoEncoderConfigurationResponse);
//gsoap trt service method-action: GetVideoEncoderConfigurationOptions http://www.onvif.org/ver10/media/wsdl/GetVideoEncoderConfigurationOptions
int __trt__GetVideoEncoderConfigurationOptions(struct _trt__GetVideoEncoderConfigurationOptions *trt__GetVideoEncoderConfigurationOptions, struct _trt__GetVideoEncoderConfigurationOptionsResponse *trt__GetVideoEncoderConfigurationOptionsResponse);
//gsoap trt service method-action: GetAudioEncoderConfigurationOptions http://www.onvif.org/ver10/media/wsdl/GetAudioEncoderConfigurationOptions
int __trt__GetAudioEncoderConfigurationOptions(struct _trt__GetAudioEncoderConfigurationOptions *trt__GetAudioEncoderConfigurationOptions, struct _trt__GetAudioEncoderConfigurationOptionsResponse *trt__GetAudioEncoderConfigurationOptionsResponse);
//gsoap trt service method-action: GetAudioEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/GetAudioEncoderConfiguration
int __trt__GetAudioEncoderConfiguration(struct _trt__GetAudioEncoderConfiguration *trt__GetAudioEncoderConfiguration, struct _trt__GetAudioEncoderConfigurationResponse *trt__GetAudioEncoderConfigurationResponse);
//gsoap trt service method-action: SetAudioEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/SetAudioEncoderConfiguration
int __trt__SetAudioEncoderConfiguration(struct _trt__SetAudioEncoderConfiguration *trt__SetAudioEncoderConfiguration, struct _trt__SetAudioEncoderConfigurationResponse *trt__SetAudioEncoderConfigurationResponse);
//gsoap trt service method-action: GetVideoSourceConfigurationOptions http://www.onvif.org/ver10/media/wsdl/GetVideoSourceConfigurationOptions
int __trt__GetVideoSourceConfigurationOptions(struct _trt__GetVideoSourceConfigurationOptions *trt__GetVideoSourceConfigurationOptions, struct _trt__GetVideoSourceConfigurationOptionsResponse *trt__GetVideoSourceConfigurationOptionsResponse);
//gsoap trt service method-action: GetVideoSourceConfiguration http://www.onvif.org/ver10/media/wsdl/GetVideoSourceConfiguration
int __trt__GetVideoSourceConfiguration(struct _trt__GetVideoSourceConfiguration *trt__GetVideoSourceConfiguration, struct _trt__GetVideoSourceConfigurationResponse *trt__GetVideoSourceConfigurationResponse);
//gsoap trt service method-action: SetVideoSourceConfiguration http://www.onvif.org/ver10/media/wsdl/SetVideoSourceConfiguration
int __trt__SetVideoSourceConfiguration(struct _trt__SetVideoSourceConfiguration *trt__SetVideoSourceConfiguration, struct _trt__SetVideoSourceConfigurationResponse *trt__SetVideoSourceConfigurationResponse);

//gsoap tr2 service name: Media2
//gsoap tr2 service namespace: http://www.onvif.org/ver20/media/wsdl
//gsoap tr2 service style: document
//gsoap tr2 service encoding: literal
//gsoap tr2 service method-action: GetServiceCapabilities http://www.onvif.org/ver20/media/wsdl/GetServiceCapabilities
int __tr2__GetServiceCapabilities(struct _tr2__GetServiceCapabilities *tr2__GetServiceCapabilities, struct _tr2__GetServiceCapabilitiesResponse *tr2__GetServiceCapabilitiesResponse);
//gsoap tr2 service method-action: GetProfiles http://www.onvif.org/ver20/media/wsdl/GetProfiles
int __tr2__GetProfiles(struct _tr2__GetProfiles *tr2__GetProfiles, struct _tr2__GetProfilesResponse *tr2__GetProfilesResponse);
//gsoap tr2 service method-action: GetStreamUri http://www.onvif.org/ver20/media/wsdl/GetStreamUri
int __tr2__GetStreamUri(struct _tr2__GetStreamUri *tr2__GetStreamUri, struct _tr2__GetStreamUriResponse *tr2__GetStreamUriResponse);
//gsoap tr2 service method-action: GetVideoEncoderConfigurations http://www.onvif.org/ver20/media/wsdl/GetVideoEncoderConfigurations
int __tr2__GetVideoEncoderConfigurations(struct _tr2__GetVideoEncoderConfigurations *tr2__GetVideoEncoderConfigurations, struct _tr2__GetVideoEncoderConfigurationsResponse *tr2__GetVideoEncoderConfigurationsResponse);
//gsoap tr2 service method-action: SetVideoEncoderConfiguration http://www.onvif.org/ver20/media/wsdl/SetVideoEncoderConfiguration
int __tr2__SetVideoEncoderConfiguration(struct _tr2__SetVideoEncoderConfiguration *tr2__SetVideoEncoderConfiguration, struct _tr2__SetVideoEncoderConfigurationResponse *tr2__SetVideoEncoderConfigurationResponse);
//gsoap tr2 service method-action: GetVideoEncoderConfigurationOptions http://www.onvif.org/ver20/media/wsdl/GetVideoEncoderConfigurationOptions
int __tr2__GetVideoEncoderConfigurationOptions(struct _tr2__GetVideoEncoderConfigurationOptions *tr2__GetVideoEncoderConfigurationOptions, struct _tr2__GetVideoEncoderConfigurationOptionsResponse *tr2__GetVideoEncoderConfigurationOptionsResponse);
//gsoap tr2 service method-action: GetAudioEncoderConfigurationOptions http://www.onvif.org/ver20/media/wsdl/GetAudioEncoderConfigurationOptions
int __tr2__GetAudioEncoderConfigurationOptions(struct _tr2__GetAudioEncoderConfigurationOptions *tr2__GetAudioEncoderConfigurationOptions, struct _tr2__GetAudioEncoderConfigurationOptionsResponse *tr2__GetAudioEncoderConfigurationOptionsResponse);
//gsoap tr2 service method-action: GetAudioEncoderConfigurations http://www.onvif.org/ver20/media/wsdl/GetAudioEncoderConfigurations
int __tr2__GetAudioEncoderConfigurations(struct _tr2__GetAudioEncoderConfigurations *tr2__GetAudioEncoderConfigurations, struct _tr2__GetAudioEncoderConfigurationsResponse *tr2__GetAudioEncoderConfigurationsResponse);
//gsoap tr2 service method-action: SetAudioEncoderConfiguration http://www.onvif.org/ver20/media/wsdl/SetAudioEncoderConfiguration
int __tr2__SetAudioEncoderConfiguration(struct _tr2__SetAudioEncoderConfiguration *tr2__SetAudioEncoderConfiguration, struct _tr2__SetAudioEncoderConfigurationResponse *tr2__SetAudioEncoderConfigurationResponse);

//gsoap timg service name: Imaging
//gsoap timg service namespace: http://www.onvif.org/ver20/imaging/wsdl
//gsoap timg service style: document
//gsoap timg service encoding: literal
//gsoap timg service method-action: GetOptions http://www.onvif.org/ver20/imaging/wsdl/GetOptions
int __timg__GetOptions(struct _timg__GetOptions *timg__GetOptions, struct _timg__GetOptionsResponse *timg__GetOptionsResponse);
//gsoap timg service method-action: GetImagingSettings http://www.onvif.org/ver20/imaging/wsdl/GetImagingSettings
int __timg__GetImagingSettings(struct _timg__GetImagingSettings *timg__GetImagingSettings, struct _timg__GetImagingSettingsResponse *timg__GetImagingSettingsResponse);
//gsoap timg service method-action: SetImagingSettings http://www.onvif.org/ver20/imaging/wsdl/SetImagingSettings
int __timg__SetImagingSettings(struct _timg__SetImagingSettings *timg__SetImagingSettings, struct _timg__SetImagingSettingsResponse *timg__SetImagingSettingsResponse);
//gsoap timg service method-action: GetMoveOptions http://www.onvif.org/ver20/imaging/wsdl/GetMoveOptions
int __timg__GetMoveOptions(struct _timg__GetMoveOptions *timg__GetMoveOptions, struct _timg__GetMoveOptionsResponse *timg__GetMoveOptionsResponse);

//gsoap tptz service name: PTZ
//gsoap tptz service namespace: http://www.onvif.org/ver20/ptz/wsdl
//gsoap tptz service style: document
//gsoap tptz service encoding: literal
//gsoap tptz service method-action: ContinuousMove http://www.onvif.org/ver20/ptz/wsdl/ContinuousMove
int __tptz__ContinuousMove(struct _tptz__ContinuousMove *tptz__ContinuousMove, struct _tptz__ContinuousMoveResponse *tptz__ContinuousMoveResponse);
//gsoap tptz service method-action: RelativeMove http://www.onvif.org/ver20/ptz/wsdl/RelativeMove
int __tptz__RelativeMove(struct _tptz__RelativeMove *tptz__RelativeMove, struct _tptz__RelativeMoveResponse *tptz__RelativeMoveResponse);
//gsoap tptz service method-action: Stop http://www.onvif.org/ver20/ptz/wsdl/Stop
int __tptz__Stop(struct _tptz__Stop *tptz__Stop, struct _tptz__StopResponse *tptz__StopResponse);
//gsoap tptz service method-action: GotoHomePosition http://www.onvif.org/ver20/ptz/wsdl/GotoHomePosition
int __tptz__GotoHomePosition(struct _tptz__GotoHomePosition *tptz__GotoHomePosition, struct _tptz__GotoHomePositionResponse *tptz__GotoHomePositionResponse);
//gsoap tptz service method-action: SetHomePosition http://www.onvif.org/ver20/ptz/wsdl/SetHomePosition
int __tptz__SetHomePosition(struct _tptz__SetHomePosition *tptz__SetHomePosition, struct _tptz__SetHomePositionResponse *tptz__SetHomePositionResponse);
//gsoap tptz service method-action: GetPresets http://www.onvif.org/ver20/ptz/wsdl/GetPresets
int __tptz__GetPresets(struct _tptz__GetPresets *tptz__GetPresets, struct _tptz__GetPresetsResponse *tptz__GetPresetsResponse);
//gsoap tptz service method-action: SetPreset http://www.onvif.org/ver20/ptz/wsdl/SetPreset
int __tptz__SetPreset(struct _tptz__SetPreset *tptz__SetPreset, struct _tptz__SetPresetResponse *tptz__SetPresetResponse);
//gsoap tptz service method-action: RemovePreset http://www.onvif.org/ver20/ptz/wsdl/RemovePreset
int __tptz__RemovePreset(struct _tptz__RemovePreset *tptz__RemovePreset, struct _tptz__RemovePresetResponse *tptz__RemovePresetResponse);
//gsoap tptz service method-action: GotoPreset http://www.onvif.org/ver20/ptz/wsdl/GotoPreset
int __tptz__GotoPreset(struct _tptz__GotoPreset *tptz__GotoPreset, struct _tptz__GotoPresetResponse *tptz__GotoPresetResponse);
//gsoap tptz service method-action: GetConfiguration http://www.onvif.org/ver20/ptz/wsdl/GetConfiguration
int __tptz__GetConfiguration(struct _tptz__GetConfiguration *tptz__GetConfiguration, struct _tptz__GetConfigurationResponse *tptz__GetConfigurationResponse);
//gsoap tptz service method-action: SetConfiguration http://www.onvif.org/ver20/ptz/wsdl/SetConfiguration
int __tptz__SetConfiguration(struct _tptz__SetConfiguration *tptz__SetConfiguration, struct _tptz__SetConfigurationResponse *tptz__SetConfigurationResponse);
//gsoap tptz service method-action: GetPresetTours http://www.onvif.org/ver20/ptz/wsdl/GetPresetTours
int __tptz__GetPresetTours(struct _tptz__GetPresetTours *tptz__GetPresetTours, struct _tptz__GetPresetToursResponse *tptz__GetPresetToursResponse);
//gsoap tptz service method-action: ModifyPresetTour http://www.onvif.org/ver20/ptz/wsdl/ModifyPresetTour
int __tptz__ModifyPresetTour(struct _tptz__ModifyPresetTour *tptz__ModifyPresetTour, struct _tptz__ModifyPresetTourResponse *tptz__ModifyPresetTourResponse);
//gsoap tptz service method-action: CreatePresetTour http://www.onvif.org/ver20/ptz/wsdl/CreatePresetTour
int __tptz__CreatePresetTour(struct _tptz__CreatePresetTour *tptz__CreatePresetTour, struct _tptz__CreatePresetTourResponse *tptz__CreatePresetTourResponse);
//gsoap tptz service method-action: OperatePresetTour http://www.onvif.org/ver20/ptz/wsdl/OperatePresetTour
int __tptz__OperatePresetTour(struct _tptz__OperatePresetTour *tptz__OperatePresetTour, struct _tptz__OperatePresetTourResponse *tptz__OperatePresetTourResponse);
//gsoap tptz service method-action: RemovePresetTour http://www.onvif.org/ver20/ptz/wsdl/RemovePresetTour
int __tptz__RemovePresetTour(struct _tptz__RemovePresetTour *tptz__RemovePresetTour, struct _tptz__RemovePresetTourResponse *tptz__RemovePresetTourResponse);
//gsoap tptz service method-action: GetConfigurationOptions http://www.onvif.org/ver20/ptz/wsdl/GetConfigurationOptions
int __tptz__GetConfigurationOptions(struct _tptz__GetConfigurationOptions *tptz__GetConfigurationOptions, struct _tptz__GetConfigurationOptionsResponse *tptz__GetConfigurationOptionsResponse);
//gsoap tptz service method-action: GetNodes http://www.onvif.org/ver20/ptz/wsdl/GetNodes
int __tptz__GetNodes(struct _tptz__GetNodes *tptz__GetNodes, struct _tptz__GetNodesResponse *tptz__GetNodesResponse);
//gsoap tptz service method-action: SendAuxiliaryCommand http://www.onvif.org/ver20/ptz/wsdl/SendAuxiliaryCommand
int __tptz__SendAuxiliaryCommand(struct _tptz__SendAuxiliaryCommand *tptz__SendAuxiliaryCommand, struct _tptz__SendAuxiliaryCommandResponse *tptz__SendAuxiliaryCommandResponse);
//gsoap timg service method-action: Move http://www.onvif.org/ver20/imaging/wsdl/Move
int __timg__Move(struct _timg__Move *timg__Move, struct _timg__MoveResponse *timg__MoveResponse);
//gsoap timg service method-action: Stop http://www.onvif.org/ver20/imaging/wsdl/FocusStop
int __timg__Stop(struct _timg__Stop *timg__Stop, struct _timg__StopResponse *timg__StopResponse);

// ---- Event service and WS-BaseNotification (pull point) ---------------------

//gsoap tev schema namespace: http://www.onvif.org/ver10/events/wsdl
//gsoap tev schema elementForm: qualified
//gsoap tev schema attributeForm: unqualified
//gsoap wsnt schema namespace: http://docs.oasis-open.org/wsn/b-2
//gsoap wsnt schema elementForm: qualified
//gsoap wsnt schema attributeForm: unqualified
//gsoap wsa5 schema namespace: http://www.w3.org/2005/08/addressing
//gsoap wsa5 schema elementForm: qualified
//gsoap wsa5 schema attributeForm: unqualified

// Replies name WS-Addressing 2005/08 with the prefix wsa5 of the namespace
// tables (their first entry of that namespace), so the address is read as such.
// The reference parameters are read as an element tree, which keeps the
// namespace of every name as the reply declared it (also further out);
// the other children (Metadata) are kept as literal XML.
struct wsa5__EndpointReferenceType {
    char *Address 0;
    xsd__anyType *ReferenceParameters 0;
    $int __size 0;
    _XML *__any 0;
};

struct wsnt__TopicExpressionType {
    char *__item;
    @char *Dialect 0;
};

// Message is kept as the literal XML the device sent.
struct wsnt__NotificationMessageHolderType {
    struct wsa5__EndpointReferenceType *SubscriptionReference 0;
    struct wsnt__TopicExpressionType *Topic 0;
    struct wsa5__EndpointReferenceType *ProducerReference 0;
    _XML Message 0;
};

struct _tev__CreatePullPointSubscription {
    char *InitialTerminationTime 0;
};

struct _tev__CreatePullPointSubscriptionResponse {
    struct wsa5__EndpointReferenceType *SubscriptionReference 0;
    char *wsnt__CurrentTime 0;
    char *wsnt__TerminationTime 0;
};

struct _tev__PullMessages {
    char *Timeout 1; // xsd:duration text
    int MessageLimit 1;
};

struct _tev__PullMessagesResponse {
    char *CurrentTime 0;
    char *TerminationTime 0;
    $int __sizeNotificationMessage 0;
    struct wsnt__NotificationMessageHolderType *wsnt__NotificationMessage 0;
};

struct _wsnt__Unsubscribe { };
struct _wsnt__UnsubscribeResponse { };

struct tev__Capabilities {
    @char *WSSubscriptionPolicySupport 0;
    @char *WSPullPointSupport 0;
    @char *WSPausableSubscriptionManagerInterfaceSupport 0;
};

struct _tev__GetServiceCapabilities { };
struct _tev__GetServiceCapabilitiesResponse {
    struct tev__Capabilities *Capabilities 0;
};

struct _tev__SetSynchronizationPoint { };
struct _tev__SetSynchronizationPointResponse { };

// The topics and dialects of the reply are not kept: only its arrival counts.
struct _tev__GetEventProperties { };
struct _tev__GetEventPropertiesResponse { };

struct _wsnt__Renew {
    char *TerminationTime 1; // xsd:duration text
};

struct _wsnt__RenewResponse {
    char *TerminationTime 0;
};

// A subscription reference; a device that gives no Address may name it in a
// child element of its own, kept as literal XML.
struct wsnt__SubscriptionReferenceType {
    char *wsa5__Address 0;
    xsd__anyType *wsa5__ReferenceParameters 0;
    $int __size 0;
    _XML *__any 0;
};

struct _wsnt__Subscribe {
    struct wsa5__EndpointReferenceType *ConsumerReference 1;
    char *InitialTerminationTime 0;
};

struct _wsnt__SubscribeResponse {
    struct wsnt__SubscriptionReferenceType *SubscriptionReference 1;
    char *CurrentTime 0;
    char *TerminationTime 0;
};

//gsoap wsnt service method-action: Subscribe http://docs.oasis-open.org/wsn/bw-2/NotificationProducer/SubscribeRequest
int __wsnt__Subscribe(struct _wsnt__Subscribe *wsnt__Subscribe, struct _wsnt__SubscribeResponse *wsnt__SubscribeResponse);
//gsoap tev service method-action: GetServiceCapabilities http://www.onvif.org/ver10/events/wsdl/EventPortType/GetServiceCapabilitiesRequest
int __tev__GetServiceCapabilities(struct _tev__GetServiceCapabilities *tev__GetServiceCapabilities, struct _tev__GetServiceCapabilitiesResponse *tev__GetServiceCapabilitiesResponse);
//gsoap tev service method-action: GetEventProperties http://www.onvif.org/ver10/events/wsdl/EventPortType/GetEventPropertiesRequest
int __tev__GetEventProperties(struct _tev__GetEventProperties *tev__GetEventProperties, struct _tev__GetEventPropertiesResponse *tev__GetEventPropertiesResponse);
//gsoap tev service method-action: SetSynchronizationPoint http://www.onvif.org/ver10/events/wsdl/PullPointSubscription/SetSynchronizationPointRequest
int __tev__SetSynchronizationPoint(struct _tev__SetSynchronizationPoint *tev__SetSynchronizationPoint, struct _tev__SetSynchronizationPointResponse *tev__SetSynchronizationPointResponse);
//gsoap wsnt service method-action: Renew http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/RenewRequest
int __wsnt__Renew(struct _wsnt__Renew *wsnt__Renew, struct _wsnt__RenewResponse *wsnt__RenewResponse);
//gsoap tev service method-action: CreatePullPointSubscription http://www.onvif.org/ver10/events/wsdl/EventPortType/CreatePullPointSubscriptionRequest
int __tev__CreatePullPointSubscription(struct _tev__CreatePullPointSubscription *tev__CreatePullPointSubscription, struct _tev__CreatePullPointSubscriptionResponse *tev__CreatePullPointSubscriptionResponse);
//gsoap tev service method-action: PullMessages http://www.onvif.org/ver10/events/wsdl/PullPointSubscription/PullMessagesRequest
int __tev__PullMessages(struct _tev__PullMessages *tev__PullMessages, struct _tev__PullMessagesResponse *tev__PullMessagesResponse);
//gsoap wsnt service method-action: Unsubscribe http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/UnsubscribeRequest
int __wsnt__Unsubscribe(struct _wsnt__Unsubscribe *wsnt__Unsubscribe, struct _wsnt__UnsubscribeResponse *wsnt__UnsubscribeResponse);

// ---- OSDs (Media), privacy masks (Media2), analytics rules and modules (tan)
// ---- and relay outputs (device service) ---------------------------------------
// Configurations, options, rules and modules as element trees: a setter sends
// the camera's own element back with only the caller's fields changed.

//gsoap tan schema namespace: http://www.onvif.org/ver20/analytics/wsdl
//gsoap tan schema elementForm: qualified
//gsoap tan schema attributeForm: unqualified

struct _trt__GetOSDOptions {
    char *ConfigurationToken 1;
};
struct _trt__GetOSDOptionsResponse {
    xsd__anyType *OSDOptions 0;
};
struct _trt__GetOSD {
    char *OSDToken 1;
};
struct _trt__GetOSDResponse {
    xsd__anyType *OSD 0;
};
struct _trt__GetOSDs {
    char *ConfigurationToken 0;
};
struct _trt__GetOSDsResponse {
    $int __sizeOSDs 0;
    xsd__anyType *OSDs 0;
};
struct _trt__SetOSD {
    xsd__anyType *OSD 1;
};
struct _trt__SetOSDResponse { };
struct _trt__CreateOSD {
    xsd__anyType *OSD 1;
};
struct _trt__CreateOSDResponse {
    char *OSDToken 0;
};
struct _trt__DeleteOSD {
    char *OSDToken 1;
};
struct _trt__DeleteOSDResponse { };

struct _tr2__GetMaskOptions {
    char *ConfigurationToken 1;
};
struct _tr2__GetMaskOptionsResponse {
    xsd__anyType *Options 0;
};
struct _tr2__GetMasks {
    char *Token 0;
    char *ConfigurationToken 0;
};
struct _tr2__GetMasksResponse {
    $int __sizeMasks 0;
    xsd__anyType *Masks 0;
};
struct _tr2__SetMask {
    xsd__anyType *Mask 1;
};
struct _tr2__SetMaskResponse { };
struct _tr2__CreateMask {
    xsd__anyType *Mask 1;
};
struct _tr2__CreateMaskResponse {
    char *Token 0;
};
struct _tr2__DeleteMask {
    char *Token 1;
};
struct _tr2__DeleteMaskResponse { };

struct _tan__GetSupportedRules {
    char *ConfigurationToken 1;
};
struct _tan__GetSupportedRulesResponse {
    xsd__anyType *SupportedRules 0;
};
struct _tan__GetRules {
    char *ConfigurationToken 1;
};
struct _tan__GetRulesResponse {
    $int __sizeRule 0;
    xsd__anyType *Rule 0;
};
struct _tan__ModifyRules {
    char *ConfigurationToken 1;
    $int __sizeRule 1;
    xsd__anyType *Rule 1;
};
struct _tan__ModifyRulesResponse { };
struct _tan__GetAnalyticsModules {
    char *ConfigurationToken 1;
};
struct _tan__GetAnalyticsModulesResponse {
    $int __sizeAnalyticsModule 0;
    xsd__anyType *AnalyticsModule 0;
};
struct _tan__ModifyAnalyticsModules {
    char *ConfigurationToken 1;
    $int __sizeAnalyticsModule 1;
    xsd__anyType *AnalyticsModule 1;
};
struct _tan__ModifyAnalyticsModulesResponse { };

struct tt__RelayOutputSettings {
    char *Mode 1;
    char *DelayTime 1; // xsd:duration text
    char *IdleState 1;
};
struct _tds__GetRelayOutputs { };
struct _tds__GetRelayOutputsResponse {
    $int __sizeRelayOutputs 0;
    xsd__anyType *RelayOutputs 0;
};
struct _tds__SetRelayOutputSettings {
    char *RelayOutputToken 1;
    struct tt__RelayOutputSettings *Properties 1;
};
struct _tds__SetRelayOutputSettingsResponse { };
struct _tds__SetRelayOutputState {
    char *RelayOutputToken 1;
    char *LogicalState 1;
};
struct _tds__SetRelayOutputStateResponse { };

//gsoap trt service method-action: GetOSDOptions http://www.onvif.org/ver10/media/wsdl/GetOSDOptions
int __trt__GetOSDOptions(struct _trt__GetOSDOptions *trt__GetOSDOptions, struct _trt__GetOSDOptionsResponse *trt__GetOSDOptionsResponse);
//gsoap trt service method-action: GetOSD http://www.onvif.org/ver10/media/wsdl/GetOSD
int __trt__GetOSD(struct _trt__GetOSD *trt__GetOSD, struct _trt__GetOSDResponse *trt__GetOSDResponse);
//gsoap trt service method-action: GetOSDs http://www.onvif.org/ver10/media/wsdl/GetOSDs
int __trt__GetOSDs(struct _trt__GetOSDs *trt__GetOSDs, struct _trt__GetOSDsResponse *trt__GetOSDsResponse);
//gsoap trt service method-action: SetOSD http://www.onvif.org/ver10/media/wsdl/SetOSD
int __trt__SetOSD(struct _trt__SetOSD *trt__SetOSD, struct _trt__SetOSDResponse *trt__SetOSDResponse);
//gsoap trt service method-action: CreateOSD http://www.onvif.org/ver10/media/wsdl/CreateOSD
int __trt__CreateOSD(struct _trt__CreateOSD *trt__CreateOSD, struct _trt__CreateOSDResponse *trt__CreateOSDResponse);
//gsoap trt service method-action: DeleteOSD http://www.onvif.org/ver10/media/wsdl/DeleteOSD
int __trt__DeleteOSD(struct _trt__DeleteOSD *trt__DeleteOSD, struct _trt__DeleteOSDResponse *trt__DeleteOSDResponse);
//gsoap tr2 service method-action: GetMaskOptions http://www.onvif.org/ver20/media/wsdl/GetMaskOptions
int __tr2__GetMaskOptions(struct _tr2__GetMaskOptions *tr2__GetMaskOptions, struct _tr2__GetMaskOptionsResponse *tr2__GetMaskOptionsResponse);
//gsoap tr2 service method-action: GetMasks http://www.onvif.org/ver20/media/wsdl/GetMasks
int __tr2__GetMasks(struct _tr2__GetMasks *tr2__GetMasks, struct _tr2__GetMasksResponse *tr2__GetMasksResponse);
//gsoap tr2 service method-action: SetMask http://www.onvif.org/ver20/media/wsdl/SetMask
int __tr2__SetMask(struct _tr2__SetMask *tr2__SetMask, struct _tr2__SetMaskResponse *tr2__SetMaskResponse);
//gsoap tr2 service method-action: CreateMask http://www.onvif.org/ver20/media/wsdl/CreateMask
int __tr2__CreateMask(struct _tr2__CreateMask *tr2__CreateMask, struct _tr2__CreateMaskResponse *tr2__CreateMaskResponse);
//gsoap tr2 service method-action: DeleteMask http://www.onvif.org/ver20/media/wsdl/DeleteMask
int __tr2__DeleteMask(struct _tr2__DeleteMask *tr2__DeleteMask, struct _tr2__DeleteMaskResponse *tr2__DeleteMaskResponse);
//gsoap tan service method-action: GetSupportedRules http://www.onvif.org/ver20/analytics/wsdl/GetSupportedRules
int __tan__GetSupportedRules(struct _tan__GetSupportedRules *tan__GetSupportedRules, struct _tan__GetSupportedRulesResponse *tan__GetSupportedRulesResponse);
//gsoap tan service method-action: GetRules http://www.onvif.org/ver20/analytics/wsdl/GetRules
int __tan__GetRules(struct _tan__GetRules *tan__GetRules, struct _tan__GetRulesResponse *tan__GetRulesResponse);
//gsoap tan service method-action: ModifyRules http://www.onvif.org/ver20/analytics/wsdl/ModifyRules
int __tan__ModifyRules(struct _tan__ModifyRules *tan__ModifyRules, struct _tan__ModifyRulesResponse *tan__ModifyRulesResponse);
//gsoap tan service method-action: GetAnalyticsModules http://www.onvif.org/ver20/analytics/wsdl/GetAnalyticsModules
int __tan__GetAnalyticsModules(struct _tan__GetAnalyticsModules *tan__GetAnalyticsModules, struct _tan__GetAnalyticsModulesResponse *tan__GetAnalyticsModulesResponse);
//gsoap tan service method-action: ModifyAnalyticsModules http://www.onvif.org/ver20/analytics/wsdl/ModifyAnalyticsModules
int __tan__ModifyAnalyticsModules(struct _tan__ModifyAnalyticsModules *tan__ModifyAnalyticsModules, struct _tan__ModifyAnalyticsModulesResponse *tan__ModifyAnalyticsModulesResponse);
//gsoap tds service method-action: GetRelayOutputs http://www.onvif.org/ver10/device/wsdl/GetRelayOutputs
int __tds__GetRelayOutputs(struct _tds__GetRelayOutputs *tds__GetRelayOutputs, struct _tds__GetRelayOutputsResponse *tds__GetRelayOutputsResponse);
//gsoap tds service method-action: SetRelayOutputSettings http://www.onvif.org/ver10/device/wsdl/SetRelayOutputSettings
int __tds__SetRelayOutputSettings(struct _tds__SetRelayOutputSettings *tds__SetRelayOutputSettings, struct _tds__SetRelayOutputSettingsResponse *tds__SetRelayOutputSettingsResponse);
//gsoap tds service method-action: SetRelayOutputState http://www.onvif.org/ver10/device/wsdl/SetRelayOutputState
int __tds__SetRelayOutputState(struct _tds__SetRelayOutputState *tds__SetRelayOutputState, struct _tds__SetRelayOutputStateResponse *tds__SetRelayOutputStateResponse);
// ---- Recording search, replay, recording control; snapshot URIs; firmware ---
// Times of requests and summaries are xsd:dateTime (time_t, UTC); durations,
// states and booleans are texts. Result items keep only what the client reads.

//gsoap tse schema namespace: http://www.onvif.org/ver10/search/wsdl
//gsoap tse schema elementForm: qualified
//gsoap tse schema attributeForm: unqualified
//gsoap trp schema namespace: http://www.onvif.org/ver10/replay/wsdl
//gsoap trp schema elementForm: qualified
//gsoap trp schema attributeForm: unqualified
//gsoap trc schema namespace: http://www.onvif.org/ver10/recording/wsdl
//gsoap trc schema elementForm: qualified
//gsoap trc schema attributeForm: unqualified

struct tt__SearchScope { };

// The filter is the device's own expression text, written as it is.
struct tt__EventFilter {
    _XML __any;
};

// What a recording was recorded from: the client's identifier of the source
// and, from newer cameras, the video source itself.
struct tt__RecordingSourceInformation {
    char *SourceId 0;
    char *VideoSourceToken 0;
};

struct tt__RecordingInformation {
    char *RecordingToken 1;
    struct tt__RecordingSourceInformation *Source 0;
};

struct tt__FindRecordingResultList {
    char *SearchState 1;
    $int __sizeRecordingInformation 0;
    struct tt__RecordingInformation *RecordingInformation 0;
};

struct tt__FindEventResult {
    char *RecordingToken 1;
    char *TrackToken 1;
    char *Time 1;
    struct wsnt__NotificationMessageHolderType *Event 0;
    char *StartStateEvent 0;
};

struct tt__FindEventResultList {
    char *SearchState 1;
    $int __sizeResult 0;
    struct tt__FindEventResult *Result 0;
};

struct tt__RecordingSummary {
    time_t DataFrom 1;
    time_t DataUntil 1;
    int NumberRecordings 1;
};

struct _tse__FindRecordings {
    struct tt__SearchScope *Scope 1;
    int *MaxMatches 0;
    char *KeepAliveTime 1;
};
struct _tse__FindRecordingsResponse {
    char *SearchToken 0;
};
struct _tse__GetRecordingSearchResults {
    char *SearchToken 1;
    int *MinResults 0;
    int *MaxResults 0;
    char *WaitTime 0;
};
struct _tse__GetRecordingSearchResultsResponse {
    struct tt__FindRecordingResultList *ResultList 0;
};
struct _tse__FindEvents {
    time_t StartPoint 1;
    time_t *EndPoint 0;
    struct tt__SearchScope *Scope 1;
    struct tt__EventFilter *SearchFilter 1;
    char *IncludeStartState 1;
    int *MaxMatches 0;
    char *KeepAliveTime 1;
};
struct _tse__FindEventsResponse {
    char *SearchToken 0;
};
struct _tse__GetEventSearchResults {
    char *SearchToken 1;
    int *MinResults 0;
    int *MaxResults 0;
    char *WaitTime 0;
};
struct _tse__GetEventSearchResultsResponse {
    struct tt__FindEventResultList *ResultList 0;
};
struct _tse__GetRecordingSummary { };
struct _tse__GetRecordingSummaryResponse {
    struct tt__RecordingSummary *Summary 0;
};
struct _tse__GetRecordingInformation {
    char *RecordingToken 1;
};
struct _tse__GetRecordingInformationResponse { };

struct _trp__GetReplayUri {
    struct tt__StreamSetup *StreamSetup 1;
    char *RecordingToken 1;
};
struct _trp__GetReplayUriResponse {
    char *Uri 0;
};
struct _trp__GetReplayConfiguration { };
struct _trp__GetReplayConfigurationResponse { };

struct tt__StorageReferencePath {
    char *StorageToken 1;
    char *RelativePath 0;
};
struct _trc__ExportRecordedData {
    time_t *StartPoint 0;
    time_t *EndPoint 0;
    struct tt__SearchScope *SearchScope 1;
    char *FileFormat 1;
    struct tt__StorageReferencePath *StorageDestination 1;
};

// The device's storage (where recorded data is exported to): tokens only.
struct tds__StorageConfiguration {
    @char *token 1;
};
struct _tds__GetStorageConfigurations { };
struct _tds__GetStorageConfigurationsResponse {
    $int __sizeStorageConfigurations 0;
    struct tds__StorageConfiguration *StorageConfigurations 0;
};
struct _trc__ExportRecordedDataResponse { };

struct _trt__SetSynchronizationPoint {
    char *ProfileToken 1;
};
struct _trt__SetSynchronizationPointResponse { };
struct _trt__GetSnapshotUri {
    char *ProfileToken 1;
};
struct _trt__GetSnapshotUriResponse {
    struct tt__MediaUri *MediaUri 0;
};
struct _tr2__SetSynchronizationPoint {
    char *ProfileToken 1;
};
struct _tr2__SetSynchronizationPointResponse { };
struct _tr2__GetSnapshotUri {
    char *ProfileToken 1;
};
struct _tr2__GetSnapshotUriResponse {
    char *Uri 0;
};

struct _tds__StartFirmwareUpgrade { };
struct _tds__StartFirmwareUpgradeResponse {
    char *UploadUri 0;
    char *UploadDelay 0;
    char *ExpectedDownTime 0;
};

//gsoap tse service method-action: FindRecordings http://www.onvif.org/ver10/search/wsdl/FindRecordings
int __tse__FindRecordings(struct _tse__FindRecordings *tse__FindRecordings, struct _tse__FindRecordingsResponse *tse__FindRecordingsResponse);
//gsoap tse service method-action: GetRecordingSearchResults http://www.onvif.org/ver10/search/wsdl/GetRecordingSearchResults
int __tse__GetRecordingSearchResults(struct _tse__GetRecordingSearchResults *tse__GetRecordingSearchResults, struct _tse__GetRecordingSearchResultsResponse *tse__GetRecordingSearchResultsResponse);
//gsoap tse service method-action: FindEvents http://www.onvif.org/ver10/search/wsdl/FindEvents
int __tse__FindEvents(struct _tse__FindEvents *tse__FindEvents, struct _tse__FindEventsResponse *tse__FindEventsResponse);
//gsoap tse service method-action: GetEventSearchResults http://www.onvif.org/ver10/search/wsdl/GetEventSearchResults
int __tse__GetEventSearchResults(struct _tse__GetEventSearchResults *tse__GetEventSearchResults, struct _tse__GetEventSearchResultsResponse *tse__GetEventSearchResultsResponse);
//gsoap tse service method-action: GetRecordingSummary http://www.onvif.org/ver10/search/wsdl/GetRecordingSummary
int __tse__GetRecordingSummary(struct _tse__GetRecordingSummary *tse__GetRecordingSummary, struct _tse__GetRecordingSummaryResponse *tse__GetRecordingSummaryResponse);
//gsoap tse service method-action: GetRecordingInformation http://www.onvif.org/ver10/search/wsdl/GetRecordingInformation
int __tse__GetRecordingInformation(struct _tse__GetRecordingInformation *tse__GetRecordingInformation, struct _tse__GetRecordingInformationResponse *tse__GetRecordingInformationResponse);
//gsoap trp service method-action: GetReplayUri http://www.onvif.org/ver10/replay/wsdl/GetReplayUri
int __trp__GetReplayUri(struct _trp__GetReplayUri *trp__GetReplayUri, struct _trp__GetReplayUriResponse *trp__GetReplayUriResponse);
//gsoap trp service method-action: GetReplayConfiguration http://www.onvif.org/ver10/replay/wsdl/GetReplayConfiguration
int __trp__GetReplayConfiguration(struct _trp__GetReplayConfiguration *trp__GetReplayConfiguration, struct _trp__GetReplayConfigurationResponse *trp__GetReplayConfigurationResponse);
//gsoap trc service method-action: ExportRecordedData http://www.onvif.org/ver10/recording/wsdl/ExportRecordedData
int __trc__ExportRecordedData(struct _trc__ExportRecordedData *trc__ExportRecordedData, struct _trc__ExportRecordedDataResponse *trc__ExportRecordedDataResponse);
//gsoap tds service method-action: GetStorageConfigurations http://www.onvif.org/ver10/device/wsdl/GetStorageConfigurations
int __tds__GetStorageConfigurations(struct _tds__GetStorageConfigurations *tds__GetStorageConfigurations, struct _tds__GetStorageConfigurationsResponse *tds__GetStorageConfigurationsResponse);
//gsoap trt service method-action: SetSynchronizationPoint http://www.onvif.org/ver10/media/wsdl/SetSynchronizationPoint
int __trt__SetSynchronizationPoint(struct _trt__SetSynchronizationPoint *trt__SetSynchronizationPoint, struct _trt__SetSynchronizationPointResponse *trt__SetSynchronizationPointResponse);
//gsoap trt service method-action: GetSnapshotUri http://www.onvif.org/ver10/media/wsdl/GetSnapshotUri
int __trt__GetSnapshotUri(struct _trt__GetSnapshotUri *trt__GetSnapshotUri, struct _trt__GetSnapshotUriResponse *trt__GetSnapshotUriResponse);
//gsoap tr2 service method-action: SetSynchronizationPoint http://www.onvif.org/ver20/media/wsdl/SetSynchronizationPoint
int __tr2__SetSynchronizationPoint(struct _tr2__SetSynchronizationPoint *tr2__SetSynchronizationPoint, struct _tr2__SetSynchronizationPointResponse *tr2__SetSynchronizationPointResponse);
//gsoap tr2 service method-action: GetSnapshotUri http://www.onvif.org/ver20/media/wsdl/GetSnapshotUri
int __tr2__GetSnapshotUri(struct _tr2__GetSnapshotUri *tr2__GetSnapshotUri, struct _tr2__GetSnapshotUriResponse *tr2__GetSnapshotUriResponse);
//gsoap tds service method-action: StartFirmwareUpgrade http://www.onvif.org/ver10/device/wsdl/StartFirmwareUpgrade
int __tds__StartFirmwareUpgrade(struct _tds__StartFirmwareUpgrade *tds__StartFirmwareUpgrade, struct _tds__StartFirmwareUpgradeResponse *tds__StartFirmwareUpgradeResponse);

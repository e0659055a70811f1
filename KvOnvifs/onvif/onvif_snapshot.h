#pragma once
// Snapshot download and firmware upload of the ONVIF client: the URI comes
// from the camera over SOAP (GetSnapshotUri, StartFirmwareUpgrade), the file
// moves over HTTP(S) with libcurl.
//
// The camera's credentials go only to the camera: a URI naming another host
// is sent to the device's own address instead (its path kept), and they are
// answered with HTTP Digest only, Basic being allowed over HTTPS alone.
// Redirects are not followed. HTTPS peers are verified (the record's CA file,
// else the system's authorities).
#include "onvif_client.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A downloaded snapshot larger than this is refused.
constexpr size_t kNvcMaxSnapshotBytes = 32u * 1024u * 1024u;
// The firmware upload keeps at most this much of the reply body.
constexpr size_t kNvcMaxUploadReplyBytes = 64u * 1024u;

struct Snap_Shot_s {
    int8_t streamIndex;      // profile index
    uint32_t timeoutSeconds; // the whole transfer; 0: none
    std::shared_ptr<std::vector<uint8_t>> image; // replaced by every call that gets as far as the transfer
};

struct snapshotInfo {
    char host[256];
    char uri[256]; // the URL asked
    char path[256];
    uint32_t timeoutSeconds;
    uint32_t port;
    std::shared_ptr<std::vector<uint8_t>> image;
    uint8_t isHttps;
    std::string caFilePath;
};

// In: filePath (empty: no upload), timeoutSeconds (0: none). Out: filePath =
// UploadUri, timeoutSeconds = UploadDelay in ms, reply = ExpectedDownTime in
// ms as decimal text.
struct Kv_FirmwareUpgrade_s {
    std::string filePath;
    int32_t timeoutSeconds;
    std::string reply;
};

// 0 when an image of at least one byte came with a 2xx status, -1 otherwise.
int NVC_GetSnapShot(NVC_Dev_s *dev, Snap_Shot_s *shot);
void ONVIF_ProcessSnapShotHttpMsg(snapshotInfo *info, NVC_Dev_s *dev);
// 0 when the device answered with an UploadUri (whatever the upload's
// outcome, which is logged); -1 for missing arguments or device address;
// else the exchange's status.
int NVC_StartFirmwareUpgrade_Operation(NVC_Dev_s *dev, Kv_FirmwareUpgrade_s *fw);
// The URL an upload to uploadUri goes to with the device's credentials (in
// every form the client takes an address in; another host's is asked of the
// device), in outSize bytes; false (out empty) when it cannot be used.
bool NVC_FirmwareUploadUrl(const NVC_Dev_s *dev, const char *uploadUri, char *out, size_t outSize);
// 0 when the POST completed with a 2xx status, -1 otherwise.
int ONVIF_ProcessStartFirmwareUpgradeHttpMsg(NVC_Dev_s *dev, Kv_FirmwareUpgrade_s *fw, const char *uploadUri);

// Snapshot download and firmware upload over libcurl.
#include "onvif_snapshot.h"

#include "onvif_frame_internal.h"
#include "onvif_transfer_uri.h"

#include <curl/curl.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Fetches a camera's still picture into memory and sends a firmware file to it. In both jobs a
// SOAP call first asks the device for a URI, that URI is turned into a request URL with the
// device's address and port, and libcurl then moves the bytes through callbacks. The two transfers
// share commonOptions for their settings and perform for judging the outcome, and add their own
// callbacks in between. curlGlobalInit has to run before a CurlHandle is created. A failed
// snapshot shows as an empty image, a failed upload as -1 from the upload function.
constexpr long kHttpOkFirst = 200;
constexpr long kHttpOkLast = 299;
// Used for connecting when the device record has no positive timeout of its own.
constexpr int kDefaultConnectSeconds = 5;

void curlGlobalInit()
{
    // Concurrent first transfers wait here until one thread has finished the global setup; later
    // calls pass straight through.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns one easy handle and its header list, and frees both on every return path. h is null when
// curl_easy_init fails, so users test it before setting options. libcurl does not copy a header
// list, so the list has to live until the transfer has ended.
struct CurlHandle {
    CURL *h = curl_easy_init();
    curl_slist *headers = nullptr;
    ~CurlHandle()
    {
        curl_slist_free_all(headers);
        if (h)
            curl_easy_cleanup(h);
    }
};

// What every transfer with the device's credentials sets: the URL, the
// credentials with the methods allowed for its scheme, no redirects, only
// HTTP(S), verified peers, the time limits.
void commonOptions(CURL *h, const char *url, const NVC_Dev_s *dev, uint32_t timeoutSeconds)
{
    const bool https = strncasecmp(url, "https://", 8) == 0;
    curl_easy_setopt(h, CURLOPT_URL, url);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, https ? (CURLAUTH_DIGEST | CURLAUTH_BASIC) : CURLAUTH_DIGEST);
    curl_easy_setopt(h, CURLOPT_USERNAME, dev->userName);
    curl_easy_setopt(h, CURLOPT_PASSWORD, dev->password);
    // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a
    // multithreaded program.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Limits the whole transfer, connecting included; 0 means no limit, which is why the
    // connection has its own limit on the next line.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(dev->timeoutSeconds > 0 ? dev->timeoutSeconds : kDefaultConnectSeconds));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (dev->caFilePath[0])
        curl_easy_setopt(h, CURLOPT_CAINFO, dev->caFilePath);
}

// Performs the transfer; true when it completed with a 2xx status.
bool perform(CURL *h)
{
    // CURLE_OK only says that an HTTP exchange completed: a 404 also ends this way, so the status
    // is tested separately. As redirects are not followed, a 302 arrives here as the final status
    // and counts as a failure.
    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        printf("curl execute fail,%d,%s\n", int(rc), curl_easy_strerror(rc));
        fflush(stdout);
        return false;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < kHttpOkFirst || status > kHttpOkLast) {
        printf("http transfer answered %ld\n", status);
        fflush(stdout);
        return false;
    }
    return true;
}

// Called by libcurl for each piece of the body, which is appended to the vector given as user.
size_t shot_http_msg_callback(char *data, size_t size, size_t count, void *user)
{
    auto *image = static_cast<std::vector<uint8_t> *>(user);
    const size_t n = size * count;
    // A body of exactly 33554432 bytes still fits; one more byte is refused. Returning fewer bytes
    // than were offered makes libcurl fail the transfer, so perform returns false and the partial
    // image is cleared.
    if (image->size() + n > kNvcMaxSnapshotBytes)
        return 0; // ends the transfer
    image->insert(image->end(), reinterpret_cast<uint8_t *>(data), reinterpret_cast<uint8_t *>(data) + n);
    return n;
}

size_t upgrade_http_msg_callback(char *data, size_t size, size_t count, void *user)
{
    auto *reply = static_cast<std::string *>(user);
    const size_t n = size * count;
    // The inner min keeps the unsigned subtraction from wrapping when the text is already over the
    // limit. With 65000 bytes held and 1000 arriving, room is 536 and only those are appended.
    const size_t room = kNvcMaxUploadReplyBytes - std::min(reply->size(), kNvcMaxUploadReplyBytes);
    reply->append(data, std::min(n, room));
    // Reports the whole piece as taken even when part was dropped, so a long reply does not abort
    // the upload.
    return n;
}

// Supplies the request body from the open file; a return of 0 at its end tells libcurl that there
// is no more data.
size_t read_bytes(char *buffer, size_t size, size_t count, void *user)
{
    return fread(buffer, size, count, static_cast<FILE *>(user));
}

// Rewinds the file when the body must be sent again (after an authentication challenge).
int seek_bytes(void *user, curl_off_t offset, int origin)
{
    return fseeko(static_cast<FILE *>(user), off_t(offset), origin) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

// The snapshot URI of a profile: Media when it has a Media 1 token, else Media2.
int snapshotUri(NVC_Dev_s *dev, const NVC_Profile_s &p, char *uri, size_t size)
{
    // The choice depends on the token alone: when the Media request fails, Media2 is not tried. A
    // profile with neither token gives -1.
    if (p.token[0])
        return nvc::callWithProfileToken<_trt__GetSnapshotUri, _trt__GetSnapshotUriResponse>(
            dev, dev->services->media ? dev->services->media->address : nullptr, p.token, "NVC_GetSnapShot", __LINE__,
            [](soap *s, const char *url, auto *req, auto *resp) {
                return soap_call___trt__GetSnapshotUri(s, url, nullptr, req, resp);
            },
            [&](const _trt__GetSnapshotUriResponse &resp) {
                // The reply may lack MediaUri; uri then stays as it was, empty in the case of
                // NVC_GetSnapShot, which treats that as a failure.
                if (resp.MediaUri)
                    nvc::copyWholeIf(uri, size, resp.MediaUri->Uri, "snapshot URI");
            });
    if (p.token2[0])
        return nvc::callWithProfileToken<_tr2__GetSnapshotUri, _tr2__GetSnapshotUriResponse>(
            dev, dev->services->media2 ? dev->services->media2->address : nullptr, p.token2, "NVC_GetSnapShot",
            __LINE__,
            [](soap *s, const char *url, auto *req, auto *resp) {
                return soap_call___tr2__GetSnapshotUri(s, url, nullptr, req, resp);
            },
            [&](const _tr2__GetSnapshotUriResponse &resp) { nvc::copyWholeIf(uri, size, resp.Uri, "snapshot URI"); });
    return -1;
}

uint32_t devicePort(const NVC_Dev_s *dev)
{
    // Uses the same https == 1 test that callers pass to transferUrl, so scheme and port agree.
    return dev->https == 1 ? dev->httpsPort : dev->httpPort;
}

} // namespace

int NVC_GetSnapShot(NVC_Dev_s *dev, Snap_Shot_s *shot)
{
    if (!dev || !shot || !dev->services)
        return -1;
    // With a profileCount of 2, only indexes 0 and 1 pass.
    if (!dev->profiles || shot->streamIndex < 0 || shot->streamIndex >= dev->profileCount) {
        NVC_LOG("stream type error");
        return -1;
    }
    // Zeroing the record makes the test of uri[0] below meaningful even if no URI was written.
    snapshotInfo info{};
    if (snapshotUri(dev, dev->profiles[shot->streamIndex], info.uri, sizeof(info.uri)) != 0 || !info.uri[0]) {
        NVC_LOG("no snapshot uri");
        return -1;
    }
    nvc::TransferUri t;
    if (!nvc::parseTransferUri(info.uri, &t)) {
        NVC_LOG("snapshot uri not usable");
        return -1;
    }
    nvc::copyText(info.host, sizeof(info.host), t.host);
    nvc::copyText(info.path, sizeof(info.path), t.path);
    info.port = t.port;
    info.isHttps = t.https ? 1 : 0;
    info.timeoutSeconds = shot->timeoutSeconds;
    info.caFilePath = dev->caFilePath;
    ONVIF_ProcessSnapShotHttpMsg(&info, dev);
    shot->image = info.image ? info.image : std::make_shared<std::vector<uint8_t>>();
    // Failed transfers leave an empty vector, so emptiness is the only sign needed here; a 2xx
    // answer without a body is also -1.
    return shot->image->empty() ? -1 : 0;
}

void ONVIF_ProcessSnapShotHttpMsg(snapshotInfo *info, NVC_Dev_s *dev)
{
    if (!info || !dev)
        return;
    // Allocated before anything can fail, so a later failure leaves an empty image, not a null
    // one. A new vector also leaves any picture already shared with a caller untouched.
    info->image = std::make_shared<std::vector<uint8_t>>();
    char url[nvc::kUrlBytes];
    if (!nvc::transferUrl(info->uri, dev->address, dev->https == 1, devicePort(dev), url, sizeof(url))) {
        NVC_LOG("snapshot uri not usable");
        return;
    }
    curlGlobalInit();
    CurlHandle c;
    if (!c.h)
        return;
    commonOptions(c.h, url, dev, info->timeoutSeconds);
    // Set after commonOptions because the last value wins: a CA file in info replaces the one of
    // the device record.
    if (!info->caFilePath.empty())
        curl_easy_setopt(c.h, CURLOPT_CAINFO, info->caFilePath.c_str());
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, shot_http_msg_callback);
    curl_easy_setopt(c.h, CURLOPT_WRITEDATA, info->image.get());
    // Also drops the bytes of a transfer that broke off midway.
    if (!perform(c.h))
        info->image->clear(); // an error page is no picture
}

bool NVC_FirmwareUploadUrl(const NVC_Dev_s *dev, const char *uploadUri, char *out, size_t outSize)
{
    // Done before dev is tested, so a null device also leaves an empty string.
    if (out && outSize > 0)
        out[0] = 0;
    return dev && nvc::transferUrl(uploadUri, dev->address, dev->https == 1, devicePort(dev), out, outSize);
}

int ONVIF_ProcessStartFirmwareUpgradeHttpMsg(NVC_Dev_s *dev, Kv_FirmwareUpgrade_s *fw, const char *uploadUri)
{
    if (!dev || !fw || !uploadUri)
        return -1;
    char url[nvc::kUrlBytes];
    if (!NVC_FirmwareUploadUrl(dev, uploadUri, url, sizeof(url))) {
        NVC_LOG("upload uri not usable");
        return -1;
    }
    curlGlobalInit();
    CurlHandle c;
    if (!c.h)
        return -1;
    FILE *file = fw->filePath.empty() ? nullptr : fopen(fw->filePath.c_str(), "rb");
    if (!file) {
        NVC_LOG("firmware file cannot be opened");
        return -1;
    }
    // Starts at -1 so that a failed seek and a failed ftell meet in the same error exit.
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    // The return to the start matters: libcurl reads from the current position, which is now the
    // end of the file.
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return -1;
    }
    c.headers = curl_slist_append(c.headers, "Content-Type: application/octet-stream");
    // A header name with nothing after the colon removes libcurl's own "Expect: 100-continue", so
    // the body is sent without waiting for an interim answer.
    c.headers = curl_slist_append(c.headers, "Expect:");
    // Negative values become 0, no limit; converted directly, -5 would turn into 4294967291
    // seconds.
    commonOptions(c.h, url, dev, uint32_t(std::max(fw->timeoutSeconds, 0)));
    curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.headers);
    curl_easy_setopt(c.h, CURLOPT_POST, 1L);
    // The known size lets the request carry a Content-Length.
    curl_easy_setopt(c.h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(c.h, CURLOPT_READFUNCTION, read_bytes);
    curl_easy_setopt(c.h, CURLOPT_READDATA, file);
    curl_easy_setopt(c.h, CURLOPT_SEEKFUNCTION, seek_bytes);
    curl_easy_setopt(c.h, CURLOPT_SEEKDATA, file);
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, upgrade_http_msg_callback);
    // The callback appends, so text already in reply stays in front;
    // NVC_StartFirmwareUpgrade_Operation clears it first.
    curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &fw->reply);
    const bool ok = perform(c.h);
    fclose(file);
    return ok ? 0 : -1;
}

int NVC_StartFirmwareUpgrade_Operation(NVC_Dev_s *dev, Kv_FirmwareUpgrade_s *fw)
{
    const char *address = dev && dev->services && dev->services->device ? dev->services->device->address : nullptr;
    // An address shorter than two characters counts as missing.
    if (!fw || !address || strnlen(address, 2) < 2) {
        NVC_LOG("missing argument or device address");
        return -1;
    }
    std::string uploadUri;
    int64_t delayMs = 0;
    int64_t downMs = 0;
    // The results are copied into the locals above because the reply's strings belong to the soap
    // context.
    const int rc = nvc::callService(dev, address, __func__, __LINE__, [&](soap *s, const char *url) {
        _tds__StartFirmwareUpgrade req{};
        _tds__StartFirmwareUpgradeResponse resp{};
        const int e = soap_call___tds__StartFirmwareUpgrade(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK && resp.UploadUri && *resp.UploadUri) {
            // Whole: a URI cut short would name another path (the upload
            // refuses one too long to be sent).
            uploadUri = resp.UploadUri;
            delayMs = std::max<int64_t>(nvc::durationMs(resp.UploadDelay), 0);
            downMs = std::max<int64_t>(nvc::durationMs(resp.ExpectedDownTime), 0);
        }
        return e;
    });
    if (uploadUri.empty())
        return rc;
    fw->reply.clear();
    if (ONVIF_ProcessStartFirmwareUpgradeHttpMsg(dev, fw, uploadUri.c_str()) != 0)
        NVC_LOG("firmware upload failed");
    // fw changes meaning from here on: filePath and timeoutSeconds were inputs of the upload, so
    // they may be overwritten only after it. An UploadDelay of 5 seconds is stored as 5000.
    // Callers must refill both fields before using the same record again.
    fw->timeoutSeconds = int32_t(uint32_t(uint64_t(delayMs) & 0xFFFFFFFFu));
    fw->filePath = uploadUri;
    fw->reply = std::to_string(downMs);
    return 0;
}

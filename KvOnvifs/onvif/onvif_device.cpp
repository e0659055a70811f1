// Opening and closing a device record; capabilities, services and the clock.
#include "onvif_frame_internal.h"
#include "onvif_ptz.h"

#include <cstdlib>
#include <new>
#include <cstring>
#include <ctime>

namespace {

constexpr int kCategoryAll = 0;
constexpr int kCategoryCount = 7;
constexpr int kClockBaseYear = 2000;

const char *const kCategories[kCategoryCount] = {"All", "Analytics", "Device", "Events", "Imaging", "Media", "PTZ"};

// A credential field of the request must end within its width: a longer
// value is refused rather than cut.
bool fits(const char *field, size_t width) { return strnlen(field, width) < width; }

void setFlag(uint8_t &flag, const char *value)
{
    if (value)
        flag = nvc::isTrue(value) ? 1 : 0;
}

// A service address into its entry (256 bytes): whole or not at all. A cut
// one would call another path, so a longer one leaves the service absent.
void copyAddress(char *entry, const char *xaddr)
{
    if (!xaddr)
        return;
    memset(entry, 0, 256);
    nvc::copyWhole(entry, 256, xaddr, "service address");
}

int toInt(const char *v) { return v ? atoi(v) : 0; }

void storeCapabilities(NVC_Dev_s *dev, const tt__Capabilities *c)
{
    NVC_Service_Table_s *t = dev->services;
    if (c->Analytics) {
        copyAddress(t->analytics->address, c->Analytics->XAddr);
        setFlag(t->analytics->ruleSupport, c->Analytics->RuleSupport);
        setFlag(t->analytics->analyticsModuleSupport, c->Analytics->AnalyticsModuleSupport);
    }
    NVC_Device_Capa_s *d = t->device;
    if (c->Device) {
        copyAddress(d->address, c->Device->XAddr);
        if (const tt__NetworkCapabilities *n = c->Device->Network) {
            setFlag(d->ipFilter, n->IPFilter);
            setFlag(d->zeroConfiguration, n->ZeroConfiguration);
            setFlag(d->ipVersion6, n->IPVersion6);
            setFlag(d->dynDns, n->DynDNS);
        }
        if (const tt__SystemCapabilities *sys = c->Device->System) {
            setFlag(d->discoveryResolve, sys->DiscoveryResolve);
            setFlag(d->discoveryBye, sys->DiscoveryBye);
            setFlag(d->remoteDiscovery, sys->RemoteDiscovery);
            setFlag(d->systemBackup, sys->SystemBackup);
            setFlag(d->systemLogging, sys->SystemLogging);
            setFlag(d->firmwareUpgrade, sys->FirmwareUpgrade);
            d->httpFirmwareUpgrade = 0;
            if (sys->Extension)
                setFlag(d->httpFirmwareUpgrade, sys->Extension->HttpFirmwareUpgrade);
        }
        if (const tt__SecurityCapabilities *sec = c->Device->Security) {
            setFlag(d->tls11, sec->TLS1_x002e1);
            setFlag(d->tls12, sec->TLS1_x002e2);
            if (sec->Extension)
                setFlag(d->tls10, sec->Extension->TLS1_x002e0);
        }
    }
    if (c->Events) {
        copyAddress(t->events->address, c->Events->XAddr);
        setFlag(t->events->wsSubscriptionPolicySupport, c->Events->WSSubscriptionPolicySupport);
        setFlag(t->events->wsPullPointSupport, c->Events->WSPullPointSupport);
        setFlag(t->events->wsPausableSubscriptionManagerInterfaceSupport,
                c->Events->WSPausableSubscriptionManagerInterfaceSupport);
    }
    if (c->Imaging)
        copyAddress(t->imaging->address, c->Imaging->XAddr);
    if (c->Media) {
        copyAddress(t->media->address, c->Media->XAddr);
        if (const tt__RealTimeStreamingCapabilities *st = c->Media->StreamingCapabilities) {
            setFlag(t->media->rtpMulticast, st->RTPMulticast);
            setFlag(t->media->rtpTcp, st->RTP_USCORETCP);
            setFlag(t->media->rtpRtspTcp, st->RTP_USCORERTSP_USCORETCP);
        }
    }
    if (c->PTZ && c->PTZ->XAddr) {
        copyAddress(t->ptz->address, c->PTZ->XAddr);
        t->ptz->ptzSupported = 1;
    }
    if (c->Extension && c->Extension->Search)
        copyAddress(t->search->address, c->Extension->Search->XAddr);
    if (c->Extension && c->Extension->Replay)
        copyAddress(t->search->replayAddress, c->Extension->Replay->XAddr);
    if (c->Extension && c->Extension->Recording)
        copyAddress(t->search->recordingAddress, c->Extension->Recording->XAddr);

    if (!c->Device)
        return;
    const tt__DeviceIOCapabilities *io = c->Extension ? c->Extension->DeviceIO : nullptr;
    int channels = 0;
    if (io && toInt(io->VideoSources) > 0) {
        channels = toInt(io->VideoSources);
        d->relayOutputCount = toInt(io->RelayOutputs);
    } else {
        channels = c->Device->IO ? toInt(c->Device->IO->InputConnectors) : 0;
        d->relayOutputCount = c->Device->IO ? toInt(c->Device->IO->RelayOutputs) : 0;
    }
    // A device's count sizes two tables: keep it within what a camera or
    // recorder can have.
    if (channels > nvc::kMaxListed)
        channels = nvc::kMaxListed;
    nvc_size_channel_tables(d, channels);
}

} // namespace

void nvc_size_channel_tables(NVC_Device_Capa_s *d, int channels)
{
    // A later answer with another count must not leave tables of the old
    // size behind the new count: they are made again and regrouped.
    if (d->channelProfiles && channels != d->channelCount) {
        nvc_free_channel_table(d->channelProfiles, d->channelCount);
        nvc_free_channel_table(d->channelTokens, d->channelCount);
        d->channelProfiles = nullptr;
        d->channelTokens = nullptr;
        d->channelsSorted = 0;
    }
    d->channelCount = channels;
    if (d->channelCount > 0 && !d->channelProfiles) {
        d->channelProfiles = static_cast<NVC_Channel_s *>(calloc(size_t(d->channelCount), sizeof(NVC_Channel_s)));
        d->channelTokens = static_cast<NVC_Channel_s *>(calloc(size_t(d->channelCount), sizeof(NVC_Channel_s)));
        if (!d->channelProfiles || !d->channelTokens) {
            free(d->channelProfiles);
            free(d->channelTokens);
            d->channelProfiles = nullptr;
            d->channelTokens = nullptr;
            d->channelCount = 0;
        }
    }
}

void nvc_free_channel_table(NVC_Channel_s *table, int count)
{
    if (!table)
        return;
    for (int i = 0; i < count; ++i)
        free(table[i].entries);
    free(table);
}

NVC_Dev_s *nvc_dev_open(KvNet_Onvif_t *req, KvNet_RetVal_t *ret)
{
    fprintf(stderr, "++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
                    "- ***** ONVIF client Compile Date:%s,Time:%s ***** -\n"
                    "++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n",
            __DATE__, __TIME__);
    if (!req || !ret) {
        NVC_LOG("open faile");
        return nullptr;
    }
    if (!fits(req->userName, sizeof(req->userName)) || !fits(req->password, sizeof(req->password))
        || !fits(req->address, sizeof(req->address)) || !fits(req->deviceServicePath, sizeof(req->deviceServicePath))
        || !fits(req->caFilePath, sizeof(req->caFilePath))) {
        NVC_LOG("open faile: a credential, the address or a path does not end within its field");
        ret->code = -1;
        return nullptr;
    }
    auto *dev = static_cast<NVC_Dev_s *>(calloc(1, sizeof(NVC_Dev_s)));
    if (!dev)
        return nullptr;
    // Each text of the request ends within its field (checked above), which
    // is as wide as the record's.
    nvc::copyWhole(dev->caFilePath, sizeof(dev->caFilePath), req->caFilePath, "CA file path");
    dev->services = static_cast<NVC_Service_Table_s *>(calloc(1, sizeof(NVC_Service_Table_s)));
    if (!dev->services) {
        free(dev);
        return nullptr;
    }
    dev->maskTokens = new (std::nothrow) std::list<std::string>(kNvcMaskTokens);
    dev->presetTokens = new (std::nothrow) NVC_Preset_Tokens;
    dev->digestCache = new (std::nothrow) NVC_Digest_Cache;
    nvc::copyWhole(dev->address, sizeof(dev->address), req->address, "device address");
    dev->httpPort = req->httpPort;
    dev->httpsPort = req->httpsPort;
    dev->https = req->https;
    if (req->userName[0])
        nvc::copyWhole(dev->userName, sizeof(dev->userName), req->userName, nullptr);
    if (req->password[0])
        nvc::copyWhole(dev->password, sizeof(dev->password), req->password, nullptr);
    dev->timeoutSeconds = int32_t(req->timeoutSeconds);
    memset(dev->deviceServicePath, 0, sizeof(dev->deviceServicePath));
    nvc::copyWhole(dev->deviceServicePath, sizeof(dev->deviceServicePath), req->deviceServicePath,
                   "device service path");

    NVC_Service_Table_s *t = dev->services;
    t->category = kCategoryAll;
    t->analytics = static_cast<NVC_Analytics_Capa_s *>(calloc(1, sizeof(NVC_Analytics_Capa_s)));
    t->device = static_cast<NVC_Device_Capa_s *>(calloc(1, sizeof(NVC_Device_Capa_s)));
    t->events = static_cast<NVC_Events_Capa_s *>(calloc(1, sizeof(NVC_Events_Capa_s)));
    t->imaging = static_cast<NVC_Imaging_Capa_s *>(calloc(1, sizeof(NVC_Imaging_Capa_s)));
    t->media = static_cast<NVC_Media_Capa_s *>(calloc(1, sizeof(NVC_Media_Capa_s)));
    t->ptz = static_cast<NVC_Ptz_Capa_s *>(calloc(1, sizeof(NVC_Ptz_Capa_s)));
    t->media2 = static_cast<NVC_Media2_Capa_s *>(calloc(1, sizeof(NVC_Media2_Capa_s)));
    t->search = static_cast<NVC_Search_Capa_s *>(calloc(1, sizeof(NVC_Search_Capa_s)));
    if (!t->analytics || !t->device || !t->events || !t->imaging || !t->media || !t->ptz || !t->media2 || !t->search
        || !dev->maskTokens || !dev->presetTokens || !dev->digestCache) {
        nvc_dev_close(dev);
        return nullptr;
    }
    t->device->channelProfiles = nullptr;
    t->device->channelTokens = nullptr;
    dev->searchRunning = 0;

    const int r = NVC_Get_Capabilities(dev);
    if (r != 0) {
        NVC_LOG("NVC_Get_capabilities failed! %d", r);
        ret->certificateChanged = dev->certificateChanged;
        nvc_dev_close(dev);
        ret->code = r;
        return nullptr;
    }
    return dev;
}

int nvc_dev_close(void *handle)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!dev)
        return 0;
    if (NVC_Service_Table_s *t = dev->services) {
        free(t->analytics);
        if (t->device) {
            nvc_free_channel_table(t->device->channelProfiles, t->device->channelCount);
            nvc_free_channel_table(t->device->channelTokens, t->device->channelCount);
            free(t->device);
        }
        free(t->events);
        free(t->imaging);
        free(t->media);
        free(t->ptz);
        free(t->media2);
        if (t->search) {
            free(t->search->recordings);
            free(t->search->recordingSources);
            free(t->search->replayUris);
            free(t->search);
        }
        free(t);
    }
    free(dev->profiles);
    for (int i = 0; i < dev->auxCommandCount && i < kNvcAuxCommands; ++i)
        free(dev->auxCommands[i]);
    delete dev->maskTokens;
    delete dev->presetTokens;
    delete dev->digestCache;
    memset(dev->password, 0, sizeof(dev->password));
    free(dev);
    return 0;
}

int NVC_Get_Capabilities(NVC_Dev_s *dev)
{
    if (!dev || !dev->services || !dev->services->device) {
        NVC_LOG("no suche dev");
        return -1;
    }
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    char url[nvc::kUrlBytes];
    if (!nvc::deviceServiceUrl(dev, url, __func__, __LINE__))
        return -1;
    _tds__GetCapabilities req{};
    const char *category = nullptr;
    if (dev->services->category >= 0 && dev->services->category < kCategoryCount) {
        category = kCategories[dev->services->category];
        req.__sizeCategory = 1;
        req.Category = const_cast<char **>(&category);
    }
    _tds__GetCapabilitiesResponse resp{};
    const int r = nvc::ladder(dev, s, __func__, __LINE__,
                              [&] { return soap_call___tds__GetCapabilities(s, url, nullptr, &req, &resp); });
    if (r == 0 && resp.Capabilities)
        storeCapabilities(dev, resp.Capabilities);
    return r;
}

namespace {

// The address of the search, replay or recording control service of a
// GetServices entry; false for any other service.
bool storeRecordingService(NVC_Search_Capa_s *search, const tds__Service &svc)
{
    char *target = nullptr;
    if (strcmp(svc.Namespace, "http://www.onvif.org/ver10/search/wsdl") == 0)
        target = search->address;
    else if (strcmp(svc.Namespace, "http://www.onvif.org/ver10/replay/wsdl") == 0)
        target = search->replayAddress;
    else if (strcmp(svc.Namespace, "http://www.onvif.org/ver10/recording/wsdl") == 0)
        target = search->recordingAddress;
    if (!target)
        return false;
    copyAddress(target, svc.XAddr);
    return true;
}

} // namespace

int NVC_Get_Service(NVC_Dev_s *dev)
{
    if (!dev || !dev->services || !dev->services->device || !dev->services->media2) {
        NVC_LOG("no suche dev");
        return -1;
    }
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    char url[nvc::kUrlBytes];
    if (!nvc::deviceServiceUrl(dev, url, __func__, __LINE__))
        return -1;
    _tds__GetServices req{};
    req.IncludeCapability = const_cast<char *>("true");
    _tds__GetServicesResponse resp{};
    const int r = nvc::ladder(dev, s, __func__, __LINE__,
                              [&] { return soap_call___tds__GetServices(s, url, nullptr, &req, &resp); });
    if (r != 0 || resp.__sizeService < 1 || resp.__sizeService > nvc::kMaxListed)
        return r;
    for (int i = 0; i < resp.__sizeService; ++i) {
        const tds__Service &svc = resp.Service[i];
        if (!svc.Namespace || !svc.XAddr)
            continue;
        if (strcmp(svc.Namespace, "http://www.onvif.org/ver20/media/wsdl") == 0) {
            copyAddress(dev->services->media2->address, svc.XAddr);
            dev->media2 = 1;
        } else if (NVC_Search_Capa_s *search = dev->services->search; search && storeRecordingService(search, svc)) {
            // search, replay or recording control: kept for the calls of that service
        } else if (strstr(svc.Namespace, "www.onvif.org/ver10/device/wsdl") && svc.Capabilities
                   && svc.Capabilities->__any && strstr(svc.Capabilities->__any, "HttpFirmwareUpgrade=\"true\"")) {
            dev->services->device->httpFirmwareUpgrade = 1;
        }
    }
    return 0;
}

namespace {

// GetServiceCapabilities of the Media or Media2 service; take(capabilities)
// copies the flags while the reply lives.
template <class Req, class Resp, class Call, class Take>
int serviceCapabilities(NVC_Dev_s *dev, bool haveOutput, bool media2, const char *fn, Call call, Take take)
{
    if (!dev || !haveOutput) {
        printf("<%s>:(%d) no suche dev\n", fn, __LINE__);
        return -1;
    }
    const char *address = !dev->services ? nullptr : media2 ? dev->services->media2->address : dev->services->media->address;
    return nvc::callService(dev, address, fn, __LINE__, [&](soap *s, const char *url) {
        Req req{};
        Resp resp{};
        const int e = call(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK && resp.Capabilities)
            take(*resp.Capabilities);
        return e;
    });
}

} // namespace

int NVC_Get_ServiceCapbility(void *handle, Service_capa_s *capa)
{
    return serviceCapabilities<_trt__GetServiceCapabilities, _trt__GetServiceCapabilitiesResponse>(
        static_cast<NVC_Dev_s *>(handle), capa != nullptr, false, __func__, soap_call___trt__GetServiceCapabilities,
        [&](const trt__Capabilities &c) { setFlag(capa->osd, c.OSD); });
}

int NVC_Get_Media2ServiceCapbility(void *handle, Media2Service_capa_s *capa)
{
    return serviceCapabilities<_tr2__GetServiceCapabilities, _tr2__GetServiceCapabilitiesResponse>(
        static_cast<NVC_Dev_s *>(handle), capa != nullptr, true, __func__, soap_call___tr2__GetServiceCapabilities,
        [&](const tr2__Capabilities2 &c) {
            setFlag(capa->mask, c.Mask);
            setFlag(capa->osd, c.OSD);
        });
}

namespace {

// A camera's date and time, when whole and plausible (any year from 1970),
// as seconds since 1970 read as UTC; -1 otherwise.
int64_t cameraUtcSeconds(const tt__DateTime *utc)
{
    if (!utc->Date || !utc->Time)
        return -1;
    tm t{};
    t.tm_year = utc->Date->Year - 1900;
    t.tm_mon = utc->Date->Month - 1;
    t.tm_mday = utc->Date->Day;
    t.tm_hour = utc->Time->Hour;
    t.tm_min = utc->Time->Minute;
    t.tm_sec = utc->Time->Second;
    if (utc->Date->Year < 1970 || t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour < 0
        || t.tm_hour > 23 || t.tm_min < 0 || t.tm_min > 59 || t.tm_sec < 0 || t.tm_sec > 60)
        return -1;
    return int64_t(timegm(&t));
}

} // namespace

int NVC_Get_SystemDateAndTime(void *handle, KvNet_SysTemDateAndTime_s *out)
{
    return nvc::readCameraClock(static_cast<NVC_Dev_s *>(handle), out, nullptr);
}

namespace nvc {

int readCameraClock(NVC_Dev_s *dev, KvNet_SysTemDateAndTime_s *out, int64_t *utcSeconds)
{
    if (utcSeconds)
        *utcSeconds = -1;
    // Logged as the call it is.
    static const char kFn[] = "NVC_Get_SystemDateAndTime";
    if (!dev || !out) {
        printf("<%s>:(%d) no suche dev\n", kFn, __LINE__);
        fflush(stdout);
        return -1;
    }
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    char url[nvc::kUrlBytes];
    if (!nvc::deviceServiceUrl(dev, url, __func__, __LINE__))
        return -1;
    _tds__GetSystemDateAndTime req{};
    _tds__GetSystemDateAndTimeResponse resp{};
    auto send = [&] { return soap_call___tds__GetSystemDateAndTime(s, url, nullptr, &req, &resp); };
    int err = send();
    if (err == 401 || (err != SOAP_OK && IsNeedWsse(s))) {
        soap_wsse_add_UsernameTokenDigest(s, nullptr, dev->userName, dev->password, dev, true);
        err = send();
    }
    const int r = nvc::finalStatus(s, err, kFn, __LINE__);
    if (r != 0)
        return r;
    const size_t inBuf = s->buflen < sizeof(s->buf) ? s->buflen : sizeof(s->buf);
    out->zuzoroReply = nvc::findNoCase(s->buf, inBuf, "standard-zuzoro") ? 1 : 0;
    if (const tt__SystemDateTime *t = resp.SystemDateAndTime) {
        if (t->TimeZone && t->TimeZone->TZ)
            // A zone cut off its rules would convert the camera's times wrongly.
            nvc::copyWhole(out->timeZone, sizeof(out->timeZone), t->TimeZone->TZ, "time zone");
        out->dateTimeType = t->DateTimeType && strcmp(t->DateTimeType, "NTP") == 0 ? 1 : 0;
        out->daylightSavings = nvc::isTrue(t->DaylightSavings) ? 1 : 0;
        if (const tt__DateTime *u = t->UTCDateTime) {
            if (u->Date) {
                if (u->Date->Year >= kClockBaseYear)
                    out->year = u->Date->Year - kClockBaseYear;
                out->month = uint32_t(u->Date->Month);
                out->day = uint32_t(u->Date->Day);
            }
            if (u->Time) {
                out->hour = uint32_t(u->Time->Hour);
                out->minute = uint32_t(u->Time->Minute);
                out->second = uint32_t(u->Time->Second);
            }
            // The token this clock dates takes the camera's time whatever its year.
            const int64_t camera = cameraUtcSeconds(u);
            if (camera >= 0 && utcSeconds)
                *utcSeconds = camera;
        } else if (t->LocalDateTime && t->TimeZone && t->TimeZone->TZ) {
            // A camera that tells only its local time: UTC from it by its
            // zone, or nothing (the record stays as it was) when either is
            // unreadable. A record left zero would date every token
            // 2000-00-00, which no camera takes, and show that date.
            int64_t camera = -1;
            const int64_t local = cameraUtcSeconds(t->LocalDateTime);
            if (local >= 0 && nvc::localToUtc(t->TimeZone->TZ, local, &camera) && camera >= 0) {
                const time_t at = time_t(camera);
                tm u{};
                gmtime_r(&at, &u);
                if (u.tm_year + 1900 >= kClockBaseYear)
                    out->year = u.tm_year + 1900 - kClockBaseYear;
                out->month = uint32_t(u.tm_mon + 1);
                out->day = uint32_t(u.tm_mday);
                out->hour = uint32_t(u.tm_hour);
                out->minute = uint32_t(u.tm_min);
                out->second = uint32_t(u.tm_sec);
                if (utcSeconds)
                    *utcSeconds = camera;
            }
        }
    }
    return 0;
}

} // namespace nvc

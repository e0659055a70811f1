"""Separate service addresses of the simulated ONVIF camera (onvif_sim.py).

With "service_paths" set, the search, replay and recording control services
answer only at their own paths (SEARCH, REPLAY, RECORDING below); a request of
one of them at any other path gets the fault a camera sends for an operation
it does not serve there (ter:ActionNotSupported). The camera names the paths:
- "capabilities": in GetCapabilities (Extension/Recording, Search, Replay);
- "services": only in GetServices (GetCapabilities names no search service).

It also makes FindEvents take its SearchFilter as filter elements (logged
whole as "config"), makes ExportRecordedData name its StorageDestination, and
lists the camera's storage ("storages": tokens) in GetStorageConfigurations.
A preset tour sent in ModifyPresetTour must carry its Status and
StartingCondition, as the schema has it; GetPresetTours gives each tour the
starting condition of its "start" entry (attributes and children as a dict).
The PTZ configuration carries MoveRamp as the attribute the schema makes it.
"""
import re
import threading

from onvif_sim_events import request_path

TSE = "http://www.onvif.org/ver10/search/wsdl"
TRP = "http://www.onvif.org/ver10/replay/wsdl"
TRC = "http://www.onvif.org/ver10/recording/wsdl"

SEARCH = "onvif/search_service"
REPLAY = "onvif/replay_service"
RECORDING = "onvif/recording_service"
PATHS = {"tse": SEARCH, "trp": REPLAY, "trc": RECORDING}

DEFAULTS = {"service_paths": None, "storages": ["SD_1"]}

sim = None
local_request = threading.local()  # inner: a reply made for this module


def register(module):
    global sim
    sim = module
    for k, v in DEFAULTS.items():
        module.DEFAULTS.setdefault(k, v)
    module.EXTENSION_REPLIES.append(services_reply)
    module.EXTENSION_CONFIGS.add("SearchFilter")
    module.REQUESTS[(TRC, "ExportRecordedData")] = ["StartPoint?", "EndPoint?", "SearchScope", "FileFormat",
                                                    "StorageDestination"]
    module.TYPES["StorageDestination"] = ["StorageToken", "RelativePath?", "Extension?"]
    module.REQUESTS[(module.TDS, "GetStorageConfigurations")] = []
    module.PTZ_CONFIG = module.PTZ_CONFIG.replace("<tt:MoveRamp>2</tt:MoveRamp>", "")
    module.TYPES["PresetTour"] = ["Name?", "Status", "AutoStart", "StartingCondition", "TourSpot*", "Extension?"]
    module.TYPES["Status"] = ["State", "CurrentTourSpot?", "Extension?"]
    module.TYPES["StartingCondition"] = ["RecurringTime?", "RecurringDuration?", "Direction?", "Extension?"]
    module.ENUMS["Status/State"] = {"Idle", "Touring", "Paused", "Extended"}
    module.ENUMS["StartingCondition/Direction"] = {"Forward", "Backward", "Extended"}


def not_supported(cam, op):
    e, t = cam.p("env"), cam.p("ter")
    return ('<%s:Fault><%s:Code><%s:Value>%s:Sender</%s:Value><%s:Subcode><%s:Value>%s:ActionNotSupported</%s:Value>'
            '</%s:Subcode></%s:Code><%s:Reason><%s:Text xml:lang="en">%s is not served here</%s:Text></%s:Reason>'
            '</%s:Fault>' % (e, e, e, e, e, e, e, t, e, e, e, e, e, op, e, e, e))


def base_reply(cam, service, op, body):
    local_request.inner = True
    try:
        return cam.reply(service, op, body)
    finally:
        local_request.inner = False


def services_reply(cam, service, op, body):
    mode = cam.cfg["service_paths"]
    if getattr(local_request, "inner", False):
        return None
    if op == "GetStorageConfigurations":
        tds = cam.p("tds")
        items = "".join('<%s:StorageConfigurations token="%s"><%s:Data type="LocalStorage"><%s:LocalPath>/sd'
                        '</%s:LocalPath><%s:StorageUri>file:///sd</%s:StorageUri></%s:Data>'
                        '</%s:StorageConfigurations>' % ((tds, sim.xml_escape(t)) + (tds,) * 7)
                        for t in cam.cfg["storages"])
        return "<%s:GetStorageConfigurationsResponse>%s</%s:GetStorageConfigurationsResponse>" % (tds, items, tds)
    if service == "tptz" and op == "GetPresetTours":
        return tours_with_start(cam, base_reply(cam, service, op, body))
    if service == "tptz" and op == "GetConfiguration" and cam.cfg["ptz_config"] is None:
        text = base_reply(cam, service, op, body)
        if "MoveRamp=" not in text:  # the camera's own configuration, before any set
            text = text.replace('token="PTZCfg_0"', 'token="PTZCfg_0" MoveRamp="2"', 1)
        return text
    if op == "GetCapabilities" or (mode and op == "GetServices"):
        return capabilities_or_services(cam, mode, service, op, body)
    if not mode:
        return None
    path = request_path()
    if service in PATHS:
        if path != PATHS[service]:
            cam.log({"kind": "wrong_address", "op": op, "path": "/" + path})
            return not_supported(cam, op)
    return None


def tours_with_start(cam, text):
    """Puts each configured tour's starting condition after its AutoStart (tours in reply order)."""
    tt = cam.p("tt")
    starts = iter([t.get("start") for t in cam.tours])

    def add(m):
        start = next(starts, None)
        if not start:
            return m.group(0) + "<%s:StartingCondition/>" % tt
        attrs = "".join(' %s="%s"' % (k, sim.xml_escape(v)) for k, v in start.items() if k == "RandomPresetOrder")
        kids = "".join("<%s:%s>%s</%s:%s>" % (tt, k, sim.xml_escape(start[k]), tt, k)
                       for k in ("RecurringTime", "RecurringDuration", "Direction") if k in start)
        return m.group(0) + "<%s:StartingCondition%s>%s</%s:StartingCondition>" % (tt, attrs, kids, tt)
    return re.sub(r"</%s:AutoStart>" % re.escape(tt), add, text)


def capabilities_or_services(cam, mode, service, op, body):
    if op == "GetCapabilities":
        text = base_reply(cam, service, op, body)
        tt = cam.p("tt")
        search = "<%s:Search><%s:XAddr>%s</%s:XAddr></%s:Search>" % (tt, tt, cam.x("onvif/search"), tt, tt)
        el = lambda name, p: "<%s:%s><%s:XAddr>%s</%s:XAddr></%s:%s>" % (tt, name, tt, cam.x(p), tt, tt, name)
        if not mode:  # the camera names the recording control and replay services it serves as well
            named = el("Recording", "onvif/recording") + search + el("Replay", "onvif/replay")
        elif mode == "capabilities":
            named = el("Recording", RECORDING) + el("Search", SEARCH) + el("Replay", REPLAY)
        else:
            named = ""
        return text.replace(search, named)
    if op == "GetServices":
        text = base_reply(cam, service, op, body)
        if mode != "services":
            return text
        tds = cam.p("tds")
        el = lambda n, v: "<%s:%s>%s</%s:%s>" % (tds, n, v, tds, n)
        version = el("Version", "<%s:Major>2</%s:Major><%s:Minor>0</%s:Minor>" % ((cam.p("tt"),) * 4))
        extra = "".join(el("Service", el("Namespace", ns) + el("XAddr", cam.x(p)) + version)
                        for ns, p in ((TSE, SEARCH), (TRP, REPLAY), (TRC, RECORDING)))
        end = "</%s:GetServicesResponse>" % tds
        return text.replace(end, extra + end)

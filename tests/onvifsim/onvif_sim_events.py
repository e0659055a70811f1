"""Event subscriptions of the simulated ONVIF camera (onvif_sim.py) that keep
WS-BaseNotification time.

With "timed_events" set (a dict, see DEFAULTS), the camera's event service
answers Subscribe, CreatePullPointSubscription, Renew, Unsubscribe,
PullMessages and SetSynchronizationPoint itself:

- every subscription has its own address and ends at its TerminationTime: a
  Renew "PT0S" ends it at once, a Renew, PullMessages or Unsubscribe of an
  ended or unknown subscription is answered with a SOAP fault
  (wsrf-rw:ResourceUnknownFault), and an ended subscription gets nothing;
  a pull point ends only without further pulls: each PullMessages gives it
  its life again, from the request and from the reply ("pull_extends" false:
  a pull leaves its termination time as it was, only a Renew moves it);
- the camera's clock runs "scale" times faster than the real one (all times
  and durations on the wire are camera time), and it grants at most
  "max_life" camera seconds per Subscribe or Renew ("default_life" when the
  request names none);
- every "period" real seconds one motion event of each channel is raised; a
  channel's Source names it by a standard item (VideoSourceConfigurationToken,
  VideoSourceToken or Source, in turn) with the tokens of the camera's
  profiles; push subscriptions get all of a round in one Notify, every second
  one with chunked transfer coding; pull points queue them, and PullMessages
  waits up to its Timeout (camera time) for the first;
- at round "forget_round" (0: never) the camera forgets every subscription,
  as one does when it restarts; with "forget_after" (camera seconds, 0:
  never) it forgets each one that long after making it, renewed or not, as
  one does after a clock correction past the termination time;
- "notify_style" writes the pushed Notify with the prefixes wsnt:, tt:, tns1:
  ("prefix"), with default namespaces ("default") or numbered prefixes
  ns1:, ns2:, ns3: ("numbered"); "push_from" is the local address pushes are
  sent from (a camera with a second interface);
- with "reference_parameters" every subscription reply hands out one shared
  address and a vendor SubscriptionId as WS-Addressing ReferenceParameters
  (written in one of the styles of reference()): a request for a
  subscription names it by that header (marked
  wsa:IsReferenceParameter="true") and is refused as ResourceUnknown without;
  a request that is no well-formed XML (a prefix it does not declare) is
  refused as malformed.

Log records: "subscription" (created, with kind, life and "t", the camera
time), "renewal" (life, or "ended"), "expired" (a subscription reached its
end unrenewed), "notify" (a push: HTTP status, chunked, messages), "raised"
(a round of events), "forgotten" (with "t" when forget_after forgot one
subscription) and "unknown_subscription" (a request for a subscription that
is not, or no longer, there).
"""
import http.client
import re
import threading
import time
import urllib.parse
from datetime import datetime, timedelta, timezone

TEV = "http://www.onvif.org/ver10/events/wsdl"
WSNT = "http://docs.oasis-open.org/wsn/b-2"
WSA5 = "http://www.w3.org/2005/08/addressing"

DEFAULTS = {"timed_events": None}
SETTINGS = {"scale": 1.0, "max_life": 60, "default_life": 60, "period": 0.25, "channels": 2, "forget_round": 0,
            "forget_after": 0, "notify_style": "prefix", "push_from": None, "reference_parameters": False,
            # Addresses of this many bytes (0: as short as they come): the
            # subscription's path grows by a segment of letters to reach it.
            "address_bytes": 0,
            # A PullMessages gives the pull point its life again.
            "pull_extends": True}
VENDOR_EV = "urn:vendor:ev"
VENDOR_ATTR = "urn:vendor:attr"
SHARED_PATH = "onvif/events/manager"
DIALECT = "http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet"
CAMERA_EPOCH = datetime(2026, 12, 15, 10, 4, 5, tzinfo=timezone.utc)

sim = None
local_request = threading.local()  # the HTTP path of the request being answered


def request_path():
    """The path (without its leading slash) of the request this thread answers."""
    return getattr(local_request, "path", "/").lstrip("/")


def register(module):
    global sim
    sim = module
    for k, v in DEFAULTS.items():
        module.DEFAULTS.setdefault(k, v)
    module.EXTENSION_REPLIES.append(events_reply)
    module.STARTUP.append(startup)
    original = module.Handler.do_POST

    def do_post(handler):
        local_request.path = handler.path
        original(handler)
    module.Handler.do_POST = do_post


class Clock:
    def __init__(self, scale):
        self.scale = float(scale)
        self.start = time.monotonic()

    def now(self):
        """Camera time in seconds since CAMERA_EPOCH."""
        return (time.monotonic() - self.start) * self.scale

    def text(self, t):
        return (CAMERA_EPOCH + timedelta(seconds=t)).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"

    def real(self, camera_seconds):
        return camera_seconds / self.scale


class Subscription:
    def __init__(self, kind, path, consumer, end, created):
        self.kind = kind          # "push" or "pull"
        self.path = path          # the address's path, without the leading slash
        self.consumer = consumer  # push: where notifications go
        self.end = end            # camera time
        self.created = created    # camera time
        self.life = end - created  # camera seconds granted by the last Subscribe or Renew
        self.queue = []           # pull: pending messages
        self.cond = threading.Condition()


class State:
    def __init__(self, cam):
        self.settings = dict(SETTINGS, **cam.cfg["timed_events"])
        self.clock = Clock(self.settings["scale"])
        self.lock = threading.Lock()
        self.subs = {}
        self.serial = 0
        self.round = 0


def state(cam):
    with cam.lock:
        if "_timed" not in cam.__dict__:
            cam._timed = State(cam)
        return cam._timed


def seconds_of(text):
    """Seconds of an xsd:duration "PT<n>S" or "PT<n>M", or None."""
    m = re.fullmatch(r"PT(?:(\d+)M)?(?:(\d+(?:\.\d+)?)S)?", (text or "").strip())
    if not m or (m.group(1) is None and m.group(2) is None):
        return None
    return int(m.group(1) or 0) * 60 + float(m.group(2) or 0)


def life_of(st, text):
    if text is None or not text.strip():
        return min(float(st.settings["default_life"]), float(st.settings["max_life"]))
    seconds = seconds_of(text)
    if seconds is None:
        raise sim.BadRequest("%r is not a relative termination time" % text)
    return min(seconds, float(st.settings["max_life"]))


def fault(cam, reason):
    e = cam.p("env")
    return ('<%s:Fault><%s:Code><%s:Value>%s:Receiver</%s:Value></%s:Code><%s:Reason><%s:Text xml:lang="en">'
            '%s</%s:Text></%s:Reason><%s:Detail><wsrf-rw:ResourceUnknownFault xmlns:wsrf-rw='
            '"http://docs.oasis-open.org/wsrf/rw-2"/></%s:Detail></%s:Fault>'
            % (e, e, e, e, e, e, e, e, sim.xml_escape(reason), e, e, e, e, e))


def referenced_subscription(cam, op):
    """The subscription a request names by its reference parameter header;
    None (logged) when the header is missing or not marked as one."""
    root = sim.REQUEST.root
    header = root.find("{%s}Header" % sim.ns(root.tag))
    id_elem = header.find("{%s}SubscriptionId" % VENDOR_EV) if header is not None else None
    marked = id_elem is not None and id_elem.get("{%s}IsReferenceParameter" % WSA5) in ("true", "1")
    if id_elem is not None and state(cam).settings["reference_parameters"] == "attribute" and \
            id_elem.get("{%s}kind" % VENDOR_ATTR) != "pull & push":
        marked = False  # the vendor attribute came back without its namespace or value
    to = header.findtext("{%s}To" % WSA5) if header is not None else None
    cam.log({"kind": "reference", "op": op, "echoed": id_elem is not None, "marked": marked, "to": to,
             "sub": id_elem.text if id_elem is not None else None})
    return id_elem.text if marked else None


def reference(cam, style, sub):
    """The Address and ReferenceParameters of a subscription reply, and the
    declarations its reply element carries for them, by style: "element"
    (true) declares the vendor prefix on the parameter itself, "response" on
    the reply element only (an ancestor, as most cameras write it), "default"
    names the vendor namespace as the ReferenceParameters' default namespace,
    and "attribute" adds a vendor attribute whose prefix only the reply
    element declares."""
    address = "<wsa5:Address>%s</wsa5:Address>" % cam.x(SHARED_PATH)
    if style == "response":
        return (address + '<wsa5:ReferenceParameters><v:SubscriptionId>%s</v:SubscriptionId>'
                '</wsa5:ReferenceParameters>' % sub, ' xmlns:v="%s"' % VENDOR_EV)
    if style == "default":
        return (address + '<wsa5:ReferenceParameters xmlns="%s"><SubscriptionId>%s</SubscriptionId>'
                '</wsa5:ReferenceParameters>' % (VENDOR_EV, sub), "")
    if style == "attribute":
        return (address + '<wsa5:ReferenceParameters><v:SubscriptionId a:kind="pull &amp; push">%s'
                '</v:SubscriptionId></wsa5:ReferenceParameters>' % sub,
                ' xmlns:v="%s" xmlns:a="%s"' % (VENDOR_EV, VENDOR_ATTR))
    return (address + '<wsa5:ReferenceParameters><v:SubscriptionId xmlns:v="%s">%s</v:SubscriptionId>'
            '</wsa5:ReferenceParameters>' % (VENDOR_EV, sub), "")


def forget_due(cam, st):
    """Forgets (logged) the subscriptions whose forget_after time has come; under st.lock."""
    after = float(st.settings["forget_after"])
    if after <= 0:
        return
    now = st.clock.now()
    for sub in [s for s in st.subs.values() if now >= s.created + after]:
        del st.subs[sub.path]
        cam.log({"kind": "forgotten", "sub": sub.path, "t": now})


def live(cam, st, path):
    """The subscription at path while it lasts; an ended one is dropped here."""
    with st.lock:
        forget_due(cam, st)
        sub = st.subs.get(path)
        if sub is None:
            return None
        if st.clock.now() >= sub.end:
            del st.subs[path]
            return None
        return sub


def times(st, end):
    now = st.clock.now()
    return now, ("<wsnt:CurrentTime>%s</wsnt:CurrentTime><wsnt:TerminationTime>%s</wsnt:TerminationTime>"
                 % (st.clock.text(now), st.clock.text(end)))


def events_reply(cam, service, op, body):
    if not cam.cfg["timed_events"] or service not in ("tev", "wsnt"):
        return None
    if op == "GetServiceCapabilities":
        return None
    st = state(cam)
    values = sim.flatten(body)
    path = request_path()
    if op in ("Subscribe", "CreatePullPointSubscription"):
        life = life_of(st, values.get("InitialTerminationTime", [None])[0])
        kind = "push" if op == "Subscribe" else "pull"
        consumer = values.get("ConsumerReference/Address", [""])[0]
        with st.lock:
            st.serial += 1
            new_path = "onvif/events/%s/%d" % (kind, st.serial)
            extra = st.settings["address_bytes"] - len(cam.x(new_path))
            if extra > 1:
                new_path += "/" + "k" * (extra - 1)
            now = st.clock.now()
            end = now + life
            st.subs[new_path] = Subscription(kind, new_path, consumer, end, now)
        cam.log({"kind": "subscription", "sub": new_path, "mode": kind, "life": life, "t": now})
        _, when = times(st, end)
        style = st.settings["reference_parameters"]
        if style:
            ref, outer = reference(cam, style, new_path)
            if op == "Subscribe":
                return ('<wsnt:SubscribeResponse xmlns:wsnt="%s" xmlns:wsa5="%s"%s><wsnt:SubscriptionReference>%s'
                        '</wsnt:SubscriptionReference>%s</wsnt:SubscribeResponse>' % (WSNT, WSA5, outer, ref, when))
            return ('<tev:CreatePullPointSubscriptionResponse xmlns:tev="%s" xmlns:wsa5="%s" xmlns:wsnt="%s"%s>'
                    '<tev:SubscriptionReference>%s</tev:SubscriptionReference>%s'
                    '</tev:CreatePullPointSubscriptionResponse>' % (TEV, WSA5, WSNT, outer, ref, when))
        if op == "Subscribe":
            return ('<wsnt:SubscribeResponse xmlns:wsnt="%s" xmlns:wsa5="%s"><wsnt:SubscriptionReference>'
                    '<wsa5:Address>%s</wsa5:Address></wsnt:SubscriptionReference>%s</wsnt:SubscribeResponse>'
                    % (WSNT, WSA5, cam.x(new_path), when))
        return ('<tev:CreatePullPointSubscriptionResponse xmlns:tev="%s" xmlns:wsa5="%s" xmlns:wsnt="%s">'
                '<tev:SubscriptionReference><wsa5:Address>%s</wsa5:Address></tev:SubscriptionReference>%s'
                '</tev:CreatePullPointSubscriptionResponse>' % (TEV, WSA5, WSNT, cam.x(new_path), when))
    if st.settings["reference_parameters"]:
        path = referenced_subscription(cam, op)
    sub = live(cam, st, path)
    if sub is None:
        cam.log({"kind": "unknown_subscription", "op": op, "sub": path})
        return fault(cam, "no subscription at /%s" % path)
    if op == "Renew":
        life = life_of(st, values.get("TerminationTime", [""])[0])
        with st.lock:
            sub.end = st.clock.now() + life
            sub.life = life
            if life <= 0:
                st.subs.pop(path, None)
        cam.log({"kind": "renewal", "sub": path, "life": life})
        return ('<wsnt:RenewResponse xmlns:wsnt="%s"><wsnt:TerminationTime>%s</wsnt:TerminationTime>'
                '<wsnt:CurrentTime>%s</wsnt:CurrentTime></wsnt:RenewResponse>'
                % (WSNT, st.clock.text(sub.end), st.clock.text(st.clock.now())))
    if op == "Unsubscribe":
        with st.lock:
            st.subs.pop(path, None)
        cam.log({"kind": "unsubscribed", "sub": path})
        return '<wsnt:UnsubscribeResponse xmlns:wsnt="%s"/>' % WSNT
    if op == "SetSynchronizationPoint":
        return '<tev:SetSynchronizationPointResponse xmlns:tev="%s"/>' % TEV
    if op == "PullMessages" and sub.kind == "pull":
        timeout = seconds_of(values.get("Timeout", [""])[0]) or 0
        limit = int(values.get("MessageLimit", ["1"])[0])
        deadline = time.monotonic() + st.clock.real(timeout)
        extends = st.settings["pull_extends"]
        if extends:
            with st.lock:
                sub.end = st.clock.now() + sub.life
        with sub.cond:
            while not sub.queue and time.monotonic() < deadline:
                sub.cond.wait(max(0.0, deadline - time.monotonic()))
            taken, sub.queue = sub.queue[:limit], sub.queue[limit:]
        now = st.clock.now()
        if extends:
            with st.lock:
                sub.end = now + sub.life
        return ('<tev:PullMessagesResponse xmlns:tev="%s" xmlns:wsnt="%s" xmlns:tt="%s" '
                'xmlns:tns1="http://www.onvif.org/ver10/topics"><tev:CurrentTime>%s</tev:CurrentTime>'
                '<tev:TerminationTime>%s</tev:TerminationTime>%s</tev:PullMessagesResponse>'
                % (TEV, WSNT, sim.TT, st.clock.text(now), st.clock.text(sub.end), "".join(taken)))
    return fault(cam, "%s is not an operation of this subscription" % op)


# ---- raising events ----------------------------------------------------------------

def item(name, value):
    return '<tt:SimpleItem Name="%s" Value="%s"/>' % (name, sim.xml_escape(value))


def channel_tokens(cam, channel):
    """(video source configuration token, video source token) of a channel:
    the channel-th video source the camera lists, with the configuration of
    the first profile on it; without such a source, the channel-th profile's."""
    profiles = cam.cfg["profiles"]
    sources = cam.video_sources()
    if channel < len(sources):
        for i, pr in enumerate(profiles):
            if pr.get("source", "VideoSource_%d" % i) == sources[channel]:
                return "VSC_%d" % i, sources[channel]
    pr = profiles[channel] if channel < len(profiles) else {}
    return "VSC_%d" % channel, pr.get("source", "VideoSource_%d" % channel)


def message(cam, st, channel, turn):
    """One motion event of a channel; turn picks the standard items that name its source."""
    vsc, source = channel_tokens(cam, channel)
    when = st.clock.text(st.clock.now())
    style = (turn + channel) % 3
    if style == 0:
        topic = "tns1:RuleEngine/CellMotionDetector/Motion"
        src = item("VideoSourceConfigurationToken", vsc) + item("VideoAnalyticsConfigurationToken", "VAC_9") + item(
            "Rule", "MyMotionDetectorRule")
        data = item("IsMotion", "true")
    elif style == 1:
        topic = "tns1:VideoSource/MotionAlarm"
        src = item("VideoSourceToken", source)
        data = item("State", "true")
    else:
        topic = "tns1:VideoSource/MotionAlarm"
        src = item("Source", source)
        data = item("State", "true")
    return ('<wsnt:NotificationMessage><wsnt:Topic Dialect="%s">%s</wsnt:Topic><wsnt:Message>'
            '<tt:Message UtcTime="%s" PropertyOperation="Changed"><tt:Source>%s</tt:Source><tt:Data>%s</tt:Data>'
            '</tt:Message></wsnt:Message></wsnt:NotificationMessage>' % (DIALECT, topic, when, src, data))


NOTIFY = ('<?xml version="1.0" encoding="UTF-8"?><env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" '
          'xmlns:wsnt="%s" xmlns:tt="%s" xmlns:tns1="http://www.onvif.org/ver10/topics"><env:Body><wsnt:Notify>%s'
          '</wsnt:Notify></env:Body></env:Envelope>')


def styled(text, style):
    """A Notify written with default namespaces or numbered prefixes."""
    if style == "default":
        text = text.replace('<env:Envelope xmlns:env=', '<Envelope xmlns=').replace("env:", "")
        text = text.replace(' xmlns:wsnt="%s"' % WSNT, "").replace(' xmlns:tt="%s"' % sim.TT, "")
        text = text.replace("<wsnt:Notify>", '<Notify xmlns="%s">' % WSNT)
        text = text.replace("<tt:Message ", '<Message xmlns="%s" ' % sim.TT)
        return text.replace("<wsnt:", "<").replace("</wsnt:", "</").replace("<tt:", "<").replace("</tt:", "</")
    if style == "numbered":
        text = text.replace("xmlns:wsnt=", "xmlns:ns1=").replace("xmlns:tns1=", "xmlns:ns2=").replace(
            "xmlns:tt=", "xmlns:ns3=")
        return text.replace("wsnt:", "ns1:").replace("tns1:", "ns2:").replace("tt:", "ns3:")
    return text


def push(cam, sub, messages, chunked):
    st = state(cam)
    source = st.settings["push_from"]
    record = {"kind": "notify", "sub": sub.path, "to": sub.consumer, "chunked": chunked, "messages": len(messages),
              "from": source or "127.0.0.1"}
    try:
        u = urllib.parse.urlsplit(sub.consumer)
        conn = http.client.HTTPConnection(u.hostname, u.port or 80, timeout=30,
                                          source_address=(source, 0) if source else None)
        data = styled(NOTIFY % (WSNT, sim.TT, "".join(messages)), st.settings["notify_style"]).encode()
        headers = {"Content-Type": "application/soap+xml; charset=utf-8"}
        if chunked:
            # Two chunks, the first ending inside a message.
            half = len(data) // 2
            conn.putrequest("POST", u.path or "/")
            for k, v in headers.items():
                conn.putheader(k, v)
            conn.putheader("Transfer-Encoding", "chunked")
            conn.endheaders()
            for part in (data[:half], data[half:]):
                conn.send(b"%x\r\n%s\r\n" % (len(part), part))
            conn.send(b"0\r\n\r\n")
        else:
            conn.request("POST", u.path or "/", data, headers)
        resp = conn.getresponse()
        record["status"] = resp.status
        resp.read()
        conn.close()
    except Exception as e:  # logged for the test to see
        record["failure"] = repr(e)
    cam.log(record)


def raise_round(cam, st):
    with st.lock:
        st.round += 1
        turn = st.round
        now = st.clock.now()
        forgotten = turn == int(st.settings["forget_round"])
        if forgotten:
            st.subs.clear()
        forget_due(cam, st)
        ended = [s for s in st.subs.values() if now >= s.end]
        for s in ended:
            del st.subs[s.path]
        subs = list(st.subs.values())
    if forgotten:
        cam.log({"kind": "forgotten", "round": turn})
    for s in ended:
        cam.log({"kind": "expired", "sub": s.path})
    messages = [message(cam, st, c, turn) for c in range(int(st.settings["channels"]))]
    cam.log({"kind": "raised", "round": turn, "subscriptions": len(subs)})
    for s in subs:
        if s.kind == "pull":
            with s.cond:
                s.queue.extend(messages)
                s.cond.notify_all()
        else:
            push(cam, s, messages, turn % 2 == 0)


def startup(camera, server):
    if not camera.cfg["timed_events"]:
        return
    st = state(camera)

    def run():
        while True:
            time.sleep(st.settings["period"])
            raise_round(camera, st)
    threading.Thread(target=run, daemon=True).start()

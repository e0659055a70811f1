"""Search sessions of the simulated ONVIF camera (onvif_sim.py) that keep
their KeepAliveTime.

With "search_sessions" set (a dict, see SETTINGS), the recording and event
searches of onvif_sim_recording.py (and onvif_sim_recording_events.py) live
as sessions:

- every FindRecordings and FindEvents starts a session of its own token
  (RecordingSearch_<n>, EventSearch_<n>) that lives KeepAliveTime;
- "restart" true: each GetRecordingSearchResults or GetEventSearchResults of
  the session gives it its KeepAliveTime again, from the request and from
  the reply, as the search service describes it; false: the session ends
  KeepAliveTime after its Find, whatever results calls came in between, as
  some cameras do;
- a results call of an ended or unknown session is answered with the fault
  the standard gives for a token that is not valid (env:Sender,
  ter:InvalidArgVal, ter:InvalidToken, HTTP 400);
- "answer_after" (camera seconds): each results call waits that long before
  it answers (at most its WaitTime, and not past the end of its session), as
  a camera whose search finds its results slowly;
- the camera's clock runs "scale" times faster than the real one (all
  durations on the wire are camera time), as the clock of onvif_sim_events.py.

Log records: "search_results" (a results call answered: op, token, "age",
the camera seconds since its Find) and "search_ended" (a results call of an
ended or unknown session: op, token, "age" when it was known).
"""
import threading
import time

import onvif_sim_events

TSE = "http://www.onvif.org/ver10/search/wsdl"

DEFAULTS = {"search_sessions": None}
SETTINGS = {"scale": 1.0, "restart": True, "answer_after": 0}
FINDS = {"FindRecordings": "RecordingSearch", "FindEvents": "EventSearch"}
RESULTS = {"GetRecordingSearchResults": "FindRecordings", "GetEventSearchResults": "FindEvents"}

sim = None


def register(module):
    global sim
    sim = module
    for k, v in DEFAULTS.items():
        module.DEFAULTS.setdefault(k, v)
    module.EXTENSION_REPLIES.append(sessions_reply)


class Session:
    def __init__(self, token, keep, now):
        self.token = token
        self.keep = keep    # camera seconds of KeepAliveTime
        self.found = now    # camera time of the Find
        self.end = now + keep


class State:
    def __init__(self, cam):
        self.settings = dict(SETTINGS, **cam.cfg["search_sessions"])
        self.clock = onvif_sim_events.Clock(self.settings["scale"])
        self.lock = threading.Lock()
        self.sessions = {}
        self.serial = 0


def state(cam):
    with cam.lock:
        if "_search_sessions" not in cam.__dict__:
            cam._search_sessions = State(cam)
        return cam._search_sessions


def invalid_token(cam, token):
    e, t = cam.p("env"), cam.p("ter")
    return ('<%s:Fault><%s:Code><%s:Value>%s:Sender</%s:Value><%s:Subcode><%s:Value>%s:InvalidArgVal</%s:Value>'
            '<%s:Subcode><%s:Value>%s:InvalidToken</%s:Value></%s:Subcode></%s:Subcode></%s:Code><%s:Reason>'
            '<%s:Text xml:lang="en">no search session %s</%s:Text></%s:Reason></%s:Fault>'
            % (e, e, e, e, e, e, e, t, e, e, e, t, e, e, e, e, e, e, sim.xml_escape(token), e, e, e))


def earlier_reply(cam, op, body):
    return sim.EXTRA_REPLIES[("tse", op)](cam, op, body)


def sessions_reply(cam, service, op, body):
    if not cam.cfg["search_sessions"] or service != "tse" or (op not in FINDS and op not in RESULTS):
        return None
    st = state(cam)
    values = sim.flatten(body)
    if op in FINDS:
        text = earlier_reply(cam, op, body)  # checks the request's values
        keep = onvif_sim_events.seconds_of(values.get("KeepAliveTime", [""])[0]) or 0
        with st.lock:
            st.serial += 1
            token = "%s_%d" % (FINDS[op], st.serial)
            st.sessions[token] = Session(token, keep, st.clock.now())
        return text.replace("<tse:SearchToken>%s_1</tse:SearchToken>" % FINDS[op],
                            "<tse:SearchToken>%s</tse:SearchToken>" % token)
    token = values.get("SearchToken", [""])[0]
    restart = st.settings["restart"]
    with st.lock:
        session = st.sessions.get(token)
        now = st.clock.now()
        if session is not None and now >= session.end:
            del st.sessions[token]
        elif session is not None and restart:
            session.end = now + session.keep
    if session is None or now >= session.end or not token.startswith(FINDS[RESULTS[op]]):
        record = {"kind": "search_ended", "op": op, "token": token}
        if session is not None:
            record["age"] = now - session.found
        cam.log(record)
        raise sim.SoapFault(400, invalid_token(cam, token))
    wait = min(float(st.settings["answer_after"]), onvif_sim_events.seconds_of(values.get("WaitTime", [""])[0]) or 0)
    until = time.monotonic() + st.clock.real(min(wait, session.end - now))
    while time.monotonic() < until:
        time.sleep(max(0.0, until - time.monotonic()))
    now = st.clock.now()
    with st.lock:
        if now >= session.end:
            st.sessions.pop(token, None)
        elif restart:
            session.end = now + session.keep
    if now >= session.end:
        cam.log({"kind": "search_ended", "op": op, "token": token, "age": now - session.found})
        raise sim.SoapFault(400, invalid_token(cam, token))
    cam.log({"kind": "search_results", "op": op, "token": token, "age": now - session.found})
    return earlier_reply(cam, op, body)

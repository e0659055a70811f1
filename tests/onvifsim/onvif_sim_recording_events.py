"""Recording state events of the simulated ONVIF camera (onvif_sim.py).

With "recording_events": [[UTC time text, IsRecording value], ...] the event
search answers one Completed reply holding those events, each a
RecordingHistory/Recording/State message with a SimpleItem IsRecording; an
empty value leaves the item out. Without it (None) the event search of
onvif_sim_recording.py answers as before. Loaded after that module.
"""

TSE = "http://www.onvif.org/ver10/search/wsdl"

DEFAULTS = {"recording_events": None}

sim = None
earlier = None  # the event search reply this module stands in front of


def register(module):
    global sim, earlier
    sim = module
    for k, v in DEFAULTS.items():
        module.DEFAULTS.setdefault(k, v)
    earlier = module.EXTRA_REPLIES.get(("tse", "GetEventSearchResults"))
    module.EXTRA_REPLIES[("tse", "GetEventSearchResults")] = events_reply


def tt(name, value):
    return "<tt:%s>%s</tt:%s>" % (name, value, name)


def event(when, value):
    item = '<tt:SimpleItem Name="IsRecording" Value="%s"/>' % sim.xml_escape(value) if value else ""
    return ('<tt:Event xmlns:wsnt="%s"><wsnt:Topic Dialect="http://www.onvif.org/ver10/tev/topicExpression/'
            'ConcreteSet">tns1:RecordingHistory/Recording/State</wsnt:Topic><wsnt:Message><tt:Message '
            'UtcTime="%s"><tt:Source><tt:SimpleItem Name="RecordingToken" Value="Rec_1"/></tt:Source>'
            '<tt:Data>%s</tt:Data></tt:Message></wsnt:Message></tt:Event>' % (sim.WSNT, when, item))


def events_reply(cam, op, body):
    items = cam.cfg["recording_events"]
    if items is None:
        return earlier(cam, op, body)
    results = "".join(tt("Result", tt("RecordingToken", "Rec_1") + tt("TrackToken", "VIDEO001") + tt("Time", when)
                         + event(when, value) + tt("StartStateEvent", "false")) for when, value in items)
    return ('<tse:GetEventSearchResultsResponse xmlns:tse="%s" xmlns:tt="%s"><tse:ResultList>%s%s</tse:ResultList>'
            '</tse:GetEventSearchResultsResponse>' % (TSE, sim.TT, tt("SearchState", "Completed"), results))

"""OSD items (Media), privacy masks (Media2), analytics rules and modules and
relay outputs (device service) of the simulated camera (onvif_sim.py).

Items, masks, rules, modules and relay outputs are kept as elements: a set
replaces the stored element, so a later get shows what the client sent. Every
default carries vendor elements or attributes (namespace urn:vendor:enc) that
a client must send back unchanged.
"""
import sys
import xml.etree.ElementTree as ET

TAN = "http://www.onvif.org/ver20/analytics/wsdl"
TRT = "http://www.onvif.org/ver10/media/wsdl"
TR2 = "http://www.onvif.org/ver20/media/wsdl"
TDS = "http://www.onvif.org/ver10/device/wsdl"
TT = "http://www.onvif.org/ver10/schema"
VENDOR = "urn:vendor:enc"
NSDECL = 'xmlns:tt="%s" xmlns:v="%s" xmlns:trt="%s" xmlns:tr2="%s" xmlns:tan="%s" xmlns:tds="%s"' % (
    TT, VENDOR, TRT, TR2, TAN, TDS)

OSD_DATE = ('token="OSD_1"|<tt:VideoSourceConfigurationToken>VSC_0</tt:VideoSourceConfigurationToken>'
            '<tt:Type>Text</tt:Type><tt:Position><tt:Type>UpperLeft</tt:Type></tt:Position>'
            '<tt:TextString IsPersistentText="true"><tt:Type>DateAndTime</tt:Type>'
            '<tt:DateFormat>MM/dd/yyyy</tt:DateFormat><tt:TimeFormat>HH:mm:ss</tt:TimeFormat>'
            '<tt:FontSize>32</tt:FontSize><tt:FontColor Transparent="2"><tt:Color X="0.5" Y="0.25" Z="1" '
            'Colorspace="http://www.onvif.org/ver10/colorspace/YCbCr"/></tt:FontColor>'
            '<tt:BackgroundColor><tt:Color X="0" Y="0" Z="0"/></tt:BackgroundColor>'
            '<tt:Extension><v:Outline>1</v:Outline></tt:Extension></tt:TextString>'
            '<tt:Extension><v:Blink>0</v:Blink></tt:Extension><v:Layer>2</v:Layer>')
OSD_TEXT = ('token="OSD_2" v:zone="a"|<tt:VideoSourceConfigurationToken>VSC_0</tt:VideoSourceConfigurationToken>'
            '<tt:Type>Text</tt:Type><tt:Position><tt:Type>Custom</tt:Type><tt:Pos x="-0.5" y="0.75"/></tt:Position>'
            '<tt:TextString><tt:Type>Plain</tt:Type><tt:PlainText>Gate 1</tt:PlainText></tt:TextString>'
            '<v:Layer>3</v:Layer>')
MASK = ('token="%(tok)s"|<tr2:ConfigurationToken>VSC_0</tr2:ConfigurationToken><tr2:Polygon>%(points)s</tr2:Polygon>'
        '<tr2:Type>Color</tr2:Type><tr2:Color X="16" Y="128" Z="128"/><tr2:Enabled>true</tr2:Enabled>'
        '<v:Feather>4</v:Feather>')
MOTION_RULE = ('Name="MyMotionDetectorRule" Type="tt:CellMotionDetector"|<tt:Parameters>'
               '<tt:SimpleItem Name="MinCount" Value="5"/><tt:SimpleItem Name="AlarmOnDelay" Value="1000"/>'
               '<tt:SimpleItem Name="AlarmOffDelay" Value="2000"/>'
               '<tt:SimpleItem Name="ActiveCells" Value="z/8="/><tt:SimpleItem Name="v:Zone" Value="north"/>'
               '<tt:ElementItem Name="v:Schedule"><v:Days>127</v:Days></tt:ElementItem>'
               '<tt:Extension><v:Note>x</v:Note></tt:Extension></tt:Parameters>')
TAMPER_RULE = ('Name="MyTamperDetectorRule" Type="tt:TamperDetector"|<tt:Parameters>'
               '<tt:SimpleItem Name="v:Level" Value="3"/>'
               '<tt:ElementItem Name="Field"><tt:PolygonConfiguration><tt:Polygon>'
               '<tt:Point x="-1" y="-1"/><tt:Point x="1" y="-1"/><tt:Point x="1" y="1"/><tt:Point x="-1" y="1"/>'
               '</tt:Polygon><v:Hint>edge</v:Hint></tt:PolygonConfiguration></tt:ElementItem>'
               '<tt:ElementItem Name="v:Region"><v:Box>1</v:Box></tt:ElementItem></tt:Parameters>')
MOTION_MODULE = ('Name="MyCellMotionModule" Type="tt:CellMotionEngine"|<tt:Parameters>'
                 '<tt:SimpleItem Name="Sensitivity" Value="60"/><tt:SimpleItem Name="v:Mode" Value="day"/>'
                 '<tt:ElementItem Name="Layout"><tt:CellLayout Columns="22" Rows="18"><tt:Transformation>'
                 '<tt:Translate x="-1" y="-1"/><tt:Scale x="0.090909" y="0.111111"/></tt:Transformation>'
                 '</tt:CellLayout></tt:ElementItem></tt:Parameters>')
TAMPER_MODULE = ('Name="MyTamperModule" Type="tt:TamperEngine"|<tt:Parameters>'
                 '<tt:SimpleItem Name="Sensitivity" Value="40"/>'
                 '<tt:ElementItem Name="Field"><tt:PolygonConfiguration><tt:Polygon>'
                 '<tt:Point x="-0.5" y="-0.5"/><tt:Point x="0.5" y="-0.5"/><tt:Point x="0.5" y="0.5"/>'
                 '<tt:Point x="-0.5" y="0.5"/></tt:Polygon></tt:PolygonConfiguration></tt:ElementItem>'
                 '<tt:ElementItem Name="Transformation"><tt:Transformation><tt:Translate x="-0.25" y="0.5"/>'
                 '<tt:Scale x="2" y="3"/></tt:Transformation></tt:ElementItem></tt:Parameters>')

DEFAULTS = {
    # OSD items: XML texts ('attributes|children'); osd_extra appends plain items OSD_X<n>.
    "osds": [OSD_DATE, OSD_TEXT],
    "osd_extra": 0,
    # GetOSDOptions: position option count, TextOption with a Type list or not,
    # a colour-space range for the font and the background colour; "background"
    # false: the OSD has no background colour (no BackgroundColor option), and
    # in strict mode a SetOSD or CreateOSD that names one is refused.
    "osd_options": {"positions": 4, "text_types": True, "font_range": True, "background_range": True,
                    "background": True},
    # Masks: count, points per polygon (tokens Mask_1 ...).
    "masks": 2, "mask_points": 4,
    "mask_tokens": None,  # explicit tokens of the masks (overrides masks)
    "mask_items": None,   # the masks as XML texts ('attributes|children', overrides masks and mask_tokens)
    "mask_options": {"types": ["Color", "Pixelated"], "colors": 2},
    # Analytics: rules and modules as XML texts; rule_repeat repeats the rule list.
    "rules": [MOTION_RULE, TAMPER_RULE],
    "rule_repeat": 1,
    "modules": [MOTION_MODULE, TAMPER_MODULE],
    # Relay outputs: [token, Mode, DelayTime, IdleState].
    "relays": [["Relay_A", "Monostable", "PT1.5S", "open"], ["Relay_B", "Bistable", "PT3S", "closed"]],
    # > 0: the token of a created item or mask is padded with "x" to this
    # many characters (64 is the most a ReferenceToken holds).
    "made_token_width": 0,
}

# A ReferenceToken holds at most 64 characters (ONVIF common.xsd).
TOKEN_CHARS = 64

REQUESTS = {
    (TRT, "GetOSDOptions"): ["ConfigurationToken"],
    (TRT, "GetOSD"): ["OSDToken"],
    (TRT, "GetOSDs"): ["ConfigurationToken?"],
    (TRT, "SetOSD"): ["OSD"],
    (TRT, "CreateOSD"): ["OSD"],
    (TRT, "DeleteOSD"): ["OSDToken"],
    (TR2, "GetMaskOptions"): ["ConfigurationToken"],
    (TR2, "GetMasks"): ["Token?", "ConfigurationToken?"],
    (TR2, "SetMask"): ["Mask"],
    (TR2, "CreateMask"): ["Mask"],
    (TR2, "DeleteMask"): ["Token"],
    (TAN, "GetSupportedRules"): ["ConfigurationToken"],
    (TAN, "GetRules"): ["ConfigurationToken"],
    (TAN, "ModifyRules"): ["ConfigurationToken", "Rule+"],
    (TAN, "GetAnalyticsModules"): ["ConfigurationToken"],
    (TAN, "ModifyAnalyticsModules"): ["ConfigurationToken", "AnalyticsModule+"],
    (TDS, "GetRelayOutputs"): [],
    (TDS, "SetRelayOutputSettings"): ["RelayOutputToken", "Properties"],
    (TDS, "SetRelayOutputState"): ["RelayOutputToken", "LogicalState"],
}
TYPES = {"Properties": ["Mode", "DelayTime", "IdleState"]}
ENUMS = {
    "Properties/Mode": {"Monostable", "Bistable"},
    "Properties/IdleState": {"open", "closed"},
    "LogicalState": {"active", "inactive"},
}
CONFIGS = {"OSD", "Mask", "Rule", "AnalyticsModule"}

# Element order of what the client sends (a foreign element may follow).
OSD_ORDER = ["VideoSourceConfigurationToken", "Type", "Position", "TextString", "Image", "Extension"]
MASK_ORDER = ["ConfigurationToken", "Polygon", "Type", "Color", "Enabled"]


class BadRequest(Exception):
    pass


def element(tag, text, extra=None):
    attrs, inner = text.split("|", 1)
    return ET.fromstring('<%s %s %s>%s</%s>' % (tag, NSDECL, attrs, inner, tag))


def xml(elem, tag):
    elem.tag = tag
    return ET.tostring(elem, encoding="unicode")


def check_order(elem, order, ns, what):
    last = -1
    for kid in elem:
        name = kid.tag.split("}", 1)[1] if "}" in kid.tag else kid.tag
        kid_ns = kid.tag[1:].split("}", 1)[0] if kid.tag.startswith("{") else ""
        if kid_ns != ns:
            continue
        if name not in order or order.index(name) <= last:
            raise BadRequest("%s: misplaced or unknown %s" % (what, name))
        last = order.index(name)


class State:
    def __init__(self, cfg):
        self.osds = [element("tt:OSD", t) for t in cfg["osds"]]
        for i in range(cfg["osd_extra"]):
            self.osds.append(element("tt:OSD", OSD_TEXT.replace("OSD_2", "OSD_X%d" % i)))
        tokens = cfg["mask_tokens"] or ["Mask_%d" % (i + 1) for i in range(cfg["masks"])]
        self.masks = [element("tr2:Mask", t) for t in cfg["mask_items"] or []]
        for i, tok in enumerate([] if cfg["mask_items"] else tokens):
            pts = "".join('<tt:Point x="%g" y="%g"/>' % (0.1 * (k + 1) + i, -0.1 * (k + 1))
                          for k in range(cfg["mask_points"]))
            self.masks.append(element("tr2:Mask", MASK % {"tok": tok, "points": pts}))
        self.rules = [element("tan:Rule", t) for t in cfg["rules"] * cfg["rule_repeat"]]
        self.modules = [element("tan:AnalyticsModule", t) for t in cfg["modules"]]
        self.relays = [list(r) for r in cfg["relays"]]
        self.next_token = 10
        self.made_token_width = cfg["made_token_width"]


def state(cam):
    if not hasattr(cam, "osd_analytics"):
        cam.osd_analytics = State(cam.cfg)
    return cam.osd_analytics


def wrap(ns_prefix, op, inner):
    return '<%s:%sResponse %s>%s</%s:%sResponse>' % (ns_prefix, op, NSDECL, inner, ns_prefix, op)


def osd_options(cfg):
    o = cfg["osd_options"]
    rng = lambda n, a, b: "<tt:%s><tt:Min>%s</tt:Min><tt:Max>%s</tt:Max></tt:%s>" % (n, a, b, n)
    cs = lambda a: ("<tt:Color><tt:ColorspaceRange>%s%s%s<tt:Colorspace>http://www.onvif.org/ver10/colorspace/YCbCr"
                    "</tt:Colorspace></tt:ColorspaceRange></tt:Color>" % (rng("X", a, a + 1), rng("Y", a + 2, a + 3),
                                                                           rng("Z", a + 4, a + 5)))
    positions = ["UpperLeft", "UpperRight", "LowerLeft", "LowerRight", "Custom"]
    body = '<tt:MaximumNumberOfOSDs Total="6" PlainText="3"/><tt:Type>Text</tt:Type>'
    body += "".join("<tt:PositionOption>%s</tt:PositionOption>" % (positions[i] if i < 5 else "Pos%d" % i)
                    for i in range(o["positions"]))
    text = "".join("<tt:Type>%s</tt:Type>" % t for t in ("Plain", "Date", "Time", "DateAndTime")) \
        if o["text_types"] else ""
    text += rng("FontSizeRange", 16, 64)
    text += "".join("<tt:DateFormat>%s</tt:DateFormat>" % f for f in ("MM/dd/yyyy", "yyyy-MM-dd"))
    text += "<tt:TimeFormat>HH:mm:ss</tt:TimeFormat>"
    text += "<tt:FontColor>%s%s</tt:FontColor>" % (cs(10) if o["font_range"] else
                                                    '<tt:Color><tt:ColorList X="1" Y="2" Z="3"/></tt:Color>',
                                                    rng("Transparent", 0, 100))
    if o.get("background", True):
        text += "<tt:BackgroundColor>%s%s</tt:BackgroundColor>" % (cs(20) if o["background_range"] else "",
                                                                  rng("Transparent", 1, 99))
    body += "<tt:TextOption>%s</tt:TextOption><tt:Extension><v:Logo>1</v:Logo></tt:Extension>" % text
    return "<trt:OSDOptions>%s</trt:OSDOptions>" % body


def mask_options(cfg):
    o = cfg["mask_options"]
    body = "<tr2:MaxMasks>4</tr2:MaxMasks><tr2:MaxPoints>8</tr2:MaxPoints>"
    body += "".join("<tr2:Types>%s</tr2:Types>" % t for t in o["types"])
    colors = "".join('<tt:ColorList X="%d" Y="%d" Z="%d"/>' % (i, i + 1, i + 2) for i in range(o["colors"]))
    body += "<tr2:Color>%s</tr2:Color>" % (colors or "<tt:ColorspaceRange><tt:X><tt:Min>0</tt:Min><tt:Max>255"
                                                     "</tt:Max></tt:X><tt:Y><tt:Min>1</tt:Min><tt:Max>254</tt:Max>"
                                                     "</tt:Y><tt:Z><tt:Min>2</tt:Min><tt:Max>253</tt:Max></tt:Z>"
                                                     "<tt:Colorspace>urn:c</tt:Colorspace></tt:ColorspaceRange>")
    return '<tr2:Options RectangleOnly="true" SingleColorOnly="false">%s</tr2:Options>' % body


def first(body, local):
    for e in body.iter():
        if e.tag.endswith("}" + local):
            return (e.text or "").strip()
    return ""


def check_background(cam, item, op):
    """A strict camera whose OSD has no background colour refuses an item that names one."""
    if cam.cfg["osd_options"].get("background", True) or item is None:
        return
    strict = sys.modules.get("onvif_sim_strict")
    if strict is None or not strict.enabled(cam):
        return
    if item.find("{%s}TextString/{%s}BackgroundColor" % (TT, TT)) is not None:
        raise BadRequest("%s: a BackgroundColor, which this camera's OSD does not have" % op)


def store_item(st, kind, item, order, ns, op, prefix, token_xml, service):
    """SetX replaces the stored item of the same token; CreateX appends it under a new token."""
    check_order(item, order, ns, "%s/%s" % (op, prefix))
    if len(item.get("token") or "") > TOKEN_CHARS:
        raise BadRequest("%s: token of %d characters, more than a ReferenceToken holds"
                         % (op, len(item.get("token"))))
    items = getattr(st, kind)
    if op.startswith("Create"):
        st.next_token += 1
        tok = ("%s_%d" % (prefix, st.next_token)).ljust(st.made_token_width, "x")
        item.set("token", tok)
        items.append(item)
        return wrap(service, op, token_xml % tok)
    setattr(st, kind, [item if i.get("token") == item.get("token") else i for i in items])
    return wrap(service, op, "")


def reply(cam, service, op, body):
    key = (service, op)
    st = state(cam)
    cfg = cam.cfg
    if key == ("trt", "GetOSDOptions"):
        return wrap("trt", op, osd_options(cfg))
    if key == ("trt", "GetOSDs"):
        return wrap("trt", op, "".join(xml(o, "{%s}OSDs" % TRT) for o in st.osds))
    if key == ("trt", "GetOSD"):
        tok = first(body, "OSDToken")
        found = [o for o in st.osds if o.get("token") == tok]
        return wrap("trt", op, xml(found[0], "{%s}OSD" % TRT) if found else "")
    if key in (("trt", "SetOSD"), ("trt", "CreateOSD")):
        check_background(cam, body.find("{%s}OSD" % TRT), op)
        return store_item(st, "osds", body.find("{%s}OSD" % TRT), OSD_ORDER, TT, op, "OSD",
                          "<trt:OSDToken>%s</trt:OSDToken>", "trt")
    if key == ("trt", "DeleteOSD"):
        st.osds = [o for o in st.osds if o.get("token") != first(body, "OSDToken")]
        return wrap("trt", op, "")
    if key == ("tr2", "GetMaskOptions"):
        return wrap("tr2", op, mask_options(cfg))
    if key == ("tr2", "GetMasks"):
        tok = first(body, "Token")
        return wrap("tr2", op, "".join(xml(m, "{%s}Masks" % TR2) for m in st.masks
                                       if not tok or m.get("token") == tok))
    if key in (("tr2", "SetMask"), ("tr2", "CreateMask")):
        return store_item(st, "masks", body.find("{%s}Mask" % TR2), MASK_ORDER, TR2, op, "Mask",
                          "<tr2:Token>%s</tr2:Token>", "tr2")
    if key == ("tr2", "DeleteMask"):
        st.masks = [m for m in st.masks if m.get("token") != first(body, "Token")]
        return wrap("tr2", op, "")
    if key == ("tan", "GetSupportedRules"):
        desc = "".join('<tt:RuleDescription Name="%s"><tt:Parameters/>%s</tt:RuleDescription>' % (
            n, "".join("<tt:Messages><tt:Source/><tt:ParentTopic>%s</tt:ParentTopic></tt:Messages>" % t
                       for t in topics))
            for n, topics in (("tt:CellMotionDetector", ["tns1:RuleEngine/CellMotionDetector/Motion"]),
                              ("tt:TamperDetector", ["tns1:RuleEngine/TamperDetector/Tamper",
                                                     "tns1:RuleEngine/TamperDetector/Blur"])))
        return wrap("tan", op, "<tan:SupportedRules>%s</tan:SupportedRules>" % desc)
    if key == ("tan", "GetRules"):
        return wrap("tan", op, "".join(xml(r, "{%s}Rule" % TAN) for r in st.rules))
    if key == ("tan", "GetAnalyticsModules"):
        return wrap("tan", op, "".join(xml(m, "{%s}AnalyticsModule" % TAN) for m in st.modules))
    if key in (("tan", "ModifyRules"), ("tan", "ModifyAnalyticsModules")):
        local = "Rule" if op == "ModifyRules" else "AnalyticsModule"
        store = st.rules if op == "ModifyRules" else st.modules
        for new in body.findall("{%s}%s" % (TAN, local)):
            for i, old in enumerate(store):
                if old.get("Name") == new.get("Name"):
                    store[i] = new
        return wrap("tan", op, "")
    if key == ("tds", "GetRelayOutputs"):
        return wrap("tds", op, "".join(
            '<tds:RelayOutputs token="%s"><tt:Properties><tt:Mode>%s</tt:Mode><tt:DelayTime>%s</tt:DelayTime>'
            '<tt:IdleState>%s</tt:IdleState></tt:Properties><v:Coil>12V</v:Coil></tds:RelayOutputs>' % tuple(r)
            for r in st.relays))
    if key == ("tds", "SetRelayOutputSettings"):
        tok = first(body, "RelayOutputToken")
        for r in st.relays:
            if r[0] == tok:
                r[1:] = [first(body, "Mode"), first(body, "DelayTime"), first(body, "IdleState")]
        return wrap("tds", op, "")
    if key == ("tds", "SetRelayOutputState"):
        return wrap("tds", op, "")
    return None


def register(sim):
    sim.DEFAULTS.update(DEFAULTS)
    sim.REQUESTS.update(REQUESTS)
    sim.TYPES.update(TYPES)
    sim.ENUMS.update(ENUMS)
    sim.EXTENSION_SERVICES[TAN] = "tan"
    sim.EXTENSION_CONFIGS.update(CONFIGS)

    def checked_reply(cam, service, op, body):
        try:
            return reply(cam, service, op, body)
        except BadRequest as e:
            raise sim.BadRequest(str(e))
    sim.EXTENSION_REPLIES.append(checked_reply)

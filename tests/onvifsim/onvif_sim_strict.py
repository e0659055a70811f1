"""Strict mode of the simulated ONVIF camera (onvif_sim.py): a camera that
keeps to the published ONVIF definitions.

Turned on by "strict": true in the configuration or by the environment
variable KV_ONVIF_SIM_STRICT=1 (which the strict ctest variants set). Every
request is then refused as such a camera refuses it:
- an operation sent to an address that does not serve its service (the
  XAddrs of the camera's own GetCapabilities and GetServices replies) gets
  HTTP 500 with env:Receiver / ter:ActionNotSupported;
- a body element that does not validate against the published schemas
  (../shared/onvif, read with python3-xmlschema in XSD 1.1 mode, since the
  content models of onvif.xsd are not deterministic for XSD 1.0 validators)
  gets HTTP 400 with env:Sender / ter:InvalidArgs and the first schema error.

onvif.xsd and the event definitions import WS-BaseNotification, WS-Topics,
WS-Addressing, xmlmime, the SOAP 1.2 envelope and XOP from the web; small
local stand-ins below declare the few components they name. The schema set is
built once per simulator start and kept as a pickle in the user's cache
folder, keyed by the content of every input, so later starts load in a
fraction of a second.
"""
import hashlib
import os
import pickle
import re
import tempfile
import threading
import warnings
import xml.etree.ElementTree as ET

TDS = "http://www.onvif.org/ver10/device/wsdl"
TRT = "http://www.onvif.org/ver10/media/wsdl"
TR2 = "http://www.onvif.org/ver20/media/wsdl"
TEV = "http://www.onvif.org/ver10/events/wsdl"
TPTZ = "http://www.onvif.org/ver20/ptz/wsdl"
TIMG = "http://www.onvif.org/ver20/imaging/wsdl"
TMD = "http://www.onvif.org/ver10/deviceIO/wsdl"
TSE = "http://www.onvif.org/ver10/search/wsdl"
TRP = "http://www.onvif.org/ver10/replay/wsdl"
TRC = "http://www.onvif.org/ver10/recording/wsdl"
TAN = "http://www.onvif.org/ver20/analytics/wsdl"
WSNT = "http://docs.oasis-open.org/wsn/b-2"
XS = "http://www.w3.org/2001/XMLSchema"
TT = "http://www.onvif.org/ver10/schema"

# The service definitions whose request elements are validated, by namespace.
DEFINITIONS = {
    TDS: "ver10/device/wsdl/devicemgmt.wsdl",
    TRT: "ver10/media/wsdl/media.wsdl",
    TR2: "ver20/media/wsdl/media.wsdl",
    TEV: "ver10/events/wsdl/event.wsdl",
    TPTZ: "ver20/ptz/wsdl/ptz.wsdl",
    TIMG: "ver20/imaging/wsdl/imaging.wsdl",
    TMD: "ver10/deviceio.wsdl",
    TSE: "ver10/search.wsdl",
    TRP: "ver10/replay.wsdl",
    TRC: "ver10/recording.wsdl",
    TAN: "ver20/analytics/wsdl/analytics.wsdl",
}

# Capability categories (GetCapabilities) and the namespaces served at their XAddr.
CATEGORIES = {"Device": [TDS], "Media": [TRT], "Events": [TEV, WSNT], "Imaging": [TIMG], "PTZ": [TPTZ],
              "DeviceIO": [TMD], "Search": [TSE], "Replay": [TRP], "Recording": [TRC], "Analytics": [TAN]}
# Operations of a subscription (pull point or subscription manager): served at
# the address a subscription reply handed out, which no capability names.
SUBSCRIPTION_OPS = {(TEV, "PullMessages"), (TEV, "Seek"), (TEV, "SetSynchronizationPoint"),
                    (WSNT, "Renew"), (WSNT, "Unsubscribe"), (WSNT, "PauseSubscription"),
                    (WSNT, "ResumeSubscription")}

# Stand-ins for the definitions imported from the web: only what the ONVIF
# definitions name, the rest of each document left open (lax wildcards).
ANY = '<xs:sequence><xs:any namespace="##any" processContents="lax" minOccurs="0" maxOccurs="unbounded"/></xs:sequence>'
ANY_ATTR = '<xs:anyAttribute namespace="##other" processContents="lax"/>'
STAND_INS = {
    "http://docs.oasis-open.org/wsn/b-2": """
  <xs:import namespace="http://www.w3.org/2005/08/addressing" schemaLocation="%(dir)s/wsa.xsd"/>
  <xs:complexType name="QueryExpressionType" mixed="true">%(any)s<xs:attribute name="Dialect" type="xs:anyURI" use="required"/></xs:complexType>
  <xs:complexType name="TopicExpressionType" mixed="true">%(any)s<xs:attribute name="Dialect" type="xs:anyURI" use="required"/>%(anyattr)s</xs:complexType>
  <xs:complexType name="FilterType">%(any)s</xs:complexType>
  <xs:complexType name="NotificationMessageHolderType">%(any)s</xs:complexType>
  <xs:simpleType name="AbsoluteOrRelativeTimeType"><xs:union memberTypes="xs:dateTime xs:duration"/></xs:simpleType>
  <xs:element name="TopicExpression" type="wsnt:TopicExpressionType"/>
  <xs:element name="FixedTopicSet" type="xs:boolean"/>
  <xs:element name="TopicExpressionDialect" type="xs:anyURI"/>
  <xs:element name="NotificationMessage" type="wsnt:NotificationMessageHolderType"/>
  <xs:element name="CurrentTime" type="xs:dateTime"/>
  <xs:element name="TerminationTime" type="xs:dateTime" nillable="true"/>
  <xs:element name="Subscribe">
    <xs:complexType><xs:sequence>
      <xs:element name="ConsumerReference" type="wsa:EndpointReferenceType"/>
      <xs:element name="Filter" type="wsnt:FilterType" minOccurs="0"/>
      <xs:element name="InitialTerminationTime" type="wsnt:AbsoluteOrRelativeTimeType" nillable="true" minOccurs="0"/>
      <xs:element name="SubscriptionPolicy" minOccurs="0"><xs:complexType>%(any)s</xs:complexType></xs:element>
      <xs:any namespace="##other" processContents="lax" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence></xs:complexType>
  </xs:element>
  <xs:element name="Renew">
    <xs:complexType><xs:sequence>
      <xs:element name="TerminationTime" type="wsnt:AbsoluteOrRelativeTimeType" nillable="true"/>
      <xs:any namespace="##other" processContents="lax" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence></xs:complexType>
  </xs:element>
  <xs:element name="Unsubscribe">
    <xs:complexType><xs:sequence>
      <xs:any namespace="##other" processContents="lax" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence></xs:complexType>
  </xs:element>
""",
    "http://www.w3.org/2005/08/addressing": """
  <xs:complexType name="AttributedURIType"><xs:simpleContent><xs:extension base="xs:anyURI">%(anyattr)s</xs:extension></xs:simpleContent></xs:complexType>
  <xs:complexType name="EndpointReferenceType">
    <xs:sequence>
      <xs:element name="Address" type="wsa:AttributedURIType"/>
      <xs:any namespace="##any" processContents="lax" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>%(anyattr)s
  </xs:complexType>
  <xs:element name="EndpointReference" type="wsa:EndpointReferenceType"/>
""",
    "http://docs.oasis-open.org/wsn/t-1": """
  <xs:complexType name="TopicSetType">%(any)s%(anyattr)s</xs:complexType>
  <xs:element name="TopicSet" type="wstop:TopicSetType"/>
""",
    "http://www.w3.org/2005/05/xmlmime": """
  <xs:attribute name="contentType" type="xs:string"/>
  <xs:attribute name="expectedContentTypes" type="xs:string"/>
""",
    "http://www.w3.org/2003/05/soap-envelope": """
  <xs:complexType name="Envelope">%(any)s%(anyattr)s</xs:complexType>
  <xs:complexType name="Fault">%(any)s%(anyattr)s</xs:complexType>
  <xs:element name="Envelope" type="x:Envelope"/>
  <xs:element name="Fault" type="x:Fault"/>
""",
    "http://www.w3.org/2004/08/xop/include": """
  <xs:element name="Include"><xs:complexType>%(any)s<xs:attribute name="href" type="xs:anyURI" use="required"/>%(anyattr)s</xs:complexType></xs:element>
""",
}
STAND_IN_FILES = {
    "http://docs.oasis-open.org/wsn/b-2": "b-2.xsd",
    "http://www.w3.org/2005/08/addressing": "wsa.xsd",
    "http://docs.oasis-open.org/wsn/t-1": "t-1.xsd",
    "http://www.w3.org/2005/05/xmlmime": "xmlmime.xsd",
    "http://www.w3.org/2003/05/soap-envelope": "soap-envelope.xsd",
    "http://www.w3.org/2004/08/xop/include": "xop.xsd",
}
PREFIXES = {"http://docs.oasis-open.org/wsn/b-2": "wsnt", "http://www.w3.org/2005/08/addressing": "wsa",
            "http://docs.oasis-open.org/wsn/t-1": "wstop"}

sim = None  # the simulator module
_schema = None
_schema_lock = threading.Lock()


def definitions_root():
    here = os.path.dirname(os.path.abspath(__file__))
    env = os.environ.get("KV_ONVIF_DEFINITIONS")
    for cand in ([env] if env else []) + [os.path.join(here, "../../../shared/onvif/wsdl"), "/work/shared/onvif/wsdl"]:
        if cand and os.path.isfile(os.path.join(cand, "ver10/schema/onvif.xsd")):
            return os.path.abspath(cand)
    raise RuntimeError("the published ONVIF definitions were not found (set KV_ONVIF_DEFINITIONS)")


def write_stand_ins(folder):
    for namespace, body in STAND_INS.items():
        decls = {"xs": XS, "wsa": "http://www.w3.org/2005/08/addressing", PREFIXES.get(namespace, "x"): namespace}
        text = ('<?xml version="1.0" encoding="UTF-8"?>\n<xs:schema %s targetNamespace="%s" '
                'elementFormDefault="qualified">%s</xs:schema>\n'
                % (" ".join('xmlns:%s="%s"' % kv for kv in decls.items()), namespace,
                   body % {"dir": folder, "any": ANY, "anyattr": ANY_ATTR}))
        with open(os.path.join(folder, STAND_IN_FILES[namespace]), "w") as f:
            f.write(text)


def extract_types(wsdl_path, out_path, tt_path):
    """A WSDL's types schema as a schema document of its own: the WSDL root's
    namespace declarations copied onto it, its schema locations absolute, and
    every import of the common ONVIF types pointed at one document (tt_path)
    that holds all of them (a validator follows one location per namespace)."""
    with open(wsdl_path, encoding="utf-8") as f:
        text = f.read()
    root_decl = re.search(r"<wsdl:definitions\b([^>]*)>", text).group(1)
    decls = dict(re.findall(r'xmlns:([\w-]+)="([^"]*)"', root_decl))
    m = re.search(r"(<xs:schema\b)([^>]*)>(.*?)</xs:schema>", text, re.S)
    attrs = m.group(2)
    have = set(re.findall(r'xmlns:([\w-]+)=', attrs))
    extra = "".join(' xmlns:%s="%s"' % (p, u) for p, u in decls.items() if p not in have)
    base = os.path.dirname(wsdl_path)

    def absolute(mm):
        loc = mm.group(1)
        if "://" in loc:
            return mm.group(0)
        return 'schemaLocation="%s"' % os.path.normpath(os.path.join(base, loc))
    inner = re.sub(r'schemaLocation="([^"]*)"', absolute, m.group(3))
    inner = re.sub(r'<xs:import namespace="%s" schemaLocation="[^"]*"/>' % re.escape(TT),
                   '<xs:import namespace="%s" schemaLocation="%s"/>' % (TT, tt_path), inner)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n%s%s%s>%s</xs:schema>\n' % (m.group(1), attrs, extra, inner))


def cache_key(root):
    h = hashlib.sha256()
    with open(os.path.abspath(__file__), "rb") as f:
        h.update(f.read())
    for rel in sorted(DEFINITIONS.values()) + ["ver10/schema/onvif.xsd", "ver10/schema/common.xsd",
                                               "ver10/schema/metadatastream.xsd"]:
        with open(os.path.join(root, rel), "rb") as f:
            h.update(rel.encode() + f.read())
    try:
        import xmlschema
        h.update(xmlschema.__version__.encode())
    except ImportError:
        pass
    return h.hexdigest()[:20]


def build_schema(folder):
    import xmlschema
    warnings.filterwarnings("ignore", module="xmlschema")
    root = definitions_root()
    write_stand_ins(folder)
    locations = [(ns, os.path.join(folder, name)) for ns, name in STAND_IN_FILES.items()]
    tt_path = os.path.join(folder, "tt.xsd")
    with open(tt_path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<xs:schema xmlns:xs="%s" targetNamespace="%s" '
                'elementFormDefault="qualified"><xs:include schemaLocation="%s"/><xs:include schemaLocation="%s"/>'
                '</xs:schema>\n' % (XS, TT, os.path.join(root, "ver10/schema/onvif.xsd"),
                                     os.path.join(root, "ver10/schema/metadatastream.xsd")))
    imports = ""
    for namespace, rel in sorted(DEFINITIONS.items()):
        out = os.path.join(folder, rel.replace("/", "-").replace(".wsdl", ".xsd"))
        extract_types(os.path.join(root, rel), out, tt_path)
        imports += '<xs:import namespace="%s" schemaLocation="%s"/>' % (namespace, out)
    imports += '<xs:import namespace="%s" schemaLocation="%s"/>' % (WSNT, os.path.join(folder, "b-2.xsd"))
    main = os.path.join(folder, "requests.xsd")
    with open(main, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<xs:schema xmlns:xs="%s" '
                'targetNamespace="urn:simulator:requests">%s</xs:schema>\n' % (XS, imports))
    return xmlschema.XMLSchema11(main, locations=locations)


def schema():
    """The schema set: built once per process, loaded from the cache when an
    earlier start of the same inputs left one."""
    global _schema
    with _schema_lock:
        if _schema is not None:
            return _schema
        root = definitions_root()
        cache_dir = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.join(
            os.path.expanduser("~"), ".cache"), "kv-onvif-sim")
        path = os.path.join(cache_dir, "schema-%s.pickle" % cache_key(root))
        try:
            with open(path, "rb") as f:
                _schema = pickle.load(f)
                return _schema
        except Exception:
            pass
        with tempfile.TemporaryDirectory() as folder:
            _schema = build_schema(folder)
        try:
            os.makedirs(cache_dir, exist_ok=True)
            fd, tmp = tempfile.mkstemp(dir=cache_dir)
            with os.fdopen(fd, "wb") as f:
                pickle.dump(_schema, f, protocol=pickle.HIGHEST_PROTOCOL)
            os.replace(tmp, path)  # whole or not at all, also with parallel starts
        except Exception:
            pass
        return _schema


def schema_errors(elem):
    """The first schema error of a request element as text, or None."""
    xsd = schema()
    tag = elem.tag
    if xsd.maps.elements.get(tag) is None:
        namespace = tag[1:].split("}", 1)[0] if tag.startswith("{") else ""
        if namespace in DEFINITIONS or namespace == WSNT:
            return "%s is not an operation of its service" % tag
        return None  # a namespace without published definitions here
    for error in xsd.maps.elements[tag].iter_errors(elem):
        reason = getattr(error, "reason", None) or str(error)
        path = getattr(error, "path", None)
        return "%s%s" % (reason, " (at %s)" % path if path else "")
    return None


def service_paths(cam):
    """Namespace -> the request paths that serve it, from the camera's own
    GetCapabilities and GetServices replies (so a module that moves a service
    moves its address here too)."""
    paths = {}

    def add(namespace, xaddr):
        for addr in (xaddr or "").split():
            # A whole URL, one without a scheme or a path alone (xaddr_form).
            m = (re.match(r"[a-zA-Z][\w+.-]*://[^/]*(/[^?#]*)?", addr) or re.match(r"(/[^?#]*)", addr)
                 or re.match(r"[^/]*(/[^?#]*)?", addr))
            if m:
                paths.setdefault(namespace, set()).add(m.group(1) or "/")
    for op, body in (("GetCapabilities", ""), ("GetServices", "<tds:IncludeCapability>false</tds:IncludeCapability>")):
        try:
            elem = ET.fromstring('<tds:%s xmlns:tds="%s">%s</tds:%s>' % (op, TDS, body, op))
            text = cam.envelope(cam.reply("tds", op, elem))
            root = ET.fromstring(text)
        except Exception:  # a camera configured without the operation
            continue
        for parent in root.iter():
            name = sim.local(parent.tag)
            xaddr = parent.find("{%s}XAddr" % sim.ns(parent.tag)) if parent.tag.startswith("{") else None
            if xaddr is None:
                for kid in parent:
                    if sim.local(kid.tag) == "XAddr":
                        xaddr = kid
            if xaddr is None:
                continue
            if name == "Service":
                namespace = next((k.text for k in parent if sim.local(k.tag) == "Namespace"), None)
                for n in [namespace] + ([WSNT] if namespace == TEV else []):
                    add((n or "").strip(), xaddr.text)
            elif name in CATEGORIES:
                for n in CATEGORIES[name]:
                    add(n, xaddr.text)
    return paths


WSDL = "http://schemas.xmlsoap.org/wsdl/"
WSDL_SOAP12 = "http://schemas.xmlsoap.org/wsdl/soap12/"
BW2 = "http://docs.oasis-open.org/wsn/bw-2"
_actions = None


def wsdl_actions():
    """Request element (Clark name) -> the SOAP actions that the published
    bindings give its operation (a set: WS-BaseNotification's Renew and
    Unsubscribe are bound twice). The port types of WS-BaseNotification are
    not published here; their operations take the element of their name."""
    global _actions
    with _schema_lock:
        if _actions is not None:
            return _actions
        root_dir = definitions_root()
        actions = {}
        for rel in sorted(set(DEFINITIONS.values())):
            path = os.path.join(root_dir, rel)
            prefixes = {}
            for _, (prefix, uri) in ET.iterparse(path, events=("start-ns",)):
                prefixes.setdefault(prefix, uri)
            doc = ET.parse(path).getroot()
            target = doc.get("targetNamespace")

            def resolve(q):
                prefix, _, name = (q or "").rpartition(":")
                return prefixes.get(prefix, ""), name
            messages = {}
            for msg in doc.findall("{%s}message" % WSDL):
                part = msg.find("{%s}part" % WSDL)
                if part is not None and part.get("element"):
                    messages[(target, msg.get("name"))] = "{%s}%s" % resolve(part.get("element"))
            inputs = {}
            for port in doc.findall("{%s}portType" % WSDL):
                for op in port.findall("{%s}operation" % WSDL):
                    given = op.find("{%s}input" % WSDL)
                    if given is not None:
                        inputs[((target, port.get("name")), op.get("name"))] = messages.get(resolve(given.get("message")))
            for binding in doc.findall("{%s}binding" % WSDL):
                port = resolve(binding.get("type"))
                for op in binding.findall("{%s}operation" % WSDL):
                    bound = op.find("{%s}operation" % WSDL_SOAP12)
                    if bound is None or not bound.get("soapAction"):
                        continue
                    element = inputs.get((port, op.get("name")))
                    if element is None and port[0] == BW2:
                        element = "{%s}%s" % (WSNT, op.get("name"))
                    if element:
                        given = bound.get("soapAction")
                        actions.setdefault(element, set()).add(given)
                        # Media 1 binds four operations to "<namespace><op>/", a
                        # slash out of place, and DeviceIO writes its namespace
                        # "deviceio" in its actions: cameras and clients use the
                        # form of every other operation, "<namespace>/<op>".
                        usual = "%s/%s" % (target, op.get("name"))
                        if given == "%s%s/" % (target, op.get("name")) or given.lower() == usual.lower():
                            actions[element].add(usual)
        _actions = actions
        return _actions


def addressing_refusal(op, op_elem, wsa, http_action):
    """The refusal of a request whose WS-Addressing header is missing a part
    or names another action than its operation's (WS-Addressing 1.0 SOAP
    binding, section 6), or None."""
    missing = [name for name in ("action", "message_id", "to") if not wsa.get(name)]
    if missing:
        return (400, "Sender", "MessageAddressingHeaderRequired",
                "%s without wsa:%s" % (op, ", wsa:".join(missing)))
    if wsa["action"] != http_action:
        return 400, "Sender", "ActionMismatch", "%s: wsa:Action %s, SOAP action %s" % (op, wsa["action"], http_action)
    wanted = wsdl_actions().get(op_elem.tag)
    if wanted is not None and wsa["action"] not in wanted:
        return (400, "Sender", "ActionNotSupported",
                "%s: wsa:Action %s, the definitions bind %s" % (op, wsa["action"], " or ".join(sorted(wanted))))
    return None


def enabled(cam):
    value = cam.cfg.get("strict")
    if value is None:
        return os.environ.get("KV_ONVIF_SIM_STRICT", "") not in ("", "0")
    return bool(value)


def check_request(cam, path, key, op_elem):
    """The refusal of a strict camera as (HTTP status, fault code, subcode,
    reason), or None when the request is acceptable."""
    record = getattr(sim.REQUEST, "record", None)
    wanted = wsdl_actions().get(op_elem.tag)
    wsa = record.get("wsa") if record else None
    if wsa is not None:  # logged in either mode: whether the action is the one the definitions bind
        wsa["wsdl_action"] = wanted is not None and wsa.get("action") in wanted
    if not enabled(cam):
        return None
    refusal = addressing_refusal(key[1], op_elem, wsa or {}, getattr(sim.REQUEST, "action", None))
    if refusal:
        return refusal
    paths = cam.__dict__.get("_strict_paths")
    if paths is None:  # the camera's own replies, read without its lock (their makers may take it)
        paths = cam._strict_paths = service_paths(cam)
    path = path.split("?", 1)[0]
    namespace, op = key
    served = paths.get(namespace, set())
    if path not in served:
        others = set().union(*paths.values()) if paths else set()
        # A subscription's own address is one that no service names.
        if not (key in SUBSCRIPTION_OPS and path not in others - paths.get(TEV, set())):
            return (500, "Receiver", "ActionNotSupported",
                    "%s of %s is not served at %s" % (op, namespace, path))
    error = schema_errors(op_elem)
    if error:
        return 400, "Sender", "InvalidArgs", "%s: %s" % (op, error)
    return None


def register(module):
    global sim
    sim = module
    sim.DEFAULTS["strict"] = None  # None: the environment variable KV_ONVIF_SIM_STRICT decides
    sim.REQUEST_CHECKS.append(check_request)

    def preload(cam, server):
        # Before the port is announced: no request of the client then waits
        # (with its own exchange time-out) for the schema set to be built.
        if enabled(cam):
            schema()
    sim.STARTUP.append(preload)

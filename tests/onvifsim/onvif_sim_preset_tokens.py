"""Preset tokens of the simulated ONVIF camera (onvif_sim.py) that are not
numbers: with "preset_token_text" set, a SetPreset without a PresetToken
stores the new preset under that token and answers it. With
"preset_token_prefix" set, new presets are named by it and a number
("Preset_3"), and a GotoPreset, RemovePreset or SetPreset naming a token the
camera does not have is refused with ter:NoToken, as such cameras refuse it.
"""

TPTZ = "http://www.onvif.org/ver20/ptz/wsdl"

DEFAULTS = {"preset_token_text": None, "preset_token_prefix": None}

sim = None


def register(module):
    global sim
    sim = module
    for k, v in DEFAULTS.items():
        module.DEFAULTS.setdefault(k, v)
    module.EXTENSION_REPLIES.append(set_preset_reply)


def no_token(cam, token):
    e = cam.p("env")
    return ('<%(e)s:Fault><%(e)s:Code><%(e)s:Value>%(e)s:Sender</%(e)s:Value><%(e)s:Subcode><%(e)s:Value '
            'xmlns:ter="http://www.onvif.org/ver10/error">ter:NoToken</%(e)s:Value></%(e)s:Subcode></%(e)s:Code>'
            '<%(e)s:Reason><%(e)s:Text xml:lang="en">no preset %(t)s</%(e)s:Text></%(e)s:Reason></%(e)s:Fault>'
            % {"e": e, "t": sim.xml_escape(token)})


def prefixed_reply(cam, op, body):
    prefix = cam.cfg["preset_token_prefix"]
    values = sim.flatten(body)
    token = values.get("PresetToken", [""])[0]
    known = any(p[0] == token for p in cam.presets)
    cam.log({"kind": "preset", "op": op, "token": token, "known": known})
    if op in ("GotoPreset", "RemovePreset") or (op == "SetPreset" and token):
        if not known:
            return no_token(cam, token)
        return None
    if op != "SetPreset":
        return None
    n = 1
    while any(p[0] == "%s%d" % (prefix, n) for p in cam.presets):
        n += 1
    token = "%s%d" % (prefix, n)
    cam.presets = cam.presets + [[token, values.get("PresetName", [""])[0] or token]]
    return ('<tptz:SetPresetResponse xmlns:tptz="%s"><tptz:PresetToken>%s</tptz:PresetToken>'
            '</tptz:SetPresetResponse>' % (TPTZ, sim.xml_escape(token)))


def set_preset_reply(cam, service, op, body):
    if service == "tptz" and cam.cfg["preset_token_prefix"] and op in ("SetPreset", "GotoPreset", "RemovePreset"):
        return prefixed_reply(cam, op, body)
    token = cam.cfg["preset_token_text"]
    if service != "tptz" or op != "SetPreset" or not token:
        return None
    values = sim.flatten(body)
    if values.get("PresetToken", [""])[0]:
        return None
    name = values.get("PresetName", [""])[0] or token
    cam.presets = [p for p in cam.presets if p[0] != token] + [[token, name]]
    return ('<tptz:SetPresetResponse xmlns:tptz="%s"><tptz:PresetToken>%s</tptz:PresetToken>'
            '</tptz:SetPresetResponse>' % (TPTZ, sim.xml_escape(token)))

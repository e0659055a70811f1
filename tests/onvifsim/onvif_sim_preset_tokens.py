"""Preset tokens of the simulated ONVIF camera (onvif_sim.py) that are not
numbers: with "preset_token_text" set, a SetPreset without a PresetToken
stores the new preset under that token and answers it.
"""

TPTZ = "http://www.onvif.org/ver20/ptz/wsdl"

DEFAULTS = {"preset_token_text": None}

sim = None


def register(module):
    global sim
    sim = module
    for k, v in DEFAULTS.items():
        module.DEFAULTS.setdefault(k, v)
    module.EXTENSION_REPLIES.append(set_preset_reply)


def set_preset_reply(cam, service, op, body):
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

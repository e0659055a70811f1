"""Voice prompt part of the device role of http_peers.py.

/API/AlarmConfig/VoicePrompts/Range, Get and Set (session required) and the
prompt files under /voice/<NN>.mp3 (no session: a media player fetches them).

Set commands (data "command"):
  "Upload": a "File" upload joins the Base64 packets by "packet_index" and
    keeps the decoded bytes of the row ("index") once the last of
    "file_count" packets arrived; "LocalText" and "NetworkText" speak "text"
    with espeak-ng and turn the WAV into MP3 with ffmpeg.
  "Transform": serves the row's audio as /voice/<NN>.mp3 (NN = the index in
    two digits) from then on.
  "Remove": deletes the row's audio and stops serving it.
  "Exit": nothing.
Answers carry a top-level "result" "success", or "error_code" on a failure.

Knobs: the JSON object in the environment variable KV_VOICE_KNOBS:
  "package_size": the "package_size" "max" of Range (default 4096);
  "fail": command -> error_code text of a refused Set ("" gives an answer
    without "result" and without "error_code");
  "url": the Get answer's "url" (default "http://IP:Port/voice/FileName").
Every request body is logged as {"voice": path, "body": ...}.
"""
import base64
import json
import os
import subprocess
import threading

LOCK = threading.Lock()
PACKETS = {}  # row index -> {packet_index: bytes}
AUDIO = {}    # row index -> bytes uploaded or spoken
SERVED = {}   # "NN.mp3" -> bytes
PREFIX = "/API/AlarmConfig/VoicePrompts/"
DEFAULT_URL = "http://IP:Port/voice/FileName"


def knobs():
    try:
        value = json.loads(os.environ.get("KV_VOICE_KNOBS") or "{}")
    except ValueError:
        return {}
    return value if isinstance(value, dict) else {}


def speak(text, language):
    """MP3 bytes of the spoken text, or None when a tool failed."""
    voice = "cmn" if language == "Chinese" else "en"
    # "--" ends the options: a text that begins with "-" is spoken, not parsed.
    wav = subprocess.run(["espeak-ng", "-v", voice, "--stdout", "--", text], capture_output=True)
    if wav.returncode != 0 or not wav.stdout:
        return None
    mp3 = subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "wav", "-i", "pipe:0", "-codec:a", "libmp3lame",
                          "-b:a", "64k", "-f", "mp3", "pipe:1"], input=wav.stdout, capture_output=True)
    return mp3.stdout if mp3.returncode == 0 and mp3.stdout else None


def _set(data, knob):
    command = data.get("command")
    fail = knob.get("fail") if isinstance(knob.get("fail"), dict) else {}
    if command in fail:
        return {"error_code": fail[command]} if fail[command] else {}
    index = data.get("index")
    if not isinstance(index, int) or not 0 <= index < 12:
        return {"error_code": "bad_index"}
    name = "%02d.mp3" % index
    if command == "Upload":
        mode = data.get("convert_mode")
        if mode == "File":
            try:
                packet = base64.b64decode(data.get("data", ""), validate=True)
            except ValueError:
                return {"error_code": "bad_packet"}
            with LOCK:
                PACKETS.setdefault(index, {})[data.get("packet_index")] = packet
                count = data.get("file_count", 0)
                parts = PACKETS[index]
                if len(parts) >= max(count, 1):
                    AUDIO[index] = b"".join(parts[i] for i in sorted(parts))
                    del PACKETS[index]
            return {"result": "success"}
        if mode in ("LocalText", "NetworkText"):
            text = data.get("text", "")
            if not isinstance(text, str) or not text:
                return {"error_code": "empty_text"}
            audio = speak(text, data.get("language", ""))
            if audio is None:
                return {"error_code": "convert_failed"}
            with LOCK:
                AUDIO[index] = audio
            return {"result": "success"}
        return {"error_code": "bad_mode"}
    if command == "Transform":
        with LOCK:
            if index not in AUDIO:
                return {"error_code": "no_audio"}
            SERVED[name] = AUDIO[index]
        return {"result": "success"}
    if command == "Remove":
        with LOCK:
            AUDIO.pop(index, None)
            SERVED.pop(name, None)
        return {"result": "success"}
    return {"error_code": "bad_command"}


def answer(handler, path, method, body, log):
    """Answers a voice prompt path on the handler; False for other paths."""
    if path.startswith("/voice/") and method == "GET":
        with LOCK:
            audio = SERVED.get(path[len("/voice/"):])
        log({"voice": path})
        if audio is None:
            handler.reply(404)
        else:
            handler.reply(200, audio, {"Content-Type": "audio/mpeg"})
        return True
    if not path.startswith(PREFIX):
        return False
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    req = req if isinstance(req, dict) else {}
    data = req.get("data") if isinstance(req.get("data"), dict) else {}
    log({"voice": path, "body": req})
    if not handler.authed():
        handler.reply(401, "")
        return True
    knob = knobs()
    kind = path[len(PREFIX):]
    if kind == "Range":
        out = {"result": "success", "data": {
            "language": {"items": ["English", "Chinese", "Factory"], "hide_items": ["Factory"]},
            "convert_mode": {"items": ["File", "LocalText", "NetworkText"]},
            "package_size": {"max": knob.get("package_size", 4096)},
            "text": {"max_len": 128}, "file_name": {"max_len": 32}}}
    elif kind == "Get":
        out = {"result": "success", "data": {"info": {"url": knob.get("url", DEFAULT_URL), "language": "English",
                                                      "ipc_channel_info": [0, 1, 2]}}}
    elif kind == "Set":
        out = _set(data, knob)
    else:
        return False
    handler.reply(200, json.dumps(out), {"Content-Type": "application/json"})
    return True

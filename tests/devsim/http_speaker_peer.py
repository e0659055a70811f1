"""IP speaker role of http_peers.py ("speaker"): the device role's login,
session, event check, heartbeat and logout, but the device describes itself
as an IP speaker.

  /API/Login/DeviceInfo/Get   answers {"data": {"device_type": "IP Speaker",
      "dev_type": <type word, 4 in bits 40-43>, "channel_num": 0,
      "analog_channel_num": 0, "mac_addr", "talkback": "TalkHalf"}};
  /API/Login/ChannelInfo/Get  answers an empty channel list (a speaker has
      no video channels).

After the login the client asks a speaker nothing more; its sound goes over
RTSP to the speaker's back-channel, which this role does not serve. Every
request of these paths is logged as {"speaker": path}.
"""
import json

JSON_TYPE = {"Content-Type": "application/json"}
# Bits 40-43 of the type word carry the device type the SDK reports; a speaker
# reports a non-zero one and is known by its "device_type" text.
SPEAKER_TYPE_WORD = 4 << 40
DEVICE_INFO = {"device_type": "IP Speaker", "dev_type": SPEAKER_TYPE_WORD, "channel_num": 0,
               "analog_channel_num": 0, "mac_addr": "00:11:22:33:44:77", "talkback": "TalkHalf"}


def answer(handler, route, log):
    """True when the request was one the speaker answers differently from a
    recorder and has been answered."""
    if route == "/API/Login/DeviceInfo/Get":
        log({"speaker": route})
        handler.reply(200, json.dumps({"data": DEVICE_INFO}), JSON_TYPE)
        return True
    if route == "/API/Login/ChannelInfo/Get":
        log({"speaker": route})
        handler.reply(200, json.dumps({"data": {"channel_param": {"items": []}}}), JSON_TYPE)
        return True
    return False

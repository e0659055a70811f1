"""What the AI recorder of the device role (--ai) holds when no test gives it
a catalogue (KV_AI_CATALOGUE unset), as a recorder of the line with four
channels holds it:
  the "Alarm" entry of its AI menu, with the page of every AI alarm function;
  the alarm linkage of the nine linkage functions (AttributeDetect, PVD, PID,
    LCD, CrossCount, CD, QD, LPD, RSD): per channel a Range that offers the
    buzzer, latch and post-recording times, the triggers, the record channels
    and two alarm outputs (the mask condition only for AttributeDetect), and
    the values each channel starts with;
  the face attendance settings;
  its face groups: the allow, deny and stranger lists the device keeps
    ("CanDel" 0) and one group of its own.
The answers come from the peers that serve a test's catalogue
(http_ai_alarm_peer.py, http_ai_recognition_peer.py): a Set or a Modify is
kept and read back by the next Get for as long as the peer runs.
"""
import copy

CHANNELS = ["CH1", "CH2", "CH3", "CH4"]
DURATIONS = ["0", "10", "30", "60", "120", "300"]
ALARM_OUTPUTS = ["Local->1", "Local->2"]
LINKAGE_WORDS = ("AttributeDetect", "PVD", "PID", "LCD", "CrossCount", "CD", "QD", "LPD", "RSD")
ALARM_PAGES = ["alarm_ai_fr", "alarm_ai_attribute", "alarm_ai_pvd", "alarm_ai_pid", "alarm_ai_lcd", "alarm_ai_cc",
               "alarm_ai_fa", "alarm_ai_cd", "alarm_ai_qd", "alarm_ai_lpd", "alarm_ai_rsd"]
# Login abilities of the functions whose alarm pages ask for one.
ABILITIES = {"support_face_attribute": True, "support_ai_pidlcd": True, "support_ai_cc": True,
             "support_face_attendance": True}
SWITCHES = ("send_email", "show_message", "full_screen", "ftp_picture_upload", "ftp_video_upload",
            "picture_to_cloud", "video_to_cloud", "record_enable")
DAYS = ["Sun.", "Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat."]
HALF_HOUR_BYTES = 6  # 48 half hours of a day, eight to a byte


def alarm_menu():
    """The "Alarm" entry of the device's AI menu."""
    return {"title": "Alarm", "pages": [{"page": p} for p in ALARM_PAGES]}


def _linkage_range(word):
    item = {"buzzer": {"items": DURATIONS}, "latch_time": {"items": DURATIONS},
            "post_recording": {"items": DURATIONS},
            "record_channel": {"items": {"items": CHANNELS}}, "alarm_out": {"items": {"items": ALARM_OUTPUTS}}}
    item.update({k: {"type": "bool"} for k in SWITCHES})
    if word == "AttributeDetect":
        item["alarm_type"] = {"items": ["Close", "NO Mask", "Wear Mask"]}
    return {c: copy.deepcopy(item) for c in CHANNELS}


def _linkage_values(word):
    out = {}
    for n, c in enumerate(CHANNELS, 1):
        value = {"buzzer": "10", "latch_time": "30", "post_recording": "60", "send_email": n == 1,
                 "show_message": True, "full_screen": False, "ftp_picture_upload": False, "ftp_video_upload": False,
                 "picture_to_cloud": False, "video_to_cloud": False, "record_enable": True, "record_channel": [c],
                 "alarm_out": ["Local->1"] if n == 1 else []}
        if word == "AttributeDetect":
            value["alarm_type"] = "NO Mask"
        out[c] = value
    return out


def _attendance():
    groups = ["1", "2", "3", "4"]
    rng = {"enable": {"type": "bool"}, "mode": {"items": ["Day", "Week", "Month"]},
           "mode_week": {"items": {"items": DAYS}}, "mode_month_day": {"items": [str(d) for d in range(1, 29)]},
           "send_email": {}, "on_duty_time": {}, "off_duty_time": {},
           "working_days": {"items": {"items": DAYS}}, "channel": {"items": {"items": CHANNELS}},
           "group": {"items": {"items": groups}}}
    values = {"enable": True, "mode": "Week", "mode_week": "Mon.", "mode_month_day": "1", "send_email": "18:00:00",
              "on_duty_time": "09:00:00", "off_duty_time": "17:30:00",
              "working_days": ["Mon.", "Tue.", "Wed.", "Thu.", "Fri."], "channel": ["CH1", "CH2"],
              "group": ["1", "4"]}
    return {"range": rng, "values": values}


def _group_linkage():
    """The alarm linkage of a face group: per channel its outputs and options,
    per eight channels a byte of each trigger, and an all-day schedule."""
    every_day = [[255] * HALF_HOUR_BYTES for _ in DAYS]
    masks = (len(CHANNELS) + 7) // 8
    out = {"ChnAlarmOut": [[[0], [0]] for _ in CHANNELS], "ChnBuzzerOpt": [0] * len(CHANNELS),
           "LatchTimeOpt": [0] * len(CHANNELS), "SaveImg": [1] * len(CHANNELS),
           "AlarmSchedule": [copy.deepcopy(every_day) for _ in CHANNELS], "ShowHide": 1}
    for key in ("ShowThumbnail", "SendEmail", "UploadToFtp", "UploadToCloud", "Record", "Push"):
        out[key] = [0] * masks
    return out


def _groups():
    outputs = {"Local": list(ALARM_OUTPUTS), "Ipc": []}

    def group(gid, name, policy, can_del, enable_alarm, similarity):
        return {"Id": gid, "Name": name, "Policy": policy, "CanDel": can_del, "Enabled": 1, "DetectType": 0,
                "EnableAlarm": enable_alarm, "Similarity": similarity, "PolicyConfigs": [_group_linkage()],
                "EnableChnAlarm": [(1 << len(CHANNELS)) - 1], "AlarmOut": copy.deepcopy(outputs)}

    return [group(1, "Allow list", 0, 0, 0, 80), group(2, "Deny list", 1, 0, 1, 80),
            group(3, "Stranger", 2, 0, 0, 70), group(4, "Staff", 0, 1, 1, 85)]


def catalogue():
    """The catalogue the AI recorder answers from when a test gives none."""
    functions = {w: {"range": _linkage_range(w), "values": _linkage_values(w)} for w in LINKAGE_WORDS}
    return {"alarm": {"functions": functions, "attendance": _attendance()},
            "recognition": {"groups": _groups()}}

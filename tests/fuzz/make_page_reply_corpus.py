#!/usr/bin/env python3
"""Writes the seed corpora of the plate, topology, repeat visitors and AI
alarm page fuzz targets: replies shaped as the device simulator answers them
(tests/devsim/) and a few hostile ones. Run from tests/fuzz/."""
import base64
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def save(folder, name, payload, prefix=b""):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    if not isinstance(payload, bytes):
        payload = json.dumps(payload).encode()
    with open(os.path.join(path, name), "wb") as f:
        f.write(prefix + payload)


def ok(data):
    return {"htt_status": 200, "data": data}


def plate(n, **more):
    p = {"Id": "AB%03d" % n, "GrpId": 1, "PlateColor": n % 6, "CarBrand": "Brand", "CarType": "Car",
         "Owner": "Owner %d" % n, "Sex": n % 2, "IdCode": "ID%d" % n, "Phone": "555-%04d" % n,
         "Domicile": "Town", "Job": "Job", "Remark": "", "EnableChnAlarm": [255, 1],
         "VoicePromptsChn": [255] * 12, "VoicePromptsSel": [1, 0, 0, 0], "VoicePromptsTm": []}
    p.update(more)
    return p


def capture(n, **more):
    c = {"UUId": "uuid-%d" % n, "Chn": 1, "StrChn": "CH1", "GrpId": 1, "Type": 0, "Direct": 1,
         "StartTime": 1706745600 + n, "EndTime": 1706745604 + n, "SnapId": n, "Plate": "AB%03d" % n,
         "MatchedPlate": "", "ObjectImage": base64.b64encode(b"\xff\xd8jpeg").decode(), "Background": ""}
    c.update(more)
    return c


def plates():
    # Path 0: plate list files.
    header = "Plate,Color,Brand,Type,Owner,Sex,ID,Phone,Residence,Occupation,Remark,\n"
    save("plates", "list_plain", (header + "AB001,Blue,Brand,Car,Ann,Female,1,555,Town,Job,ok\n").encode(), b"0a")
    save("plates", "list_quoted", ("\ufeff" + header + 'AB002,Green,"Br,and","Car ""X""",'
                                   '"Line\nbreak",Male,2,555,Town,Job,"a,b"\r\n,,,\n').encode(), b"0a")
    save("plates", "list_hostile", b'"open quote never closed,\r\r\n\xff\xfe,,"",\n"x"y,z', b"0a")
    # Path 1: capture search replies (ids, captures, month marks).
    save("plates", "capture_ids", ok({"MsgId": "LicensePlateDection_GetByIndex_VMS",
                                      "SnapedObjInfo": [{"UUId": "uuid-%d" % i} for i in range(40)]}), b"1\x09")
    save("plates", "capture_page", ok({"MsgId": "LicensePlateDection_GetById_VMS",
                                       "SnapedObjInfo": [capture(i) for i in range(3)] + [capture(1)],
                                       "is_has_rec": [1, 0, 1] + [0] * 26 + [1, 1]}), b"1\x08")
    save("plates", "capture_hostile", ok({"MsgId": 5, "SnapedObjInfo": [
        capture(1, StartTime=-5, EndTime=1e300, SnapId="abc"), capture(2, StartTime="4294967295", EndTime=0),
        {"UUId": None}, 7, capture(3, ObjectImage="%%%", StartTime=1e19)], "is_has_rec": "x"}), b"1\xff")
    # Path 2: plate database replies by message type (byte 1 mod 9 from 194).
    save("plates", "db_ids", ok({"Result": 0, "PlatesId": ["AB%03d" % i for i in range(40)]}), b"2\x00")
    save("plates", "db_page", ok({"Result": 0, "PlateInfo": [plate(i) for i in range(18)]}), b"2\x01")
    save("plates", "db_bulk_add", ok({"Result": [0, -12, 0]}), b"2\x07")
    save("plates", "db_bulk_full", ok({"Result": [0, -28]}), b"2\x07")
    save("plates", "db_add_refused", ok({"Result": [-12]}), b"2\x05")
    save("plates", "db_page_worklist", ok({"Result": 0, "PlateInfo": [plate(1), plate(2)]}), b"2\x0a")
    save("plates", "db_hostile", ok({"Result": "0", "PlateInfo": [plate(3, PlateColor=1e300, Sex=-1e19,
                                                                         VoicePromptsSel=[1e300, -1])], 
                                     "PlatesId": {"a": 1}}), b"2\x01")
    save("plates", "db_error_status", {"htt_status": 500}, b"2\x00")


def topology():
    net = json.load(open(os.path.join(HERE, "..", "devsim", "fixtures", "switch", "topology_network.json")))
    replies = [s["broadcast"] for s in net["switches"]]
    save("topology", "network_five", replies)
    save("topology", "network_reversed", list(reversed(replies)))
    save("topology", "network_two", replies[:2])
    # Each switch lists itself and the others on every port: loops everywhere.
    def element(i, n, port):
        return {"index": port, "dev_mac": "00:1a:2b:00:00:%02d" % n, "dev_type": 5437541296697706753,
                "dev_ip": "192.168.1.%d" % n, "dev_name": base64.b64encode(b"Switch %d" % n).decode()}
    loops = [{"data": {"port_dev": [element(i, n, p) for n in range(1, 6) for p in (1, 2)], "other_dev": []}}
             for i in range(1, 6)]
    save("topology", "hostile_loops", loops)
    save("topology", "hostile_values", [{"data": {"port_dev": [
        {"index": 1e300, "dev_mac": 5, "dev_type": -1, "web_port": 1e300, "dev_name": "%%%"},
        {"index": -3, "dev_type": 1e30, "media_port": "80", "is_activated": "yes"}, None, [1]],
        "other_dev": [{"dev_mac": "00:1a:2b:00:00:01", "media_port": -1e300}]}}, "x", {"data": []}])


def visitors():
    features = {"MsgId": "Repeat_GetSnapedFeaturesId_VMS#3", "UUIds": ["u%d" % i for i in range(6)],
                "FtIds": [100 + i for i in range(6)]}
    filters = [{"Count": 2, "MatchedIds": ["u0", "u3"], "Counting": [1, 1]},
               {"Count": 1, "MatchedIds": ["u2"], "Counting": [0]},
               {"Count": 0, "MatchedIds": []},
               {"Count": 3, "MatchedIds": ["u4", "u5", "u4"], "Counting": [1, 1, 1]}]
    snaps = {"Count": 2, "SnapedFaceInfo": [{"UUId": "u0", "SnapId": 1, "StartTime": 1706745600,
                                             "EndTime": 1706745604, "MatchedFaceId": 9},
                                            {"UUId": "u1", "SnapId": 2, "StartTime": 1706745700,
                                             "EndTime": 1706745704, "MatchedFaceId": None}],
             "FaceIds": [9, -1, 9]}
    save("visitors", "free_mode", [features] + filters + [snaps], b"\x00")
    save("visitors", "free_without_features", [{"UUIds": ["a", "b", "a"]}, {"Count": 5, "MatchedIds": ["a"]},
                                               {"Count": 1, "MatchedIds": ["b"], "Counting": [2]}], b"\x01")
    save("visitors", "group_mode", [{"Count": 2}, snaps], b"\x03")
    save("visitors", "hostile", [{"UUIds": [1, None, 1e300, {"x": 1}], "FtIds": [1e300, -1, "7", None]},
                                 {"Count": 1e300, "MatchedIds": [1e300, None], "Counting": "x"},
                                 {"Count": -1, "MatchedIds": "u1", "MsgId": "#-5#99999999999",
                                  "SnapedFaceInfo": [{"UUId": 1, "StartTime": -1e300, "MatchedFaceId": 1e300}],
                                  "FaceIds": [1e300]}], b"\x02")


def alarm_config():
    items = {"buzzer": {"items": ["0", "10", "60", "90"]}, "alarm_out": {"items": {"items": ["Local->1", "CH1->1"]}},
             "record_channel": {"items": {"items": ["CH1", "CH2"]}}, "send_email": {"type": "bool"}}
    save("alarm_config", "linkage_range", {"htt_status": 200, "data": {"channel_info": {"items": {
        "CH1": {"items": items}, "CH2": {"items": items}}}}})
    values = {"buzzer": "10", "alarm_type": "x", "alarm_out": ["Local->1"], "record_channel": ["CH1"],
              "send_email": True, "show_message": False, "latch_time": "60", "post_recording": "30"}
    save("alarm_config", "linkage_get", {"htt_status": 200, "data": {"channel_info": {
        "CH1": values, "CH2": dict(values, buzzer="0"), "CH3": {"reason": "not support"}}}})
    save("alarm_config", "attendance", {"htt_status": 200, "data": {"fd_atd_info": {
        "enable": True, "send_email": "on", "on_duty_time": "09:00", "off_duty_time": "18:00", "mode": "week",
        "mode_week": "Mon.", "mode_month_day": "1", "working_days": ["Mon.", "Tue.", "Sun."], "channel": [1, 2],
        "group": [1], "items": {"mode": {"items": ["week", "month"]}}}}})
    save("alarm_config", "groups", {"htt_status": 200, "data": {"Group": [
        {"Id": 1, "Name": "Allow", "Policy": 1, "DetectType": 0, "Similarity": 75, "CanDel": 0, "Enabled": 1,
         "EnableAlarm": 1, "PolicyConfigs": [{"Chn": 1}], "EnableChnAlarm": [255, 3, 0],
         "AlarmOut": {"Local": ["Local->1"], "Ipc": [{"Channel": 0, "AlarmOutCnt": 1}]}}]}})
    save("alarm_config", "set_replies", {"result": "success", "data": {"Result": [0, 0]}})
    save("alarm_config", "hostile", {"data": {"channel_info": {"items": [1, 2], "CH1": 5, "CHCH": {"reason": 7,
        "buzzer": 1e300, "alarm_out": "x"}}, "fd_atd_info": {"enable": "yes", "working_days": [None, 1e300]},
        "Group": [{"Id": 1e300, "Name": 5, "EnableChnAlarm": [1e300, -1, "x", 2147483648],
                   "AlarmOut": {"Ipc": [{"Channel": 1e300, "AlarmOutCnt": -1e300},
                                        {"Channel": 2147483647}], "Local": [1]}}, 7],
        "Result": "0"}})


plates()
topology()
visitors()
alarm_config()

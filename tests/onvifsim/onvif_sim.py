#!/usr/bin/env python3
"""A simulated ONVIF camera on loopback, written from the published ONVIF WSDLs.

HTTP mode (default): serves the device, media and media2 services on one port
of 127.0.0.1 (or --host). It prints the port as its first line and logs one
JSON line per request to --log. Every request is checked: the body element and
its namespace, the SOAP action, the order and values of the children, and the
credentials (HTTP Digest with or without qop, WS-Security UsernameToken with a
password digest), which it recomputes with hashlib. A request that breaks a
rule is answered 400 and logged with "error".

Discovery mode (--discovery): a WS-Discovery 2005/04 responder that joins
239.255.255.250:3702 and answers each Probe with one ProbeMatches datagram per
configured device, sent from --answer-from (the prober drops answers that name
its own address). Ended by its PID.

The behaviour comes from a JSON configuration (--config); see DEFAULTS.
"""
import argparse
import base64
import calendar
import hashlib
import importlib
import ipaddress
import json
import os
import random
import re
import secrets
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, HTTPServer, ThreadingHTTPServer

SOAP12 = "http://www.w3.org/2003/05/soap-envelope"
SOAP11 = "http://schemas.xmlsoap.org/soap/envelope/"
TT = "http://www.onvif.org/ver10/schema"
TDS = "http://www.onvif.org/ver10/device/wsdl"
TRT = "http://www.onvif.org/ver10/media/wsdl"
TR2 = "http://www.onvif.org/ver20/media/wsdl"
TIMG = "http://www.onvif.org/ver20/imaging/wsdl"
TPTZ = "http://www.onvif.org/ver20/ptz/wsdl"
TEV = "http://www.onvif.org/ver10/events/wsdl"
WSNT = "http://docs.oasis-open.org/wsn/b-2"
WSA5 = "http://www.w3.org/2005/08/addressing"
WSSE = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"
WSU = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"
TER = "http://www.onvif.org/ver10/error"
WSDD = "http://schemas.xmlsoap.org/ws/2005/04/discovery"
WSA04 = "http://schemas.xmlsoap.org/ws/2004/08/addressing"
DIGEST_TYPE = ("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0"
               "#PasswordDigest")
NONCE_TYPE = ("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0"
              "#Base64Binary")

DEFAULTS = {
    # none, digest, digest-noqop, wsse, wsse400, digest+wsse; digest-fault (a
    # request without Authorization gets a NotAuthorized fault, HTTP 400, and
    # only one that names a user a challenge); digest-every (every challenge
    # has a new nonce, each answered once); basic (Basic challenge only)
    "auth": "none",
    # The qop a Digest challenge offers ("auth", "auth-int", "auth-int,auth",
    # ...); auth-int answers are checked against the request body's MD5.
    "digest_qop": "auth",
    # A nonce serves this many accepted answers (0: any number); then the
    # camera draws a new one and answers the old one with a 401 that says
    # stale=true.
    "digest_stale_after": 0,
    # {operation: n}: the next n rightly answered requests of the operation
    # are each told their nonce is stale (a 401 with stale=true and a new
    # nonce, as a camera whose nonces last only a moment does), in a row;
    # then answers are taken again.
    "stale_in_a_row": {},
    # The next request of this operation is refused as a wrong password is,
    # once (a camera's stray 401); GET /refuse?op=<operation> sets it.
    "refuse_once": "",
    # A Digest answer whose nonce count is not above every count that came
    # before it on the same nonce (in the order the requests arrived) is
    # refused as a replay (RFC 7616 3.4), as the wrong password is.
    "digest_nc_rising": False,
    # The camera serves one connection after the other, in the order they
    # were made, as many small cameras do (False: each on its own thread).
    "one_at_a_time": False,
    # Each connection's thread takes up to this many milliseconds (at random)
    # before it checks a Digest answer's nonce count, as a camera that serves
    # its connections on threads does: of two answers of one nonce in flight
    # at once, the higher count may be checked first. 0: at once.
    "digest_check_jitter_ms": 0,
    # Every challenge names a nonce of its own, each good for any number of
    # answers (False: one nonce for all, until it goes stale).
    "digest_nonce_per_challenge": False,
    # The algorithm a Digest challenge names (MD5, SHA-256, SHA-512-256, or
    # their -sess forms); answers are checked with it.
    "digest_algorithm": "MD5",
    "user": "admin",
    "password": "secret",
    "clock_needs_auth": False,  # GetSystemDateAndTime without credentials
    # Further operations answered without credentials, whatever "auth" says
    # (many cameras answer GetCapabilities to anyone).
    "open_ops": [],
    "date": None,               # Date header text; None: the current time; "" no Date header
    "clock": "2026-12-15T10:04:05Z",
    # A running camera clock this many seconds off the real one (None: the
    # fixed "clock"): GetSystemDateAndTime and the Date header tell it, and a
    # UsernameToken whose Created is more than clock_tolerance seconds from it
    # is refused as WS-Security's MessageExpired ("The message has expired").
    # POST /clock?offset=<seconds> sets it anew (a camera whose clock was set).
    "clock_offset": None,
    "clock_tolerance": 300,
    # How a token refused for its time is answered: "expired" (MessageExpired),
    # "not_authorized" (a plain ter:NotAuthorized, HTTP 400) or "401" (as a
    # wrong password is), as many cameras name no reason.
    "stale_answer": "expired",
    "clock_extra": "",          # extra text in the clock reply (e.g. standard-zuzoro)
    # What the clock reply tells: "utc" (UTCDateTime), "local" (only
    # LocalDateTime, the clock's time in time_zone, as some cameras answer)
    # or "both".
    "clock_fields": "utc",
    "time_zone": "CST-8",       # TimeZone.TZ of the clock reply, a POSIX TZ text
    "xaddr_host": "10.0.0.5:8080",
    # How every address the camera hands out (services, subscriptions) is
    # written: "url" (http://<xaddr_host>/<path>), "path" (/<path> alone, a
    # valid xs:anyURI), "user" (http://admin:pw@<xaddr_host>/<path>, a user
    # part), "no_scheme" (<xaddr_host>/<path>).
    "xaddr_form": "url",
    # Paths (prefixes) whose requests are refused as a wrong password is,
    # whatever the credentials (an event service whose users are not the
    # device's).
    "refused_paths": [],
    # Paths (prefixes, as in the service addresses) of services that listen
    # on a port of their own: their addresses name that port beside
    # xaddr_host's host, the device port answers them 404 and their port
    # answers nothing else with anything but 404 (logged as "wrong_port").
    "own_port_paths": [],
    # That port is named but nobody listens there (the service is down, or
    # out of the client's reach).
    "own_port_unreachable": False,
    # Every SOAP request is answered this many milliseconds late (after its
    # Digest count was checked), as a slow camera does; each logged request
    # carries "in_flight", the requests being answered when it arrived
    # (itself included).
    "answer_delay_ms": 0,
    "media": True,
    "media2": False,
    "ptz_xaddr": True,
    "io": {"InputConnectors": 2, "RelayOutputs": 1},
    "device_io": {"VideoSources": 4, "RelayOutputs": 1},
    "http_firmware_upgrade_service": False,
    "osd": True,
    "mask": True,
    # A profile with "audio_only": true has an audio source and no video
    # source or encoder; its GetStreamUri is refused (IncompleteConfiguration).
    # "encoder": false leaves out the video encoder configuration only (a
    # Media 1 camera's H.265 stream, which Media 1 cannot describe);
    # "uri_refused": true refuses its GetStreamUri all the same. "source" is
    # the profile's video source ("VideoSource_<index>" when not given).
    "profiles": [
        {"token": "Profile_1", "name": "main", "encoding": "H264", "width": 1920, "height": 1080,
         "source": "VideoSource_0"},
        {"token": "Profile_2", "name": "main2", "encoding": "H264", "width": 1920, "height": 1080,
         "source": "VideoSource_1"},
        {"token": "Profile_101", "name": "sub", "encoding": "H264", "width": 640, "height": 360,
         "source": "VideoSource_0"},
        {"token": "Profile_201", "name": "sub2", "encoding": "JPEG", "width": 640, "height": 360,
         "source": "VideoSource_1"},
    ],
    # Another profile list served once "after" lists were read (a recorder
    # whose channels gain or lose profiles while it is watched), or None.
    "profiles_later": None,
    "no_uri": [],
    # > 0: every stream address GetStreamUri gives is made this long by a
    # "pad" parameter of its query (a camera's session or signature in it).
    "stream_uri_bytes": 0,
    # The tokens GetVideoSources lists, in order; None: those the profiles
    # name, in the order they first name them.
    "video_sources": None,
    "device_info": {"Manufacturer": "SimCam", "Model": "SC-1", "FirmwareVersion": "1.2.3",
                    "SerialNumber": "SN123", "HardwareId": "HW9"},
    "interface": {"token": "eth0", "enabled": True, "mac": "00:1a:2b:3c:4d:5e", "mtu": 1500,
                  "manual": {"Address": "192.168.1.10", "PrefixLength": 24}, "dhcp": False,
                  "from_dhcp": None},
    "dns": {"FromDHCP": False, "SearchDomain": [], "DNSManual": ["192.168.1.1"], "DNSFromDHCP": []},
    "hostname": "simcam",
    "gateway": "192.168.1.1",
    "protocols": [["HTTP", True, [80]], ["HTTPS", False, [443]], ["RTSP", True, [554]]],
    "users": [["admin", "Administrator"], ["viewer", "User"]],
    # "prefix" (foreign prefixes), "soap11", "mustUnderstand" (a vendor header
    # marked so), "mustUnderstandKnown" (an addressing header marked so, and a
    # vendor one marked false)
    "variant": [],
    # Events: the pull point's pending messages as [topic, IsMotion value]; an
    # empty topic sends a message without Topic. PullMessages hands out all of
    # them (at most MessageLimit) and forgets them.
    "pull_messages": [],
    # The UtcTime of each pulled message, as the camera writes it (some write
    # their local time with its offset from UTC).
    "pull_utc_time": "2026-12-15T10:04:05Z",
    # Every new pull point gets the pull_messages again (a camera whose
    # events go on while its viewers come and go).
    "pull_messages_each_subscription": False,
    # Subscribe reply: "address" (wsa Address), "foreign" (only a vendor child
    # holding the address), "foreign_http_namespace" (the same in a vendor
    # namespace that is an http URI), "none" (an empty reference).
    "subscribe_ref": "address",
    "pullpoint_path": "onvif/pullpoint/1",  # the pull point's path in its address
    # Attributes of the event service's Capabilities.
    "event_caps": {"WSSubscriptionPolicySupport": "true", "WSPullPointSupport": "true"},
    # The event service's path in the XAddr of GetCapabilities; a camera that
    # serves its events at the device service's path also takes the device
    # service's requests there.
    "events_path": "onvif/events",
    "faults": {},               # op -> "500" | "silence" | "cut" | "cut_after_reference" | a HOSTILE kind,
                                # each also as "kind*N" (the first N answers only); "<service>:op"
                                # (e.g. "tev:GetServiceCapabilities") faults that service's form only
    "secret_file": "",          # the file an external entity of a hostile reply names
    # Video encoder configurations by token (children and attributes as XML
    # texts, prefixes tt: and v: = urn:vendor:enc); missing tokens get ENC1/ENC2.
    "vec1": {},
    "vec2": {},
    "imaging": None,            # image settings (children as XML text); None: IMG
    "imaging_raw": None,        # the whole ImagingSettings element as the camera writes it (until a set)
    "noise_reduction": "0.3",   # the noise reduction level of IMG
    "af_modes": ["AUTO", "MANUAL"],
    "aec1": {}, "aec2": {}, "vsc": {},  # like vec1: audio encoder (Media, Media2), video source
    "aec1_missing": False,      # GetAudioEncoderConfiguration answers without a Configuration
    "audio_options": {"sets": 1, "bitrates": 2},
    "vsc_degrees": [0, 90, 180, 270],
    # The scene orientations SetVideoSourceConfiguration takes (empty: any
    # text), as a camera that checks its values: another one is refused.
    "vsc_orientations": [],
    "vec2_count": 1,            # configurations listed by GetVideoEncoderConfigurations
    "enc_options": {"jpeg": 3, "mpeg4": 2, "h264": 4},   # resolutions offered per encoding
    # PTZ: presets as [token, name]; preset tours as {"token", "name", "auto", "state",
    # "spots": [[preset token, pan-tilt speed, stay time text]]}; the PTZ
    # configuration's children (XML text, tt: and v: = urn:vendor:enc).
    "ptz_presets": [["1", "Door"], ["2", "Gate"], ["3", "Yard"]],
    "ptz_presets_by_profile": {},  # ProfileToken -> its own presets (a recorder's channels)
    "ptz_tours": [],
    "ptz_config": None,
    "ptz_aux": ["tt:Wiper|On", "tt:Wiper|Off", "tt:IRLamp|On"],  # auxiliary commands of the first node
    "enc2_options": [{"Encoding": "H264", "Resolutions": 3, "FrameRatesSupported": "30 25 15",
                      "ProfilesSupported": "Main High", "GovLengthRange": "1 150",
                      "ConstantBitRateSupported": "true"}],
}

VENDOR = "urn:vendor:enc"
# Default Media and Media2 encoder configurations of the simulated camera.
ENC1 = ('token="%(tok)s"|<tt:Name>VideoEncoder</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>H264</tt:Encoding>'
        '<tt:Resolution><tt:Width>1920</tt:Width><tt:Height>1080</tt:Height></tt:Resolution>'
        '<tt:Quality>4</tt:Quality><tt:RateControl><tt:FrameRateLimit>25</tt:FrameRateLimit>'
        '<tt:EncodingInterval>1</tt:EncodingInterval><tt:BitrateLimit>4096</tt:BitrateLimit></tt:RateControl>'
        '<tt:H264><tt:GovLength>50</tt:GovLength><tt:H264Profile>Main</tt:H264Profile></tt:H264>'
        '<tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>0.0.0.0</tt:IPv4Address></tt:Address>'
        '<tt:Port>0</tt:Port><tt:TTL>1</tt:TTL><tt:AutoStart>false</tt:AutoStart></tt:Multicast>'
        '<tt:SessionTimeout>PT60S</tt:SessionTimeout><tt:GuaranteedFrameRate>true</tt:GuaranteedFrameRate>'
        '<v:Sharpen>3</v:Sharpen><v:Roi mode="auto"><v:Zone>1</v:Zone></v:Roi>')
ENC2 = ('token="%(tok)s" GovLength="60" Profile="Main" GuaranteedFrameRate="true"|'
        '<tt:Name>VideoEncoder2</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>H265</tt:Encoding>'
        '<tt:Resolution><tt:Width>2560</tt:Width><tt:Height>1440</tt:Height></tt:Resolution>'
        '<tt:RateControl ConstantBitRate="true"><tt:FrameRateLimit>29.97</tt:FrameRateLimit>'
        '<tt:BitrateLimit>6144</tt:BitrateLimit></tt:RateControl>'
        '<tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>239.1.1.1</tt:IPv4Address></tt:Address>'
        '<tt:Port>5000</tt:Port><tt:TTL>2</tt:TTL><tt:AutoStart>false</tt:AutoStart></tt:Multicast>'
        '<tt:Quality>5</tt:Quality><v:Sharpen>3</v:Sharpen><v:Roi mode="auto"><v:Zone>1</v:Zone></v:Roi>')
AUD1 = ('token="%(tok)s"|<tt:Name>AudioEncoder</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>G711</tt:Encoding>'
        '<tt:Bitrate>64</tt:Bitrate><tt:SampleRate>8</tt:SampleRate><tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type>'
        '<tt:IPv4Address>0.0.0.0</tt:IPv4Address></tt:Address><tt:Port>0</tt:Port><tt:TTL>1</tt:TTL>'
        '<tt:AutoStart>false</tt:AutoStart></tt:Multicast><tt:SessionTimeout>PT60S</tt:SessionTimeout>'
        '<v:Agc>on</v:Agc>')
AUD2 = ('token="%(tok)s"|<tt:Name>AudioEncoder2</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>PCMU</tt:Encoding>'
        '<tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>239.1.1.2</tt:IPv4Address></tt:Address>'
        '<tt:Port>5002</tt:Port><tt:TTL>1</tt:TTL><tt:AutoStart>false</tt:AutoStart></tt:Multicast>'
        '<tt:Bitrate>64</tt:Bitrate><tt:SampleRate>8</tt:SampleRate><v:Agc>on</v:Agc>')
VSC = ('token="%(tok)s"|<tt:Name>VideoSourceConfig</tt:Name><tt:UseCount>2</tt:UseCount>'
       '<tt:SourceToken>VideoSource_0</tt:SourceToken><tt:Bounds x="0" y="0" width="1920" height="1080"/>'
       '<tt:Extension><tt:Rotate><tt:Mode>OFF</tt:Mode><tt:Degree>0</tt:Degree></tt:Rotate>'
       '<tt:Extension><tt:SceneOrientation><tt:Mode>MANUAL</tt:Mode><tt:Orientation>AngleFlip</tt:Orientation>'
       '</tt:SceneOrientation></tt:Extension></tt:Extension><v:Corridor>1</v:Corridor>')
# Configurations kept by the simulator: kind -> (config key, default, service namespace).
CONFIG_KINDS = {"trt": ("vec1", "ENC1", TRT), "tr2": ("vec2", "ENC2", TR2), "aec1": ("aec1", "AUD1", TRT),
                "aec2": ("aec2", "AUD2", TR2), "vsc": ("vsc", "VSC", TRT)}
# Element order of the two configuration types (a foreign element may follow them).
# Default image settings: Exposure with Priority, Window and Gain, a three-level
# extension with noise reduction and a vendor member, and a vendor element.
IMG = ('<tt:BacklightCompensation><tt:Mode>OFF</tt:Mode><tt:Level>1</tt:Level></tt:BacklightCompensation>'
       '<tt:Brightness>50</tt:Brightness><tt:ColorSaturation>40</tt:ColorSaturation><tt:Contrast>30</tt:Contrast>'
       '<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:Priority>LowNoise</tt:Priority>'
       '<tt:Window bottom="1" top="0" right="1" left="0"/><tt:MinExposureTime>10</tt:MinExposureTime>'
       '<tt:MaxExposureTime>40000</tt:MaxExposureTime><tt:MinGain>0</tt:MinGain><tt:MaxGain>100</tt:MaxGain>'
       '<tt:ExposureTime>20000</tt:ExposureTime><tt:Gain>7</tt:Gain></tt:Exposure>'
       '<tt:Focus><tt:AutoFocusMode>MANUAL</tt:AutoFocusMode><tt:DefaultSpeed>0.5</tt:DefaultSpeed>'
       '<tt:NearLimit>0.1</tt:NearLimit><tt:FarLimit>9</tt:FarLimit></tt:Focus>'
       '<tt:IrCutFilter>AUTO</tt:IrCutFilter><tt:Sharpness>20</tt:Sharpness>'
       '<tt:WhiteBalance><tt:Mode>AUTO</tt:Mode><tt:CrGain>11</tt:CrGain><tt:CbGain>12</tt:CbGain></tt:WhiteBalance>'
       '<tt:Extension><tt:ImageStabilization><tt:Mode>OFF</tt:Mode></tt:ImageStabilization>'
       '<tt:Extension><tt:IrCutFilterAutoAdjustment><tt:BoundaryType>Common</tt:BoundaryType>'
       '</tt:IrCutFilterAutoAdjustment><tt:Extension><tt:ToneCompensation><tt:Mode>OFF</tt:Mode>'
       '</tt:ToneCompensation><tt:NoiseReduction><tt:Level>%(nr)s</tt:Level></tt:NoiseReduction>'
       '<v:Denoise3d>2</v:Denoise3d></tt:Extension></tt:Extension></tt:Extension><v:Lens>A</v:Lens>')
PTZ_CONFIG = ('<tt:Name>PTZConfig</tt:Name><tt:UseCount>1</tt:UseCount><tt:MoveRamp>2</tt:MoveRamp>'
              '<tt:NodeToken>Node_0</tt:NodeToken>'
              '<tt:DefaultPTZSpeed><tt:PanTilt x="0.5" y="0.25"/><tt:Zoom x="0.75"/></tt:DefaultPTZSpeed>'
              '<tt:DefaultPTZTimeout>PT5S</tt:DefaultPTZTimeout>'
              '<tt:PanTiltLimits><tt:Range><tt:URI>urn:limits</tt:URI><tt:XRange><tt:Min>-1</tt:Min><tt:Max>1</tt:Max>'
              '</tt:XRange><tt:YRange><tt:Min>-1</tt:Min><tt:Max>1</tt:Max></tt:YRange></tt:Range></tt:PanTiltLimits>'
              '<v:Ptz v:mode="fast">7</v:Ptz><v:Wiper>on</v:Wiper>')
VEC1_ORDER = ["Name", "UseCount", "Encoding", "Resolution", "Quality", "RateControl", "MPEG4", "H264", "Multicast",
              "SessionTimeout", "GuaranteedFrameRate"]
VEC2_ORDER = ["Name", "UseCount", "Encoding", "Resolution", "RateControl", "Multicast", "Quality"]

# Children of each request: names in order; "?" optional, "*" any number, "+" one or more.
# SOAP actions that are not "<namespace>/<operation>".
ACTIONS = {
    (TEV, "CreatePullPointSubscription"): TEV + "/EventPortType/CreatePullPointSubscriptionRequest",
    (TEV, "PullMessages"): TEV + "/PullPointSubscription/PullMessagesRequest",
    (TEV, "GetServiceCapabilities"): TEV + "/EventPortType/GetServiceCapabilitiesRequest",
    (TEV, "GetEventProperties"): TEV + "/EventPortType/GetEventPropertiesRequest",
    (WSNT, "Subscribe"): "http://docs.oasis-open.org/wsn/bw-2/NotificationProducer/SubscribeRequest",
    (TEV, "SetSynchronizationPoint"): TEV + "/PullPointSubscription/SetSynchronizationPointRequest",
    (WSNT, "Renew"): "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/RenewRequest",
    (WSNT, "Unsubscribe"): "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/UnsubscribeRequest",
    (TIMG, "Stop"): TIMG + "/FocusStop",
}

REQUESTS = {
    (TEV, "CreatePullPointSubscription"): ["Filter?", "InitialTerminationTime?", "SubscriptionPolicy?"],
    (TEV, "PullMessages"): ["Timeout", "MessageLimit"],
    (WSNT, "Unsubscribe"): [],
    (TEV, "GetServiceCapabilities"): [],
    (TEV, "GetEventProperties"): [],
    (TDS, "GetServiceCapabilities"): [],
    (WSNT, "Subscribe"): ["ConsumerReference", "Filter?", "InitialTerminationTime?", "SubscriptionPolicy?"],
    (TEV, "SetSynchronizationPoint"): [],
    (WSNT, "Renew"): ["TerminationTime"],
    (TDS, "GetCapabilities"): ["Category*"],
    (TDS, "GetServices"): ["IncludeCapability"],
    (TDS, "GetSystemDateAndTime"): [],
    (TDS, "SetSystemDateAndTime"): ["DateTimeType", "DaylightSavings", "TimeZone?", "UTCDateTime?"],
    (TDS, "GetDeviceInformation"): [],
    (TDS, "GetZeroConfiguration"): [],
    (TDS, "GetDNS"): [],
    (TDS, "SetDNS"): ["FromDHCP", "SearchDomain*", "DNSManual*"],
    (TDS, "GetHostname"): [],
    (TDS, "SetHostname"): ["Name"],
    (TDS, "GetNetworkDefaultGateway"): [],
    (TDS, "SetNetworkDefaultGateway"): ["IPv4Address*", "IPv6Address*"],
    (TDS, "GetNetworkInterfaces"): [],
    (TDS, "SetNetworkInterfaces"): ["InterfaceToken", "NetworkInterface"],
    (TDS, "SystemReboot"): [],
    (TDS, "SetSystemFactoryDefault"): ["FactoryDefault"],
    (TDS, "GetNetworkProtocols"): [],
    (TDS, "SetNetworkProtocols"): ["NetworkProtocols+"],
    (TDS, "GetUsers"): [],
    (TDS, "CreateUsers"): ["User+"],
    (TDS, "SetUser"): ["User+"],
    (TDS, "DeleteUsers"): ["Username+"],
    (TRT, "GetServiceCapabilities"): [],
    (TRT, "GetProfiles"): [],
    (TRT, "GetStreamUri"): ["StreamSetup", "ProfileToken"],
    (TRT, "GetVideoSources"): [],
    (TR2, "GetServiceCapabilities"): [],
    (TR2, "GetProfiles"): ["Token?", "Type*"],
    (TR2, "GetStreamUri"): ["Protocol", "ProfileToken"],
    (TIMG, "GetOptions"): ["VideoSourceToken?"],
    (TIMG, "GetImagingSettings"): ["VideoSourceToken?"],
    (TIMG, "SetImagingSettings"): ["VideoSourceToken?", "ImagingSettings", "ForcePersistence?"],
    (TIMG, "GetMoveOptions"): ["VideoSourceToken?"],
    (TIMG, "Move"): ["VideoSourceToken", "Focus"],
    (TIMG, "Stop"): ["VideoSourceToken"],
    (TPTZ, "ContinuousMove"): ["ProfileToken", "Velocity", "Timeout?"],
    (TPTZ, "RelativeMove"): ["ProfileToken", "Translation", "Speed?"],
    (TPTZ, "Stop"): ["ProfileToken", "PanTilt?", "Zoom?"],
    (TPTZ, "GotoHomePosition"): ["ProfileToken", "Speed?"],
    (TPTZ, "SetHomePosition"): ["ProfileToken"],
    (TPTZ, "GetPresets"): ["ProfileToken"],
    (TPTZ, "SetPreset"): ["ProfileToken", "PresetName?", "PresetToken?"],
    (TPTZ, "RemovePreset"): ["ProfileToken", "PresetToken"],
    (TPTZ, "GotoPreset"): ["ProfileToken", "PresetToken", "Speed?"],
    (TPTZ, "GetConfiguration"): ["PTZConfigurationToken"],
    (TPTZ, "GetConfigurationOptions"): ["ConfigurationToken"],
    (TPTZ, "GetNodes"): [],
    (TPTZ, "SendAuxiliaryCommand"): ["ProfileToken", "AuxiliaryData"],
    (TPTZ, "SetConfiguration"): ["PTZConfiguration", "ForcePersistence"],
    (TPTZ, "GetPresetTours"): ["ProfileToken"],
    (TPTZ, "ModifyPresetTour"): ["ProfileToken", "PresetTour"],
    (TPTZ, "CreatePresetTour"): ["ProfileToken"],
    (TPTZ, "OperatePresetTour"): ["ProfileToken", "PresetTourToken", "Operation"],
    (TPTZ, "RemovePresetTour"): ["ProfileToken", "PresetTourToken"],
    (TRT, "GetVideoEncoderConfiguration"): ["ConfigurationToken"],
    (TRT, "GetAudioEncoderConfigurationOptions"): ["ConfigurationToken?", "ProfileToken?"],
    (TRT, "GetAudioEncoderConfiguration"): ["ConfigurationToken"],
    (TRT, "SetAudioEncoderConfiguration"): ["Configuration", "ForcePersistence"],
    (TR2, "GetAudioEncoderConfigurationOptions"): ["ConfigurationToken?", "ProfileToken?"],
    (TR2, "GetAudioEncoderConfigurations"): ["ConfigurationToken?", "ProfileToken?"],
    (TR2, "SetAudioEncoderConfiguration"): ["Configuration"],
    (TRT, "GetVideoSourceConfigurationOptions"): ["ConfigurationToken?", "ProfileToken?"],
    (TRT, "GetVideoSourceConfiguration"): ["ConfigurationToken"],
    (TRT, "SetVideoSourceConfiguration"): ["Configuration", "ForcePersistence"],
    (TRT, "SetVideoEncoderConfiguration"): ["Configuration", "ForcePersistence"],
    (TRT, "GetVideoEncoderConfigurationOptions"): ["ConfigurationToken?", "ProfileToken?"],
    (TR2, "GetVideoEncoderConfigurations"): ["ConfigurationToken?", "ProfileToken?"],
    (TR2, "SetVideoEncoderConfiguration"): ["Configuration"],
    (TR2, "GetVideoEncoderConfigurationOptions"): ["ConfigurationToken?", "ProfileToken?"],
}
# Children of the schema types a request carries (all in the tt namespace).
TYPES = {
    "StreamSetup": ["Stream", "Transport"],
    "Transport": ["Protocol", "Tunnel?"],
    "User": ["Username", "Password?", "UserLevel", "Extension?"],
    "NetworkProtocols": ["Name", "Enabled", "Port+", "Extension?"],
    "NetworkInterface": ["Enabled?", "Link?", "MTU?", "IPv4?", "IPv6?", "Extension?"],
    "Link": ["AutoNegotiation", "Speed", "Duplex"],
    "IPv4": ["Enabled?", "Manual*", "DHCP?"],
    "Manual": ["Address", "PrefixLength"],
    "TimeZone": ["TZ"],
    "UTCDateTime": ["Time", "Date"],
    "Date": ["Year", "Month", "Day"],
    "Time": ["Hour", "Minute", "Second"],
    "DNSManual": ["Type", "IPv4Address?", "IPv6Address?"],
    "Velocity": ["PanTilt?", "Zoom?"],
    "Translation": ["PanTilt?", "Zoom?"],
    "PresetTour": ["Name?", "Status?", "AutoStart", "StartingCondition?", "TourSpot*", "Extension?"],
    "TourSpot": ["PresetDetail", "Speed?", "StayTime?", "Extension?"],
    "PresetDetail": ["PresetToken?", "Home?", "PTZPosition?", "TypeExtension?"],
    "Focus": ["Absolute?", "Relative?", "Continuous?"],
    "Continuous": ["Speed"],
}
ENUMS = {
    "Stream": {"RTP-Unicast", "RTP-Multicast"},
    "Transport/Protocol": {"UDP", "TCP", "RTSP", "HTTP"},
    "UserLevel": {"Administrator", "Operator", "User", "Anonymous", "Extended"},
    "FactoryDefault": {"Hard", "Soft"},
    "DateTimeType": {"Manual", "NTP"},
    "NetworkProtocols/Name": {"HTTP", "HTTPS", "RTSP"},
    "DNSManual/Type": {"IPv4", "IPv6"},
    "GetProfiles/Type": {"All", "VideoSource", "VideoEncoder", "AudioSource", "AudioEncoder", "AudioOutput",
                         "AudioDecoder", "Metadata", "Analytics", "PTZ", "Receiver"},
    "Duplex": {"Full", "Half"},
    "Operation": {"Start", "Stop", "Pause", "Extended"},
}
BOOLEANS = {"AutoStart", "ForcePersistence", "IncludeCapability", "DaylightSavings", "FromDHCP", "Enabled", "DHCP", "AutoNegotiation"}
INTEGERS = {"Port", "PrefixLength", "MTU", "Speed", "Year", "Month", "Day", "Hour", "Minute", "Second"}


class BadRequest(Exception):
    pass


class SoapFault(Exception):
    """Raised by a reply: the request is answered with this Fault element
    (in an envelope) and HTTP status instead."""

    def __init__(self, status, fault):
        super().__init__(fault)
        self.status = status
        self.fault = fault


TZ_LOCK = threading.Lock()


def local_time(zone, utc):
    """The local time of a POSIX TZ text at UTC seconds, as the C library
    reads the zone (a referee the client did not write)."""
    with TZ_LOCK:
        os.environ["TZ"] = zone
        time.tzset()
        return time.localtime(utc)


def is_date_time(text):
    """True for an xs:dateTime whose date is a calendar day and whose time a
    time of day, as a camera's WS-Security check reads the Created of a token."""
    m = re.fullmatch(r"(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(\.\d+)?(Z|[+-]\d\d:\d\d)?", text or "")
    if not m:
        return False
    y, mo, d, h, mi, s = (int(v) for v in m.groups()[:6])
    return (1 <= mo <= 12 and 1 <= d <= calendar.monthrange(y, mo)[1] and h <= 23 and mi <= 59 and s <= 60)


# Services by namespace, and what other modules add (register() of the onvif_sim_<area>.py modules):
# replies by (service, op), plain HTTP handlers by path, actions after an answer, start-up hooks.
SERVICES = {TDS: "tds", TRT: "trt", TR2: "tr2", TIMG: "timg", TPTZ: "tptz", TEV: "tev", WSNT: "wsnt"}
EXTRA_REPLIES = {}
EXTRA_GETS = {}
EXTRA_POSTS = {}
AFTER_ANSWER = {}
STARTUP = []


def local(tag):
    return tag.split("}", 1)[1] if "}" in tag else tag


def ns(tag):
    return tag[1:].split("}", 1)[0] if tag.startswith("{") else ""


def addressing_of(root):
    """The WS-Addressing 1.0 header of a request as logged: action,
    message_id, to and reply_to (its Address); None for each one missing."""
    header = root.find("{%s}Header" % ns(root.tag))

    def text(path):
        e = header.find(path) if header is not None else None
        return e.text.strip() if e is not None and e.text and e.text.strip() else None
    return {"action": text("{%s}Action" % WSA5), "message_id": text("{%s}MessageID" % WSA5),
            "to": text("{%s}To" % WSA5), "reply_to": text("{%s}ReplyTo/{%s}Address" % (WSA5, WSA5))}


def check_sequence(elem, pattern, want_ns, path):
    kids = list(elem)
    i = 0
    for item in pattern:
        name, mult = (item[:-1], item[-1]) if item[-1] in "?*+" else (item, "")
        count = 0
        while i < len(kids) and local(kids[i].tag) == name:
            if ns(kids[i].tag) != want_ns:
                raise BadRequest("%s/%s in namespace %s" % (path, name, ns(kids[i].tag)))
            check_value(kids[i], path + "/" + name)
            count += 1
            i += 1
        if mult == "" and count != 1 or mult == "?" and count > 1 or mult == "+" and count < 1:
            raise BadRequest("%s: %s appears %d times" % (path, name, count))
    if i < len(kids):
        raise BadRequest("%s: unexpected or misplaced %s" % (path, local(kids[i].tag)))


def check_value(elem, path):
    name = local(elem.tag)
    if name in ("Configuration", "ImagingSettings", "PTZConfiguration") or name in EXTENSION_CONFIGS:
        return  # configuration types: logged whole
    text = (elem.text or "").strip()
    if name == "Speed" and (len(elem) or path.endswith("Continuous/Speed")):
        if len(elem):
            check_sequence(elem, ["PanTilt?", "Zoom?"], TT, path)
        elif not re.fullmatch(r"-?\d+(\.\d*)?([eE]-?\d+)?", text):
            raise BadRequest("%s: %r is not a number" % (path, text))
        return
    if name in ("PanTilt", "Zoom") and not len(elem):
        if elem.attrib:  # a vector: x (and y for pan-tilt) numbers, an optional space
            for a in ("x", "y") if name == "PanTilt" else ("x",):
                if not re.fullmatch(r"-?\d+(\.\d*)?([eE]-?\d+)?", elem.get(a, "")):
                    raise BadRequest("%s: attribute %s %r is not a number" % (path, a, elem.get(a)))
            if set(elem.attrib) - {"x", "y", "space"}:
                raise BadRequest("%s: unknown attributes %s" % (path, sorted(elem.attrib)))
            return
        if text not in ("true", "false", "1", "0"):
            raise BadRequest("%s: %r is neither a vector nor a boolean" % (path, text))
        return
    if name == "ConsumerReference":
        addr = elem.find("{%s}Address" % WSA5)
        if addr is None or not (addr.text or "").startswith("http://"):
            raise BadRequest("%s: no WS-Addressing Address" % path)
        return
    if name in ("Timeout", "InitialTerminationTime", "TerminationTime") and not re.fullmatch(r"PT(\d+(\.\d+)?S)", text):
        raise BadRequest("%s: %r is not a duration" % (path, text))
    if name == "MessageLimit" and not re.fullmatch(r"\d+", text):
        raise BadRequest("%s: %r is not a count" % (path, text))
    if name == "StayTime" and not re.fullmatch(r"P(T(\d+(\.\d+)?[HMS])+)", text):
        raise BadRequest("%s: %r is not a duration" % (path, text))
    if name in TYPES:
        check_sequence(elem, TYPES[name], TT, path)
        return
    text = (elem.text or "").strip()
    if len(elem):
        raise BadRequest("%s has children" % path)
    for key, allowed in ENUMS.items():
        if path.endswith("/" + key) and text not in allowed:
            raise BadRequest("%s: %r is not one of %s" % (path, text, sorted(allowed)))
    if name in BOOLEANS and text not in ("true", "false", "1", "0"):
        raise BadRequest("%s: %r is not a boolean" % (path, text))
    if name in INTEGERS and not re.fullmatch(r"-?\d+", text):
        raise BadRequest("%s: %r is not an integer" % (path, text))


def check_config(elem, order, path):
    """Schema members in their order, each at most once, foreign elements only after them."""
    last = -1
    foreign = False
    for kid in elem:
        if ns(kid.tag) != TT:
            foreign = True
            continue
        name = local(kid.tag)
        if foreign or name not in order or order.index(name) <= last:
            raise BadRequest("%s: misplaced or unknown %s" % (path, name))
        last = order.index(name)
    for need in ("Name", "UseCount", "Encoding", "Resolution", "Quality"):
        if elem.find("{%s}%s" % (TT, need)) is None:
            raise BadRequest("%s: %s missing" % (path, need))


def flatten(elem, prefix=""):
    out = {}
    for kid in elem:
        p = prefix + local(kid.tag)
        if len(kid):
            for k, v in flatten(kid, p + "/").items():
                out.setdefault(k, []).extend(v)
        else:
            out.setdefault(p, []).append((kid.text or "").strip())
    return out


def attributes(elem, prefix=""):
    """Attributes of the descendants by path ("Velocity/PanTilt" -> list of dicts)."""
    out = {}
    for kid in elem:
        p = prefix + local(kid.tag)
        if kid.attrib:
            out.setdefault(p, []).append(dict(kid.attrib))
        for k, v in attributes(kid, p + "/").items():
            out.setdefault(k, []).extend(v)
    return out


def xml_escape(s):
    return (str(s).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;"))


def b(v):
    return "true" if v else "false"


class Camera:
    def __init__(self, cfg, log_path):
        self.cfg = cfg
        self.log_path = log_path
        self.lock = threading.Lock()
        self.realm = "SimCam"
        self.nonce = secrets.token_hex(16)
        self.stale_nonce = None  # the nonce before the current one, answered as stale
        # Nonces a run of stale_in_a_row replaced, all answered as stale: a
        # request of another thread may still answer one of them.
        self.retired_nonces = set()
        self.nonce_uses = 0
        self.used_nonces = set()
        self.issued_nonces = set()
        self.nonce_counts = {}  # nonce -> the highest nonce count that arrived with it
        self.checking = {}  # nonce -> answers of it arrived and not yet checked
        self.answering = 0  # SOAP requests being answered now
        self.faulted = {}  # operation -> answers given under a counted fault
        self.encoders = {}  # (service, token) -> stored configuration element
        self.profile_reads = 0
        self.imaging = None  # stored image settings element
        self.presets = [list(p) for p in cfg["ptz_presets"]]
        self.tours = [dict(t) for t in cfg["ptz_tours"]]
        self.pending = [list(m) for m in cfg["pull_messages"]]
        self.ptz_config = None  # stored PTZ configuration element
        self.next_token = 100

    # ---- video encoder configurations -------------------------------------------
    def encoder(self, kind, tok):
        key = (kind, tok)
        if key not in self.encoders:
            cfg_key, default, _ = CONFIG_KINDS[kind]
            text = self.cfg[cfg_key].get(tok) or globals()[default]
            attrs, inner = (text % {"tok": tok}).split("|", 1)
            self.encoders[key] = ET.fromstring('<c:Configuration xmlns:c="%s" xmlns:tt="%s" xmlns:v="%s" %s>%s'
                                               '</c:Configuration>' % (TRT, TT, VENDOR, attrs, inner))
        return self.encoders[key]

    def encoder_xml(self, kind, tok, tag):
        elem = self.encoder(kind, tok)
        elem.tag = "{%s}%s" % (CONFIG_KINDS[kind][2], tag)
        return ET.tostring(elem, encoding="unicode")

    def audio_options(self, service):
        tt = lambda n, v: self.el("tt", n, v)
        o = self.cfg["audio_options"]
        items = lambda n, base: "".join(tt("Items", base * (i + 1)) for i in range(n))
        out = ""
        for i in range(o["sets"]):
            enc = ("G711", "G726", "AAC")[i % 3] if service == "trt" else ("PCMU", "G726", "MP4A-LATM")[i % 3]
            body = tt("Encoding", enc) + tt("BitrateList", items(o["bitrates"], 16)) + tt(
                "SampleRateList", items(o.get("rates", 1), 8))
            out += ("<%s:Options>%s</%s:Options>" % (self.p("tr2"), body, self.p("tr2")) if service == "tr2"
                    else tt("Options", body))
        if service == "trt":
            out = self.el("trt", "Options", out)
        return self.el(service, "GetAudioEncoderConfigurationOptionsResponse", out)

    def source_options(self):
        tt = lambda n, v: self.el("tt", n, v)
        rng = lambda n, a, b2: tt(n, tt("Min", a) + tt("Max", b2))
        body = (tt("BoundsRange", rng("XRange", 0, 10) + rng("YRange", 1, 11) + rng("WidthRange", 2, 1920)
                   + rng("HeightRange", 3, 1080))
                + "".join(tt("VideoSourceTokensAvailable", "VS_%d" % i) for i in range(6))
                + tt("Extension", tt("Rotate", tt("Mode", "OFF") + tt("Mode", "ON") + tt("Mode", "AUTO")
                                     + tt("Mode", "ON") + tt("DegreeList", "".join(
                                         tt("Items", d) for d in self.cfg["vsc_degrees"])))))
        return self.el("trt", "GetVideoSourceConfigurationOptionsResponse", self.el("trt", "Options", body))

    def imaging_settings(self):
        if self.imaging is None and self.cfg.get("imaging_raw"):
            return self.cfg["imaging_raw"]  # as the camera writes it, namespaces and all
        if self.imaging is None:
            inner = self.cfg["imaging"] if self.cfg["imaging"] is not None else IMG % {
                "nr": self.cfg["noise_reduction"]}
            self.imaging = ET.fromstring('<c:ImagingSettings xmlns:c="%s" xmlns:tt="%s" xmlns:v="%s">%s'
                                         '</c:ImagingSettings>' % (TIMG, TT, VENDOR, inner))
        return ET.tostring(self.imaging, encoding="unicode")

    def imaging_reply(self, op, body):
        tt = lambda n, v: self.el("tt", n, v)
        ti = lambda n, v: self.el("timg", n, v)
        rng = lambda n, a, b2: tt(n, tt("Min", a) + tt("Max", b2))
        if op == "GetOptions":
            o = (tt("BacklightCompensation", tt("Mode", "OFF") + tt("Mode", "ON") + rng("Level", 0, 10))
                 + rng("Brightness", 0, 100) + rng("ColorSaturation", 1, 99) + rng("Contrast", 2, 98)
                 + tt("Exposure", tt("Mode", "AUTO") + tt("Priority", "LowNoise") + rng("MinExposureTime", 1, 2)
                      + rng("MaxExposureTime", 1, 2) + rng("MinGain", 0, 1) + rng("MaxGain", 0, 1)
                      + rng("MinIris", 0, 1) + rng("MaxIris", 0, 1) + rng("ExposureTime", 1, 2)
                      + rng("Gain", 0, 48) + rng("Iris", -5, 0))
                 + tt("Focus", "".join(tt("AutoFocusModes", m) for m in self.cfg["af_modes"])
                      + rng("DefaultSpeed", 0, 1))
                 + tt("IrCutFilterModes", "ON") + rng("Sharpness", 3, 97)
                 + tt("WideDynamicRange", tt("Mode", "OFF") + rng("Level", 4, 96))
                 + tt("WhiteBalance", tt("Mode", "AUTO") + rng("YrGain", 5, 95) + rng("YbGain", 6, 94)))
            return ti("GetOptionsResponse", ti("ImagingOptions", o))
        if op == "GetImagingSettings":
            xml = self.imaging_settings()
            return ti("GetImagingSettingsResponse", xml)
        if op == "SetImagingSettings":
            sent = body.find("{%s}ImagingSettings" % TIMG)
            if sent is not None and (len(sent) or (sent.text or "").strip()):
                self.imaging = sent
                self.imaging.tag = "{%s}ImagingSettings" % TIMG
            return ti("SetImagingSettingsResponse", "")
        if op == "GetMoveOptions":
            return ti("GetMoveOptionsResponse", ti("MoveOptions", tt("Continuous", rng("Speed", "-1", "1"))))
        return ti(op + "Response", "")

    def ptz_reply(self, op, body):
        tt = lambda n, v: self.el("tt", n, v)
        pz = lambda n, v: '<tptz:%s xmlns:tptz="%s">%s</tptz:%s>' % (n, TPTZ, v, n)
        f = flatten(body)
        first = lambda k: f.get(k, [""])[0]
        if op == "GetPresets":
            listed = self.cfg["ptz_presets_by_profile"].get(first("ProfileToken"), self.presets)
            return pz("GetPresetsResponse", "".join(
                '<tptz:Preset token="%s">%s%s</tptz:Preset>' % (xml_escape(t), tt("Name", xml_escape(n)), tt(
                    "PTZPosition", '<%s:PanTilt x="0.1" y="0.2"/><%s:Zoom x="0.3"/>' % (self.p("tt"), self.p("tt"))))
                for t, n in listed))
        if op == "SetPreset":
            tok = first("PresetToken")
            if not tok:
                self.next_token += 1
                tok = str(self.next_token)
            self.presets = [p for p in self.presets if p[0] != tok] + [[tok, first("PresetName") or tok]]
            return pz("SetPresetResponse", "<tptz:PresetToken>%s</tptz:PresetToken>" % xml_escape(tok))
        if op == "RemovePreset":
            self.presets = [p for p in self.presets if p[0] != first("PresetToken")]
        if op == "GetConfiguration":
            if self.ptz_config is None:
                inner = self.cfg["ptz_config"] if self.cfg["ptz_config"] is not None else PTZ_CONFIG
                self.ptz_config = ET.fromstring('<c:PTZConfiguration xmlns:c="%s" xmlns:tt="%s" xmlns:v="%s" '
                                                'token="PTZCfg_0">%s</c:PTZConfiguration>' % (TPTZ, TT, VENDOR, inner))
            return pz("GetConfigurationResponse", ET.tostring(self.ptz_config, encoding="unicode"))
        if op == "SetConfiguration":
            self.ptz_config = body.find("{%s}PTZConfiguration" % TPTZ)
        if op == "GetConfigurationOptions":
            return pz("GetConfigurationOptionsResponse",
                      '<tptz:PTZConfigurationOptions>%s</tptz:PTZConfigurationOptions>' % tt("PTZTimeout",
                          tt("Min", "PT1S") + tt("Max", "PT60S")))
        if op == "GetNodes":
            node = (tt("Name", "Node0") + tt("SupportedPTZSpaces", "") + tt("MaximumNumberOfPresets", 255)
                    + tt("HomeSupported", "true") + "".join(tt("AuxiliaryCommands", xml_escape(a))
                                                             for a in self.cfg["ptz_aux"]))
            return pz("GetNodesResponse", '<tptz:PTZNode token="Node_0">%s</tptz:PTZNode>' % node)
        if op == "SendAuxiliaryCommand":
            return pz("SendAuxiliaryCommandResponse", "<tptz:AuxiliaryResponse>ok</tptz:AuxiliaryResponse>")
        if op == "GetPresetTours":
            out = ""
            for t in self.tours:
                spots = "".join(tt("TourSpot", tt("PresetDetail", tt("PresetToken", xml_escape(s[0])))
                                   + tt("Speed", '<%s:PanTilt x="%s" y="%s"/>' % (self.p("tt"), s[1], s[1]))
                                   + tt("StayTime", s[2])) for s in t.get("spots", []))
                out += '<tptz:PresetTour token="%s">%s%s%s%s</tptz:PresetTour>' % (
                    xml_escape(t["token"]), tt("Name", xml_escape(t.get("name", ""))),
                    tt("Status", tt("State", t.get("state", "Idle"))), tt("AutoStart", b(t.get("auto", False))),
                    spots)
            return pz("GetPresetToursResponse", out)
        if op == "CreatePresetTour":
            self.next_token += 1
            tok = "Tour%d" % self.next_token
            self.tours.append({"token": tok, "name": "", "spots": []})
            return pz("CreatePresetTourResponse", "<tptz:PresetTourToken>%s</tptz:PresetTourToken>" % tok)
        if op == "ModifyPresetTour":
            tour = body.find("{%s}PresetTour" % TPTZ)
            spots = []
            for spot in tour.findall("{%s}TourSpot" % TT):
                pt = spot.find("{%s}Speed/{%s}PanTilt" % (TT, TT))
                spots.append([spot.findtext("{%s}PresetDetail/{%s}PresetToken" % (TT, TT)) or "",
                              pt.get("x") if pt is not None else "0", spot.findtext("{%s}StayTime" % TT) or "PT0S"])
            for t in self.tours:
                if t["token"] == tour.get("token"):
                    t.update(name=tour.findtext("{%s}Name" % TT) or "", spots=spots)
        if op == "RemovePresetTour":
            self.tours = [t for t in self.tours if t["token"] != first("PresetTourToken")]
        return pz(op + "Response", "")

    def encoder_options(self):
        tt = lambda n, v: self.el("tt", n, v)
        o = self.cfg["enc_options"]
        rng = lambda n, a, b2: tt(n, tt("Min", a) + tt("Max", b2))
        res = lambda count: "".join(tt("ResolutionsAvailable", tt("Width", 100 + i) + tt("Height", 200 + i))
                                    for i in range(count))
        body = rng("QualityRange", 1, 10)
        body += tt("JPEG", res(o["jpeg"]) + rng("FrameRateRange", 1, 25) + rng("EncodingIntervalRange", 1, 2))
        body += tt("MPEG4", res(o["mpeg4"]) + rng("GovLengthRange", 1, 60) + rng("FrameRateRange", 1, 30)
                   + rng("EncodingIntervalRange", 1, 3) + tt("Mpeg4ProfilesSupported", "SP"))
        body += tt("H264", res(o["h264"]) + rng("GovLengthRange", 1, 150) + rng("FrameRateRange", 1, 60)
                   + rng("EncodingIntervalRange", 1, 4) + tt("H264ProfilesSupported", "Main"))
        body += tt("Extension", tt("H264", res(1) + rng("GovLengthRange", 1, 150) + rng("FrameRateRange", 1, 60)
                                   + rng("EncodingIntervalRange", 1, 4) + tt("H264ProfilesSupported", "Main")
                                   + rng("BitrateRange", 64, 16384)))
        return self.el("trt", "GetVideoEncoderConfigurationOptionsResponse", self.el("trt", "Options", body))

    def encoder2_options(self):
        tt = lambda n, v: self.el("tt", n, v)
        out = ""
        for o in self.cfg["enc2_options"]:
            attrs = "".join(' %s="%s"' % (k, xml_escape(o[k])) for k in
                            ("GovLengthRange", "FrameRatesSupported", "ProfilesSupported", "ConstantBitRateSupported")
                            if k in o)
            body = (tt("Encoding", o["Encoding"]) + tt("QualityRange", tt("Min", "0.5") + tt("Max", "9.5"))
                    + "".join(tt("ResolutionsAvailable", tt("Width", 100 + i) + tt("Height", 200 + i))
                              for i in range(o.get("Resolutions", 1)))
                    + tt("BitrateRange", tt("Min", 32) + tt("Max", 8192)))
            out += "<%s:Options%s>%s</%s:Options>" % (self.p("tr2"), attrs, body, self.p("tr2"))
        return self.el("tr2", "GetVideoEncoderConfigurationOptionsResponse", out)

    def log(self, record):
        with self.lock:
            with open(self.log_path, "a") as f:
                f.write(json.dumps(record) + "\n")

    # ---- replies ----------------------------------------------------------------
    def p(self, prefix):
        if "prefix" in self.cfg["variant"]:
            return {"env": "e", "tds": "dv", "tt": "sc", "trt": "md", "tr2": "m2", "ter": "er", "timg": "im"}[prefix]
        return {"env": "SOAP-ENV", "tds": "tds", "tt": "tt", "trt": "trt", "tr2": "tr2", "ter": "ter",
                "timg": "timg"}[prefix]

    def envelope(self, body):
        env_ns = SOAP11 if "soap11" in self.cfg["variant"] else SOAP12
        e = self.p("env")
        header = ""
        if "mustUnderstand" in self.cfg["variant"]:
            header = ('<%s:Header><v:Session xmlns:v="urn:vendor:session" %s:mustUnderstand="true">42'
                      '</v:Session></%s:Header>' % (e, e, e))
        if "mustUnderstandKnown" in self.cfg["variant"]:  # addressing marked, as most cameras do
            header = ('<%s:Header><wsa:Action xmlns:wsa="%s" %s:mustUnderstand="1">urn:reply</wsa:Action>'
                      '<v:Session xmlns:v="urn:vendor:session" %s:mustUnderstand="false">42</v:Session></%s:Header>'
                      % (e, WSA5, e, e, e))
        decl = ('xmlns:%s="%s" xmlns:%s="%s" xmlns:%s="%s" xmlns:%s="%s" xmlns:%s="%s" xmlns:%s="%s"'
                % (e, env_ns, self.p("tds"), TDS, self.p("tt"), TT, self.p("trt"), TRT, self.p("tr2"), TR2,
                   self.p("ter"), TER)) + ' xmlns:%s="%s"' % (self.p("timg"), TIMG)
        return ('<?xml version="1.0" encoding="UTF-8"?><%s:Envelope %s>%s<%s:Body>%s</%s:Body></%s:Envelope>'
                % (e, decl, header, e, body, e, e))

    def fault(self, code, subcode, reason, sub_prefix=None, sub_ns=None):
        e, t = self.p("env"), self.p("ter")
        decl = ""
        if sub_prefix:  # a subcode of another vocabulary, declared where it is used
            t = sub_prefix
            decl = ' xmlns:%s="%s"' % (sub_prefix, sub_ns)
        if "soap11" in self.cfg["variant"]:
            body = ("<%s:Fault><faultcode>%s:%s</faultcode><faultstring>%s</faultstring></%s:Fault>"
                    % (e, e, "Client" if code == "Sender" else "Server", xml_escape(reason), e))
        else:
            body = ('<%s:Fault%s><%s:Code><%s:Value>%s:%s</%s:Value><%s:Subcode><%s:Value>%s:%s</%s:Value>'
                    '</%s:Subcode></%s:Code><%s:Reason><%s:Text xml:lang="en">%s</%s:Text></%s:Reason></%s:Fault>'
                    % (e, decl, e, e, e, code, e, e, e, t, subcode, e, e, e, e, e, xml_escape(reason), e, e, e))
        return self.envelope(body)

    def own_port_path(self, path):
        path = path.lstrip("/").split("?", 1)[0]
        return any(path.startswith(p) for p in self.cfg["own_port_paths"])

    def x(self, path):
        host = self.cfg["xaddr_host"]
        if self.own_port_path(path):
            host = "%s:%d" % (re.sub(r":\d+$", "", host), self.cfg["_own_port"])
        form = self.cfg["xaddr_form"]
        if form == "path":
            return "/" + path
        if form == "user":
            return "http://admin:pw@%s/%s" % (host, path)
        if form == "no_scheme":
            return "%s/%s" % (host, path)
        return "http://%s/%s" % (host, path)

    def el(self, prefix, name, value):
        q = "%s:%s" % (self.p(prefix), name)
        return "<%s>%s</%s>" % (q, value, q)

    def served_profiles(self):
        """The profiles a GetProfiles reply lists (counted as a profile read)."""
        with self.lock:
            self.profile_reads += 1
        return self.current_profiles()

    def current_profiles(self):
        later = self.cfg["profiles_later"]
        with self.lock:
            reads = self.profile_reads
        return later["profiles"] if later and reads > later["after"] else self.cfg["profiles"]

    def event_reply(self, op, body):
        if op == "CreatePullPointSubscription":
            if self.cfg["pull_messages_each_subscription"]:
                with self.lock:
                    self.pending = [list(m) for m in self.cfg["pull_messages"]]
            return ('<tev:CreatePullPointSubscriptionResponse xmlns:tev="%s" xmlns:wsa5="%s" xmlns:wsnt="%s">'
                    '<tev:SubscriptionReference><wsa5:Address>%s</wsa5:Address></tev:SubscriptionReference>'
                    '<wsnt:CurrentTime>2026-12-15T10:04:05Z</wsnt:CurrentTime>'
                    '<wsnt:TerminationTime>2026-12-15T10:05:05Z</wsnt:TerminationTime>'
                    '</tev:CreatePullPointSubscriptionResponse>' % (TEV, WSA5, WSNT, self.x(self.cfg["pullpoint_path"])))
        if op == "PullMessages":
            limit = int(flatten(body).get("MessageLimit", ["0"])[0])
            with self.lock:
                taken, self.pending = self.pending[:limit], self.pending[limit:]
            msgs = ""
            for topic, value in taken:
                t = ('<wsnt:Topic Dialect="http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet">%s'
                     '</wsnt:Topic>' % topic) if topic else ""
                msgs += ('<wsnt:NotificationMessage>%s<wsnt:Message><tt:Message UtcTime="%s">'
                         '<tt:Data><tt:SimpleItem Name="IsMotion" Value="%s"/></tt:Data></tt:Message>'
                         '</wsnt:Message></wsnt:NotificationMessage>' % (t, self.cfg["pull_utc_time"], value))
            return ('<tev:PullMessagesResponse xmlns:tev="%s" xmlns:wsnt="%s" xmlns:tt="%s" '
                    'xmlns:tns1="http://www.onvif.org/ver10/topics">'
                    '<tev:CurrentTime>2026-12-15T10:04:05Z</tev:CurrentTime>'
                    '<tev:TerminationTime>2026-12-15T10:05:05Z</tev:TerminationTime>%s'
                    '</tev:PullMessagesResponse>' % (TEV, WSNT, TT, msgs))
        if op == "Subscribe":
            kind = self.cfg["subscribe_ref"]
            ref = {"address": '<wsa5:Address>%s</wsa5:Address>' % self.x("onvif/subscription/2"),
                   "foreign": '<v:Ref xmlns:v="urn:vendor:ev">%s</v:Ref>' % self.x("onvif/subscription/3"),
                   # A vendor namespace that is an http URI, and an attribute that names one.
                   "foreign_http_namespace": ('<v:Ref xmlns:v="http://www.vendor.example/ev" v:kind="http://x">'
                                              '<v:At>%s</v:At></v:Ref>' % self.x("onvif/subscription/4")),
                   "none": ""}[kind]
            return ('<wsnt:SubscribeResponse xmlns:wsnt="%s" xmlns:wsa5="%s"><wsnt:SubscriptionReference>%s'
                    '</wsnt:SubscriptionReference><wsnt:CurrentTime>2026-12-15T10:04:05Z</wsnt:CurrentTime>'
                    '</wsnt:SubscribeResponse>' % (WSNT, WSA5, ref))
        if op == "GetServiceCapabilities":
            attrs = "".join(' %s="%s"' % kv for kv in self.cfg["event_caps"].items())
            return ('<tev:GetServiceCapabilitiesResponse xmlns:tev="%s"><tev:Capabilities%s/>'
                    '</tev:GetServiceCapabilitiesResponse>' % (TEV, attrs))
        if op == "SetSynchronizationPoint":
            return '<tev:SetSynchronizationPointResponse xmlns:tev="%s"/>' % TEV
        if op == "GetEventProperties":
            # What a camera lists: its topic set and the dialects it takes.
            return ('<tev:GetEventPropertiesResponse xmlns:tev="%s" xmlns:wsnt="%s" xmlns:wstop="%s" '
                    'xmlns:tns1="http://www.onvif.org/ver10/topics">'
                    '<tev:TopicNamespaceLocation>http://www.onvif.org/onvif/ver10/topics/topicns.xml'
                    '</tev:TopicNamespaceLocation><wsnt:FixedTopicSet>true</wsnt:FixedTopicSet>'
                    '<wstop:TopicSet><tns1:VideoSource><MotionAlarm wstop:topic="true"/></tns1:VideoSource>'
                    '</wstop:TopicSet>'
                    '<wsnt:TopicExpressionDialect>http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet'
                    '</wsnt:TopicExpressionDialect>'
                    '<tev:MessageContentFilterDialect>http://www.onvif.org/ver10/tev/messageContentFilter/ItemFilter'
                    '</tev:MessageContentFilterDialect>'
                    '<tev:MessageContentSchemaLocation>http://www.onvif.org/onvif/ver10/schema/onvif.xsd'
                    '</tev:MessageContentSchemaLocation></tev:GetEventPropertiesResponse>'
                    % (TEV, WSNT, "http://docs.oasis-open.org/wsn/t-1"))
        if op == "Renew":
            return ('<wsnt:RenewResponse xmlns:wsnt="%s"><wsnt:TerminationTime>2026-12-15T10:05:05Z'
                    '</wsnt:TerminationTime></wsnt:RenewResponse>' % WSNT)
        return '<wsnt:UnsubscribeResponse xmlns:wsnt="%s"/>' % WSNT

    def reply(self, service, op, body):
        cfg = self.cfg
        for extension in EXTENSION_REPLIES:
            text = extension(self, service, op, body)
            if text is not None:
                return text
        if (service, op) in EXTRA_REPLIES:
            return EXTRA_REPLIES[(service, op)](self, op, body)
        if service in ("tev", "wsnt"):
            return self.event_reply(op, body)
        if service == "tds" and op == "GetServiceCapabilities":
            p = self.p("tds")
            return self.el("tds", "GetServiceCapabilitiesResponse", self.el("tds", "Capabilities", (
                '<{0}:Network ZeroConfiguration="true"/><{0}:Security TLS1.2="true"/>'
                '<{0}:System DiscoveryBye="true"/>').format(p)))
        tt = lambda n, v: self.el("tt", n, v)
        tds = lambda n, v: self.el("tds", n, v)
        if op == "GetCapabilities":
            caps = tt("Analytics", tt("XAddr", self.x("onvif/analytics")) + tt("RuleSupport", "true")
                      + tt("AnalyticsModuleSupport", "false"))
            dev = tt("XAddr", self.x("onvif/device_service"))
            dev += tt("Network", tt("IPFilter", "false") + tt("ZeroConfiguration", "true") + tt("IPVersion6", "false")
                      + tt("DynDNS", "true"))
            dev += tt("System", tt("DiscoveryResolve", "true") + tt("DiscoveryBye", "true")
                      + tt("RemoteDiscovery", "false") + tt("SystemBackup", "false") + tt("SystemLogging", "true")
                      + tt("FirmwareUpgrade", "true") + tt("SupportedVersions", tt("Major", "2") + tt("Minor", "40"))
                      + tt("Extension", tt("HttpFirmwareUpgrade", "false")))
            if cfg["io"] is not None:
                io = "".join(tt(k, v) for k, v in cfg["io"].items())
                dev += tt("IO", io)
            dev += tt("Security", tt("TLS1.1", "false") + tt("TLS1.2", "true") + tt("OnboardKeyGeneration", "false")
                      + tt("AccessPolicyConfig", "false") + tt("X.509Token", "false") + tt("SAMLToken", "false")
                      + tt("KerberosToken", "false") + tt("RELToken", "false")
                      + tt("Extension", tt("TLS1.0", "true")))
            caps += tt("Device", dev)
            caps += tt("Events", tt("XAddr", self.x(cfg["events_path"])) + tt("WSSubscriptionPolicySupport", "true")
                       + tt("WSPullPointSupport", "true")
                       + tt("WSPausableSubscriptionManagerInterfaceSupport", "false"))
            caps += tt("Imaging", tt("XAddr", self.x("onvif/imaging")))
            if cfg["media"]:
                caps += tt("Media", tt("XAddr", self.x("onvif/Media")) + tt("StreamingCapabilities", tt(
                    "RTPMulticast", "false") + tt("RTP_TCP", "true") + tt("RTP_RTSP_TCP", "true")))
            caps += tt("PTZ", tt("XAddr", self.x("onvif/ptz")) if cfg["ptz_xaddr"] else "")
            ext = ""
            if cfg["device_io"] is not None:
                ext += tt("DeviceIO", tt("XAddr", self.x("onvif/deviceio")) + "".join(
                    tt(k, cfg["device_io"].get(k, 0)) for k in
                    ("VideoSources", "VideoOutputs", "AudioSources", "AudioOutputs", "RelayOutputs")))
            ext += tt("Search", tt("XAddr", self.x("onvif/search")))
            caps += tt("Extension", ext)
            return tds("GetCapabilitiesResponse", tds("Capabilities", caps))
        if op == "GetServices":
            fw = ' HttpFirmwareUpgrade="true"' if cfg["http_firmware_upgrade_service"] else ""
            devcaps = tds("Capabilities", '<%s:Capabilities><%s:System%s/></%s:Capabilities>'
                          % (self.p("tds"), self.p("tds"), fw, self.p("tds")))
            svcs = [(TDS, self.x("onvif/device_service"), devcaps)]
            if cfg["media"]:
                svcs.append((TRT, self.x("onvif/Media"), ""))
            if cfg["media2"]:
                svcs.append((TR2, self.x("onvif/Media2"), ""))
            out = "".join(tds("Service", tds("Namespace", n) + tds("XAddr", a) + c
                                       + tds("Version", tt("Major", "2") + tt("Minor", "0")))
                          for n, a, c in svcs)
            return tds("GetServicesResponse", out)
        if op == "GetSystemDateAndTime":
            utc = calendar.timegm(time.strptime(self.clock_text(), "%Y-%m-%dT%H:%M:%SZ"))

            def date_time(name, t):
                return tt(name, tt("Time", tt("Hour", t.tm_hour) + tt("Minute", t.tm_min) + tt("Second", t.tm_sec))
                          + tt("Date", tt("Year", t.tm_year) + tt("Month", t.tm_mon) + tt("Day", t.tm_mday)))
            fields = cfg["clock_fields"]
            inner = (tt("DateTimeType", "NTP") + tt("DaylightSavings", "true")
                     + tt("TimeZone", tt("TZ", xml_escape(cfg["time_zone"]))))
            if fields in ("utc", "both"):
                inner += date_time("UTCDateTime", time.gmtime(utc))
            if fields in ("local", "both"):
                inner += date_time("LocalDateTime", local_time(cfg["time_zone"], utc))
            return tds("GetSystemDateAndTimeResponse", tds("SystemDateAndTime", inner)) + cfg["clock_extra"]
        if op == "GetDeviceInformation":
            return tds("GetDeviceInformationResponse",
                       "".join(tds(k, xml_escape(v)) for k, v in cfg["device_info"].items()))
        if op == "GetDNS":
            d = cfg["dns"]
            ip = lambda a: tt("Type", "IPv6" if ":" in a else "IPv4") + tt("IPv6Address" if ":" in a else "IPv4Address", a)
            inner = tt("FromDHCP", b(d["FromDHCP"])) + "".join(tt("SearchDomain", s) for s in d["SearchDomain"])
            inner += "".join(tt("DNSFromDHCP", ip(a)) for a in d["DNSFromDHCP"])
            inner += "".join(tt("DNSManual", ip(a)) for a in d["DNSManual"])
            return tds("GetDNSResponse", tds("DNSInformation", inner))
        if op == "GetHostname":
            return tds("GetHostnameResponse", tds("HostnameInformation", tt("FromDHCP", "false")
                                                  + tt("Name", cfg["hostname"])))
        if op == "GetNetworkDefaultGateway":
            return tds("GetNetworkDefaultGatewayResponse", tds("NetworkGateway", tt("IPv4Address", cfg["gateway"])))
        if op == "GetNetworkInterfaces":
            i = cfg["interface"]
            cfgv4 = ""
            if i["manual"]:
                cfgv4 += tt("Manual", tt("Address", i["manual"]["Address"])
                            + tt("PrefixLength", i["manual"]["PrefixLength"]))
            if i["from_dhcp"]:
                cfgv4 += tt("FromDHCP", tt("Address", i["from_dhcp"]["Address"])
                            + tt("PrefixLength", i["from_dhcp"]["PrefixLength"]))
            cfgv4 += tt("DHCP", b(i["dhcp"]))
            link = tt("AdminSettings", tt("AutoNegotiation", "true") + tt("Speed", 100) + tt("Duplex", "Full"))
            link += tt("OperSettings", tt("AutoNegotiation", "true") + tt("Speed", 100) + tt("Duplex", "Full"))
            link += tt("InterfaceType", 6)
            inner = (tt("Enabled", b(i["enabled"])) + tt("Info", tt("Name", "eth0") + tt("HwAddress", i["mac"])
                                                          + tt("MTU", i["mtu"]))
                     + tt("Link", link) + tt("IPv4", tt("Enabled", "true") + tt("Config", cfgv4)))
            return tds("GetNetworkInterfacesResponse",
                       '<%s:NetworkInterfaces token="%s">%s</%s:NetworkInterfaces>'
                       % (self.p("tds"), i["token"], inner, self.p("tds")))
        if op == "SetNetworkInterfaces":
            return tds("SetNetworkInterfacesResponse", tds("RebootNeeded", "false"))
        if op == "SystemReboot":
            return tds("SystemRebootResponse", tds("Message", "Rebooting"))
        if op == "GetNetworkProtocols":
            return tds("GetNetworkProtocolsResponse", "".join(
                tds("NetworkProtocols", tt("Name", n) + tt("Enabled", b(e)) + "".join(tt("Port", p) for p in ports))
                for n, e, ports in cfg["protocols"]))
        if op == "GetUsers":
            return tds("GetUsersResponse", "".join(
                tds("User", tt("Username", u) + tt("UserLevel", lvl)) for u, lvl in cfg["users"]))
        if service == "trt" and op == "GetServiceCapabilities":
            return self.el("trt", "GetServiceCapabilitiesResponse",
                           '<%s:Capabilities SnapshotUri="true" OSD="%s"><%s:ProfileCapabilities MaximumNumberOfProfiles="8"/>'
                           '<%s:StreamingCapabilities RTP_TCP="true"/></%s:Capabilities>'
                           % (self.p("trt"), b(cfg["osd"]), self.p("trt"), self.p("trt"), self.p("trt")))
        if service == "tr2" and op == "GetServiceCapabilities":
            return self.el("tr2", "GetServiceCapabilitiesResponse",
                           '<%s:Capabilities OSD="%s" Mask="%s"><%s:ProfileCapabilities/><%s:StreamingCapabilities/>'
                           '</%s:Capabilities>' % (self.p("tr2"), b(cfg["osd"]), b(cfg["mask"]), self.p("tr2"),
                                                    self.p("tr2"), self.p("tr2")))
        if service == "trt" and op == "GetProfiles":
            return self.el("trt", "GetProfilesResponse", "".join(self.profile(pr, i) for i, pr in
                                                                 enumerate(self.served_profiles())))
        if service == "tr2" and op == "GetProfiles":
            return self.el("tr2", "GetProfilesResponse", "".join(self.profile2(pr, i) for i, pr in
                                                                 enumerate(self.served_profiles())))
        if service == "trt" and op == "GetStreamUri":
            tok = flatten(body).get("ProfileToken", [""])[0]
            uri = "" if tok in cfg["no_uri"] else tt("Uri", xml_escape(self.padded_uri(
                "rtsp://10.0.0.5:554/stream/%s" % tok)))
            return self.el("trt", "GetStreamUriResponse", self.el("trt", "MediaUri", uri + tt(
                "InvalidAfterConnect", "false") + tt("InvalidAfterReboot", "false") + tt("Timeout", "PT0S")))
        if service == "tr2" and op == "GetStreamUri":
            tok = flatten(body).get("ProfileToken", [""])[0]
            uri = "" if tok in cfg["no_uri"] else self.el("tr2", "Uri", xml_escape(self.padded_uri(
                "rtsp://10.0.0.5:554/m2/%s" % tok)))
            return self.el("tr2", "GetStreamUriResponse", uri)
        if op == "GetVideoSources":
            return self.el("trt", "GetVideoSourcesResponse", "".join(
                '<%s:VideoSources token="%s">%s%s</%s:VideoSources>'
                % (self.p("trt"), xml_escape(token), tt("Framerate", 25),
                   tt("Resolution", tt("Width", 1920) + tt("Height", 1080)), self.p("trt"))
                for token in self.video_sources()))
        if op == "GetZeroConfiguration":
            return tds("GetZeroConfigurationResponse", tds("ZeroConfiguration", tt("InterfaceToken", "eth0")
                                                           + tt("Enabled", "false")))
        if service == "timg":
            return self.imaging_reply(op, body)
        if service == "tptz":
            with self.lock:
                return self.ptz_reply(op, body)
        if op == "GetVideoEncoderConfiguration":
            tok = flatten(body).get("ConfigurationToken", [""])[0]
            return self.el("trt", "GetVideoEncoderConfigurationResponse", self.encoder_xml("trt", tok, "Configuration"))
        if op == "GetAudioEncoderConfiguration":
            tok = flatten(body).get("ConfigurationToken", [""])[0]
            conf = "" if cfg["aec1_missing"] else self.encoder_xml("aec1", tok, "Configuration")
            return self.el("trt", "GetAudioEncoderConfigurationResponse", conf)
        if op == "GetAudioEncoderConfigurations":
            tok = flatten(body).get("ConfigurationToken", ["AEC_0"])[0]
            return self.el("tr2", "GetAudioEncoderConfigurationsResponse",
                           self.encoder_xml("aec2", tok, "Configurations"))
        if op == "GetAudioEncoderConfigurationOptions":
            return self.audio_options(service)
        if op == "GetVideoSourceConfiguration":
            tok = flatten(body).get("ConfigurationToken", [""])[0]
            return self.el("trt", "GetVideoSourceConfigurationResponse", self.encoder_xml("vsc", tok, "Configuration"))
        if op == "GetVideoSourceConfigurationOptions":
            return self.source_options()
        if op in ("SetAudioEncoderConfiguration", "SetVideoSourceConfiguration"):
            conf = body.find("{%s}Configuration" % (TRT if service == "trt" else TR2))
            kind = "vsc" if op == "SetVideoSourceConfiguration" else ("aec1" if service == "trt" else "aec2")
            taken = cfg["vsc_orientations"]
            orientation = conf.findtext(".//{%s}SceneOrientation/{%s}Orientation" % (TT, TT))
            if kind == "vsc" and taken and orientation is not None and orientation not in taken:
                raise BadRequest("ter:ConfigModify: Orientation %r is none of %s" % (orientation, "/".join(taken)))
            self.encoders[(kind, conf.get("token", "AEC_0"))] = conf
        if service == "tr2" and op == "GetVideoEncoderConfigurations":
            tok = flatten(body).get("ConfigurationToken", ["VEC_0"])[0]
            return self.el("tr2", "GetVideoEncoderConfigurationsResponse", "".join(
                self.encoder_xml("tr2", tok if i == 0 else "%s_%d" % (tok, i), "Configurations")
                for i in range(cfg["vec2_count"])))
        if op == "SetVideoEncoderConfiguration":
            conf = body.find("{%s}Configuration" % (TRT if service == "trt" else TR2))
            self.encoders[(service, conf.get("token"))] = conf
        if op == "GetVideoEncoderConfigurationOptions":
            return self.encoder_options() if service == "trt" else self.encoder2_options()
        # Setters without reply content.
        prefix = {"tds": "tds", "trt": "trt", "tr2": "tr2"}[service]
        return "<%s:%sResponse/>" % (self.p(prefix), op)

    def vsc(self, pr, i):
        tt = lambda n, v: self.el("tt", n, v)
        source = pr.get("source", "VideoSource_%d" % i)  # "": a camera that leaves the SourceToken out
        return ('<%s:VideoSourceConfiguration token="VSC_%d">%s%s%s%s</%s:VideoSourceConfiguration>'
                % (self.p("tt"), i, tt("Name", "VideoSourceConfig%d" % i), tt("UseCount", 2),
                   tt("SourceToken", source) if source else "",
                   '<%s:Bounds x="0" y="0" width="1920" height="1080"/>' % self.p("tt"), self.p("tt")))

    def profile(self, pr, i):
        tt = lambda n, v: self.el("tt", n, v)
        res = ""
        if pr.get("width") is not None:
            res = tt("Resolution", tt("Width", pr["width"]) + tt("Height", pr["height"]))
        vec = ('<%s:VideoEncoderConfiguration token="VEC_%d">%s%s%s%s%s%s</%s:VideoEncoderConfiguration>'
               % (self.p("tt"), i, tt("Name", "VideoEncoder%d" % i), tt("UseCount", 1), tt("Encoding", pr.get(
                   "encoding", "H264")), res, tt("Quality", "4.0"), tt("RateControl", tt("FrameRateLimit", 25)
                                                                  + tt("EncodingInterval", 1) + tt("BitrateLimit", 4096)),
                  self.p("tt")))
        tok = ' token="%s"' % xml_escape(pr["token"]) if pr.get("token") is not None else ""
        if pr.get("audio_only"):
            return ('<%s:Profiles fixed="true"%s>%s%s</%s:Profiles>'
                    % (self.p("trt"), tok, tt("Name", xml_escape(pr.get("name", "p%d" % i))),
                       self.audio_source(pr, i, "tt", "AudioSourceConfiguration"), self.p("trt")))
        if pr.get("encoder") is False:
            vec = ""
        # "ptz": true gives the profile a PTZ configuration on the camera's node.
        ptz = ('<%s:PTZConfiguration token="PTZCfg_%d">%s%s%s</%s:PTZConfiguration>'
               % (self.p("tt"), i, tt("Name", "PTZ%d" % i), tt("UseCount", 1), tt("NodeToken", "Node_0"),
                  self.p("tt"))) if pr.get("ptz") else ""
        return ('<%s:Profiles fixed="true"%s>%s%s%s%s</%s:Profiles>'
                % (self.p("trt"), tok, tt("Name", xml_escape(pr.get("name", "p%d" % i))), self.vsc(pr, i), vec, ptz,
                   self.p("trt")))

    def audio_source(self, pr, i, prefix, element):
        tt = lambda n, v: self.el("tt", n, v)
        return ('<%s:%s token="ASC_%d">%s%s%s</%s:%s>'
                % (self.p(prefix), element, i, tt("Name", "AudioSourceConfig%d" % i), tt("UseCount", 1),
                   tt("SourceToken", "AudioSource_0"), self.p(prefix), element))

    def padded_uri(self, uri):
        length = self.cfg["stream_uri_bytes"]
        if not length or len(uri) + 6 > length:
            return uri
        return uri + "?pad=" + "p" * (length - len(uri) - 5)

    def refused_uri_tokens(self):
        """The profiles whose GetStreamUri is refused: no video, or marked so."""
        return [pr.get("token") for pr in self.current_profiles() if pr.get("audio_only") or pr.get("uri_refused")]

    def video_sources(self):
        if self.cfg["video_sources"] is not None:
            return self.cfg["video_sources"]
        out = []
        for i, pr in enumerate(self.current_profiles()):
            source = pr.get("source", "VideoSource_%d" % i)
            if not pr.get("audio_only") and source and source not in out:
                out.append(source)
        return out

    def profile2(self, pr, i):
        tt = lambda n, v: self.el("tt", n, v)
        t2 = lambda n, v: self.el("tr2", n, v)
        res = ""
        if pr.get("width") is not None:
            res = tt("Resolution", tt("Width", pr["width"]) + tt("Height", pr["height"]))
        ve = ('<%s:VideoEncoder token="VEC_%d">%s%s%s%s%s%s</%s:VideoEncoder>'
              % (self.p("tr2"), i, tt("Name", "VideoEncoder%d" % i), tt("UseCount", 1), tt("Encoding", pr.get(
                  "encoding", "H264")), res, tt("RateControl", tt("FrameRateLimit", "12.5") + tt("BitrateLimit", 2048)),
                 tt("Quality", "4"), self.p("tr2")))
        vs = self.vsc(pr, i).replace("VideoSourceConfiguration", "VideoSource").replace(
            "<%s:VideoSource " % self.p("tt"), "<%s:VideoSource " % self.p("tr2")).replace(
            "</%s:VideoSource>" % self.p("tt"), "</%s:VideoSource>" % self.p("tr2"))
        tok = ' token="%s"' % xml_escape(pr["token"]) if pr.get("token") is not None else ""
        if pr.get("audio_only"):
            vs, ve = self.audio_source(pr, i, "tr2", "AudioSource"), ""
        return ('<%s:Profiles fixed="true"%s>%s%s</%s:Profiles>'
                % (self.p("tr2"), tok, t2("Name", xml_escape(pr.get("name", "p%d" % i))),
                   t2("Configurations", vs + ve), self.p("tr2")))

    # ---- credentials --------------------------------------------------------------
    def count_arrived(self, header):
        """Notes the nonce count of a Digest answer as its request arrives:
        None without one, else the nonce, the count and whether the count lies
        above every earlier count of that nonce."""
        if not header or not header.startswith("Digest "):
            return None
        fields = {k: v1 or v2 for k, v1, v2 in re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]+))', header)}
        try:
            count = int(fields.get("nc", ""), 16)
        except ValueError:
            return None
        nonce = fields.get("nonce")
        with self.lock:
            last = self.nonce_counts.get(nonce, 0)
            self.nonce_counts[nonce] = max(last, count)
        return {"nonce": nonce, "nc": count, "nc_rising": count > last}

    def count_on_thread(self, header):
        """count_arrived as the connection's own thread does it: after a
        while (digest_check_jitter_ms), noting whether another answer of the
        same nonce arrived and was not yet checked meanwhile (nonce_overlap)."""
        if not header or not header.startswith("Digest "):
            return None
        fields = {k: v1 or v2 for k, v1, v2 in re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]+))', header)}
        nonce = fields.get("nonce")
        with self.lock:
            overlap = self.checking.get(nonce, 0) > 0
            self.checking[nonce] = self.checking.get(nonce, 0) + 1
        jitter = float(self.cfg["digest_check_jitter_ms"])
        if jitter > 0:
            time.sleep(random.uniform(0, jitter) / 1000.0)
        counted = self.count_arrived(header)
        with self.lock:
            self.checking[nonce] -= 1
        if counted is not None:
            counted["nonce_overlap"] = overlap
        return counted

    def check_digest(self, header, method, uri, body=b""):
        if not header or not header.startswith("Digest "):
            return False
        fields = {k: v1 or v2 for k, v1, v2 in re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]+))', header)}
        cfg = self.cfg
        nonce = fields.get("nonce")
        if cfg["auth"] == "digest-every":
            with self.lock:  # every challenge's nonce is good for one answer
                if nonce not in self.issued_nonces or nonce in self.used_nonces:
                    return False
                self.used_nonces.add(nonce)
        elif nonce != self.nonce and nonce != self.stale_nonce and nonce not in self.retired_nonces and not (
                cfg["digest_nonce_per_challenge"] and nonce in self.issued_nonces):
            return False
        if fields.get("username") != cfg["user"] or fields.get("realm") != self.realm:
            return False
        algorithm = cfg["digest_algorithm"]
        if (fields.get("algorithm") or "MD5").lower() != algorithm.lower():
            return False
        hash_name = {"md5": "md5", "sha-256": "sha256", "sha-512-256": "sha512_256"}[
            algorithm.lower().replace("-sess", "")]
        digest = lambda s: hashlib.new(hash_name, s.encode()).hexdigest()
        ha1 = digest("%s:%s:%s" % (cfg["user"], self.realm, cfg["password"]))
        if algorithm.lower().endswith("-sess"):
            ha1 = digest("%s:%s:%s" % (ha1, nonce, fields.get("cnonce")))
        qop = fields.get("qop")
        record = getattr(REQUEST, "record", None)
        if record is not None:
            record["digest_qop"] = qop
        if qop == "auth-int":
            ha2 = digest("%s:%s:%s" % (method, fields.get("uri", uri), hashlib.new(hash_name, body).hexdigest()))
        else:
            ha2 = digest("%s:%s" % (method, fields.get("uri", uri)))
        if cfg["auth"] == "digest-noqop":
            if qop is not None:
                return False
            want = digest("%s:%s:%s" % (ha1, nonce, ha2))
        else:
            offered = [q.strip() for q in cfg["digest_qop"].split(",")]
            if qop not in offered:
                return False
            want = digest("%s:%s:%s:%s:%s:%s" % (ha1, nonce, fields.get("nc"), fields.get("cnonce"), qop, ha2))
        if fields.get("response") != want:
            return False
        if cfg["auth"] != "digest-every" and (nonce == self.stale_nonce or nonce in self.retired_nonces) and \
                nonce != self.nonce:
            if record is not None:
                record["stale_nonce"] = True
            return False
        op = record.get("op") if record is not None else None
        with self.lock:
            stale_run = cfg["auth"] != "digest-every" and cfg["stale_in_a_row"].get(op, 0) > 0
            if stale_run:
                cfg["stale_in_a_row"][op] -= 1
                self.retired_nonces.add(self.nonce)
                self.stale_nonce, self.nonce, self.nonce_uses = self.nonce, secrets.token_hex(16), 0
        if stale_run:
            record["stale_nonce"] = True
            record["stale_in_a_row"] = True
            return False
        with self.lock:
            self.nonce_uses += 1
            if cfg["digest_stale_after"] and self.nonce_uses >= cfg["digest_stale_after"]:
                self.stale_nonce, self.nonce, self.nonce_uses = self.nonce, secrets.token_hex(16), 0
        return True

    def clock_now(self):
        """The camera's clock in seconds since 1970 (UTC), or None for the fixed one."""
        offset = self.cfg["clock_offset"]
        return None if offset is None else time.time() + float(offset)

    def clock_text(self):
        now = self.clock_now()
        if now is None:
            return self.cfg["clock"]
        return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(now))

    def stale_token(self, root):
        """True when a running clock finds the token's Created too far from it."""
        now = self.clock_now()
        created = root.findtext(".//{%s}Security/{%s}UsernameToken/{%s}Created" % (WSSE, WSSE, WSU))
        if now is None or created is None:
            return False
        try:
            t = calendar.timegm(time.strptime(created[:19], "%Y-%m-%dT%H:%M:%S"))
        except ValueError:
            return True
        return abs(t - now) > float(self.cfg["clock_tolerance"])

    def check_wsse(self, root, record):
        tok = root.find(".//{%s}Security/{%s}UsernameToken" % (WSSE, WSSE))
        if tok is None:
            return False
        user = tok.findtext("{%s}Username" % WSSE)
        pw = tok.find("{%s}Password" % WSSE)
        nonce = tok.find("{%s}Nonce" % WSSE)
        created = tok.findtext("{%s}Created" % WSU)
        record["wsse"] = {"user": user, "created": created, "nonce": nonce.text if nonce is not None else None,
                          "id": tok.get("{%s}Id" % WSU),
                          "timestamp": root.findtext(".//{%s}Security/{%s}Timestamp/{%s}Created" % (WSSE, WSU, WSU))}
        if pw is None or nonce is None or created is None or pw.get("Type") != DIGEST_TYPE:
            raise BadRequest("UsernameToken without digest password, nonce or created")
        if not is_date_time(created):
            record["created_invalid"] = True
            raise BadRequest("wsu:Created %r is not an xs:dateTime" % created)
        if nonce.get("EncodingType") != NONCE_TYPE:
            raise BadRequest("nonce encoding type %r" % nonce.get("EncodingType"))
        raw = base64.b64decode(nonce.text)
        record["wsse"]["nonce_bytes"] = len(raw)
        want = base64.b64encode(hashlib.sha1(raw + created.encode() + self.cfg["password"].encode()).digest()).decode()
        return user == self.cfg["user"] and pw.text == want


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    camera = None

    def log_message(self, *args):
        pass

    def date_time_string(self, timestamp=None):
        d = self.camera.cfg["date"]
        return d if d else super().date_time_string(self.camera.clock_now() or timestamp)

    def send_header(self, key, value):
        if key == "Date" and self.camera.cfg["date"] == "":
            return
        super().send_header(key, value)

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def answer(self, status, text, extra=None):
        data = text.encode()
        delay = float(self.camera.cfg["answer_delay_ms"])
        if delay > 0 and getattr(self, "delay_answer", False):
            time.sleep(delay / 1000.0)
        self.send_response(status)
        ctype = "text/xml" if "soap11" in self.camera.cfg["variant"] else "application/soap+xml"
        self.send_header("Content-Type", ctype + "; charset=utf-8")
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.close_connection = True

    def do_GET(self):
        handler = EXTRA_GETS.get(self.path.split("?", 1)[0])
        if handler:
            handler(self)
        else:
            self.answer(404, "")

    def do_POST(self):
        cam = self.camera
        cfg = cam.cfg
        if cfg["own_port_paths"]:
            at_own_port = self.server.server_address[1] == cfg["_own_port"]
            if cam.own_port_path(self.path) != at_own_port:
                self.read_body()
                cam.log({"kind": "wrong_port", "path": self.path, "port": self.server.server_address[1]})
                self.answer(404, "")
                return
        with cam.lock:
            cam.answering += 1
            self.in_flight = cam.answering
        self.delay_answer = True
        try:
            self.post()
        finally:
            with cam.lock:
                cam.answering -= 1

    def post(self):
        if self.path in EXTRA_POSTS:
            EXTRA_POSTS[self.path](self)
            return
        cam = self.camera
        cfg = cam.cfg
        # Counted as the header arrives, before the body is read.
        counted = cam.count_on_thread(self.headers.get("Authorization"))
        raw = self.read_body()
        record = {"kind": "request", "path": self.path, "in_flight": self.in_flight}
        record.update(counted or {})
        try:
            root = ET.fromstring(raw)
            REQUEST.root = root
            if root.tag not in ("{%s}Envelope" % SOAP12, "{%s}Envelope" % SOAP11):
                raise BadRequest("not a SOAP envelope: %s" % root.tag)
            body = root.find("{%s}Body" % ns(root.tag))
            if body is None or len(body) != 1:
                raise BadRequest("Body must hold one element")
            op_elem = body[0]
            key = (ns(op_elem.tag), local(op_elem.tag))
            service = {**SERVICES, **EXTENSION_SERVICES}.get(key[0], "?")
            record.update(op=key[1], service=service)
            m = re.search(r'action="([^"]*)"', self.headers.get("Content-Type", ""))
            action = m.group(1) if m else self.headers.get("SOAPAction", "").strip('"')
            record["wsa"] = addressing_of(root)
            REQUEST.action = action
            REQUEST.record = record
            for check in REQUEST_CHECKS:  # (the strict mode of onvif_sim_strict.py)
                refusal = check(cam, self.path, key, op_elem)
                if refusal:
                    status, code, subcode, reason = refusal
                    record.update(error=reason, refusal=subcode, raw=raw[:8000].decode("utf-8", "replace"))
                    cam.log(record)
                    self.answer(status, cam.fault(code, subcode, reason))
                    return
            if key not in REQUESTS:
                raise BadRequest("unknown operation %s" % (key,))
            if action != ACTIONS.get(key, "%s/%s" % (key[0], key[1])):
                raise BadRequest("action %r for %s" % (action, key[1]))
            check_sequence(op_elem, REQUESTS[key], key[0], key[1])
            record["values"] = flatten(op_elem)
            record["attrs"] = attributes(op_elem)
            conf = op_elem.find("{%s}Configuration" % key[0])
            if key[1] == "SetVideoEncoderConfiguration" and conf is not None:
                check_config(conf, VEC1_ORDER if service == "trt" else VEC2_ORDER, key[1] + "/Configuration")
            if conf is not None:
                record["config"] = {"children": [kid.tag for kid in conf], "attrs": dict(conf.attrib),
                                    "xml": ET.tostring(conf, encoding="unicode")}
            ptz_conf = op_elem.find("{%s}PTZConfiguration" % TPTZ)
            if ptz_conf is not None:
                record["config"] = {"children": [kid.tag for kid in ptz_conf], "attrs": dict(ptz_conf.attrib),
                                    "xml": ET.tostring(ptz_conf, encoding="unicode")}
            settings = op_elem.find("{%s}ImagingSettings" % TIMG)
            if settings is not None:
                record["config"] = {"children": [kid.tag for kid in settings],
                                    "xml": ET.tostring(settings, encoding="unicode")}
            for kid in op_elem:
                if local(kid.tag) in EXTENSION_CONFIGS:
                    record["config"] = {"children": [k.tag for k in kid], "attrs": dict(kid.attrib),
                                        "xml": ET.tostring(kid, encoding="unicode")}
            to = root.find("{%s}Header/{%s}To" % (ns(root.tag), WSA5))
            if to is not None:
                record["wsa_to"] = to.text
            record["digest_header"] = bool(self.headers.get("Authorization"))
            record["authorization_scheme"] = (self.headers.get("Authorization") or "").split(" ", 1)[0]
            # Credentials.
            auth = cfg["auth"]
            if key[1] == "GetSystemDateAndTime" and not cfg["clock_needs_auth"]:
                auth = "none"
            if key[1] in cfg["open_ops"]:
                auth = "none"
            wsse_ok = cam.check_wsse(root, record)
            stale = wsse_ok and cam.stale_token(root)
            if stale and cfg["stale_answer"] == "expired":
                record.update(auth_ok=False, stale_token=True)
                cam.log(record)
                self.answer(400, cam.fault("Sender", "MessageExpired", "The message has expired", "wsse", WSSE))
                return
            if stale and cfg["stale_answer"] == "not_authorized":
                record.update(auth_ok=False, stale_token=True)
                cam.log(record)
                self.answer(400, cam.fault("Sender", "NotAuthorized", "Sender not Authorized"))
                return
            if stale:  # "401": refused below as any token that does not check
                record["stale_token"] = True
                wsse_ok = False
            ok = True
            if auth in ("digest", "digest-noqop", "digest-fault", "digest-every"):
                ok = cam.check_digest(self.headers.get("Authorization"), "POST", self.path, raw)
            elif auth == "basic":
                want = "Basic " + base64.b64encode(("%s:%s" % (cfg["user"], cfg["password"])).encode()).decode()
                ok = self.headers.get("Authorization") == want
            elif auth in ("wsse", "wsse400"):
                ok = wsse_ok
            elif auth == "digest+wsse":  # a camera that asks for both on every request
                ok = wsse_ok and cam.check_digest(self.headers.get("Authorization"), "POST", self.path, raw)
            if ok and auth.startswith("digest") and cfg["digest_nc_rising"] and counted and not counted["nc_rising"]:
                ok = False
            if ok and auth != "none" and any(self.path.lstrip("/").startswith(p) for p in cfg["refused_paths"]):
                ok = False
                record["path_refused"] = True
            with cam.lock:  # one request refused although its credentials are right
                if ok and auth != "none" and cfg["refuse_once"] == key[1]:
                    cfg["refuse_once"] = ""
                    ok = False
                    record["stray_refusal"] = True
            record["auth_ok"] = ok
            cam.log(record)
            if not ok:
                if auth == "wsse400" or (auth == "digest-fault" and not self.headers.get("Authorization")):
                    self.answer(400, cam.fault("Sender", "NotAuthorized", "Sender not Authorized"))
                    return
                if auth == "basic":
                    self.answer(401, cam.fault("Sender", "NotAuthorized", "Sender not Authorized"),
                                {"WWW-Authenticate": 'Basic realm="%s"' % cam.realm})
                    return
                nonce = cam.nonce
                if auth == "digest-every" or cfg["digest_nonce_per_challenge"]:
                    nonce = secrets.token_hex(16)
                    with cam.lock:
                        cam.issued_nonces.add(nonce)
                challenge = 'Digest realm="%s", nonce="%s", algorithm=%s' % (cam.realm, nonce, cfg["digest_algorithm"])
                if record.get("stale_nonce"):
                    challenge += ", stale=true"
                if auth in ("digest", "digest+wsse", "digest-fault", "digest-every"):
                    challenge += ', qop="%s"' % cfg["digest_qop"]
                self.answer(401, cam.fault("Sender", "NotAuthorized", "Sender not Authorized"),
                            {"WWW-Authenticate": challenge})
                return
            fault_key = "%s:%s" % (service, key[1])
            if fault_key not in cfg["faults"]:
                fault_key = key[1]
            fault = cfg["faults"].get(fault_key)
            if fault and "*" in fault:  # "kind*N": the first N answers of the operation only
                kind, _, times = fault.partition("*")
                with cam.lock:
                    done = cam.faulted.get(fault_key, 0)
                    cam.faulted[fault_key] = done + 1
                fault = kind if done < int(times) else None
            if fault == "500":
                self.answer(500, cam.fault("Receiver", "Action", "internal error"))
                return
            if fault == "silence":
                self.rfile.read(1)  # until the client gives up and closes
                self.close_connection = True
                return
            if key[1] == "SetNetworkDefaultGateway" and not usable_gateways(record["values"]):
                # A camera checks the gateway it is given, as the standard's
                # InvalidGatewayAddress fault has it.
                self.answer(400, cam.fault("Sender", "InvalidArgVal", "the gateway is no address of a host"))
                return
            if key[1] == "GetStreamUri" and record["values"].get("ProfileToken", [""])[0] in cam.refused_uri_tokens():
                self.answer(500, cam.fault("Receiver", "IncompleteConfiguration",
                                           "the profile has no stream to offer"))
                return
            try:
                text = cam.envelope(cam.reply(service, key[1], op_elem))
            except SoapFault as refused:
                self.answer(refused.status, cam.envelope(refused.fault))
                return
            if fault == "cut":
                text = text[: len(text) // 2]
            if fault in HOSTILE:
                text = HOSTILE[fault](text, cfg)
            if fault == "cut_after_reference":  # the subscription is made, its reply breaks off
                end = text.find("SubscriptionReference>", text.find("</", text.find("SubscriptionReference>")))
                text = text[: end + len("SubscriptionReference>")] if end >= 0 else text
            self.answer(200, text)
            if key[1] in AFTER_ANSWER:
                AFTER_ANSWER[key[1]](cam, op_elem)
        except (BadRequest, ET.ParseError) as e:
            record["error"] = str(e)
            record["raw"] = raw[:8000].decode("utf-8", "replace")
            cam.log(record)
            self.answer(400, cam.fault("Sender", "InvalidArgVal", str(e)))


# IPv4 blocks no host has or a device is never routed through.
NO_GATEWAY_BLOCKS = [ipaddress.ip_network(n) for n in ("0.0.0.0/8", "127.0.0.0/8", "224.0.0.0/4", "240.0.0.0/4")]


def usable_gateways(values):
    """Every IPv4 gateway of a SetNetworkDefaultGateway is a dotted address outside those blocks."""
    for text in values.get("IPv4Address", []):
        try:
            address = ipaddress.IPv4Address(text)
        except ValueError:
            return False
        if any(address in block for block in NO_GATEWAY_BLOCKS):
            return False
    return True


# Hostile replies: the reply's first text (the body's first leaf value) or its
# first element is turned into what a broken or malicious camera may send.
def _first_text(text, payload):
    body = re.search(r"<[^>]*Body>", text)
    m = re.compile(r">([^<]+)<").search(text, body.end() - 1)
    return text[: m.start(1)] + payload + text[m.end(1):]


def _entity_bomb(text, cfg):
    ents = '<!ENTITY lol0 "lollollollollol">' + "".join(
        '<!ENTITY lol%d "%s">' % (i, ("&lol%d;" % (i - 1)) * 10) for i in range(1, 10))
    text = text.replace("?>", "?><!DOCTYPE lolz [%s]>" % ents, 1)
    return _first_text(text, "&lol9;")


def _external_entity(text, cfg):
    text = text.replace("?>", '?><!DOCTYPE r [<!ENTITY xxe SYSTEM "file://%s">]>' % cfg["secret_file"], 1)
    return _first_text(text, "&xxe;")


def _nested_after(start_tags):
    """Nesting far past any real reply, after the Body's first start_tags start tags."""
    def transform(text, cfg):
        at = re.search(r"<[^>]*Body>" + "<[^>]*>" * start_tags, text).end()
        depth = 200000
        return text[:at] + '<v:x xmlns:v="urn:vendor">' * depth + "</v:x>" * depth + text[at:]
    return transform


HOSTILE = {
    "deep_inner": _nested_after(2),  # inside the reply's first member (a configuration read whole)
    "entity_bomb": _entity_bomb,
    "external_entity": _external_entity,
    "unknown_entity": lambda text, cfg: _first_text(text, "&nosuch;"),
    "deep": _nested_after(1),  # beside the reply's members, as an unknown extension
    "garbage": lambda text, cfg: "\x00\xff<<&&<!-- " + text[:40],
    "not_soap": lambda text, cfg: '<?xml version="1.0"?><html><body>login</body></html>',
}


def self_signed(folder, name):
    key = os.path.join(folder, name + ".key")
    crt = os.path.join(folder, name + ".crt")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", crt,
                    "-days", "2", "-subj", "/CN=simcam-" + name], check=True, capture_output=True)
    return crt, key


class Stalling:
    """A listener whose new connections can be held back for a while (GET
    /stall_own_port?ms=<n>; ms=0 ends a stall at once): its accept queue is
    kept full meanwhile, so the kernel drops each new connection's SYN and
    the client sends it again later (after 1, 3, 7 s...), as on a lossy
    network."""
    stall_until = 0.0
    filler = None
    released = None

    def stall(self, ms):
        if self.released is None:
            self.released = threading.Event()
        if ms <= 0:
            self.stall_until = 0.0
            self.released.set()
            return
        self.released.clear()
        self.stall_until = time.monotonic() + ms / 1000.0
        self.socket.listen(0)  # one queued connection fills the queue
        self.filler = socket.create_connection(self.server_address[:2])

    def get_request(self):
        left = self.stall_until - time.monotonic()
        if left > 0 and self.released is not None:
            self.released.wait(left)
        if self.filler is not None:
            self.filler.close()
            self.filler = None
            self.socket.listen(self.request_queue_size)
        return super().get_request()


def server_class(cfg, host, stalling=False):
    """The server of the camera's ports; an IPv6 host (--host ::1) is served over IPv6."""
    base = HTTPServer if cfg["one_at_a_time"] else ThreadingHTTPServer
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    return type("SimServer", (Stalling, base) if stalling else (base,), {"address_family": family})


def stall_own_port(h):
    m = re.fullmatch(r"ms=(\d+)", h.path.split("?", 1)[1] if "?" in h.path else "")
    own = getattr(h.camera, "own_server", None)
    if not m or own is None:
        h.answer(400, "ms=<milliseconds> and own_port_paths wanted")
        return
    own.stall(int(m.group(1)))
    h.camera.log({"kind": "own_port_stalled", "ms": int(m.group(1))})
    h.answer(200, "stalled")


def run_http(args, cfg):
    Handler.camera = Camera(cfg, args.log)
    server = server_class(cfg, args.host)((args.host, args.port), Handler)
    server.daemon_threads = True
    if args.https:
        folder = args.cert_dir or tempfile.mkdtemp()
        crt, key = (args.cert, args.key) if args.cert else self_signed(folder, "cam")
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(crt, key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    if cfg["own_port_paths"]:
        own = server_class(cfg, args.host, stalling=True)((args.host, 0), Handler)
        own.daemon_threads = True
        Handler.camera.own_server = own
        if args.https:
            own.socket = ctx.wrap_socket(own.socket, server_side=True)
        cfg["_own_port"] = own.server_address[1]
        if cfg["own_port_unreachable"]:
            own.server_close()
        else:
            threading.Thread(target=own.serve_forever, daemon=True).start()
    for hook in STARTUP:
        hook(Handler.camera, server)
    print(server.server_address[1], flush=True)
    server.serve_forever()


PROBE_MATCH = """<?xml version="1.0" encoding="UTF-8"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope"
 xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing"
 xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery" xmlns:dn="http://www.onvif.org/ver10/network/wsdl">
<SOAP-ENV:Header><wsa:MessageID>uuid:%(mid)s</wsa:MessageID><wsa:RelatesTo>%(rel)s</wsa:RelatesTo>
<wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>
<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action></SOAP-ENV:Header>
<SOAP-ENV:Body><d:ProbeMatches><d:ProbeMatch><wsa:EndpointReference><wsa:Address>%(ep)s</wsa:Address>
</wsa:EndpointReference><d:Types>dn:NetworkVideoTransmitter</d:Types><d:Scopes>%(scopes)s</d:Scopes>
<d:XAddrs>%(xaddrs)s</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch></d:ProbeMatches>
</SOAP-ENV:Body></SOAP-ENV:Envelope>"""


def run_discovery(args, cfg):
    group = "239.255.255.250"
    rx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    rx.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    rx.bind(("", 3702))
    mreq = struct.pack("4s4s", socket.inet_aton(group), socket.inet_aton("127.0.0.1"))
    rx.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, mreq)
    tx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    tx.bind((args.answer_from, 0))
    cam = Camera(cfg, args.log)
    print(3702, flush=True)
    while True:
        data, peer = rx.recvfrom(65535)
        record = {"kind": "request", "op": "Probe", "from": peer[0]}
        try:
            root = ET.fromstring(data)
            if root.tag != "{%s}Envelope" % SOAP12:
                raise BadRequest("not a SOAP 1.2 envelope")
            hdr = root.find("{%s}Header" % SOAP12)
            action = hdr.findtext("{%s}Action" % WSA04) if hdr is not None else None
            to = hdr.findtext("{%s}To" % WSA04) if hdr is not None else None
            mid = hdr.findtext("{%s}MessageID" % WSA04) if hdr is not None else None
            if action != "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe":
                raise BadRequest("action %r" % action)
            if to != "urn:schemas-xmlsoap-org:ws:2005:04:discovery" or not mid:
                raise BadRequest("To %r or MessageID %r" % (to, mid))
            probe = root.find("{%s}Body/{%s}Probe" % (SOAP12, WSDD))
            if probe is None:
                raise BadRequest("no Probe")
            check_sequence(probe, ["Types", "Scopes?"], WSDD, "Probe")
            types = probe.findtext("{%s}Types" % WSDD)
            if (types or "").partition(":")[2] != "NetworkVideoTransmitter":
                raise BadRequest("Types %r" % types)
            record["message_id"] = mid
            cam.log(record)
        except (BadRequest, ET.ParseError) as e:
            record["error"] = str(e)
            cam.log(record)
            continue
        for dev in cfg.get("devices", []):
            text = PROBE_MATCH % {"mid": secrets.token_hex(8), "rel": xml_escape(mid), "ep": xml_escape(dev["endpoint"]),
                                  "scopes": xml_escape(dev.get("scopes", "")), "xaddrs": xml_escape(dev["xaddrs"])}
            if dev.get("hostile"):  # a HOSTILE kind
                text = HOSTILE[dev["hostile"]](text, cfg)
            tx.sendto(text.encode(), peer)


# Operations of further services live in modules of their own next to this one
# (onvif_sim_<area>.py, each with register(sim)); they add their requests,
# checks, defaults and replies to the tables here.
EXTENSION_SERVICES = {}  # namespace -> service name
REQUEST = threading.local()  # root: the envelope of the request this thread answers
EXTENSION_CONFIGS = set()  # request members logged whole as "config"
EXTENSION_REPLIES = []  # (camera, service, op, body) -> reply text, or None when not theirs
REQUEST_CHECKS = []  # (camera, path, (namespace, op), body) -> (status, code, subcode, reason) or None


def load_extensions():
    here = os.path.dirname(os.path.abspath(__file__))
    if here not in sys.path:
        sys.path.insert(0, here)
    for name in sorted(os.listdir(here)):
        if name.startswith("onvif_sim_") and name.endswith(".py"):
            importlib.import_module(name[:-3]).register(sys.modules[__name__])


def end_with_parent():
    """Ends this process when the test that started it is gone (even after a crash)."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            threading.Event().wait(0.5)
        os._exit(0)
    threading.Thread(target=watch, daemon=True).start()


load_extensions()


def camera_setting(key, pattern, convert, wanted, setting, kind, answer, logged):
    """A GET handler of "?<key>=<value>" that sets one setting of the running
    camera and logs {"kind": kind} (with the value when logged)."""
    def handler(h):
        query = h.path.split("?", 1)[1] if "?" in h.path else ""
        m = re.fullmatch(r"%s=(%s)" % (key, pattern), query)
        if not m:
            h.answer(400, "%s=<%s> wanted" % (key, wanted))
            return
        value = convert(m.group(1))
        h.camera.cfg[setting] = value
        h.camera.log({"kind": kind, key: value} if logged else {"kind": kind})
        h.answer(200, answer)
    return handler


# GET /clock?offset=<seconds>: the camera's running clock is set anew.
EXTRA_GETS["/clock"] = camera_setting("offset", r"-?\d+", int, "seconds", "clock_offset", "clock_set", "clock set",
                                      True)
# GET /password?value=<text>: the camera's password is changed (by its owner,
# on its own page); the log does not hold it.
EXTRA_GETS["/password"] = camera_setting("value", r"[A-Za-z0-9]+", str, "letters and digits", "password",
                                         "password_set", "password set", False)

# GET /stall_own_port?ms=<n>: new connections to the own port wait (Stalling); ms=0 ends the wait.
EXTRA_GETS["/stall_own_port"] = stall_own_port

# GET /refuse?op=<operation>: the next request of that operation is refused.
EXTRA_GETS["/refuse"] = camera_setting("op", r"[A-Za-z]+", str, "an operation", "refuse_once", "refuse_set",
                                       "refusal set", True)
# GET /refuse_paths?paths=<prefix>,<prefix>: from now on requests to these
# paths are refused whatever the credentials (refused_paths; none: empty).
EXTRA_GETS["/refuse_paths"] = camera_setting("paths", r"[A-Za-z0-9/_.,-]*", lambda v: [p for p in v.split(",") if p],
                                             "path prefixes", "refused_paths", "refused_paths_set",
                                             "refused paths set", True)


def main():
    end_with_parent()
    ap = argparse.ArgumentParser()
    ap.add_argument("--config")
    ap.add_argument("--log", required=True)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--https", action="store_true")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--cert-dir")
    ap.add_argument("--discovery", action="store_true")
    ap.add_argument("--answer-from", default="127.0.0.2")
    args = ap.parse_args()
    cfg = dict(DEFAULTS)
    if args.config:
        with open(args.config) as f:
            cfg.update(json.load(f))
    if args.discovery:
        run_discovery(args, cfg)
    else:
        run_http(args, cfg)


if __name__ == "__main__":
    sys.exit(main())

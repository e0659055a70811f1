// The client's own device settings pages. They never talk to the device:
// every query goes to the client through the web channel object
// "kvWebConext", which answers from the device session.
//   page -> client: recvJsonData({"msgID": n}) for page events,
//                   recvMsgFromWeb({"message", "optType", "type", "data"}) for parameters
//   client -> page: sendJsonToWeb({"msgID", "data"}), sendToWebData({"MainType", "SubType", "Data"})
// Each page reads one parameter message of the device and shows some of its
// values; a page that may be changed keeps the device's whole answer, puts
// the edited values into it and sends it back whole, so that what the page
// does not show goes back as the device gave it.
(function () {
  'use strict';

  var msgPageReady = 0;
  var msgLoginWanted = 1;
  var mainLogin = 0;
  var subLoginReply = 101;
  var mainParam = 5;
  var subQueryReply = 0;
  var subSetReply = 1;
  var queryCurrent = 1000;
  var queryWithData = 900;
  var saveAll = 2000;
  var slotsPerDay = 48;
  var lowSlots = 32;
  // Bytes the device's record holds of each text (UTF-8, no terminator):
  // a longer text would come back cut, so its field refuses it.
  var deviceNameBytes = 36;
  var serverNameBytes = 64;
  var userNameBytes = 10;
  var channelNameBytes = 40;
  var accountBytes = 36;

  // What a Save says when the device is away.
  var notSavedOffline = 'Not saved: the device is off line. Save again once it is connected.';
  var savedUnknownOffline = 'The device went off line before it answered the Save: the setting may not have been ' +
    'saved. Save again once it is connected.';

  // Connection states the client reports after the login reply.
  var connectionTexts = {
    2: 'The device is offline',
    3: 'The connection to the device was closed',
    104: 'Logging in to the device again'
  };

  var days = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
  var dateFormats = [[0, 'MM/DD/YYYY'], [1, 'YYYY-MM-DD'], [2, 'DD/MM/YYYY']];
  var timeFormats = [[0, '24-hour'], [1, '12-hour']];
  var bitrateModes = [[0, 'Constant'], [1, 'Variable']];
  var encodings = [[0, 'H.264'], [1, 'H.265']];
  var streams = [[0, 'Main stream'], [1, 'Sub stream']];
  var levels = [[0, 'Low'], [1, 'Middle'], [2, 'High']];

  function f(key, label, kind, extra) {
    var d = {key: key, label: label, kind: kind || 'text'};
    for (var k in extra || {})
      d[k] = extra[k];
    return d;
  }
  function check(key, label) { return f(key, label, 'check'); }
  function number(key, label, min, max, unit) { return f(key, label, 'number', {min: min, max: max, unit: unit}); }
  function choice(key, label, options) { return f(key, label, 'select', {options: options}); }
  function shown(key, label, format) { return f(key, label, 'show', {format: format}); }
  function week(key, label) { return f(key, label, 'week'); }
  function address(key, label) { return f(key, label, 'ip'); }
  // A DNS server the device is given: an address the client's rules keep
  // as one (kvAddressRules); 0.0.0.0 is none.
  function dnsServer(key, label) { return f(key, label, 'ip', {rule: 'dns'}); }
  // A subnet mask; what a mask may be is the client's rule (below).
  function netmask(key, label) { return f(key, label, 'ip', {mask: true}); }
  // A text of a record of `bytes` bytes.
  function textField(key, label, bytes, check) { return f(key, label, 'text', {bytes: bytes, check: check}); }
  // A right the device keeps for its first user.
  function administered(d) {
    d.fixed = function (index) { return index === 0; };
    return d;
  }

  // Checks of typed texts: '' when the text may be kept, else what is wrong.
  function notBlank(problem) {
    return function (v) { return String(v).trim() === '' ? problem : ''; };
  }
  // A field the device also keeps empty: empty, or a text that is more
  // than spaces and passes the check.
  function emptyOr(check) {
    return function (v) { return String(v) === '' ? '' : check(v); };
  }
  function utf8Bytes(v) {
    return new TextEncoder().encode(String(v)).length;
  }
  // What a text field says of a text longer than its record.
  function tooLongText(fd) {
    return fd.label + ': enter at most ' + fd.bytes +
      ' bytes; each letter other than A to Z takes two to four bytes';
  }
  // A text the client's rules judge (kvAddressRules, kvaddress): the
  // address of a server the device reaches ('host': a time, mail or DDNS
  // server) or a mail address ('mail'), so that the pages take what the
  // client's own dialogs take. What is wrong is said with the field's own
  // text, or with the client's where it has one (an address no host has).
  function ruled(rule, key, label, bytes, problem, mayBeEmpty) {
    return f(key, label, 'text', {
      bytes: bytes, rule: rule, problem: problem,
      check: mayBeEmpty ? emptyOr(notBlank(problem)) : notBlank(problem)
    });
  }
  function hostField(key, label, bytes, problem, mayBeEmpty) {
    return ruled('host', key, label, bytes, problem, mayBeEmpty);
  }
  // A mail address: a local part without spaces or '@', then '@' and the
  // host of the mail server, which the client's rules judge.
  function mailField(key, label, bytes, problem, mayBeEmpty) {
    var d = ruled('mail', key, label, bytes, problem, mayBeEmpty);
    var blank = d.check;
    d.check = function (v) {
      var text = String(v);
      if (text === '' || blank(v) !== '')
        return blank(v);
      var at = text.lastIndexOf('@');
      return at > 0 && !/[\s@]/.test(text.slice(0, at)) ? '' : problem;
    };
    return d;
  }

  function yesNo(v) {
    return v ? 'Yes' : 'No';
  }
  function port(v) {
    return v ? String(v) : '';
  }
  // A disk size as the device gives it: megabytes (its kilobytes divided by
  // 1024), shown in the largest unit that keeps the number above 1.
  function size(mb) {
    if (typeof mb !== 'number' || !isFinite(mb) || mb < 0)
      return '';
    if (mb < 1024)
      return mb + ' MB';
    var gb = mb / 1024;
    if (gb < 1024)
      return gb.toFixed(1) + ' GB';
    return (gb / 1024).toFixed(2) + ' TB';
  }
  function used(d) {
    if (typeof d.HddTotalSize !== 'number' || typeof d.HddFreeSize !== 'number' || d.HddTotalSize <= 0)
      return '';
    var share = Math.max(0, Math.min(1, 1 - d.HddFreeSize / d.HddTotalSize));
    return Math.round(share * 100) + ' %';
  }
  function channelName(e, i) {
    return 'Channel ' + (i + 1);
  }
  function userName(e, i) {
    return e && e.UserName ? e.UserName : 'Free place ' + (i + 1);
  }

  // The detection rules share their keys.
  function ruleFields(extra) {
    return [check('ChnSwitch', 'Enabled'), choice('Sensitive', 'Sensitivity', levels)].concat(extra || []).concat([
      check('Record', 'Record'), number('RecordDelayTime', 'Record after the alarm', 0, 300, 's'),
      check('ShowMessage', 'Show a message'), check('SendEmail', 'Send an e-mail'),
      number('BuzzerMooTime', 'Buzzer', 0, 255, 's')]);
  }

  // The pages, in groups: the device message each one reads and what it
  // shows. `each` names the elements of a list answer (one per channel, per
  // user); `readOnly` pages have nothing the device takes back.
  var groups = [
    {title: 'System', sections: [
      {id: 'info', title: 'Device information', message: 502, type: queryWithData, data: '{}', fields: [
        textField('DeviceName', 'Device name', deviceNameBytes, notBlank('Enter a device name')),
        number('DeviceID', 'Device ID', 0, 65535),
        shown('DeviceType', 'Device type'), shown('SerialNumber', 'Serial number'),
        shown('SoftwareVer', 'Software version'), shown('HardwareVer', 'Hardware version'),
        shown('MacAddr', 'MAC address'), shown('IpAddr', 'IP address'), shown('Port', 'Client port', port),
        shown('WebPort', 'Web port', port), shown('MobilePort', 'Mobile port', port),
        shown('HddStatus', 'Disk state'), shown('DhcpEnabled', 'DHCP', yesNo), shown('UpnpEnabled', 'UPnP', yesNo)]},
      {id: 'disks', title: 'Disks', message: 503, settingsOf: 0,
        table: {
          heads: ['Disk', 'Total size', 'Free size', 'Used'],
          row: function (d, i) { return [String(i + 1), size(d.HddTotalSize), size(d.HddFreeSize), used(d)]; }
        },
        fields: [check('OverWrite', 'Overwrite when full'), check('ESataRecEnable', 'Record to eSATA')]},
      {id: 'time', title: 'Date and time', message: 524, fields: [
        choice('DateMode', 'Date format', dateFormats), choice('TimeMode', 'Time format', timeFormats),
        check('NtpSet.UseNtp', 'Set the time from a time server'),
        hostField('NtpServAddr', 'Time server', serverNameBytes,
          'Enter the time server as an IP address or a host name'),
        number('NtpSet.SyncPeriod', 'Synchronise every', 1, 720, 'h'),
        check('DSTSet.Dst', 'Daylight saving time'),
        check('AutoLogout', 'Log out when idle'), number('ClientAutoLogoutTime', 'Idle time', 0, 60, 'min')]},
      // The first user is the administrator: the device keeps its rights.
      {id: 'users', title: 'Users', message: 505, each: 'User', name: userName, fields: [
        textField('UserName', 'User name', userNameBytes,
          emptyOr(notBlank('Enter a user name, or leave it empty for a free place'))),
        administered(check('UserPreview', 'Live view')),
        administered(check('UserPlayBack', 'Playback')), administered(check('UserBackup', 'Backup')),
        administered(check('UserPtzControl', 'PTZ control'))]},
      {id: 'maintenance', title: 'Maintenance', message: 525, fields: [
        check('automaintain', 'Automatic maintenance'), number('time_0', 'At hour', 0, 23),
        number('time_1', 'At minute', 0, 59), number('maintainperiod1', 'Every', 0, 31, 'days')]}
    ]},
    {title: 'Channels', sections: [
      {id: 'osd', title: 'Name and OSD', message: 573, each: 'Channel', name: channelName, fields: [
        textField('ChnName', 'Channel name', channelNameBytes, notBlank('Enter a channel name')),
        check('ChnNameFlag', 'Show the name'),
        check('PreviewTimeFlag', 'Show the time'), choice('DateMode', 'Date format', dateFormats),
        choice('TimeMode', 'Time format', timeFormats)]},
      {id: 'image', title: 'Image', message: 508, each: 'Channel', name: channelName, fields: [
        number('Chroma', 'Colour', 0, 255), number('Ruvoziness', 'Brightness', 0, 255),
        number('contrast', 'Contrast', 0, 255), number('saturation', 'Saturation', 0, 255),
        number('Sharpness', 'Sharpness', 0, 255)]},
      {id: 'privacy', title: 'Privacy mask', message: 509, each: 'Channel', name: channelName, fields: [
        check('VideoCoverSwitch', 'Privacy mask'), check('VideoCoverArea.0.CoverSwitch', 'First area'),
        number('VideoCoverArea.0.x', 'Left', 0, 704), number('VideoCoverArea.0.y', 'Top', 0, 576),
        number('VideoCoverArea.0.w', 'Width', 0, 704), number('VideoCoverArea.0.h', 'Height', 0, 576)]},
      {id: 'channels', title: 'Channel information', message: 701, each: 'Channel', name: channelName, readOnly: true,
        fields: [shown('ChnAlias', 'Name'), shown('ChnStatus', 'Connected', function (v) { return yesNo(v === 2); }),
          shown('Mainstream', 'Main stream'), shown('Substream', 'Sub stream'),
          shown('MotionDetection', 'Motion detection', yesNo), shown('PrivacyZone', 'Privacy mask', yesNo)]}
    ]},
    {title: 'Recording', sections: [
      {id: 'mainstream', title: 'Main stream', message: 570, each: 'Channel', name: channelName, fields: [
        choice('VideoEncType', 'Video encoding', encodings), number('Fps', 'Frame rate', 1, 30, 'fps'),
        choice('BitRateMode', 'Bit rate control', bitrateModes), number('CustomBitrate', 'Bit rate', 64, 16384, 'kb/s'),
        number('VideoQuality', 'Quality', 1, 6), number('IFrameInterval', 'Key frame interval', 1, 200),
        check('AudioSwitch', 'Audio')]},
      {id: 'substream', title: 'Sub stream', message: 571, each: 'Channel', name: channelName, fields: [
        check('VideoSwitch', 'Sub stream'), choice('VideoEncType', 'Video encoding', encodings),
        number('Fps', 'Frame rate', 1, 30, 'fps'), choice('BitRateMode', 'Bit rate control', bitrateModes),
        number('CustomBitrate', 'Bit rate', 32, 4096, 'kb/s'), number('VideoQuality', 'Quality', 1, 6),
        number('IFrameInterval', 'Key frame interval', 1, 200)]},
      {id: 'recording', title: 'Recording', message: 519, each: 'Channel', name: channelName, fields: [
        check('ChnCloseOrOpen', 'Record this channel'), choice('RecordStreamMode', 'Recorded stream', streams),
        check('PreRecSwitch', 'Pre-recording'), check('RecordAudioEnable', 'Record audio'),
        number('PreRecordTime', 'Pre-record time', 0, 30, 's')]},
      {id: 'schedule', title: 'Recording schedule', message: 520, each: 'Channel', name: channelName, fields: [
        week('Normal', 'Continuous'), week('Motion', 'Motion'), week('Alarm', 'Sensor alarm'),
        week('Intelligent', 'Intelligent')]},
      {id: 'recstatus', title: 'Record status', message: 702, each: 'Channel', name: channelName, readOnly: true,
        fields: [shown('RecStatus', 'Recording', yesNo), shown('Resolution', 'Resolution'),
          shown('Fps', 'Frame rate', function (v) { return v + ' fps'; }),
          shown('Bitrate', 'Bit rate', function (v) { return v + ' kb/s'; })]}
    ]},
    {title: 'Network', sections: [
      // A fixed address goes to the device only as the client's rules for
      // an address, its mask and its gateway allow (checkNetwork).
      {id: 'network', title: 'Network', message: 511,
        network: {address: 'IPAddr', mask: 'NetMask', gateway: 'GateWay', dhcp: 'EnableDHCP'}, fields: [
        check('EnableDHCP', 'Address from DHCP'), address('IPAddr', 'IP address'), netmask('NetMask', 'Subnet mask'),
        address('GateWay', 'Gateway'), dnsServer('dns1', 'First DNS server'), dnsServer('dns2', 'Second DNS server'),
        number('Port', 'Client port', 1, 65535), number('WebPort', 'Web port', 1, 65535),
        number('MobilePort', 'Mobile port', 1, 65535), check('UseUPNP', 'UPnP')]},
      {id: 'ddns', title: 'DDNS', message: 512, fields: [
        check('UseDDNS', 'DDNS'), hostField('HostName', 'Host name', accountBytes,
          'Enter a valid DDNS host name, or leave it empty', true),
        textField('UserName', 'User name', accountBytes, emptyOr(notBlank('Enter a DDNS user name, or leave it empty')))]},
      {id: 'email', title: 'E-mail', message: 514, fields: [
        check('EmailSwitch', 'Send e-mails'), hostField('SMTP', 'SMTP server', accountBytes,
          'Enter the SMTP server as an IP address or a host name'),
        number('Port', 'Port', 1, 65535), check('SSLSwitch', 'SSL'),
        mailField('SendEmail', 'Sender', accountBytes, 'Enter the sender as an e-mail address'),
        textField('username', 'User name', accountBytes, emptyOr(notBlank('Enter a mail user name, or leave it empty'))),
        mailField('RecvEmail_0', 'First receiver', accountBytes, 'Enter the first receiver as an e-mail address'),
        mailField('RecvEmail_1', 'Second receiver', accountBytes,
          'Enter the second receiver as an e-mail address or leave it empty', true),
        number('intervaltime', 'Interval', 0, 3600, 's')]},
      {id: 'rtsp', title: 'RTSP', message: 548, fields: [
        check('RtspEnable', 'RTSP'), number('RtspPort', 'Port', 1, 65535), check('enAuthMode', 'Authentication'),
        check('anonymousLogin', 'Anonymous login')]}
    ]},
    {title: 'Alarms', sections: [
      {id: 'motion', title: 'Motion detection', message: 516, each: 'Channel', name: channelName, fields: [
        check('ChnSwitch', 'Enabled'), number('Sensitivity', 'Sensitivity', 1, 8), check('Record', 'Record'),
        number('RecordDelayTime', 'Record after the alarm', 0, 300, 's'), check('Snapshot', 'Snapshot'),
        check('ShowMessage', 'Show a message'), check('SendEmail', 'Send an e-mail'),
        check('FullScreen', 'Show full screen'), number('BuzzerMooTime', 'Buzzer', 0, 255, 's')]},
      {id: 'sensor', title: 'Sensor alarms', message: 518, each: 'Sensor', name: function (e, i) { return 'Sensor ' + (i + 1); },
        fields: [choice('IoAlarmSet', 'Sensor type', [[0, 'Off'], [1, 'Normally open'], [2, 'Normally closed']]),
          check('Record', 'Record'), number('RecordDelayTime', 'Record after the alarm', 0, 300, 's'),
          check('Snapshot', 'Snapshot'), check('ShowMessage', 'Show a message'), check('SendEmail', 'Send an e-mail'),
          number('BuzzerMooTime', 'Buzzer', 0, 255, 's')]}
    ]},
    {title: 'Intelligent', sections: [
      {id: 'line', title: 'Line crossing', message: 566, each: 'Channel', name: channelName, fields: ruleFields()},
      {id: 'intrusion', title: 'Intrusion', message: 703, each: 'Channel', name: channelName, fields: ruleFields()},
      {id: 'objects', title: 'Object left or taken', message: 568, each: 'Channel', name: channelName,
        fields: ruleFields([number('DetonateTime', 'Alarm after', 0, 3600, 's')])},
      {id: 'faces', title: 'Face detection', message: 706, each: 'Channel', name: channelName,
        fields: ruleFields([number('MinPixel', 'Smallest face', 0, 1000, 'px'),
          number('SnapInterval', 'Snapshot interval', 0, 60, 's')])},
      {id: 'people', title: 'Human detection', message: 705, each: 'Channel', name: channelName,
        fields: ruleFields([number('MinPixel', 'Smallest person', 0, 1000, 'px')])}
    ]}
  ];
  var sections = [];
  groups.forEach(function (g) { sections = sections.concat(g.sections); });

  var bridge = null;
  var rules = null;   // the client's address rules ("kvAddressRules")
  var current = sections[0];
  var answers = {};   // message -> the device's answer, 'err' or null
  var work = {};      // message -> the answer as edited
  // message -> queries sent and not answered yet. The client answers each
  // query once, in order, and only while the device is online: the page
  // shows the answer to its last query of a message, as an earlier one (the
  // page opened again or refreshed before it came) would redraw the page
  // over what the operator typed since.
  var asked = {};
  var online = false; // the client has the device: it answers what is asked
  var element = {};   // message -> the element shown
  var problem = '';   // why the last save was not sent
  // The state line tells the latest Save only: each press is counted, the
  // Saves sent wait for their replies in the order sent, and a reply to an
  // earlier Save says nothing beside a later one (sent, or refused here).
  var saves = 0;
  var lastSaveOf = {}; // message -> the count of its latest Save
  var sent = [];       // [{message, count}] awaiting the device's reply
  var connection = 'Connecting to the client'; // the state a page shows until it saves
  window.devicePage = {answers: answers, work: work, asked: asked, loginReply: null, settings: null, sections: sections,
                       // questions to the client's rules not answered yet
                       rulesPending: function () { return ruling; }};

  function el(tag, text, cls) {
    var e = document.createElement(tag);
    if (text !== undefined && text !== null)
      e.textContent = String(text);
    if (cls)
      e.className = cls;
    return e;
  }

  function setState(text) {
    document.getElementById('state').textContent = text;
  }

  function copy(v) {
    return v === undefined ? undefined : JSON.parse(JSON.stringify(v));
  }

  // The value at a dotted path ("NtpSet.UseNtp", "VideoCoverArea.0.x").
  function read(obj, path) {
    var v = obj;
    path.split('.').forEach(function (p) { v = v === undefined || v === null ? undefined : v[p]; });
    return v;
  }
  function write(obj, path, value) {
    var parts = path.split('.');
    var v = obj;
    for (var i = 0; i < parts.length - 1; ++i) {
      if (v[parts[i]] === undefined || v[parts[i]] === null)
        return false;
      v = v[parts[i]];
    }
    v[parts[parts.length - 1]] = value;
    return true;
  }

  // An address the device gives as four numbers or four {"item": n}.
  function addressText(v) {
    if (!Array.isArray(v))
      return '';
    return v.map(function (x) { return typeof x === 'object' && x ? x.item : x; }).join('.');
  }
  function addressValue(text, old) {
    var parts = String(text).trim().split('.');
    if (!Array.isArray(old) || parts.length !== old.length)
      return null;
    var out = [];
    for (var i = 0; i < parts.length; ++i) {
      if (!/^\d{1,3}$/.test(parts[i]) || Number(parts[i]) > 255)
        return null;
      var n = Number(parts[i]);
      out.push(typeof old[i] === 'object' && old[i] ? {item: n} : n);
    }
    return out;
  }

  // The 48 half hours of a day as the device gives them: {<key>Lo, <key>Hi}.
  function slotOn(day, key, slot) {
    if (!day)
      return false;
    if (slot < lowSlots)
      return ((day[key + 'Lo'] >>> slot) & 1) === 1;
    return ((day[key + 'Hi'] >>> (slot - lowSlots)) & 1) === 1;
  }
  function setSlot(day, key, slot, on) {
    var name = key + (slot < lowSlots ? 'Lo' : 'Hi');
    var bit = slot < lowSlots ? slot : slot - lowSlots;
    var v = (day[name] || 0) >>> 0;
    v = on ? (v | (1 << bit)) >>> 0 : (v & ~(1 << bit)) >>> 0;
    day[name] = v;
  }

  function drawNav() {
    var nav = document.getElementById('nav');
    nav.textContent = '';
    groups.forEach(function (g) {
      nav.appendChild(el('div', g.title, 'group'));
      g.sections.forEach(function (s) {
        var b = el('button', s.title, s === current ? 'current' : '');
        b.id = 'nav-' + s.id;
        b.onclick = function () {
          current = s;
          problem = '';
          setState(connection);
          drawNav();
          draw();
          query(s);
        };
        nav.appendChild(b);
      });
    });
  }

  // The object the fields of a section edit.
  function target(s) {
    var w = work[s.message];
    if (!Array.isArray(w))
      return w;
    if (s.settingsOf !== undefined)
      return w[s.settingsOf];
    return w[element[s.message] || 0];
  }

  // A value the device cannot keep is marked at its field with what is
  // wrong, and is not taken: the page keeps the value it had. The mark and
  // its note stay until the field holds a value that may be kept.
  function mark(c, wrong) {
    c.classList.toggle('bad', wrong !== '');
    c.title = wrong;
    c.note.textContent = wrong;
    c.note.hidden = wrong === '';
    if (problem && !document.querySelector('#content .bad'))
      showProblem('');
  }

  function fieldControl(s, fd, obj) {
    var id = 'field-' + s.id + '-' + fd.key.replace(/\./g, '-');
    var value = read(obj, fd.key);
    var editable = !s.readOnly && fd.kind !== 'show' && !(fd.fixed && fd.fixed(element[s.message] || 0));
    var c;
    if (fd.kind === 'show') {
      var text = fd.format ? fd.format(value) : value;
      c = el('span', text === undefined || text === null ? '' : text, 'value');
    } else if (fd.kind === 'check') {
      c = el('input');
      c.type = 'checkbox';
      c.checked = !!value;
      c.onchange = function () { write(obj, fd.key, c.checked ? 1 : 0); };
    } else if (fd.kind === 'select') {
      c = el('select');
      var known = false;
      fd.options.forEach(function (o) {
        var opt = el('option', o[1]);
        opt.value = String(o[0]);
        known = known || o[0] === value;
        c.appendChild(opt);
      });
      if (!known && value !== undefined) {
        var other = el('option', String(value));
        other.value = String(value);
        c.appendChild(other);
      }
      c.value = String(value);
      c.onchange = function () { write(obj, fd.key, Number(c.value)); };
    } else if (fd.kind === 'ip') {
      c = el('input');
      c.type = 'text';
      c.value = addressText(value);
      c.onchange = function () {
        var typed = c.value;
        var v = addressValue(typed, read(obj, fd.key));
        c.networkMark = false;
        var numbers = v === null ? '' : addressText(v);
        if (v === null || !fd.rule || numbers === '0.0.0.0') {
          mark(c, v === null ? fd.label + ': enter four numbers from 0 to 255, separated by dots' : '');
          if (v === null)
            return;
          write(obj, fd.key, v);
          if (s.network)
            checkNetwork(s, obj, function () {});
          return;
        }
        // The numbers the device is sent are judged, as the client's rules
        // judge them; only the answer for what the field still holds counts.
        askRule(fd, numbers, function (wrong) {
          if (c.value !== typed || !document.body.contains(c))
            return;
          mark(c, wrong);
          if (wrong === '')
            write(obj, fd.key, v);
        });
      };
    } else if (fd.kind === 'number') {
      c = el('input');
      c.type = 'number';
      if (fd.min !== undefined)
        c.min = fd.min;
      if (fd.max !== undefined)
        c.max = fd.max;
      c.value = value === undefined ? '' : String(value);
      c.onchange = function () {
        var n = Number(c.value);
        var ok = c.value !== '' && isFinite(n) && Math.floor(n) === n &&
                 (fd.min === undefined || n >= fd.min) && (fd.max === undefined || n <= fd.max);
        mark(c, ok ? '' : fd.label + ': enter a whole number from ' + fd.min + ' to ' + fd.max);
        if (ok)
          write(obj, fd.key, n);
      };
    } else {
      c = el('input');
      c.type = 'text';
      // A character takes at least one byte (and one or two places here), so
      // typing stops where no text could fit any more.
      if (fd.bytes)
        c.maxLength = fd.bytes;
      c.value = value === undefined || value === null ? '' : String(value);
      c.oninput = function () {
        var text = c.value;
        var take = function (wrong) {
          mark(c, wrong);
          if (wrong === '')
            write(obj, fd.key, text);
        };
        var wrong = fd.check ? fd.check(text) : '';
        if (wrong === '' && fd.bytes && utf8Bytes(text) > fd.bytes)
          wrong = tooLongText(fd);
        if (wrong !== '' || !fd.rule || text === '') {
          take(wrong);
          return;
        }
        askRule(fd, text, function (ruledWrong) {
          // Only the answer for what the field still holds, on the page
          // still shown, counts.
          if (c.value === text && document.body.contains(c))
            take(ruledWrong);
        });
      };
    }
    c.id = id;
    if (!editable && c.tagName !== 'SPAN')
      c.disabled = true;
    if (c.tagName === 'INPUT' && c.type !== 'checkbox') {
      c.note = el('div', null, 'problem');
      c.note.id = id + '-problem';
      c.note.hidden = true;
    }
    return c;
  }

  function weekGrid(s, fd, obj) {
    var plan = read(obj, fd.key);
    var box = el('div', null, 'week');
    box.id = 'field-' + s.id + '-' + fd.key;
    box.appendChild(el('div', fd.label, 'weektitle'));
    if (!Array.isArray(plan)) {
      box.appendChild(el('p', 'Not given by the device', 'note'));
      return box;
    }
    var grid = el('div', null, 'grid');
    grid.appendChild(el('span', '', 'day'));
    for (var h = 0; h < 24; h += 2)
      grid.appendChild(el('span', String(h).padStart(2, '0'), 'hour'));
    for (var d = 0; d < days.length; ++d) {
      (function (day) {
        var row = plan[day];
        var label = el('span', days[day], 'day');
        grid.appendChild(label);
        for (var k = 0; k < slotsPerDay; ++k) {
          (function (slot) {
            var cell = el('span', null, slotOn(row, fd.key, slot) ? 'slot on' : 'slot');
            cell.id = box.id + '-' + day + '-' + slot;
            cell.title = days[day] + ' ' + String(Math.floor(slot / 2)).padStart(2, '0') + ':' + (slot % 2 ? '30' : '00');
            cell.onclick = function () {
              if (!row)
                return;
              var on = !slotOn(row, fd.key, slot);
              setSlot(row, fd.key, slot, on);
              cell.className = on ? 'slot on' : 'slot';
            };
            grid.appendChild(cell);
          })(k);
        }
      })(d);
    }
    box.appendChild(grid);
    return box;
  }

  function draw() {
    var content = document.getElementById('content');
    content.textContent = '';
    // The fields drawn anew hold the values the page keeps, with no marks:
    // a refused Save's message would name fields no longer marked.
    problem = '';
    content.appendChild(el('h2', current.title));
    var answer = answers[current.message];
    if (answer === undefined) {
      content.appendChild(el('p', 'Reading from the device', 'note'));
      return;
    }
    if (answer === 'err' || answer === null || typeof answer !== 'object') {
      content.appendChild(el('p', 'The device did not answer this query', 'error'));
      return;
    }
    var s = current;
    var list = Array.isArray(answer) ? answer : null;
    if (s.table) {
      var table = el('table', null, 'list');
      table.id = 'section-' + s.id;
      var head = el('tr');
      s.table.heads.forEach(function (h) { head.appendChild(el('th', h)); });
      table.appendChild(head);
      (list || []).forEach(function (d, i) {
        var tr = el('tr');
        s.table.row(d, i).forEach(function (v) { tr.appendChild(el('td', v)); });
        table.appendChild(tr);
      });
      if (!list || !list.length) {
        var none = el('tr');
        var cell = el('td', 'No disk');
        cell.colSpan = s.table.heads.length;
        none.appendChild(cell);
        table.appendChild(none);
      }
      content.appendChild(table);
    }
    if (list && s.each && !list.length) {
      content.appendChild(el('p', 'The device has none', 'note'));
      return;
    }
    if (list && s.each) {
      var pick = el('p', null, 'pick');
      pick.appendChild(el('label', s.each));
      var select = el('select');
      select.id = 'element';
      list.forEach(function (e, i) {
        var o = el('option', s.name(work[s.message][i], i));
        o.value = String(i);
        select.appendChild(o);
      });
      select.value = String(element[s.message] || 0);
      select.onchange = function () {
        element[s.message] = Number(select.value);
        draw();
      };
      pick.appendChild(select);
      content.appendChild(pick);
    }
    var obj = target(s);
    if (obj && typeof obj === 'object') {
      var fields = el('table', null, 'fields');
      fields.id = s.table ? 'section-' + s.id + '-settings' : 'section-' + s.id;
      var weeks = [];
      s.fields.forEach(function (fd) {
        if (fd.kind === 'week') {
          weeks.push(fd);
          return;
        }
        if (fd.kind === 'show') {
          var v = read(obj, fd.key);
          if (v === undefined || v === null || v === '' || (fd.format && fd.format(v) === ''))
            return;
        } else if (read(obj, fd.key) === undefined) {
          return;
        }
        var tr = el('tr');
        var th = el('th');
        var label = el('label', fd.label);
        label.htmlFor = 'field-' + s.id + '-' + fd.key.replace(/\./g, '-');
        th.appendChild(label);
        tr.appendChild(th);
        var td = el('td');
        var control = fieldControl(s, fd, obj);
        td.appendChild(control);
        if (fd.unit)
          td.appendChild(el('span', fd.unit, 'unit'));
        if (control.note)
          td.appendChild(control.note);
        tr.appendChild(td);
        fields.appendChild(tr);
      });
      content.appendChild(fields);
      weeks.forEach(function (fd) { content.appendChild(weekGrid(s, fd, obj)); });
    }
    var bar = el('p', null, 'buttons');
    if (!s.readOnly) {
      var saveButton = el('button', 'Save', 'save');
      saveButton.id = 'save';
      saveButton.onclick = function () { save(s); };
      bar.appendChild(saveButton);
    }
    var refresh = el('button', 'Refresh', 'refresh');
    refresh.id = 'refresh';
    refresh.onclick = function () { problem = ''; query(s); };
    bar.appendChild(refresh);
    content.appendChild(bar);
    var said = el('p', problem, 'error');
    said.id = 'problem';
    said.hidden = !problem;
    content.appendChild(said);
  }

  // Why the last Save was not sent, said under the buttons without drawing
  // the page again: a redraw would put back the values the fields hold and
  // take away their marks.
  function showProblem(text) {
    problem = text;
    // A refused Save leaves nothing saved: the state line no longer says
    // what an earlier Save did.
    if (text)
      setState(connection);
    var said = document.getElementById('problem');
    if (said) {
      said.textContent = text;
      said.hidden = !text;
    }
  }

  function query(section) {
    if (!bridge)
      return;
    delete answers[section.message];
    delete work[section.message];
    if (section === current)
      draw();
    if (online)
      asked[section.message] = (asked[section.message] || 0) + 1;
    bridge.recvMsgFromWeb(JSON.stringify({
      message: section.message, optType: 0, type: section.type || queryCurrent, data: section.data || ''
    }));
  }

  // The device's answer of the element a section shows, as target() gives
  // the edited one.
  function given(s) {
    var a = answers[s.message];
    if (!Array.isArray(a))
      return a;
    if (s.settingsOf !== undefined)
      return a[s.settingsOf];
    return a[element[s.message] || 0];
  }

  // Asks the client's rules about a text of a field that they judge; `done`
  // gets what is wrong ('' when the text may be kept). Answers come in the
  // order asked; what waits for them (a Save) runs once all are in.
  var ruling = 0;
  var afterRuling = [];
  function askRule(fd, text, done) {
    if (!rules) {
      done('');
      return;
    }
    ruling += 1;
    var answered = function (wrong) {
      done(wrong);
      ruling -= 1;
      if (ruling === 0) {
        var waiting = afterRuling;
        afterRuling = [];
        waiting.forEach(function (w) { w(); });
      }
    };
    // A mail address's host is judged; its text says what is wrong with
    // the address as a whole. A DNS server is judged as one.
    var mail = fd.rule === 'mail';
    var host = mail ? text.slice(text.lastIndexOf('@') + 1) : text;
    rules[fd.rule === 'dns' ? 'dnsServerProblem' : 'hostProblem'](host, function (answer) {
      var a = {};
      try {
        a = JSON.parse(answer);
      } catch (e) {
        a = {};
      }
      answered(a.host ? '' : (!mail && a.problem) || fd.problem || fd.label);
    });
  }
  function whenRuled(then) {
    if (ruling === 0)
      then();
    else
      afterRuling.push(then);
  }

  // Asks the client whether the fixed address of a section may go to the
  // device: the address, mask and gateway rules every page of the client
  // keeps (an address no device can have, a mask that is none or leaves no
  // room, a gateway outside the subnet). The field it names is marked with
  // the client's text; `done` gets that text, '' when all may be kept.
  // Under DHCP, and while the three are as the device gave them with a
  // fixed address, nothing is asked: what the device reported and nobody
  // changed stays its own. What it reported under DHCP (a link-local
  // address where no server answered) is checked once it is to be fixed.
  function checkNetwork(s, obj, done) {
    var n = s.network;
    var controls = {};
    var parts = {};
    var device = given(s) || {};
    var same = !(n.dhcp && read(device, n.dhcp));
    ['address', 'mask', 'gateway'].forEach(function (p) {
      var c = document.getElementById('field-' + s.id + '-' + n[p].replace(/\./g, '-'));
      if (c)
        controls[p] = c;
      var v = read(obj, n[p]);
      if (v === undefined)
        return;
      parts[p] = addressText(v);
      same = same && addressText(read(device, n[p])) === parts[p];
    });
    function clearMarks() {
      Object.keys(controls).forEach(function (p) {
        if (controls[p].networkMark) {
          controls[p].networkMark = false;
          mark(controls[p], '');
        }
      });
    }
    if (!rules || (n.dhcp && read(obj, n.dhcp)) || same) {
      clearMarks();
      done('');
      return;
    }
    rules.networkProblem(JSON.stringify(parts), function (text) {
      var answer = {};
      try {
        answer = JSON.parse(text);
      } catch (e) {
        answer = {};
      }
      clearMarks();
      // The client's text of the rule; the part's name should it have none.
      var wrong = answer.field ? answer.problem || answer.field : '';
      var c = answer.field ? controls[answer.field] : null;
      // A field marked for what was typed in it keeps that mark.
      if (c && wrong && !c.classList.contains('bad')) {
        c.networkMark = true;
        mark(c, wrong);
      }
      done(wrong);
    });
  }

  // Says why Save is not sent while a field is marked; true when one is.
  function refusedForMarks() {
    var bad = document.querySelectorAll('#content .bad');
    if (!bad.length)
      return false;
    var told = [];
    for (var i = 0; i < bad.length; ++i)
      if (bad[i].title)
        told.push(bad[i].title);
    showProblem('Correct the marked values first' + (told.length ? ': ' + told.join('; ') : ''));
    bad[0].focus();
    return true;
  }

  function save(section) {
    if (!bridge || work[section.message] === undefined)
      return;
    saves += 1;
    var count = saves;
    lastSaveOf[section.message] = count;
    // A field the rules were asked about is marked or taken first.
    whenRuled(function () { saveChecked(section, count); });
  }

  function saveChecked(section, count) {
    if (refusedForMarks())
      return;
    var send = function () {
      // While the device is away the client answers nothing and nothing
      // reaches the device: the Save is told as not made, where the page
      // said "Saving" and then "Connected" without a word of the setting.
      if (!online) {
        showProblem(notSavedOffline);
        return;
      }
      showProblem('');
      setState('Saving');
      sent.push({message: section.message, count: count});
      bridge.recvMsgFromWeb(JSON.stringify({
        message: section.message, optType: 1, type: saveAll, data: JSON.stringify(work[section.message])
      }));
    };
    if (!section.network) {
      send();
      return;
    }
    checkNetwork(section, target(section), function (problem) {
      if (!problem)
        send();
      else if (!refusedForMarks())
        showProblem('Correct the marked values first: ' + problem);
    });
  }

  function sectionOf(message) {
    for (var i = 0; i < sections.length; ++i)
      if (sections[i].message === message)
        return sections[i];
    return null;
  }

  function onParam(sub, data) {
    if (!data || typeof data !== 'object')
      return;
    if (sub === subQueryReply) {
      if (asked[data.Page] > 1) {
        asked[data.Page] -= 1;
        return;
      }
      delete asked[data.Page];
      answers[data.Page] = data.ParamData;
      work[data.Page] = copy(data.ParamData);
      if (current.message === data.Page)
        draw();
    } else if (sub === subSetReply) {
      var saved = data.ParamData && data.ParamData.result === 1;
      var count = null; // a reply to no Save of the page's is told as before
      for (var i = 0; i < sent.length; ++i) {
        if (sent[i].message === data.Page) {
          count = sent.splice(i, 1)[0].count;
          break;
        }
      }
      if (count === null || count === saves)
        setState(saved ? 'Saved' : 'The device refused the setting');
      // What the device keeps now, read again; after a later Save of the
      // same page its own reply reads it, and a refused one keeps what the
      // operator is correcting.
      var s = sectionOf(data.Page);
      if (saved && s && (count === null || lastSaveOf[data.Page] === count))
        query(s);
    }
  }

  function onChannelData(text) {
    var m;
    try {
      m = JSON.parse(text);
    } catch (e) {
      return;
    }
    if (m.MainType === mainLogin && m.SubType === subLoginReply) {
      window.devicePage.loginReply = m.Data ? m.Data.LoginRsp : null;
      // What was asked or saved while the device was away is never answered.
      if (!online) {
        Object.keys(asked).forEach(function (k) { delete asked[k]; });
        sent = [];
      }
      online = true;
      connection = 'Connected';
      setState(connection);
      sections.forEach(query);
    } else if (m.MainType === mainLogin) {
      // A Save sent and not answered when the device went is never
      // answered: whether the device kept it is not known.
      var unanswered = online && sent.length > 0;
      online = false;
      connection = connectionTexts[m.SubType] || 'Connection state ' + m.SubType;
      setState(connection);
      if (unanswered)
        showProblem(savedUnknownOffline);
    } else if (m.MainType === mainParam) {
      onParam(m.SubType, m.Data);
    }
  }

  function onJson(text) {
    var m;
    try {
      m = JSON.parse(text);
    } catch (e) {
      return;
    }
    if (m.msgID === msgPageReady) {
      try {
        window.devicePage.settings = JSON.parse(m.data);
      } catch (e) {
        window.devicePage.settings = null;
      }
      bridge.recvJsonData(JSON.stringify({msgID: msgLoginWanted}));
    }
  }

  window.addEventListener('load', function () {
    // The page tree it was opened in (www4 or www5) gives the layout.
    var tree = /\/(www[45])\//.exec(window.location.pathname);
    if (tree)
      document.body.className = tree[1];
    drawNav();
    draw();
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      setState('Open these pages from the client');
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.kvWebConext;
      rules = channel.objects.kvAddressRules || null;
      bridge.sendToWebData.connect(onChannelData);
      bridge.sendJsonToWeb.connect(onJson);
      bridge.recvJsonData(JSON.stringify({msgID: msgPageReady}));
    });
  });
})();

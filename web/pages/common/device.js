// The client's own device settings pages. They never talk to the device:
// every query goes to the client through the web channel object
// "kvWebConext", which answers from the device session.
//   page -> client: recvJsonData({"msgID": n}) for page events,
//                   recvMsgFromWeb({"message", "optType", "type", "data"}) for parameters
//   client -> page: sendJsonToWeb({"msgID", "data"}), sendToWebData({"MainType", "SubType", "Data"})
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

  // Connection states the client reports after the login reply.
  var connectionTexts = {
    2: 'The device is offline',
    3: 'The connection to the device was closed',
    104: 'Logging in to the device again'
  };

  function field(label, value) {
    return {label: label, value: value};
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

  // The sections: the device message each one reads and how it is shown.
  var sections = [
    {
      id: 'info', title: 'Device information', message: 502, type: queryWithData, data: '{}',
      rows: function (p) {
        return [
          field('Device name', p.DeviceName), field('Device type', p.DeviceType),
          field('Device ID', p.DeviceID), field('Serial number', p.SerialNumber),
          field('Software version', p.SoftwareVer), field('Hardware version', p.HardwareVer),
          field('MAC address', p.MacAddr), field('IP address', p.IpAddr),
          field('Client port', port(p.Port)), field('Web port', port(p.WebPort)),
          field('Mobile port', port(p.MobilePort)), field('Disk state', p.HddStatus),
          field('DHCP', yesNo(p.DhcpEnabled)), field('UPnP', yesNo(p.UpnpEnabled))
        ];
      }
    },
    {
      // The recording settings come with every disk; the codes of the disk
      // and recording states are the device's own and are not shown.
      id: 'disks', title: 'Disks', message: 503, type: queryCurrent, data: '',
      table: {
        heads: ['Disk', 'Total size', 'Free size', 'Used'],
        row: function (d, i) {
          return [String(i + 1), size(d.HddTotalSize), size(d.HddFreeSize), used(d)];
        }
      },
      after: function (list) {
        var first = list.length ? list[0] : null;
        if (!first)
          return [];
        return [field('Overwrite when full', yesNo(first.OverWrite)),
                field('Record to eSATA', yesNo(first.ESataRecEnable))];
      }
    }
  ];

  var bridge = null;
  var current = sections[0];
  var answers = {};
  window.devicePage = {answers: answers, loginReply: null, settings: null};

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

  function drawNav() {
    var nav = document.getElementById('nav');
    nav.textContent = '';
    sections.forEach(function (s) {
      var b = el('button', s.title, s === current ? 'current' : '');
      b.id = 'nav-' + s.id;
      b.onclick = function () {
        current = s;
        drawNav();
        draw();
        query(s);
      };
      nav.appendChild(b);
    });
  }

  function draw() {
    var content = document.getElementById('content');
    content.textContent = '';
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
    if (current.rows) {
      var t = el('table', null, 'fields');
      t.id = 'section-' + current.id;
      current.rows(answer).forEach(function (r) {
        if (r.value === undefined || r.value === null || r.value === '')
          return;
        var tr = el('tr');
        tr.appendChild(el('th', r.label));
        tr.appendChild(el('td', r.value));
        t.appendChild(tr);
      });
      content.appendChild(t);
    } else {
      var list = Array.isArray(answer) ? answer : [answer];
      var table = el('table', null, 'list');
      table.id = 'section-' + current.id;
      var head = el('tr');
      current.table.heads.forEach(function (h) { head.appendChild(el('th', h)); });
      table.appendChild(head);
      list.forEach(function (d, i) {
        var tr = el('tr');
        current.table.row(d, i).forEach(function (v) { tr.appendChild(el('td', v)); });
        table.appendChild(tr);
      });
      if (!list.length) {
        var none = el('tr');
        var cell = el('td', 'No disk');
        cell.colSpan = current.table.heads.length;
        none.appendChild(cell);
        table.appendChild(none);
      }
      content.appendChild(table);
      if (current.after) {
        var settings = el('table', null, 'fields');
        settings.id = 'section-' + current.id + '-settings';
        current.after(list).forEach(function (r) {
          var tr = el('tr');
          tr.appendChild(el('th', r.label));
          tr.appendChild(el('td', r.value));
          settings.appendChild(tr);
        });
        content.appendChild(settings);
      }
    }
    var refresh = el('button', 'Refresh', 'refresh');
    refresh.onclick = function () { query(current); };
    content.appendChild(refresh);
  }

  function query(section) {
    if (!bridge)
      return;
    delete answers[section.message];
    draw();
    bridge.recvMsgFromWeb(JSON.stringify({
      message: section.message, optType: 0, type: section.type, data: section.data
    }));
  }

  function onParam(sub, data) {
    if (!data || typeof data !== 'object')
      return;
    if (sub === subQueryReply) {
      answers[data.Page] = data.ParamData;
      if (current.message === data.Page)
        draw();
    } else if (sub === subSetReply) {
      setState(data.ParamData && data.ParamData.result === 1 ? 'Saved' : 'The device refused the setting');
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
      setState('Connected');
      sections.forEach(query);
    } else if (m.MainType === mainLogin) {
      setState(connectionTexts[m.SubType] || 'Connection state ' + m.SubType);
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
      bridge.sendToWebData.connect(onChannelData);
      bridge.sendJsonToWeb.connect(onJson);
      bridge.recvJsonData(JSON.stringify({msgID: msgPageReady}));
    });
  });
})();

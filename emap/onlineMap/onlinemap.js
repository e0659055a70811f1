// The part of the online map pages that does not depend on the provider: the
// web channel, the marker table, labels, alarms and the marker menu. Each page
// sets window.provider to its adapter before it loads this file.
(function () {
  'use strict';
  var ICONS = ['../png/emap/emap-hotspot.png', '../png/emap/emap-hotspot_ball.png', '../png/emap/emap-hot-region.png'];
  var ALARM_TEXT = {
    0: 'MOTION', 1: 'IO Alarm', 5: 'PID Alarm', 6: 'LCD Alarm', 7: 'SOD Alarm', 8: 'PIR Alarm', 9: 'COVERED',
    10: 'PD Alarm', 11: 'FD Alarm', 12: 'CC Alarm', 14: 'SD Alarm', 16: 'PAR Alarm', 17: 'Offline', 18: 'HD&VD',
    19: 'CD Alarm', 20: 'QD Alarm', 21: 'LPD Alarm', 22: 'RSD Alarm', 23: 'AD Alarm', 43: 'Intrusion',
    44: 'Region Entrance', 45: 'Region Exiting', 46: 'Fire', 47: 'Measure'
  };
  var COLORS = ['red', 'green', 'gray', 'black', 'yellow', 'blue', 'white'];
  var MENU_LIFETIME_MS = 10000;
  var MENU_SHOW_DELAY_MS = 10;

  var P = window.provider;
  var context = null;
  var markers = {};
  var menu = null;
  var menuTimer = null;

  function key(id) { return String(id); }
  function displayText(name) {
    name = String(name === undefined || name === null ? '' : name);
    return name.length > 8 ? name.substr(0, 5) + '...' : name;
  }
  function colour(name, fallback) { return COLORS.indexOf(name) >= 0 ? name : fallback; }
  function iconOf(rec) {
    if (Number(rec.Type) === 1) return ICONS[2];
    return Number(rec.picType) === 1 ? ICONS[1] : ICONS[0];
  }
  function menuTexts(language) {
    if (Number(language) === 2) return ['编辑', '删除'];
    if (Number(language) === 65536) return ['編輯', '删除'];
    return ['Edit', 'Delete'];
  }

  function removeMenu() {
    if (menuTimer) { clearTimeout(menuTimer); menuTimer = null; }
    if (menu && menu.parentNode) menu.parentNode.removeChild(menu);
    menu = null;
  }

  function openMenu(m, pageX, pageY) {
    removeMenu();
    setTimeout(function () {
      removeMenu();
      var texts = menuTexts(m.rec.Language);
      menu = document.createElement('div');
      menu.className = 'kv-menu';
      menu.style.left = pageX + 'px';
      menu.style.top = pageY + 'px';
      [0, 1].forEach(function (i) {
        var entry = document.createElement('div');
        entry.className = 'kv-menu-entry';
        entry.textContent = texts[i];
        entry.addEventListener('click', function (ev) {
          ev.stopPropagation();
          removeMenu();
          setTimeout(function () {
            if (!context) return;
            if (i === 0) context.modifyMarker(key(m.rec.ID));
            else context.removeMarker(String(m.rec.Name), key(m.rec.ID));
          }, P.menuActionDelayMs);
        });
        menu.appendChild(entry);
      });
      document.body.appendChild(menu);
      menuTimer = setTimeout(removeMenu, MENU_LIFETIME_MS);
    }, MENU_SHOW_DELAY_MS);
  }

  function setLabel(m, text) {
    m.labelText = text;
    P.setLabel(m, text, colour(m.rec.colorName, 'black'), colour(m.rec.bgColor, 'white'));
  }

  function stopAlarm(m) {
    P.setBounce(m, false);
    setLabel(m, displayText(m.rec.Name));
  }

  function addMarker(rec) {
    var id = key(rec.ID);
    if (P.replacesOnAdd && markers[id]) deleteMarker(id);
    var m = { rec: rec, editable: rec.Editable === true };
    P.createMarker(m, iconOf(rec), String(rec.Name), {
      click: function () {
        if (P.replacesOnAdd) removeMenu();
        if (context) context.ProcessEmapObjectPress(id);
        stopAlarm(m);
      },
      dblclick: function () {
        stopAlarm(m);
        if (context) context.ProcessEmapObjectDBPress(id);
      },
      dragstart: function () {
        if (m.editable && context) context.ProcessEmapObjectPress(id);
      },
      dragend: function (lng, lat) {
        if (m.editable && context) context.onMarkerDragEnd({ x: lng, y: lat, id: id });
      },
      rightclick: function (pageX, pageY) {
        if (!m.editable) return;
        if (context) context.ProcessEmapObjectPress(id);
        openMenu(m, pageX, pageY);
      }
    });
    setLabel(m, displayText(rec.Name));
    if (rec.Visible === false) P.setVisible(m, false);
    markers[id] = m;
  }

  function deleteMarker(id) {
    var m = markers[key(id)];
    if (!m) return;
    P.removeMarker(m);
    delete markers[key(id)];
  }

  function editMarker(rec) {
    var m = markers[key(rec.ID)];
    if (P.replacesOnAdd || !m) {
      deleteMarker(rec.ID);
      addMarker(rec);
      return;
    }
    m.rec = rec;
    m.editable = rec.Editable === true;
    P.setTitle(m, String(rec.Name));
    if (Number(rec.Type) === 0) P.setIcon(m, iconOf(rec));
    setLabel(m, displayText(rec.Name));
  }

  function clearAll() {
    Object.keys(markers).forEach(function (id) { P.removeMarker(markers[id]); });
    markers = {};
  }

  function setHotSpotWithAlarm(alarmType, id) {
    var m = markers[key(id)];
    if (!m) { console.log('marker does not exist'); return; }
    alarmType = Number(alarmType);
    if (alarmType === -1) { stopAlarm(m); return; }
    P.setBounce(m, true);
    P.centreOn(m);
    if (Object.prototype.hasOwnProperty.call(ALARM_TEXT, alarmType)) setLabel(m, ALARM_TEXT[alarmType]);
  }

  function clearAllAlarm() {
    Object.keys(markers).forEach(function (id) { stopAlarm(markers[id]); });
  }

  function setVisible(id, visible) {
    var m = markers[key(id)];
    if (!m) { console.log('marker does not exist'); return; }
    P.setVisible(m, visible === true);
  }

  // Appends the provider's script; without an address there is no map.
  function loadJScript(mapKey, scriptUrl) {
    if (!scriptUrl) return;
    var s = document.createElement('script');
    s.src = scriptUrl;
    document.body.appendChild(s);
  }

  function LocatedCity(text) {
    if (!text) return;
    P.locate(String(text));
  }

  window.kvmap = {
    displayText: displayText,
    markers: function () { return markers; },
    removeMenu: removeMenu,
    context: function () { return context; },
    sendCenterAndScale: function () { if (context && P.ready()) context.ChangeEmapCenterAndScale(P.getCenterAndScale()); },
    ready: function () { if (context) context.InitLoadEmap(); },
    searchFound: function () { if (context) context.getSearchLocation(); },
    searchFailed: function (msg) { if (context) context.alert(msg); }
  };
  window.SetCenterAndScale = function (o) { P.setCenterAndScale(o); };
  window.GetCenterAndScale = function () { return P.getCenterAndScale(); };
  window.getLngLat = function (px) { return P.getLngLat(px); };
  window.LocatedCity = LocatedCity;

  window.addEventListener('load', function () {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      context = channel.objects.context;
      context.markerDropSig.connect(addMarker);
      context.removeMarkerSig.connect(deleteMarker);
      context.modifyMarkerSig.connect(editMarker);
      context.removeAllMarkSig.connect(clearAll);
      context.sendAlarmSig.connect(setHotSpotWithAlarm);
      context.clearAllAlarmSig.connect(clearAllAlarm);
      context.sendMapKey.connect(loadJScript);
      context.setVisibleSig.connect(setVisible);
      context.LoadMapJS(P.keyKind);
    });
  });
})();

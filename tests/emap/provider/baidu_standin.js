// A stand-in for the second map provider's script, served on loopback by the
// tests: the calls the online map page makes and a record of the markers in
// window.standin. Label contents are drawn as markup, as the provider does.
(function () {
  'use strict';
  var standin = window.standin = { markers: [], city: null };
  function Point(lng, lat) { this.lng = Number(lng); this.lat = Number(lat); }
  function Size(w, h) { this.width = w; this.height = h; }
  function Pixel(x, y) { this.x = x; this.y = y; }
  function Icon(url, size) { this.url = url; this.size = size; }
  function Control() {}
  function on(obj) { obj.__on = {}; obj.addEventListener = function (n, fn) { (obj.__on[n] = obj.__on[n] || []).push(fn); }; }
  function fire(obj, n, arg) { (obj.__on[n] || []).forEach(function (fn) { fn(arg); }); }
  function Label(content) { this.div = document.createElement('div'); this.div.className = 'standin-label'; this.setContent(content); }
  Label.prototype.setContent = function (c) { this.content = c; this.div.innerHTML = c; };
  Label.prototype.setStyle = function (s) { this.style = s; };
  function Marker(point, opts) {
    on(this);
    this.position = point;
    this.icon = opts.icon;
    this.title = opts.title;
    this.visible = true;
    this.dragging = false;
    this.animation = null;
    this.map = null;
    standin.markers.push(this);
  }
  Marker.prototype.setLabel = function (l) { this.label = l; };
  Marker.prototype.enableDragging = function () { this.dragging = true; };
  Marker.prototype.disableDragging = function () { this.dragging = false; };
  Marker.prototype.getPosition = function () { return this.position; };
  Marker.prototype.setAnimation = function (a) { this.animation = a; };
  Marker.prototype.show = function () { this.visible = true; };
  Marker.prototype.hide = function () { this.visible = false; };
  Marker.prototype.setTitle = function (t) { this.title = t; };
  Marker.prototype.setIcon = function (i) { this.icon = i; };
  function Map(id) { on(this); this.div = document.getElementById(id); this.center = new Point(0, 0); this.zoom = 1; standin.map = this; }
  Map.prototype.addControl = function () {};
  Map.prototype.enableScrollWheelZoom = function () {};
  Map.prototype.addOverlay = function (m) { m.map = this; if (m.label) this.div.appendChild(m.label.div); };
  Map.prototype.removeOverlay = function (m) { m.map = null; if (m.label && m.label.div.parentNode) m.label.div.parentNode.removeChild(m.label.div); };
  Map.prototype.centerAndZoom = function (p, z) { if (typeof p !== 'string') this.center = p; this.zoom = z; };
  Map.prototype.setCenter = function (p) { if (typeof p === 'string') standin.located = p; else this.center = p; };
  Map.prototype.panTo = function (p) { this.center = p; };
  Map.prototype.getCenter = function () { return this.center; };
  Map.prototype.getZoom = function () { return this.zoom; };
  Map.prototype.pixelToPoint = function (px) { return new Point(this.center.lng + px.x / 1000, this.center.lat - px.y / 1000); };
  function LocalCity() {}
  LocalCity.prototype.get = function (cb) { setTimeout(function () { cb(standin.city); }, 0); };
  standin.find = function (title) { return standin.markers.filter(function (m) { return m.map && m.title === title; })[0]; };
  standin.fire = function (title, n, arg) { fire(standin.find(title), n, arg); };
  window.BMap = { Map: Map, Point: Point, Size: Size, Pixel: Pixel, Icon: Icon, Label: Label, Marker: Marker,
    NavigationControl: Control, MapTypeControl: Control, ScaleControl: Control, LocalCity: LocalCity };
  window.BMAP_NAVIGATION_CONTROL_LARGE = 0;
  window.BMAP_ANCHOR_TOP_LEFT = 0;
  window.BMAP_ANIMATION_BOUNCE = 'BOUNCE';
  var src = document.currentScript ? document.currentScript.src : '';
  var callback = (/[?&]callback=([^&]+)/.exec(src) || [])[1];
  standin.src = src;
  if (callback && window[callback]) setTimeout(window[callback], 0);
})();

// A stand-in for the first map provider's script, served on loopback by the
// tests: the calls the online map page makes, a flat projection, and a record
// of the markers in window.standin for the tests to read.
(function () {
  'use strict';
  var TILE = 256;
  var standin = window.standin = { markers: [], geocoded: [], geocodeStatus: 'OK', geocodeAt: { lat: 48.85, lng: 2.35 } };
  function LatLng(lat, lng) { this._lat = Number(lat); this._lng = Number(lng); }
  LatLng.prototype.lat = function () { return this._lat; };
  LatLng.prototype.lng = function () { return this._lng; };
  function Point(x, y) { this.x = x; this.y = y; }
  function Size(w, h) { this.width = w; this.height = h; }
  function toWorld(ll) { return new Point((ll.lng() + 180) / 360 * TILE, (90 - ll.lat()) / 180 * TILE); }
  function fromWorld(p) { return new LatLng(90 - p.y / TILE * 180, p.x / TILE * 360 - 180); }
  var projection = { fromLatLngToPoint: toWorld, fromPointToLatLng: fromWorld };
  var event = {
    addListener: function (obj, name, fn) { (obj.__on[name] = obj.__on[name] || []).push(fn); },
    trigger: function (obj, name, arg) { (obj.__on[name] || []).forEach(function (fn) { fn(arg); }); }
  };
  function Map(div, opts) {
    this.__on = {};
    this.div = div;
    this.opts = opts;
    this.center = opts.center;
    this.zoom = opts.zoom;
    standin.map = this;
  }
  Map.prototype.setCenter = function (ll) { this.center = new LatLng(ll.lat(), ll.lng()); };
  Map.prototype.panTo = Map.prototype.setCenter;
  Map.prototype.getCenter = function () { return this.center; };
  Map.prototype.setZoom = function (z) { this.zoom = z; };
  Map.prototype.getZoom = function () { return this.zoom; };
  Map.prototype.getProjection = function () { return projection; };
  Map.prototype.addListener = function (name, fn) { event.addListener(this, name, fn); };
  Map.prototype.size = function () { return { w: this.div.clientWidth, h: this.div.clientHeight }; };
  Map.prototype.getBounds = function () {
    var c = toWorld(this.center), s = this.size(), k = Math.pow(2, this.zoom);
    var sw = fromWorld(new Point(c.x - s.w / 2 / k, c.y + s.h / 2 / k));
    var ne = fromWorld(new Point(c.x + s.w / 2 / k, c.y - s.h / 2 / k));
    return { getSouthWest: function () { return sw; }, getNorthEast: function () { return ne; } };
  };
  // Page pixel of a point, for the label overlay.
  Map.prototype.pixelOf = function (ll) {
    var c = toWorld(this.center), p = toWorld(ll), s = this.size(), k = Math.pow(2, this.zoom);
    return new Point((p.x - c.x) * k + s.w / 2, (p.y - c.y) * k + s.h / 2);
  };
  function Marker(opts) {
    this.__on = {};
    this.position = opts.position;
    this.icon = opts.icon;
    this.draggable = opts.draggable === true;
    this.title = opts.title;
    this.visible = true;
    this.animation = null;
    this.map = opts.map || null;
    standin.markers.push(this);
  }
  Marker.prototype.setMap = function (m) { this.map = m; };
  Marker.prototype.getPosition = function () { return this.position; };
  Marker.prototype.setPosition = function (p) { this.position = p; };
  Marker.prototype.setAnimation = function (a) { this.animation = a; };
  Marker.prototype.setVisible = function (v) { this.visible = v; };
  Marker.prototype.setTitle = function (t) { this.title = t; };
  Marker.prototype.setIcon = function (i) { this.icon = i; };
  function OverlayView() {}
  OverlayView.prototype.setMap = function (m) {
    if (m) { this.__map = m; this.onAdd(); this.draw(); } else if (this.__map) { this.onRemove(); this.__map = null; }
  };
  OverlayView.prototype.getPanes = function () { return { overlayMouseTarget: this.__map.div }; };
  OverlayView.prototype.getProjection = function () { var m = this.__map; return { fromLatLngToDivPixel: function (ll) { return m.pixelOf(ll); } }; };
  function Geocoder() {}
  Geocoder.prototype.geocode = function (req, cb) {
    standin.geocoded.push(req.address);
    var at = new LatLng(standin.geocodeAt.lat, standin.geocodeAt.lng);
    setTimeout(function () { cb(standin.geocodeStatus === 'OK' ? [{ geometry: { location: at } }] : [], standin.geocodeStatus); }, 0);
  };
  // What the tests ask: the markers still on the map, by the page's id.
  standin.live = function () {
    return standin.markers.filter(function (m) { return m.map; }).map(function (m) {
      return { title: m.title, lat: m.position.lat(), lng: m.position.lng(), icon: m.icon.url, draggable: m.draggable,
        visible: m.visible, bouncing: m.animation === 'BOUNCE' };
    });
  };
  standin.find = function (title) { return standin.markers.filter(function (m) { return m.map && m.title === title; })[0]; };
  standin.fire = function (title, name, arg) { event.trigger(standin.find(title), name, arg); };
  standin.drag = function (title, lat, lng) {
    var m = standin.find(title);
    event.trigger(m, 'dragstart');
    m.position = new LatLng(lat, lng);
    event.trigger(m, 'dragend');
  };
  window.google = { maps: {
    Map: Map, Marker: Marker, LatLng: LatLng, Point: Point, Size: Size, OverlayView: OverlayView, Geocoder: Geocoder,
    event: event, Animation: { BOUNCE: 'BOUNCE' }, MapTypeId: { ROADMAP: 'roadmap' },
    MapTypeControlStyle: { HORIZONTAL_BAR: 1 }, ZoomControlStyle: { LARGE: 2 }, ControlPosition: { TOP_RIGHT: 3 }
  } };
  var src = document.currentScript ? document.currentScript.src : '';
  var callback = (/[?&]callback=([^&]+)/.exec(src) || [])[1];
  standin.src = src;
  if (callback && window[callback]) setTimeout(window[callback], 0);
})();

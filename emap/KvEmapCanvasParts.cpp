/*
 * Draws the small widgets laid over an e-map picture and handles their input: blinking alarm
 * icons, an object's icon with its name, a pan and zoom panel, and a thumbnail with a movable view
 * rectangle. They keep view state and report clicks and drags by signals, so whoever connects to
 * them does the acting. An alarm enters through setHotSpotWithLight, which picks a label by alarm
 * type and starts that label's own timer. The thumbnail turns on m_rect: setInputParam and mouse
 * drags change it, and saveEmapobjectPos adds its corner to turn a position in the view into map
 * coordinates. Two areas are plain child widgets painted from event filters, so their drawing
 * depends on those filters staying installed.
 */
#include "KvEmapCanvasParts.h"

#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvEmap.h"
#include "KvEmapDialogs.h"
#include "KvEmapTable.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvLineEdit.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// A name that leads to no readable picture gives a null pixmap, which draws nothing.
QPixmap themePicture(const QString &name) { return QPixmap(ResFun::GetPngResUrlByName(name)); }

// The intelligent label's type for alarm kinds without an icon of their own.
const int kGenericIntelligentType = 4;
// The strip under the icon that shows the object's name.
constexpr QRect kNameStrip(0, 55, 60, 20);
// Names from this many letters on show their first kNameKeep and "...".
constexpr int kNameShortAt = 9;
constexpr int kNameKeep = 5;
// The move panel's plates behind its controls.
constexpr int kPlateMargin = 1;
constexpr int kPlateRadius = 5;
const QColor kPlateColour(0x2b, 0x2e, 0x33, 0xa0);

} // namespace

// ---- KvLabelForAlarm --------------------------------------------------------------

KvLabelForAlarm::KvLabelForAlarm(QWidget *parent) : QLabel(parent), m_timer(new QTimer(this))
{
    // Only the interval is set here. The label stays still until timerStart(true).
    m_timer->setInterval(kFlickerMs);
    connect(m_timer, &QTimer::timeout, this, [this] { flickerStep(); });
}

// Starting a running timer begins its interval anew. Stopping leaves the label in whatever phase
// it had, picture or blank, so a caller that wants it blank must also clear the pixmap, as
// clearAlarmLight does.
void KvLabelForAlarm::timerStart(bool on)
{
    if (on)
        m_timer->start();
    else
        m_timer->stop();
}

bool KvLabelForAlarm::isFlickering() const { return m_timer->isActive(); }

// The blink has no flag of its own: the phase is read from the pixmap. An empty pixmap means
// "blank phase", so the picture is loaded again by alarm type; otherwise the label is blanked. A
// label that never had a pixmap gives a null pointer and takes the blanking branch first, so its
// picture comes one tick later.
void KvLabelForAlarm::flickerStep()
{
    const QPixmap *current = pixmap();
    if (current && current->isNull())
        setPixmap(QPixmap(getPngPathByType()));
    else
        setPixmap(QPixmap());
}

// The empty result is also a test: labelTypeFor and pictureNameForAlarm read it as "no icon of its
// own". Adding a case here therefore changes the stored type and the first picture of that alarm
// kind as well.
QString KvLabelForAlarm::pictureNameForType(int type)
{
    switch (type) {
    case 0: return QStringLiteral("emap/emap-alarm-motion");
    case 1: return QStringLiteral("emap/emap-alarm-io");
    case 5: return QStringLiteral("model/PID");
    case 6: return QStringLiteral("model/LCD");
    case 7: return QStringLiteral("model/SOD");
    case 8: return QStringLiteral("emap/emap-alarm-PIR");
    case 9: return QStringLiteral("emap/emap-alarm-covered");
    case 10: return QStringLiteral("model/PD");
    case 11: return QStringLiteral("model/FD");
    case 12: return QStringLiteral("model/CC");
    case 14: return QStringLiteral("emap/emap-alarm-sound");
    case 16: return QStringLiteral("emap/emap-alarm-person");
    case 17: return QStringLiteral("emap/emap-alarm-offline");
    case 18: return QStringLiteral("emap/emap-alarm-pvd");
    case 19: return QStringLiteral("emap/emap-alarm-cd");
    case 20: return QStringLiteral("emap/emap-alarm-qd");
    case 21: return QStringLiteral("emap/emap-alarm-lpd");
    case 22: return QStringLiteral("emap/emap-alarm-rsd");
    case 23: return QStringLiteral("emap/emap-alarm-ad");
    case 46: return QStringLiteral("emap/emap-alarm-firedetect");
    case 47: return QStringLiteral("emap/emap-alarm-measure");
    default: return QString();
    }
}

// An empty name stays an empty path instead of being sent through the resource lookup.
QString KvLabelForAlarm::pngPathForType(int type)
{
    const QString name = pictureNameForType(type);
    return name.isEmpty() ? QString() : ResFun::GetPngResUrlByName(name);
}

// ---- Widget_emap_Object -------------------------------------------------------------

void Widget_emap_Object::buildForm()
{
    setObjectName(QStringLiteral("Widget_emap_Object"));
    setFixedSize(135, 78);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("m_Emapobject"));
    m_area->setGeometry(0, 0, kAreaWidth, kAreaHeight);
    // The labels are children of the whole widget, not of m_area, so they lie beside the icon and
    // are not covered by its painting. They start hidden, and setHotSpotWithLight shows them.
    auto label = [this](const char *name) {
        auto *l = new KvLabelForAlarm(this);
        l->setObjectName(QLatin1String(name));
        l->setScaledContents(true);
        l->hide();
        return l;
    };
    m_motion = label("m_motion");
    m_inputIO = label("m_inputIO");
    m_covered = label("m_covered");
    m_PIR = label("m_PIR");
    m_intelligent = label("m_intelligent");
    // The minimum size wins over the 24 by 24 geometry set in the constructor: placed at (84, 24),
    // this label becomes 32 high and reaches down to y 55, over the thermal label that starts at y
    // 48. Hence the raise() for the latest alarm.
    m_intelligent->setMinimumSize(32, 32);
    m_intelligent->setMaximumSize(40, 36);
    m_thermal = label("m_Thermal");
    m_thermal->setMinimumSize(24, 24);
    m_thermal->setMaximumSize(40, 36);
    // m_area is a plain QWidget without drawing of its own. Its paint events are caught in
    // eventFilter, so without this line neither icon nor name would appear.
    m_area->installEventFilter(this);
    m_flicker = new QTimer(this);
    connect(m_flicker, &QTimer::timeout, this, &Widget_emap_Object::AlarmLightFlicke);
}

Widget_emap_Object::Widget_emap_Object(QWidget *parent) : QWidget(parent)
{
    buildForm();
    m_selected = true;
    m_textColor = QColor(Qt::black);
    m_bgColor = QColor(Qt::white);
}

Widget_emap_Object::Widget_emap_Object(KvEmapObject *object, QWidget *parent) : QWidget(parent), m_object(object)
{
    buildForm();
    // Label positions form two columns at x 60 and 84, to the right of the icon. Type -1 marks the
    // label that serves many alarm kinds: it gets no type here, but from setHotSpotWithLight when
    // an alarm comes.
    const struct {
        KvLabelForAlarm *label;
        int x;
        int y;
        int type;
    } places[] = {{m_motion, 60, 0, 0},         {m_inputIO, 60, 24, 1},  {m_covered, 60, 48, 9},
                  {m_PIR, 84, 0, 8},            {m_intelligent, 84, 24, -1}, {m_thermal, 84, 48, 48}};
    for (const auto &place : places) {
        place.label->setGeometry(place.x, place.y, 24, 24);
        if (place.type >= 0)
            place.label->setAlarmType(place.type);
    }
    if (object) {
        // The text colour alone decides: with an empty colorName the stored bgColor is passed over
        // too, and the object is drawn black on white.
        if (!object->colorName.isEmpty()) {
            m_textColor = QColor(object->colorName);
            m_bgColor = QColor(object->bgColor);
        } else {
            m_textColor = QColor(QStringLiteral("Black"));
            m_bgColor = QColor(QStringLiteral("White"));
        }
        // Name, picture type and angle are copies. A later change to the object shows only after
        // setEmapObjectName, setPicType or setIpcAngle. The object type, by contrast, is read from
        // the object at every paint.
        m_name = object->Name;
        m_picType = object->picType;
        m_angle = object->ipcAngle;
        m_area->setToolTip(object->Name);
    }
}

// The map object is not owned here: the pointer is dropped, not deleted.
Widget_emap_Object::~Widget_emap_Object()
{
    m_flicker->stop();
    m_object = nullptr;
}

void Widget_emap_Object::setpaintColor(const QColor &c) { m_textColor = c; update(); m_area->update(); }
void Widget_emap_Object::setbackgroundColor(const QColor &c) { m_bgColor = c; m_area->update(); }
void Widget_emap_Object::setEmapObjectName(const QString &name) { m_name = name; m_area->update(); }

// Shortening happens in two steps, first by letters and then by pixels. A name of 8 letters passes
// the first step whole, while one of 9 is cut and gets "...". The second step then limits the
// result to the strip's 60 pixels. It measures with QFont(), so paintArea must draw with the same
// font for the width to hold.
QString Widget_emap_Object::getObjectNameDrawText() const
{
    const QString shortened =
        m_name.size() < kNameShortAt ? m_name : kvLineEdit::fitted(m_name, kNameKeep, 0) + QStringLiteral("...");
    // What still overruns the strip in the font it is drawn in (wide
    // letters) is cut at its end: the centred drawing cut it at both sides.
    return QFontMetrics(QFont()).elidedText(shortened, Qt::ElideRight, kNameStrip.width());
}
void Widget_emap_Object::setPicType(unsigned char type) { m_picType = type; m_area->update(); }
void Widget_emap_Object::setIpcAngle(int angle) { m_angle = angle; m_area->update(); }
void Widget_emap_Object::setTrackPosition(TRACK_POSITION pos) { m_track = pos; m_area->update(); }
// Selection is set from outside. A click on the widget only emits eMapObjectPress; the corner
// marks appear when the receiver calls this method, which lets it clear the previously selected
// object first.
void Widget_emap_Object::mousePress() { m_selected = true; m_area->update(); }
void Widget_emap_Object::clearMousePress() { m_selected = false; m_area->update(); }
// Reads the name from the object again, but for the tool tip only. The drawn name is the copy in
// m_name and needs setEmapObjectName.
void Widget_emap_Object::updatehotSpotToolTips()
{
    if (m_object)
        m_area->setToolTip(m_object->Name);
}

void Widget_emap_Object::updateTooltips(const QString &text) { m_area->setToolTip(text); }

QString Widget_emap_Object::areaToolTip() const { return m_area->toolTip(); }

void Widget_emap_Object::updateNow() { m_area->update(); }

// Installing the same filter twice does not double the painting: Qt keeps one entry and moves it
// to the front, so it runs before filters added in between.
void Widget_emap_Object::installFilterObject() { m_area->installEventFilter(this); }

// setEmapObjectOnly and clearAlarmLight work through this list, so a new label must be added here
// or it would stay on screen after a clear.
QList<KvLabelForAlarm *> Widget_emap_Object::alarmLabels() const
{
    return {m_motion, m_inputIO, m_covered, m_PIR, m_intelligent, m_thermal};
}

// Kinds without a label of their own share m_intelligent, so only the latest of them is visible:
// type 20 after type 5 replaces its picture and type. Types 46 and 47 share the thermal label in
// the same way.
KvLabelForAlarm *Widget_emap_Object::labelForType(int type) const
{
    switch (type) {
    case 0: return m_motion;
    case 1: return m_inputIO;
    case 8: return m_PIR;
    case 9: return m_covered;
    case 46:
    case 47: return m_thermal;
    default: return m_intelligent;
    }
}

int Widget_emap_Object::labelTypeFor(int type) const
{
    // Kinds without an icon of their own show as the generic intelligent
    // alarm; 43 to 45 share its picture but keep their number.
    const bool own = !KvLabelForAlarm::pictureNameForType(type).isEmpty() || (type >= 43 && type <= 45);
    // Type 5 has a picture and stays 5, type 44 stays 44 by the range test, and type 30 has
    // neither and becomes 4.
    return own ? type : kGenericIntelligentType;
}

// Gives the picture for the moment an alarm arrives and, unlike pictureNameForType, never an empty
// name: type 9 gives the covered icon, types 30 and 44 the generic one.
QString Widget_emap_Object::pictureNameForAlarm(int type)
{
    const QString own = (type >= 43 && type <= 45) ? QString() : KvLabelForAlarm::pictureNameForType(type);
    return own.isEmpty() ? QStringLiteral("emap/emap-alarm-intelligent") : own;
}

// Shows the start or end of one alarm on the label of its kind and leaves the other labels alone.
// The type is set before the timer starts, because flickerStep loads the picture by that type.
void Widget_emap_Object::setHotSpotWithLight(const KvEmapAlarm &alarm)
{
    KvLabelForAlarm *label = labelForType(alarm.type);
    label->setAlarmType(labelTypeFor(alarm.type));
    label->setPixmap(alarm.active ? themePicture(pictureNameForAlarm(alarm.type)) : QPixmap());
    label->update();
    // An ended alarm leaves its label shown, empty and still.
    label->show();
    // Labels can overlap, so the one with the latest news goes on top.
    label->raise();
    label->timerStart(alarm.active);
    update();
}

void Widget_emap_Object::setEmapObjectOnly()
{
    // Only hidden: pictures and blinking stay as they are until the next
    // alarm of the label's kind or a clear.
    for (KvLabelForAlarm *l : alarmLabels())
        l->hide();
    update();
}

// Full reset, unlike setEmapObjectOnly: pictures are dropped and timers stopped too, so a label
// shown later does not come back with an old alarm.
void Widget_emap_Object::clearAlarmLight()
{
    for (KvLabelForAlarm *l : alarmLabels()) {
        l->setPixmap(QPixmap());
        l->update();
        l->hide();
    }
    m_flicker->stop();
    for (KvLabelForAlarm *l : alarmLabels())
        l->timerStart(false);
}

// Toggles the six labels by the same pixmap test as flickerStep, but with one fixed picture per
// label instead of the picture of the label's type. Visibility is not touched, so hidden labels
// stay hidden.
void Widget_emap_Object::AlarmLightFlicke()
{
    const QPair<KvLabelForAlarm *, const char *> fixed[] = {
        {m_motion, "emap/emap-alarm-motion"},         {m_inputIO, "emap/emap-alarm-io"},
        {m_covered, "emap/emap-alarm-covered"},       {m_PIR, "emap/emap-alarm-PIR"},
        {m_intelligent, "emap/emap-alarm-intelligent"}, {m_thermal, "emap/emap-alarm-firedetect"}};
    for (const auto &entry : fixed) {
        const QPixmap *current = entry.first->pixmap();
        if (!current || current->isNull())
            entry.first->setPixmap(themePicture(QLatin1String(entry.second)));
        else
            entry.first->setPixmap(QPixmap());
    }
}

// Runs inside the area's paint event, the time when Qt allows a QPainter on a widget. Returning
// false lets the area handle the event as well, which does no harm since a plain QWidget paints
// nothing over the result.
bool Widget_emap_Object::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Paint)
        paintArea();
    return false;
}

// Without application settings the ordinary icon is used.
bool Widget_emap_Object::directionalHotSpots()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && s->isDirectionalHotSpotEdition;
}

void Widget_emap_Object::paintDirection(QPainter &p) const
{
    // An arrow over a plain background, turned to the camera's angle: the
    // left picture serves the left half-turn, the right one the rest.
    p.drawPixmap(QRect(8, 5, 44, 44), themePicture(QStringLiteral("emap/emap-hotspot-background")));
    // Both pictures turn by at most a quarter turn to either side. Angle 300 takes the left one,
    // turned by 30 degrees; angle 200 the left one, by -70; angle 90 the right one, unturned;
    // angle 0 the right one, by -90.
    const bool left = m_angle >= 181 && m_angle <= 359;
    const int rotation = left ? m_angle - 270 : m_angle - 90;
    // Moving the origin there and back makes the picture turn about the point (30, 22) instead of
    // the area's top left corner.
    p.translate(30, 22);
    p.rotate(rotation);
    p.translate(-30, -22);
    p.drawPixmap(QRect(14, 8, 32, 32),
                 themePicture(left ? QStringLiteral("emap/emap-hotspot-left") : QStringLiteral("emap/emap-hotspot-right")));
    // paintArea draws the name strip with the same painter afterwards, and it would be turned as
    // well if the rotation stayed.
    p.resetTransform();
}

void Widget_emap_Object::paintArea()
{
    QPainter p(m_area);
    p.save();
    p.setPen(m_textColor);
    const int w = m_area->width();
    const int h = m_area->height();
    if (m_selected) {
        // An outline drawn with a one-pixel pen covers one pixel more than its rectangle in both
        // directions, so the size is reduced by one to get marks of 5 by 5 pixels.
        for (const QPoint &corner : {QPoint(10, 0), QPoint(w - 16, 0), QPoint(10, h - 25), QPoint(w - 16, h - 25)})
            p.drawRect(QRect(corner, QSize(5, 5)).adjusted(0, 0, -1, -1));
    }
    if (m_object) {
        const QRect iconRect(8, 5, 44, 44);
        QString picture;
        if (m_object->Type == KvEmapObject::LinkSpot) {
            picture = QStringLiteral("emap/emap-hot-region");
        } else if (m_object->Type == KvEmapObject::HotSpot) {
            // The order is a ranking: a place at the start or end of a track hides the ball icon,
            // and the ball icon comes before the directional and the standard one.
            if (m_track == TrackFirst)
                picture = QStringLiteral("emap/emap-hotspot-begin");
            else if (m_track == TrackLast)
                picture = QStringLiteral("emap/emap-hotspot-end");
            else if (m_track == TrackBoth)
                picture = QStringLiteral("emap/emap-hotspot-beginend");
            else if (m_picType != 0)
                picture = QStringLiteral("emap/emap-hotspot_ball");
            else if (directionalHotSpots())
                paintDirection(p);
            else
                picture = QStringLiteral("emap/emap-hotspot");
        }
        // The name stays empty when paintDirection has already drawn the icon, or when the object
        // is of neither type.
        if (!picture.isEmpty())
            p.drawPixmap(iconRect, themePicture(picture));
        p.fillRect(kNameStrip, m_bgColor);
        p.setPen(m_textColor);
        p.setFont(QFont());
        p.drawText(kNameStrip, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, getObjectNameDrawText());
    }
    p.restore();
}

// Other buttons are ignored, so the press goes on to the parent widget.
void Widget_emap_Object::mousePressEvent(QMouseEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The parent carries the mode as a dynamic property. If the property is not set it reads as
    // false and counts as view mode, where a click on an object also ends its alarm display. In
    // edit mode the alarm labels stay.
    QWidget *canvas = parentWidget();
    if (canvas && !canvas->property("emapEditMode").toBool())
        clearAlarmLight();
    emit eMapObjectPress();
    event->accept();
}

// Qt sends an ordinary press before the double click, so receivers get eMapObjectPress first and
// eMapObjectDBPress second. The second click does not emit eMapObjectPress again.
void Widget_emap_Object::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    emit eMapObjectDBPress();
    event->accept();
}

// Accepting the event keeps the canvas below from getting the same menu request.
void Widget_emap_Object::contextMenuEvent(QContextMenuEvent *event)
{
    emit eMapObjectRightPress();
    event->accept();
}

// ---- Widget_emap_movePanel ------------------------------------------------------

Widget_emap_movePanel::Widget_emap_movePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_emap_movePanel"));
    setFixedSize(90, 250);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("layoutWidget"));
    holder->setGeometry(2, 2, 91, 247);
    // A floating panel: the map shows around its controls (the style sheet
    // would fill the holder and the slider like any other widget).
    setStyleSheet(QStringLiteral("QWidget#layoutWidget, QSlider#movePanelSlider { background: transparent; }"));
    auto *grid = new QGridLayout(holder);
    grid->setSpacing(1);
    grid->setContentsMargins(0, 0, 0, 0);
    // The rows must stand in the order of the Button values, because m_buttons is filled by row
    // number and then read as m_buttons[Top], m_buttons[Left] and so on.
    const struct {
        const char *name;
        const char *picture;
    } buttons[kButtonCount] = {{"m_pButtonTop", "emap/emap-move-up"},       {"m_pButtonLtft", "emap/emap-move-left"},
                               {"m_pButtonFull", "emap/emap-full-screen"},  {"m_pButtonRight", "emap/emap-move-right"},
                               {"m_pButtonBottom", "emap/emap-move-down"},  {"m_pSliderBarAdd", "emap/emap-scacle-add"},
                               {"m_pSliderbaReduce", "emap/emap-scacle-reduce"}};
    for (int i = 0; i < kButtonCount; ++i) {
        auto *b = new KvClientSvgPushBtn(holder);
        b->setObjectName(QLatin1String(buttons[i].name));
        b->setFixedSize(25, 25);
        b->setIconSize(QSize(24, 24));
        // While a button is held down, clicked is emitted again and again, so one long press pans
        // or zooms in several steps.
        b->setAutoRepeat(true);
        b->setAutoRepeatInterval(kRepeatMs);
        m_buttons[i] = b;
    }
    m_slider = new QSlider(Qt::Vertical, holder);
    m_slider->setObjectName(QStringLiteral("verticalSlider"));
    m_slider->setFixedSize(25, 100);
    m_slider->setRange(kSliderMin, kSliderMax);
    m_slider->setTracking(true);
    m_slider->setTickInterval(10);
    grid->addWidget(m_buttons[Top], 0, 1);
    grid->addWidget(m_buttons[Left], 1, 0);
    grid->addWidget(m_buttons[Full], 1, 1);
    grid->addWidget(m_buttons[Right], 1, 2);
    grid->addWidget(m_buttons[Bottom], 2, 1);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(m_buttons[Larger]);
    column->addWidget(m_slider);
    column->addWidget(m_buttons[Smaller]);
    grid->addLayout(column, 3, 1);

    // init(): the names the style sheet reads while the form is set up.
    for (KvClientSvgPushBtn *b : m_buttons)
        b->setObjectName(QStringLiteral("movePanelButton"));
    m_slider->setObjectName(QStringLiteral("movePanelSlider"));
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setTickPosition(QSlider::TicksBothSides);

    connect(m_buttons[Full], &QPushButton::clicked, this, &Widget_emap_movePanel::fullScreen);
    // Connected after setRange, so a value moved by the new range does not go out as a zoom
    // request during construction.
    connect(m_slider, &QSlider::valueChanged, this, &Widget_emap_movePanel::valueChangedReq);
    connect(m_buttons[Bottom], &QPushButton::clicked, this, &Widget_emap_movePanel::forwordToDown);
    connect(m_buttons[Right], &QPushButton::clicked, this, &Widget_emap_movePanel::forwordToRight);
    connect(m_buttons[Top], &QPushButton::clicked, this, &Widget_emap_movePanel::forwordToUp);
    connect(m_buttons[Left], &QPushButton::clicked, this, &Widget_emap_movePanel::forwordToLeft);
    connect(m_buttons[Larger], &QPushButton::clicked, this, &Widget_emap_movePanel::larger);
    connect(m_buttons[Smaller], &QPushButton::clicked, this, &Widget_emap_movePanel::smaller);

    // setSTyle(): each button cuts its normal, hover, pressed and disabled
    // looks from one strip of four, then takes the name its style rule uses.
    for (int i = 0; i < kButtonCount; ++i) {
        m_buttons[i]->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(buttons[i].picture)), QString(), 4, 2);
        m_buttons[i]->setObjectName(QStringLiteral("emapmovepanelbutton"));
    }
}

// Turns a zoom factor into percent: 1.25 becomes 125. The fraction is cut off, not rounded, and
// the slider keeps the value within its range. A changed value emits valueChangedReq just as a
// drag by the user does, so receivers must expect it after this call.
void Widget_emap_movePanel::setSliderValue(double rate) { m_slider->setValue(int(rate * 100)); }

QList<QRect> Widget_emap_movePanel::plates() const
{
    QList<QRect> out;
    auto plate = [&](const QWidget *c) {
        // The controls are children of the holder, which sits at (2, 2), so their positions must
        // be mapped to the panel before it can paint behind them.
        const QRect control(c->mapTo(this, QPoint(0, 0)), c->size());
        // A button of 25 by 25 gets a plate of 27 by 27. The holder reaches to x 93 while the
        // panel is 90 wide, so plates are cut to the panel's own rectangle.
        out << (control.adjusted(-kPlateMargin, -kPlateMargin, kPlateMargin, kPlateMargin) & rect());
    };
    for (const KvClientSvgPushBtn *b : m_buttons)
        plate(b);
    plate(m_slider);
    return out;
}

void Widget_emap_movePanel::paintEvent(QPaintEvent *)
{
    // Dark, half see-through plates keep the light arrows readable on a
    // light map without hiding the map's corner.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kPlateColour);
    for (const QRect &r : plates())
        p.drawRoundedRect(r, kPlateRadius, kPlateRadius);
}

// A value outside the button range gives null, so callers with a computed value must check the
// result.
KvClientSvgPushBtn *Widget_emap_movePanel::button(Button which) const
{
    return which >= 0 && which < kButtonCount ? m_buttons[which] : nullptr;
}

// ---- widget_emap_thumbnails_preview -------------------------------------------------

Kv_emap_Curwindow::Kv_emap_Curwindow(QWidget *parent) : QWidget(parent) {}

Kv_emap_Curwindow::Kv_emap_Curwindow(KvEmap *map, QWidget *parent) : QWidget(parent), m_map(map) {}

void Kv_emap_Curwindow::setStyle() { setObjectName(QStringLiteral("KvEmapCurWindow")); }

// The form is built by the other constructor first; a null map just leaves the picture empty.
widget_emap_thumbnails_preview::widget_emap_thumbnails_preview(KvEmap *map, QWidget *parent)
    : widget_emap_thumbnails_preview(parent)
{
    m_map = map;
    if (map)
        m_picture = kvemap::loadMapPicture(map->path);
}

widget_emap_thumbnails_preview::widget_emap_thumbnails_preview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("widget_emap_thumbnails_preview"));
    setFixedSize(kPanelWidth, kPanelHeight);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch keeps button and area at the right edge. When the area is hidden, the button
    // moves to that edge by itself.
    row->addStretch();
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("emapHideShowBtn"));
    m_button->setFixedSize(15, 45);
    m_button->setIconSize(QSize(15, 44));
    m_button->setCheckable(true);
    m_button->setChecked(true);
    m_button->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/collapse"))));
    row->addWidget(m_button);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("m_Fullwidget"));
    m_area->setFixedSize(kAreaWidth, kAreaHeight);
    // Needs m_area to exist already, since it gives the area the object name meant for the style
    // sheet.
    setStyle();
    row->addWidget(m_area);
    connect(m_button, &QToolButton::clicked, this, &widget_emap_thumbnails_preview::showPanel);
    m_area->installEventFilter(this);
    // The part of the map shown in the main view, in pixels of this area. It starts as the whole
    // map.
    m_rect = QRectF(0, 0, kAreaWidth, kAreaHeight);
}

void widget_emap_thumbnails_preview::setStyle() { m_area->setObjectName(QStringLiteral("EMapFullwidget")); }

// Loads the picture again and returns to the whole map, whereas setPicLable only exchanges the map
// pointer and keeps picture and view rectangle.
void widget_emap_thumbnails_preview::modifyPiclable(KvEmap *map)
{
    init(map, map ? kvemap::loadMapPicture(map->path) : QPixmap());
}

void widget_emap_thumbnails_preview::setPicLable(KvEmap *map)
{
    m_map = map;
    update();
}

// Stores where an object was dropped. x and y count from the top left corner of the visible part,
// and nothing is scaled here, so they must already be in pixels of the full-map area. With m_rect
// at (100, 50), the position (20, 30) is stored as (120, 80). Negative values and the exact corner
// (0, 0) are refused, while (0, 5) is accepted.
bool widget_emap_thumbnails_preview::saveEmapobjectPos(double x, double y, Widget_emap_Object *widget, KvEmap *map,
                                                       KvEMapsModel::UPDATEOBJ kind, KvEMapsModel *maps)
{
    const double tiny = 1e-14;
    KvEmapObject *object = widget ? widget->getEmapObject() : nullptr;
    if (!object || (qAbs(x) < tiny && qAbs(y) < tiny) || x < -tiny || y < -tiny)
        return false;
    object->CoordinateX = x + m_rect.x();
    object->CoordinateY = y + m_rect.y();
    if (!KvEmapObjectTable().modifyEmapObject(object))
        return false;
    if (!maps)
        maps = Model_ServiceLocator::getEmapmodel();
    // The model, and through it the other views, hears of the move only once the table has taken
    // it.
    if (map && maps)
        maps->changeemapObject(map, object, kind);
    return true;
}

// Selection and view rectangle belong to the previous map and are reset together with it.
void widget_emap_thumbnails_preview::init(KvEmap *map, const QPixmap &picture)
{
    m_map = map;
    selected = nullptr;
    // The stored coordinates are those of the full-map area, not of the panel.
    m_rect = QRectF(0, 0, kAreaWidth, kAreaHeight);
    m_picture = picture;
}

// The corner is compared exactly, which works because setInputParam writes a plain 0 at the edges
// instead of a tiny remainder. The sizes may carry rounding errors and are compared loosely.
bool widget_emap_thumbnails_preview::isWholeMap() const
{
    return m_rect.x() == 0 && m_rect.y() == 0 && qFuzzyCompare(m_rect.width(), double(kAreaWidth))
        && qFuzzyCompare(m_rect.height(), double(kAreaHeight));
}

// isHidden tells of the area's own collapsed state. isVisible would also be false while the whole
// panel or its parent is not shown.
bool widget_emap_thumbnails_preview::isAreaShown() const { return !m_area->isHidden(); }

// w and h are the new size of the view rectangle, dx and dy a shift of its corner. Both sizes at
// zero mean "back to the whole map". If just one of them is positive, or one is negative, the
// rectangle stays as it is, but the update signal is still sent.
void widget_emap_thumbnails_preview::setInputParam(double w, double h, double dx, double dy)
{
    const double W = kAreaWidth;
    const double H = kAreaHeight;
    const double FW = W - 1;
    const double FH = H - 1;
    if (qAbs(w) < 1e-11 && qAbs(h) < 1e-11) {
        m_rect = QRectF(0, 0, W, H);
        m_area->update();
        emit updateEditEmapRequest();
        return;
    }
    if (w > 1e-11 && h > 1e-11) {
        double x = m_rect.x();
        double y = m_rect.y();
        double width = m_rect.width();
        double height = m_rect.height();
        // The size is settled before the shift, so the shift is limited by the new size. A
        // rectangle that would grow past the right edge is pushed left instead. Were the area 200
        // wide, with FW 199, then x 120 and a new width of 100 would give 220, so x becomes 99 and
        // the width 100.
        if (w != width) {
            if (w == W) {
                x = 0;
            } else if (x + w > FW) {
                // From one pixel below the full width on there is no room left to move, so the
                // rectangle snaps to the whole map.
                if (FW - w < 1e-11) {
                    x = 0;
                    width = W;
                } else {
                    x = FW - w;
                    width = w;
                }
            } else {
                width = w;
            }
        }
        if (h != height) {
            if (h == H) {
                y = 0;
            } else if (y + h > FH) {
                if (FH - h < 1e-9) {
                    y = 0;
                    height = H;
                } else {
                    y = FH - h;
                    height = h;
                }
            } else {
                height = h;
            }
        }
        // A shift too far stops at the edge instead of being refused. In an area 200 wide, x 90
        // with width 100 and dx 20 would end at 210, so x becomes 99. For the whole map FW - width
        // is -1, which the inner test turns into 0.
        if (dx > 1e-9) {
            if (x + width + dx > FW)
                x = FW - width < 1e-7 ? 0 : FW - width;
            else
                x += dx;
        } else if (dx < -1e-9) {
            x = x + dx < 1e-8 ? 0 : x + dx;
        }
        if (dy > 1e-8) {
            if (y + height + dy > FH)
                y = FH - height < 1e-7 ? 0 : FH - height;
            else
                y += dy;
        } else if (dy < -1e-9) {
            y = y + dy < 0 ? 0 : y + dy;
        }
        m_rect = QRectF(x, y, width, height);
    }
    // The signal carries no rectangle, so m_rect must be final before it is sent.
    emit updateEditEmapRequest();
    m_area->update();
}

// Changes nothing itself: it makes receivers draw the view again from the rectangle kept here.
void widget_emap_thumbnails_preview::restorLastStatus()
{
    emit updateEditEmapRequest();
    m_area->update();
}

// The checked state passed by the button is ignored. The area's own state decides, so a call from
// code toggles the panel just like a click.
void widget_emap_thumbnails_preview::showPanel(bool)
{
    if (!m_area->isHidden()) {
        m_area->hide();
        // The panel keeps its fixed size when collapsed. Lowering it lets sibling widgets lie
        // above the empty part, and raise() brings it back to the front.
        lower();
        m_button->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/expand"))));
    } else {
        m_area->show();
        raise();
        m_button->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/collapse"))));
    }
    update();
}

// Takes over the area completely: returning true keeps its events from the area itself, so
// painting and dragging happen here alone.
bool widget_emap_thumbnails_preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_area)
        return QWidget::eventFilter(watched, event);
    if (m_area->isHidden())
        return true;
    const int W = m_area->width();
    const int H = m_area->height();
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter p(m_area);
        p.save();
        p.drawPixmap(QRect(0, 0, W, H), m_picture);
        p.setBrush(QColor(137, 52, 242, 76));
        p.setPen(QPen(Qt::black, 5));
        p.drawRect(m_rect);
        p.drawLine(0, 0, W - 1, 0);
        p.drawLine(W - 1, H - 1, W - 1, 0);
        p.drawLine(W - 1, H - 1, 0, H - 1);
        p.drawLine(0, 0, 0, H - 1);
        p.restore();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint pt = e->localPos().toPoint();
        // Only a pointer inside the rectangle can drag it. A press just records the starting point
        // in m_last, and the moves that follow shift the rectangle by their distance from the last
        // point.
        if (m_rect.contains(pt)) {
            if (event->type() == QEvent::MouseMove) {
                int dx = pt.x() - m_last.x();
                int dy = pt.y() - m_last.y();
                // A step that would cross an edge is dropped, not shortened, and for that axis
                // only, so the drag can still slide along the edge. With W 200, x 95 and width
                // 100, a step of 10 would end at 205 and becomes 0, while a step of 5 just fits.
                if (m_rect.x() + dx + m_rect.width() > W && dx > 0)
                    dx = 0;
                else if (m_rect.x() + dx < 0 && dx < 0)
                    dx = 0;
                if (m_rect.y() + dy + m_rect.height() > H && dy > 0)
                    dy = 0;
                else if (m_rect.y() + dy < 0 && dy < 0)
                    dy = 0;
                m_rect.translate(dx, dy);
                m_area->update();
                emit updateEditEmapRequest();
            }
            m_last = pt;
            e->accept();
        }
        // The whole map leaves nothing to drag, so the event is ignored, and Qt offers it to the
        // parent widget although the filter returns true.
        if (isWholeMap()) {
            m_last = QPoint();
            e->ignore();
        }
        return true;
    }
    default:
        return true;
    }
}

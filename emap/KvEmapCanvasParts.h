#pragma once
// The parts of the picture-map canvas: the blinking alarm label, the widget
// of one map object, the move panel (pan buttons and zoom slider) and the
// thumbnail preview whose full-map area is the stored coordinate space.
#include <QColor>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QPainter;

#include "KvEMapsModel.h"

class KvClientSvgPushBtn;
class QSlider;
class QTimer;
class QToolButton;
class KvEmap;
class KvEmapObject;

// One alarm icon that blinks (500 ms shown, 500 ms hidden) while its timer runs.
class KvLabelForAlarm : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kFlickerMs = 500;
    explicit KvLabelForAlarm(QWidget *parent = nullptr);
    void timerStart(bool on);
    bool isFlickering() const;
    void setAlarmType(int type) { m_alarmType = type; }
    int alarmType() const { return m_alarmType; }
    QString getPngPathByType() const { return pngPathForType(m_alarmType); }
    // The theme picture name of an alarm type; empty for types without one.
    static QString pictureNameForType(int type);
    static QString pngPathForType(int type);
    // One flicker step (what each timer tick does).
    void flickerStep();
    QTimer *flickerTimer() const { return m_timer; }

private:
    QTimer *m_timer = nullptr;
    int m_alarmType = -1;
};

// The alarm an object shows. The alarm records of the alarm centre are handed
// over in this form.
struct KvEmapAlarm {
    int type = 0;
    bool active = true;
};

class Widget_emap_Object : public QWidget
{
    Q_OBJECT
public:
    enum TRACK_POSITION : int {
        TrackNone = 0,
        TrackFirst = 1,
        TrackLast = 2,
        TrackBoth = 3,
    };
    // Where the object's point lies from the widget's corner.
    static constexpr int kAnchor = 20;
    static constexpr int kAreaWidth = 60;
    static constexpr int kAreaHeight = 76;

    Widget_emap_Object(KvEmapObject *object, QWidget *parent);
    // The form alone, without an object: selected, black on white.
    explicit Widget_emap_Object(QWidget *parent);
    ~Widget_emap_Object() override;

    // The edition whose hot spots show their camera's direction.
    static bool directionalHotSpots();

    KvEmapObject *getEmapObject() const { return m_object; }
    QSize getEmapObjsize() const { return QSize(kAreaWidth, kAreaHeight); }
    void setpaintColor(const QColor &c);
    void setbackgroundColor(const QColor &c);
    void setEmapObjectName(const QString &name);
    void setPicType(unsigned char type);
    void setIpcAngle(int angle);
    void setTrackPosition(TRACK_POSITION pos);
    TRACK_POSITION trackPosition() const { return m_track; }
    void mousePress();
    void clearMousePress();
    bool isPressed() const { return m_selected; }
    void updatehotSpotToolTips();
    void updateTooltips(const QString &text);
    void updateNow();
    void installFilterObject();
    static double updatePos(double value) { return value; }
    // The name in the strip under the icon (60 pixels wide): whole when it
    // fits, else as much of its start as fits followed by an ellipsis.
    QString getObjectNameDrawText() const;
    QColor paintColor() const { return m_textColor; }
    QColor backgroundColor() const { return m_bgColor; }

    // Alarm lights.
    void setHotSpotWithLight(const KvEmapAlarm &alarm);
    void setEmapObjectOnly();
    void clearAlarmLight();
    // The label that shows alarms of this kind, and the alarm type that
    // label takes for it (its own type where the kind leaves it unchanged).
    KvLabelForAlarm *labelForType(int type) const;
    int labelTypeFor(int type) const;
    // The theme picture name lit for an alarm of this kind.
    static QString pictureNameForAlarm(int type);
    QList<KvLabelForAlarm *> alarmLabels() const;
    QTimer *flickerTimer() const { return m_flicker; }
    QString areaToolTip() const;

public slots:
    // Swaps every label between empty and its kind's fixed picture.
    void AlarmLightFlicke();

signals:
    void eMapObjectPress();
    void eMapObjectDBPress();
    void eMapObjectRightPress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildForm();
    void paintArea();
    void paintDirection(QPainter &p) const;

    bool m_selected = false;
    KvEmapObject *m_object = nullptr;
    QWidget *m_area = nullptr;
    KvLabelForAlarm *m_motion = nullptr;
    KvLabelForAlarm *m_inputIO = nullptr;
    KvLabelForAlarm *m_covered = nullptr;
    KvLabelForAlarm *m_PIR = nullptr;
    KvLabelForAlarm *m_intelligent = nullptr;
    KvLabelForAlarm *m_thermal = nullptr;
    // Started by nothing; stopped when the lights are cleared.
    QTimer *m_flicker = nullptr;
    TRACK_POSITION m_track = TrackNone;
    QString m_name;
    QColor m_textColor;
    QColor m_bgColor;
    quint8 m_picType = 0;
    int m_angle = 90;
};

class Widget_emap_movePanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSliderMin = 33;
    static constexpr int kSliderMax = 330;
    // A held button repeats its click this often.
    static constexpr int kRepeatMs = 150;
    enum Button : int { Top = 0, Left, Full, Right, Bottom, Larger, Smaller, kButtonCount };
    explicit Widget_emap_movePanel(QWidget *parent = nullptr);
    QSlider *getSlider() const { return m_slider; }
    void setSliderValue(double rate);
    KvClientSvgPushBtn *button(Button which) const;
    // The plates the panel draws behind each of its controls, in its own
    // coordinates; the rest of the panel lets the map show through.
    QList<QRect> plates() const;

signals:
    void forwordToLeft();
    void forwordToUp();
    void forwordToDown();
    void forwordToRight();
    void fullScreen();
    void larger();
    void smaller();
    void valueChangedReq(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KvClientSvgPushBtn *m_buttons[kButtonCount] = {};
    QSlider *m_slider = nullptr;
};

// A plain frame of the canvas family that belongs to one map; the style sheet
// draws it by its object name.
class Kv_emap_Curwindow : public QWidget
{
    Q_OBJECT
public:
    explicit Kv_emap_Curwindow(QWidget *parent = nullptr);
    Kv_emap_Curwindow(KvEmap *map, QWidget *parent = nullptr);
    void setStyle();
    KvEmap *map() const { return m_map; }

private:
    KvEmap *m_map = nullptr; // not owned
};

class widget_emap_thumbnails_preview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 230;
    static constexpr int kPanelHeight = 180;
    static constexpr int kAreaWidth = 210;
    static constexpr int kAreaHeight = 180;

    explicit widget_emap_thumbnails_preview(QWidget *parent = nullptr);
    // The same for one map, whose picture it loads.
    widget_emap_thumbnails_preview(KvEmap *map, QWidget *parent);

    // A new map: no selection, the whole area in view, the map's picture.
    void init(KvEmap *map, const QPixmap &picture);
    // The same, loading the picture from the map's file.
    void modifyPiclable(KvEmap *map);
    void setPicLable(KvEmap *map);
    KvEmap *currentMap() const { return m_map; }
    void setRect(const QRect &) {}
    void updateEmapObjectsShow() {}
    void setStyle();
    QWidget *getFullWidgetWidget() const { return m_area; }
    void setInputParam(double w, double h, double dx, double dy);
    void restorLastStatus();
    // Stores a dragged object at (x, y) from the visible rectangle's corner
    // and, with a map, announces the change through the maps model (the
    // registry's when none is given). Offsets that are negative or both
    // nearly 0 are refused; false then and when the write fails.
    bool saveEmapobjectPos(double x, double y, Widget_emap_Object *widget, KvEmap *map, KvEMapsModel::UPDATEOBJ kind,
                           KvEMapsModel *maps = nullptr);
    QRectF visibleRect() const { return m_rect; }
    void setVisibleRect(const QRectF &r) { m_rect = r; }
    bool isWholeMap() const;
    bool isAreaShown() const;

    QList<Widget_emap_Object *> objectWidgets;
    Widget_emap_Object *selected = nullptr;

public slots:
    void showPanel(bool);

signals:
    void updateEditEmapRequest();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *m_button = nullptr;
    QWidget *m_area = nullptr;
    QRectF m_rect;
    QPoint m_last;
    QPointer<KvEmap> m_map; // not owned
    QPixmap m_picture;
};

#pragma once
// The operator's live view of the maps: one map at a time (picture map or
// online map, in view mode), alarm marks of the placed channels with a
// counter and a filter, an automatic switch to the alarming channel's map,
// and a column of live windows beside the map that can float over it.
// KvEmapMonitorPage holds it beside the face tracking view in two tabs.
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include "AlarmCache.h"
#include "KvEMapsModel.h"

class KvEditEmapWidget;
class KvEditWebEmapWidget;
class KvEmapTracking;
class KvEmapTreeModel;
class KvEmapTreeProxy;
class KvEmapTreeView;
class KvEmapVideoScreen;
class PreviewVideoFrameForEmap;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class alarm_modelitem;
class alarm_tablemodel;
class kvChannelData;
class kvTreeModel;

// What the monitor works on; each defaults to the client's own (the alarm
// engine, the device tree, the e-map model and its shared tree).
struct KvEmapMonitorModels {
    alarm_tablemodel *linkage = nullptr;
    kvTreeModel *channels = nullptr;
    KvEMapsModel *maps = nullptr;
    KvEmapTreeModel *tree = nullptr;
};

class KvEmapMonitor : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMapsTitle = 2298;
    static constexpr int kSearchPlaceholder = 475;
    static constexpr int kAutoVideoText = 2303;
    // The answers to "open video on alarm" have ids of their own: 312 and 148
    // read "OK" and "Cancel" on the dialog buttons that show them, and a
    // "Cancel" choice would not say that no video opens.
    static constexpr int kYesText = 3305;
    static constexpr int kNoText = 3306;
    static constexpr int kAutoSwitchText = 3217;
    static constexpr int kStandardText = 1052;
    static constexpr int kSmartText = 2304;
    static constexpr int kPendingText = 2305;
    static constexpr int kFilterText = 12;
    static constexpr int kClearText = 1265;
    static constexpr int kOverlapText = 2302;
    static constexpr int kRestoreText = 2306;
    static constexpr int kLeftWidth = 270;
    static constexpr int kAlarmTypeCount = 59;
    static constexpr int kCountLimit = 100;
    static constexpr int kFloatStartX = 200;
    static constexpr int kFloatStartY = 80;

    using Models = KvEmapMonitorModels;

    explicit KvEmapMonitor(QWidget *parent = nullptr, const Models &models = Models());

    void setVideoVisible(bool visible);
    // The online map editor of a kind, made on first use.
    KvEditWebEmapWidget *onlineEditor(int kind);

    KvEditEmapWidget *pictureEditor() const { return m_picture; }
    KvEmapVideoScreen *videoScreen() const { return m_video; }
    QStackedWidget *stack() const { return m_stackedWidget; }
    QWidget *rightColumn() const { return m_rightStackedWidget; }
    KvEmapTreeView *mapTree() const { return m_mapView; }
    QLineEdit *mapSearchField() const { return m_mapSearch; }
    QLabel *alarmCountLabel() const { return m_pAlarmCount; }
    QRadioButton *openVideoButton() const { return m_btnYes; }
    QCheckBox *autoSwitchBox() const { return m_bChkautoAlarm; }
    QCheckBox *standardBox() const { return m_btnIPC; }
    QCheckBox *smartBox() const { return m_btnSmartIPC; }
    QPushButton *filterButton() const { return m_btnFilter; }
    QPushButton *clearButton() const { return m_btnClear; }
    QPushButton *overlapButton() const { return m_btnOverLap; }
    int alarmCount() const { return m_alarmCount; }
    QList<ALARM_TYPE> alarmTypes() const { return m_alarmTypes; }
    // The map shown now, or none.
    KvEmap *shownMap() const;

public slots:
    void openSelEmap(KvEmap *map);
    void openView(const QModelIndex &index);
    void setselEmap(KvEmap *curemap, bool isdelete);
    void HotSpotDisPlay(int state);
    void onHotSpotDbClicked(kvChannelData *channel);
    void pressObjectResponse(quint8 type, quint64 channelID);
    void processArrivedAlarm(alarm_modelitem *alarm, quint64 chID);
    void refreshEmap(KvEmap *pEmap, KvEmapObject *emapobject, KvEMapsModel::UPDATEOBJ kind);
    void pressPreviewResponse(quint64 channelId);
    void onBtnFilterRsp();
    void onBtnClearAllRsp();
    void onBtnOverlapRsp();
    void onLinkageCleared();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    KvEMapsModel *maps() const;
    kvTreeModel *channels() const;
    void showCount();
    void clearAllMarks();
    // The editor that shows maps of this type, when there is one.
    KvEditWebEmapWidget *existingOnline(int type) const;
    // The view's index of a map (invalid when filtered out or unknown).
    QModelIndex viewIndex(KvEmap *map) const;

    QWidget *m_pLeftWidget = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    QWidget *m_rightStackedWidget = nullptr;
    QLabel *m_pAlarmCount = nullptr;
    QRadioButton *m_btnYes = nullptr;
    QRadioButton *m_btnNo = nullptr;
    QCheckBox *m_bChkautoAlarm = nullptr;
    QCheckBox *m_btnIPC = nullptr;
    QCheckBox *m_btnSmartIPC = nullptr;
    QPushButton *m_btnFilter = nullptr;
    QPushButton *m_btnClear = nullptr;
    QPushButton *m_btnOverLap = nullptr;
    KvEmapTreeModel *m_tree = nullptr;
    KvEmapTreeView *m_mapView = nullptr;
    // The map tree shows the maps through the search filter: indexes of the
    // view are the proxy's, the tree model's are mapped through it.
    KvEmapTreeProxy *m_mapProxy = nullptr;
    QLineEdit *m_mapSearch = nullptr;
    KvEditEmapWidget *m_picture = nullptr;
    KvEditWebEmapWidget *m_online[2] = {nullptr, nullptr};
    KvEmapVideoScreen *m_video = nullptr;
    kvTreeModel *m_channels = nullptr;
    QPointer<KvEMapsModel> m_maps;
    QPointer<alarm_tablemodel> m_linkage;
    QList<ALARM_TYPE> m_alarmTypes;
    QMap<ALARM_TYPE, bool> m_alarmTypeStates;
    int m_alarmCount = 0;
    QList<PreviewVideoFrameForEmap *> m_overlapScreens;
};

class KvEmapMonitorPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageNumber = 22;
    static constexpr int kMonitorTitle = 3208;
    static constexpr int kTrackingTitle = 3209;

    explicit KvEmapMonitorPage(QWidget *parent = nullptr,
                               const KvEmapMonitorModels &models = KvEmapMonitorModels());

    // Called by the window when this page becomes its current page (true)
    // or is left (false).
    Q_INVOKABLE void setVideoVisible(bool visible);
    KvEmapMonitor *monitor() const { return m_monitor; }
    QTabWidget *tabs() const { return m_TabWidget; }
    KvEmapTracking *tracking() const { return m_tracking; }

public slots:
    void onTabChanged(int index);

private:
    QTabWidget *m_TabWidget = nullptr;
    KvEmapMonitor *m_monitor = nullptr;
    KvEmapTracking *m_tracking = nullptr;
};

#pragma once
// The live snapshot column of the live view: the newest face, object and
// plate snapshots the devices report with their AI alarms, newest on top,
// at most 200. The feed is held back while the operator works on an entry;
// a context menu offers the entry's actions and playback of its moments.
#include "Dialog_Base.h"
#include "PreViewFaceListItem.h"

#include <QDateTime>
#include <QJsonObject>
#include <QListWidget>
#include <QPair>
#include <QPointer>

class DeviceIteminfo;
class FaceOperateObj;
class KvWidgetAction;
struct _LICENSEPLATEINFO;
class kvPopMenuWidget;

class PreViewFaceList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kCapacity = 200;
    static constexpr int kMargin = 8;
    static constexpr int kSpacing = 8;
    static constexpr int kWidthSlack = 16;
    static constexpr int kMinPlaybackSecs = 10;
    static constexpr qint64 kSecsPerDay = 24 * 3600;

    explicit PreViewFaceList(QWidget *parent = nullptr);
    ~PreViewFaceList() override;

    void init();
    void addFaceItem(PreViewFaceListItem *item);
    bool isDevExist(const QJsonObject &record) const;
    void dealWithCurScrollVal(int value);
    void diskReadFinishResp(const QList<QJsonObject> &records);
    void closedialog();
    // Sends one plate record to the current entry's device (add or modify).
    void AddLPInfo(_LICENSEPLATEINFO *record, long long group, bool add);
    // A plate record built from a snapshot record.
    static _LICENSEPLATEINFO plateFromRecord(const QJsonObject &record);

    // The playback window of a snapshot: at least kMinPlaybackSecs long,
    // within the day (device clock) the snapshot began.
    static QPair<QDateTime, QDateTime> playbackWindow(uint start, uint end);

    // Fills the context menu for the current entry; null when there is none.
    kvPopMenuWidget *prepareMenu();
    PreViewFaceListItem *currentEntry() const { return m_curItem; }
    QJsonObject currentRecord() const { return m_curObj; }
    PreViewFaceListItem *entryAt(int row) const;
    QAction *modifyAction() const;
    QAction *addAction() const;
    QAction *detailsAction() const;
    QAction *playbackAction() const;
    Dialog_Base *playbackDialog() const { return m_dialog; }

signals:
    void mouseMoveinList();
    void mouseMoveoutList();

public slots:
    void slotModifyInfo();
    void slotShowInfo();
    void slotAdd();
    void receiveFaceAlarm(QJsonObject record);
    void analysisDataInfo(int type, QJsonObject reply, int status);
    void removeFaceListByDev(DeviceIteminfo *device);
    void openFisheyeVideo(bool found);
    void slotPlayback();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    int entryWidth();
    void onMenuHidden();
    void runDetails(int mode, int group);
    bool groupCheck(bool plate) const;
    int runPlateDialog(_LICENSEPLATEINFO *record, bool isNew, qint64 group);

    FaceOperateObj *m_feed = nullptr;
    QPointer<PreViewFaceListItem> m_curItem;
    QJsonObject m_curObj;
    kvPopMenuWidget *m_menu = nullptr;
    KvWidgetAction *m_actions[4] = {};
    int m_scrollBarWidth = 0;
    // The playback dialog of this list (each list has its own).
    QPointer<Dialog_Base> m_dialog;
};

#pragma once
// The cross-counting scene setup page of the AI scene window: the device's
// counting channels and groups in two tables, the advertising display
// settings, Apply (which writes everything to the device) and Refresh. The
// window sends the Range and Get requests and hands their replies here; the
// operations it calls are virtual so that the window's tests can record them.
#include "kvSceneConfigFormat.h"

#include <QJsonObject>
#include <QMap>
#include "kvScenePopupWidget.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class DeviceIteminfo;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class kvSceneChannelDelegate;
class kvSceneGroupDelegate;
class sceneChannelHeaderView;
class sceneGroupHeaderView;
class Dialog_Base;

class kvSceneSetup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSetMessageType = 118;
    static constexpr int kSetTimeoutSec = 20;
    static constexpr int kBusySeconds = 35;
    static constexpr int kImageListDelayMs = 100;
    static constexpr int kGroupRowHeight = 40;

    explicit kvSceneSetup(QWidget *parent = nullptr);
    ~kvSceneSetup() override;

    virtual void setCurDevice(DeviceIteminfo *device);
    virtual void clearData();
    // Replies of the configuration ranges and values.
    virtual void analysisRange(QJsonObject reply);
    virtual void analysisValue(QJsonObject reply);
    virtual void updateInterface();
    void setBtnState(bool on);

    // What tests and the window look at.
    DeviceIteminfo *curDevice() const { return m_curDevice; }
    const kvsceneconfig::SectionMap &rangeMap() const { return m_rangeMap; }
    const kvsceneconfig::SectionMap &valueMap() const { return m_valueMap; }
    kvsceneconfig::Advertising advertising() const { return {m_adSwitch, m_adDisplayMode, m_adSeqTime}; }
    kvSceneChannelModel *channelModel() const { return m_channelModel; }
    kvSceneGroupModel *groupModel() const { return m_groupModel; }
    QTableView *channelTable() const { return m_tableViewChannel; }
    QTableView *groupTable() const { return m_tableViewGroup; }
    QCheckBox *advertiseModeBox() const { return m_chkADvertiseMode; }
    QCheckBox *keepAspectBox() const { return m_chkKeepAspectRatic; }
    QSpinBox *seqTimeBox() const { return m_sboxTime; }
    QPushButton *imageButton() const { return m_btnImage; }
    QPushButton *applyButton() const { return m_btnApply; }
    QPushButton *refreshButton() const { return m_btnRefresh; }
    // The group member pop-up while it is open.
    kvScenePopupWidget *memberPopup() const { return m_memberPopup.data(); }

signals:
    void getImageSig(QWidget *imageWidget);
    void addImagesSig(QStringList paths, QWidget *imageWidget);
    void deleteImageSig(QStringList names, QWidget *imageWidget);
    void imageConfigChange(bool showImage, bool stretched, int seconds);
    void getParamConfig();
    void clearWidgetSig();
    void setgroupType(QMap<int, QString> types);
    void setchannelType(QString channel, QString type);

public slots:
    void saveCCSetup();
    void setPopupWidgetData(int group, const QPoint &pos);
    void imageBtnClicked();
    void configChangeSlot();
    void channelCCSetupSlot(int row);
    void channelCCAlarmSlot(int row);
    void groupAlarmSetupSlot(int row);

private:
    void buildForm();
    void init();
    void createConnect();
    void paintEditor();
    static void ClearTableFocus(QTableView *view);
    void runAlarmDialog(QAbstractItemModel *model, const QModelIndex &index, const QString &title);

    QLabel *m_labImageConfigration = nullptr;
    QLabel *m_labADvertiseMode = nullptr;
    QCheckBox *m_chkADvertiseMode = nullptr;
    QLabel *m_labKeepAspectRatic = nullptr;
    QCheckBox *m_chkKeepAspectRatic = nullptr;
    QLabel *m_labSEQ = nullptr;
    QSpinBox *m_sboxTime = nullptr;
    QPushButton *m_btnImage = nullptr;
    QLabel *m_labDescribe = nullptr;
    QLabel *m_labChannel = nullptr;
    QTableView *m_tableViewChannel = nullptr;
    QLabel *m_labGroup = nullptr;
    QTableView *m_tableViewGroup = nullptr;
    QPushButton *m_btnRefresh = nullptr;
    QPushButton *m_btnApply = nullptr;

    kvSceneGroupModel *m_groupModel = nullptr;
    sceneGroupHeaderView *m_groupHeader = nullptr;
    kvSceneGroupDelegate *m_groupDelegate = nullptr;
    kvSceneChannelModel *m_channelModel = nullptr;
    sceneChannelHeaderView *m_channelHeader = nullptr;
    kvSceneChannelDelegate *m_channelDelegate = nullptr;
    DeviceIteminfo *m_curDevice = nullptr;
    bool m_adSwitch = false;
    bool m_adDisplayMode = false;
    int m_adSeqTime = -1;
    kvsceneconfig::SectionMap m_rangeMap;
    kvsceneconfig::SectionMap m_valueMap;
    QPointer<kvScenePopupWidget> m_memberPopup;
};

#pragma once
// The live page of the cross-counting scene: the channel screen and the
// group screen (live grid or group map) on the left with their control bar,
// the counter panel and the day's hourly counts on the right. The scene
// window feeds it the recorder's real-time and statistics replies; it sends
// the clear and map requests itself.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "kvDisplayNumbar.h"

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvVideoScreenLayoutMenu;
class KvXPComboBox;
class QLabel;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class kvAISceneScreen;
class kvBaseLineEdit;
class kvChannelData;
class kvSceneAdvertising;
class kvSceneGroupEmap;
class kvSceneSingleEmap;

class kvSceneGroupChannel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBusySeconds = 35;
    static constexpr int kRequestTimeoutSec = 20;
    static constexpr int kClearMsgType = 90;
    static constexpr int kMapGetMsgType = 93;
    static constexpr int kMapSetMsgType = 94;
    static constexpr int kHourColumns = 24;
    static constexpr int kTableColumns = 26;
    static constexpr int kColumnWidth = 60;

    explicit kvSceneGroupChannel(QWidget *parent = nullptr);
    ~kvSceneGroupChannel() override;

    // Binds the recorder (null unbinds).
    virtual void setCurDevice(DeviceIteminfo *device);
    virtual void setDisplaybar(bool shown);
    // 0: channel screen, 1: group screen.
    virtual void setCurScreen(int screen);
    // Picture name to Base64 data for the occupancy display.
    virtual void setImageMaplist(QMap<QString, QByteArray> images);
    virtual void analyseGetCCScenario(QJsonObject reply, bool viewShown, bool replaceGroups);
    virtual void analyseSearchCCScenario(QJsonObject reply);
    virtual void analyseGroupEmapCCScenario(QJsonObject reply);
    virtual void setChannelType(QString chName, QString type);
    // The group-type and channel-type maps, replaced whole by the window
    // (channel-type key: channel number less 1).
    virtual void setGroupTypeMap(const QMap<int, QString> &types) { m_groupTypes = types; }
    virtual void setChannelTypeMap(const QMap<int, QString> &types) { m_channelTypes = types; }
    QMap<int, QString> groupTypeMap() const { return m_groupTypes; }
    QMap<int, QString> channelTypeMap() const { return m_channelTypes; }

    void analyseGroupChannel(quint64 groupId);
    void getCCGroupEmap();
    void tableViewInit();
    void setZoom();
    void setOperatVisit(bool visible);
    void setPrveNextBtnConnectMode(int mode);

    // The reply body of a map update for the record and group.
    static QJsonObject mapSetBody(const kvSceneSingleEmap &map, int groupId);
    // A number of a map reply read whole: a fractional one is truncated.
    static int mapNumber(const QJsonValue &value);

    // ---- read by the window's tests and the page's own ----
    DeviceIteminfo *currentDevice() const { return m_pCurDevice.data(); }
    kvAISceneScreen *channelScreen() const { return m_ChannelScreen; }
    kvAISceneScreen *groupScreen() const { return m_GroupScreen; }
    KvXPComboBox *groupSelector() const { return m_pComGroup; }
    QStackedWidget *screenStack() const { return stackedWidget_2; }
    QStackedWidget *modeStack() const { return stackedWidget; }
    QStackedWidget *panelStack() const { return stackedWidget_3; }
    QWidget *counterPanel() const { return m_pWidDisplay; }
    kvSceneAdvertising *advertising() const { return m_pWidAdvertising; }
    kvSceneGroupEmap *groupMap() const { return m_GroupEMap; }
    kvSceneSingleEmap *mapRecord() const { return m_Emap; }
    QTableView *table() const { return m_DatatableView; }
    kvBaseLineEdit *pageEdit() const { return m_pEditPage; }
    QLabel *pageLabel() const { return m_pLabPage; }
    KvVideoScreenLayoutMenu *layoutMenu() const { return m_pLayoutMenu; }
    KvClientSvgPushBtn *button(const char *name) const;
    QLabel *panelLabel(const char *name) const;
    bool isFullScreen() const { return m_bFullScreen; }
    bool isAdMode() const { return m_bAdMode; }
    bool isInfoShown() const { return m_bInfoShown; }
    bool isAiMarkOn() const { return m_bAiMarkOn; }
    QMap<quint64, QString> groupNames() const { return m_groupNames; }
    QMap<quint64, QJsonObject> groupInfos() const { return m_groupInfos; }
    QMap<quint64, QJsonArray> channelStatistics() const { return m_channelStatistics; }
    QMap<quint64, QJsonArray> groupStatistics() const { return m_groupStatistics; }
    QMap<quint64, displayNumbar> groupChannelNumbers() const { return m_groupChannelNumbers; }
    QWidget *detachedWidget() const { return m_pDetached.data(); }

public slots:
    void showLayoutMenu();
    void switchScreenLayout(int index);
    virtual void windowBaseMoveRes();
    void setnumber(displayNumbar number);
    void analyseAppealobj(QJsonObject push);
    void changeCurGroup(int index);
    void SetCCGroupEmap();
    void onClickedAdvertising();
    virtual void ImageConfigChangeSlot(bool adSwitch, bool displayMode, int seqTime);
    void selVideoChangeSlot();
    void onShowInfoClicked();
    void onClearAllClicked();
    void onClearOneClicked();
    void onAiMarkClicked();

signals:
    void togetImage();
    void toSetupWidget();
    void toClearAPI();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupForm();
    void init();
    void CreateConnect();
    void showPageInfo(int page, int pages);
    void setMapMode(bool map);
    void setTableColumnWidths();
    void sendClear(bool one);
    void updateClearButtons();
    bool channelScreenShown() const;
    quint64 currentGroupId() const;
    QList<kvChannelData *> channelNodes(quint64 channel) const;
    displayNumbar channelRecord(const QJsonObject &o) const;
    void showPanelCounts(const QList<displayNumbar> &records);
    void setAvailableStyle(bool red, bool full);
    void setPanelIcon(const QString &name);
    bool post(const QString &path, const QJsonObject &body, int msgType);
    void loadButton(KvClientSvgPushBtn *button, const char *image);

    // Data (live counts, groups, statistics, map).
    QPointer<DeviceIteminfo> m_pCurDevice;
    QPointer<QObject> m_pBoundFaceOperate;
    QMap<quint64, QString> m_groupNames;
    QMap<quint64, QJsonArray> m_channelStatistics;
    QMap<quint64, QJsonArray> m_groupStatistics;
    QMap<quint64, QJsonObject> m_groupInfos;
    kvSceneSingleEmap *m_Emap = nullptr;
    QMap<quint64, displayNumbar> m_groupChannelNumbers;
    bool m_bNumberRefresh = false;

    // Screens and controls.
    bool m_bFullScreen = false;
    bool m_bAdMode = false;
    bool m_bInfoShown = true;
    bool m_bAiMarkOn = false;
    int m_nPageBtnMode = -1;
    KvVideoScreenLayoutMenu *m_pLayoutMenu = nullptr;
    QStackedWidget *m_pDisplayStack = nullptr;
    QPointer<QWidget> m_pDetached;
    QMap<int, QString> m_groupTypes;
    QMap<int, QString> m_channelTypes;
    QStandardItemModel *m_pTableModel = nullptr;

    // The form.
    QStackedWidget *stackedWidget_2 = nullptr;
    kvAISceneScreen *m_ChannelScreen = nullptr;
    QLabel *m_pLabGroup = nullptr;
    KvXPComboBox *m_pComGroup = nullptr;
    QLabel *m_pLabMode = nullptr;
    KvClientSvgPushBtn *m_pBtnLive = nullptr;
    KvClientSvgPushBtn *m_pBtnMap = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    kvAISceneScreen *m_GroupScreen = nullptr;
    kvSceneGroupEmap *m_GroupEMap = nullptr;
    KvClientSvgPushBtn *m_pBtnLayout = nullptr;
    KvClientSvgPushBtn *m_pBtnPrve = nullptr;
    kvBaseLineEdit *m_pEditPage = nullptr;
    QLabel *m_pLabPage = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnShowInfo = nullptr;
    KvClientSvgPushBtn *m_pBtnAiMark = nullptr;
    KvClientSvgPushBtn *m_pBtnClearOne = nullptr;
    KvClientSvgPushBtn *m_pBtnClearAll = nullptr;
    QStackedWidget *stackedWidget_3 = nullptr;
    QWidget *m_pWidDisplay = nullptr;
    kvSceneAdvertising *m_pWidAdvertising = nullptr;
    QTableView *m_DatatableView = nullptr;
    QLabel *m_pLabCh = nullptr;
    KvClientSvgPushBtn *m_pBtnadvertising = nullptr;
    QLabel *label = nullptr;
    QLabel *m_pLabPlease = nullptr;
    QLabel *m_pIntAvailable = nullptr;
    QLabel *m_pLabAvailable = nullptr;
    QLabel *m_pIntStay = nullptr;
    QLabel *m_pIntEnter = nullptr;
    QLabel *m_pIntExit = nullptr;
    QLabel *m_pLabStay = nullptr;
    QLabel *m_pLabEnter = nullptr;
    QLabel *m_pLabExit = nullptr;
};

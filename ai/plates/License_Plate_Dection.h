#pragma once
// The page on which the operator searches the licence-plate captures one
// device has stored: time range, plate groups, channels and a plate number
// with tolerated differing characters. The device searches; the page lists
// the capture ids and shows them 28 to a page as picture tiles, keeps ticks
// across pages, opens a capture's details, plays the recording around a
// capture and exports pictures and recordings.
#include "KvPictureRecords.h"
#include "KvPlateCaptureBatch.h"

#include <QDate>
#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class DeviceIteminfo;
class Dialog_Base;
class KvClientSvgPushBtn;
class KvComboBox;
class KvDateTimeEdit;
class KvLicensePlateDelegate;
class KvSearchPicWidget;
class KvXPComboBox;
class PopupListWidget;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QTreeView;
class kvBaseLineEdit;
class kvTreeModel;
class kvTreeModelProxy;

class License_Plate_Dection : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRecentLimit = 20;
    static constexpr int kFaultToleranceMax = 5;
    static constexpr int kFaultToleranceDefault = 3;

    explicit License_Plate_Dection(QWidget *parent = nullptr);
    ~License_Plate_Dection() override;

    // The playback dialog while one is open.
    static Dialog_Base *s_lpdDialog;

    void clearDevStorage(DeviceIteminfo *device);
    void setControlPageBtn(bool show);
    void getPlateImageByIndex(int page);
    void searchByMonth(QDate date, int kind);

    // The form, for the container and the tests.
    struct Form {
        kvBaseLineEdit *filterEdit = nullptr;
        QTreeView *tree = nullptr;
        KvDateTimeEdit *startEdit = nullptr;
        KvDateTimeEdit *endEdit = nullptr;
        QPushButton *groupButton = nullptr;
        KvComboBox *plateBox = nullptr;
        QSpinBox *tolerance = nullptr;
        QPushButton *searchButton = nullptr;
        KvXPComboBox *sortBox = nullptr;
        QToolButton *backupButton = nullptr;
        QToolButton *exportButton = nullptr;
        QScrollArea *scroll = nullptr;
        KvSearchPicWidget *tiles = nullptr;
        QToolButton *playButton = nullptr;
        QCheckBox *checkAll = nullptr;
        KvClientSvgPushBtn *first = nullptr;
        KvClientSvgPushBtn *prev = nullptr;
        KvClientSvgPushBtn *next = nullptr;
        KvClientSvgPushBtn *last = nullptr;
        kvBaseLineEdit *pageEdit = nullptr;
        QLabel *pageLabel = nullptr;
    };
    const Form &form() const { return m_form; }
    PopupListWidget *groupPopup() const { return m_groupPopup; }
    DeviceIteminfo *currentDevice() const { return m_currentDev; }
    DeviceIteminfo *lastSearchedDevice() const { return m_lastSearchedDev; }
    const QList<QVariant> &captureIds() const { return m_captureIds; }
    const QList<QVariant> &tickedIds() const { return m_tickedIds; }
    const QList<PlatesImage> &pageRecords() const { return m_pageRecords; }
    const QStringList &recentPlates() const { return m_recentPlates; }
    int currentPage() const { return m_currentPage; }
    int outstanding() const { return m_batch.outstanding(); }
    QString clickedId() const { return m_clickedId; }
    kvTreeModelProxy *treeProxy() const { return m_proxy; }

public slots:
    void licensePlateDectionSlot(int type, QJsonObject reply, int status);
    void onBtnSearchClicked();
    void onPlatesIdAdd();
    void onPlatesItemDelete(QString text);
    void stateChangedSlot(int state);
    void onBtnExportClicked();
    void onPicClicked();
    void onBtnGrpClicked();
    void recvSeatchPlate(int type, QJsonObject reply, int status);
    void recvGetPlateByIndex(int type, QJsonObject reply, int status);
    void recvGetPlateById(int type, QJsonObject reply, int status);
    void recvSwitchPage();
    void recvStopPlateSearch(int type, QJsonObject reply, int status);
    void recvLicensePlateMothSearch(int type, QJsonObject reply, int status, qlonglong param);
    void play();
    void recvRecordFile(bool success);
    void onCalenderDateChange(const QDate &date);
    void OnExportRecord();
    void closelpddialog();
    void updateGroup(qulonglong deviceId);
    void OnSortComboBoxChanged(int index);
    void recvLicensePlateInfo(QJsonObject reply);
    void ShowInfoDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupForm();
    void init();
    void createConnection();
    void switchDevice(DeviceIteminfo *device);
    void applyTreeFilter();
    void removeRecentEntry(qint64 id);
    void tickOne(int state, const QJsonObject &record);
    void jumpToTypedPage();
    void switchToPage(int target);
    void showPage();
    void failSearchStep(const char *handler);
    void message(int textId);
    void stopBusy();
    void startBusy();
    // True when the request left.
    bool postDirect(const char *path, const QJsonObject &body, int msgType);
    QList<qint64> markedChannels() const;
    int pageCount() const;
    void runPlayback(QWidget *window);

    Form m_form;
    kvTreeModelProxy *m_proxy = nullptr;
    kvTreeModel *m_treeModel = nullptr;
    KvLicensePlateDelegate *m_treeDelegate = nullptr;
    DeviceIteminfo *m_currentDev = nullptr;
    DeviceIteminfo *m_lastSearchedDev = nullptr;
    PopupListWidget *m_groupPopup = nullptr;
    QStringList m_recentPlates;
    QString m_clickedId;
    QList<PlatesImage> m_pageRecords;
    QList<QVariant> m_captureIds;
    int m_currentPage = 0;
    QAction *m_zoomAction = nullptr;
    bool m_persian = false;
    bool m_startCalendar = true;
    qint64 m_nextEntryId = 0;
    int m_pageSize = 28;
    QList<QVariant> m_tickedIds;
    // The captures of the page being fetched, one request each.
    KvPlateCaptureBatch m_batch;
    // Replies still expected from requests sent outside the device's queue
    // (search, id list, details): a failed reply is theirs first.
    int m_directPending = 0;
};

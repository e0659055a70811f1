#pragma once
// The picture tab of the playback tab page: the snapshots of one day and
// span, from a device (over its HTTP interface, or through the process's
// picture operation object on the media protocol) or among the capture
// files of the workstation, shown 30 to a page as tiles. Checks survive
// paging until the list is rebuilt; checked pictures are saved to a folder,
// checked workstation pictures deleted. The calendar marks the days of the
// shown month that hold pictures.
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class DeviceIteminfo;
class FileManagementWork;
class KvCalendar;
class KvClientSvgPushBtn;
class KvPicOperateObj;
class KvPicPlayBackWidget;
class KvTreeView;
class QCheckBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QScrollArea;
class QTimer;
class Widget_Playback_SearchConfig;
class kvBaseLineEdit;
class kvChannelData;
class kvTreeModelProxy;
struct localflag;

class Widget_Playback_Image : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPicturesPerPage = 30;
    static constexpr int kSearchType = 131;
    static constexpr int kPictureType = 132;
    static constexpr int kMonthType = 144;
    static constexpr int kMonthDelayMs = 8000;
    static constexpr int kHttpTimeoutSec = 20;
    static constexpr int kMediaProtocol = 2;

    // What a month request carries to its answer: the month asked and which
    // call of the month search it was (2: the month before, Persian months).
    // The HTTP client frees it when the request ends without an answer.
    struct MonthParam {
        QDate month;
        int callIndex = 1;
    };

    explicit Widget_Playback_Image(QWidget *parent = nullptr);
    ~Widget_Playback_Image() override;

    // Where the picture-checked channels come from: the device tree unless
    // another list is given (null restores the tree). The picture device is
    // the device of the first of them.
    void setCheckedChannelSource(std::function<QList<kvChannelData *>()> source) { m_channelSource = std::move(source); }
    // Asks for the folder, name and format of a save and writes the pictures;
    // the default shows the export dialog. Returns false when cancelled.
    using SaveRunner = std::function<bool(const QList<QJsonObject> &pictures, const QStringList &paths)>;
    void setSaveRunner(SaveRunner runner) { m_saveRunner = std::move(runner); }

    // The channel number a picture's channel text names: "IP_CH3" and "CH3"
    // name 3 (channel number 2); -1 when the rest is no number.
    static int channelTextNumber(const QString &text);
    // The number of pages of `total` pictures.
    static int pageCountOf(int total) { return (total + kPicturesPerPage - 1) / kPicturesPerPage; }

    bool isLocalSource() const { return m_local; }
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_curPage; }
    int pictureCount() const { return m_pictures.size(); }
    const QJsonObject &picture(int index) const { return *m_pictures.at(index); }
    bool monthSearchBusy() const { return m_monthBusy; }
    DeviceIteminfo *pictureDevice() const { return m_picDevice; }

    KvPicPlayBackWidget *pictureView() const { return m_pSearchPlayBackPic; }
    KvCalendar *calendar() const { return m_calendar; }
    Widget_Playback_SearchConfig *deviceOptions() const { return m_optionDevice; }
    Widget_Playback_SearchConfig *localOptions() const { return m_optionLocal; }
    FileManagementWork *fileWorker() const { return m_fileWorker; }
    QTimer *monthDelayTimer() const { return m_monthTimer; }
    QCheckBox *selectAllBox() const { return m_SelCheckAll; }
    kvBaseLineEdit *pageField() const { return m_pEditPage; }
    QLabel *pageLabel() const { return m_pLabPage; }
    QPushButton *searchButton() const { return m_pBtnSearchImage; }
    KvClientSvgPushBtn *button(const QString &objectName) const;

    QList<QJsonObject> getSelPlayBackImage() const;
    QStringList getSelLocalBackImage() const;
    // The host shows the tab: the local source refreshes its month marks.
    void RepeatMonthSearch();

signals:
    void imgStartDialog();
    void imgStopDialog();

public slots:
    void updatePlayBackPicForPageRsp(int total);
    void updatePicPageCountRsp(int total);
    void OnPicPageBtnClick();
    void searchRecFilesByDay();
    void DelayImageSearch();
    void searchImagePlayBackbyMonth(int callIndex = 1);
    void AnalyseImageInfo(int messageType, QJsonObject reply, int status);
    void FilterImageOrg();
    void openSearchConfig();
    void onImageDoubleClicked(const QModelIndex &index);
    void AnalysePicMonth(int messageType, QJsonObject reply, int status, qlonglong param);
    void AnalysePlayBackInfo(int messageType, QJsonObject reply, int status);
    void saveImages();
    void deleteImages();
    void onBtnSwitchClicked();
    void searchLocalIamgebyMonth();
    void setLocalImageFlags(int which = 1);
    void searchFinishedRsp(QStringList paths);
    void removeFinishedRsp();
    void checkAllStateChanged(Qt::CheckState state);

protected:
    void customEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm();
    void createConnections();
    QList<kvChannelData *> checkedChannels() const;
    DeviceIteminfo *selectedDevice() const;
    QList<kvChannelData *> deviceChannels(DeviceIteminfo *device) const;
    Widget_Playback_SearchConfig *currentOptions() const;
    void connectPictureDevice(DeviceIteminfo *device);
    bool getPlaybackPicImage(int page);
    void getLocalPlayBackImage(int page);
    bool getPicSearchByAPI(const QString &date, const QString &begin, const QString &end, const QList<int> &channels,
                           quint64 typeBits, DeviceIteminfo *device);
    void fetchPage(int page);
    void enablePageButtons();
    void setControlPageBtn(bool visible);
    void clearTable();
    void clearPictures();
    void onSelectAllClicked();
    void message(int id, bool success = false) const;
    void messageText(const QString &text, bool success = false) const;
    bool runSave(const QList<QJsonObject> &pictures, const QStringList &paths);

    // Form.
    KvTreeView *m_tree = nullptr;
    kvTreeModelProxy *m_proxy = nullptr;
    KvCalendar *m_calendar = nullptr;
    kvBaseLineEdit *m_PicFilter = nullptr;
    QPushButton *m_pBtnSearchConfig_2 = nullptr;
    QPushButton *m_pBtnSearchImage = nullptr;
    KvClientSvgPushBtn *m_pBtnSwitch = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    KvPicPlayBackWidget *m_pSearchPlayBackPic = nullptr;
    QCheckBox *m_SelCheckAll = nullptr;
    KvClientSvgPushBtn *m_pBtnBackup = nullptr;
    KvClientSvgPushBtn *m_pBtnDelete = nullptr;
    KvClientSvgPushBtn *m_pBtnFirst = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnLast = nullptr;
    kvBaseLineEdit *m_pEditPage = nullptr;
    QLabel *m_pLabPage = nullptr;
    Widget_Playback_SearchConfig *m_optionDevice = nullptr;
    Widget_Playback_SearchConfig *m_optionLocal = nullptr;
    FileManagementWork *m_fileWorker = nullptr;
    QTimer *m_monthTimer = nullptr;
    KvPicOperateObj *m_picOperate = nullptr;

    // State.
    bool m_local = false;
    QPointer<DeviceIteminfo> m_picDevice;
    QPointer<DeviceIteminfo> m_monthDevice;
    QList<QJsonObject *> m_pictures;
    int m_pageCount = 0;
    int m_curPage = 0;
    int m_pageExpected = kPicturesPerPage;
    int m_pageReceived = 0;
    bool m_newSearch = false;
    bool m_monthBusy = false;
    bool m_persian = false;
    QMap<quint64, QList<localflag>> m_curMonthFlags;
    QMap<quint64, QList<localflag>> m_prevMonthFlags;
    int m_localFlagSent = 0;
    int m_localFlagAnswered = 0;
    QString m_spanBegin;
    QString m_spanEnd;
    QDate m_searchDate;
    std::function<QList<kvChannelData *>()> m_channelSource;
    SaveRunner m_saveRunner;
};

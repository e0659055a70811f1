#pragma once
// The alarm pop-up screen: every alarm handed to it, grouped by channel; the
// list of those channels, the live video of one, one alarm at a time with its
// details and processing notes, Previous and Next through the alarms of the
// shown channel and on into its neighbours; block-list hits for a while; the
// shown channel's sound, talk and audio volumes.
#include "Widget_DialogBase.h"

#include "DeviceIteminfo.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>

#include <memory>

struct KvAlarmSchemes;
class BlackListInfo;
class KvAlarmLiveView;
class KvAlarmProcess;
class KvClientSvgPushBtn;
class KvFacePicWidget;
class KvProcessListWidget;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QModelIndex;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTimer;
class kvChannelData;

// The widgets of the screen by the names that style sheets and code use.
struct AlarmVideoNewScreenForm {
    QWidget *m_pWidgetPreview = nullptr;
    QListWidget *m_pListWidget = nullptr;
    QFrame *m_pRecordFrame = nullptr;
    QLabel *m_pLabRec = nullptr;
    QPushButton *m_pBtnProcess = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    QLabel *m_pLabNoRec = nullptr;
    QLabel *m_pLabNoRecText = nullptr;
    KvProcessListWidget *m_pRecListWidget = nullptr;
    QWidget *line_4 = nullptr;
    QWidget *widget = nullptr; // the audio column
    QGroupBox *groupBox = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QLabel *m_pLabCurAllCount = nullptr;
    QLabel *m_pLabPage = nullptr;
    // Ordinary alarm.
    QFrame *frame = nullptr;
    QFrame *frame_2 = nullptr;
    QLabel *m_pLabPic = nullptr;
    QLabel *m_pLabDevNameN = nullptr;
    QLabel *m_pLabDevName = nullptr;
    QLabel *m_pLabChNameN = nullptr;
    QLabel *m_pLabChName = nullptr;
    QLabel *m_pLabTypeN = nullptr;
    QLabel *m_pLabType = nullptr;
    QLabel *m_pLabTimeN = nullptr;
    QLabel *m_pLabTime = nullptr;
    // Face.
    QLabel *m_pLabDevNameN_2 = nullptr;
    QLabel *m_pLabDevName_2 = nullptr;
    QLabel *m_pLabChNameN_2 = nullptr;
    QLabel *m_pLabChName_2 = nullptr;
    QLabel *m_pLabTimeN_2 = nullptr;
    QLabel *m_pLabTime_2 = nullptr;
    QLabel *labAge = nullptr;
    QLabel *ageattr = nullptr;
    QLabel *labGender = nullptr;
    QLabel *genderattr = nullptr;
    QLabel *labMask = nullptr;
    QLabel *maskattr = nullptr;
    QLabel *labGlasses = nullptr;
    QLabel *glassattr = nullptr;
    KvFacePicWidget *widget_3 = nullptr;
    KvFacePicWidget *widget_4 = nullptr;
    // Plate.
    QLabel *m_pLabSnapIdN = nullptr;
    QLabel *m_pLabSnapId = nullptr;
    QLabel *m_pLabDevNameN_3 = nullptr;
    QLabel *m_pLabDevName_3 = nullptr;
    QLabel *m_pLabChNameN_3 = nullptr;
    QLabel *m_pLabChName_3 = nullptr;
    QLabel *m_pLabTimeN_3 = nullptr;
    QLabel *m_pLabTime_3 = nullptr;
    QLabel *labOwner = nullptr;
    QLabel *Owner = nullptr;
    QLabel *labType = nullptr;
    QLabel *Type = nullptr;
    QLabel *labBrand = nullptr;
    QLabel *Brand = nullptr;
    QLabel *labPlateColor = nullptr;
    QLabel *PlateColor = nullptr;
    KvFacePicWidget *widget_2 = nullptr;
    // Audio column.
    KvClientSvgPushBtn *m_pBtnVoice = nullptr;
    QSlider *m_pSliderVolmeIn = nullptr;
    QSpinBox *m_pSpinBoxVolmeIn = nullptr;
    KvClientSvgPushBtn *m_pBtnMic = nullptr;
    QSlider *m_pSliderVolmeOut = nullptr;
    QSpinBox *m_pSpinBoxVolmeOut = nullptr;
    // Bottom row.
    QCheckBox *m_pChkAutoUpdata = nullptr;
    QCheckBox *m_pChkClearAll = nullptr;
    QPushButton *m_pBtnPrev = nullptr;
    QPushButton *m_pBtnnext = nullptr;
    QPushButton *m_pBtnExit = nullptr;
};

class AlarmVideoNewScreen : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kMaxListRows = 30;
    static constexpr int kPictureRetryMs = 500;
    static constexpr int kPictureRetries = 60;
    static constexpr int kVolumeWriteDelayMs = 800;
    static constexpr int kVolumeReadType = 264;
    static constexpr int kVolumeWriteType = 265;

    // The details pages of the form's stackedWidget.
    enum DetailsPage { OrdinaryPage = 0, FacePage = 1, PlatePage = 2 };

    // The channel list's colours by client edition.
    enum class ListScheme { Default, Quarn, Burgundy, Dark, Violet, Orange, Graphite };
    static QString listStyleSheet(ListScheme scheme);
    // The channel list's colours for the Quarn edition and the colour-scheme editions.
    static ListScheme listSchemeOf(bool quarn, const KvAlarmSchemes &schemes);
    // The texts of the face attributes (an empty text for an unknown sex).
    static QString sexText(int sex);
    static QString wearText(int state);

    explicit AlarmVideoNewScreen(QWidget *parent = nullptr);
    ~AlarmVideoNewScreen() override;

    // Where processing notes are reported (the client's linkage engine when none is set).
    void setLinkage(alarm_tablemodel *linkage) { m_linkage = linkage; }

    void addAlarmItem(kvChannelData *channel, const alarm_modelitem *alarm, const QJsonObject &attributes);
    // Takes the item over.
    void addBlacklistItem(kvChannelData *channel, BlackListInfo *item, int seconds);
    void setChannelPreview(kvChannelData *channel);
    void stopPreview();
    void longOutChannel(kvChannelData *channel);

    const AlarmVideoNewScreenForm &form() const { return m_form; }
    KvAlarmLiveView *liveView() const { return m_view.get(); }
    KvAlarmProcess *processDialog() const { return m_process; }
    // The channels with items and their items, in map order.
    QList<kvChannelData *> channels() const { return m_map.keys(); }
    QList<BlackListInfo *> items(kvChannelData *channel) const { return m_map.value(channel); }
    BlackListInfo *currentItem() const { return m_curItem; }
    int pageIndex() const { return m_pageIndex; }
    QTimer *pictureTimer() const { return m_picTimer; }
    QTimer *blacklistTimer() const { return m_blacklistTimer; }
    QTimer *volumeTimer() const { return m_volumeTimer; }
    bool talking() const { return m_talk; }
    bool soundOn() const { return m_sound; }
    DeviceIteminfo *audioDevice() const { return m_audioDevice; }
    // The theme picture names the two audio buttons show.
    QString voicePicture() const { return m_voicePicture; }
    QString micPicture() const { return m_micPicture; }
    QJsonObject audioConfig() const { return m_audioConfig; }

signals:
    void allPreviewStop();
    void sendDialogHide();

public slots:
    void onPrevClicked();
    void onNextClicked();
    void onExitClicked();
    void setAutoUpdate(int state);
    void setClearAll(int state);
    void listdoubleClicked(const QModelIndex &index);
    void setBlacklistHide();
    // Details.
    void updataPage();
    void delayshowPic();
    void openPic();
    void processPopup();
    void processRecord(const QString &text);
    // Sound, talk and volumes.
    void onVoiceClicked();
    void onMicClicked();
    void getVoice();
    void analysisObject(int type, QJsonObject reply, int failed);
    void GetMicVoiceInfo(const QJsonObject &reply);
    void onSpinBoxVolmeInChange(int value);
    void onSpinBoxVolmeOutChange(int value);
    void SetMicVoiceInfo();
    void clearNotSupport();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // A channel object went away without its processing ending first: its
    // items and row go, by pointer alone.
    void channelDestroyed(QObject *object);

private:
    void buildForm();
    void setFormTexts();
    void connectForm();
    void updataList();
    void insertChannel(kvChannelData *channel, BlackListInfo *item);
    void selectRows(kvChannelData *channel);
    void audioOff();
    void rebindAudio(kvChannelData *channel);
    void showPicture();
    void setVoicePicture(const QString &name);
    void setMicPicture(const QString &name);
    void onSliderVolumeChanged(QSpinBox *box, int value);
    kvChannelData *shownChannel() const;
    // Shows the channel at the page index (steps of setChannelPreview).
    void showChannel(kvChannelData *channel, int pageIndex);
    void removeItems(QList<BlackListInfo *> &list, bool all);
    // Takes the channel and its items out of the map.
    void dropChannel(kvChannelData *channel);

    AlarmVideoNewScreenForm m_form;
    std::unique_ptr<KvAlarmLiveView> m_view;
    QMap<kvChannelData *, QList<BlackListInfo *>> m_map;
    BlackListInfo *m_curItem = nullptr;
    kvChannelData *m_curChannel = nullptr;
    int m_itemCount = 0;
    int m_pageIndex = 1;
    bool m_autoUpdate = false;
    bool m_clearAll = false;
    QTimer *m_picTimer = nullptr;
    int m_picRetries = 0;
    QTimer *m_blacklistTimer = nullptr;
    KvAlarmProcess *m_process = nullptr;
    bool m_talk = false;
    bool m_sound = false;
    QPointer<DeviceIteminfo> m_audioDevice;
    QTimer *m_volumeTimer = nullptr;
    QJsonObject m_audioConfig;
    QString m_voicePicture;
    QString m_micPicture;
    QPointer<alarm_tablemodel> m_linkage;
};

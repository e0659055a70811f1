#pragma once
// The channel settings dialog: name and on-screen display, image and lights
// of one channel beside a small live picture. Each tab reaches the device by
// SDK parameter messages (media protocol), by the device's HTTP JSON
// interface, or (lights of ONVIF cameras) through the device's ONVIF client.
//
// Changes of sliders and boxes are collected and sent by a 300 ms sender:
// one pending value per key, so a second control moved within the same
// period never hides the first one from the device.
#include "Widget_DialogBase.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QTime>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class QGroupBox;
class DeviceIteminfo;
class KvSessionWait;
class KvXPComboBox;
class kvBaseLineEdit;
class kvLineEdit;
class PreviewPicStream;
class devBase;
class kvChannelData;

// The head of the player's picture record handed to a picture callback
// (valid during the call): the picture file image, its size and a time.
struct KvPictureRenderInfo {
    const uint8_t *bmp;
    int32_t size;
    uint64_t time;
};

// Frame-level and tab widgets, named as the form names them.
struct Ui_PreviewVideoSetting {
    QTabWidget *tabWidget = nullptr;
    QWidget *tab = nullptr;
    QWidget *tab_2 = nullptr;
    QWidget *tab_3 = nullptr;
    PreviewPicStream *PictureStream = nullptr;
    QLabel *mInfoLabel = nullptr;
    // name and on-screen display
    QGroupBox *groupBox_name = nullptr;
    QLabel *label_name = nullptr;
    kvLineEdit *lineEdit_name = nullptr;
    QPushButton *m_pBtnSync = nullptr;
    QLabel *label_dateFormat = nullptr;
    KvXPComboBox *combox_dateFormat = nullptr;
    QLabel *label_timeFormat = nullptr;
    KvXPComboBox *combox_timeFormat = nullptr;
    QCheckBox *m_pChkShowName = nullptr;
    QCheckBox *m_pChkShowTime = nullptr;
    QCheckBox *m_pChkselfAdaptive = nullptr;
    QPushButton *m_pBtnApply = nullptr;
    QLabel *label_LocalName = nullptr;
    kvBaseLineEdit *lineEdit_LocalName = nullptr;
    QPushButton *m_pModifyLoaclName = nullptr;
    // image
    QGroupBox *groupBox_rgb = nullptr;
    QToolButton *toolButton_rbg = nullptr;
    QToolButton *toolButton_ruvoziness = nullptr;
    QToolButton *toolButton_contrast = nullptr;
    QToolButton *toolButton_saturation = nullptr;
    QToolButton *toolButton_Sharpness = nullptr;
    QToolButton *toolButton_Palette = nullptr;
    QSlider *mColorSlider = nullptr;
    QSlider *mRuvozinessSlider = nullptr;
    QSlider *mContrastSlider = nullptr;
    QSlider *mSaturationSlider = nullptr;
    QSlider *mSharpnessSlider = nullptr;
    QSpinBox *mColorSpinBox = nullptr;
    QSpinBox *mRuvozinessSpinBox = nullptr;
    QSpinBox *mContrastSpinBox = nullptr;
    QSpinBox *mSaturationSpinbox = nullptr;
    QSpinBox *mSharpnessSpinbox = nullptr;
    KvXPComboBox *combox_palette = nullptr;
    QPushButton *m_pBtnDefault = nullptr;
    // light, siren and strobe
    QGroupBox *groupBox_light = nullptr;
    QLabel *light_switch = nullptr;
    KvXPComboBox *m_pLightControl = nullptr;
    QLabel *m_pLabLightSlider = nullptr;
    QWidget *m_pLightLevelFrame = nullptr;
    QSlider *m_pSetLightValue = nullptr;
    QLabel *m_pLabLightValue = nullptr;
    QLabel *label_lightLevel = nullptr;
    KvXPComboBox *combox_Lightlevel = nullptr;
    QLabel *label_lightMode = nullptr;
    KvXPComboBox *combox_lightMode = nullptr;
    QLabel *label_lightFrequency = nullptr;
    KvXPComboBox *combox_StrobeFrequency = nullptr;
    QLabel *m_pLabSiren = nullptr;
    KvXPComboBox *m_pSirenControl = nullptr;
    QLabel *m_pLabSirenSlider = nullptr;
    QWidget *m_pSirenLevelFrame = nullptr;
    QSlider *m_pSetSirenValue = nullptr;
    QLabel *m_pLabSirenValue = nullptr;
    QLabel *label_RbLight = nullptr;
    KvXPComboBox *combox_RbLight = nullptr;

    void setupUi(QWidget *form);
};

class PreviewVideoSetting : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kSenderIntervalMs = 300;
    static constexpr int kKeepAliveMs = 500;
    static constexpr int kStaleAfterMs = 400;
    static constexpr int kPictureGapMs = 200;
    static constexpr int kRelayLimitMs = 300000;
    static constexpr int kHttpTimeoutSec = 20;
    static constexpr int kMsgOsd = 573;
    static constexpr int kMsgImage = 508;
    static constexpr int kMsgLight = 715;
    // Picture positions travel on this grid whatever the picture's size.
    static constexpr int kGridWidth = 704;
    static constexpr int kGridHeight = 576;
    static constexpr int kPictureWidth = 352;
    static constexpr int kPictureHeight = 288;
    // HTTP request types (answered through sendHttpObjSigVideoSetting).
    enum HttpType { ColorRange = 110, ColorGet = 111, ColorDefault = 112, ColorSet = 113, LightGet = 114, LightSet = 115 };
    // Keys of message 508: the one value the device applies.
    enum ImageKey { KeyRuvoziness = 1, KeyContrast = 2, KeySaturation = 3, KeyChroma = 4, KeyRestoreDefault = 6 };
    // "OperBtn" of message 715: which part the device applies.
    enum LightOperation { OperSiren = 1, OperLight = 2 };
    static constexpr int kNewNameFlag = 165;

    explicit PreviewVideoSetting(QWidget *parent = nullptr);
    ~PreviewVideoSetting() override;

    void setChannel(devBase *dev, kvChannelData *channel);
    void setControlWidgets(bool light, bool siren, bool redBlue, bool nameTab, bool miradWireless);
    void getCurChnObj();
    void startPreview();
    void stopPreview();
    void stopHttpClient();

    const Ui_PreviewVideoSetting *ui() const { return m_ui; }
    QString channelKey() const { return m_chnKey; }
    kvChannelData *channel() const { return m_channel; }
    QJsonObject channelListBody() const { return m_chnListBody; }
    bool closeEnabled() const { return m_closeEnabled; }
    int pendingCount() const { return m_pendingCount; }
    void *previewHandle() const { return m_previewHandle; }
    bool hasSession() const { return m_dev != nullptr; }

    // The HTTP requests leave through this (the device's postAPI unless a
    // test installs another).
    using HttpSender = std::function<void(const QString &path, const QJsonObject &body, int type)>;
    void setHttpSender(HttpSender sender) { m_httpSender = std::move(sender); }

    // value = trunc(x / width * (max - min) + min), x rounded half away from
    // zero, kept inside [min, max]; min when the width is not positive.
    static int sliderValueAt(double x, int width, int minimum, int maximum);
    // Milliseconds from one time of day to a later one, counted forward
    // across midnight (and across a clock set back): a picture time taken
    // before midnight must not hold the next day's pictures back.
    static int msecsForward(const QTime &from, const QTime &to);
    // Picture pixels to device grid units and back (truncating).
    static int toGrid(int pixels, int size, int grid);
    static int toPixels(int units, int size, int grid);
    // Recorder light level box index for a light value.
    static int lightLevelIndex(int value);
    static int lightLevelValue(int index);

    // The Tolva edition limits channel names to 16 letters, digits and spaces.
    static constexpr int kTolvaNameMax = 16;
    static bool tolvaEdition();
    // Every dialog that exists (the ONVIF callbacks check it).
    static bool isAlive(PreviewVideoSetting *dialog);
    // The preview's picture callback (player thread); `user` is the stream's
    // session record, as the player hands it back.
    static void pictureCb(KvPictureRenderInfo *info, void *user);
    static void OnvifLightQueryCallBack(const char *json, void *user);
    static void OnvifLightControlCallBack(const char *json, void *user);

signals:
    void initOnvifLightParam(QJsonObject obj);
    void resControlOnvifLightParam(QJsonObject obj);

public slots:
    void SetColor();
    void SetRuvoziness();
    void SetContrast();
    void SetSaturation();
    void SetSharpness();
    void SetPalette(int index);
    void SetDefault();
    void SetLightComboxParams(int index);
    void setAllInfo();
    void setLiveInfo();
    void modifyDataFormat(int index);
    void modifyTimeFormat(int index);
    void modifyChannelName(QString name);
    void analyzeLiveChannelInfo(QJsonObject reply, int status);
    void analyzeLiveRes(QJsonObject reply, int status);
    void RevHttpRes(int type, QJsonObject reply, int status);
    void recvInitOnvifLightParam(QJsonObject obj);
    void recvControlOnvifLightParam(QJsonObject obj);
    void StopVideoSetting(quint64 deviceId, int channel);
    void setDateVisible(bool visible);
    void setTimeVisible(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    enum Path { NoPath, SdkPath, HttpPath, OnvifPath };
    // Status and message texts of the dialog.
    enum Text {
        TextSaveFailed = 17,
        TextSaveOk = 18,
        TextSending = 19,
        TextLoadFailed = 51,
        TextNoPicture = 162,
        TextNoDevice = 163,
        TextRelayLimit = 907,
        TextHttpFailed = 1385,
    };
    static constexpr int kVendorOwn = 0;
    static constexpr int kVendorOnvif = 3;
    static constexpr int kMsgDurationMs = 3000;
    static constexpr int kLoginTypeDirect = 1;
    static constexpr int kProtocolMedia = 2;
    static constexpr int kRelayIdLimit = 20;
    enum Group { OsdGroup, ImageGroup, LightGroup };
    struct ImageRecord {
        int chroma = 0;
        int ruvoziness = 0;
        int contrast = 0;
        int saturation = 0;
    };

    void readImage();
    void InitWindows();
    // Sizes the tabs and the form for the texts of the language and theme.
    void fitToTexts();
    void CreateConnection();
    Path path() const;
    int channelNo() const;
    void setMessage(const QString &text);
    void setMessageId(int id);
    void setCloseEnabled(bool enabled);
    void markLoading(Group group);
    void markLoaded(Group group, bool ok);
    void completionCheck();
    void SetParamRes();
    // A change that cannot reach the device: the close button comes back
    // and the status line says the save failed.
    void changeNotSent();
    // False when the device has no HTTP client (nothing was sent).
    bool postHttp(int type);
    void relayTimeLimit();
    void keepAlive();

    // name tab
    void queryLiveInfo();
    void onOsdQueryResult(const QString &text);
    void onOsdSetResult(int result);
    QJsonObject sdkOsdObject() const;
    // Recorders (device type 6, or the UI types 52 and 50) show the time
    // overlay through the recording time flag.
    bool usesRecordTimeFlag() const;
    void applyHttpOsd();
    void overlayForTab(int index);
    // The client-side channel name from a line edit (not empty).
    void renameFrom(QLineEdit *edit);

    // image tab
    void getRgbInfo();
    void onImageQueryResult(const QString &text);
    void onImageSetResult(int result);
    void initRgbValue();
    void setRgbInfo(int key);
    void imageChanged(int key, const char *httpKey, int value);
    void SynchronizeChninfo(const QJsonObject &channelInfo);
    void onColorRange(const QJsonObject &reply);
    QString imageText(int key) const;

    // light tab
    void getLightInfo();
    void onLightQueryResult(const QString &text);
    void onLightSetResult(int result);
    void initLightInfo();
    void initOnvifLightInfo();
    void setLightInfo(int kind);
    void onLightGet(const QJsonObject &reply);
    QString lightText(int operation) const;
    void lightSwitchChanged(int index);
    void lightValueChanged(int value);
    void sirenSwitchChanged(int index);
    void sirenValueChanged(int value);
    void redBlueChanged(int index);

    // The device's new session is logged in: the picture plays on it.
    void pictureOnNewSession();

    Ui_PreviewVideoSetting *m_ui = nullptr;
    // The picture's wait for the device's new session.
    KvSessionWait *m_sessionWait = nullptr;
    devBase *m_dev = nullptr;
    kvChannelData *m_channel = nullptr;
    DeviceIteminfo *m_device = nullptr;
    quint64 m_deviceId = 0;
    void *m_previewHandle = nullptr;
    bool m_isIpc = false;
    QImage m_lastImage;
    QTime m_lastPictureTime;
    QString m_chnKey;
    QJsonObject m_chnListBody;
    QJsonObject m_chnBody;
    QTimer *m_senderTimer = nullptr;
    QTimer *m_keepAliveTimer = nullptr;
    QTimer *m_relayTimer = nullptr;
    HttpSender m_httpSender;
    bool m_closeEnabled = true;

    bool m_loaded[3] = {true, true, true};
    bool m_loadOk = true;
    bool m_osdApplied = true;
    bool m_setOk = true;
    bool m_defaultPending = false;
    bool m_colorChanged = false;
    int m_pendingCount = 0;

    // name tab
    QString m_nameText;
    QJsonObject m_httpOsd;
    QJsonArray m_osdArray;
    QJsonObject m_osdObject;
    bool m_osdSdkLoaded = false;

    // image tab
    ImageRecord m_image;
    bool m_colorValid = false;
    // One Set per changed key: the device applies only the value its key
    // names, so one text for the period would lose all but the last change.
    QSet<int> m_pendingImageKeys;
    QJsonObject m_colorObject;

    // light tab
    QJsonObject m_lightRecord;
    QSet<QString> m_lightKeys; // the keys of message 715 the device sent
    // Likewise per "OperBtn": a light and a siren change in one period each
    // reach the device.
    QSet<int> m_pendingLightOps;
    QJsonObject m_httpLight;
    QJsonObject m_onvifLight;

    static QTime s_oldtime;
    static QList<QObject *> SVec;
    static QMutex MyMutex;
};

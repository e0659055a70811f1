#pragma once
// The cross-count rule page of one channel of one recorder: the counting
// settings in a form on the left, the channel's live picture on the right
// with the counting line and its rectangle drawn over it and edited with the
// mouse. The page asks the recorder for the allowed values and the settings
// itself and writes them back on Save.
#include <QJsonObject>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <atomic>

class DeviceIteminfo;
class KvSessionWait;
class KvAlarmConfigBtn;
class KvXPComboBox;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTimeEdit;
struct PICTURE_RENDER_INFO;

class kvSceneCCountWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRangeType = 75;
    static constexpr int kGetType = 76;
    static constexpr int kSetType = 77;
    static constexpr int kTimeoutSec = 20;
    static constexpr int kBusySeconds = 60;
    static constexpr int kPictureGapMs = 201;
    static constexpr int kPageWidth = 1300;
    static constexpr int kPageHeight = 700;

    enum HitMode { HitNone = -1, HitDraw = 0, HitCorner1 = 1, HitCorner4 = 4, HitMove = 5, HitEnd1 = 6, HitEnd2 = 7 };

    kvSceneCCountWidget(DeviceIteminfo *device, int channel, QWidget *parent = nullptr);
    ~kvSceneCCountWidget() override;

    // The counting object type in the device's word; empty until shown.
    QString curType() const { return m_curType; }
    QString channelKey() const;
    const QMap<QString, QMap<QString, QJsonObject>> &rangeMap() const { return m_rangeMap; }
    const QMap<QString, QMap<QString, QVariant>> &dataMap() const { return m_dataMap; }
    QJsonObject ruleInfo() const;
    QPoint pictureOrigin() const { return m_picOrigin; }
    QSize pictureSize() const { return m_pixmap.size(); }
    QPixmap picture() const { return m_pixmap; }
    bool ruleSelected() const { return m_bSelected; }
    bool ruleExists() const { return m_bRuleExists; }
    QRect checkRect() const { return m_checkRect; }
    bool streaming() const { return m_previewHandle != nullptr; }
    // The page waits for its device's new session to play again.
    bool waitsForSession() const;

    void sendHttpReq(int type);
    void analysisCCRange(const QJsonObject &reply);
    void analysisCCData(const QJsonObject &reply);
    void updateCCInterface();
    // False when the form was refused (time window ending before it starts).
    bool saveCCountChannelConfig();
    QJsonObject getJsonObject() const;
    QString analysisRes(const QJsonObject &reply) const;
    void deleteRect();
    void startStream();
    void stopStream();

    // The player's picture callback; runs on its render thread. `user` is
    // the stream's session record, as the player hands it back.
    static void pictureCb(PICTURE_RENDER_INFO *info, void *user);
    // Tests: the millisecond clock the picture gap is measured with (null
    // restores the steady clock).
    static void setPictureClock(qint64 (*clockMs)());

    // The form, for tests.
    KvAlarmConfigBtn *switchButton() const { return m_BtnCCenable; }
    KvXPComboBox *typeBox() const { return m_CombCCtype; }
    KvXPComboBox *sensitivityBox() const { return m_CombCCsensitivity; }
    KvXPComboBox *ruleTypeBox() const { return m_CombCCruleType; }
    KvXPComboBox *dynamicBox() const { return m_CombCCdynamic; }
    QTimeEdit *startEdit() const { return m_TimeCCstartTime; }
    QTimeEdit *endEdit() const { return m_TimeCCendTime; }
    QPushButton *saveButton() const { return m_BtnCCsave; }
    QPushButton *removeButton() const { return m_BtnCCRemove; }
    QLabel *hintLabel() const { return m_labHint; }

signals:
    void sendPicture(QImage picture);

private slots:
    void HttpRespSlot(int index, QJsonObject obj, int res);
    void ruleTypeChange(const QString &curType);
    void stopStreamOf(quint64 id);
    void recvPixmap(QImage picture);
    void logoutStreamstop(quint64 devid, int chid);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Maxima {
        int xL = 0, yL = 0, xR = 0, yR = 0;
    };
    void buildForm();
    // Closes the stream; stopStream() also ends a wait for a new session.
    void endStream();
    void init();
    void createConnect();
    void hideWidget();
    void setWidgetEnable(bool on);
    void refreshTimeOut();
    void setPixmap(const char *data, int size);
    void placePicture();
    Maxima maxima() const;
    bool usable(const Maxima &m) const;
    bool inPicture(QPoint p) const;
    QPoint pictureOf(const QPoint &widgetPos) const;
    void storeRule(const QJsonObject &rule);
    void applyMove(QJsonObject &rule, QPoint d, const Maxima &m);
    void releaseNewLine(const Maxima &m);

    QLabel *m_LabCCenable = nullptr;
    KvAlarmConfigBtn *m_BtnCCenable = nullptr;
    QLabel *m_LabCCtype = nullptr;
    KvXPComboBox *m_CombCCtype = nullptr;
    QLabel *m_LabCCsensitivity = nullptr;
    KvXPComboBox *m_CombCCsensitivity = nullptr;
    QLabel *m_LabCCruleType = nullptr;
    KvXPComboBox *m_CombCCruleType = nullptr;
    QLabel *m_LabCCstartTime = nullptr;
    QTimeEdit *m_TimeCCstartTime = nullptr;
    QLabel *m_LabCCendTime = nullptr;
    QTimeEdit *m_TimeCCendTime = nullptr;
    QLabel *m_LabCCdynamic = nullptr;
    KvXPComboBox *m_CombCCdynamic = nullptr;
    QPushButton *m_BtnCCRemove = nullptr;
    QPushButton *m_BtnCCsave = nullptr;
    QLabel *m_labHint = nullptr;
    QSpacerItem *m_formSpacer = nullptr;

    int m_channel = 0;
    // Not owned; the page may outlive a device deleted while it is open.
    QPointer<DeviceIteminfo> m_curDev;
    quint64 m_curDevId = 0;
    void *m_previewHandle = nullptr;
    QObject *m_previewSession = nullptr;
    KvSessionWait *m_sessionWait = nullptr;
    QString m_curType;
    bool m_bDrawing = false;
    int m_hitMode = HitNone;
    QPoint m_pressPt;
    QPoint m_curPt;
    QPoint m_lastPt;
    QPoint m_rectPt[4];
    bool m_bSelected = false;
    bool m_bRuleExists = false;
    QRect m_checkRect;
    QPixmap m_pixmap;
    QPoint m_picOrigin;
    QMap<QString, QMap<QString, QJsonObject>> m_rangeMap;
    QMap<QString, QMap<QString, QVariant>> m_dataMap;
    // The render thread scales pictures to this size and keeps its own gap
    // clock per page; the page pointer it holds is checked against the live
    // pages under a lock before use.
    std::atomic<int> m_scaleWidth{0};
    std::atomic<int> m_scaleHeight{0};
    std::atomic<qint64> m_oldtime{0};
};

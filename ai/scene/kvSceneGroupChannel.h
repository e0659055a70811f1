#pragma once
// The cross-counting live view of the AI scene window: its channel screen
// and group screen. For now it only carries the operations and signals the
// window uses and shows nothing; the operations are virtual so that the
// window's tests can record them.
#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QWidget>

class DeviceIteminfo;

class kvSceneGroupChannel : public QWidget {
    Q_OBJECT
public:
    explicit kvSceneGroupChannel(QWidget *parent = nullptr);

    // Switches to the device (null: shows nothing).
    virtual void setCurDevice(DeviceIteminfo *device);
    virtual void setDisplaybar(bool shown);
    // 0: channel screen, 1: group screen.
    virtual void setCurScreen(int screen);
    virtual void windowBaseMoveRes();
    // Image name to Base64 data for the full-screen display.
    virtual void setImageMaplist(QMap<QString, QByteArray> images);
    virtual void analyseGetCCScenario(QJsonObject reply, bool shown, bool fromPoll);
    virtual void analyseSearchCCScenario(QJsonObject reply);
    virtual void analyseGroupEmapCCScenario(QJsonObject reply);
    virtual void setChannelType(QString channel, QString type);
    // The group-type and channel-type maps, replaced whole by the window
    // (channel-type key: channel number less 1).
    virtual void setGroupTypeMap(const QMap<int, QString> &types) { m_groupTypeMap = types; }
    virtual void setChannelTypeMap(const QMap<int, QString> &types) { m_channelTypeMap = types; }
    QMap<int, QString> groupTypeMap() const { return m_groupTypeMap; }
    QMap<int, QString> channelTypeMap() const { return m_channelTypeMap; }

public slots:
    virtual void ImageConfigChangeSlot(bool showImage, bool fullScreen, int seconds);

signals:
    void togetImage();
    void toClearAPI();
    void toSetupWidget();

protected:
    QMap<int, QString> m_groupTypeMap;
    QMap<int, QString> m_channelTypeMap;
};

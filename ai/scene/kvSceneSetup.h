#pragma once
// The cross-counting scene setup page of the AI scene window. For now it only
// carries the operations and signals the window uses and shows nothing; the
// operations are virtual so that the window's tests can record them.
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class DeviceIteminfo;

class kvSceneSetup : public QWidget {
    Q_OBJECT
public:
    explicit kvSceneSetup(QWidget *parent = nullptr);

    virtual void setCurDevice(DeviceIteminfo *device);
    virtual void clearData();
    // Replies of the configuration ranges and values.
    virtual void analysisRange(QJsonObject reply);
    virtual void analysisValue(QJsonObject reply);
    virtual void updateInterface();

signals:
    void getParamConfig();
    // From its image dialog, carrying that dialog's kvSceneImageWidget.
    void getImageSig(QWidget *imageWidget);
    void addImagesSig(QStringList paths, QWidget *imageWidget);
    void deleteImageSig(QStringList names, QWidget *imageWidget);
    void clearWidgetSig();
    void imageConfigChange(bool showImage, bool fullScreen, int seconds);
    void setgroupType(QMap<int, QString> types);
    void setchannelType(QString channel, QString type);
};

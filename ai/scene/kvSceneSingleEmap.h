#pragma once
// The map of one counting group: its picture, the reference frame of the
// recorder's camera positions, the editor's zoom and view, and the cameras
// placed on it.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// One camera on a group map; positions in the 320 x 180 thumbnail frame.
class kvEditSceneObject : public QObject {
    Q_OBJECT
public:
    explicit kvEditSceneObject(QObject *parent = nullptr) : QObject(parent) {}
    double xPos = 0;
    double yPos = 0;
    int chnId = 0;
    QString channelName;
    int enterCnt = 0;
    int exitCnt = 0;
};

class kvSceneSingleEmap : public QObject {
    Q_OBJECT
public:
    static constexpr double kBaseWidth = 320.0;
    static constexpr double kBaseHeight = 180.0;

    explicit kvSceneSingleEmap(QObject *parent = nullptr);
    ~kvSceneSingleEmap() override;
    // Deletes the cameras and resets everything but the scale pair.
    void ClearData();

    // Raw picture bytes after a load from the device; the Base64 text of a
    // picture the operator put in.
    QByteArray m_mapImage;
    double m_dZoom = 1.0;
    double m_dViewX = 0;
    double m_dViewY = 0;
    double m_dRefWidth = 0;
    double m_dRefHeight = 0;
    double m_dBaseWidth = kBaseWidth;
    double m_dBaseHeight = kBaseHeight;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    bool m_bImageChanged = false;
    QList<kvEditSceneObject *> m_listObjects;

signals:
    void updateChannelinfo();
};

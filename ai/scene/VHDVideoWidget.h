#pragma once
// The video panel of the face scene page: the live video of the scene's
// channels on a scene screen, with an optional bottom area.
#include <QList>
#include <QWidget>

class DeviceIteminfo;
class kvAISceneScreen;
class kvChannelData;

class VHDVideoWidget : public QWidget {
    Q_OBJECT
public:
    explicit VHDVideoWidget(QWidget *parent = nullptr);

    void setCurDevice(DeviceIteminfo *device);
    DeviceIteminfo *curDevice() const { return m_device; }
    void setlistChn(QList<kvChannelData *> channels);
    QList<kvChannelData *> listChn() const { return m_channels; }
    void windowBaseMoveRes();
    void setShowBottom(bool shown);
    bool showBottom() const { return m_showBottom; }
    kvAISceneScreen *screen() const { return m_screen; }

signals:
    // The channels the operator picked for the panel, before it opens them.
    void saveCurChn(QList<kvChannelData *> channels);

private:
    DeviceIteminfo *m_device = nullptr;
    QList<kvChannelData *> m_channels;
    kvAISceneScreen *m_screen = nullptr;
    bool m_showBottom = true;
};

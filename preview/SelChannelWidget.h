#pragma once
#include <QFrame>
#include <QList>
#include <QPair>

class QCheckBox;
class DeviceIteminfo;
class PreviewDevList;
class QListWidget;
class QListWidgetItem;

// Pop-up that restricts a search to some channels of one device: a
// select-all box above the device's channels, each with a check box.
class SelChannelWidget : public QFrame {
    Q_OBJECT
public:
    // A channel: its number (index + 1) and its name.
    using Channel = QPair<int, QString>;

    explicit SelChannelWidget(QWidget *parent = nullptr);
    // Lists the channels (number 0 is not listed) and checks them all.
    void initChsList(const QList<Channel> &channels, bool numbered);
    // Lists the channels of a device from the device tree (the channel
    // list of the live view), all checked.
    void initChsByDev(DeviceIteminfo *device, bool numbered);
    void setChsList(const QList<qint64> &numbers);
    void setChkChannels(const QList<int> &rows);
    void getChkChannels(QList<int> &rows);
    void getChkChannelinfo(QList<int> &numbers);
    QCheckBox *selectAllBox() const { return m_pChkChAll; }
    QListWidget *list() const;

signals:
    void channelCheck(QListWidgetItem *item);

public slots:
    void checkChannel(QListWidgetItem *item);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void selectAll(bool checked);
    void updateSelectAll();
    QCheckBox *m_pChkChAll = nullptr;
    PreviewDevList *m_pListCh = nullptr;
};

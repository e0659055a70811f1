#pragma once
// The recorder chooser at the top of the AI scene pages: a click opens a
// pop-up list of the online recorders that serve face operations; choosing
// one makes it the page's device. The list follows logins and logouts and
// the first device is picked by itself (the one last used by the attendance
// scene, else the first entry).
#include "KvCoalescedCall.h"

#include <QComboBox>
#include <QPointer>
#include <QWidget>

class DeviceIteminfo;
class QListWidget;
class QListWidgetItem;

// A pop-up window that hides instead of closing, so that it is shown again
// as it was on the next click.
class kvCustomEventWidget : public QWidget {
    Q_OBJECT
public:
    explicit kvCustomEventWidget(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};

class kvSelectDeviceLabel : public QComboBox {
    Q_OBJECT
public:
    // Role of a list entry holding its device id.
    static constexpr int kDeviceIdRole = Qt::UserRole + 1;

    explicit kvSelectDeviceLabel(QWidget *parent = nullptr);
    ~kvSelectDeviceLabel() override;

    void setFirstDevice();
    DeviceIteminfo *selectedDevice() const { return m_selDevice; }
    kvCustomEventWidget *popup() const { return m_popup.data(); }
    QListWidget *deviceList() const { return m_devList; }
    // The style sheet of the list for the running edition.
    static QString listStyle();

signals:
    void setCurDevice(DeviceIteminfo *dev);
    void setCurDevStatus();

public slots:
    void updataDevLogin(quint64 id = 0);
    void selectCurDev(QListWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void init();
    void fillList();

    DeviceIteminfo *m_selDevice = nullptr;
    QPointer<kvCustomEventWidget> m_popup;
    QListWidget *m_devList = nullptr;
    // The list follows the devices' connection changes: a site's burst of
    // them rebuilds it at once and once per window after.
    static constexpr int kStatusWindowMs = 1000;
    KvCoalescedCall m_statusRebuild{kStatusWindowMs, [this] { updataDevLogin(); }};
};

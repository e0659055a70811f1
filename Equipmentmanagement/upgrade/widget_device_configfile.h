#pragma once
// The configuration file page of the device management page: picks the file
// to write one device's configuration into (export, mode 1), or the file to
// load into the listed devices, whose progress the table shows (import, 2).
#include "Widget_DialogBase.h"

#include <QList>

#include <functional>

class DeviceIteminfo;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class kvDeviceConfigModel;

class widget_device_configfile : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kModeExport = 1;
    static constexpr int kModeImport = 2;

    // Where the file dialog stands in tests: the chosen path (empty: cancelled).
    using PathChooser = std::function<QString(bool save)>;
    static void setPathChooser(PathChooser chooser);
    // The path with its file name ending in ".bin" (its last suffix replaced).
    static QString binPath(const QString &chosen);

    explicit widget_device_configfile(int mode, QWidget *parent = nullptr);
    ~widget_device_configfile() override;

    void setDeviceList(const QList<DeviceIteminfo *> &devices);
    QString getPath() const;
    kvDeviceConfigModel *model() const { return m_model; }
    bool isExport() const { return m_mode != kModeImport; }

    QLabel *m_pLabPath = nullptr;
    QLineEdit *m_pLinePath = nullptr;
    QPushButton *m_pBtnPath = nullptr;
    QPushButton *m_pBtnOK = nullptr;
    QTableView *tableView = nullptr;

public slots:
    void onPathClicked();
    void onOKClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Init();

    int m_mode = kModeExport;
    kvDeviceConfigModel *m_model = nullptr;
};

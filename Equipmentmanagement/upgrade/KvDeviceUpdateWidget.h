#pragma once
// The device upgrade offer: model, installed and offered version and the
// release note with Yes and No; then the device's own online upgrade (it
// fetches the firmware from its server) followed until it ends.
#include "Widget_DialogBase.h"

#include <QJsonObject>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;

class KvDeviceUpdateWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    enum Page { PageOffer = 0, PageInfo = 1, PageProgress = 2 };

    explicit KvDeviceUpdateWidget(bool ftp, QWidget *parent = nullptr);
    ~KvDeviceUpdateWidget() override;

    void SetLabel(const QString &model, const QString &oldVersion, const QString &newVersion, const QString &note);
    void SetInfo(const QString &text);

    bool isFtp() const { return m_bFtp; }
    int currentPage() const;
    QString tipText() const;

    QStackedWidget *stackedWidget = nullptr;
    QLabel *m_LabDevType = nullptr;
    QLabel *m_LabOldVer = nullptr;
    QLabel *m_LabNewVer = nullptr;
    QScrollArea *scrollArea = nullptr;
    QLabel *m_LabNote = nullptr;
    QPushButton *m_BtnYes = nullptr;
    QPushButton *m_BtnNo = nullptr;
    QLabel *m_LabLatest = nullptr;
    QPushButton *m_BtnLatestOK = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_LabTip = nullptr;
    QPushButton *m_BtnOK = nullptr;

signals:
    void postUpgradeToDev(bool ftp);
    void StopGetPercent();

public slots:
    void OnBtnYesClicked();
    void OnBtnNoClicked();
    void OnBtnOKClicked();
    // State report of a device reached through the SDK.
    void upgradeStatusResp(QJsonObject obj);
    // Replies of the device's HTTP requests of the online upgrade.
    void upgradeApiFtpStatusRes(int index, QJsonObject obj, int res);

private:
    void setupUi();
    void failed(const QJsonObject &obj, const char *reasonKey);

    bool m_bFtp = false;
};

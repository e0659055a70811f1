#pragma once
// TEMPORARY page of the AI setup window for a function whose own page is not
// in this tree yet. It keeps the device's Get values unchanged and sends them
// back as they came, so loads, saves and copies between recorders work end
// to end; it edits nothing. Each function's own page replaces it.
#include <QJsonObject>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;

class kvSetupStandInPage : public QWidget {
    Q_OBJECT
public:
    explicit kvSetupStandInPage(QWidget *parent);

    void clearData();
    void analysisRange(const QJsonObject &reply);
    void analysisValue(const QJsonObject &reply);
    void updateInterface();
    QJsonObject getJsonObject() const;
    void refreshTimeOut();
    void setPixmap(const QPixmap &picture);

    QPixmap picture() const { return m_picture; }
    QString hint() const;

signals:
    void refreshReq();
    void saveReq();
    void channelChange(QString channel);

private:
    QJsonObject m_range;
    QJsonObject m_values;
    QPixmap m_picture;
    QLabel *m_hint = nullptr;
    QLabel *m_pictureLabel = nullptr;
    QPushButton *m_save = nullptr;
};

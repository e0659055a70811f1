#pragma once
// Picture playback over a device's JSON parameter channel: the search
// parameters are set once, then pages of 30 pictures are asked for by
// number; each accepted reply replaces the page pictures and reports the
// total count. One instance lives in the process (the registry's
// getPicOperateObj()); the device object hands it the replies whose
// "MsgId" names picture playback.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class DeviceIteminfo;

class KvPicOperateObj : public QObject {
    Q_OBJECT
public:
    static constexpr int kPicturesPerPage = 30;

    explicit KvPicOperateObj(QObject *parent = nullptr);
    ~KvPicOperateObj() override;

    // Makes the process-wide instance with the registry as parent, installs
    // it there and returns it (the existing one when already made).
    static KvPicOperateObj *installService(QObject *registry);

    void SetPicPlayBackParam(const QString &startTime, const QString &endTime, const QJsonArray &channels,
                             quint64 typeBits, DeviceIteminfo *device);
    // Sends the request of page `page` (0 first); false when nothing could be sent.
    bool getPlayBackPicForPage(int page);
    // The request text of a page (compact JSON).
    QByteArray requestText(int page) const;
    void ParseJsonData(const char *json, int length, DeviceIteminfo *device);

    int count() const { return m_count; }

    // The pictures of the last accepted reply, in reply order.
    QList<QJsonObject> m_pagePictures;

signals:
    void updatePlayBackPicForPageReq(int count);

protected:
    void customEvent(QEvent *event) override;

private:
    int m_count = 0;
    QString m_startTime;
    QString m_endTime;
    QJsonArray m_channels;
    quint64 m_typeBits = 0;
    QPointer<QObject> m_device;
};

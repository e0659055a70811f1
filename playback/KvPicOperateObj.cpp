/*
 * Asks a device for pictures one page at a time and keeps the page received last.
 * SetPicPlayBackParam() stores the search, getPlayBackPicForPage() sends it as JSON, and the reply
 * comes back later as a custom event that customEvent() passes to ParseJsonData(). An accepted
 * reply stores count and pictures, then emits updatePlayBackPicForPageReq. One instance is shared
 * through Model_ServiceLocator.
 */
#include "KvPicOperateObj.h"

#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "Model_ServiceLocator.h"

#include <QJsonDocument>

namespace {
constexpr int kFaceOperationReply = 1034;
} // namespace

KvPicOperateObj::KvPicOperateObj(QObject *parent) : QObject(parent) {}

// Clears the locator only when it points here, so another registered instance stays in place.
KvPicOperateObj::~KvPicOperateObj()
{
    if (Model_ServiceLocator::getPicOperateObj() == this)
        Model_ServiceLocator::setPicOperateObj(nullptr);
}

// Returns the registered object if there is one and then ignores registry; otherwise the new one
// becomes a child of registry and is deleted with it.
KvPicOperateObj *KvPicOperateObj::installService(QObject *registry)
{
    if (KvPicOperateObj *existing = Model_ServiceLocator::getPicOperateObj())
        return existing;
    auto *service = new KvPicOperateObj(registry);
    Model_ServiceLocator::setPicOperateObj(service);
    return service;
}

void KvPicOperateObj::SetPicPlayBackParam(const QString &startTime, const QString &endTime,
                                          const QJsonArray &channels, quint64 typeBits, DeviceIteminfo *device)
{
    m_startTime = startTime;
    m_endTime = endTime;
    m_channels = channels;
    m_typeBits = typeBits;
    m_device = device;
}

QByteArray KvPicOperateObj::requestText(int page) const
{
    // Pages count from 0 and the end index equals the next page's start: with N per page, page 2
    // asks for 2N to 3N.
    const QJsonObject data{{QStringLiteral("MsgId"), QStringLiteral("PicPlayBack")},
                           {QStringLiteral("StartTime"), m_startTime},
                           {QStringLiteral("EndTime"), m_endTime},
                           {QStringLiteral("Channel"), m_channels},
                           {QStringLiteral("TypeBits"), double(m_typeBits)},
                           {QStringLiteral("PicStartIndex"), page * kPicturesPerPage},
                           {QStringLiteral("PicEndIndex"), page * kPicturesPerPage + kPicturesPerPage}};
    const QJsonObject root{{QStringLiteral("msgType"), QStringLiteral("PIC_getPicture")},
                           {QStringLiteral("data"), data}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool KvPicOperateObj::getPlayBackPicForPage(int page)
{
    auto *device = static_cast<DeviceIteminfo *>(m_device.data());
    if (!device)
        return false;
    const QByteArray text = requestText(page);
    return device->sendFaceParam(text.constData(), text.size());
}

void KvPicOperateObj::customEvent(QEvent *event)
{
    if (int(event->type()) != kFaceOperationReply)
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    if (e->data)
        ParseJsonData(e->data, 0, nullptr);
}

void KvPicOperateObj::ParseJsonData(const char *json, int, DeviceIteminfo *)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json ? json : ""), &error);
    // Broken JSON, or a null pointer read as empty text, leaves the last page untouched.
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonObject root = doc.object();
    const QString msgType = root.value(QStringLiteral("msgType")).toString();
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    const QJsonValue countValue = data.value(QStringLiteral("Count"));
    const int count = countValue.isDouble() ? countValue.toInt() : 0;
    // Cleared before the reply is judged: a refusal or another message type leaves an empty page,
    // while m_count keeps its value and no signal goes out.
    m_pagePictures.clear();
    // Only the number 0 accepts: "0" as text is a refusal.
    const QJsonValue result = data.value(QStringLiteral("Result"));
    if (msgType != QLatin1String("PIC_getPicture") || !result.isDouble() || result.toDouble() != 0.0)
        return;
    m_count = count;
    for (const QJsonValue &v : data.value(QStringLiteral("Picture")).toArray())
        m_pagePictures << v.toObject();
    // Sent last, so receivers find count and pictures already updated.
    emit updatePlayBackPicForPageReq(m_count);
}

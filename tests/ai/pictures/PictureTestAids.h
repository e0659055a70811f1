#pragma once
// Aids of the picture widget tests: pictures made here (QImage to PNG bytes
// or Base64), numbered texts, the theme's style, the last outcome message.
#include "AiTestAids.h"
#include "KvTestSupport.h"
#include "DeviceIteminfo.h"
#include "Model_MsgHelper.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace pictest {

inline QByteArray png(const QColor &colour, int w = 40, int h = 50)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QString base64(const QColor &colour) { return QString::fromLatin1(png(colour).toBase64()); }

inline QString lastMessage()
{
    return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString();
}

inline void clearMessage()
{
    if (Msg()->popup())
        Msg()->popup()->textLabel()->setText(QString());
}

// Runs the event loop until the condition holds or kvtest::deadlineMs(10000) passed.
template <typename Cond>
bool waitFor(Cond cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < kvtest::deadlineMs(10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
}

// A device tree holding one named channel of one device, installed as the
// process's tree while it lives.
class OneChannelTree {
public:
    OneChannelTree(quint64 deviceId, quint64 channelNo, const QString &name)
        : m_saved(kvTreeModel::getGroupModel())
    {
        kvTreeModel::setGroupModel(&tree);
        channel.setID(500 + channelNo);
        channel.setDeviceID(deviceId);
        channel.setNO(channelNo);
        channel.setTreeItemName(name);
        tree.UpdateDevChannelMap(&channel, true);
        KvDeviceRecord r = device.stored();
        r.m_id = qlonglong(deviceId);
        device.setStored(r);
    }
    ~OneChannelTree()
    {
        tree.UpdateDevChannelMap(&channel, false);
        kvTreeModel::setGroupModel(m_saved);
    }

    kvTreeModel tree;
    kvChannelData channel;
    DeviceIteminfo device;

private:
    kvTreeModel *m_saved;
};

class PictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        aitest::loadNumberedTexts();
        aitest::applyThemeStyle();
    }
};

} // namespace pictest

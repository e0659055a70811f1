#pragma once
// Aids of the scene view tests: a device session that records the live
// streams the preview windows open and close, channel nodes of one device
// reached through the tree environment, and the English texts and theme
// pictures for the pictures the tests save.
#include "AiTestAids.h"
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvTestSupport.h"
#include "devBase.h"
#include "kvAISceneEnv.h"
#include "kvChannelData.h"
#include "kvDisplayNumbar.h"
#include "kvTreeEnv.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace sceneview {

// A session that hands out a handle per live stream and keeps the open ones.
class StreamSession : public kvDev {
public:
    StreamSession() : kvDev(0) {}
    void *startPreview(const _Stream_Params_ &p) override
    {
        const QJsonObject req = QJsonDocument::fromJson(QByteArray(p.json)).object();
        Stream s;
        s.channel = req.value("channel").toInt(-1);
        s.type = req.value("stream type").toString();
        s.window = p.window;
        void *handle = reinterpret_cast<void *>(quintptr(++next));
        open.insert(handle, s);
        starts << s;
        return refuse ? nullptr : handle;
    }
    void stopPreview(void *handle) override
    {
        if (open.remove(handle))
            ++stops;
    }
    bool getchNums(int &channels, int &analog) override
    {
        channels = total;
        analog = 0;
        return true;
    }
    // Channels with an open stream.
    QList<int> openChannels() const
    {
        QList<int> out;
        for (const Stream &s : open)
            out << s.channel;
        std::sort(out.begin(), out.end());
        return out;
    }
    struct Stream {
        int channel = -1;
        QString type;
        void *window = nullptr;
    };
    QMap<void *, Stream> open;
    QList<Stream> starts;
    int stops = 0;
    int total = 16;
    bool refuse = false;
    quintptr next = 0;
};

// The tree's view of devices: the test's own.
class TreeEnv : public kvTreeEnv {
public:
    DeviceIteminfo *deviceById(quint64 id) override { return devices.value(id, nullptr); }
    int loginMode() override { return 0; }
    QMap<quint64, DeviceIteminfo *> devices;
};

// One recorder with a recording session and channel nodes 0 .. n-1.
class SceneDevice {
public:
    explicit SceneDevice(TreeEnv &env, int channels = 8, quint64 id = 41)
    {
        KvDeviceRecord r;
        r.m_id = qlonglong(id);
        r.m_name = QStringLiteral("recorder");
        r.m_devType = 0;
        r.m_channelNum = uint(channels);
        device.setStored(r);
        device.m_loginResult = 0;
        device.m_conn = session;
        env.devices.insert(id, &device);
        for (int c = 0; c < channels; ++c) {
            auto node = std::make_unique<kvChannelData>();
            node->setNO(quint64(c));
            node->setDeviceID(id);
            node->setTreeItemName(QStringLiteral("Door %1").arg(c + 1));
            nodes.push_back(std::move(node));
        }
    }
    ~SceneDevice() { device.m_conn = nullptr; delete session; }
    QList<kvChannelData *> channels(std::initializer_list<int> numbers) const
    {
        QList<kvChannelData *> out;
        for (int n : numbers)
            out << nodes.at(size_t(n)).get();
        return out;
    }
    QList<kvChannelData *> all() const
    {
        QList<kvChannelData *> out;
        for (const auto &n : nodes)
            out << n.get();
        return out;
    }
    DeviceIteminfo device;
    StreamSession *session = new StreamSession;
    std::vector<std::unique_ptr<kvChannelData>> nodes;
};

// Numbered texts ("T940") for checks, or the English ones for pictures.
inline void useNumberedTexts()
{
    // Loaded again each time: a picture test may have switched to English.
    aitest::loadNumberedTexts();
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.path() + QStringLiteral("/numbered.xml");
        kvtest::writeNumberedTexts(path);
    }
    InitXmlLanguage(path);
    if (qApp)
        qApp->setStyleSheet(QString());
}
inline void useEnglishTexts()
{
    kvInitThemeResources();
    ResFun::SetCurTheme(0);
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    if (QFile::exists(lang))
        InitXmlLanguage(lang);
    aitest::applyThemeStyle();
}

inline void savePicture(QWidget *w, const QString &name)
{
    w->grab().save(kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useNumberedTexts();
        qRegisterMetaType<displayNumbar>();
        kvTreeEnv::install(&tree);
        kvaiscene::env().channels = [this](quint64 id) {
            return rec && rec->device.deviceId() == id ? rec->all() : QList<kvChannelData *>();
        };
        kvaiscene::env().message = [this](const QString &text, bool) { messages << text; };
        kvaiscene::env().startBusy = [this](QWidget *, int seconds) { busy << seconds; };
        kvaiscene::env().stopBusy = [] {};
    }
    void TearDown() override
    {
        rec.reset();
        kvaiscene::resetEnv();
        kvTreeEnv::install(nullptr);
    }
    void makeDevice(int channels = 8) { rec = std::make_unique<SceneDevice>(tree, channels); }
    static void save(QWidget *w, const QString &name) { savePicture(w, name); }

    TreeEnv tree;
    std::unique_ptr<SceneDevice> rec;
    QStringList messages;
    QList<int> busy;
};

// A PNG file of one colour.
inline QByteArray pngOf(int width, int height, const QColor &colour = Qt::darkGreen)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Channels whose windows of the screen have a stream open.
template <class Screen>
QList<int> playing(const Screen &screen)
{
    QList<int> out;
    for (auto *w : screen.windows())
        if (w->isPlaying())
            out << w->channelNumber();
    std::sort(out.begin(), out.end());
    return out;
}

inline displayNumbar record(qint64 id, int available, int enter, int exit, int stay, int objType = 0)
{
    displayNumbar n;
    n.chnId = id;
    n.available = available;
    n.enter = enter;
    n.exit = exit;
    n.stay = stay;
    n.objType = objType;
    return n;
}

} // namespace sceneview

#pragma once
// Aids of the plate capture search tests: two plate devices in the device
// tree (four channels each) installed as the registry's tree, each talking
// over HTTP to its own device role of http_peers.py with a capture store the
// test writes; captures with JPEG pictures; the request log of each peer.
#include "AiPeerAids.h"
#include "AiTestAids.h"
#include "TextFitAids.h"
#include "CXmlLanguage.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvClock.h"
#include "KvDateTimeEdit.h"
#include "KvDevParamWrap.h"
#include "KvFaceImageWidget.h"
#include "KvSearchPicWidget.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "tree_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace platesearch {

constexpr int kChannels = 4;
constexpr int kWaitMs = 20000;
// Fast enough for the tests, slow enough for 28 requests in a row.
constexpr int kTimeScale = 20;
// The search page's clock: a slow build (sanitizers) gets the request limit
// less compressed (21 s / 20 is about 1 s, which its page and peer missed for
// a single search).
inline int searchTimeScale() { return qMax(1, kTimeScale / kvtest::slowdown()); }

inline void loadLanguage()
{
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
        InitXmlLanguage(lang);
    kvInitThemeResources();
    ResFun::SetCurTheme(0);
}

inline bool waitFor(const std::function<bool()> &condition) { return kvtest::waitUntil(condition, kWaitMs); }

inline QString jpeg(int n)
{
    QImage image(64, 24, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 53) % 360, 120, 230));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return QString::fromLatin1(bytes.toBase64());
}

inline QString uuid(int n) { return QStringLiteral("cap%1").arg(n, 3, 10, QLatin1Char('0')); }

// Captures of today (UTC) from 08:00, on the channels in turn; start times
// follow `order(n)` minutes so that the device's order and time order differ.
inline QJsonArray captures(int count, const std::function<int(int)> &minuteOf = nullptr, int group = 1)
{
    QJsonArray out;
    const QDateTime base(QDate::currentDate(), QTime(8, 0, 0), Qt::UTC);
    for (int n = 0; n < count; ++n) {
        const qint64 start = base.addSecs(60 * (minuteOf ? minuteOf(n) : n)).toSecsSinceEpoch();
        out.append(QJsonObject{{"UUId", uuid(n)},
                               {"StartTime", double(start)},
                               {"EndTime", double(start + 4)},
                               {"Chn", n % kChannels},
                               {"GrpId", group},
                               {"Plate", QStringLiteral("KV%1").arg(1000 + n)},
                               {"MatchedPlate", QStringLiteral("KV%1").arg(1000 + n)},
                               {"SnapId", n + 1},
                               {"StrChn", QStringLiteral("CH%1").arg(n % kChannels + 1)},
                               {"Type", 1},
                               {"ObjectImage", jpeg(n)},
                               {"Background", jpeg(100 + n)}});
    }
    return out;
}

// Replaced in one step: the peer reads the catalogue again for every
// request, also while a test rewrites it, and must never see it empty or
// half written (it would answer as a device without a plate store).
inline void writeJson(const QString &path, const QJsonObject &content)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(content).toJson(QJsonDocument::Compact));
        f.commit();
    }
}

struct Logged {
    QString path;
    QJsonObject data;
};

// One device role with its catalogue and request log.
class Peer {
public:
    explicit Peer(const QString &dir, const QString &name)
        : catalogue(dir + QLatin1Char('/') + name + QStringLiteral(".json")),
          log(dir + QLatin1Char('/') + name + QStringLiteral(".jsonl"))
    {
        writeJson(catalogue, {});
        port = aitest::startAiDevicePeer(process, catalogue, log);
    }
    ~Peer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kvtest::deadlineMs(10000));
        }
    }
    QList<Logged> requests(const char *path = nullptr) const
    {
        QList<Logged> out;
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!o.contains(QStringLiteral("ai")))
                continue;
            Logged l{o.value(QStringLiteral("ai")).toString(), o.value(QStringLiteral("data")).toObject()};
            if (!path || l.path == QLatin1String(path))
                out << l;
        }
        return out;
    }
    // The capture ids the page asked pictures for, in order.
    QStringList askedIds() const
    {
        QStringList out;
        for (const Logged &l : requests("/API/AI/SnapedObjects/GetById"))
            out << l.data.value(QStringLiteral("UUIds")).toArray().at(0).toString();
        return out;
    }
    void clearLog() { QFile::remove(log); }

    QString catalogue;
    QString log;
    QProcess process;
    int port = 0;
};

class TreeEnv : public treetest::FakeEnv {
public:
    QString text(int id) override { return LoadStringFromID(id); }
    // The plate pages list devices reached over HTTP.
    int realProtocol(const DeviceIteminfo *dev) override { return dev ? dev->m_realProtocol : kMediaPortProtocol; }
};

// Two plate devices: 7 "Gate NVR" (group 10, channels 101..104) and 8
// "Yard NVR" (group 11, channels 201..204), installed as the registry's tree.
class PlateTree {
public:
    PlateTree()
    {
        qRegisterMetaType<DeviceIteminfo *>();
        kvTreeEnv::install(&env);
        a = env.addDevice(7, 10, QStringLiteral("Gate NVR"), 5, kChannels);
        b = env.addDevice(8, 11, QStringLiteral("Yard NVR"), 5, kChannels);
        env.online << 7 << 8;
        env.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0),
                            treetest::groupRow(2, QStringLiteral("Custom"), 0, 10),
                            treetest::groupRow(10, QStringLiteral("Gate NVR"), 1),
                            treetest::groupRow(11, QStringLiteral("Yard NVR"), 1)};
        for (quint64 i = 0; i < quint64(kChannels); ++i) {
            env.storedChannels.append(treetest::channelRow(101 + i, QStringLiteral("Gate %1").arg(i + 1), 10, 7, i));
            env.storedChannels.append(treetest::channelRow(201 + i, QStringLiteral("Yard %1").arg(i + 1), 11, 8, i));
        }
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        services = std::make_unique<Model_ServiceLocator>();
        services->createServices();
        kvTreeEnv::install(&env);
        model = Model_ServiceLocator::getGroupModel();
        model->InitData(nullptr);
        model->copyGroupData(true);
        model->copyChannelData();
        model->initModel();
        kvfaceops::installServices();
        // Both devices recognise plates; the tree learns it at a status update.
        for (DeviceIteminfo *d : {a, b}) {
            kvTreeEnv::Abilities can;
            can.plate = true;
            env.abil.insert(d->deviceId(), can);
            model->updateGrpIconStatusForDev(d);
        }
    }
    ~PlateTree()
    {
        Model_ServiceLocator::setFaceReportSink(nullptr);
        Model_ServiceLocator::setFaceOperateMaker(nullptr);
        FaceOperateObj::resetEnv();
        services.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
        env.devs.clear();
        kvTreeEnv::install(nullptr);
    }
    // Marks (2) or unmarks (0) one channel for the plate search, as the tree's box does.
    void mark(quint64 channelId, int state)
    {
        kvChannelData *ch = model->getmChannel().value(channelId);
        ASSERT_NE(ch, nullptr) << channelId;
        model->setData(model->getModelIndex(ch), state, kvTree::LicensePlateRole);
    }

    TreeEnv env;
    std::unique_ptr<Model_ServiceLocator> services;
    kvTreeModel *model = nullptr;
    DeviceIteminfo *a = nullptr;
    DeviceIteminfo *b = nullptr;
};

inline QStringList tileIds(KvSearchPicWidget *grid)
{
    QStringList out;
    for (KvFaceImageWidget *tile : grid->plateTiles())
        out << tile->id.toString();
    return out;
}

// The picture of a page once the tile grid has laid out what the last
// replies added (a grab paints without running pending layouts); its
// English texts read whole.
inline void savePicture(QWidget *w, const QString &name)
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest), QCoreApplication::processEvents();
    EXPECT_EQ(textfit::cutTexts(*w), QString()) << name.toStdString();
    // A date field shows its whole date and time: with the cursor at the
    // end, the text still starts inside the field (it is not scrolled).
    for (KvDateTimeEdit *e : w->findChildren<KvDateTimeEdit *>()) {
        if (!e->isVisibleTo(w))
            continue;
        const int cursor = e->cursorPosition();
        e->setCursorPosition(e->text().size());
        EXPECT_GE(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - e->fontMetrics().horizontalAdvance(e->text()), 0)
            << name.toStdString() << ": " << e->objectName().toStdString() << " \"" << e->text().toStdString()
            << "\" in " << e->width() << " px";
        e->setCursorPosition(cursor);
    }
    aitest::savePicture(w, name);
}

inline QString lastNotice() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }

inline void clearNotice()
{
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
}

} // namespace platesearch

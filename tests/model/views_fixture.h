/*
 * Runs the real tree model against an environment held in memory, which answers the model's
 * questions from maps and flags and notes the messages, releases and deletions the model asks for.
 * A test changes those flags, acts on the model and then reads the notes. The base fixture
 * installs the environment before it creates the model and fills the tree, and takes them down in
 * the reverse order. The template on top puts a proxy and a view over that model; its tests call
 * buildView() first and showView() after their own settings.
 */
#pragma once
// A small device tree for the proxy and view tests, over the real tree model,
// with an environment that plays the devices, the database tables and the
// message pop-up:
//
//   Devices (root, ID 1)
//     Lobby NVR    group 10, device 501, online      Door (100, no 0, online)  Hall (101, no 1, offline)
//     Yard Camera  group 11, device 502, offline     Yard (110, no 0, offline)
//     PoE Switch   group 12, device 503 (switch)     Port1 (120, no 0, online)
//     Speaker      group 13, device 504 (IP speaker, online)
//     Empty group  group 14, no device
//   Custom groups (root, ID 2)
//     Floor 1      group 20, custom                  Door_Lobby (200, device 501 no 0, online)
//     Floor 2      group 21, custom                  Annex (group 22, custom, empty)
#include "../database/DbTestSupport.h"
#include "ControlsFixture.h"
#include "Dialog_Base.h"
#include "Model_MsgHelper.h"
#include "Widget_DialogBase.h"
#include "DeviceIteminfo.h"
#include "KvDeviceTreeEnv.h"
#include "KvDialogRunner.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QApplication>

#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <memory>

// Owns the devices given out by addDevice(). The data members are public, so that tests can preset
// answers and read what was noted.
class ViewsEnv : public KvDeviceTreeEnv {
public:
    ~ViewsEnv() override { qDeleteAll(m_devices); }

    // Each ID may be added only once: a second insert would replace the pointer in the map, and
    // the first device would never be deleted.
    DeviceIteminfo *addDevice(quint64 id, quint64 groupId, const QString &name, int type, bool online)
    {
        auto *dev = new DeviceIteminfo();
        KvDeviceRecord record;
        record.m_id = qlonglong(id);
        record.m_groupId = groupId;
        record.m_name = name;
        record.m_devType = type;
        dev->setStored(record);
        m_devices.insert(id, dev);
        m_online.insert(dev, online);
        return dev;
    }

    // ---- devices ----
    bool hasDeviceModel() override { return true; }
    DeviceIteminfo *deviceById(quint64 id) override { return m_devices.value(id, nullptr); }
    // Searches in the order of device IDs and returns the first match. A group without a device,
    // such as 14, gives null.
    DeviceIteminfo *deviceByGroupId(quint64 groupId) override
    {
        for (DeviceIteminfo *dev : qAsConst(m_devices)) {
            if (dev->stored().m_groupId == groupId)
                return dev;
        }
        return nullptr;
    }
    QList<DeviceIteminfo *> devices() override { return m_devices.values(); }
    int loginMode() override { return 0; }
    DeviceIteminfo *directLoginDevice() override { return nullptr; }
    // A device that was never added, or a null pointer, counts as offline.
    bool isOnlineDev(const DeviceIteminfo *dev) override { return m_online.value(dev, false); }
    // False until a test puts the pair of device ID and channel number into m_openStreams. The
    // device is dereferenced, so it must not be null.
    bool hasOpenStream(DeviceIteminfo *dev, quint64 no) override
    {
        return m_openStreams.contains(qMakePair(dev->deviceId(), no));
    }
    void releaseChannel(DeviceIteminfo *dev, quint64 no) override { m_released << qMakePair(dev->deviceId(), no); }
    // No device has parameters here, so code that runs on this environment has to cope with null.
    KvDevParamWrap *paramWrap(const DeviceIteminfo *) override { return nullptr; }

    // ---- editions, rights ----
    Editions editions() override { return m_editions; }
    bool localRecordRight(kvChannelData *) override { return true; }
    bool playbackRight(kvChannelData *) override { return true; }

    // ---- messages ----
    void showMessage(const QString &text) override { m_messages << text; }

    // ---- tables ----
    bool dbAddGroup(kvGroupData &group) override
    {
        if (!m_addGroupOk)
            return false;
        group.setID(m_nextGroupId++);
        return true;
    }
    // Groups and channels share one flag, so a test that refuses changes refuses them for both.
    bool dbModGroup(kvGroupData &) override { return m_modOk; }
    bool dbModChannel(kvChannelData &) override { return m_modOk; }
    bool dbDelGroup(quint64 id) override
    {
        m_deletedGroups << id;
        return true;
    }
    bool dbDelChannel(quint64 id) override
    {
        m_deletedChannels << id;
        return true;
    }
    // Appends the IDs one by one, so single and bulk deletions end up in the same list, in the
    // order they were asked for.
    void dbDelChannels(QList<quint64> ids, QObject *) override { m_deletedChannels << ids; }
    void logGroup(LogOp, kvGroupData *) override {}
    void logChannel(LogOp, kvChannelData *) override {}
    // Notes the ID and not the pointer, so the entry can still be checked after the channel itself
    // is gone.
    void alarmForgetChannel(kvChannelData *channel) override { m_forgotten << channel->getID(); }
    void stopLocalRecord(kvChannelData *) override {}

    QMap<quint64, DeviceIteminfo *> m_devices;
    QMap<const DeviceIteminfo *, bool> m_online;
    QSet<QPair<quint64, quint64>> m_openStreams;
    QList<QPair<quint64, quint64>> m_released;
    QList<quint64> m_forgotten;
    QStringList m_messages;
    QList<quint64> m_deletedGroups;
    QList<quint64> m_deletedChannels;
    Editions m_editions;
    // Set to false to let the table calls fail.
    bool m_addGroupOk = true;
    bool m_modOk = true;
    // Far above the IDs used by buildTree(), so a group added by a test cannot clash with them.
    quint64 m_nextGroupId = 1000;
};

class ViewsFixture : public EnglishWidgetsFixture {
protected:
    static constexpr int kDevTypeRecorder = 5;

    // The order matters: the types are registered so that signals can carry them, the environment
    // is installed before the model that works through it, and the model is made the group model
    // before nodes are added.
    void SetUp() override
    {
        EnglishWidgetsFixture::SetUp();
        qRegisterMetaType<QList<kvChannelData *>>();
        qRegisterMetaType<DeviceIteminfo *>();
        qRegisterMetaType<Qt::CheckState>();
        kvTreeEnv::install(&m_env);
        m_model = std::make_unique<kvTreeModel>();
        kvTreeModel::setGroupModel(m_model.get());
        buildTree();
    }
    // The model is withdrawn as the group model before it is destroyed, so no dangling pointer
    // stays behind. The environment remains installed until the model is gone, because the model's
    // nodes may still ask it something on the way out.
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        kvTreeModel::setGroupModel(nullptr);
        m_model.reset();
        kvTreeEnv::install(nullptr);
        dbtest::releaseConnections();
        EnglishWidgetsFixture::TearDown();
    }

    // The node is complete before the model sees it. With the defaults it becomes an ordinary
    // device group; custom groups pass type 2.
    kvGroupData *group(quint64 id, quint64 parent, const char *name, int status, int groupType = 1,
                       int itemType = kvTree::Group)
    {
        auto *g = new kvGroupData();
        g->setID(id);
        g->setParentID(parent);
        g->setTreeItemName(QLatin1String(name));
        g->setStatus(status);
        g->setGroupType(groupType);
        g->setTreeItemType(itemType);
        m_model->addGroup(g, false);
        // Only the two roots need this step, and only after the model has taken them in.
        if (itemType == kvTree::DeviceRoot || itemType == kvTree::CustomRoot)
            m_model->InitRootChild(g);
        return g;
    }
    // The number doubles as sort key, so the channels of a group stand in the order of their
    // numbers: Door (0) before Hall (1).
    kvChannelData *channel(quint64 id, quint64 groupId, quint64 device, quint64 no, const char *name, bool online)
    {
        auto *c = new kvChannelData();
        c->setID(id);
        c->setGroupID(groupId);
        c->setDeviceID(device);
        c->setNO(no);
        c->setTreeItemName(QLatin1String(name));
        c->setOnline(online);
        c->setSortKey(no);
        m_model->addChannel(c, false);
        return c;
    }

    // Devices come first, then each group after its parent, then the channels, so that whatever a
    // node refers to is there when it is added.
    void buildTree()
    {
        m_env.addDevice(501, 10, QStringLiteral("Lobby NVR"), kDevTypeRecorder, true);
        m_env.addDevice(502, 11, QStringLiteral("Yard Camera"), 4, false);
        m_env.addDevice(503, 12, QStringLiteral("PoE Switch"), kvTreeEnv::kDevTypeSwitch, true);
        m_env.addDevice(504, 13, QStringLiteral("Speaker"), kvTreeEnv::kDevTypeSpeaker, true);

        m_devRoot = group(1, 0, "Devices", 0, 1, kvTree::DeviceRoot);
        m_lobby = group(10, 1, "Lobby NVR", 0);
        // Status 1 marks the group as offline. It is set by hand and has to agree with the online
        // flag given to device 502 above.
        m_yard = group(11, 1, "Yard Camera", 1);
        m_switch = group(12, 1, "PoE Switch", 0);
        m_speaker = group(13, 1, "Speaker", 0);
        m_empty = group(14, 1, "Empty group", 0);
        m_customRoot = group(2, 0, "Custom groups", 0, 10, kvTree::CustomRoot);
        m_floor1 = group(20, 2, "Floor 1", 0, 2);
        m_floor2 = group(21, 2, "Floor 2", 0, 2);
        m_annex = group(22, 21, "Annex", 0, 2);

        m_door = channel(100, 10, 501, 0, "Door", true);
        m_hall = channel(101, 10, 501, 1, "Hall", false);
        m_yardCh = channel(110, 11, 502, 0, "Yard", false);
        m_port = channel(120, 12, 503, 0, "Port1", true);
        // A second placement of the channel behind m_door: same device and number, but its own ID
        // and group.
        m_doorLobby = channel(200, 20, 501, 0, "Door_Lobby", true);
    }

    ViewsEnv m_env;
    std::unique_ptr<kvTreeModel> m_model;
    // Shortcuts to nodes handed over to the model. The fixture does not delete them itself.
    kvGroupData *m_devRoot = nullptr;
    kvGroupData *m_lobby = nullptr;
    kvGroupData *m_yard = nullptr;
    kvGroupData *m_switch = nullptr;
    kvGroupData *m_speaker = nullptr;
    kvGroupData *m_empty = nullptr;
    kvGroupData *m_customRoot = nullptr;
    kvGroupData *m_floor1 = nullptr;
    kvGroupData *m_floor2 = nullptr;
    kvGroupData *m_annex = nullptr;
    kvChannelData *m_door = nullptr;
    kvChannelData *m_hall = nullptr;
    kvChannelData *m_yardCh = nullptr;
    kvChannelData *m_port = nullptr;
    kvChannelData *m_doorLobby = nullptr;
};

// A tree view of type View over the pages' filter proxy of the fixture's
// model: build it, set it up as the test needs, then show it.
template <class View>
class ProxyViewFixture : public ViewsFixture {
protected:
    // The edition flag must be set before update(), since without it the custom group kind shows
    // nothing. The view gets the proxy twice, as its Qt model and through its own setter. Mouse
    // tracking makes it receive move events with no button pressed.
    void buildView(bool proxyFlag)
    {
        m_env.m_editions.customGroupEdition = true;
        m_proxy = std::make_unique<kvTreeModelProxy>(proxyFlag);
        m_proxy->setSourceModel(m_model.get());
        m_proxy->setRexType(kvTreeModelProxy::rexCommonChannels);
        m_proxy->update();
        m_view = std::make_unique<View>();
        m_view->setModel(m_proxy.get());
        m_view->setProxyModel(m_proxy.get());
        m_view->setMouseTracking(true);
    }
    // The events are processed so that the layout is done and the row positions can be used for
    // mouse events.
    void showView()
    {
        m_view->resize(320, 360);
        m_view->expandAll();
        m_view->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // From top to bottom: the view uses the proxy, and the proxy uses the model that the base
        // class destroys.
        m_view.reset();
        m_proxy.reset();
        ViewsFixture::TearDown();
    }
    // Shows the custom groups only (kind 13).
    void showCustomGroups()
    {
        // The new kind has no full effect until update(). The rows that appear then are expanded
        // anew.
        m_proxy->setRexType(kvTreeModelProxy::rexCustomGroups);
        m_proxy->update();
        m_view->expandAll();
        QApplication::processEvents();
    }
    // Invalid when the proxy hides the node. centre() therefore needs a node that is shown and
    // whose parents are expanded.
    QModelIndex at(kvItemData *node) const { return m_proxy->mapFromSource(m_model->getModelIndex(node)); }
    QPoint centre(kvItemData *node) const { return m_view->visualRect(at(node)).center(); }

    std::unique_ptr<kvTreeModelProxy> m_proxy;
    std::unique_ptr<View> m_view;
};

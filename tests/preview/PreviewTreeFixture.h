#pragma once
// A live view page over the shared device tree model: the tree of
// tests/model's fixture (two recorders of the line, a custom root with its
// groups), its devices logged in on the recording fake of the device SDK,
// the model installed in the service registry as the client does.
#include "PreviewFixture.h"
#include "tree_fixture.h"

#include "KvDeviceHooks.h"
#include "KvPreview.h"
#include "PreviewMap.h"
#include "KvVideoScreen.h"
#include "PreviewTree.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "kvCustomTreeWidget.h"
#include "kvGroupData.h"

#include <QTreeView>

class KvPreviewTestAccess {
public:
    static void setCruise(KvPreview &p, bool on) { p.m_bCruise = on; }
};

namespace pvtest {

// The tree env of tests/model, whose devices are logged in on the fake SDK.
class TreeEnv : public treetest::FakeEnv {
public:
    DeviceIteminfo *addLineDevice(quint64 id, quint64 groupId, const QString &name, int channels)
    {
        DeviceIteminfo *dev = addDevice(id, groupId, name, 4, channels);
        dev->m_factoryType = 6;
        dev->m_connectStatus = 1;
        dev->m_logined = true;
        dev->m_conn = devBase::createDev(0);
        dev->m_paramWrap = new KvDevParamWrap(dev);
        QJsonObject reply;
        dev->m_paramWrap->init(4, reply, 0, false);
        online << id;
        return dev;
    }
    // The live windows as the hooks the client installs count and restart
    // them (none installed: no window), the restarts recorded as well.
    int previewWindowCount(kvChannelData *c) override { return kvTreeEnv::previewWindowCount(c); }
    void restartPreviews(kvChannelData *c) override
    {
        treetest::FakeEnv::restartPreviews(c);
        kvTreeEnv::restartPreviews(c);
    }
};

// Tree (ids as in tests/model, plus two custom groups):
//   1 "Devices": 10 "NVR-A" (device 1, channels 101..104), 11 "NVR-B" (device 2, 201..202)
//   2 "Custom" (type 10): 20 "Lobby" (301, 302), 21 "Hall" -> 22 "Lobby" (empty)
class TreePage : public Preview {
protected:
    void SetUp() override
    {
        Preview::SetUp();
        qRegisterMetaType<DeviceIteminfo *>();
        qRegisterMetaType<kvGroupData *>();
        kvTreeEnv::install(&tree);
        tree.addLineDevice(1, 10, QStringLiteral("NVR-A"), 4);
        tree.addLineDevice(2, 11, QStringLiteral("NVR-B"), 2);
        using treetest::groupRow;
        using treetest::channelRow;
        tree.storedGroups = {groupRow(1, QStringLiteral("Devices"), 0), groupRow(2, QStringLiteral("Custom"), 0, 10),
                             groupRow(10, QStringLiteral("NVR-A"), 1),  groupRow(11, QStringLiteral("NVR-B"), 1),
                             groupRow(20, QStringLiteral("Lobby"), 2, 2), groupRow(21, QStringLiteral("Hall"), 2, 2),
                             groupRow(22, QStringLiteral("Lobby"), 21, 2)};
        for (quint64 i = 0; i < 4; ++i)
            tree.storedChannels.append(channelRow(101 + i, QStringLiteral("A%1").arg(i + 1), 10, 1, i));
        tree.storedChannels.append(channelRow(201, QStringLiteral("B1"), 11, 2, 0));
        tree.storedChannels.append(channelRow(202, QStringLiteral("B2"), 11, 2, 1));
        tree.storedChannels.append(channelRow(301, QStringLiteral("Lobby A1"), 20, 1, 0));
        tree.storedChannels.append(channelRow(302, QStringLiteral("Lobby B2"), 20, 2, 1));
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        services = std::make_unique<Model_ServiceLocator>();
        services->createServices();
        model = Model_ServiceLocator::getGroupModel();
        ASSERT_NE(model, nullptr);
        model->InitData(nullptr);
        model->copyGroupData(true);
        model->copyChannelData();
        model->initModel();
        // The devices report their channels online.
        for (kvChannelData *c : model->getmChannel())
            c->setPreviewStatus(1, false);
        kvCustomTreeWidget::setDefaultSourceModel(model);
        KvPreviewEnv::setChannelLookup([this](quint64 id) {
            kvChannelData *c = ch(id);
            return c ? c : channelsById.value(id, nullptr);
        });
    }
    void TearDown() override
    {
        page.reset();
        settleWorker();
        kvCustomTreeWidget::setDefaultSourceModel(nullptr);
        services.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
        settleWorker();
        tree.devs.clear();
        Preview::TearDown();
    }
    KvPreview &makePage()
    {
        page = std::make_unique<KvPreview>();
        page->resize(1280, 720);
        return *page;
    }
    PreviewTree *treeView() const
    {
        return page ? qobject_cast<PreviewTree *>(page->deviceTree()->getPreviewTree()) : nullptr;
    }
    kvChannelData *ch(quint64 id) { return model->getmChannel().value(id, nullptr); }
    kvGroupData *grp(quint64 id) { return model->getGroupByGrpID(id); }
    QModelIndex idx(kvItemData *n) { return model->getModelIndex(n); }
    DeviceIteminfo *dev(quint64 id) { return tree.deviceById(id); }
    int playing() const
    {
        int n = 0;
        for (PreviewVideoFrame *f : page->grid()->windows())
            n += f->video()->isPlaying() ? 1 : 0;
        return n;
    }
    QList<quint64> shownChannels() const
    {
        QList<quint64> l;
        for (PreviewVideoFrame *f : page->grid()->windows())
            if (f->channel())
                l << f->channel()->getID();
        return l;
    }

    TreeEnv tree;
    std::unique_ptr<Model_ServiceLocator> services;
    kvTreeModel *model = nullptr;
    std::unique_ptr<KvPreview> page;
};

// The device's logins as the client makes them, on the fake device library:
// hooks as the client's carry its logins and logouts to the tree (channel
// states, the group's icon, the restart of the windows of its channels; the
// tree's view of the device follows its login), and the device's answers go
// through each session's own status callback.
class DeviceSessions : public KvDeviceHooks, public FakeLogins {
public:
    DeviceSessions(TreeEnv &tree, kvTreeModel *model) : m_tree(tree), m_model(model)
    {
        DeviceIteminfo::setHooks(this);
        kvpvInstallTreeHooks();
    }
    ~DeviceSessions() override
    {
        kvTreeEnv::setPreviewHooks(nullptr, nullptr);
        DeviceIteminfo::setHooks(nullptr);
    }
    void updateChStates(DeviceIteminfo *d, int channel, bool online, int state) override
    {
        follow(d);
        m_model->updateChStates(d, channel, online, state);
    }
    void updateChStatesForRealDev(DeviceIteminfo *d, int channel, bool online) override
    {
        m_model->updateChStatesForRealDev(d, channel, online);
    }
    void updateGrpIconStatusForDev(DeviceIteminfo *d) override
    {
        follow(d);
        m_model->updateGrpIconStatusForDev(d);
    }
    void openPreviewForChLogin(DeviceIteminfo *d) override { m_model->openPreviewForChLogin(d); }

    // The device logs in on a new session (its channels online) and it
    // succeeds.
    void loggedIn(DeviceIteminfo *d)
    {
        for (int no = 0; no < int(d->m_channelNum); ++no)
            m_tree.chStates[(d->deviceId() << 8) | quint64(no)] = 2;
        report("success");
    }

    // Between two cases: the device logged in again, on a new session if
    // the case left it logged out.
    void logBackIn(DeviceIteminfo *d)
    {
        if (d->isLoggedIn())
            return;
        if (!d->m_conn)
            d->login(false, true, QString());
        loggedIn(d);
    }

private:
    // As the client's tree reads a device: logged in while its last login
    // result is a success.
    void follow(DeviceIteminfo *d)
    {
        if (d->m_loginResult == 0)
            m_tree.online << d->deviceId();
        else
            m_tree.online.remove(d->deviceId());
    }
    TreeEnv &m_tree;
    kvTreeModel *m_model;
};

} // namespace pvtest

#pragma once
// Aids of the face search page tests: a device tree of two face devices
// (four channels each) installed as the registry's tree, each device with
// its own AI request object; a page on a recording transport; hits made here.
#include "FacePickerAids.h"
#include "KvComparePicWidget.h"
#include "KvFaceDevBtn.h"
#include "KvFaceID.h"
#include "SearchTestAids.h"

#include "kvWaitingDialog.h"

#include <QCheckBox>
#include <QTimer>
#include <QLineEdit>
#include <QStackedWidget>

namespace faceidtest {

constexpr quint64 kGateId = 7;
constexpr quint64 kYardId = 8;

// Two face devices: "Gate NVR" (node 10, channels 101..104) and "Yard NVR"
// (node 20, channels 201..204), both online.
class TwoDeviceTree {
public:
    TwoDeviceTree()
    {
        qRegisterMetaType<DeviceIteminfo *>();
        kvTreeEnv::install(&env);
        gate = env.addDevice(kGateId, 10, QStringLiteral("Gate NVR"), 5, pickertest::kChannels);
        yard = env.addDevice(kYardId, 20, QStringLiteral("Yard NVR"), 5, pickertest::kChannels);
        env.online << kGateId << kYardId;
        env.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0),
                            treetest::groupRow(2, QStringLiteral("Custom"), 0, 10),
                            treetest::groupRow(10, QStringLiteral("Gate NVR"), 1),
                            treetest::groupRow(20, QStringLiteral("Yard NVR"), 1)};
        for (quint64 i = 0; i < quint64(pickertest::kChannels); ++i) {
            env.storedChannels.append(
                treetest::channelRow(101 + i, QStringLiteral("Gate %1").arg(i + 1), 10, kGateId, i));
            env.storedChannels.append(
                treetest::channelRow(201 + i, QStringLiteral("Yard %1").arg(i + 1), 20, kYardId, i));
        }
        for (DeviceIteminfo *d : {gate, yard}) {
            d->m_name = d->stored().m_name;
            wraps.push_back(std::make_unique<KvDevParamWrap>());
            wraps.back()->m_bApiDev = true;
            wraps.back()->m_LoginRsp.insert(QStringLiteral("support_face_config"), true);
            env.wraps.insert(d, wraps.back().get());
            d->m_faceOperate = new FaceOperateObj(d);
        }
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        services = std::make_unique<Model_ServiceLocator>();
        services->createServices();
        kvTreeEnv::install(&env); // the registry's start-up installs its own
        model = Model_ServiceLocator::getGroupModel();
        model->InitData(nullptr);
        model->copyGroupData(true);
        model->copyChannelData();
        model->initModel();
    }
    ~TwoDeviceTree()
    {
        services.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
        env.devs.clear();
        kvTreeEnv::install(nullptr);
    }
    // Checks or unchecks a channel for the face (or human/vehicle) search.
    bool check(quint64 channelId, bool on, bool face = true)
    {
        kvChannelData *node = model->getmChannel().value(channelId, nullptr);
        if (!node) {
            ADD_FAILURE() << "no channel " << channelId << " of " << model->getmChannel().size();
            return false;
        }
        const bool ok = model->setData(model->getModelIndex(node), on ? 2 : 0,
                              face ? kvTree::FaceDevRole : kvTree::HumanVehicleDevRole);
        if (!ok)
            ADD_FAILURE() << "refused: " << env.messages.join(QLatin1Char('|')).toStdString();
        return ok;
    }
    // Puts a device of the test (a logged-in session) in the place of one of
    // the tree's two, with that one's identity.
    void adopt(quint64 id, std::unique_ptr<DeviceIteminfo> dev)
    {
        DeviceIteminfo *old = env.devs[id].get();
        dev->m_id = old->m_id;
        dev->m_groupId = old->m_groupId;
        dev->m_name = old->m_name;
        dev->m_devType = old->m_devType;
        dev->m_channelNum = old->m_channelNum;
        env.wraps.insert(dev.get(), env.wraps.value(old));
        env.wraps.remove(old);
        (id == kGateId ? gate : yard) = dev.get();
        env.devs[id] = std::move(dev);
    }
    FaceOperateObj *ops(DeviceIteminfo *d) const { return qobject_cast<FaceOperateObj *>(d->m_faceOperate); }

    pickertest::FaceTreeEnv env;
    std::vector<std::unique_ptr<KvDevParamWrap>> wraps;
    std::unique_ptr<Model_ServiceLocator> services;
    kvTreeModel *model = nullptr;
    DeviceIteminfo *gate = nullptr;
    DeviceIteminfo *yard = nullptr;
};

// Closes the client's waiting window as soon as it shows, so that a page's
// wait returns at once; counts the waits.
class WaitCloser : public QObject {
public:
    WaitCloser() { Model_ServiceLocator::getWaitingDialog()->window()->installEventFilter(this); }
    ~WaitCloser() override { Model_ServiceLocator::getWaitingDialog()->window()->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            ++shown;
            QTimer::singleShot(0, [] { Model_ServiceLocator::getWaitingDialog()->stopWaitForDialg(); });
        }
        return false;
    }
};

// A hit of the listing: "UUId" h<i>, snapped at `first` plus i minutes.
inline QJsonObject hit(int i, const QDateTime &first, int chn = 0)
{
    const QDateTime at = first.addSecs(60 * i);
    return {{"UUId", QStringLiteral("h%1").arg(i)},
            {"Chn", chn},
            {"StartTime", double(at.toSecsSinceEpoch())},
            {"EndTime", double(at.addSecs(15).toSecsSinceEpoch())},
            {"Similarity", 87.5},
            {"FaceImage", pickertest::picture(i)},
            {"Background", pickertest::picture(50 + i)}};
}

inline QStringList tabNames(KvFaceID *page)
{
    QStringList out;
    for (KvFaceDevBtn *b : page->devTabs())
        out << b->name();
    return out;
}

inline KvFaceDevBtn *selectedTab(KvFaceID *page)
{
    for (KvFaceDevBtn *b : page->devTabs())
        if (b->isSelectedEx())
            return b;
    return nullptr;
}

// A reply of a device as its request object hands it to the pages.
inline void reply(FaceOperateObj *ops, const QString &msgId, const QJsonObject &members = {})
{
    QJsonObject data = members;
    data.insert(QStringLiteral("MsgId"), msgId);
    emit ops->FaceID_Req(QJsonObject{{"data", data}});
}

} // namespace faceidtest

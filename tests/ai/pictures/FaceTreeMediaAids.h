#pragma once
// The face device of pickertest's tree as a recorder on the media port: the
// session handle logged in through the real wrapper and network SDK to the
// simulated device becomes the tree device's session, with its own AI
// request object and the parameter channel on which the device answers the
// AI texts from the catalogue file the test writes.
#include "FacePickerAids.h"
#include "MediaRecorderAids.h"
#include "SessionE2eFixture.h"

#include <QTemporaryDir>

#include <memory>

namespace pickertest {

class FaceTreeMediaTest : public kve2e::SessionE2e {
protected:
    void SetUp() override
    {
        SessionE2e::SetUp();
        loadLanguage();
        qRegisterMetaType<QJsonObject>();
        ASSERT_TRUE(dir.isValid());
        catalogue = dir.filePath(QStringLiteral("ai.json"));
        writeJson(catalogue, {});
        alarm.set_ai_catalogue(catalogue.toStdString());
        alarm.set_echo_heartbeats(true);
        services = std::make_unique<FaceServices>();
        DeviceIteminfo::setHooks(&hooks);
        owner = std::make_unique<QObject>();
        shared = Model_ServiceLocator::getFaceOperateObj(owner.get());
        tree = makeTree();
        prepareDevice();

        ASSERT_TRUE(login()) << device.status().joined();
        recorder = tree->device;
        ASSERT_TRUE(aitest::attachMediaRecorder(recorder, dev, alarm));
    }
    void TearDown() override
    {
        // The device object ends its sessions and its handle.
        tree.reset();
        DeviceIteminfo::setHooks(nullptr);
        owner.reset();
        services.reset();
        SessionE2e::TearDown();
    }
    // What the simulated device gets before the login (its recordings, say).
    virtual void prepareDevice() {}
    // The tree the recorder lives in.
    virtual std::unique_ptr<FaceTree> makeTree() { return std::make_unique<FaceTree>(kve2e::kDevId); }

    QList<QJsonObject> requestsOf(const char *msgType) const { return aitest::mediaRequests(alarm, msgType); }

    devsim::AlarmDevice alarm{device.sim()};
    aitest::SharedFaceHooks hooks;
    QTemporaryDir dir;
    QString catalogue;
    std::unique_ptr<FaceServices> services;
    std::unique_ptr<QObject> owner;
    FaceOperateObj *shared = nullptr;
    std::unique_ptr<FaceTree> tree;
    DeviceIteminfo *recorder = nullptr;
};

} // namespace pickertest

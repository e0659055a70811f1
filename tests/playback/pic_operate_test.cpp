// Picture playback requests over a device's JSON parameter channel: pages of
// 30 pictures, the reply that replaces the page pictures and reports the
// count, refusals that empty the page without a report, and the device
// object's routing of "PicPlayBack" replies to the registry's instance.
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "KvCustomEvent.h"
#include "KvDeviceHooks.h"
#include "KvPicOperateObj.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns the inner "data" object of a request, where the message id and the index range sit. Text
// that does not parse gives an empty object, so the lookups on it yield defaults such as 0 and the
// comparison fails without a crash.
QJsonObject picRequestData(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object().value("data").toObject();
}

TEST(PicOperate, pages_ask_for_thirty_pictures_from_page_times_thirty)
{
    KvPicOperateObj pictures;
    // The device pointer is null: the text can be built without a device, while sending is refused
    // at the end of the test.
    pictures.SetPicPlayBackParam("2024-03-05 00:00:00", "2024-03-05 23:59:59", QJsonArray{0, 2}, 5, nullptr);
    // The end index of a page equals the start of the next one: page 1 gives 1 * 30 = 30 and 30 +
    // 30 = 60.
    struct Row {
        int page;
        int first;
        int last;
    } rows[] = {{0, 0, 30}, {1, 30, 60}, {2, 60, 90}};
    for (const Row &r : rows) {
        const QByteArray text = pictures.requestText(r.page);
        EXPECT_EQ(text.indexOf('\n'), -1) << "compact";
        EXPECT_EQ(text.indexOf("\": "), -1) << "compact";
        const QJsonObject root = QJsonDocument::fromJson(text).object();
        EXPECT_EQ(root.value("msgType").toString(), "PIC_getPicture");
        // The message id belongs inside "data", next to the index range, and must not appear
        // beside msgType.
        EXPECT_FALSE(root.contains("MsgId"));
        const QJsonObject data = picRequestData(text);
        EXPECT_EQ(data.value("MsgId").toString(), "PicPlayBack");
        EXPECT_EQ(data.value("PicStartIndex").toInt(), r.first);
        EXPECT_EQ(data.value("PicEndIndex").toInt(), r.last);
        EXPECT_EQ(data.value("Channel").toArray(), (QJsonArray{0, 2}));
        EXPECT_EQ(data.value("TypeBits").toDouble(), 5.0);
        EXPECT_EQ(data.value("StartTime").toString(), "2024-03-05 00:00:00");
    }
    EXPECT_FALSE(pictures.getPlayBackPicForPage(0)); // no device
}

TEST(PicOperate, replies_replace_the_page_or_empty_it_without_a_report)
{
    // The rows share one object and depend on their order: the count of 61 set by accepted_two has
    // to outlast the two refused replies, until no_count is accepted and sets it to 0.
    struct Row {
        const char *name;
        const char *reply;
        int reported;      // -1: no signal
        int pictures;
        int countAfter;
    } rows[] = {
        {"accepted_empty_page", R"({"msgType":"PIC_getPicture","data":{"Result":0,"Count":45,"Picture":[]}})", 45, 0, 45},
        {"accepted_two", R"({"msgType":"PIC_getPicture","data":{"Result":0,"Count":61,"Picture":[{"Channel":1},7]}})",
         61, 2, 61},
        {"result_as_text", R"({"msgType":"PIC_getPicture","data":{"Result":"0","Count":9,"Picture":[{}]}})", -1, 0, 61},
        {"other_type", R"({"msgType":"FD_other","data":{"Result":0,"Count":9,"Picture":[{}]}})", -1, 0, 61},
        {"no_count", R"({"msgType":"PIC_getPicture","data":{"Result":0,"Picture":[]}})", 0, 0, 0},
    };
    KvPicOperateObj pictures;
    QList<int> reports;
    QObject::connect(&pictures, &KvPicOperateObj::updatePlayBackPicForPageReq, [&](int c) { reports << c; });
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        reports.clear();
        // Plants a leftover entry, so that a reply which should empty or replace the page cannot
        // pass just because the page was empty already.
        pictures.m_pagePictures << QJsonObject{{"stale", true}};
        pictures.ParseJsonData(r.reply, 0, nullptr);
        if (r.reported < 0)
            EXPECT_TRUE(reports.isEmpty());
        else
            EXPECT_EQ(reports, QList<int>{r.reported});
        // The list of accepted_two holds an object and the bare number 7 and still gives 2
        // entries, so an element that is no object keeps its place in the page.
        EXPECT_EQ(pictures.m_pagePictures.size(), r.pictures);
        EXPECT_EQ(pictures.count(), r.countAfter);
    }
    // Not JSON: the page stays as it was.
    pictures.m_pagePictures = {QJsonObject{{"Channel", 3}}};
    pictures.ParseJsonData("{\"msgType\":", 0, nullptr);
    EXPECT_EQ(pictures.m_pagePictures.size(), 1);
}

class PicHooks : public KvDeviceHooks {
public:
    // Looks the instance up at the time of the call, so the device follows an install or a delete
    // that happens after the hooks were set.
    QObject *picOperate() override { return Model_ServiceLocator::getPicOperateObj(); }
};

TEST(PicOperate, requests_go_over_the_open_channel_and_replies_come_back_through_the_device)
{
    FakeSdk::instance().reset();
    QObject registry;
    KvPicOperateObj *service = KvPicOperateObj::installService(&registry);
    ASSERT_EQ(Model_ServiceLocator::getPicOperateObj(), service);
    // A second install hands back the existing object, which keeps pointers taken earlier valid.
    EXPECT_EQ(KvPicOperateObj::installService(&registry), service);
    PicHooks hooks;
    // The hooks object lives on this test's stack, so the pointer is set back to null before the
    // test ends.
    DeviceIteminfo::setHooks(&hooks);
    auto dev = std::make_unique<DeviceIteminfo>(nullptr);
    dev->m_id = 1;
    dev->m_conn = devBase::createDev(0);
    service->SetPicPlayBackParam("2024-03-05 00:00:00", "2024-03-05 23:59:59", QJsonArray{1}, 3, dev.get());
    EXPECT_FALSE(service->getPlayBackPicForPage(2)); // the channel is not open
    dev->m_faceParamHandle = dev->m_conn->startHumanFaceParam(dev.get(), dev.get());
    ASSERT_NE(dev->m_faceParamHandle, nullptr);
    ASSERT_TRUE(service->getPlayBackPicForPage(2));
    const auto sent = FakeSdk::instance().callsOf("kv_send_human_face_param");
    // One call is expected although two pages were requested: the attempt before the channel was
    // opened must not reach the SDK.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(picRequestData(QByteArray(sent[0].texts.at(0).c_str())).value("PicStartIndex").toInt(), 60);

    QList<int> reports;
    QObject::connect(service, &KvPicOperateObj::updatePlayBackPicForPageReq, [&](int c) { reports << c; });
    QDevDataEvent reply(kvevent::FaceOperationData,
                        R"({"msgType":"PIC_getPicture","data":{"MsgId":"PicPlayBack","Result":0,"Count":3,"Picture":[{"Channel":1}]}})",
                        nullptr);
    // sendEvent delivers before it returns, so the report can be checked on the next line and the
    // event may live on the stack.
    QCoreApplication::sendEvent(dev.get(), &reply);
    EXPECT_EQ(reports, QList<int>{3});
    ASSERT_EQ(service->m_pagePictures.size(), 1);

    // Gone device: nothing is sent.
    dev->m_conn->stopHumanFaceParam(dev->m_faceParamHandle);
    dev->m_faceParamHandle = nullptr;
    dev.reset();
    // The service was given a plain pointer to a device that is now destroyed; refusing here
    // requires that it noticed the destruction.
    EXPECT_FALSE(service->getPlayBackPicForPage(0));
    DeviceIteminfo::setHooks(nullptr);
    // Deleting the service must also take it out of the registry, otherwise the locator would hand
    // out a dangling pointer.
    delete service;
    EXPECT_EQ(Model_ServiceLocator::getPicOperateObj(), nullptr);
}

} // namespace

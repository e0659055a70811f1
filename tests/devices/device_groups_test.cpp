// Group and channel dialogs: the name rules of Widget_Group_Add, the custom
// channel groups tab's completion of an export, and the channel plan list.
#include "CustomGroupWidget.h"
#include "DeviceAddAids.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomChannelPlanList.h"
#include "QDataBaseEvent.h"
#include "Widget_Group_Add.h"
#include "kvDevTreeView.h"

#include <QCheckBox>
#include <QEnterEvent>

TEST_F(DeviceAddTest, group_name_rules)
{
    struct Case {
        const char *typed;
        QStringList inUse;
        int tip; // 0: accepted
    };
    const QList<Case> cases{{"", {}, 600},
                            {"Lobby", {"Lobby"}, 601},
                            {"lobby", {"Lobby"}, 0},  // letter case differs
                            {"Lobby ", {"Lobby"}, 0}, // trailing blank differs
                            {"Any name at all, even a long one with ' and \"", {}, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QToolTip::hideText();
        Widget_Group_Add dialog(c.inUse);
        dialog.show();
        dialog.setGroupName(QString::fromUtf8(c.typed), LoadStringFromID(2112), false);
        EXPECT_EQ(dialog.m_btnAdd->text(), LoadStringFromID(2112));
        QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
        dialog.m_btnAdd->click();
        if (c.tip) {
            EXPECT_TRUE(done.isEmpty());
            EXPECT_EQ(QToolTip::text(), LoadStringFromID(c.tip));
        } else {
            ASSERT_EQ(done.size(), 1);
            EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
            EXPECT_EQ(dialog.getGroupName(), QString::fromUtf8(c.typed)); // as typed, not trimmed
        }
    }
    Widget_Group_Add dialog({});
    dialog.setGroupName(LoadStringFromID(503), LoadStringFromID(720), true);
    save(dialog, "group_add_dialog");
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    dialog.m_btnCancel->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultCancelled);
}

TEST_F(PipelineTest, custom_group_tab_adds_exported_channels_with_their_alarm_configuration)
{
    widget_device_table tab(nullptr, model.get());
    auto *device = new DeviceIteminfo(true, nullptr);
    device->m_name = QStringLiteral("Hall");
    device->m_address = QStringLiteral("127.0.0.60");
    device->m_channelNum = 2;
    tab.addDeviceItem(device);
    tab.insertPending();
    ASSERT_TRUE(waitDone(tab));
    {
        QMutexLocker lock(&hooks.mutex);
        hooks.calls = 0;
        hooks.channelIds.clear();
    }
    CustomGroupWidget page;
    page.resize(900, 500);
    save(page, "custom_group_tab");
    EXPECT_EQ(page.chk_group->text(), LoadStringFromID(1797));
    EXPECT_FALSE(page.m_FilterDev->isVisible());
    // Nothing exported yet: the completion adds nothing, writes an empty
    // alarm job and says so.
    hideMessage();
    QDataBaseEvent done(int(CustomEventType::ChannelsLoaded), DBOperationCode::AddSeveral, true, nullptr);
    QCoreApplication::sendEvent(&page, &done);
    ASSERT_NE(Msg()->popup(), nullptr);
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(1798));
    ASSERT_TRUE(kvtest::waitUntil([&] { QMutexLocker lock(&hooks.mutex); return hooks.calls == 1; }, 5000));
    hideMessage();
    // Another operation (channels deleted) only ends the wait.
    QDataBaseEvent deleted(int(CustomEventType::ChannelsLoaded), DBOperationCode::Delete, true, nullptr);
    QCoreApplication::sendEvent(&page, &deleted);
    EXPECT_EQ(lastMessage(), QString());
}

TEST_F(DeviceAddTest, channel_plan_list_rows)
{
    std::vector<std::unique_ptr<kvChannelData>> channels;
    QList<kvChannelData *> list;
    for (int i = 0; i < 3; ++i) {
        channels.push_back(std::make_unique<kvChannelData>());
        channels.back()->setID(quint64(10 + i));
        channels.back()->setTreeItemName(QStringLiteral("Ch %1").arg(i + 1));
        list << channels.back().get();
    }
    KvCustomChannelPlanList plans;
    plans.resize(260, 160);
    plans.addItemList(list.mid(0, 2), true);
    plans.addItemList(list.mid(2), false); // appended after the others
    ASSERT_EQ(plans.count(), 3);
    auto rowAt = [&](int i) { return qobject_cast<KvCustomChannelListItem *>(plans.itemWidget(plans.item(i))); };
    EXPECT_EQ(rowAt(2)->m_pLabName->text(), QStringLiteral("Ch 3"));
    EXPECT_EQ(plans.item(0)->sizeHint().height(), KvCustomChannelPlanList::kRowHeight);
    KvCustomChannelListItem *all = plans.addCruisePlanItemSub(QStringLiteral("ignored"), false);
    EXPECT_EQ(all->m_pLabName->text(), QStringLiteral("All"));
    save(plans, "channel_plan_list");

    // Hover shows a row's buttons; leaving hides them.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(rowAt(0), &enter);
    EXPECT_TRUE(rowAt(0)->m_pbtnModify->isVisibleTo(rowAt(0)));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(rowAt(0), &leave);
    EXPECT_FALSE(rowAt(0)->m_pbtnModify->isVisibleTo(rowAt(0)));

    QList<quint64> ids;
    plans.DelSelChannelList(ids); // nothing ticked
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_EQ(plans.count(), 4);
    QSignalSpy states(&plans, &KvCustomChannelPlanList::StateChangeReq);
    rowAt(1)->setCheckBoxState(true);
    EXPECT_EQ(states.size(), 1);
    plans.DelSelChannelList(ids);
    EXPECT_EQ(ids, QList<quint64>{11});
    EXPECT_EQ(plans.count(), 3);
    plans.setSelStatus(true);
    plans.DelSelChannelList(ids);
    std::sort(ids.begin() + 1, ids.end());
    EXPECT_EQ(ids, (QList<quint64>{11, 10, 12}));
    EXPECT_EQ(plans.count(), 1); // the "All" row is no channel row
}

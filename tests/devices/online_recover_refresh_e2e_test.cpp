// Password recovery of a found device whose record goes while the recovery
// dialog is open, against the account device of tests/devsim/account_peer.py.
#include "DevicesE2eAids.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvOnlineFoundList.h"
#include "Widget_Device_Online.h"
#include "recoverPswUsePage.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRefreshDialogWaitMs = 30000;
constexpr int kNothingSentMs = 2000;

// A refresh while the dialog is open (as the operation time-out makes one)
// deletes the found record: the accepted dialog then sends no answer, where
// the request would have been built from the deleted record (or from a new
// record at its address, the answer of another search).
TEST(OnlineRecoveryRefresh, dialog_accepted_after_a_refresh_sends_nothing)
{
    prepareDevicePages();
    SharedHttpManager http;
    AccountPeer peer({QStringLiteral("--recover"), QStringLiteral("support_recover_password,use_recover_password")});
    ASSERT_NE(peer.port(), 0);
    Widget_Device_Online tab;
    const QByteArray json = "{\"ip\":\"127.0.0.1\",\"mac addr\":\"00:11:22:33:49:01\",\"device name\":\"found\","
                            "\"web port\":"
                            + QByteArray::number(peer.port()) + "}";
    ASSERT_EQ(tab.foundList()->addSdkResult(json, 0), KvOnlineFoundList::SdkResult::Accepted);
    bool shown = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        if (!dialog->findChild<recoverPswUsePage *>())
            return int(ResultCancelled);
        shown = true;
        tab.refresh(true);
        // The next search finds the device again: a new record, which may
        // sit where the deleted one was.
        tab.foundList()->addSdkResult(json, 0);
        return int(ResultAccepted);
    });
    tab.onRecoverPwdClicked(0);
    const bool opened = kvtest::waitUntil([&] { return shown; }, kRefreshDialogWaitMs);
    kvwidgets::setDialogRunner(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_EQ(tab.foundList()->size(), 1);
    EXPECT_FALSE(kvtest::waitUntil(
        [&] { return peer.saw(QStringLiteral("/API/RecoverPassword/Authorization/Set")); }, kNothingSentMs));
}

} // namespace

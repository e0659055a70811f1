#pragma once
// Aids of the switch settings window tests: a window over a switch device,
// the operator's answers to the password question, the notices shown and
// what the window asked the switch to log in again.
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvShownMessage.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "SwitchPeer.h"
#include "SwitchTestAids.h"
#include "kvLineEdit.h"
#include "kvRemoteSwitchSetting.h"
#include "kvVerifyPassWord.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace switchtest {

constexpr quint64 kModel5 = 0x4B760700012F0501ULL;
constexpr quint64 kModel9 = 0x4B760700012F0901ULL;
constexpr quint64 kModel18 = 0x4B76070001331802ULL;

// {"htt_status": status, "currentIndex": type} + members.
inline QJsonObject replyOfType(int type, int status, const QJsonObject &members = QJsonObject())
{
    QJsonObject r = members;
    r.insert(QStringLiteral("htt_status"), status);
    r.insert(QStringLiteral("currentIndex"), type);
    return r;
}
inline QJsonObject refusal(int type, const QString &code)
{
    return replyOfType(type, 400, QJsonObject{{QStringLiteral("error_code"), code}});
}

class SwitchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvInitThemeResources();
        loadLanguage();
        Model_MsgHelper::setInstance(&helper);
        kvhttp::setSharedManager(&manager);
        kvRemoteSwitchSetting::setDeviceSaver([this](DeviceIteminfo *d) { saved << d->m_address; });
        kvRemoteSwitchSetting::setLoginRunner([this](DeviceIteminfo *d) { logins << d->m_address + "|" + d->m_password; });
        kvwidgets::setDialogRunner([this](Dialog_Base *frame) { return answerPassword(frame); });
        sw.m_password = QStringLiteral("Admin1234");
        sw.m_name = QStringLiteral("Switch 1");
        sw.m_devType = 7;
    }
    void TearDown() override
    {
        window.reset();
        kvwidgets::setDialogRunner(nullptr);
        KvFileDialog::setDialogRunner(nullptr);
        kvRemoteSwitchSetting::setDeviceSaver(nullptr);
        kvRemoteSwitchSetting::setLoginRunner(nullptr);
        peer.stop();
        delete sw.m_httpObj;
        sw.m_httpObj = nullptr;
        kvhttp::setSharedManager(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }
    // Types the given password into the password question and presses OK.
    int answerPassword(Dialog_Base *frame)
    {
        ++questions;
        auto *verify = qobject_cast<kvVerifyPassWord *>(frame->contentWidget());
        if (!verify)
            return int(ResultCancelled);
        verify->m_pLinePassword->setText(typedPassword);
        verify->onOKClicked();
        return verify->m_bAccepted ? int(ResultAccepted) : int(ResultCancelled);
    }
    void openWindow(quint64 model)
    {
        sw.m_devSubType = model;
        window = std::make_unique<kvRemoteSwitchSetting>(&sw, nullptr);
    }
    void openOnPeer(const QJsonObject &script, quint64 model)
    {
        ASSERT_TRUE(peer.start(script));
        bindSwitch(sw, peer.port, model);
        sw.m_password = script.value("password").toString();
        openWindow(model);
    }
    kvRemoteSwitchSettingForm *ui() const { return window->form(); }
    QString notice() { return kvtest::takeShownMessage(helper); }
    // The next notice the window shows: it may come a moment after the
    // switch's reply that leads to it.
    QString nextNotice()
    {
        QString shown;
        kvtest::waitUntil([&] { return !(shown = notice()).isEmpty(); }, 3000);
        return shown;
    }
    // Waits until the switch has seen `count` requests of path.
    bool waitForRequests(const QString &path, int count = 1)
    {
        return kvtest::waitUntil([&] { return peer.requests().count(path) >= count; }, kPeerWaitMs);
    }
    // The switch's script as it is now (it keeps what it was sent).
    QJsonObject kept() const
    {
        QFile f(peer.scriptPath());
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    QJsonArray done() const { return kept().value("done").toArray(); }
    bool waitForDone(int count)
    {
        return kvtest::waitUntil([&] { return done().size() >= count; }, kPeerWaitMs);
    }
    // Waits for the window to have handled a reply of type.
    bool waitForReply(QSignalSpy &spy, int type)
    {
        return kvtest::waitUntil(
            [&] {
                QApplication::processEvents();
                for (const QList<QVariant> &r : spy) {
                    if (r.at(0).toInt() == type)
                        return true;
                }
                return false;
            },
            kPeerWaitMs);
    }

    Model_MsgHelper helper;
    QNetworkAccessManager manager;
    SwitchPeer peer;
    DeviceIteminfo sw{nullptr};
    std::unique_ptr<kvRemoteSwitchSetting> window;
    QStringList saved;
    QStringList logins;
    QString typedPassword = QStringLiteral("Admin1234");
    int questions = 0;
};

} // namespace switchtest

// The remembered direct device logins over a temporary base.db.
#include "AccountTestAids.h"
#include "KvDevForCMSLoginTable.h"
#include "KvDevForCMSLogins.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DeviceLogins : public AccountTest {
protected:
    static KvDevForCMSLogin *entry(const QString &ip, int port, bool remember)
    {
        auto *e = new KvDevForCMSLogin;
        e->IP = ip;
        e->port = port;
        e->user = QStringLiteral("admin");
        e->password = QStringLiteral("dev-pw");
        e->rememberPwd = remember;
        return e;
    }
};

TEST_F(DeviceLogins, entries_are_matched_by_exact_address_and_port_and_survive_a_restart)
{
    {
        KvDevForCMSLogins logins;
        EXPECT_TRUE(logins.entries().isEmpty());
        ASSERT_TRUE(logins.addDev(entry(QStringLiteral("Cam.local"), 80, true)));
        ASSERT_TRUE(logins.addDev(entry(QStringLiteral("cam.local"), 80, false)));
        KvDevForCMSLogin *first = logins.entries().first();
        first->loginPortType = 1;
        first->webPort = 443;
        first->realPort = 443;
        first->lastLogin = true;
        ASSERT_TRUE(logins.modDev(first));
        EXPECT_TRUE(logins.entries().last()->password.isEmpty()) << "not remembered: not kept";
    }
    KvDevForCMSLogins logins; // the next start
    ASSERT_EQ(logins.entries().size(), 2);
    int real = 0, type = 0, web = 0, media = 0;
    EXPECT_FALSE(logins.isNewDev(QStringLiteral("Cam.local"), 81, real, type, web, media));
    EXPECT_EQ(logins.current(), nullptr);
    ASSERT_TRUE(logins.isNewDev(QStringLiteral("Cam.local"), 80, real, type, web, media));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(web, 443);
    EXPECT_EQ(real, 443);
    EXPECT_EQ(logins.current()->password, QStringLiteral("dev-pw"));
    EXPECT_TRUE(logins.current()->lastLogin);
    ASSERT_TRUE(logins.isNewDev(QStringLiteral("cam.local"), 80, real, type, web, media));
    EXPECT_TRUE(logins.current()->password.isEmpty());

    // A failed login makes the entry negotiate again, in memory and in the table.
    logins.ClearRealPort(QStringLiteral("Cam.local"), 80);
    logins.ClearRealPort(QStringLiteral("nobody"), 80);
    KvDevForCMSLogins again;
    ASSERT_TRUE(again.isNewDev(QStringLiteral("Cam.local"), 80, real, type, web, media));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(web, 0);
    EXPECT_EQ(real, -1);

    // Last-login marks are cleared in the table only; deletion frees the entries.
    EXPECT_TRUE(again.clearLastLogin());
    EXPECT_TRUE(again.current()->lastLogin);
    const qint64 id = again.current()->ID;
    again.delDev(id);
    again.delDev(99999);
    EXPECT_EQ(again.getCurDev(id), nullptr);
    EXPECT_EQ(again.current(), nullptr);
    EXPECT_EQ(again.entries().size(), 1);
    KvDevForCMSLogins last;
    ASSERT_EQ(last.entries().size(), 1);
    EXPECT_FALSE(last.entries().first()->lastLogin);
}

} // namespace

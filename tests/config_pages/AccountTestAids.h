#pragma once
// The account tests' base: a base.db in a temporary folder, the English
// texts, and password hashing cheap enough for tests.
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "KvAccountSecret.h"
#include "KvTestSupport.h"
#include "KvUser.h"
#include "kvAccountTableModel.h"

#include <gtest/gtest.h>

class AccountTest : public ::testing::Test {
protected:
    static constexpr int kTestIterations = 1000;

    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        if (LoadStringFromID(1).isEmpty())
            InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        KvAccountSecret::setIterations(kTestIterations);
    }
    void TearDown() override
    {
        kvAccountTableModel::setSeams({});
        KvAccountSecret::setRunner(nullptr);
        KvAccountSecret::setIterations(0);
    }
    // Installs the account model's seams with `current` as the registry's current user.
    void installSeams(kvAccountTableModel::Seams seams = {})
    {
        seams.setCurrent = [this](KvUser *u) { current = u; };
        seams.current = [this] { return current; };
        kvAccountTableModel::setSeams(std::move(seams));
    }
    // Stores an account with the hashed form of secret.
    static void addAccount(const QString &name, int type, const QString &secret)
    {
        KvUser u(name, type);
        u.setPassword(KvAccountSecret::hash(secret), secret.size());
        KvUserTable table;
        ASSERT_TRUE(table.addUser(&u));
    }

    dbtest::Databases dbs;
    KvUser *current = nullptr;
};

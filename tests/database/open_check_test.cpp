// A connection's file found damaged or sealed with another key as it opens:
// the connection says which, stays closed so that no job writes to the
// file, and the file is left byte for byte as it was.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kSaltBytes = 16;
constexpr qint64 kPageBytes = 4096;

struct DamageCase {
    const char *name;
    const char *file; // the template, and the connection: "base.db" is "base"
    std::function<bool(const QString &)> damage;
    KvDbOpenState::Kind expected;
    const char *password; // the client's database password when set
};

class OpenCheck : public ::testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override
    {
        dbtest::loadPlugins();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        dbtest::releaseConnections();
        DataBaseWrap::setDatabasePassword(QString());
    }
    QTemporaryDir dir;
};

TEST_P(OpenCheck, says_what_is_wrong_keeps_the_connection_closed_and_the_file_unchanged)
{
    const DamageCase &c = GetParam();
    const QString path = dbtest::copyTemplate(QLatin1String(c.file), dir.path());
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(c.damage(path)) << c.name;
    const QByteArray before = dbtest::fileBytes(path);
    if (c.password)
        DataBaseWrap::setDatabasePassword(QLatin1String(c.password));

    const QString connection = QString::fromLatin1(c.file).section(QLatin1Char('.'), 0, 0);
    DataBaseWrap *wrap = DataBaseWrap::getSqlDB(connection);
    wrap->setDBpath(path);
    const KvDbOpenState state = wrap->openState();
    EXPECT_EQ(state.kind, c.expected) << c.name << ": " << state.detail.toStdString();
    if (c.expected != KvDbOpenState::Readable) {
        EXPECT_FALSE(state.detail.isEmpty()) << c.name;
        // What the start-up repair would do first: nothing reaches the file.
        bool wrote = true;
        wrap->sendSqlexec([&wrote](kvDataBase *db) {
            wrote = db->getQuery() || db->execSql(QStringLiteral("CREATE TABLE kept_out(v TEXT)"));
        });
        wrap->postSql(QStringLiteral("CREATE TABLE kept_out_too(v TEXT)"));
        EXPECT_FALSE(wrote) << c.name;
    }
    DataBaseWrap::releaseDB(connection);
    if (c.expected != KvDbOpenState::Readable)
        EXPECT_EQ(dbtest::fileBytes(path), before) << c.name;
}

bool untouched(const QString &) { return true; }

const QString kDefaultKey = DataBaseWrap::defaultDatabasePassword();

INSTANTIATE_TEST_SUITE_P(
    Files, OpenCheck,
    ::testing::Values(
        DamageCase{"sound_template", "base.db", untouched, KvDbOpenState::Readable, nullptr},
        DamageCase{"base_cut_inside_a_page", "base.db",
                   [](const QString &p) { return dbtest::truncateFile(p, 7 * kPageBytes + 1000); },
                   KvDbOpenState::Damaged, nullptr},
        DamageCase{"base_cut_at_a_page_end", "base.db",
                   [](const QString &p) { return dbtest::truncateFile(p, 3 * kPageBytes); },
                   KvDbOpenState::Damaged, nullptr},
        DamageCase{"base_cut_below_one_page", "base.db",
                   [](const QString &p) { return dbtest::truncateFile(p, 1000); }, KvDbOpenState::Damaged, nullptr},
        DamageCase{"base_randomly_damaged", "base.db",
                   [](const QString &p) { return dbtest::scribble(p, 168, 6, kSaltBytes); }, KvDbOpenState::Damaged,
                   nullptr},
        DamageCase{"base_first_page_damaged", "base.db",
                   [](const QString &p) { return dbtest::scribble(p, 3, 1, kSaltBytes, kPageBytes); },
                   KvDbOpenState::Damaged, nullptr},
        DamageCase{"base_sealed_with_another_key", "base.db", untouched, KvDbOpenState::WrongKey, "another key"},
        DamageCase{"base_malformed_with_sound_pages", "base.db",
                   [](const QString &p) { return dbtest::malform(p, QStringLiteral("SQLITECIPHER"), kDefaultKey); },
                   KvDbOpenState::Damaged, nullptr},
        DamageCase{"alarm_not_a_database", "Alarm.db",
                   [](const QString &p) { return dbtest::scribble(p, 7, 400, 0); }, KvDbOpenState::Damaged, nullptr},
        DamageCase{"alarm_cut", "Alarm.db", [](const QString &p) { return dbtest::truncateFile(p, 2 * kPageBytes); },
                   KvDbOpenState::Damaged, nullptr},
        DamageCase{"local_malformed_page", "Local.db", dbtest::breakPlainPage, KvDbOpenState::Damaged, nullptr},
        DamageCase{"local_tables_sharing_pages", "Local.db",
                   [](const QString &p) { return dbtest::malform(p, QStringLiteral("QSQLITE"), QString()); },
                   KvDbOpenState::Damaged, nullptr}),
    [](const ::testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

} // namespace

// The English language file as the program loads it: every device log
// operation has a written text, and the stand-in "Device operation N" is left
// only where the device's operation table names no meaning for code N (the
// text then says at least which code it is).
#include "CXmlLanguage.h"
#include "KvRemoteLogObj.h"
#include "KvTestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Operation codes whose texts name nothing more than the code: no screen,
// alarm kind or log kind of the client gives their ids a meaning.
const QSet<int> &unnamedOperationCodes()
{
    static const QSet<int> codes = [] {
        QSet<int> s{0, 1, 5, 6, 8, 9, 10, 18, 113, 114};
        for (int c = 13; c <= 16; ++c)
            s << c;
        for (int c = 23; c <= 54; ++c)
            s << c;
        for (int c = 56; c <= 69; ++c)
            s << c;
        for (int c : {72, 73, 74, 76, 78, 80, 82, 83, 84, 85, 86, 87, 88, 93, 94, 95, 96, 98, 99, 100, 101})
            s << c;
        for (int c = 104; c <= 112; ++c)
            s << c;
        for (int c = 115; c <= 124; ++c)
            s << c;
        s << 127;
        return s;
    }();
    return codes;
}

const QRegularExpression &standInPattern()
{
    static const QRegularExpression re(QStringLiteral("^Device operation (\\d+)$"));
    return re;
}

class LanguageTable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        KvRemoteLogObj::initOpert();
    }
    static void TearDownTestSuite() { UnInitXmlLanguage(); }
};

TEST_F(LanguageTable, every_device_operation_has_a_written_text_and_stand_ins_only_where_no_meaning_is_known)
{
    ASSERT_FALSE(LoadStringFromID(1).isEmpty()) << "language file not loaded";
    for (int code = 0; code < 128; ++code) {
        const QString text = KvRemoteLogObj::getOpert(code);
        SCOPED_TRACE(code);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.startsWith(QLatin1Char('['))) << "no written text: " << text.toStdString();
        const QRegularExpressionMatch m = standInPattern().match(text);
        if (m.hasMatch()) {
            EXPECT_EQ(m.captured(1).toInt(), code) << "the stand-in names another code";
            EXPECT_TRUE(unnamedOperationCodes().contains(code))
                << "code " << code << " has a known meaning but reads " << text.toStdString();
        }
    }
    EXPECT_TRUE(KvRemoteLogObj::getOpert(128).isEmpty());
}

// The texts an operator meets in the alarm panel and the alarm log: the
// connection drop the client logs itself, the device's network alarms and
// the backup buttons that share their ids.
TEST_F(LanguageTable, network_operations_and_shared_ids_read_what_they_mean)
{
    struct Case {
        int code;
        int id;
        const char *text;
    };
    const Case cases[] = {
        {19, 371, "Device disconnected"},
        {20, 372, "Network alarm (operation 20)"},
        {21, 373, "Network error"},
        {22, 374, "Network alarm (operation 22)"},
        {71, 423, "Backup"},
        {97, 445, "Backup"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(LoadStringFromID(c.id), QString::fromUtf8(c.text));
        EXPECT_EQ(KvRemoteLogObj::getOpert(c.code), QString::fromUtf8(c.text));
    }
}

TEST_F(LanguageTable, no_text_outside_the_operation_table_is_a_device_operation_stand_in)
{
    QSet<QString> operationTexts;
    for (int code = 0; code < 128; ++code)
        operationTexts << KvRemoteLogObj::getOpert(code);
    for (int id = 0; id < 4100; ++id) {
        const QString text = LoadStringFromID(id);
        if (standInPattern().match(text).hasMatch()) {
            EXPECT_TRUE(operationTexts.contains(text)) << "id " << id << " reads " << text.toStdString();
        }
    }
}

} // namespace

// The stored form is written by the database tables and read by the dialogs
// (and the other way round): both encoders must agree byte for byte under
// the default key.
#include "KvAes.h"
#include "KvStoredPassword.h"
#include "WidgetsFixture.h"

namespace {
class PasswordInterop : public WidgetsFixture {};

TEST_F(PasswordInterop, widgets_and_database_encodings_read_each_other)
{
    ASSERT_EQ(kv::defaultStoredPasswordKey(), KvStoredPassword::defaultKey());
    ASSERT_TRUE(kv::initStoredPasswordCipher(kv::defaultStoredPasswordKey()));
    ASSERT_TRUE(KvStoredPassword::setKey(KvStoredPassword::defaultKey()));
    const QString samples[] = {QStringLiteral("a"), QStringLiteral("admin"), QStringLiteral("0123456789abcdef"),
                               QString(32, QLatin1Char('z')), QString::fromUtf8("\xd0\xbf\xd0\xb0\xd1\x80")};
    for (const QString &s : samples) {
        const QString mine = kv::encodeStoredPassword(s);
        EXPECT_EQ(mine, KvStoredPassword::encrypt(s));
        EXPECT_EQ(KvStoredPassword::decrypt(mine), s);
        EXPECT_EQ(kv::decodeStoredPassword(KvStoredPassword::encrypt(s)), s);
    }
}
} // namespace

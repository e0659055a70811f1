#include "KvStoredPassword.h"

#include "KvAes.h"

// The stored form is the client's one stored-password cipher; this namespace
// only gives the database layer its names for it.
namespace KvStoredPassword {

QByteArray defaultKey() { return kv::defaultStoredPasswordKey(); }

bool setKey(const QByteArray &key) { return key.size() == kKeyBytes && kv::initStoredPasswordCipher(key); }

QString encrypt(const QString &text) { return kv::encodeStoredPassword(text); }

QString decrypt(const QString &text) { return kv::decodeStoredPassword(text); }

} // namespace KvStoredPassword

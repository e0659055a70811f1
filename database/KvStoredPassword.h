#pragma once
#include <QByteArray>
#include <QString>

// The stored form of short secrets (device credentials, account passwords,
// security answers): AES-128-ECB over the UTF-8 text zero-padded to 32 bytes,
// Base64 (44 characters). The key is a client setting whose default keeps the
// values written by every earlier installation readable.
namespace KvStoredPassword {
constexpr int kMaxPlainBytes = 32;
constexpr int kMaxStoredBytes = 64;
constexpr int kKeyBytes = 16;

QByteArray defaultKey();
// Ignored unless exactly 16 bytes.
bool setKey(const QByteArray &key);
QString encrypt(const QString &text);
QString decrypt(const QString &text);
} // namespace KvStoredPassword

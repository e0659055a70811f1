#pragma once
// The key of the shipped base.db template in the raw form the cipher driver
// takes in place of a password.
#include <QString>

namespace dbtest {

// SQLCipher turns a password into the file's key with PBKDF2-HMAC-SHA512 over
// the salt in the file's first 16 bytes, 256000 rounds: a quarter of a second
// of CPU at every open, which a group of many cases, each opening a fresh
// copy of the template, pays dozens of times (under load it took minutes).
// The copies share the template's salt and so its key: derived here once per
// program from the default password and handed over as "x'<64 hex digits>'",
// it opens the same encrypted file through the same cipher without the
// rounds. Empty when the template cannot be read.
QString templateRawKey();

} // namespace dbtest

#pragma once
// What the device dialogs take as a device's user name or password: a text
// the device table keeps in its stored-password form.
#include "KvAes.h"

#include <QString>

namespace kvdevicefields {

// Bytes of UTF-8 the stored-password form holds: a longer text is stored as
// nothing at all, so the fields take no more.
constexpr int kStoredCredentialBytes = 32;

// True when the text comes back whole from its stored form. An empty text
// is stored as empty; a text of more than 32 bytes of UTF-8, or one with a
// character the form cannot keep (a zero, half of a letter), is not.
inline bool storesWhole(const QString &text)
{
    return text.isEmpty() || kv::decodeStoredPassword(kv::encodeStoredPassword(text)) == text;
}

} // namespace kvdevicefields

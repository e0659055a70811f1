#pragma once
#include <QString>

#include <functional>

// The stored form of local account passwords and security answers:
// "pbkdf2-sha256$<iterations>$<salt>$<digest>" with a 16-byte random salt and
// a 32-byte PBKDF2-HMAC-SHA-256 digest, both in Base64. A stored text without
// the prefix is the reversible form of earlier versions (KvStoredPassword),
// which is still accepted once and then replaced.
namespace KvAccountSecret {
constexpr int kDefaultIterations = 600000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
// A stored form asking for more work than this is refused unread: the row
// could otherwise stall the login for minutes.
constexpr int kMaxIterations = 10000000;

// Iterations of the forms made from now on; the verification reads them from
// the form. Tests lower it; values below 1 restore the default.
void setIterations(int iterations);
int iterations();

// Where each key derivation of hash() and verify() runs: it takes seconds at
// the stored strength. Without a runner (the default) on the calling
// thread; the client installs one that runs it off the GUI thread with the
// waiting sign shown. The runner calls `derivation` once and returns after
// it; it may be called on any thread.
using Runner = std::function<void(const std::function<void()> &derivation)>;
void setRunner(Runner runner);

// The stored form of secret; empty when the system gave no random salt.
// The empty secret has no stored form (it never opens an account).
QString hash(const QString &secret);
bool isHashed(const QString &stored);

enum class Verdict {
    Refused = 1,
    Matched,       // stored in the current form
    MatchedLegacy, // stored in the earlier reversible form: store hash(secret) now
};
// Compares in constant time. An empty secret, an empty stored form and a
// malformed one are refused.
Verdict verify(const QString &secret, const QString &stored);

// Compares two secrets in time that does not depend on where they differ
// (for secrets kept in clear, such as a device password).
bool sameSecret(const QString &a, const QString &b);

// The current form of a stored text of the earlier form, through its
// reversible cipher; stored unchanged when it is of the current form already,
// empty when it cannot be read (the empty earlier form stands for every text
// over 32 bytes and for the empty text alike).
QString upgrade(const QString &stored);
} // namespace KvAccountSecret

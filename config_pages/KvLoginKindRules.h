#pragma once
// The login kind of a typed address or P2P identifier, as the login dialog
// and the service registry need it. The rules themselves belong to the device
// pages, which lie above this layer: they install them here at start-up.
// Until they do, every text counts as a network address (kind unchanged).
#include <QString>

class KvLoginKindRules {
public:
    virtual ~KvLoginKindRules() = default;

    // General rules: trims text in place; an identifier sets isAddress false
    // and p2pKind to its kind; an address keeps both unless a rule names a kind.
    virtual void setDeviceLoginType(bool &isAddress, int &p2pKind, QString &text) const = 0;
    // The MIRAD edition's rules, on the text as typed (not trimmed).
    virtual void setMIRADdevLoginType(bool &isAddress, int &p2pKind, const QString &text) const = 0;

    // The installed rules; null before start-up installed them.
    static const KvLoginKindRules *rules();
    // Installs the rules (not owned; null removes them).
    static void install(const KvLoginKindRules *rules);

    // The calls of the login pages: the installed rules, or nothing changed
    // (and false) when none are installed.
    static bool deviceLoginType(bool &isAddress, int &p2pKind, QString &text);
    static bool miradDevLoginType(bool &isAddress, int &p2pKind, const QString &text);
};

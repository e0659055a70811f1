#pragma once

// The customer editions whose looks or choices the common controls change.
// Read from the settings object's edition flags.
struct KvControlEditions {
    bool tolva = false;
    bool quarn = false;
    bool denvar = false;
    bool pirrel = false;
    bool dostan = false;
    bool wexham = false;
    bool torlin = false;
    bool ulvick = false;
    bool fendry = false;
    bool ravolt = false;
    bool brenwick = false;
    bool kestrin = false;
    bool harlund = false;
    bool osmere = false;
    bool tavish = false;
};

// The editions of the running client (they do not change while it runs).
KvControlEditions kvControlEditions();
// Tests: replaces the editions read from the settings; null restores them.
void kvSetControlEditionsOverride(const KvControlEditions *editions);

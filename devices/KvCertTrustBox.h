#pragma once
// The choice an operator makes when a device shows a certificate other than
// the pinned one: the old and the new SHA-256 fingerprints side by side,
// "Trust new certificate" (result ResultConfirmed) or "Keep refusing"
// (ResultCancelled).
#include "Widget_DialogBase.h"

class QLabel;
class QPushButton;
class DeviceIteminfo;

class KvCertTrustBox : public Widget_DialogBase {
    Q_OBJECT
public:
    KvCertTrustBox(const QString &device, const QString &pinnedHex, const QString &newHex, QWidget *parent = nullptr);

    // "AB:CD:..." in two lines of 16 bytes; an unknown fingerprint shows as "-".
    static QString displayFingerprint(const QString &hex);

    QLabel *pinnedLabel() const { return m_pinned; }
    QLabel *newLabel() const { return m_new; }
    QPushButton *trustButton() const { return m_trust; }
    QPushButton *refuseButton() const { return m_refuse; }

    // Shows the dialog for a device in state 20 and, when the operator
    // trusts the certificate, pins it and logs the device in again (its live
    // windows play on that session); declined or closed, the windows the
    // device's channels kept for it are emptied. Returns whether it was
    // trusted.
    static bool askAndApply(DeviceIteminfo *device, QWidget *parent);
    // Makes the devices' login message of state 20 open this dialog.
    static void install();

private:
    QLabel *m_pinned = nullptr;
    QLabel *m_new = nullptr;
    QPushButton *m_trust = nullptr;
    QPushButton *m_refuse = nullptr;
};

#pragma once
// The VLAN records shared by the advanced settings page, the VLAN editor, the
// VLAN tables and the switch front panel, and the rule for typed VLAN ids.
#include <QJsonArray>
#include <QMetaType>
#include <QString>

class QObject;
class QRegExpValidator;

// One VLAN as the pages show it. Per-port arrays hold one entry per port in
// port order (entry 0 is the first port).
struct VlanStruct {
    QJsonArray taggedPorts;                 // 1: tagged member, 0: not
    QJsonArray untaggedPorts;               // 1: untagged member, 0: not
    int groupId = 0;                        // "group_id"
    QString alias = QStringLiteral("");     // "custom_alias", empty but never null
    int vlanId = 0;                         // "vlan_id"; below 2 the editor takes it as a new VLAN
};

// One row of the PVID table.
struct PVIDstruct {
    int portIndex = 0; // 0-based position in the port PVID array
    int pvid = 0;      // the VLAN of untagged frames received on the port
};
Q_DECLARE_METATYPE(PVIDstruct)

namespace kvvlan {
// Highest VLAN id a switch takes.
constexpr int kMaxVlanId = 4094;
// Lowest id of a VLAN the operator creates (1 is the default VLAN).
constexpr int kMinNewVlanId = 2;

// One to three digits of any value, or 1000 to 4094; a keystroke that cannot
// lead there is refused.
extern const char *const kVlanIdPattern;
QRegExpValidator *newVlanIdValidator(QObject *parent);
} // namespace kvvlan

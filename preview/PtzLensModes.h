#pragma once
// The three lens modes of the PTZ panels (auto-focus mode, power mode, TDN
// auto focus): their selectors and how a device names them. IP cameras and
// newer answers use "AFMode"/"PowerMode"/"TDNAFSwitch", others
// "FocusMode"/"PowerMode"/"TDNAF".
#include "KvXPComboBox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalBlocker>
#include <QStringList>

namespace ptzlens {

struct Modes {
    int af = 0;
    int power = 0;
    int tdn = 0;
};

inline Modes read(const QJsonObject &o, bool newKeys)
{
    return {o.value(newKeys ? QStringLiteral("AFMode") : QStringLiteral("FocusMode")).toInt(),
            o.value(QStringLiteral("PowerMode")).toInt(),
            o.value(newKeys ? QStringLiteral("TDNAFSwitch") : QStringLiteral("TDNAF")).toInt()};
}

// Shows modes of the device without reporting them as the operator's choice.
inline void show(QComboBox *af, QComboBox *power, QComboBox *tdn, const Modes &m)
{
    const QSignalBlocker b1(af);
    const QSignalBlocker b2(power);
    const QSignalBlocker b3(tdn);
    af->setCurrentIndex(m.af);
    power->setCurrentIndex(m.power);
    tdn->setCurrentIndex(m.tdn);
}

// The operator's choice as the JSON text of an IP camera's lens parameters.
inline QString json(const Modes &m)
{
    const QJsonObject o{{QStringLiteral("AFMode"), m.af}, {QStringLiteral("PowerMode"), m.power},
                        {QStringLiteral("TDNAFSwitch"), m.tdn}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

// A selector of fixed items whose data are their indices.
inline KvXPComboBox *box(QWidget *parent, const QStringList &items, int current)
{
    auto *b = new KvXPComboBox(parent);
    for (int i = 0; i < items.size(); ++i)
        b->addItem(items.at(i), i);
    b->setCurrentIndex(current);
    return b;
}

inline QStringList afItems() { return {QStringLiteral("OFF"), QStringLiteral("MANUAL"), QStringLiteral("AUTO"), QStringLiteral("SEMI")}; }
inline QStringList powerItems() { return {QStringLiteral("OFF"), QStringLiteral("SAVE POSI"), QStringLiteral("WIDE")}; }
inline QStringList tdnItems() { return {QStringLiteral("OFF"), QStringLiteral("ON")}; }

} // namespace ptzlens

#pragma once
// The address rules of the client's own device pages: the page asks this
// object, published on the web channel as "kvAddressRules", whether the
// fixed address it is about to send holds and whether a server's address
// it is given (a time, mail or DDNS server, the host of a mail address, a
// DNS server) is one, so that the pages refuse what the client's dialogs refuse, by the
// same rules (kvaddress).
#include <QObject>
#include <QString>

class KvWebAddressRules : public QObject {
    Q_OBJECT
public:
    explicit KvWebAddressRules(QObject *parent = nullptr);

public slots:
    // `parts`: a JSON object of the texts the page has, of "address",
    // "mask" and "gateway" (a part the page does not have is left out and
    // not checked). Answers a JSON object: "field", the part that is wrong
    // ("" when none), and "problem", the client's text of what is wrong.
    QString networkProblem(const QString &parts) const;
    // `text`, typed as the address of a server the device reaches (its time,
    // mail or DDNS server; kvaddress::deviceServerProblem). Answers a JSON
    // object: "host", whether the rules take it, and "problem", the client's
    // text when it is an address no host has or the device's own loopback
    // ("" otherwise: the page says its field's own text).
    QString hostProblem(const QString &text) const;
    // `text`, the four numbers of a DNS server the device is given (0.0.0.0
    // is none). Answers as hostProblem, "problem" being the client's text
    // whenever the rules do not take it.
    QString dnsServerProblem(const QString &text) const;
};

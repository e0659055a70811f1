#pragma once
// The address rules of the client's own device pages: the page asks this
// object, published on the web channel as "kvAddressRules", whether the
// fixed address it is about to send holds, so that the pages refuse what
// the client's dialogs refuse, by the same rules (kvaddress).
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
};

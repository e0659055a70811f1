#include "KvAccountLog.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvUser.h"

namespace {
constexpr int kAddedText = 680;
constexpr int kDeletedText = 681;
constexpr int kModifiedText = 682;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

KvAccountLog::Writer &writer()
{
    static KvAccountLog::Writer instance;
    return instance;
}

void hand(const KvAccountLog::Entry &entry)
{
    if (writer())
        writer()(entry);
}
} // namespace

namespace KvAccountLog {

void setWriter(Writer w) { writer() = std::move(w); }

Entry entryFor(kvAccountTableModel::LogKind kind, const KvUser &user, const KvUser *acting, const QDateTime &when)
{
    using Kind = kvAccountTableModel::LogKind;
    Entry e;
    e.userId = user.ID;
    e.time = KvDateTime::toString(when, kTimeFormat);
    auto change = [&](int textId) {
        if (!acting) {
            e.userId = 0;
            return;
        }
        e.userId = acting->ID;
        e.subType = kAccountChange;
        e.text = LoadStringFromID(textId) + QStringLiteral(": ") + user.Name;
    };
    switch (kind) {
    case Kind::Login:
        e.subType = kLogin;
        break;
    case Kind::Logoff:
        e.subType = kLogoff;
        break;
    case Kind::AddAccount:
        change(kAddedText);
        break;
    case Kind::ModifyAccount:
        change(kModifiedText);
        break;
    case Kind::DeleteAccount:
        change(kDeletedText);
        break;
    }
    return e;
}

void write(kvAccountTableModel::LogKind kind, const KvUser &user, const KvUser *acting)
{
    const Entry e = entryFor(kind, user, acting, QDateTime::currentDateTime());
    if (e.subType != 0)
        hand(e);
}

void writeLock(bool locked, const KvUser *current)
{
    Entry e;
    e.subType = locked ? kLock : kUnlock;
    e.userId = current ? current->ID : 0;
    e.time = KvDateTime::toString(QDateTime::currentDateTime(), kTimeFormat);
    hand(e);
}

} // namespace KvAccountLog

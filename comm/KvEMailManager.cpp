/*
 * Holds the mail account's settings and passes alarm mails to an SMTP client, either at once or
 * merged on a timer tick. The settings row is read on the database worker, copied into the record
 * on the application's thread, and then a client is built from it. SendMail sends directly or
 * queues, and SendMailByTimer joins what is queued into one mail. Alarm mails under way are
 * recorded by client, so that the client's result can lead mailEnded to schedule another try for
 * receivers turned away for now. SendMailNow stands outside this: it has no rate limit, record or
 * retry.
 */
#include "KvEMailManager.h"

#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "KvClock.h"
#include "Model_MsgHelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <atomic>

namespace {

constexpr int kIntervalDefaultMs = 180000;
constexpr int kInterval5MinMs = 300000;
constexpr int kInterval10MinMs = 600000;
// Receiver1 to Receiver3 of the table. The read, the write and the padding in UpdateMailSetting
// all use this count, so it must change together with the table's columns.
constexpr int kReceiverColumns = 3;
// An alarm mail turned away for now (greylisting, a busy mailbox) is sent
// again to those receivers this many times, one interval apart.
constexpr int kResendsOfTurnedAway = 3;
constexpr int kMailNotDeliveredText = 4680;

// Lets GetEMailManager find the finished manager without taking its mutex. It is set after the
// constructor has returned, so another thread cannot pick up a half-built object.
std::atomic<KvEMailManager *> g_published{nullptr};

// Reads the one settings row on the database worker; creates the table with
// its default row when it is missing.
MailInfo loadSettings(kvDataBase *db, const MailInfo &defaults)
{
    // Starting from the caller's values means that a missing handle or a failed query returns them
    // unchanged.
    MailInfo info = defaults;
    if (!db || !db->getQuery())
        return info;
    QSqlQuery *query = db->getQuery();
    // A count of 0 means the table is not there yet. A failed query skips the creation as well.
    if (db->execSql(QStringLiteral("SELECT count(*) from sqlite_master WHERE type='table' AND name='EMailTable'"))
        && query->next() && query->value(0).toInt() == 0) {
        db->execSql(QStringLiteral("CREATE TABLE EMailTable(ID INTEGER,Switch INTEGER,Encryption INTEGER,"
                                   "Port INTEGER,Server TEXT,UserName TEXT,Password TEXT,Sender TEXT,"
                                   "Receiver1 TEXT,Receiver2 TEXT,Receiver3 TEXT,Interval INTEGER);"));
        // The default row has mail switched off, port 25, no texts and interval code 0, which
        // intervalMsForCode turns into 3 minutes.
        db->execSql(QStringLiteral("INSERT INTO EMailTable VALUES(1,0,0,25,'','','','','','','',0);"));
    }
    if (db->execSql(QStringLiteral("SELECT * FROM EMailTable LIMIT 1;")) && query->next()) {
        // Columns are read by position in the CREATE TABLE order: 0 is ID, 1 is Switch, and so on
        // up to 11 for Interval. A column inserted in the middle would shift every value after it.
        info.enabled = query->value(1).toBool();
        info.encryption = quint8(query->value(2).toUInt());
        info.port = quint16(query->value(3).toUInt());
        info.server = query->value(4).toString();
        info.userName = query->value(5).toString();
        info.password = query->value(6).toString();
        info.sender = query->value(7).toString();
        info.receivers.clear();
        // Reads columns 8, 9 and 10. Empty receivers are kept, so a loaded list has three entries.
        for (int column = 8; column < 8 + kReceiverColumns; ++column)
            info.receivers.append(query->value(column).toString());
        info.interval = quint8(query->value(11).toUInt());
    }
    // The query object belongs to the database handle and outlives this call; finishing it
    // releases the open SELECT.
    query->finish();
    return info;
}

} // namespace

bool KvEMailManager::s_bSupportEmail = false;
std::unique_ptr<KvEMailManager> KvEMailManager::s_EMailManager;

KvEMailManager::KvEMailManager(QObject *parent, const QString &connectionName)
    : QObject(parent)
    , m_connectionName(connectionName)
    , m_info(new MailInfo)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &KvEMailManager::SendMailByTimer);
    // Queued, so the client is rebuilt from the event loop and not inside the emit that announces
    // the loaded row.
    connect(this, &KvEMailManager::GetDataFromDBOver, this, &KvEMailManager::UpdateSmtpClient,
            Qt::QueuedConnection);
    // Returns before the row is read. Until UpdateSmtpClient has run, m_client is null and
    // SendMail puts its mails in the queue.
    postSettingsLoad();
}

KvEMailManager::~KvEMailManager()
{
    m_timer->stop();
    // The queue holds plain pointers that it owns. The timer and the SMTP clients are children of
    // this object and go with it.
    qDeleteAll(m_queue);
    m_queue.clear();
    delete m_info;
    m_info = nullptr;
}

void KvEMailManager::postSettingsLoad()
{
    // The row is read on the worker into a copy; the record itself is only
    // touched on this object's thread.
    // Only a database the client has set up: asking for another one would
    // make a handle that nobody sets up or frees. No user meets the
    // difference: the client sets the base database up before its services.
    if (!DataBaseWrap::exists(m_connectionName))
        return;
    // The manager may be deleted while the read is under way; the guarded pointer then turns null
    // and the result is dropped.
    QPointer<KvEMailManager> self(this);
    const MailInfo defaults = *m_info;
    DataBaseWrap::getSqlDB(m_connectionName)->postSqlexec([self, defaults](kvDataBase *db) {
        const MailInfo loaded = loadSettings(db, defaults);
        // Posted to the application object rather than to the manager, because the worker cannot
        // rely on the manager still being there. The null check then runs on the application's
        // thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, loaded] {
            if (!self)
                return;
            *self->m_info = loaded;
            emit self->GetDataFromDBOver();
        }, Qt::QueuedConnection);
    });
}

void KvEMailManager::SetSupportEmail(bool support) { s_bSupportEmail = support; }

bool KvEMailManager::isSupportEmail() { return s_bSupportEmail; }

KvEMailManager *KvEMailManager::GetEMailManager()
{
    if (!s_bSupportEmail)
        return nullptr;
    if (KvEMailManager *manager = g_published.load())
        return manager;
    // Slow path of the first call. Two threads may both find g_published empty; the second one to
    // get the lock sees s_EMailManager set and returns the same object.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (!s_EMailManager) {
        s_EMailManager.reset(new KvEMailManager(nullptr));
        g_published = s_EMailManager.get();
    }
    return s_EMailManager.get();
}

// A load or a successful UpdateMailSetting overwrites the record in place, so the pointer holds
// for the manager's life while the values behind it may change.
MailInfo *KvEMailManager::GetMailSetting() { return m_info; }

bool KvEMailManager::isEmailEnabled() const { return m_info->enabled; }

// Code 1 gives 300000 ms and code 2 gives 600000 ms; 0 and any unknown code, such as 7, fall back
// to 180000 ms.
int KvEMailManager::intervalMsForCode(quint8 code)
{
    switch (code) {
    case 1:
        return kInterval5MinMs;
    case 2:
        return kInterval10MinMs;
    default:
        return kIntervalDefaultMs;
    }
}

int KvEMailManager::GetIntervalTime() const { return intervalMsForCode(m_info->interval); }

bool KvEMailManager::isTimerActive() const { return m_timer->isActive(); }

int KvEMailManager::timerIntervalMs() const { return m_timer->interval(); }

// Replaces the long-lived client with one made from the current record. An idle old client is
// deleted here. A busy one loses its place as m_client but stays connected, so its result is still
// handled, and its own handler then deletes it.
void KvEMailManager::UpdateSmtpClient()
{
    if (m_client && m_client->GetEmailState() == KvSmtpClient::SMTP_UnconnectedState) {
        m_client->deleteLater();
        m_client = nullptr;
    }
    // A busy client finishes its mail and goes after its own result.
    KvSmtpClient *client = new KvSmtpClient(*m_info, this);
    m_client = client;
    connect(client, &KvSmtpClient::SendResultSig, this, [this, client](bool) {
        // Both calls read the receiver lists from the client, so they come before its deletion.
        logRefused(client);
        mailEnded(client);
        if (client != m_client)
            client->deleteLater();
    });
    // On a running timer this restarts the countdown with the new interval.
    m_timer->setInterval(kv::scaledMs(GetIntervalTime()));
}

// Decides what follows a recorded mail. The count includes the first send: with
// kResendsOfTurnedAway at 3, results with sends 1, 2 and 3 each schedule another try, and the
// result with sends 4 gives up and shows the user a message. A mail nobody is owed ends here
// silently.
void KvEMailManager::mailEnded(KvSmtpClient *client)
{
    const auto it = m_inFlight.find(client);
    if (it == m_inFlight.end())
        return;
    // Copied before the erase, which destroys the entry. The long-lived client can then be
    // recorded again for its next mail.
    SentMail mail = it.value();
    m_inFlight.erase(it);
    QStringList owed = client->DeferredRecipients();
    // A mail sent again that failed for another cause than its receivers
    // (no connection, the login refused) still owes every one not refused.
    if (mail.sends > 1 && owed.isEmpty() && client->GetErrorCode() != KvSmtpClient::NoError
        && !client->AllRecipientsRefused()) {
        // Works on resends because their record names its receivers. On a first send the list is
        // empty, which stands for the account's own receivers, and there would be nothing to go
        // through.
        for (const QString &address : qAsConst(mail.receivers))
            if (!client->RefusedRecipients().contains(address))
                owed.append(address);
    }
    if (owed.isEmpty())
        return;
    const QString names = owed.join(QStringLiteral(", "));
    if (mail.sends > kResendsOfTurnedAway) {
        qWarning().noquote() << "KvEMailManager: the alarm mail did not reach" << names << "after" << mail.sends
                             << "tries (the mail server turned them away each time)";
        Msg()->setMsg(LoadStringFromID(kMailNotDeliveredText).arg(names), false, 0, true);
        return;
    }
    // Narrows the record to those still owed, so receivers who already got the mail do not get it
    // twice.
    mail.receivers = owed;
    ++mail.sends;
    // A due time, not a timer of its own: the first tick at or after it sends the mail. With ticks
    // 180 s apart, one due at 200 s is passed over at 180 s and goes at 360 s.
    mail.dueMs = kv::clock().wallMs() + GetIntervalTime();
    m_resends.append(mail);
    qWarning().noquote() << "KvEMailManager: the alarm mail goes to" << names << "again in"
                         << GetIntervalTime() / 1000 << "s";
    // A tick that found nothing waiting may have stopped the timer while this mail was under way;
    // without a restart the resend would stay in the list.
    if (!m_timer->isActive())
        m_timer->start();
}

void KvEMailManager::sendAgain(const SentMail &mail)
{
    // Through a client of its own: only those receivers get it, and the
    // alarm mails of the long-lived client do not wait for it.
    MailInfo info = *m_info;
    // Server and login come from the settings as they are now, while the receivers are those the
    // earlier try left over.
    info.receivers = mail.receivers;
    KvSmtpClient *client = new KvSmtpClient(info, this);
    // Recorded before SendEmail, so the result finds its entry however soon it arrives. The entry
    // carries the raised sends count on to the next decision.
    m_inFlight.insert(client, mail);
    connect(client, &KvSmtpClient::SendResultSig, this, [this, client](bool) {
        logRefused(client);
        mailEnded(client);
        client->deleteLater();
    });
    for (const auto &file : mail.files)
        client->AppendFile(file.first, file.second);
    client->SendEmail(mail.subject, mail.body);
}

void KvEMailManager::sendDueResends()
{
    const qint64 now = kv::clock().wallMs();
    // The index moves on only past mails not yet due, since takeAt shifts the next one into place.
    // Taking the mail out before sending also allows mailEnded to append to the list meanwhile:
    // its new due time lies after now, so this loop leaves it.
    for (int i = 0; i < m_resends.size();) {
        if (m_resends.at(i).dueMs > now) {
            ++i;
            continue;
        }
        const SentMail mail = m_resends.takeAt(i);
        sendAgain(mail);
    }
}

// Reports two separate groups: deferred receivers, who may be tried again, and refused ones, for
// whom the error code tells whether the others got the mail.
void KvEMailManager::logRefused(const KvSmtpClient *client)
{
    const QStringList deferred = client->DeferredRecipients();
    if (!deferred.isEmpty())
        qWarning().noquote() << "KvEMailManager: the mail server turned away for now"
                             << deferred.join(QStringLiteral(", "));
    const QStringList refused = client->RefusedRecipients();
    if (refused.isEmpty())
        return;
    const KvSmtpClient::ErrorCode code = client->GetErrorCode();
    QString why;
    if (code == KvSmtpClient::NoError)
        why = QStringLiteral("(the mail server refused them; the other receivers got it)");
    else if (client->AllRecipientsRefused())
        why = QStringLiteral("(the mail server refused every receiver; the mail was not sent)");
    else
        why = QStringLiteral("(the mail server refused them, and the mail was not sent: error %1)").arg(int(code));
    qWarning().noquote() << "KvEMailManager: the alarm mail did not reach" << refused.join(QStringLiteral(", "))
                         << why;
}

bool KvEMailManager::UpdateMailSetting(const MailInfo &info)
{
    bool stored = false;
    if (!DataBaseWrap::exists(m_connectionName))
        return false;
    // The lambda uses info and stored by reference, which works because this call blocks until it
    // has run. A posted call would outlive both.
    DataBaseWrap::getSqlDB(m_connectionName)->sendSqlexec([&info, &stored](kvDataBase *db) {
        if (!db || !db->getDB() || !db->getDB()->isOpen())
            return;
        QSqlQuery query(*db->getDB());
        if (!query.prepare(QStringLiteral("UPDATE EMailTable SET Switch=?,Encryption=?,Port=?,Server=?,"
                                          "UserName=?,Password=?,Sender=?,Receiver1=?,Receiver2=?,"
                                          "Receiver3=?,Interval=?;")))
            return;
        // The values are bound by position, so their order must match the question marks of the
        // UPDATE.
        query.addBindValue(info.enabled ? 1 : 0);
        query.addBindValue(int(info.encryption));
        query.addBindValue(int(info.port));
        query.addBindValue(info.server);
        query.addBindValue(info.userName);
        query.addBindValue(info.password);
        query.addBindValue(info.sender);
        // A list shorter than three supplies an empty, non-null string for each missing receiver,
        // so those columns get '' and not NULL.
        for (int i = 0; i < kReceiverColumns; ++i)
            query.addBindValue(info.receivers.value(i, QStringLiteral("")));
        query.addBindValue(int(info.interval));
        stored = query.exec();
    });
    // The record and the client are touched only after this check, so a failed store leaves the
    // old settings in use.
    if (!stored) {
        qWarning() << "KvEMailManager: the e-mail settings could not be stored";
        return false;
    }
    *m_info = info;
    // Brings the list to three entries, as after a load: one address becomes that address and two
    // empty ones.
    while (m_info->receivers.size() < kReceiverColumns)
        m_info->receivers.append(QString());
    UpdateSmtpClient();
    return true;
}

// Sends at once only if the client is idle, nothing is waiting and more than one interval has
// passed since the last alarm mail. With code 0 and a last send at 1000000 ms, a mail at 1180000
// is queued and one at 1180001 goes out. The empty-queue condition keeps a new mail from
// overtaking older ones.
void KvEMailManager::SendMail(const QString &subject, const QString &body, const QString &fileName,
                              const QByteArray &data)
{
    const qint64 now = kv::clock().wallMs();
    // A client still busy with an earlier mail would drop this one: it waits.
    const bool sendNow = m_client && m_client->GetEmailState() == KvSmtpClient::SMTP_UnconnectedState
                         && m_queue.isEmpty() && now - m_lastSendMs > GetIntervalTime();
    if (sendNow) {
        SentMail sent{subject, body, {}, {}};
        if (!fileName.isEmpty()) {
            m_client->AppendFile(fileName, data);
            // The record keeps its own copy of the attachment, needed if the mail must be sent
            // again.
            sent.files.append(qMakePair(fileName, data));
        }
        m_lastSendMs = now;
        m_inFlight.insert(m_client, sent);
        m_client->SendEmail(subject, body);
    } else {
        m_queue.append(new WaitingMail{subject, body, fileName, data});
    }
    // Started after a direct send too; a later tick stops it if nothing is waiting by then.
    if (!m_timer->isActive())
        m_timer->start();
}

void KvEMailManager::SendMailByTimer()
{
    // Comes before the busy check because resends use clients of their own and need not wait for
    // m_client.
    sendDueResends();
    if (!m_client || m_client->GetEmailState() != KvSmtpClient::SMTP_UnconnectedState)
        return;
    if (m_queue.isEmpty()) {
        // Resends not yet due keep the timer running even with an empty queue.
        if (m_resends.isEmpty())
            m_timer->stop();
        return;
    }
    // The merged mail takes the subject of the oldest one, every body followed by a line break,
    // and the first two attachments. Three alarms with a picture each give three texts and two
    // pictures.
    SentMail sent{m_queue.first()->subject, {}, {}, {}};
    int attachments = 0;
    for (const WaitingMail *mail : qAsConst(m_queue)) {
        sent.body += mail->body + QStringLiteral("\r\n");
        if (!mail->fileName.isEmpty() && attachments < 2) {
            m_client->AppendFile(mail->fileName, mail->data);
            sent.files.append(qMakePair(mail->fileName, mail->data));
            ++attachments;
        }
    }
    m_lastSendMs = kv::clock().wallMs();
    m_inFlight.insert(m_client, sent);
    m_client->SendEmail(sent.subject, sent.body);
    // The queue is freed here because the record already holds copies of what was sent.
    qDeleteAll(m_queue);
    m_queue.clear();
}

// Uses a separate client and leaves m_lastSendMs alone, so it neither waits for alarm mails nor
// delays them. It makes no m_inFlight entry: deferred receivers are reported in the signal, and
// sending to them again is up to the caller.
void KvEMailManager::SendMailNow(const QString &subject, const QString &body, const QStringList &files)
{
    KvSmtpClient *client = new KvSmtpClient(*m_info, this);
    connect(client, &KvSmtpClient::SendResultSig, this, [this, client](bool) {
        logRefused(client);
        emit SendMailResultSig(int(client->GetErrorCode()), client->RefusedRecipients(),
                               client->AllRecipientsRefused(), client->DeferredRecipients());
        client->deleteLater();
    });
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        file.close();
        // Attached under the bare file name, without its directory.
        client->AppendFile(QFileInfo(path).fileName(), data);
    }
    client->SendEmail(subject, body);
}

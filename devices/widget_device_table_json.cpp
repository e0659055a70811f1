// The password-sealed JSON device list of the device table and the encoding
// of credentials in device list files.
#include "CXmlLanguage.h"
#include "KvDevicesTree.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvAes.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelEnv.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Widget_DialogBase.h"
#include "X25519EncDec.h"
#include "fastpbkdf2.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"
#include "kvVerifyPassWord.h"
#include "Model_ServiceLocator.h"
#include "widget_device_table.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

constexpr int kJsonMessageMs = 3000;
// Ids for LoadStringFromID; the wording is looked up only when a message or title is shown.
constexpr int kJsonNoSelection = 1847;
constexpr int kJsonNotSaved = 1854;
constexpr int kSealBroken = 3302;
constexpr int kNoDevices = 2414;
// The file's password: 1664 names the device password wherever it is asked.
constexpr int kPasswordTitle = 3381;
constexpr int kDevicesOnly = 3127;
// What a file that is no device list is not (said before the password is asked).
constexpr int kJsonUnreadable = 3780;
constexpr int kJsonEmpty = 3781;
constexpr int kNotJsonText = 3782;
constexpr int kNoSealedList = 3783;
constexpr int kNoListInside = 3784;
// A sealed list is laid out as salt (32 bytes), ciphertext, IV (12) and tag (16). The lengths are
// not stored in the file, so changing one here makes lists already written unreadable.
constexpr int kSaltLength = 32;
constexpr int kIvLength = 12;
constexpr int kTagLength = 16;
constexpr int kKeyLength = 32;
// The count is not written into the file: export and import both take it from here through
// deriveKey. With another value the right password yields a different key, and an existing list no
// longer opens.
constexpr int kIterations = 10096;
const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// 26 small letters, 26 capitals and 10 digits. The array has 63 elements because of its closing
// NUL, so its sizeof would let a NUL into the random strings.
constexpr int kAlphabetSize = 62;
constexpr unsigned char kRawTypeByte = 0xB0;

// One asker is shared by all device tables of the process. As a function-local static it is built
// on first use, and it stays empty until setPasswordAsker fills it.
widget_device_table::PasswordAsker &passwordAsker()
{
    static widget_device_table::PasswordAsker asker;
    return asker;
}

void jsonMessage(int id) { Msg()->setMsg(LoadStringFromID(id), false, 0, false, kJsonMessageMs, true); }

// Export and import must derive the same 32 bytes from the same password and salt. An empty string
// means the derivation failed, so callers test for it before using the key.
std::string deriveKey(const QString &password, const QByteArray &salt)
{
    // UTF-8 gives the same bytes for a password on every system. The array needs a name of its own
    // because the call below reads through its pointer.
    const QByteArray pw = password.toUtf8();
    std::string key(kKeyLength, '\0');
    if (kvpbkdf2_hmac_sha256(reinterpret_cast<const uint8_t *>(pw.constData()), size_t(pw.size()),
                             reinterpret_cast<const uint8_t *>(salt.constData()), size_t(salt.size()), kIterations,
                             reinterpret_cast<uint8_t *>(&key[0]), key.size())
        != 0)
        return std::string();
    return key;
}

} // namespace

// Takes effect for every table at once. Setting an empty function brings the password dialog back.
void widget_device_table::setPasswordAsker(PasswordAsker asker) { passwordAsker() = std::move(asker); }

// Used for the credentials in XML lists and workbooks. The JSON list holds them as they are,
// because the whole list is sealed.
QString widget_device_table::EncodeString(const QString &text) { return kv::encodeStoredPassword(text); }

QString widget_device_table::DecodeString(const QString &text) { return kv::decodeStoredPassword(text); }

// The characters are all ASCII, so toLatin1 on the result gives exactly one byte per character: 32
// for the salt, 12 for the IV.
QString widget_device_table::getRandomString(int length)
{
    // The system's secure generator: salts and IVs must not be predictable.
    QByteArray bytes;
    bytes.reserve(length);
    for (int i = 0; i < length; ++i)
        bytes.append(kAlphabet[QRandomGenerator::system()->bounded(kAlphabetSize)]);
    return QString::fromLatin1(randomArrangement(bytes));
}

// Only reorders: length and characters stay the same. Each of the 3 * n passes makes n - 1 moves,
// so a 12-character IV gets 36 * 11 = 396 moves.
QByteArray widget_device_table::randomArrangement(QByteArray bytes)
{
    const int n = bytes.size();
    for (int pass = 0; pass < 3 * n; ++pass) {
        // Each step takes one character out and puts it at the end: "abcd" with position 1 drawn
        // becomes "acdb". Because k stops at 1, bounded is never asked for a number below 0; with
        // fewer than two characters the loop does not run.
        for (int k = n - 1; k >= 1; --k) {
            const int at = int(QRandomGenerator::system()->bounded(quint32(k)));
            const char c = bytes.at(at);
            bytes.remove(at, 1);
            bytes.append(c);
        }
    }
    return bytes;
}

// An empty result means that no password was given. Both callers then stop without a message,
// since the operator ended it.
QString widget_device_table::getPasswordkey()
{
    if (passwordAsker())
        return passwordAsker()();
    // The client's password asker in its numeric mode: 5 to 8 digits, with
    // its caption, eye button and Enter to confirm.
    auto *content = new kvVerifyPassWord(nullptr, 0);
    content->setLimitInputNum();
    QPointer<kvVerifyPassWord> guard(content);
    Dialog_Base dialog(content, LoadStringFromID(kPasswordTitle), this, true, 0);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The guard turns null if the content is destroyed while the dialog runs, so it has to be
    // tested before m_bAccepted is read through it.
    if (kvwidgets::runDialog(&dialog) != ResultAccepted || !guard || !guard->m_bAccepted)
        return QString();
    return guard->m_password;
}

// Writes the selected devices only, but every group and every channel of the tree. A missing model
// counts as an empty selection.
void widget_device_table::exportByJson(const QString &path)
{
    const QList<DeviceIteminfo *> selected = m_pModel ? m_pModel->getSelectDevice() : QList<DeviceIteminfo *>();
    if (selected.isEmpty()) {
        jsonMessage(kJsonNoSelection);
        return;
    }
    const QString password = getPasswordkey();
    if (password.isEmpty())
        return;
    QJsonArray devices;
    const bool welgar = kvedition::is("WELGAR");
    for (DeviceIteminfo *d : selected) {
        QJsonObject o;
        o.insert(QStringLiteral("Devicename"), d->m_name);
        // One field carries either form of address. Login type 3 with an identifier writes the
        // identifier; login type 0, or a type without an identifier, writes m_address.
        // MergeDevInfo tells the two apart again from the text.
        const bool p2p = d->m_loginType >= 1 && d->m_loginType <= 12 && !d->m_p2pId.isEmpty();
        o.insert(QStringLiteral("Address"), p2p ? d->m_p2pId : d->m_address);
        o.insert(QStringLiteral("Port"), int(d->m_port));
        o.insert(QStringLiteral("nID"), qint64(d->m_id));
        o.insert(QStringLiteral("GroupID"), qint64(d->m_groupId));
        static const QStringList portTypes{"http", "https", "media"};
        // An index outside the list becomes "auto": 0 gives "http", 3 gives "auto". On import
        // "auto" is not in the table of names and so falls back to 3.
        o.insert(QStringLiteral("LoginPortType"), portTypes.value(d->m_loginPortType, QStringLiteral("auto")));
        o.insert(QStringLiteral("UserName"), d->m_user);
        o.insert(QStringLiteral("Password"), d->m_password);
        // Factory types 6 and 7 appear as "private" under Protocol below, so this extra field is
        // what keeps them apart. The import lets it replace the protocol, in the same edition
        // only.
        if (welgar && (d->m_factoryType == 6 || d->m_factoryType == 7))
            o.insert(QStringLiteral("OemType"), d->m_factoryType == 6 ? QStringLiteral("welgar")
                                                                       : QStringLiteral("ostreviblue"));
        static const QMap<int, QString> protocols{{1, "hk"}, {2, "dh"}, {3, "onvif"}};
        o.insert(QStringLiteral("Protocol"), protocols.value(d->m_factoryType, QStringLiteral("private")));
        devices.append(o);
    }
    QJsonArray groups;
    QJsonArray channels;
    for (kvGroupData *g : kvdevices::listGroups())
        groups.append(QJsonObject{{QStringLiteral("ID"), qint64(g->m_id)},
                                  {QStringLiteral("ParentID"), qint64(g->m_parentId)},
                                  {QStringLiteral("GroupName"), g->itemName()}});
    for (kvChannelData *c : kvdevices::listChannels())
        channels.append(QJsonObject{{QStringLiteral("GroupID"), qint64(c->m_groupId)},
                                    {QStringLiteral("DeviceID"), qint64(c->m_deviceId)},
                                    {QStringLiteral("ChannelName"), c->itemName()},
                                    {QStringLiteral("number"), qint64(c->m_no)}});
    // This inner "data" object is what gets sealed. The envelope of the file has a "data" field of
    // its own, which holds the sealed text.
    const QJsonObject data{{QStringLiteral("Devices"), devices},
                           {QStringLiteral("Groups"), groups},
                           {QStringLiteral("Channels"), channels}};
    if (ExportDevInfoJson(QJsonObject{{QStringLiteral("data"), data}}, password, path))
        Msg()->setMsg(path, true, 3, false, kJsonMessageMs, true);
}

// Returns true only when the file is completely written. An empty document or path, a failed key
// derivation or a failed encryption ends before the disk is touched.
bool widget_device_table::ExportDevInfoJson(const QJsonObject &document, const QString &password, const QString &path)
{
    if (document.isEmpty() || path.isEmpty())
        return false;
    // Salt and IV are drawn anew for each export, so the same password gives another key in each
    // file. Neither is secret; both travel in the file because the import needs them.
    const QByteArray salt = getRandomString(kSaltLength).toLatin1();
    const QByteArray iv = getRandomString(kIvLength).toLatin1();
    const std::string key = deriveKey(password, salt);
    if (key.empty())
        return false;
    const QByteArray plain = QJsonDocument(document).toJson(QJsonDocument::Indented);
    X25519EncDec crypto;
    std::string sealed;
    // A result of one byte would be the type byte alone, with nothing sealed behind it.
    if (!crypto.encrypt256(key, iv.toStdString(), plain.toStdString(), sealed, false) || sealed.size() < 2)
        return false;
    // The helper's first byte marks raw bytes; the file holds salt, ciphertext, IV and tag.
    const QByteArray body = salt + QByteArray(sealed.data() + 1, int(sealed.size() - 1));
    // The import reads only "data" from this envelope; the version is not checked there.
    const QJsonObject envelope{{QStringLiteral("auth"), QJsonObject{{QStringLiteral("version"), QStringLiteral("v1.0")}}},
                               {QStringLiteral("data"), QString::fromLatin1(body.toBase64())}};
    const QByteArray text = QJsonDocument(envelope).toJson(QJsonDocument::Indented);
    // Told as exported only once the whole list is on the disk; a list the
    // disk cannot take leaves a file chosen to replace as it was.
    const kvwritefolder::WholeFile written = kvwritefolder::writeWhole(path, text, kvwritefolder::Existing::Replace);
    if (written != kvwritefolder::WholeFile::Saved) {
        Msg()->setMsg(kvwritefolder::notWrittenText(written, path, kJsonNotSaved), false, 0, false, kJsonMessageMs,
                      true);
        return false;
    }
    return true;
}

namespace {

// The sealed bytes of a device-list file, read and judged without its
// password; empty after the message that says what the file is not.
QByteArray sealedListOf(const QString &path)
{
    // Every stop says what the file is not: a silent end looks as if the
    // import had run and found nothing new.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        jsonMessage(kJsonUnreadable);
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        // readAll returns nothing both for an empty file and for a failed read; the file's error
        // state tells which message fits.
        jsonMessage(file.error() == QFileDevice::NoError ? kJsonEmpty : kJsonUnreadable);
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        jsonMessage(kNotJsonText);
        return {};
    }
    const QByteArray text = doc.object().value(QStringLiteral("data")).toString().toLatin1();
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    // fromBase64 skips characters it does not know instead of failing, so the shape is tested
    // first. "QUJD" passes; "QUJ" fails on its length and "QU=D" on the pattern.
    if (text.isEmpty() || text.size() % 4 != 0 || !base64.match(QString::fromLatin1(text)).hasMatch()) {
        jsonMessage(kNoSealedList);
        return {};
    }
    return QByteArray::fromBase64(text);
}

// The list the sealed bytes hold under the password; false after its message.
bool openSealedList(const QByteArray &sealed, const QString &password, QJsonObject *list)
{
    // 32 + 12 + 16 = 60 bytes hold no ciphertext at all, so 61 is the shortest length that goes
    // on.
    if (sealed.size() <= kSaltLength + kIvLength + kTagLength) {
        jsonMessage(kSealBroken);
        return false;
    }
    const QByteArray salt = sealed.left(kSaltLength);
    const std::string key = deriveKey(password, salt);
    // Rebuilds the helper's own format: the type byte, then everything behind the salt. A sealed
    // list of 100 bytes gives an input of 1 + 68 = 69 bytes.
    std::string input(1, char(kRawTypeByte));
    input.append(sealed.constData() + kSaltLength, size_t(sealed.size() - kSaltLength));
    X25519EncDec crypto;
    std::string plain;
    // A wrong password shows up here, because the key made from it does not open the list.
    if (key.empty() || !crypto.decrypt256(key, input, plain)) {
        jsonMessage(kSealBroken);
        return false;
    }
    QJsonParseError error;
    // The caller's object is filled only after this text has parsed as a JSON object; on each
    // failure it stays untouched.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(plain), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        jsonMessage(kNoListInside);
        return false;
    }
    *list = doc.object();
    return true;
}

} // namespace

void widget_device_table::importByJson(const QString &path)
{
    // An empty file or a picture is said at once, not after a password.
    const QByteArray sealed = sealedListOf(path);
    if (sealed.isEmpty())
        return;
    const QString password = getPasswordkey();
    if (password.isEmpty())
        return;
    QJsonObject list;
    if (openSealedList(sealed, password, &list))
        ParseJsonForDevList(list);
}

// The same path as importByJson, with the password handed in by the caller instead of asked for.
void widget_device_table::ImportDevinfoJson(const QString &path, const QString &password)
{
    const QByteArray sealed = sealedListOf(path);
    QJsonObject list;
    if (!sealed.isEmpty() && openSealedList(sealed, password, &list))
        ParseJsonForDevList(list);
}

void widget_device_table::ParseJsonForDevList(const QJsonObject &document)
{
    const QJsonObject data = document.value(QStringLiteral("data")).toObject();
    // toObject gives an empty object for a missing or wrongly typed "data", so this one test
    // covers those cases too.
    if (data.isEmpty() || !data.contains(QStringLiteral("Devices")) || data.value(QStringLiteral("Devices")).isNull()) {
        jsonMessage(kNoListInside);
        return;
    }
    const QJsonArray devices = data.value(QStringLiteral("Devices")).toArray();
    if (devices.isEmpty()) {
        jsonMessage(kNoDevices);
        return;
    }
    clearRefusedEntries();
    // An id written as a string keeps all 64 bits. A number goes through a double, which is exact
    // up to 2^53; any other kind of value gives 0.
    auto number = [](const QJsonValue &v) -> quint64 {
        if (v.isString())
            return v.toString().toULongLong();
        return v.isDouble() ? quint64(v.toDouble()) : 0;
    };
    const bool hasGroups = data.contains(QStringLiteral("Groups")) && !data.value(QStringLiteral("Groups")).isNull();
    const bool hasChannels =
        data.contains(QStringLiteral("Channels")) && !data.value(QStringLiteral("Channels")).isNull();
    const bool welgar = kvedition::is("WELGAR");
    for (const QJsonValue &value : devices) {
        const QJsonObject o = value.toObject();
        kvDevInfo info;
        info.name = o.value(QStringLiteral("Devicename")).toString();
        info.address = o.value(QStringLiteral("Address")).toString();
        // A missing field reads as 0 and one that is no port as -1. Neither stops here:
        // MergeDevInfo decides, once it knows how the device is reached.
        info.port = kvdevlist::readPort(o.value(QStringLiteral("Port")).toVariant());
        info.id = number(o.value(QStringLiteral("nID")));
        info.groupId = number(o.value(QStringLiteral("GroupID")));
        info.loginPortType = o.value(QStringLiteral("LoginPortType")).toString();
        info.userName = o.value(QStringLiteral("UserName")).toString();
        info.password = o.value(QStringLiteral("Password")).toString();
        info.deviceType = o.value(QStringLiteral("DeviceType")).toString();
        info.protocol = o.value(QStringLiteral("Protocol")).toString();
        const QString oem = o.value(QStringLiteral("OemType")).toString();
        if (welgar && !oem.isEmpty())
            info.protocol = oem;
        // With false the device is passed to addDeviceItem at once instead of being kept in the
        // import maps.
        MergeDevInfo(info, false);
    }
    // Channels without their groups cannot be placed: the devices come alone.
    if (hasChannels && !hasGroups)
        jsonMessage(kDevicesOnly);
    insertPending();
    // What was left out is said last: it is what the operator must act on.
    showRefusedPorts();
}

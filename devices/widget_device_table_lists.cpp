// Device list files of the device table: export and import in XML and as a
// workbook, and the merge of imported devices, groups and channels.
#include "CXmlLanguage.h"
#include "KvDevicesTree.h"
#include "DevReport.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelEnv.h"
#include "KvEquipmentTable.h"
#include "KvFileDialog.h"
#include "KvAddressRules.h"
#include "KvDeviceFieldRules.h"
#include "KvFlowlayout.h"
#include "KvWorkbook.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Device_Add.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvLineEdit.h"
#include "kvTreeModel.h"
#include "kvVendorDispatch.h"
#include "widget_device_table.h"

#include <QDebug>
#include <cmath>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QPair>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>

namespace {

constexpr int kListMessageMs = 3000;
constexpr int kNoSelection = 1847;
constexpr int kSaveFailed = 1854;
constexpr int kBadWorkbook = 1876;
constexpr int kListOwnProtocolText = 567;
constexpr int kCredentialsLeftOut = 3860;
constexpr int kChannelNameMax = 31;
// Suffix numbers run from 0 to 9999.
constexpr int kSuffixRange = 10000;
// MergeGrpInfo never imports a group with this id, and impDelGroup hangs groups that lose their
// parent under it.
constexpr quint64 kRootGroupId = 1;
// The login port kinds are 0 for http, 1 for https and 2 for media, as MergeDevInfo maps them; 3
// stands for automatic and is the fallback.
constexpr int kAutoPort = 3;
constexpr int kReportQuestion = 2766;
constexpr int kReportTitle = 107;
constexpr int kReportRunning = 2763;
constexpr int kFileUnreadable = 3780;
constexpr int kFileEmpty = 3781;
constexpr int kNotXmlText = 3785;
constexpr int kNoListElements = 3786;
constexpr int kEmptyOlderGroup = 3787;
constexpr int kPortsRefused = 3950;
constexpr int kCredentialsRefused = 4553;
constexpr int kNoHostRefused = 4436;
constexpr int kOnvifAddressRefused = 4437;
constexpr int kLinkLocalRefused = 4706;
constexpr int kReportHoldsNoDevice = 4535;

// Shared by all device tables, as the password asker is. While it is empty, chosenFile shows its
// dialogs.
widget_device_table::FileChooser &fileChooser()
{
    static widget_device_table::FileChooser chooser;
    return chooser;
}

void plainMessage(const QString &text) { Msg()->setMsg(text, false, 0, false, kListMessageMs, true); }
void successMessage(const QString &text) { Msg()->setMsg(text, true, 3, false, kListMessageMs, true); }

// 2^64 as a double: no quint64 holds it or more (a spreadsheet that saved
// 18446744073709551615 keeps 1.8446744073709552E19, which is 2^64).
constexpr double kPast64Bits = 18446744073709551616.0;

// Converting a double outside the target's range is undefined in C++, so both ends are caught
// first. Negative numbers and NaN give 0, 3.9 gives 3, and 2^64 gives the largest quint64.
quint64 fromDouble(double d)
{
    if (!(d > 0))
        return 0;
    return d >= kPast64Bits ? ~quint64(0) : quint64(d);
}

quint64 u64(const QVariant &v)
{
    // Numbers as read from a workbook: exact, without a detour through text.
    if (v.userType() == QMetaType::LongLong)
        return quint64(qMax<qlonglong>(0, v.toLongLong()));
    if (v.userType() == QMetaType::Double)
        return fromDouble(v.toDouble());
    bool ok = false;
    // Whole numbers in text are read without a double, so ids keep all 64 bits. Only when this
    // fails is the text tried as a double: "9000.0" gives 9000, "-5" gives 0 and a word gives 0.
    const quint64 n = v.toString().trimmed().toULongLong(&ok);
    if (ok)
        return n;
    const double d = v.toDouble(&ok);
    return ok ? fromDouble(d) : 0;
}

// A channel's stream type as the workbook writes it: its signed value
// (kvChannelData::getStreamType), -1 while none is chosen. A spreadsheet
// keeps -1 exactly, where the unset value as an unsigned number
// (18446744073709551615, above 2^53) became another number once the sheet
// was saved. The XML text keeps the unsigned number, exact as text; both
// forms read as unset.
quint64 streamTypeOf(const QVariant &v)
{
    bool whole = false;
    // "-1" reads as a negative whole number and so as unset. "18446744073709551615" is too large
    // for a signed read, leaves whole false and goes on to u64, which returns the same unset
    // value.
    const qlonglong n = v.toString().trimmed().toLongLong(&whole);
    if ((whole && n < 0) || (v.userType() == QMetaType::Double && v.toDouble() < 0))
        return ~quint64(0);
    return u64(v);
}

// Negative numbers do not survive, because u64 makes them 0: "-3" gives 0.
int toInt(const QVariant &v) { return int(qint64(u64(v))); }

// The factory type and the protocol column's text of a JSON entry's protocol.
QPair<int, QString> protocolOf(const QString &protocol)
{
    // Each entry pairs the factory type with the id of its column text. The match is
    // case-sensitive, and a name found nowhere in this function ends as type 0.
    static const QMap<QString, QPair<int, int>> protocols{
        {QStringLiteral("onvif"), {3, 570}}, {QStringLiteral("hk"), {1, 568}}, {QStringLiteral("dh"), {2, 569}}};
    if (protocols.contains(protocol))
        return {protocols.value(protocol).first, LoadStringFromID(protocols.value(protocol).second)};
    if (protocol == QLatin1String("welgar"))
        return {6, QStringLiteral("WELGAR")};
    if (protocol == QLatin1String("ostreviblue"))
        return {7, QStringLiteral("Ostrevi Blue")};
    return {0, LoadStringFromID(kListOwnProtocolText)};
}

// 9000.0 is a port, 9000.5 is not, and NaN fails the first comparison. The range is tested here so
// that callers can convert to int afterwards.
bool wholePort(double d) { return d >= 0 && d <= kvaddress::kMaxPort && d == std::floor(d); }

// A chooser that has been set replaces both dialogs. Callers take an empty result as a cancelled
// choice.
QString chosenFile(bool save, const QStringList &filters, QWidget *parent)
{
    if (fileChooser())
        return fileChooser()(save, filters);
    if (!save) {
        // Opening: the client's file dialog, in the folder last used.
        KvFileDialog dialog;
        dialog.m_fileMode = QFileDialog::ExistingFile;
        dialog.m_acceptMode = QFileDialog::AcceptOpen;
        if (!Model_ServiceLocator::s_bcurPath.isEmpty())
            dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
        dialog.m_filterList = filters;
        dialog.showDialog();
        return dialog.m_strFile;
    }
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setViewMode(QFileDialog::Detail);
    auto *delegate = new KvItemDelegate;
    // setItemDelegate does not take ownership, so the dialog is made the parent and frees the
    // delegate when it goes out of scope.
    delegate->setParent(&dialog);
    dialog.setItemDelegate(delegate);
    dialog.setNameFilters(filters);
    // The list of files is tested too, since first() on an empty list is not allowed.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

// One device row of an XML element or a workbook row, as read.
struct widget_device_table::DeviceRow {
    QString name, ip, deviceType, agreementType, p2pId, user, password;
    // Despite its name this is the factory type; it ends in m_factoryType.
    int protocol = 0;
    int port = 0; // kvdevlist::readPort: -1 for a field that is no port
    uint channelNum = 0;
    // 0 means the device is reached by its address; another value means it is reached by its
    // identifier.
    int loginType = 0;
    bool keepLoginType = false; // the file says 0 in so many words
    // The id from the file. It keys the device in m_importDevices, and the channels of the file
    // refer to it.
    quint64 id = 0;
    quint64 groupId = 0;
    int devType = 0;
    // True when the row names its login port kind. Without it UpdateImportPort looks at the device
    // port.
    bool hasPorts = false;
    int webPort = 0, mediaPort = 0;
    int loginPortType = kAutoPort;
    bool queue = false; // XML: also queue the device for the device-only end
};

// Three outcomes have to stay apart: a valid port, 0 for a field left empty, and -1 for a field
// that holds something else. devicePortFits later decides whether 0 is acceptable.
int kvdevlist::readPort(const QVariant &field)
{
    constexpr int kNoPort = -1;
    switch (field.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        // The range is tested at full width before narrowing to int. A quint16 conversion would
        // turn 70000 into 4464 and make a wrong port look right; here it gives -1.
        const qlonglong n = field.toLongLong();
        return n >= 0 && n <= kvaddress::kMaxPort ? int(n) : kNoPort;
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qulonglong n = field.toULongLong();
        return n <= qulonglong(kvaddress::kMaxPort) ? int(n) : kNoPort;
    }
    case QMetaType::Double:
        return wholePort(field.toDouble()) ? int(field.toDouble()) : kNoPort;
    default:
        break;
    }
    // Text from XML arrives here, and so does a missing JSON field or an empty cell, whose text is
    // empty.
    const QString text = field.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return n >= 0 && n <= kvaddress::kMaxPort ? int(n) : kNoPort;
    const double d = text.toDouble(&ok); // "9000.0", as a workbook may hold it
    return ok && wholePort(d) ? int(d) : kNoPort;
}

// A device reached by its identifier may leave the port at 0; one reached by its address may not.
// The -1 from readPort fails in both cases.
bool kvdevlist::devicePortFits(int port, bool byIdentifier)
{
    return port <= kvaddress::kMaxPort && port >= (byIdentifier ? 0 : kvaddress::kMinPort);
}

// Expects whatever the login will use, an address or an identifier, and names the first reason
// against it. The caller must have settled the login kind before.
kvdevlist::EntryAddress kvdevlist::entryAddress(const QString &reached, int factoryType)
{
    const QString text = reached.trimmed();
    const kvaddress::HostProblem problem = kvaddress::hostProblem(text);
    if (problem == kvaddress::HostProblem::NoHostAddress)
        return EntryAddress::NoHost;
    if (problem == kvaddress::HostProblem::LinkLocalWithoutZone)
        return EntryAddress::LinkLocalWithoutZone;
    // The limit counts UTF-8 bytes, not letters, and applies to ONVIF devices only, so the result
    // depends on the factory type passed in.
    if (DeviceIteminfo::getVendor(factoryType) == kVendorOnvif && text.toUtf8().size() > kvaddress::kOnvifAddressBytes)
        return EntryAddress::OnvifTooLong;
    return EntryAddress::Kept;
}

// True means the entry is refused and its name noted for the closing message. Unlike
// refuseEntryPort it does not touch m_importIdMap; callers whose entries carry ids do that
// themselves.
bool widget_device_table::refuseEntryAddress(const QString &entry, const QString &reached, int factoryType)
{
    switch (kvdevlist::entryAddress(reached, factoryType)) {
    case kvdevlist::EntryAddress::Kept:
        return false;
    case kvdevlist::EntryAddress::NoHost:
        qDebug() << "device list entry at an address no host has not imported:" << entry;
        m_addressesRefused << entry;
        return true;
    case kvdevlist::EntryAddress::OnvifTooLong:
        qDebug() << "ONVIF device list entry whose address its login cannot take not imported:" << entry;
        m_onvifAddressesRefused << entry;
        return true;
    case kvdevlist::EntryAddress::LinkLocalWithoutZone:
        qDebug() << "device list entry at a link-local address without its interface not imported:" << entry;
        m_linkLocalRefused << entry;
        return true;
    }
    return false;
}

// The XML, JSON and workbook readers each call this before their first entry, so the closing
// message names entries of the current file only.
void widget_device_table::clearRefusedEntries()
{
    m_portsRefused.clear();
    m_credentialsRefused.clear();
    m_addressesRefused.clear();
    m_onvifAddressesRefused.clear();
    m_linkLocalRefused.clear();
}

// Only notes the entry; the caller still has to leave it out.
void widget_device_table::refuseEntryPort(const QString &entry, quint64 groupId, quint64 id)
{
    qDebug() << "device list entry with a port outside 1 to 65535 not imported:" << entry;
    m_portsRefused << entry;
    // Its group and channels go with it, as with a device already present.
    m_importIdMap.insert(groupId, id);
}

// True means refused, and the caller must not create the device. The entry is then also in
// m_importIdMap, so its group and channels are skipped.
bool widget_device_table::refuseEntryCredentials(const QString &entry, const QString &user, const QString &password,
                                                 quint64 groupId, quint64 id)
{
    // Stored as nothing, the password would log in this session and be
    // empty at the next start: the entry is not taken, and said.
    if (kvdevicefields::storesWhole(user) && kvdevicefields::storesWhole(password))
        return false;
    qDebug() << "device list entry whose user or password the table cannot store not imported:" << entry;
    m_credentialsRefused << entry;
    m_importIdMap.insert(groupId, id);
    return true;
}

// Covers all five kinds of refusal, not just ports. They are joined into one message with a line
// per kind, and nothing is shown when no entry was refused. The lists are kept until the next
// import clears them.
void widget_device_table::showRefusedPorts()
{
    QStringList said;
    if (!m_portsRefused.isEmpty())
        said << LoadStringFromID(kPortsRefused).arg(m_portsRefused.join(QStringLiteral(", ")));
    if (!m_credentialsRefused.isEmpty())
        said << LoadStringFromID(kCredentialsRefused).arg(m_credentialsRefused.join(QStringLiteral(", ")));
    if (!m_addressesRefused.isEmpty())
        said << LoadStringFromID(kNoHostRefused).arg(m_addressesRefused.join(QStringLiteral(", ")));
    if (!m_onvifAddressesRefused.isEmpty())
        said << LoadStringFromID(kOnvifAddressRefused).arg(m_onvifAddressesRefused.join(QStringLiteral(", ")));
    if (!m_linkLocalRefused.isEmpty())
        said << LoadStringFromID(kLinkLocalRefused).arg(m_linkLocalRefused.join(QStringLiteral(", ")));
    if (!said.isEmpty())
        plainMessage(said.join(QLatin1Char('\n')));
}

void widget_device_table::setFileChooser(FileChooser chooser) { fileChooser() = std::move(chooser); }

// Gives other classes access to the same choice of file, including a chooser that has been set.
QString widget_device_table::chooseFile(bool save, const QStringList &filters, QWidget *parent)
{
    return chosenFile(save, filters, parent);
}

// The order is part of the contract with importByxlsx, which pairs these names by position with
// its minimum column counts and its row readers.
QStringList widget_device_table::getAllSheetList()
{
    return {QStringLiteral("Devices"), QStringLiteral("Groups"), QStringLiteral("Channels")};
}

// ---- export ------------------------------------------------------------------------------------

void widget_device_table::exportDevice()
{
    // The selection only has to be non-empty here. The JSON export writes just the selected
    // devices, while the XML list and the workbook write all devices of the model.
    if (!m_pModel || m_pModel->getSelectDevice().isEmpty()) {
        plainMessage(LoadStringFromID(kNoSelection));
        return;
    }
    QString path = chosenFile(true, {QStringLiteral("*.json")}, this);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    Model_ServiceLocator::s_bcurPath = info.absolutePath();
    const QString suffix = info.suffix();
    // Cuts off only the last suffix: "site.north.xls" gives the base "site.north". A name without
    // a dot is kept whole, so "list" is later saved as "list.xml".
    const QString base = info.fileName().contains(QLatin1Char('.'))
                             ? info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                             : info.absoluteFilePath();
    // exportXml and exportByXlsx append to this list without clearing it, so it has to be emptied
    // before either runs.
    m_credentialsLeftOut.clear();
    const bool xlsx = suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
    if (xlsx || suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
        // A workbook keeps the ".xls" name that other installations read,
        // or the ".xlsx" the operator chose: under ".xls" a workbook asked
        // for as ".xlsx" was refused by readers that go by the name, and a
        // spreadsheet warned that its content did not match it.
        path = base + (xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls"));
        kvwritefolder::WholeFile written = kvwritefolder::WholeFile::NotWritten;
        if (!exportByXlsx(path, &written)) {
            plainMessage(kvwritefolder::notWrittenText(written, path, kSaveFailed));
            return;
        }
        successMessage(path);
    } else if (suffix == QLatin1String("json")) {
        // The JSON export reports its own result. It also leaves no credentials out, so the
        // closing message below does not concern it.
        exportByJson(path);
        return;
    } else {
        path = base + QStringLiteral(".xml");
        // Told as saved only once the whole list is on the disk; a list the
        // disk cannot take leaves a list saved under the name before as it was.
        const kvwritefolder::WholeFile written =
            kvwritefolder::writeWhole(path, exportXml(), kvwritefolder::Existing::Replace);
        if (written != kvwritefolder::WholeFile::Saved) {
            plainMessage(kvwritefolder::notWrittenText(written, path, kSaveFailed));
            return;
        }
        successMessage(path);
    }
    // Shown after the success message, because the list was saved: it names the devices whose user
    // or password did not go into it.
    if (!m_credentialsLeftOut.isEmpty())
        plainMessage(LoadStringFromID(kCredentialsLeftOut).arg(m_credentialsLeftOut.join(QStringLiteral(", "))));
}

namespace {

// The encoded credential, or nothing when it does not fit (over 32 UTF-8 bytes).
bool encodedCredential(const QString &text, QString &out)
{
    out = widget_device_table::EncodeString(text);
    // An empty credential encodes to nothing and is still valid. Only a text that is not empty and
    // yet gives nothing counts as not fitting.
    return text.isEmpty() || !out.isEmpty();
}

} // namespace

// Builds the list in memory and leaves the writing to the caller. As a side effect it adds the
// devices with credentials that did not fit to m_credentialsLeftOut.
QByteArray widget_device_table::exportXml()
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("tree"));
    doc.appendChild(root);
    const QList<DeviceIteminfo *> list = m_pModel ? m_pModel->devices() : QList<DeviceIteminfo *>();
    for (DeviceIteminfo *d : list) {
        QDomElement e = doc.createElement(QStringLiteral("Devices"));
        e.setAttribute(QStringLiteral("DeviceName"), d->m_name);
        e.setAttribute(QStringLiteral("IP"), d->m_address);
        e.setAttribute(QStringLiteral("DeviceType"), d->m_equipmentType);
        // The attribute names do not match the fields one to one: Protocol holds the factory type,
        // MediaPort holds m_port, and PrivatePort further down holds m_mediaPort. The XML reader
        // maps them back in the same way, so both sides have to change together.
        e.setAttribute(QStringLiteral("Protocol"), d->m_factoryType);
        e.setAttribute(QStringLiteral("AgreementType"), d->m_agreementType);
        e.setAttribute(QStringLiteral("MediaPort"), d->m_port);
        e.setAttribute(QStringLiteral("ChannelNum"), d->m_channelNum);
        e.setAttribute(QStringLiteral("P2PID"), d->m_p2pId);
        e.setAttribute(QStringLiteral("m_nLoginType"), d->m_loginType);
        e.setAttribute(QStringLiteral("nID"), QString::number(d->m_id));
        e.setAttribute(QStringLiteral("GroupID"), QString::number(d->m_groupId));
        // Tells the reader to decode UserName and Password. Without this mark it would take the
        // encoded text as the credential itself.
        e.setAttribute(QStringLiteral("encode"), 1);
        e.setAttribute(QStringLiteral("DevType"), d->m_devType);
        e.setAttribute(QStringLiteral("HttpPort"), d->m_webPort);
        e.setAttribute(QStringLiteral("PrivatePort"), d->m_mediaPort);
        e.setAttribute(QStringLiteral("LoginPortType"), d->m_loginPortType);
        QString user, password;
        const bool userFits = encodedCredential(d->m_user, user);
        const bool passwordFits = encodedCredential(d->m_password, password);
        if (userFits)
            e.setAttribute(QStringLiteral("UserName"), user);
        if (passwordFits)
            e.setAttribute(QStringLiteral("Password"), password);
        // The device is exported all the same, without the attribute that did not fit. Its name is
        // noted once even if both are missing.
        if (!userFits || !passwordFits)
            m_credentialsLeftOut << d->m_name;
        root.appendChild(e);
    }
    // Groups and channels have to follow the devices. The reader treats a file whose last list
    // element is a device as a device-only list, and it needs to know the skipped devices before
    // it meets their groups.
    exportGroup(doc, root);
    QByteArray bytes;
    QTextStream out(&bytes);
    // Device and group names may hold any letters, so the encoding must not depend on the system's
    // setting.
    out.setCodec("UTF-8");
    doc.save(out, 1);
    // The stream buffers its output; what is still held back has to reach the array before it is
    // returned.
    out.flush();
    return bytes;
}

// Writes both groups and channels, groups first. Ids go out as decimal text, which u64 reads back
// with all 64 bits.
void widget_device_table::exportGroup(QDomDocument &doc, QDomElement &root)
{
    for (kvGroupData *g : kvdevices::listGroups()) {
        QDomElement e = doc.createElement(QStringLiteral("Groups"));
        e.setAttribute(QStringLiteral("GroupName"), g->itemName());
        e.setAttribute(QStringLiteral("ID"), QString::number(g->m_id));
        e.setAttribute(QStringLiteral("ParentID"), QString::number(g->m_parentId));
        root.appendChild(e);
    }
    for (kvChannelData *c : kvdevices::listChannels()) {
        QDomElement e = doc.createElement(QStringLiteral("Channels"));
        e.setAttribute(QStringLiteral("ID"), QString::number(c->m_id));
        e.setAttribute(QStringLiteral("GroupID"), QString::number(c->m_groupId));
        e.setAttribute(QStringLiteral("DeviceID"), QString::number(c->m_deviceId));
        e.setAttribute(QStringLiteral("ChannelName"), c->itemName());
        e.setAttribute(QStringLiteral("number"), QString::number(c->m_no));
        e.setAttribute(QStringLiteral("StreamType"), QString::number(c->m_streamType));
        root.appendChild(e);
    }
}

// Returns true only when the workbook is saved. outcome may be null; otherwise it receives the
// reason, which the caller needs for its message.
bool widget_device_table::exportByXlsx(const QString &path, kvwritefolder::WholeFile *outcome)
{
    KvWorkbook book;
    book.addSheet(QStringLiteral("Channels"));
    // The reader goes by column position and does not read these heads. A change of order here
    // needs the same change in importByxlsx. The order of the sheets is free, since they are
    // selected by name.
    const QStringList channelHeads{"StreamType", "DeviceID", "ID", "GroupID", "ChannelName", "number"};
    for (int c = 0; c < channelHeads.size(); ++c)
        book.write(1, c + 1, channelHeads.at(c));
    int row = 2;
    for (kvChannelData *ch : kvdevices::listChannels()) {
        book.write(row, 1, qlonglong(ch->getStreamType()));
        book.write(row, 2, qulonglong(ch->m_deviceId));
        book.write(row, 3, QString::number(ch->m_id));
        book.write(row, 4, QString::number(ch->m_groupId));
        book.write(row, 5, ch->itemName());
        book.write(row, 6, qulonglong(ch->m_no));
        ++row;
    }
    book.addSheet(QStringLiteral("Devices"));
    const QStringList deviceHeads{"AgreementType", "IP",      "nID",           "DeviceName", "P2PID",     "Protocol",
                                  "MediaPort",     "ChannelNum", "DevType",    "m_nLoginType", "DeviceType", "GroupID",
                                  "encode",        "UserName",   "Password",   "HttpPort",   "PrivatePort", "LoginPortType"};
    for (int c = 0; c < deviceHeads.size(); ++c)
        book.write(1, c + 1, deviceHeads.at(c));
    row = 2;
    const QList<DeviceIteminfo *> list = m_pModel ? m_pModel->devices() : QList<DeviceIteminfo *>();
    for (DeviceIteminfo *d : list) {
        // These values fill columns 1 to 13 in the order of the heads, the last being the fixed 1
        // under "encode". Columns 14 to 18 are written one by one below, because the credentials
        // may be left blank.
        const QList<QVariant> cells{d->m_agreementType, d->m_address,      qulonglong(d->m_id),  d->m_name,
                                    d->m_p2pId,          d->m_factoryType,  uint(d->m_port),      d->m_channelNum,
                                    d->m_devType,        d->m_loginType,    d->m_equipmentType,   qulonglong(d->m_groupId),
                                    1};
        for (int c = 0; c < cells.size(); ++c)
            book.write(row, c + 1, cells.at(c));
        QString user, password;
        const bool userFits = encodedCredential(d->m_user, user);
        const bool passwordFits = encodedCredential(d->m_password, password);
        if (userFits)
            book.write(row, 14, user);
        if (passwordFits)
            book.write(row, 15, password);
        if (!userFits || !passwordFits)
            m_credentialsLeftOut << d->m_name;
        book.write(row, 16, uint(d->m_webPort));
        book.write(row, 17, uint(d->m_mediaPort));
        book.write(row, 18, d->m_loginPortType);
        ++row;
    }
    book.addSheet(QStringLiteral("Groups"));
    // The parent comes before the group's own id here; the reader takes columns 2 and 3 in that
    // order.
    book.write(1, 1, QStringLiteral("GroupName"));
    book.write(1, 2, QStringLiteral("ParentID"));
    book.write(1, 3, QStringLiteral("ID"));
    row = 2;
    for (kvGroupData *g : kvdevices::listGroups()) {
        book.write(row, 1, g->itemName());
        book.write(row, 2, qulonglong(g->m_parentId));
        book.write(row, 3, qulonglong(g->m_id));
        ++row;
    }
    // Whole or not at all, as the other lists are.
    const kvwritefolder::WholeFile written =
        kvwritefolder::writeWhole(path, book.toBytes(), kvwritefolder::Existing::Replace);
    if (outcome)
        *outcome = written;
    return written == kvwritefolder::WholeFile::Saved;
}

// ---- import ------------------------------------------------------------------------------------

void widget_device_table::clearImportState()
{
    // Everything read but not yet handed on is freed at once. The pending queue is released only
    // when no job is running, since running jobs may still need it.
    freeImportState();
    if (m_jobsInFlight == 0) {
        ++m_jobsInFlight; // releasePending counts one finished job
        releasePending();
    }
}

void widget_device_table::freeImportState()
{
    // Devices the XML reader also queued belong to the queue.
    QSet<DeviceIteminfo *> queued;
    for (const kvDeviceInfos &entry : qAsConst(m_pendingDevices))
        queued.insert(dynamic_cast<DeviceIteminfo *>(entry.device));
    // A device can be in the import map and in the pending queue at the same time. Deleting it
    // here would leave the queue with a dangling pointer, so only devices outside the queue are
    // freed.
    for (DeviceIteminfo *d : qAsConst(m_importDevices))
        if (!queued.contains(d))
            delete d;
    m_importDevices.clear();
    qDeleteAll(m_importGroups);
    m_importGroups.clear();
    qDeleteAll(m_importChannels);
    m_importChannels.clear();
    m_importIdMap.clear();
    m_importStrings.clear();
    m_importDelGroupIds.clear();
}

void widget_device_table::importDevice()
{
    // Runs before the file is chosen, so a cancelled choice also drops what an earlier import left
    // behind.
    clearImportState();
    // The workbook the export writes under ".xlsx" is offered too.
    const QString path = chosenFile(false,
                                    {QStringLiteral("*.json"), QStringLiteral("*.xml"), QStringLiteral("*.xls"),
                                     QStringLiteral("*.xlsx")},
                                    this);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // Remembered even if the file turns out to be unreadable; the next file dialog opens in this
    // folder.
    Model_ServiceLocator::s_bcurPath = info.absolutePath();
    // A workbook is known by its content (a ZIP archive), whatever its suffix says.
    if (KvWorkbook::isZipFile(path)) {
        importByxlsx(path);
        return;
    }
    if (info.suffix() == QLatin1String("json")) {
        importByJson(path);
        return;
    }
    // Each stop says what the file is not, as the JSON reader does.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        plainMessage(LoadStringFromID(kFileUnreadable));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        // As in the JSON reader, no bytes can mean an empty file or a failed read, and the error
        // state decides.
        plainMessage(LoadStringFromID(file.error() == QFileDevice::NoError ? kFileEmpty : kFileUnreadable));
        return;
    }
    QDomDocument doc;
    if (!doc.setContent(bytes, true)) {
        plainMessage(LoadStringFromID(kNotXmlText));
        return;
    }
    // Only direct children of the root count, and the root's own name is not looked at. A single
    // known element is enough to go on; unknown ones are passed over later.
    const QDomNodeList nodes = doc.documentElement().childNodes();
    bool listElements = false;
    for (int i = 0; i < nodes.size() && !listElements; ++i) {
        const QString tag = nodes.at(i).toElement().tagName();
        listElements = tag == QLatin1String("Devices") || tag == QLatin1String("Groups")
                       || tag == QLatin1String("Channels") || tag == QLatin1String("Group");
    }
    if (!listElements) {
        plainMessage(LoadStringFromID(kNoListElements));
        return;
    }
    analysis_xmlimportdev(nodes);
}

// Collects the names already taken, those in the tree or model and those of the running import,
// then draws numbers until one gives a free name. It changes nothing itself; the caller stores the
// result.
QString widget_device_table::freeImportName(const QString &base, int position, bool group) const
{
    QSet<QString> used;
    if (group) {
        if (kvTreeModel *tree = kvdevices::groupTree())
            for (kvGroupData *g : tree->groups())
                if (g)
                    used.insert(g->itemName());
        // Groups read earlier from the same file are not in the tree yet, so they are counted
        // separately. The same holds for the devices below.
        for (kvGroupData *g : m_importGroups)
            used.insert(g->itemName());
    } else {
        if (m_pModel)
            for (DeviceIteminfo *d : m_pModel->devices())
                used.insert(d->m_name);
        for (DeviceIteminfo *d : m_importDevices)
            used.insert(d->m_name);
        // Holds the new names already given to renamed devices, so two of them cannot end up with
        // the same one.
        for (const QString &n : m_importStrings)
            used.insert(n);
    }
    // Drawn again until free: a number once drawn may be in use already.
    for (;;) {
        const int n = int(QRandomGenerator::global()->bounded(kSuffixRange));
        // "Gate" with 42 drawn becomes "Gate(42)" for a negative position and "Gate(42_3)" for
        // position 3. The loop ends as long as one of the 10000 numbers is still free for this
        // base.
        const QString name = position < 0 ? QStringLiteral("%1(%2)").arg(base).arg(n)
                                          : QStringLiteral("%1(%2_%3)").arg(base).arg(n).arg(position);
        if (!used.contains(name))
            return name;
    }
}

// Turns one row into a device, or returns null when it is refused or already present. In both of
// those cases the row's group and device ids go into m_importIdMap, so that ImportDevToDb can drop
// what belongs to it. A new device is owned by the import map until it is handed on.
DeviceIteminfo *widget_device_table::importDeviceRow(DeviceRow &row)
{
    // row.name may be replaced further down, but messages should name the entry as the operator
    // finds it in the file.
    const QString readName = row.name;
    if (row.ip.isEmpty() || !row.p2pId.isEmpty()) {
        bool isAddress = true;
        int kind = row.loginType;
        int a = 0, b = 0;
        // Works out the login kind from the identifier and may tidy the identifier itself. A row
        // that states login type 0 keeps it, whatever comes out here.
        Widget_Device_Add::setDeviceLoginType(isAddress, kind, a, b, row.p2pId);
        if (!row.keepLoginType)
            row.loginType = kind;
    }
    // Comes after the login kind is settled, because port 0 is accepted only for a device reached
    // by its identifier. The two extra ports may be 0, but not -1.
    if (!kvdevlist::devicePortFits(row.port, row.loginType != 0) || row.webPort < 0 || row.mediaPort < 0) {
        refuseEntryPort(readName.isEmpty() ? (row.ip.isEmpty() ? row.p2pId : row.ip) : readName, row.groupId, row.id);
        return nullptr;
    }
    // Its group and channels go with it, as with a device already present.
    if (refuseEntryAddress(readName.isEmpty() ? (row.ip.isEmpty() ? row.p2pId : row.ip) : readName,
                           row.loginType == 0 ? row.ip : row.p2pId, row.protocol)) {
        m_importIdMap.insert(row.groupId, row.id);
        return nullptr;
    }
    const QList<DeviceIteminfo *> list = m_pModel ? m_pModel->devices() : QList<DeviceIteminfo *>();
    for (DeviceIteminfo *d : list) {
        const bool sameAddress = !row.ip.isEmpty() && d->m_loginType == 0 && d->m_address == row.ip
                                 && d->m_port == row.port;
        const bool sameId = row.loginType != 0 && d->m_loginType != 0 && d->m_p2pId == row.p2pId;
        // Comes down to the same address and port, or the same identifier where both sides use
        // one. Such a device is already in the table and is not imported again.
        if (sameAddress || (row.ip.isEmpty() && sameId) || (!sameAddress && sameId)) {
            m_importIdMap.insert(row.groupId, row.id);
            return nullptr;
        }
        if (d->m_name == row.name) {
            // Starts from the name in the file, so suffixes do not pile up. The new name is free
            // among all devices of the model, so the rest of the loop does not rename it again.
            row.name = freeImportName(readName, -1, false);
            // ImportDevToDb looks up this entry by device id to give the device's channels the new
            // name.
            m_importStrings.insert(row.id, row.name);
        }
    }
    // Tested after the search for existing devices, so a device that is already present is skipped
    // without complaint about its credentials.
    if (refuseEntryCredentials(readName.isEmpty() ? (row.ip.isEmpty() ? row.p2pId : row.ip) : readName, row.user,
                               row.password, row.groupId, row.id))
        return nullptr;
    auto *device = new DeviceIteminfo(true, nullptr);
    device->m_name = row.name;
    device->m_address = row.ip;
    device->m_port = row.port;
    device->m_user = row.user;
    device->m_password = row.password;
    device->m_channelNum = row.channelNum;
    device->m_factoryType = row.protocol;
    device->m_agreementType = row.agreementType;
    device->m_p2pId = row.p2pId;
    device->m_equipmentType = row.deviceType;
    device->m_loginType = row.loginType;
    device->m_groupId = row.groupId;
    device->m_id = qlonglong(row.id);
    device->m_devType = row.devType;
    device->m_p2pIdChecked = !row.p2pId.isEmpty();
    // Each port field the row leaves out stays 0; without the login port kind
    // the row comes from an older client, whose default port may have moved.
    device->m_webPort = row.webPort;
    device->m_mediaPort = row.mediaPort;
    if (row.hasPorts) {
        device->m_loginPortType = row.loginPortType;
    } else {
        device->m_loginPortType = kAutoPort;
        UpdateImportPort(device);
    }
    // Two rows with the same id: the later one takes the place in the map. The earlier device is
    // deleted unless m_xmlRead still points to it; then analysis_xmlimportdev settles what becomes
    // of it.
    if (DeviceIteminfo *old = m_importDevices.value(row.id, nullptr)) {
        if (!m_xmlRead.contains(old))
            delete old;
    }
    m_importDevices.insert(row.id, device);
    if (row.queue)
        m_xmlRead << device;
    return device;
}

// Reads all elements first and then takes one of two ends: devices alone, or devices merged with
// the file's groups and channels. Until then m_xmlRead keeps the devices in file order, next to
// the map keyed by id.
void widget_device_table::analysis_xmlimportdev(const QDomNodeList &nodes)
{
    // The last element that counts decides. Devices followed by groups and channels end with false
    // and are merged; a file with only devices ends with true. A device that is refused or already
    // present leaves the value as it was.
    bool plainAdd = false;
    m_xmlRead.clear();
    clearRefusedEntries();
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomElement e = nodes.at(i).toElement();
        // Comments and text between the elements are nodes too; toElement makes them null
        // elements.
        if (e.isNull())
            continue;
        const QString tag = e.tagName();
        if (tag == QLatin1String("Devices")) {
            DeviceRow row;
            row.name = e.attribute(QStringLiteral("DeviceName"));
            row.ip = e.attribute(QStringLiteral("IP"));
            row.deviceType = e.attribute(QStringLiteral("DeviceType"));
            row.protocol = toInt(e.attribute(QStringLiteral("Protocol")));
            row.agreementType = e.attribute(QStringLiteral("AgreementType"));
            row.port = kvdevlist::readPort(e.attribute(QStringLiteral("MediaPort")));
            row.channelNum = uint(u64(e.attribute(QStringLiteral("ChannelNum"))));
            row.p2pId = e.attribute(QStringLiteral("P2PID"));
            row.loginType = toInt(e.attribute(QStringLiteral("m_nLoginType")));
            // Compares the text, because toInt gives 0 for a missing attribute as well. Only a
            // written "0" fixes the login type; without the attribute it is worked out from the
            // identifier.
            row.keepLoginType = e.attribute(QStringLiteral("m_nLoginType")) == QLatin1String("0");
            row.id = u64(e.attribute(QStringLiteral("nID")));
            row.groupId = u64(e.attribute(QStringLiteral("GroupID")));
            row.devType = toInt(e.attribute(QStringLiteral("DevType")));
            const bool encoded = e.hasAttribute(QStringLiteral("encode"))
                                 && e.attribute(QStringLiteral("encode")).trimmed() == QLatin1String("1");
            row.user = e.attribute(QStringLiteral("UserName"));
            row.password = e.attribute(QStringLiteral("Password"));
            // Lists without the mark carry the credentials as readable text, which must not be run
            // through the decoder.
            if (encoded) {
                row.user = DecodeString(row.user);
                row.password = DecodeString(row.password);
            }
            const QString loginPortType = e.attribute(QStringLiteral("LoginPortType"));
            row.hasPorts = !loginPortType.isEmpty();
            if (row.hasPorts)
                row.loginPortType = toInt(loginPortType);
            row.webPort = kvdevlist::readPort(e.attribute(QStringLiteral("HttpPort")));
            row.mediaPort = kvdevlist::readPort(e.attribute(QStringLiteral("PrivatePort")));
            // Also puts the device into m_xmlRead, which the device-only end needs. Workbook rows
            // leave this false.
            row.queue = true;
            if (importDeviceRow(row))
                plainAdd = true;
        } else if (tag == QLatin1String("Groups")) {
            kvGrpInfo g;
            g.name = e.attribute(QStringLiteral("GroupName"));
            g.id = u64(e.attribute(QStringLiteral("ID")));
            g.parentId = u64(e.attribute(QStringLiteral("ParentID")));
            MergeGrpInfo(g);
            plainAdd = false;
        } else if (tag == QLatin1String("Channels")) {
            kvChnInfo c;
            c.index = u64(e.attribute(QStringLiteral("ID")));
            c.groupId = u64(e.attribute(QStringLiteral("GroupID")));
            c.deviceId = u64(e.attribute(QStringLiteral("DeviceID")));
            c.name = e.attribute(QStringLiteral("ChannelName"));
            c.number = u64(e.attribute(QStringLiteral("number")));
            c.streamType = streamTypeOf(e.attribute(QStringLiteral("StreamType")));
            MergeChnInfo(c);
            plainAdd = false;
        } else if (tag == QLatin1String("Group")) {
            if (!e.hasChildNodes()) {
                // Nothing of the file is stored; the import state keeps what was read.
                plainMessage(LoadStringFromID(kEmptyOlderGroup));
                // Devices in the import map stay there until the next clearImportState. The others
                // are reachable only through m_xmlRead, so they have to be deleted before that
                // list is cleared.
                for (DeviceIteminfo *device : qAsConst(m_xmlRead))
                    if (!m_importDevices.values().contains(device))
                        delete device;
                m_xmlRead.clear();
                return;
            }
            const QDomNodeList entries = e.childNodes();
            for (int k = 0; k < entries.size(); ++k) {
                const QDomElement no = entries.at(k).toElement();
                if (no.isNull() || no.tagName() != QLatin1String("NO"))
                    continue;
                QString password = no.attribute(QStringLiteral("Password"));
                if (no.attribute(QStringLiteral("encode")).trimmed() == QLatin1String("1"))
                    password = DecodeString(password);
                QString ip = no.attribute(QStringLiteral("IP"));
                const QString entry = no.attribute(QStringLiteral("DeviceName")).isEmpty()
                                          ? ip
                                          : no.attribute(QStringLiteral("DeviceName"));
                const int port = kvdevlist::readPort(no.attribute(QStringLiteral("MediaPort")));
                // An address (a full stop, or an IPv6 address) or a P2P identifier, by the rules
                // of the add dialog, which trim the identifier.
                bool isAddress = true;
                int kind = 0;
                // A copy, because the call below may change the text it is given, while ip is
                // still needed as the file has it.
                QString id = ip;
                int a = 0, b = 0;
                Widget_Device_Add::setDeviceLoginType(isAddress, kind, a, b, id);
                if (!kvdevlist::devicePortFits(port, !isAddress)) {
                    // Noted directly rather than through refuseEntryPort: these older entries
                    // carry no device or group id that could go into m_importIdMap.
                    m_portsRefused << entry;
                    continue;
                }
                if (refuseEntryAddress(entry, ip, toInt(no.attribute(QStringLiteral("Factory")))))
                    continue;
                bool present = false;
                if (m_pModel)
                    for (DeviceIteminfo *d : m_pModel->devices())
                        present = present || (d->m_address == ip && d->m_port == port);
                if (present)
                    continue;
                const QString name = no.attribute(QStringLiteral("DeviceName"));
                // As with the newer elements, credentials are judged only after the search for a
                // device already present.
                if (!kvdevicefields::storesWhole(no.attribute(QStringLiteral("UserName")))
                    || !kvdevicefields::storesWhole(password)) {
                    m_credentialsRefused << (name.isEmpty() ? ip : name);
                    continue;
                }
                auto *device = new DeviceIteminfo(true, nullptr);
                if (isAddress) {
                    device->m_address = ip;
                    device->m_loginType = 0;
                } else {
                    device->m_p2pId = id;
                    device->m_p2pIdChecked = true;
                    device->m_loginType = kind;
                }
                device->m_name = no.attribute(QStringLiteral("DeviceName"));
                device->m_port = port;
                device->m_user = no.attribute(QStringLiteral("UserName"));
                device->m_password = password;
                device->m_factoryType = toInt(no.attribute(QStringLiteral("Factory")));
                // The protocol column names the file's protocol, as a stored device's does.
                device->m_agreementType = KvEquipmentTable::agreementTypeFor(device->m_factoryType);
                device->m_equipmentType.clear();
                device->m_devType = toInt(no.attribute(QStringLiteral("DevType")));
                device->m_ddnsServerAddr = DeviceIteminfo::editionRules().ddnsServerHost;
                // This older form names no login port kind, so the port gets the same treatment as
                // a row without one.
                UpdateImportPort(device);
                // Without an id the device cannot go into the import map; m_xmlRead is its only
                // holder until the device-only end takes it.
                m_xmlRead << device;
            }
            plainAdd = true;
        }
    }
    // The member is emptied before the devices are handed on or deleted, so it never keeps
    // pointers this object no longer owns.
    const QList<DeviceIteminfo *> read = m_xmlRead;
    m_xmlRead.clear();
    if (plainAdd) {
        // Device-only end: every new device of the file, in file order, gets a
        // group and channels of its own; the file's groups and channels are not used.
        m_importDevices.clear();
        // Groups and channels are owned by their maps and are deleted. The device map above is
        // only cleared, because its devices are also in the list read and go on from there.
        qDeleteAll(m_importGroups);
        m_importGroups.clear();
        qDeleteAll(m_importChannels);
        m_importChannels.clear();
        for (DeviceIteminfo *device : read)
            addDeviceItem(device);
        insertPending();
        showRefusedPorts();
        return;
    }
    // The merge takes the devices of the imported map; the others are not needed.
    for (DeviceIteminfo *device : read)
        if (!m_importDevices.values().contains(device))
            delete device;
    // Runs before the refusals are shown, so that message is the last one of the import.
    ImportDevToDb();
    showRefusedPorts();
}

// Works in two passes: the first only checks that all three sheets are present and wide enough,
// the second reads them. A workbook with a bad third sheet therefore changes nothing.
void widget_device_table::importByxlsx(const QString &path)
{
    clearRefusedEntries();
    KvWorkbook book;
    const bool loaded = book.load(path);
    // Minimum widths for devices, groups and channels, in the order of getAllSheetList. 15 reaches
    // up to the password; the three port columns after it are optional.
    const QList<int> minimum{15, 3, 6};
    const QStringList sheets = getAllSheetList();
    // Every sheet is checked before anything of the file is taken, also one
    // without rows below its header: its columns are those of its used range
    // (last column - first column + 1); the header's texts are not read.
    QList<int> columns;
    for (int s = 0; s < sheets.size(); ++s) {
        // A workbook that did not load is caught on the first turn and gets the same message as a
        // missing sheet.
        if (!loaded || !book.selectSheet(sheets.at(s))) {
            plainMessage(LoadStringFromID(kBadWorkbook));
            return;
        }
        columns << book.dimension().columnCount();
        if (columns.last() < minimum.at(s)) {
            plainMessage(LoadStringFromID(kBadWorkbook));
            return;
        }
    }
    for (int s = 0; s < sheets.size(); ++s) {
        // The checking pass left the last sheet selected, and the cell reads below use whichever
        // sheet is selected.
        book.selectSheet(sheets.at(s));
        const KvWorkbook::Range range = book.dimension();
        // Every row below the header up to the used range's last: counted
        // from row 1, a range that starts lower (a sheet saved without its
        // header row) would lose as many rows at its end as it has empty
        // rows above it.
        for (int r = 2; r <= range.lastRow; ++r) {
            auto cell = [&](int c) { return book.read(r, c); };
            auto text = [&](int c) { return cell(c).toString(); };
            // Devices come first for a reason: the ones skipped fill m_importIdMap, which
            // MergeGrpInfo consults when the groups are read.
            if (s == 0) {
                DeviceRow row;
                row.agreementType = text(1);
                row.ip = text(2);
                row.id = u64(cell(3));
                row.name = text(4);
                row.p2pId = text(5);
                row.protocol = toInt(cell(6));
                row.port = kvdevlist::readPort(cell(7));
                row.channelNum = uint(u64(cell(8)));
                row.devType = toInt(cell(9));
                row.loginType = toInt(cell(10));
                row.keepLoginType = row.loginType == 0;
                row.deviceType = text(11);
                row.groupId = u64(cell(12));
                // Column 13, the fixed 1 of the export, is not read: credentials in a workbook are
                // decoded in every case.
                row.user = DecodeString(text(14));
                row.password = DecodeString(text(15));
                // All three port columns have to be there. With 15 to 17 columns the row counts as
                // one without a login port kind, and its web and media ports stay 0.
                row.hasPorts = columns.at(s) >= 18;
                if (row.hasPorts) {
                    row.webPort = kvdevlist::readPort(cell(16));
                    row.mediaPort = kvdevlist::readPort(cell(17));
                    row.loginPortType = toInt(cell(18));
                }
                // The result is not needed: a new device is already in the import map, and a
                // refused one is already noted.
                importDeviceRow(row);
            } else if (s == 1) {
                kvGrpInfo g;
                g.name = text(1);
                g.parentId = u64(cell(2));
                g.id = u64(cell(3));
                MergeGrpInfo(g);
            } else {
                kvChnInfo c;
                c.streamType = streamTypeOf(cell(1));
                c.deviceId = u64(cell(2));
                c.index = u64(cell(3));
                c.groupId = u64(cell(4));
                c.name = text(5);
                c.number = u64(cell(6));
                MergeChnInfo(c);
            }
        }
    }
    ImportDevToDb();
    showRefusedPorts();
}

// ---- merge -------------------------------------------------------------------------------------

void widget_device_table::MergeDevInfo(kvDevInfo info, bool importMode)
{
    // The single address field may hold an address or an identifier, and this decides which. An
    // empty field stays an address with login type 0 and is judged by the checks below.
    bool isAddress = true;
    int loginType = 0;
    if (!info.address.isEmpty()) {
        int a = 0, b = 0;
        Widget_Device_Add::setDeviceLoginType(isAddress, loginType, a, b, info.address);
        if (isAddress)
            loginType = 0;
    }
    if (!kvdevlist::devicePortFits(info.port, !isAddress)) {
        refuseEntryPort(info.name.isEmpty() ? info.address : info.name, info.groupId, info.id);
        return;
    }
    // Needed before the address check, because the ONVIF length limit depends on the factory type.
    const QPair<int, QString> protocol = protocolOf(info.protocol);
    if (refuseEntryAddress(info.name.isEmpty() ? info.address : info.name, info.address, protocol.first)) {
        m_importIdMap.insert(info.groupId, info.id);
        return;
    }
    const QList<DeviceIteminfo *> list = m_pModel ? m_pModel->devices() : QList<DeviceIteminfo *>();
    for (int i = 0; i < list.size(); ++i) {
        DeviceIteminfo *d = list.at(i);
        // The port in a JSON list may be the device, web or media port of the device in the table,
        // so a match with one of the three is enough. The row reader compares the device port
        // only.
        if (!info.address.isEmpty() && d->m_loginType == 0 && d->m_address == info.address
            && (info.port == d->m_port || info.port == d->m_webPort || info.port == d->m_mediaPort)) {
            m_importIdMap.insert(info.groupId, info.id);
            return;
        }
        if (loginType != 0 && d->m_loginType != 0 && d->m_p2pId == info.address) {
            m_importIdMap.insert(info.groupId, info.id);
            return;
        }
        if (d->m_name == info.name) {
            // The position in the list becomes part of the suffix, for example "Gate(42_3)". The
            // name drawn is free among all devices, so later turns of this loop leave it alone.
            info.name = freeImportName(info.name, i, false);
            m_importStrings.insert(info.id, info.name);
        }
    }
    if (refuseEntryCredentials(info.name.isEmpty() ? info.address : info.name, info.userName, info.password,
                               info.groupId, info.id))
        return;
    auto *device = new DeviceIteminfo(true, nullptr);
    device->m_name = info.name;
    if (isAddress)
        device->m_address = info.address;
    else
        device->m_p2pId = info.address;
    // Set for each entry that brought an identifier; one reached by address has m_p2pId empty.
    device->m_p2pIdChecked = !device->m_p2pId.isEmpty();
    device->m_port = quint16(info.port); // in range: checked above
    device->m_user = info.userName;
    device->m_password = info.password;
    device->m_factoryType = protocol.first;
    device->m_agreementType = protocol.second;
    device->m_loginType = loginType;
    device->m_id = qlonglong(info.id);
    device->m_groupId = info.groupId;
    static const QMap<QString, int> portTypes{
        {QStringLiteral("http"), 0}, {QStringLiteral("https"), 1}, {QStringLiteral("media"), 2}};
    // A text that is not in the table, including an empty one, gives the automatic port.
    device->m_loginPortType = portTypes.value(info.loginPortType, kAutoPort);
    // Two routes: with importMode the device waits in the map for ImportDevToDb, and a later entry
    // with the same id replaces it; otherwise addDeviceItem gets it straight away. Deleting a null
    // pointer has no effect, so a first entry needs no test.
    if (importMode) {
        delete m_importDevices.value(info.id, nullptr);
        m_importDevices.insert(info.id, device);
    } else {
        addDeviceItem(device);
    }
}

// Leaves out the root and each group noted with a skipped device. The map has to be filled before
// this runs, which is why the devices of a file are expected ahead of its groups.
void widget_device_table::MergeGrpInfo(kvGrpInfo info)
{
    if (info.id == kRootGroupId || m_importIdMap.contains(info.id))
        return;
    if (kvTreeModel *tree = kvdevices::groupTree()) {
        // After a rename the loop goes on with the new name, which is already known to be free in
        // the tree.
        for (kvGroupData *g : tree->groups()) {
            if (g && g->itemName() == info.name)
                info.name = freeImportName(info.name, -1, true);
        }
    }
    auto *group = new kvGroupData();
    group->m_name = info.name;
    group->setTreeItemName(info.name);
    group->setID(info.id);
    group->m_id = info.id;
    group->setParentID(info.parentId);
    // impDelGroup follows this field when it looks for children, so it has to agree with the value
    // given to setParentID.
    group->m_parentId = info.parentId;
    delete m_importGroups.value(info.id, nullptr);
    m_importGroups.insert(info.id, group);
}

// Collects the channel whatever became of its device; ImportDevToDb drops the ones whose device
// was skipped.
void widget_device_table::MergeChnInfo(const kvChnInfo &info)
{
    auto *channel = new kvChannelData();
    channel->setGroupID(info.groupId);
    channel->setDeviceID(info.deviceId);
    // At most the letters a channel name takes, never half of one.
    channel->setTreeItemName(kvLineEdit::fitted(info.name, kChannelNameMax, 0));
    channel->setNO(info.number);
    // The unset value, all 64 bits set, becomes -1 in the signed type.
    channel->setStreamType(qint64(info.streamType));
    channel->setID(info.index);
    // A later channel with the same id replaces the earlier one, which would leak if it were only
    // overwritten in the map.
    delete m_importChannels.value(info.index, nullptr);
    m_importChannels.insert(info.index, channel);
}

// Clears up below a skipped group. Children without a device of their own are deleted and their
// children looked at in turn; a child that holds a device moves to the root. With 5 skipped, 6
// under 5 empty and 7 under 6 holding a device, 6 goes and 7 ends under group 1.
void widget_device_table::impDelGroup(quint64 parentId, QList<quint64> &dropped)
{
    // The keys are a copy, because the loop and its deeper calls remove entries from the map. An
    // id that a deeper call has already removed gives null in the lookup below.
    const QList<quint64> ids = m_importGroups.keys();
    for (quint64 id : ids) {
        kvGroupData *g = m_importGroups.value(id, nullptr);
        if (!g || g->m_parentId != parentId)
            continue;
        // Counts devices placed directly in this group, not those in groups further down; the
        // recursion finds those.
        bool holdsDevice = false;
        for (DeviceIteminfo *d : qAsConst(m_importDevices))
            holdsDevice = holdsDevice || d->m_groupId == id;
        if (holdsDevice) {
            g->m_parentId = kRootGroupId;
            g->setParentID(kRootGroupId);
            continue;
        }
        // Marks the group as skipped. The value 0 stands for no particular device.
        m_importIdMap.insert(id, 0);
        dropped << id;
        // Taken out of the map before the recursion, so groups that name each other as parent
        // cannot send it round in circles.
        m_importGroups.remove(id);
        delete g;
        impDelGroup(id, dropped);
    }
}

// Final step of the merge. It removes what belonged to skipped devices, passes renamed devices on
// to their channels and then hands all three maps to the tree. Every entry of the file must have
// been read before.
void widget_device_table::ImportDevToDb()
{
    if (!m_importGroups.isEmpty()) {
        // Copied first, because impDelGroup adds further ids to the same map while this loop runs.
        const QList<quint64> skipped = m_importIdMap.keys();
        for (quint64 parent : skipped)
            impDelGroup(parent, m_importDelGroupIds);
    }
    if (!m_importIdMap.isEmpty()) {
        QSet<quint64> skippedDevices;
        // Iterating the map yields its values, the ids of skipped devices; the keys are the group
        // ids used above.
        for (quint64 d : qAsConst(m_importIdMap))
            skippedDevices.insert(d);
        for (auto it = m_importChannels.begin(); it != m_importChannels.end();) {
            // A channel without a device, or of a skipped one, has nothing to hang on in the tree.
            // erase returns the next position, so the iterator moves on by itself only in the
            // other branch.
            if (it.value()->m_deviceId == 0 || skippedDevices.contains(it.value()->m_deviceId)) {
                delete it.value();
                it = m_importChannels.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Channels have to show the device's new name, not the one from the file.
    for (kvChannelData *c : qAsConst(m_importChannels))
        if (m_importStrings.contains(c->m_deviceId))
            c->setDevName(m_importStrings.value(c->m_deviceId));
    qDebug() << "import dev:" << m_importDevices.size() << "import group:" << m_importGroups.size()
             << "import chs:" << m_importChannels.size();
    // Without a tree nothing is handed over; the maps keep their objects until the next
    // clearImportState frees them.
    kvTreeModel *tree = kvdevices::groupTree();
    if (!tree)
        return;
    // Swapping passes ownership without copying: the tree now holds the objects, and
    // freeImportState no longer reaches them. All three maps have to be in place before importDev
    // starts.
    tree->importGroups().swap(m_importGroups);
    tree->importChannels().swap(m_importChannels);
    tree->importDevices().swap(m_importDevices);
    tree->importDev();
}

// Moves a port only when it equals the edition's old default; a port set to another value stays.
// With the rule from 8000 to 80, a device on 8000 goes to 80, while one on 9000 keeps its port.
void widget_device_table::UpdateImportPort(DeviceIteminfo *device)
{
    if (!device)
        return;
    struct Rule {
        QStringList editions;
        int from;
        int to;
    };
    static const QList<Rule> rules{
        {{"OVRA"}, 9000, 9001},
        {{"GLIVAR"}, 8080, 80},
        {{"NORMAL", "DENVAR", "WOP", "MARVITH", "PURVANE", "BEXO", "NOLVANE", "QEL"}, 9000, 80},
        {{"TARPIN"}, 8000, 80},
        {{"ZELMOT"}, 7000, 9000},
        {{"HENDRAL", "CLOMBER"}, 9000, 8080},
        {{"VASKEL"}, 7050, 80},
        {{"PELVORN"}, 9988, 80},
        {{"TOLVA"}, 9000, 85},
        {{"QIV"}, 8240, 80},
    };
    QString company = kvedition::company();
    // The OMBRY edition spelt with a hyphen follows the TOLVA rule.
    if (company.startsWith(QLatin1String("OMBRY-")))
        company = QStringLiteral("TOLVA");
    // Used for an edition that no rule lists.
    int from = 9000, to = 80;
    for (const Rule &r : rules) {
        // The first rule that names the edition wins, so an edition should be listed in one rule
        // only.
        if (r.editions.contains(company)) {
            from = r.from;
            to = r.to;
            break;
        }
    }
    if (device->m_port == from)
        device->m_port = quint16(to);
}

// ---- device information report -------------------------------------------------------------------

void widget_device_table::exportDeviceInfoMore()
{
    const QList<DeviceIteminfo *> selected = m_pModel ? m_pModel->getSelectDevice() : QList<DeviceIteminfo *>();
    if (selected.isEmpty()) {
        plainMessage(LoadStringFromID(kNoSelection));
        return;
    }
    if (!confirm(kReportQuestion, kReportTitle))
        return;
    QString path = chosenFile(true, {QStringLiteral("*.csv")}, this);
    if (path.isEmpty())
        return;
    // A name typed without the suffix still gives a CSV file, and the notice
    // of the written file shows only files it knows by their suffix.
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".csv");
    Model_ServiceLocator::s_bcurPath = QFileInfo(path).absolutePath();
    // Created once and kept. Connecting again on each export would make writeReport run several
    // times for one finished report.
    if (!m_devReport) {
        m_devReport = new DevReport(this);
        connect(m_devReport, &DevReport::getInfoFinish, this, &widget_device_table::writeReport);
    }
    if (!m_devReport->SetDeviceList(selected)) {
        plainMessage(LoadStringFromID(kReportRunning));
        return;
    }
    // Set only after the new report was accepted, so a refused request does not redirect the
    // report that is still running. writeReport reads it when the devices have answered.
    m_reportPath = path;
}

// Called when DevReport signals that it has finished. Each way out clears the collected data, so
// the next report starts empty.
void widget_device_table::writeReport()
{
    // Devices reached over the media port, and those that did not answer, are
    // left out: a report that holds none is no report, and a file written
    // empty (or over an earlier report) would be told saved.
    if (m_devReport->reportText().isEmpty()) {
        m_devReport->clearData();
        plainMessage(LoadStringFromID(kReportHoldsNoDevice));
        return;
    }
    // Whole or not at all, as the lists are.
    const kvwritefolder::WholeFile written =
        kvwritefolder::writeWhole(m_reportPath, m_devReport->reportText(), kvwritefolder::Existing::Replace);
    // Must come after the write, which still reads the report text.
    m_devReport->clearData();
    if (written != kvwritefolder::WholeFile::Saved) {
        plainMessage(kvwritefolder::notWrittenText(written, m_reportPath, kSaveFailed));
        return;
    }
    successMessage(m_reportPath);
}

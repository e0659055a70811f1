// Devices on the local network: the online-device model and the merge of the
// SDK and multicast searches into one list.
#include "KvAppSettings.h"
#include "KvCameraPasswordRule.h"
#include "KvEquipment.h"
#include "KvMulticastExchange.h"
#include "KvOnlineDevicesDelegate.h"
#include "KvOnlineDevicesModel.h"
#include "KvOnlineFoundList.h"
#include "PasswordTestAids.h"

#include <QBrush>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSignalSpy>

namespace {

// Feeds KvOnlineFoundList with hand-made SDK answers and multicast records and reads the outcome
// both from the list and from the KvOnlineDevicesModel it fills. The two hold their own copies of
// a device, so a merge has to reach both, and a test that starts over clears both. Further tests
// leave the searches aside: they put rows straight into the model to check columns, check boxes
// and sorting, and send mouse events to the delegate that draws the row buttons. The camera
// password rule is checked by itself, as a table of version texts.
QByteArray sdkJson(const QString &ip, const QString &mac, const QString &name = QString(), int mediaPort = 9000,
                   int webPort = 80, const QString &p2p = QString())
{
    QJsonObject o{{QStringLiteral("ip"), ip},           {QStringLiteral("mac addr"), mac},
                  {QStringLiteral("media port"), mediaPort}, {QStringLiteral("web port"), webPort},
                  {QStringLiteral("channel number"), 8},  {QStringLiteral("p2p id"), p2p}};
    // Without a name the key is left out altogether, which is how the test of nameless devices
    // gets its input.
    if (!name.isEmpty())
        o.insert(QStringLiteral("device name"), name);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Builds the multicast side of a device. The media port is 0, so a merged row can get its 9000
// from the SDK side alone. Identifier and key are derived from the MAC, which makes a mix-up
// between two devices visible.
DevinceInfo multicastRecord(const QString &ip, const QString &mac, const QString &name, bool activated)
{
    DevinceInfo d;
    d.ip = ip;
    d.mac = mac;
    d.name = name;
    d.activated = activated;
    d.wired = true;
    d.webPort = 80;
    d.mediaPort = 0;
    d.channelNum = 16;
    d.version = QStringLiteral("V8.2.4-20240101");
    d.multicastId = QByteArray("id-") + mac.toLatin1();
    d.peerPublicKey = QByteArray("key-") + mac.toLatin1();
    return d;
}

class OnlineList : public PasswordPages {
protected:
    // Must be declared before the list, which takes its address: members are built in the order of
    // their declaration and destroyed in reverse, so the model is there as long as the list.
    KvOnlineDevicesModel model;
    KvOnlineFoundList list{&model};
};

TEST_F(OnlineList, sdk_then_multicast_and_reverse_make_one_row)
{
    for (bool sdkFirst : {true, false}) {
        // The found list and the model are emptied separately. If either kept the device of the
        // first pass, the reverse order would meet a known device and not a new one.
        list.clear();
        model.clearModel();
        list.startMulticastRound();
        // The SDK answer has no web port and the multicast record no media port, so a row with
        // 9000 and 80 needs both. The MACs differ in case and separator and still have to match.
        const QByteArray sdk = sdkJson(QStringLiteral("10.0.0.5"), QStringLiteral("aa:bb:cc:00:00:05"),
                                       QStringLiteral("sdk-name"), 9000, 0);
        const DevinceInfo mc = multicastRecord(QStringLiteral("10.0.0.5"), QStringLiteral("AA-BB-CC-00-00-05"),
                                               QStringLiteral("mc-name"), false);
        if (sdkFirst) {
            EXPECT_EQ(list.addSdkResult(sdk, 0), KvOnlineFoundList::SdkResult::Accepted);
            // False, like Refused in the other order, means that no new row was made. The data is
            // still merged into the row that exists, as the checks below show.
            EXPECT_FALSE(list.addMulticastResult(mc));
        } else {
            EXPECT_TRUE(list.addMulticastResult(mc));
            EXPECT_EQ(list.addSdkResult(sdk, 0), KvOnlineFoundList::SdkResult::Refused);
        }
        ASSERT_EQ(model.rowCount(), 1) << sdkFirst;
        const KvEquipment *row = model.toList().first();
        // The SDK name wins; ports and counts missing on one side come from the other.
        EXPECT_EQ(row->deviceName, QStringLiteral("sdk-name")) << sdkFirst;
        EXPECT_EQ(row->mediaPort, 9000) << sdkFirst;
        EXPECT_EQ(row->webPort, 80) << sdkFirst;
        EXPECT_EQ(row->multicastId, QByteArray("id-AA-BB-CC-00-00-05")) << sdkFirst;
        EXPECT_EQ(row->multicastKey, QByteArray("key-AA-BB-CC-00-00-05")) << sdkFirst;
        EXPECT_FALSE(row->activated) << sdkFirst;
        EXPECT_EQ(row->deviceVersion, QStringLiteral("V8.2.4-20240101")) << sdkFirst;
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list.at(0)->multicastId, QByteArray("id-AA-BB-CC-00-00-05")) << sdkFirst;
        // The lookup by multicast identifier returns the model's own row and not a copy, so a
        // change made through it shows in the table.
        EXPECT_EQ(list.getDevFromId("id-AA-BB-CC-00-00-05"), row);
    }
}

TEST_F(OnlineList, second_multicast_answer_after_one_request_is_dropped)
{
    list.startMulticastRound();
    const DevinceInfo mc = multicastRecord(QStringLiteral("10.0.0.7"), QStringLiteral("AA-00-00-00-00-07"),
                                           QStringLiteral("rec"), true);
    EXPECT_TRUE(list.addMulticastResult(mc));
    // The same record a second time within one round adds nothing to either the model or the list.
    EXPECT_FALSE(list.addMulticastResult(mc));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(list.size(), 1);
}

TEST_F(OnlineList, p2p_identifier_rules_and_conflict)
{
    struct Case {
        const char *p2p;
        const char *kept;
    };
    // An identifier that breaks the rule is dropped, but its device is still listed. Three of the
    // four devices end up without an identifier, so empty ones must not count as a conflict among
    // themselves.
    const Case cases[] = {{"ABC123", ""}, {"ABCD-1234", ""}, {"ABCD1234", "ABCD1234"}, {"", ""}};
    int n = 0;
    for (const Case &c : cases) {
        // A running number goes into both MAC and address, so the four cases are four different
        // devices and none is merged into another.
        const QString mac = QStringLiteral("00-00-00-00-01-%1").arg(++n);
        ASSERT_EQ(list.addSdkResult(sdkJson(QStringLiteral("10.0.1.%1").arg(n), mac, QStringLiteral("d"), 9000, 80,
                                            QString::fromLatin1(c.p2p)),
                                    0),
                  KvOnlineFoundList::SdkResult::Accepted);
        EXPECT_EQ(list.at(n - 1)->p2pId, QString::fromLatin1(c.kept)) << c.p2p;
    }
    // Another MAC with a P2P identifier already listed is refused.
    EXPECT_EQ(list.addSdkResult(sdkJson(QStringLiteral("10.0.1.99"), QStringLiteral("00-00-00-00-09-99"),
                                        QStringLiteral("x"), 9000, 80, QStringLiteral("ABCD1234")),
                                0),
              KvOnlineFoundList::SdkResult::Refused);
    // Still the four from the table: the refused device has left no row behind.
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(OnlineList, nameless_devices_numbered_across_searches)
{
    // The counter is static and may already have been raised by other tests, so the expectations
    // are given relative to its present value.
    const unsigned first = KvOnlineFoundList::s_nNullDeviceID;
    list.addSdkResult(sdkJson(QStringLiteral("10.0.2.1"), QStringLiteral("00-00-00-00-02-01")), 0);
    list.addSdkResult(sdkJson(QStringLiteral("10.0.2.2"), QStringLiteral("00-00-00-00-02-02")), 0);
    list.clear();
    model.clearModel();
    list.addSdkResult(sdkJson(QStringLiteral("10.0.2.3"), QStringLiteral("00-00-00-00-02-03")), 0);
    // The two devices before the clearing used first and first + 1, so this one gets first + 2.
    // Clearing the list does not set the counter back, and a number is not given out twice.
    EXPECT_EQ(list.at(0)->name, LoadStringFromID(587).arg(first + 2));
    EXPECT_EQ(KvOnlineFoundList::s_nNullDeviceID, first + 3);
}

TEST_F(OnlineList, segment_filter_table)
{
    // Both ends belong to the range: .10 and .20 are in, .9 and .21 are out.
    list.setSegmentFilter(QStringLiteral("192.168.1.10").split('.'), QStringLiteral("192.168.1.20").split('.'));
    struct Case {
        const char *ip;
        bool inScope;
    };
    const Case cases[] = {{"192.168.1.10", true}, {"192.168.1.20", true}, {"192.168.1.21", false},
                          {"192.168.2.15", false}, {"192.168.1.9", false}, {"192.168.1", false}};
    for (const Case &c : cases)
        EXPECT_EQ(list.isScopeByIp(QString::fromLatin1(c.ip)), c.inScope) << c.ip;
    // Dropped is kept apart from Refused: the device lies outside the filter, which says nothing
    // about a conflict with a listed one.
    EXPECT_EQ(list.addSdkResult(sdkJson(QStringLiteral("192.168.2.15"), QStringLiteral("00-00-00-00-03-01")), 0),
              KvOnlineFoundList::SdkResult::Dropped);
    // A multicast address is normalised before the check.
    DevinceInfo mc = multicastRecord(KvMulticastExchange::ipTrimmed(QStringLiteral("192.168.001.015")),
                                     QStringLiteral("00-00-00-00-03-02"), QStringLiteral("m"), true);
    EXPECT_TRUE(list.addMulticastResult(mc));
    EXPECT_EQ(list.at(0)->ip, QStringLiteral("192.168.1.15"));
    list.clearSegmentFilter();
    EXPECT_TRUE(list.isScopeByIp(QStringLiteral("10.9.9.9")));
}

TEST_F(OnlineList, sdk_end_event_and_exact_type_code)
{
    // An empty object and text that is not JSON are both taken as the end of the search, not as a
    // device.
    EXPECT_EQ(list.addSdkResult("{}", 0), KvOnlineFoundList::SdkResult::End);
    EXPECT_EQ(list.addSdkResult("not json", 0), KvOnlineFoundList::SdkResult::End);
    // Above 2^53: a double would lose the low bit.
    const QByteArray json = "{\"ip\":\"10.0.3.1\",\"mac addr\":\"00:00:00:00:04:01\",\"web port\":0,"
                            "\"device type ull\":"
                            + QByteArray::number(Q_UINT64_C(0x4B76030000000001)) + "}";
    auto record = KvOnlineFoundList::recordFromSdk(json, 0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->deviceTypeCode, Q_UINT64_C(0x4B76030000000001));
    // A web port of 0 in the answer becomes 80, and the colons of the MAC become dashes, the form
    // multicast records use here.
    EXPECT_EQ(record->webPort, 80);
    EXPECT_EQ(record->mac, QStringLiteral("00-00-00-00-04-01"));
}

TEST_F(OnlineList, model_columns_roles_and_channels)
{
    DevinceInfo d = multicastRecord(QStringLiteral("10.0.4.1"), QStringLiteral("00-00-00-00-05-01"),
                                    QStringLiteral("n"), true);
    d.channelNum = 8;
    struct Case {
        quint32 sys;
        int shown;
    };
    // The system's channel count applies when it is not 0 and lies below the device's 8: 4 gives
    // 4, while 0 and 16 both give 8.
    for (const Case &c : {Case{4, 4}, Case{0, 8}, Case{16, 8}}) {
        d.sysChannelNum = c.sys;
        KvEquipment *row = model.addDevice(&d);
        EXPECT_EQ(KvOnlineDevicesModel::shownChannels(*row), c.shown) << c.sys;
    }
    model.updateModel();
    const QModelIndex activation = model.index(0, KvOnlineDevicesModel::kActivationColumn);
    EXPECT_EQ(activation.data().toString(), LoadStringFromID(1801));
    // The row is changed behind the model's back. The index still shows the new state, because
    // data() reads the row at the time of the call.
    model.toList().at(0)->multicastId.clear();
    model.toList().at(0)->activated = false;
    EXPECT_EQ(activation.data().toString(), LoadStringFromID(1633));
    // The limit for an identifier the table will offer is 40 characters, so 41 are tested first
    // and then 40.
    model.toList().at(0)->p2pId = QString(41, QLatin1Char('A'));
    EXPECT_FALSE(model.index(0, 11).data(KvOnlineDevicesModel::HasP2PRole).toBool());
    model.toList().at(0)->p2pId = QString(40, QLatin1Char('A'));
    EXPECT_TRUE(model.index(0, 11).data(KvOnlineDevicesModel::HasP2PRole).toBool());
    EXPECT_EQ(model.headerData(13, Qt::Horizontal).toString(), QStringLiteral(" "));
    // Columns run from 0 to 13. The last one holds the check boxes, and its title is a single
    // blank.
    EXPECT_EQ(model.columnCount(), 14);
}

// The hover colour and the web port title of the editions that have their own.
TEST_F(OnlineList, hover_row_colour_and_port_title_follow_the_edition)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // The settings object is shared by the whole process, so both values are kept and put back at
    // the end. Inside the loop stand EXPECT checks, which do not leave the function: an ASSERT
    // there would return early and skip the restoring.
    const QString company = settings->company;
    const bool vexlor = settings->isVexlor;
    // The first three rows differ in the hover colour alone. The last one has the colour of the
    // first and differs in the port title.
    const struct {
        const char *edition;
        bool vexlor;
        QColor hover;
        int portTitle;
    } rows[] = {
        {"NORMAL", false, QColor(251, 251, 194), 708},
        {"HOVERGREY", false, QColor(107, 107, 107), 708},
        {"HOVERDARK", false, QColor(65, 67, 69), 708},
        {"VEXLOR", true, QColor(251, 251, 194), 2772},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        settings->company = QString::fromLatin1(row.edition);
        settings->isVexlor = row.vexlor;
        // The model is built after the settings have been changed, so it works with this edition
        // whether it reads them at construction or later.
        KvOnlineDevicesModel table;
        DevinceInfo d = multicastRecord(QStringLiteral("10.0.4.9"), QStringLiteral("00-00-00-00-05-09"),
                                        QStringLiteral("n"), true);
        table.addDevice(&d);
        table.updateModel();
        EXPECT_EQ(table.headerData(4, Qt::Horizontal).toString(), LoadStringFromID(row.portTitle));
        // Without a hovered row there is no background of its own, so the colour found afterwards
        // comes from m_hoverRow.
        EXPECT_FALSE(table.index(0, 1).data(Qt::BackgroundRole).isValid());
        table.m_hoverRow = 0;
        EXPECT_EQ(table.index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), row.hover);
    }
    settings->company = company;
    settings->isVexlor = vexlor;
}

TEST_F(OnlineList, check_boxes_header_state_and_selection)
{
    QSignalSpy header(&model, &KvOnlineDevicesModel::checkStateToHeaderView);
    QSignalSpy selected(&model, &KvOnlineDevicesModel::selectedCount);
    model.sort(1);
    // The number is the value of Qt::Checked. An empty list reports "all checked" together with a
    // selection of 0, so the header state alone does not tell whether anything is selected.
    EXPECT_EQ(header.last().at(0).toInt(), 2); // empty list: all
    EXPECT_EQ(selected.last().at(0).toInt(), 0);
    for (int i = 0; i < 5; ++i) {
        DevinceInfo d = multicastRecord(QStringLiteral("10.0.5.%1").arg(i), QStringLiteral("00-00-00-00-06-%1").arg(i),
                                        QStringLiteral("d%1").arg(i), i % 2 == 0);
        // Rows 0 and 1 count as already added, and rows 0, 2 and 4 are activated. That leaves rows
        // 2, 3 and 4 to be checked, hence the count of 3 below.
        model.addDevice(&d)->added = i < 2;
    }
    model.updateModel();
    model.onCheckStateChange(Qt::Checked);
    EXPECT_EQ(selected.last().at(0).toInt(), 3);
    QList<KvEquipment *> checked;
    model.getCheckDevices(checked);
    EXPECT_EQ(checked.size(), 3);
    // A row that is already added offers no check state at all, which is different from being
    // unchecked.
    EXPECT_FALSE(model.index(0, 13).data(Qt::CheckStateRole).isValid() && model.toList().at(0)->added);
    model.onCheckStateChange(Qt::Unchecked);
    EXPECT_EQ(selected.last().at(0).toInt(), 0);

    // Batch activation takes only checked inactive rows and unchecks the rest.
    ASSERT_TRUE(model.setData(model.index(2, 13), int(Qt::Checked), Qt::CheckStateRole));
    ASSERT_TRUE(model.setData(model.index(3, 13), int(Qt::Checked), Qt::CheckStateRole));
    // Two of the three rows that can be checked are checked, so the header shows the partial
    // state, the value of Qt::PartiallyChecked.
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    // This is not a plain query: row 2 is active and loses its mark, row 3 is inactive and stays,
    // and the selection falls from 2 to 1.
    const QList<KvEquipment *> inactive = model.getCheckInActivated();
    ASSERT_EQ(inactive.size(), 1);
    EXPECT_FALSE(inactive.first()->activated);
    EXPECT_TRUE(inactive.first()->checkMark);
    EXPECT_EQ(selected.last().at(0).toInt(), 1);
}

TEST_F(OnlineList, sorting_only_on_sortable_columns)
{
    for (const char *name : {"b", "c", "a"}) {
        // The name serves as the MAC too. The three records share one address, so the MAC is what
        // tells them apart.
        DevinceInfo d = multicastRecord(QStringLiteral("10.0.6.1"), QString::fromLatin1(name), QString::fromLatin1(name), true);
        model.addDevice(&d);
    }
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(model.toList().first()->deviceName, QStringLiteral("a"));
    model.sort(4, Qt::DescendingOrder);
    // A column that cannot be sorted changes neither the order nor the remembered column, so later
    // updates go on sorting by the name.
    EXPECT_EQ(model.getCurrentSortColumn(), 1);
    EXPECT_EQ(model.toList().first()->deviceName, QStringLiteral("a"));
    model.setSortAllowed(false);
    // Column 1 can be sorted, so the unchanged order comes from the flag alone.
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(model.toList().first()->deviceName, QStringLiteral("a"));
    model.updateModel(); // sets the flag again and sorts by the stored column
    EXPECT_TRUE(model.sortAllowed());
}

} // namespace

namespace {

// Both markers go through one rule; each page keeps its own marker.
TEST(CameraPasswordRule, candidates_of_both_markers)
{
    struct Case {
        const char *version;
        bool batch; // marker "QZ", with case
        bool init;  // marker "JX", without case
    };
    // A version that starts with V8 is judged by its numbers alone: V8.2.4 passes despite its date
    // of 2019, and V8.2.3 fails despite one of 2025. For others the date decides, with 231231 the
    // last day refused and 240101 the first accepted. "24" without a dash passes, while letters in
    // place of digits fail.
    const Case cases[] = {
        {"V1.0-QZ-200101", true, false},  // "QZ" itself; the date does not matter
        {"V1.0-qz-200101", false, false}, // lower case passes neither
        {"V1.0-jx-200101", false, true},  // only the initialisation page ignores case
        {"V8.2.4-191201", true, true},    {"V8.2.3-251201", false, false}, {"V8.3.0", true, true},
        {"V8.1.9", false, false},         {"V8.", false, false},         {"V8.2", false, false},
        {"V1.0.0-240101", true, true},    {"V1.0.0-231231", false, false}, {"24", true, true},
        {"", false, false},               {"Vx-ab0101", false, false},
    };
    for (const Case &c : cases) {
        const QString v = QString::fromLatin1(c.version);
        // Marker and case setting are taken from the same constants as a pair. Mixing the pairs
        // would let "qz" through or keep "jx" out.
        EXPECT_EQ(kvcamerapwd::supported(v, QString::fromLatin1(kvcamerapwd::batchMarker()),
                                         kvcamerapwd::kBatchMarkerCase),
                  c.batch)
            << c.version;
        EXPECT_EQ(kvcamerapwd::supported(v, QString::fromLatin1(kvcamerapwd::initMarker()),
                                         kvcamerapwd::kInitMarkerCase),
                  c.init)
            << c.version;
    }
}

} // namespace

namespace {

// Operation buttons of a row, their tool tips and the lock of a batch run.
class OnlineDelegate : public PasswordPages {
protected:
    KvOnlineDevicesModel model;
    KvOnlineDevicesDelegate delegate;
    KvEquipment *add(bool added, bool activated, bool multicast, const char *type = "IPC")
    {
        DevinceInfo d;
        // The row count goes into the MAC, so that devices added one after another do not share
        // one.
        d.mac = QStringLiteral("00-00-00-00-0A-%1").arg(model.rowCount());
        d.name = QStringLiteral("d");
        d.activated = activated;
        d.deviceTypeCode = QByteArray(type) == "SWITCH" ? Q_UINT64_C(0x4B76070000000000) : Q_UINT64_C(0x4B76040000000000);
        if (multicast)
            d.multicastId = "id";
        KvEquipment *row = model.addDevice(&d);
        // Set on the row after addDevice() has returned it. The update that follows comes after
        // this, so the model is refreshed with the final state.
        row->added = added;
        model.updateModel();
        return row;
    }
    // The position is looked up anew for each call, because updateModel() sorts and may move a
    // row.
    QModelIndex cell(KvEquipment *row) { return model.index(model.toList().indexOf(row), KvOnlineDevicesModel::kOperationColumn); }
    bool click(const QModelIndex &index, const QRect &cellRect, int button)
    {
        QStyleOptionViewItem option;
        option.rect = cellRect;
        // The place of a button depends on how many the row shows, so the number is asked for
        // first and the click goes to the middle of the wanted one.
        const QPoint at = KvOnlineDevicesDelegate::buttonRect(cellRect, button,
                                                              KvOnlineDevicesDelegate::buttonsOf(index, false).size())
                              .center();
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // QStyledItemDelegate declares editorEvent as protected, while it is public in
        // QAbstractItemDelegate. The cast makes the call possible, and as the method is virtual it
        // still reaches the delegate's own version.
        const bool a = static_cast<QAbstractItemDelegate &>(delegate).editorEvent(&press, &model, option, index);
        const bool b = static_cast<QAbstractItemDelegate &>(delegate).editorEvent(&release, &model, option, index);
        // Press and release both have to be handled, so a click that is taken up halfway counts as
        // failed.
        return a && b;
    }
};

TEST_F(OnlineDelegate, buttons_of_a_row_and_their_tool_tips)
{
    using D = KvOnlineDevicesDelegate;
    struct Case {
        bool added;
        bool activated;
        bool multicast;
        const char *type;
        QList<int> kinds;
    };
    // The button to recover a password needs an activated device that is not yet added, was found
    // by multicast and is no switch. The second and third rows each take away one of these
    // conditions. A device that is added or not activated keeps just the edit button.
    const Case cases[] = {
        {false, true, true, "IPC", {D::KindAdd, D::KindEdit, D::KindRecover}},
        {false, true, false, "IPC", {D::KindAdd, D::KindEdit}},
        {false, true, true, "SWITCH", {D::KindAdd, D::KindEdit}},
        {true, true, true, "IPC", {D::KindEdit}},
        {false, false, true, "IPC", {D::KindEdit}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(D::buttonsOf(cell(add(c.added, c.activated, c.multicast, c.type)), false), c.kinds);
    EXPECT_EQ(D::toolTipId(D::KindAdd, true), 500);
    // The flag changes the tool tip of the edit button: 74 with it and 2354 without.
    EXPECT_EQ(D::toolTipId(D::KindEdit, true), 74);
    EXPECT_EQ(D::toolTipId(D::KindEdit, false), 2354);
    EXPECT_EQ(D::toolTipId(D::KindRecover, true), 1759);
}

TEST_F(OnlineDelegate, operation_lock_ignores_clicks)
{
    // This combination gives all three buttons, in the order add, edit, recover, so 0, 1 and 2
    // below address them by position.
    KvEquipment *row = add(false, true, true);
    QSignalSpy adds(&delegate, &KvOnlineDevicesDelegate::AddDeviceRequest);
    QSignalSpy edits(&delegate, &KvOnlineDevicesDelegate::EidtedDevInfoRequest);
    QSignalSpy recovers(&delegate, &KvOnlineDevicesDelegate::RecoverPwd);
    const QRect rect(0, 0, 100, 30);
    model.setOperationLocked(true);
    // The lock is set on the model but has to stop the delegate. The same click on the same cell
    // succeeds once the lock is off, so the refusal is not due to a missed button.
    EXPECT_FALSE(click(cell(row), rect, 0));
    EXPECT_EQ(adds.count(), 0);
    model.setOperationLocked(false);
    EXPECT_TRUE(click(cell(row), rect, 0));
    EXPECT_TRUE(click(cell(row), rect, 1));
    EXPECT_TRUE(click(cell(row), rect, 2));
    EXPECT_EQ(adds.count(), 1);
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(recovers.count(), 1);
    // The signal carries the row's position in the model and not the device, so a receiver has to
    // use it before the rows are sorted again.
    EXPECT_EQ(adds.at(0).at(0).toInt(), model.toList().indexOf(row));
}

} // namespace

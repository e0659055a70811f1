// The device table's order through the proxy of the device page while the
// devices change under it: a sorted column stays in its order when a row's
// value changes, when rows are filtered and when a device is added.
#include "EquipmentModelAids.h"
#include "kvCustomTreeWidget.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <tuple>

namespace {

// The table's order of two rows of a column, written from what the device
// table promises: names by their pinyin initial where they hold a Chinese
// character and without case, addresses by their numbers, logged-out
// devices before those waiting for their first login before logged-in ones
// (then by connection state), port and channels as numbers.
bool promisedLess(const QModelIndex &left, const QModelIndex &right)
{
    // One character from U+4E00 to U+9FA5 anywhere in the name replaces the whole key with a
    // single letter. Two such names with the same letter therefore tie, and either order of them
    // passes.
    auto nameKey = [](const QString &name) {
        for (const QChar c : name)
            if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5)
                return QString(QLatin1Char(KvEquipmentProxy::FirstLetter(name)));
        return name;
    };
    switch (left.column()) {
    case KvEquipmentModel::ColName:
        // A name that is a prefix of another comes first: "cam" stands before "Cam 2", since case
        // is ignored and the shorter one ends first.
        return nameKey(left.data().toString()).compare(nameKey(right.data().toString()), Qt::CaseInsensitive) < 0;
    case KvEquipmentModel::ColAddress: {
        const QStringList l = left.data().toString().split(QLatin1Char('.'));
        const QStringList r = right.data().toString().split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i)
            if (l.value(i).toInt() != r.value(i).toInt())
                return l.value(i).toInt() < r.value(i).toInt();
        return false;
    }
    case KvEquipmentModel::ColStatus: {
        // The tuple compares its members in turn and false sorts before true. (false, true, 3)
        // therefore comes before (true, false, 0): the connection state decides only between
        // devices whose two flags agree.
        auto rank = [](const QModelIndex &i) {
            return std::make_tuple(i.data(KvEquipmentModel::DevLoginedRole).toBool(),
                                   i.data(KvEquipmentModel::DevFirstLoginRole).toBool(),
                                   i.data(KvEquipmentModel::DevConnStatusRole).toInt());
        };
        return rank(left) < rank(right);
    }
    default:
        // Port and channel texts become numbers, so 80 stands before 9000. Text that is no number
        // counts as 0.
        return left.data().toULongLong() < right.data().toULongLong();
    }
}

// One step of the scenario: make alters the devices and what labels the failures that follow. The
// steps look their device up when they run, so the same list stays usable after the fixture has
// been rebuilt.
struct Change {
    const char *what;
    std::function<void()> make;
};

} // namespace

class EquipmentSortTest : public EquipmentModelTest {
protected:
    void SetUp() override
    {
        EquipmentModelTest::SetUp();
        // The literal of the sixth name is split before "1" because a hex escape takes in every
        // hex digit that follows it; unsplit, the 1 would become part of \x8b.
        const char *const names[] = {"gate", "Yard", "hall", "cam", "Cam 2", "\xe7\x8e\x8b" "1", "\xe5\xbc\xa0",
                                     "NVR", "b", "Atrium", "dock", "lobby"};
        int i = 0;
        for (const char *name : names) {
            DeviceIteminfo *device = addDevice(i + 1, QString::fromUtf8(name));
            device->m_address = QStringLiteral("10.%1.%2.%3").arg(i % 3).arg((i * 7) % 11).arg((i * 5) % 13 + 1);
            device->m_port = quint16(9000 + (i * 37) % 23);
            device->m_channelNum = (i * 11) % 17;
            // The steps of 3 and 4 yield all four pairs of flags: i = 0 is only logged in, 1 only
            // waiting, 2 neither and 9 both.
            device->m_logined = i % 3 == 0;
            device->m_firstLoginPending = i % 4 == 1;
            device->m_connectStatus = (i * 3) % 5;
            ++i;
        }
        proxy = std::make_unique<KvEquipmentProxy>();
        // Model and proxy are told of each other before InitModel runs, so the rows are set up
        // with both links in place.
        model->setProxyModel(proxy.get());
        proxy->setSourceModel(model.get());
        model->InitModel();
    }
    // Every shown row of the model once, in the column's order.
    void expectSorted(int column, Qt::SortOrder order, const char *after)
    {
        SCOPED_TRACE(after);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next change.
        ASSERT_EQ(proxy->rowCount(), model->rowCount());
        QList<DeviceIteminfo *> shown;
        for (int row = 0; row < proxy->rowCount(); ++row) {
            // Devices are collected by pointer and not by cell text, since several rows may show
            // the same value.
            shown << model->getDeviceByRow(proxy->mapToSource(proxy->index(row, column)).row());
            if (row == 0)
                continue;
            const QModelIndex before = proxy->index(row - 1, column);
            const QModelIndex here = proxy->index(row, column);
            // Only a strict reversal counts as misplaced, so equal neighbours pass in both
            // directions. Checking neighbours is enough, because the order is transitive.
            const bool misplaced = order == Qt::AscendingOrder ? promisedLess(here, before) : promisedLess(before, here);
            EXPECT_FALSE(misplaced) << "row " << row << ": " << here.data().toString().toStdString() << " after "
                                    << before.data().toString().toStdString();
        }
        // Together with the equal row counts this rules out a row that is shown twice while
        // another is lost.
        for (int row = 0; row < model->rowCount(); ++row)
            EXPECT_EQ(shown.count(model->getDeviceByRow(row)), 1) << "source row " << row;
    }

    std::unique_ptr<KvEquipmentProxy> proxy;
};

TEST_F(EquipmentSortTest, a_sorted_column_keeps_its_order_while_the_devices_change)
{
    // Each change is made to the device object and told to the model as the
    // device tells it (RefreshTableColumn: the row's cells changed).
    const Change changes[] = {
        {"a device logs in",
         [this] {
             // Takes device 1 from (logged out, waiting, 3) to (logged in, waiting, 4), which
             // moves it to the end of the ascending status column.
             DeviceIteminfo *d = devices[1].get();
             d->m_logined = !d->m_logined;
             d->m_connectStatus = 4;
             model->dataDevinfoChange(d, -1);
         }},
        {"a device is renamed and given another address and port",
         [this] {
             DeviceIteminfo *d = devices[4].get();
             d->m_name = QStringLiteral("aa first");
             d->m_address = QStringLiteral("9.1.1.1");
             d->m_port = 1;
             d->m_channelNum = 99;
             d->m_logined = !d->m_logined;
             model->dataDevinfoChange(d, -1);
         }},
        {"one column of one row changes",
         [this] {
             // All fields are set before the first notice, so while one column is announced the
             // others already hold new values that the proxy has not been told about.
             DeviceIteminfo *d = devices[7].get();
             d->m_name = QStringLiteral("zz last");
             d->m_address = QStringLiteral("200.0.0.1");
             d->m_port = 65000;
             d->m_channelNum = 0;
             d->m_firstLoginPending = !d->m_firstLoginPending;
             for (int column : {int(KvEquipmentModel::ColName), int(KvEquipmentModel::ColAddress),
                                int(KvEquipmentModel::ColStatus), int(KvEquipmentModel::ColPort),
                                int(KvEquipmentModel::ColChannels)})
                 model->dataDevinfoChange(d, column);
         }},
        {"the rows are filtered",
         [this] {
             // Seven of the twelve names hold an "a" by now, among them "aa first" and "zz last"
             // from the steps before.
             model->filterInputDevByName(QRegExp(QStringLiteral("a"), Qt::CaseInsensitive, QRegExp::FixedString));
         }},
        {"a shown device changes while filtered",
         [this] {
             // Row 0 is taken from the filtered model, so the device is a shown one. Its new name
             // still holds an "a" and goes on matching the filter.
             DeviceIteminfo *d = model->getDeviceByRow(0);
             d->m_name = QStringLiteral("a moved");
             d->m_address = QStringLiteral("255.255.255.255");
             d->m_port = 65535;
             d->m_channelNum = 1000;
             d->m_logined = !d->m_logined;
             model->dataDevinfoChange(d, -1);
         }},
        {"the filter is cleared and a device added",
         [this] {
             // The filter is cleared first so that "Middle", which has no "a", can show. Its
             // values fall between those of other rows, so it has to be inserted inside the order
             // and not at an end.
             model->filterInputDevByName(QRegExp(QString(), Qt::CaseInsensitive, QRegExp::FixedString));
             DeviceIteminfo *d = addDevice(100, QStringLiteral("Middle"));
             d->m_address = QStringLiteral("10.1.5.5");
             d->m_port = 9010;
             d->m_channelNum = 8;
             model->InitModel();
         }},
    };
    const int columns[] = {KvEquipmentModel::ColName, KvEquipmentModel::ColAddress, KvEquipmentModel::ColStatus,
                           KvEquipmentModel::ColPort, KvEquipmentModel::ColChannels};
    for (int column : columns) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(testing::Message() << "column " << column << (order ? " descending" : " ascending"));
            // The test framework has already run SetUp once. TearDown ends that state first, and
            // the SetUp of the last round is ended by the framework's own TearDown.
            TearDown();
            SetUp();
            // Sorting is asked for once per round. After the later changes nobody sorts again, so
            // the proxy itself has to keep the order.
            proxy->sort(column, order);
            expectSorted(column, order, "the sort");
            // The changes build on each other and must run in this sequence: the fifth needs the
            // filter set by the fourth, and the sixth clears it.
            for (const Change &change : changes) {
                change.make();
                expectSorted(column, order, change.what);
            }
        }
    }
}

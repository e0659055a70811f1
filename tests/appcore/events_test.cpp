// Custom events: what each payload class copies, and that results posted from
// worker threads reach their receiver on the receiver's thread.
#include "KvCustomEvent.h"
#include "QDataBaseEvent.h"

#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The database layer's own numbers agree with the one table.
static_assert(int(CustomEventType::DevicesLoaded) == int(kvevent::DevicesLoaded), "device load number");
// Both sides are cast to int because the names come from two separate tables; a difference stops
// the compilation instead of losing events at run time.
static_assert(int(CustomEventType::GroupsLoaded) == int(kvevent::GroupsLoaded), "group load number");
static_assert(int(CustomEventType::ChannelsLoaded) == int(kvevent::ChannelsLoaded), "channel load number");
// Pins both ends of the table. Qt keeps the event types below 1000 for itself, so 1000 is the
// lowest number an application may use.
static_assert(CustomEventType::ConnectStatus == 1000 && CustomEventType::ChannelAlarmConfigLoaded == 1061,
              "table bounds");

namespace {

// The expected length is what the event reports, not what was passed in: 5000000 bytes go in and
// kKvEventTextLimit is reported.
struct TextCase {
    const char *name;
    int textBytes;   // -1: null text
    int expectedLength;
};

// Null and empty text are different cases: null gives a null data pointer, empty gives a real
// buffer that holds just the closing zeros. Both report length 0.
class DevDataTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DevDataTextTest, copies_text_up_to_the_limit_with_two_zero_bytes)
{
    const TextCase c = GetParam();
    std::string text;
    // The guard matters for -1: converted to size_t it would ask for an enormous string.
    if (c.textBytes >= 0)
        text.assign(size_t(c.textBytes), 'x');
    // A text without terminator inside the limit: the copy stops at the limit.
    const char *source = c.textBytes >= 0 ? text.c_str() : nullptr;
    QDevDataEvent event(kvevent::PreviewStatus, source, nullptr);
    EXPECT_EQ(event.length, c.expectedLength);
    if (c.expectedLength == 0 && c.textBytes < 0) {
        EXPECT_EQ(event.data, nullptr);
    } else {
        ASSERT_NE(event.data, nullptr);
        // Index length is the first byte after the text. For the 17-byte case, bytes 17 and 18
        // must be zero, and strlen must find no earlier zero.
        EXPECT_EQ(event.data[event.length], 0);
        EXPECT_EQ(event.data[event.length + 1], 0);
        EXPECT_EQ(std::strlen(event.data), size_t(c.expectedLength));
    }
    // This constructor takes no numbers, so the fields keep their defaults, 0 and -1.
    EXPECT_EQ(event.value1, 0);
    EXPECT_EQ(event.value2, -1);
}

// One case sits exactly on the limit and one above it; both must end with the limit as length, so
// a long text is cut and not refused. The last argument turns the name field into the test's name,
// which is why the names hold only letters and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, DevDataTextTest,
                         ::testing::Values(TextCase{"null", -1, 0}, TextCase{"empty", 0, 0},
                                           TextCase{"short", 17, 17},
                                           TextCase{"exactly_limit", kKvEventTextLimit, kKvEventTextLimit},
                                           TextCase{"five_million", 5000000, kKvEventTextLimit}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DevDataEvent, byte_constructor_copies_exactly_and_ignores_empty_input)
{
    // The zeros inside are deliberate: strlen would stop after one byte, so a length of 5 shows
    // that the passed length decides.
    const char bytes[] = {1, 0, 2, 0, 3};
    QDevDataEvent whole(kvevent::FaceOperationData, bytes, 5, nullptr);
    ASSERT_EQ(whole.length, 5);
    EXPECT_EQ(std::memcmp(whole.data, bytes, 5), 0);
    EXPECT_EQ(whole.data[5], 0);

    QDevDataEvent zero(kvevent::FaceOperationData, bytes, 0, nullptr);
    EXPECT_EQ(zero.data, nullptr);
    EXPECT_EQ(zero.length, 0);
    // The claimed 9 bytes are dropped along with the null pointer. Length becomes 0, so a reader
    // that counts up to length never touches the null data.
    QDevDataEvent null(kvevent::FaceOperationData, static_cast<const char *>(nullptr), 9, nullptr);
    EXPECT_EQ(null.data, nullptr);
    EXPECT_EQ(null.length, 0);
}

TEST(DevDataEvent, byte_results_are_not_capped_at_four_mebibytes)
{
    // Ten bytes above the text limit. The cap holds for the form without a length; where the
    // caller passes a length, as here, everything is kept, since a cut would spoil binary results.
    std::string big(size_t(kKvEventTextLimit) + 10, 'b');
    QDevDataEvent event(kvevent::FaceAlarmData, "desc", big.data(), int(big.size()), nullptr);
    EXPECT_EQ(event.length, int(big.size()));
    EXPECT_EQ(event.text, QStringLiteral("desc"));
}

TEST(DevDataEvent, named_and_numbered_forms_keep_their_fields)
{
    int user = 0;
    // The name goes to text and the JSON to data. The user pointer is just carried along, so its
    // address is compared and not what it points to.
    QDevDataEvent named(kvevent::JsonAlarmReport, "KvSDKAlarmStatus", "{\"a\":1}", &user);
    EXPECT_EQ(named.text, QStringLiteral("KvSDKAlarmStatus"));
    EXPECT_STREQ(named.data, "{\"a\":1}");
    EXPECT_EQ(named.user, &user);
    QDevDataEvent nullName(kvevent::JsonAlarmReport, static_cast<const char *>(nullptr), "{}", nullptr);
    EXPECT_TRUE(nullName.text.isEmpty());

    // The two numbers land in value1 and value2 in the order given, and a negative one keeps its
    // sign.
    QDevDataEvent numbered(kvevent::ParamQueryResult, 502, -3, "{}", nullptr);
    EXPECT_EQ(numbered.value1, 502);
    EXPECT_EQ(numbered.value2, -3);
}

TEST(AlarmEvent, caps_records_and_refuses_negative_lengths)
{
    // 5 MiB is 5242880 bytes, which is above the limit. Unlike the byte form of QDevDataEvent, an
    // alarm record is capped even though its length is passed.
    std::string big(5 * 1024 * 1024, 'a');
    QAlaramEvent capped(kvevent::AlarmReport, 610, big.data(), int(big.size()), nullptr);
    EXPECT_EQ(capped.length, kKvEventTextLimit);
    EXPECT_EQ(capped.alarmType, 610);
    EXPECT_EQ(capped.data[kKvEventTextLimit], 0);
    EXPECT_EQ(capped.data[kKvEventTextLimit + 1], 0);

    // A negative length has to end as 0; taken as an unsigned copy size, -5 would become a huge
    // number.
    QAlaramEvent negative(kvevent::AlarmReport, 190, big.data(), -5, nullptr);
    EXPECT_EQ(negative.length, 0);
}

TEST(PicDataEvent, copies_exactly_the_picture)
{
    // The first byte is not ASCII and there is no terminator, so the bytes are compared with
    // memcmp and not as text.
    const char png[] = {'\x89', 'P', 'N', 'G'};
    QPicDataEvent event(kvevent::PictureData, png, 4, 77, nullptr);
    ASSERT_EQ(event.length, 4);
    EXPECT_EQ(std::memcmp(event.data, png, 4), 0);
    EXPECT_EQ(event.value, 77u);
}

TEST(LocalPbDataEvent, short_form_has_no_date_and_no_payload)
{
    // The short form leaves date and payload default-made, and a handler can tell this by isValid.
    // The long form uses 29 February 2024, a valid date because 2024 is a leap year.
    QLocalPbDataEvent event(kvevent::LocalRecordFiles, 3, 4, nullptr);
    EXPECT_FALSE(event.date.isValid());
    EXPECT_FALSE(event.payload.isValid());
    QLocalPbDataEvent dated(kvevent::LocalRecordDays, 3, QDate(2024, 2, 29), QVariant(QStringList{"a"}));
    EXPECT_EQ(dated.date, QDate(2024, 2, 29));
    EXPECT_EQ(dated.payload.toStringList(), QStringList{"a"});
}

// Records what arrives and on which thread.
class Receiver : public QObject {
public:
    // The three lists grow together, so the same index in each describes one event.
    QList<QByteArray> texts;
    QList<void *> users;
    QList<QThread *> threads;

protected:
    void customEvent(QEvent *event) override
    {
        // The cast below is valid only for a QDevDataEvent. This class trusts the number to tell
        // the type, so nothing else may be posted to it as PreviewStatus.
        if (int(event->type()) != kvevent::PreviewStatus)
            return;
        auto *e = static_cast<QDevDataEvent *>(event);
        // Qt deletes the event once the handler returns, so the bytes are copied out and no
        // pointer into the event is kept.
        texts.append(QByteArray(e->data, e->length));
        users.append(e->user);
        threads.append(QThread::currentThread());
    }
};

TEST(EventPosting, payload_from_worker_thread_reaches_receiver_on_its_own_thread)
{
    Receiver receiver;
    int user = 0;
    // The lambda holds references to locals of the test; this works because wait() below ends the
    // thread before they go out of scope.
    QThread *worker = QThread::create([&receiver, &user] {
        char buffer[64];
        std::strcpy(buffer, "{\"status\":\"open stream success\"}");
        // postEvent may be called from any thread and takes ownership of the event, so the worker
        // must not delete it.
        QCoreApplication::postEvent(&receiver, new QDevDataEvent(kvevent::PreviewStatus, buffer, &user));
        // The poster may reuse its buffer at once.
        std::memset(buffer, 'z', sizeof buffer - 1);
    });
    worker->start();
    // wait() runs no event loop here, so the event is still queued when the worker is gone. It is
    // delivered in waitUntil, on the receiver's thread.
    worker->wait();
    delete worker;
    ASSERT_TRUE(kvtest::waitUntil([&] { return receiver.texts.size() == 1; }, 5000));
    EXPECT_EQ(receiver.texts.first(), QByteArray("{\"status\":\"open stream success\"}"));
    EXPECT_EQ(receiver.users.first(), &user);
    EXPECT_EQ(receiver.threads.first(), QCoreApplication::instance()->thread());
}

// An event that notes when Qt frees it.
class CountedEvent : public QDevDataEvent {
public:
    CountedEvent(bool *freed) : QDevDataEvent(kvevent::PreviewStatus, "{\"status\":\"x\"}", nullptr), m_freed(freed) {}
    // Qt deletes events through the virtual destructor of QEvent, so this runs whichever way the
    // event ends. The flag must outlive the event.
    ~CountedEvent() override { *m_freed = true; }

private:
    bool *m_freed;
};

TEST(EventPosting, pending_events_of_a_deleted_receiver_are_freed)
{
    bool freed = false;
    auto *receiver = new Receiver;
    QCoreApplication::postEvent(receiver, new CountedEvent(&freed));
    // Posting alone neither delivers nor frees. The flag turns only when the receiver's destructor
    // discards its queue.
    EXPECT_FALSE(freed);
    delete receiver;
    EXPECT_TRUE(freed);
    QCoreApplication::processEvents();
}

TEST(EventPosting, delivered_events_are_freed_after_the_handler)
{
    bool freed = false;
    Receiver receiver;
    QCoreApplication::postEvent(&receiver, new CountedEvent(&freed));
    ASSERT_TRUE(kvtest::waitUntil([&] { return receiver.texts.size() == 1; }, 5000));
    // The event is deleted right after customEvent returns, so the flag is set by the time the
    // loop comes back. The text checked next is the receiver's own copy.
    EXPECT_TRUE(freed);
    EXPECT_EQ(receiver.texts.first(), QByteArray("{\"status\":\"x\"}"));
}

// Every number of the table, by name: posters and handlers in different
// libraries meet only through these numbers.
struct NumberRow {
    // value comes from the table and number is written by hand; changing one side alone fails the
    // test.
    int value;
    int number;
};

TEST(EventTable, each_name_has_its_own_number)
{
    using namespace kvevent;
    // The list is kept by hand: a new name is checked only once it has a row here. The numbers are
    // not continuous; 1002 and 1011, for example, have no row.
    const NumberRow rows[] = {
        {ConnectStatus, 1000},          {LanSearchResult, 1001},         {PreviewStatus, 1003},
        {RecordSearchByDay, 1004},      {RecordSearchByMonth, 1005},     {RemotePlaybackStatus, 1006},
        {AlarmReport, 1007},            {UpgradeProgress, 1008},         {DownloadByFile, 1009},
        {DownloadByTime, 1010},         {TalkToDevice, 1013},            {TalkToChannel, 1014},
        {ParamQueryResult, 1027},       {ParamSetResult, 1028},          {SimpleCommandResult, 1029},
        {DevicesLoaded, 1030},          {GroupsLoaded, 1031},            {ChannelsLoaded, 1032},
        {FaceAlarmData, 1033},          {FaceOperationData, 1034},       {FileTaskProgress, 1035},
        {LocalPlayStatus, 1036},        {PictureData, 1037},             {RemoteTestResult, 1038},
        {StartupDone, 1039},            {LogRows, 1040},                 {JsonAlarmReport, 1044},
        {WebPageResult, 1045},          {RecordSchedulesLoaded, 1046},   {LocalRecordFiles, 1047},
        {LocalRecordDays, 1048},        {EmapsLoaded, 1049},             {EmapObjectsLoaded, 1050},
        {P2PNetStatus, 1051},           {GroupImportDone, 1054},         {RelayAlarmsLoaded, 1056},
        {RelayCommandsLoaded, 1057},    {LocalSyncPlayStatus, 1058},     {SpeakerRelationLoaded, 1059},
        {SpeakerAlarmConfigLoaded, 1060}, {ChannelAlarmConfigLoaded, 1061},
    };
    QSet<int> used;
    for (const NumberRow &row : rows) {
        EXPECT_EQ(row.value, row.number);
        // Two names that share a number would send one kind of event into the handler of another,
        // where the payload would be cast to the wrong class.
        EXPECT_FALSE(used.contains(row.value)) << row.number << " given twice";
        used.insert(row.value);
    }
}

TEST(EventPosting, events_for_a_deleted_receiver_are_dropped_with_it)
{
    auto *receiver = new Receiver;
    QCoreApplication::postEvent(receiver, new QDevDataEvent(kvevent::PreviewStatus, "{}", nullptr));
    delete receiver;
    // Nothing is delivered to the deleted object; running the loop must not crash.
    QCoreApplication::processEvents();
    // There is no value to compare; getting this far without a crash is the result.
    SUCCEED();
}

} // namespace

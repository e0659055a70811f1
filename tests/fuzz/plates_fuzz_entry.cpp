/*
 * Drives the plate readers with one input and throws when a result breaks a rule that the pages
 * rely on. The first two bytes pick a path and its parameter, and the rest becomes either list
 * text or a JSON object. List lines go through a full round trip of reading, writing and reading
 * again. Capture replies feed the page batch, and database replies go through the request object
 * into a table model, which is then read as a view would. Apart from the Qt application object,
 * each run builds its own state.
 */
#include "plates_fuzz_entry.h"

#include "KvLPCsv.h"
#include "KvLPRequests.h"
#include "KvLPTableModel.h"
#include "KvLicensePlateInfo.h"
#include "KvPictureRecords.h"
#include "KvPlateCaptureBatch.h"
#include "KvPlateCaptureProtocol.h"
#include "kv_fuzz_check.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace {

constexpr int kPlatePaths = 3;
// Message types are counted from KvLPRequests::GetIds upwards, so this must match the length of
// that run of values.
constexpr int kPlateMsgTypes = 9;
constexpr int kPlateTableModes = 3;
constexpr int kPlateBulkRecords = 3;

// Qt keeps references to argc and argv for the life of the application object, so they are static.
// The instance test makes repeated calls harmless.
void ensurePlateApplication()
{
    static int argc = 1;
    static char name[] = "kv_plates_fuzzer";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

void fuzzPlateList(const QByteArray &text)
{
    const QList<QStringList> lines = kvlpcsv::parse(text);
    for (const QStringList &fields : lines) {
        _LICENSEPLATEINFO record;
        kvlpcsv::fillRecord(record, fields);
        // The file may hold any text as a colour, but the record must end up with a code inside
        // the known range.
        kvfuzz::require(record.nColor >= 0 && record.nColor < kvplate::kColorCount, "a colour code is known");
        kvfuzz::require(record.nSex == 0 || record.nSex == 1, "a sex code is known");
        // A record written back reads as the same fields.
        QJsonObject plate = kvplate::toJson(record, 1);
        const QStringList written = kvlpcsv::plateFields(plate);
        // The header has one column and the plate one line, so exactly two lines must come back. A
        // line break inside a field that was not quoted would give more.
        const QList<QStringList> again = kvlpcsv::parse(kvlpcsv::fileText({QStringLiteral("Id")}, QJsonArray{plate}));
        kvfuzz::require(again.size() == 2, "a header and one plate write two lines");
        QStringList readBack;
        for (const QString &field : again.at(1)) {
            // A spreadsheet may run a field that starts with one of these characters, so the
            // writer guards it. The empty test comes first because at(0) needs a character; the
            // guard is then taken off before comparing.
            kvfuzz::require(field.isEmpty() || !QStringLiteral("=+-@").contains(field.at(0)),
                            "no written field starts as a formula");
            readBack << kvlpcsv::unguardedField(field);
        }
        kvfuzz::require(readBack == written, "a written plate line reads back as written");
    }
}

void fuzzCaptureReplies(const QJsonObject &reply, int parameter)
{
    // One byte gives both values: the low bit is the order and the rest the page, from -4 to 123.
    // A parameter of 9 gives page 0 and order 1, while 0 gives page -4, so pages outside the list
    // are tried too.
    const int page = parameter / 2 - 4;
    const int sortIndex = parameter % 2;
    platecapture::replyMsgId(reply);
    const QList<QVariant> ids = platecapture::captureIds(reply);
    const int pages = platecapture::pageCount(ids.size());
    kvfuzz::require(pages >= 0, "a page count is never negative");
    const QList<int> positions = platecapture::pagePositions(page, ids.size(), sortIndex);
    for (int at : positions)
        kvfuzz::require(at >= 0 && at < ids.size(), "a page asks only for ids of the list");
    // February 2024 has 29 days, so marks for days 30 and 31 must be dropped and not spill into
    // March.
    const QDate month(2024, 2, 1);
    for (const QDate &day : platecapture::recordDays(reply, month))
        kvfuzz::require(day.month() == month.month(), "a record day lies in its month");

    KvPlateCaptureBatch batch;
    // The batch waits for the ids of this page, while the captures below come from the reply as
    // they stand: they may be unknown, repeated or more than were asked for.
    batch.start();
    for (int at : positions)
        batch.expect(ids.at(at).toString());
    for (const QJsonValue &v : platecapture::snapedObjects(reply)) {
        const QJsonObject capture = v.toObject();
        const PlatesImage record = PlatesImage::fromRecord(capture);
        platecapture::detailInfo(capture, QStringLiteral("device"));
        platecapture::backupItem(record);
        platecapture::playSpan(record.startTime, record.endTime);
        batch.takeRecord(record);
    }
    // An empty answer and a failure arrive on top of the records, perhaps with nothing left to
    // wait for; the counts must still agree.
    batch.takeEmpty();
    batch.takeFailure();
    kvfuzz::require(batch.outstanding() <= batch.openRequests(), "the batch's open requests include its own");
    // A reference, so the sort below reorders the batch's own list.
    QList<PlatesImage> &records = batch.records();
    platecapture::sortPage(records, sortIndex);
    kvfuzz::require(records.size() <= positions.size(), "a page holds no more captures than it asked for");
}

void fuzzDatabaseReply(const QJsonObject &reply, int parameter)
{
    // The parameter is split by remainder and quotient: 16 gives type offset 7 and table mode 1.
    // Values 0 to 26 cover every pair.
    const int type = KvLPRequests::GetIds + parameter % kPlateMsgTypes;
    const int mode = (parameter / kPlateMsgTypes) % kPlateTableModes;
    // Declared before the request object, which keeps a pointer to it and is therefore destroyed
    // first.
    KvLPTableModel model(nullptr, mode);
    KvLPRequests requests(nullptr, 1, mode, &model);
    // A bulk add in flight, so that its replies are taken.
    std::vector<std::unique_ptr<_LICENSEPLATEINFO>> records;
    // Only borrows the records; the vector above owns them and outlives the parsing of the reply.
    QList<_LICENSEPLATEINFO *> pointers;
    for (int i = 0; i < kPlateBulkRecords; ++i) {
        records.push_back(std::make_unique<_LICENSEPLATEINFO>());
        records.back()->strPlate = QStringLiteral("AB%1").arg(i);
        pointers << records.back().get();
    }
    if (type == KvLPRequests::BulkAdd)
        requests.ModifyLPInfo(pointers, false);
    requests.ParseLPHttpRes(type, reply, 0);
    // This also means that there is always at least one page, even when the reply lists no plates.
    kvfuzz::require(requests.currentPage() >= 1 && requests.currentPage() <= requests.totalPages(),
                    "the current page lies within the pages");
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            model.data(model.index(row, column));
        // Every row below rowCount must have a record, as the pointer is used at once.
        const _LICENSEPLATEINFO *record = model.getInitInfo(row);
        kvplate::alarmChannels(record->EnableChnAlarm);
        kvplate::outputBits(record->VoicePromptsSel);
    }
}

} // namespace

void kvfuzz_plates_init() { ensurePlateApplication(); }

int kvfuzz_plates(const std::uint8_t *data, std::size_t size)
{
    ensurePlateApplication();
    if (size < 2)
        return 0;
    const int path = data[0] % kPlatePaths;
    const int parameter = data[1];
    const QByteArray rest(reinterpret_cast<const char *>(data) + 2, int(size - 2));
    if (path == 0) {
        fuzzPlateList(rest);
        return 0;
    }
    // Text that is not a JSON object gives an empty one, so both reply paths also see a reply with
    // nothing in it.
    QJsonObject reply = QJsonDocument::fromJson(rest).object();
    if (path == 1)
        fuzzCaptureReplies(reply, parameter);
    else
        fuzzDatabaseReply(reply, parameter);
    return 0;
}

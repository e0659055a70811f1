// The plate entry record: initial values, the JSON form both ways, the code
// names and the bit encodings of its alarm and output arrays.
#include "KvLicensePlateInfo.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Text that is not valid JSON gives an empty object, so a typing error in a case would read like
// {} and not stop the test.
QJsonObject parse(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

TEST(PlateRecord, new_record_is_blue_male_with_empty_arrays_whatever_the_memory)
{
    // Built on memory that held other bytes: the members still start at their values.
    alignas(_LICENSEPLATEINFO) unsigned char raw[sizeof(_LICENSEPLATEINFO)];
    // The pattern is not zero, so a member without an initial value would show up as garbage
    // instead of happening to be 0.
    memset(raw, 0x5a, sizeof raw);
    // Written without parentheses on purpose of the check: an added () could zero the memory first
    // and hide a member that has no initial value.
    auto *info = new (raw) _LICENSEPLATEINFO;
    EXPECT_EQ(info->pDevice, nullptr);
    EXPECT_EQ(info->nColor, 0);
    EXPECT_EQ(info->nSex, 0);
    EXPECT_EQ(info->nCheckState, 0);
    EXPECT_EQ(info->nImportStatus, 0);
    EXPECT_TRUE(info->strPlate.isEmpty());
    EXPECT_TRUE(info->EnableChnAlarm.isEmpty());
    EXPECT_TRUE(info->VoicePromptsChn.isEmpty());
    EXPECT_TRUE(info->VoicePromptsSel.isEmpty());
    EXPECT_TRUE(info->VoicePromptsTm.isEmpty());
    EXPECT_EQ(kvplate::colorName(info->nColor), "Blue");
    EXPECT_EQ(kvplate::sexName(info->nSex), "Male");
    // Placement new has no matching delete, so the destructor is called by hand to release the
    // strings and arrays. The bytes themselves are on the stack.
    info->~_LICENSEPLATEINFO();
}

struct ReadCase {
    const char *json;
    const char *plate;
    const char *owner;
    int color;
    int sex;
    int alarmElements;
};

TEST(PlateRecord, reading_takes_only_values_of_the_right_type)
{
    // A value of the wrong type leaves the member at its initial value. Numbers must be whole and
    // fit an int: 1.5 and 1e300 give 0, and so does 4294967297, which would become 1 if cut to 32
    // bits. Whole numbers that fit are kept even when no name exists for them, such as 7 or -1.
    const ReadCase cases[] = {
        {R"({"Id":"AB123","Owner":"Kim","PlateColor":3,"Sex":1,"EnableChnAlarm":[1]})", "AB123", "Kim", 3, 1, 1},
        {R"({})", "", "", 0, 0, 0},
        {R"({"Id":17,"Owner":null,"PlateColor":"3","Sex":1.5,"EnableChnAlarm":{"a":1}})", "", "", 0, 0, 0},
        {R"({"Id":"X","PlateColor":7,"Sex":2})", "X", "", 7, 2, 0},
        {R"({"Id":"X","PlateColor":4294967297,"Sex":-1})", "X", "", 0, -1, 0},
        {R"({"Id":"X","PlateColor":1e300,"Sex":-1e19})", "X", "", 0, 0, 0},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.json);
        const _LICENSEPLATEINFO info = kvplate::fromJson(parse(c.json));
        EXPECT_EQ(info.strPlate, QString::fromUtf8(c.plate));
        EXPECT_EQ(info.strOwner, QString::fromUtf8(c.owner));
        EXPECT_EQ(info.nColor, c.color);
        EXPECT_EQ(info.nSex, c.sex);
        EXPECT_EQ(info.EnableChnAlarm.size(), c.alarmElements);
        // The device pointer is not part of the JSON form, so a record that was read starts
        // without one.
        EXPECT_EQ(info.pDevice, nullptr);
    }
}

TEST(PlateRecord, codes_outside_the_tables_are_stored_and_named_other_and_female)
{
    const _LICENSEPLATEINFO info = kvplate::fromJson(parse(R"({"PlateColor":7,"Sex":2})"));
    EXPECT_EQ(info.nColor, 7);
    EXPECT_EQ(info.nSex, 2);
    EXPECT_EQ(kvplate::colorName(info.nColor), "Other");
    EXPECT_EQ(kvplate::sexName(info.nSex), "Female");
    EXPECT_EQ(kvplate::colorName(-1), "Other");
    const QStringList names{"Blue", "Green", "Yellow", "Black", "White", "Other"};
    // The position in the list is the code. Code 5 is "Other" in its own right, and codes beyond
    // either end get the same name.
    for (int code = 0; code < names.size(); ++code)
        EXPECT_EQ(kvplate::colorName(code), names.at(code));
    // The text numbers stand in code order too, one for each of the six names, so both lists must
    // change together.
    EXPECT_EQ(kvplate::colorStringIds(), (QList<int>{1101, 1096, 1099, 1102, 1097, 2230}));
}

TEST(PlateRecord, written_entry_carries_every_key_and_both_alarm_keys_alike)
{
    _LICENSEPLATEINFO info = kvplate::fromJson(parse(R"({"Id":"P1","Domicile":"teacher","Job":"North Street"})"));
    // Both local fields get values other than 0 before writing, and the key comparison below then
    // shows that neither is sent.
    info.nCheckState = 2;
    info.nImportStatus = 3;
    QJsonObject o = kvplate::toJson(info, 42);
    // A missing key would also read as an empty array here. It is the full key list further down
    // that proves both keys are written when there is nothing in them.
    EXPECT_EQ(o.value("EnableChnAlarm").toArray(), QJsonArray());
    EXPECT_EQ(o.value("Enablechannelarray").toArray(), QJsonArray());
    EXPECT_EQ(o.value("GrpId").toInt(), 42);
    const QStringList keys{"Id",    "GrpId",  "PlateColor", "CarBrand", "CarType",        "Owner",
                           "Sex",   "IdCode", "Phone",      "Domicile", "Job",            "Remark",
                           "EnableChnAlarm", "Enablechannelarray", "VoicePromptsChn", "VoicePromptsSel",
                           "VoicePromptsTm"};
    QStringList got = o.keys();
    QStringList want = keys;
    got.sort();
    want.sort();
    EXPECT_EQ(got, want); // check state and import status stay local

    info.EnableChnAlarm = QJsonArray{5, 128};
    o = kvplate::toJson(info, 42);
    EXPECT_EQ(o.value("Enablechannelarray").toArray(), (QJsonArray{5, 128}));
    // Sent and read back: the occupation and residence texts keep their keys.
    const _LICENSEPLATEINFO back = kvplate::fromJson(o);
    EXPECT_EQ(back.strDomicile, "teacher");
    EXPECT_EQ(back.strJob, "North Street");
    EXPECT_EQ(back.EnableChnAlarm, (QJsonArray{5, 128}));
}

TEST(PlateRecord, alarm_bytes_and_output_masks_name_their_channels)
{
    // Each element is one byte of eight channels, lowest bit first. 5 has bits 0 and 2 set, giving
    // channels 0 and 2. 128 is bit 7 of the second byte, giving 8 + 7 = 15.
    EXPECT_EQ(kvplate::alarmChannels(QJsonArray{5, 128}), (QList<int>{0, 2, 15}));
    EXPECT_EQ(kvplate::alarmChannels(QJsonArray{}), QList<int>());
    // Each element is a mask of 32 outputs, so bit b of element i is output 32 * i + b: bits 0 and
    // 31 of element 3 give 96 and 127. The top bit makes the int negative and still counts.
    // Numbers too large for a mask add no outputs but keep their place, so the 1 at index 2 gives
    // 64.
    struct { QJsonArray masks; QList<int> bits; } cases[] = {
        {QJsonArray{1, 0, 0, 0}, {0}},
        {QJsonArray{2, 0, 0, 0}, {1}},
        {QJsonArray{0, 1, 0, 0}, {32}},
        {QJsonArray{int(0x80000000u), 0, 0, 0}, {31}},
        {QJsonArray{0, 0, 0, int(0x80000001u)}, {96, 127}},
        {QJsonArray{1e300, -1e300, 1}, {64}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kvplate::outputBits(c.masks), c.bits);
}

TEST(PlateRecord, template_fills_an_empty_time_array_and_keeps_chosen_outputs)
{
    _LICENSEPLATEINFO info;
    ASSERT_TRUE(kvplate::applyVoiceTemplate(info));
    ASSERT_EQ(info.VoicePromptsTm.size(), 12);
    EXPECT_EQ(info.VoicePromptsTm.at(11).toObject(), kvplate::wholeDayTime());
    EXPECT_EQ(kvplate::wholeDayTime().value("EndSecond").toInt(), 59);
    EXPECT_EQ(info.VoicePromptsChn, kvplate::templateChannels());
    EXPECT_EQ(info.VoicePromptsChn.at(0).toInt(), 255);
    // With no output chosen beforehand, the template selects bit 0 of the first mask.
    EXPECT_EQ(info.VoicePromptsSel, (QJsonArray{1, 0, 0, 0}));

    _LICENSEPLATEINFO chosen;
    // 6 stands for outputs 1 and 2. The time array is empty, so the template does apply, yet it
    // leaves this choice as it is.
    chosen.VoicePromptsSel = QJsonArray{6, 0, 0, 0};
    kvplate::applyVoiceTemplate(chosen);
    EXPECT_EQ(chosen.VoicePromptsSel, (QJsonArray{6, 0, 0, 0}));

    _LICENSEPLATEINFO set;
    // A single time entry is enough for the template to refuse: it returns false and leaves the
    // channel array empty.
    set.VoicePromptsTm = QJsonArray{kvplate::wholeDayTime()};
    EXPECT_FALSE(kvplate::applyVoiceTemplate(set));
    EXPECT_TRUE(set.VoicePromptsChn.isEmpty());
    EXPECT_TRUE(set.EnableChnAlarm.isEmpty()); // the alarm array never gets a default
}

} // namespace

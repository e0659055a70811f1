// The basic playback page over the session layer on the recording fake of
// the device SDK wrapper: the day answers become clipped, coloured record
// bars (the "rsp" number of an answer is kept as the wrapper's key, never
// used as an address), refused channels are listed, and a window's speed
// ladders send their play-mode texts.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "KvCalendars.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvTestSupport.h"
#include "PreviewTestEnv.h"
#include "KvClientSvgPushBtn.h"
#include "Widget_Playback_PlayControl.h"
#include "Widget_Playback_TimeCtrl.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kv_sdk_wrapper.h"
#include "widget_basic_playback.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PlaybackPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvTreeEnv::install(&env);
        FakeSdk::instance().reset();
        dev = std::make_unique<DeviceIteminfo>(nullptr);
        dev->m_id = 1;
        dev->m_devType = 1;
        dev->m_channelNum = 4;
        dev->m_factoryType = 6;
        dev->m_connectStatus = 1;
        dev->m_logined = true;
        dev->m_conn = devBase::createDev(0);
        dev->m_paramWrap = new KvDevParamWrap(dev.get());
        QJsonObject reply;
        dev->m_paramWrap->init(1, reply, 0, false);
        env.devs[1] = dev.get();
        for (int i = 0; i < 2; ++i) {
            auto ch = std::make_unique<kvChannelData>();
            ch->setID(quint64(101 + i));
            ch->setDeviceID(1);
            ch->setNO(quint64(40 + 30 * i)); // channels 41 and 71 of the recorder
            ch->setTreeItemName(QStringLiteral("camera %1").arg(i + 1));
            dev->m_channels << ch.get();
            channels.push_back(std::move(ch));
        }
        page = std::make_unique<widget_basic_playback>(nullptr, 4);
        page->setCheckedChannelSource([this] {
            QList<kvChannelData *> out;
            for (auto &c : channels)
                out << c.get();
            return out;
        });
        page->calendar()->setSelectDate(QDate(2024, 3, 5));
    }
    void TearDown() override
    {
        page.reset();
        settle();
        channels.clear();
        dev.reset();
        settle();
        kvTreeEnv::install(nullptr);
    }
    static void settle()
    {
        for (int i = 0; i < 2; ++i) {
            Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
            for (int k = 0; k < 3; ++k)
                QCoreApplication::processEvents();
        }
    }
    // Every day search answers with `items` (per channel number) and then ends.
    void answerDays(std::function<QList<QByteArray>(quint64 channel)> items)
    {
        FakeSdk::instance().script("kv_search_record_by_day", [items](FakeCall &call) {
            const QJsonObject request = QJsonDocument::fromJson(QByteArray(call.texts.at(0).c_str())).object();
            auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
            void *user = call.pointers.at(2);
            for (const QByteArray &text : items(quint64(request.value(QStringLiteral("channel")).toDouble())))
                cb(text.constData(), user);
            cb("{}", user);
            return std::intptr_t(0x2000);
        });
    }
    // One answer item; the wrapper writes "rsp" as an exact 64-bit integer.
    static QByteArray item(const char *time, int type, QJsonArray newTypes, quint64 rsp = 0)
    {
        QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("time"), QLatin1String(time)},
                                                    {QStringLiteral("type"), type},
                                                    {QStringLiteral("size"), 1000},
                                                    {QStringLiteral("New type"), newTypes},
                                                    {QStringLiteral("union flag"), 2}})
                              .toJson(QJsonDocument::Compact);
        text.chop(1);
        return text + ",\"rsp\":" + QByteArray::number(rsp) + "}";
    }

    pvtest::Env env;
    std::unique_ptr<DeviceIteminfo> dev;
    std::vector<std::unique_ptr<kvChannelData>> channels;
    std::unique_ptr<widget_basic_playback> page;
};

TEST_F(PlaybackPage, day_answers_become_clipped_coloured_bars_and_keep_the_rsp_number)
{
    answerDays([](quint64 channel) {
        if (channel != 40)
            return QList<QByteArray>{};
        return QList<QByteArray>{
            item("2024-03-04 23:50:00 - 2024-03-05 00:10:00", 1, {0}, 0xfedcba9876543210ull),
            item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 8, {2, 0, 0, 0}, 1),
            item("2024-03-05 23:50:00 - 2024-03-06 00:10:00", 2, {0}),
            item("garbage", 2, {0})};
    });
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    const QList<_recfile_info_t> *files = page->timeControl()->getAllRecFiles(0);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->size(), 2); // the one ending the next day and the unreadable one are dropped
    EXPECT_EQ(files->at(0).beginText, QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(files->at(0).endText, QStringLiteral("2024-03-05 00:10:00"));
    EXPECT_EQ(files->at(0).value, quint64(0xfedcba9876543210ull));
    EXPECT_EQ(files->at(0).fillColor.rgba(), 0xff008000u);
    EXPECT_EQ(files->at(1).fillColor.rgba(), 0xff00b4ffu); // type 8 with new type 2
    EXPECT_EQ(page->timeControl()->getAllRecFilesCount(1), 0);
    EXPECT_EQ(page->window(0)->getChannel(), channels[0].get());
}

TEST_F(PlaybackPage, refused_channels_are_listed_by_number)
{
    answerDays([](quint64) { return QList<QByteArray>{R"({"status":"no authority"})"}; });
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    EXPECT_TRUE(page->noAuthorityText().startsWith(QStringLiteral("CH41,CH71,"))) << page->noAuthorityText().toStdString();
}

TEST_F(PlaybackPage, speed_ladders_send_their_play_modes)
{
    answerDays([](quint64 channel) {
        return channel == 40 ? QList<QByteArray>{item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 2, {0})}
                             : QList<QByteArray>{};
    });
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    const auto starts = FakeSdk::instance().callsOf("kv_start_remote_playback");
    ASSERT_EQ(starts.size(), 1u);
    auto modes = [] {
        QStringList out;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_set_play_mode"))
            out << QJsonDocument::fromJson(QByteArray(c.texts.at(0).c_str())).object().value("operation type").toString();
        return out;
    };
    for (int i = 0; i < 5; ++i)
        w->slower();
    EXPECT_EQ(modes(), (QStringList{"2 times slower", "4 times slower", "8 times slower", "16 times slower",
                                    "2 times slower"}));
    EXPECT_EQ(w->faster(), 0);
    EXPECT_EQ(w->faster(), 0);
    EXPECT_EQ(w->speed(), 7);
    EXPECT_EQ(w->normalPlay(), 0);
    EXPECT_EQ(w->faster(), 0);
    EXPECT_EQ(modes().mid(5), (QStringList{"2 times faster", "4 times faster", "normal", "2 times faster"}));
    w->setVideoSpeed(11); // refused, nothing sent
    EXPECT_EQ(modes().size(), 9);
    // A pick in the speed bar goes to the selected window.
    page->speedBar()->button(8)->click();
    EXPECT_EQ(w->speed(), 8);
    EXPECT_EQ(modes().last(), QStringLiteral("8 times faster"));
    EXPECT_EQ(w->pause(QStringLiteral("pause")), 0);
    EXPECT_TRUE(w->isPaused());
    w->stop();
    EXPECT_FALSE(w->isPlaying());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 1);
}

struct MonthCase {
    const char *name;
    uint language;
    QStringList months;
};

class PlaybackMonths : public PlaybackPage, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(PlaybackMonths, month_search_asks_each_gregorian_month_of_the_calendar_month)
{
    auto &language = KvAppSettings::instance()->function_customize_LanguageCurrent;
    const uint saved = language.defaultValue();
    language.setDefaultValue(GetParam().language);
    widget_basic_playback persian(nullptr, 4);
    language.setDefaultValue(saved);
    persian.setCheckedChannelSource([this] { return QList<kvChannelData *>{channels[0].get()}; });
    persian.calendar()->setSelectDate(QDate(2024, 3, 5));
    persian.searchRecFilesByMonth(channels[0].get(), true);
    QStringList months;
    for (const FakeCall &c : FakeSdk::instance().callsOf("kv_search_record_by_month"))
        months << QJsonDocument::fromJson(QByteArray(c.texts.at(0).c_str())).object().value("time").toString();
    EXPECT_EQ(months, GetParam().months);
    persian.clearSearchParam();
}

INSTANTIATE_TEST_SUITE_P(Table, PlaybackMonths,
                         ::testing::Values(MonthCase{"gregorian", 1u, {"2024-03"}},
                                           MonthCase{"persian", 0x200000u, {"2024-03", "2024-02"}}),
                         [](const ::testing::TestParamInfo<MonthCase> &i) { return std::string(i.param.name); });

} // namespace

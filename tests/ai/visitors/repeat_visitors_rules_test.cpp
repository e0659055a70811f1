// The repeat visitors page's rules without a widget: page arithmetic, the
// search number in a MsgId, the month context, the group and filter steps,
// the library match and the ordering of visitors.
#include "KvRepeatVisitorsRules.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace kvvisitors;

namespace {

KvRepeatVisitorsObj visitor(const QString &key, int occurrences, qint64 startSecs = -1)
{
    KvRepeatVisitorsObj v;
    v.uuid = key;
    for (int i = 0; i < occurrences; ++i)
        v.uuids.append(QStringLiteral("%1-%2").arg(key).arg(i));
    if (startSecs >= 0)
        v.startTime = QDateTime::fromSecsSinceEpoch(startSecs, Qt::UTC);
    return v;
}

QStringList keysOf(const QList<KvRepeatVisitorsObj> &list)
{
    QStringList out;
    for (const KvRepeatVisitorsObj &v : list)
        out << v.uuid.toString();
    return out;
}

QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

} // namespace

TEST(RepeatVisitorsRules, page_size_is_what_fits_but_at_least_forty)
{
    struct Case {
        int w;
        int h;
        int size;
    };
    for (const Case &c : {Case{1000, 700, 40}, Case{1900, 1200, 50}, Case{2500, 1300, 65}, Case{1400, 700, 40},
                          Case{10, 10, 40}, Case{0, 0, 40}})
        EXPECT_EQ(pageSizeFor(c.w, c.h), c.size) << c.w << "x" << c.h;
}

TEST(RepeatVisitorsRules, page_counts_and_slices)
{
    EXPECT_EQ(pageCount(40, 40), 1);
    EXPECT_EQ(pageCount(41, 40), 2);
    EXPECT_EQ(pageCount(0, 40), 1);
    EXPECT_EQ(pageCount(100, 40), 3);
    EXPECT_EQ(pageSlice(3, 40, 100), qMakePair(80, 20));
    EXPECT_EQ(pageSlice(4, 40, 100), qMakePair(0, 0));
    EXPECT_EQ(pageSlice(0, 40, 100), qMakePair(0, 0));
}

TEST(RepeatVisitorsRules, a_reply_id_gives_back_its_step_and_search)
{
    int n = 0;
    EXPECT_EQ(taggedMsgId("Repeat_GetSnapedFaces_VMS", 12), "Repeat_GetSnapedFaces_VMS#12");
    EXPECT_EQ(untaggedMsgId("Repeat_GetSnapedFaces_VMS#12", &n), "Repeat_GetSnapedFaces_VMS");
    EXPECT_EQ(n, 12);
    for (const char *plain : {"Repeat_GetSnapedFaces_VMS", "Repeat_X#", "Repeat_X#ab", "Repeat_X#-3"}) {
        untaggedMsgId(plain, &n);
        EXPECT_EQ(n, -1) << plain;
    }
}

TEST(RepeatVisitorsRules, month_context_travels_in_the_parameter)
{
    for (const QDate &d : {QDate(2024, 2, 29), QDate(1999, 12, 1), QDate(2038, 1, 19)})
        for (int mode : {1, 2}) {
            QDate back;
            int m = 0;
            ASSERT_TRUE(unpackMonthContext(packMonthContext(d, mode), &back, &m));
            EXPECT_EQ(back, d);
            EXPECT_EQ(m, mode);
        }
}

TEST(RepeatVisitorsRules, group_step_counts_only_matched_captures_with_64_bit_ids)
{
    const qint64 big = (qint64(1) << 40) + 7;
    QMap<qint64, QJsonArray> matched;
    collectMatched(QJsonArray{QJsonObject{{"UUId", "a"}, {"MatchedFaceId", double(big)}},
                              QJsonObject{{"UUId", "b"}},
                              QJsonObject{{"UUId", "c"}, {"MatchedFaceId", QJsonValue()}},
                              QJsonObject{{"UUId", "d"}, {"MatchedFaceId", 5}},
                              QJsonObject{{"UUId", "e"}, {"MatchedFaceId", double(big)}}},
                   matched);
    ASSERT_EQ(matched.keys(), (QList<qint64>{5, big}));
    EXPECT_EQ(matched.value(big), (QJsonArray{"a", "e"}));
    QMap<QVariant, KvRepeatVisitorsObj> visitors;
    visitorsFromMatches(matched, visitors);
    ASSERT_EQ(visitors.size(), 2);
    EXPECT_EQ(visitors.value("a").matchedFaceId, big);
    EXPECT_FALSE(visitors.value("a").isStranger);
    EXPECT_EQ(visitors.value("a").uuids.size(), 2);
}

TEST(RepeatVisitorsRules, filter_step_drops_uncounted_captures_from_the_visitor)
{
    QList<QVariant> pending{"a", "x", "b", "c"};
    QList<uint> fts{1, 2, 3, 4};
    const FilterOutcome out = applyFilterReply(
        json(R"({"MatchedIds":["a","b","c"],"Counting":[2,0,1],"Count":3})"), "a", pending, fts);
    ASSERT_EQ(out.visitors.size(), 1);
    EXPECT_EQ(out.visitors.first(), (QJsonArray{"a", "c"}));
    EXPECT_EQ(pending, (QList<QVariant>{"x"}));
    EXPECT_EQ(fts, (QList<uint>{2}));
}

TEST(RepeatVisitorsRules, a_reply_without_its_reference_still_takes_the_reference_out)
{
    struct Case {
        const char *reply;
        QList<QJsonArray> visitors;
        QList<QVariant> left;
    };
    const QList<Case> cases{
        {R"({"MatchedIds":[],"Counting":[],"Count":0})", {QJsonArray{"a"}}, {"b", "c"}},
        {R"({"MatchedIds":["b"],"Counting":[1],"Count":1})", {QJsonArray{"b"}, QJsonArray{"a"}}, {"c"}},
        // "Count" past the arrays reads only what is there.
        {R"({"MatchedIds":["a","b"],"Counting":[1],"Count":9})", {QJsonArray{"a", "b"}}, {"c"}},
        // Everything uncounted: no visitor with an empty key.
        {R"({"MatchedIds":["a"],"Counting":[0],"Count":1})", {}, {"b", "c"}},
        // An id that only compares equal to the reference (true == "a") does
        // not take it out: the reference still leaves, or it is asked for
        // again and again.
        {R"({"MatchedIds":[true],"Counting":[1],"Count":1})", {QJsonArray{true}, QJsonArray{"a"}}, {"b", "c"}},
    };
    for (const Case &c : cases) {
        QList<QVariant> pending{"a", "b", "c"};
        QList<uint> fts;
        const FilterOutcome out = applyFilterReply(json(c.reply), "a", pending, fts);
        EXPECT_EQ(out.visitors, c.visitors) << c.reply;
        EXPECT_EQ(pending, c.left) << c.reply;
    }
}

TEST(RepeatVisitorsRules, visitors_of_one_library_face_are_merged_under_the_first_key)
{
    const qint64 big = (qint64(1) << 33) + 1;
    QMap<QVariant, KvRepeatVisitorsObj> visitors{
        {"a", visitor("a", 2)}, {"b", visitor("b", 1)}, {"c", visitor("c", 3)}};
    ASSERT_TRUE(applyMatchedFaces(QJsonArray{double(big), -1, double(big)}, visitors));
    ASSERT_EQ(visitors.keys(), (QList<QVariant>{"a", "b"}));
    EXPECT_EQ(visitors.value("a").matchedFaceId, big);
    EXPECT_FALSE(visitors.value("a").isStranger);
    EXPECT_EQ(visitors.value("a").uuids.size(), 5);
    EXPECT_TRUE(visitors.value("b").isStranger);
    EXPECT_EQ(visitors.value("b").matchedFaceId, -1);
}

TEST(RepeatVisitorsRules, a_match_of_another_length_changes_nothing)
{
    QMap<QVariant, KvRepeatVisitorsObj> visitors{{"a", visitor("a", 2)}, {"b", visitor("b", 1)}};
    EXPECT_FALSE(applyMatchedFaces(QJsonArray{7}, visitors));
    EXPECT_EQ(visitors.size(), 2);
    EXPECT_TRUE(visitors.value("a").isStranger);
}

TEST(RepeatVisitorsRules, sort_kinds)
{
    const QList<KvRepeatVisitorsObj> counts{visitor("p", 2), visitor("q", 5), visitor("r", 5), visitor("s", 1)};
    struct Case {
        int kind;
        QStringList order;
    };
    for (const Case &c : {Case{3, {"q", "r", "p", "s"}}, Case{2, {"s", "p", "r", "q"}}, Case{4, {"p", "q", "r", "s"}},
                          Case{-1, {"p", "q", "r", "s"}}}) {
        QList<KvRepeatVisitorsObj> list = counts;
        arraySort(c.kind, list);
        EXPECT_EQ(keysOf(list), c.order) << c.kind;
    }
    // Equal times may change places: [3, 3', 1] gives [1, 3', 3].
    QList<KvRepeatVisitorsObj> times{visitor("three", 1, 3), visitor("three'", 1, 3), visitor("one", 1, 1)};
    arraySort(0, times);
    EXPECT_EQ(keysOf(times), (QStringList{"one", "three'", "three"}));
    arraySort(1, times);
    EXPECT_EQ(keysOf(times).first(), QStringLiteral("three'"));
    // An unknown start counts as the largest time, read as -1: first in kind 0.
    QList<KvRepeatVisitorsObj> unknown{visitor("late", 1, 100), visitor("none", 1)};
    arraySort(0, unknown);
    EXPECT_EQ(keysOf(unknown), (QStringList{"none", "late"}));
}

TEST(RepeatVisitorsRules, counted_objects_stop_at_the_end_of_the_array)
{
    EXPECT_EQ(countedObjects(json(R"({"Count":5,"ExtFaceInfo":[{"Id":1},{"Id":2}]})"), "ExtFaceInfo").size(), 2);
    EXPECT_EQ(countedObjects(json(R"({"Count":1,"ExtFaceInfo":[{"Id":1},{"Id":2}]})"), "ExtFaceInfo").size(), 1);
    EXPECT_TRUE(countedObjects(json(R"({"Count":0,"ExtFaceInfo":[{"Id":1}]})"), "ExtFaceInfo").isEmpty());
    EXPECT_TRUE(countedObjects(json(R"({"Count":3,"ExtFaceInfo":"x"})"), "ExtFaceInfo").isEmpty());
}

TEST(RepeatVisitorsRules, the_filter_index_agrees_with_the_lists_step_by_step)
{
    // Numbers and texts, one UUId listed twice, steps that match from anywhere.
    const QList<QVariant> all{"a", 7.0, "b", "c", "a", "d", 9.0, "e"};
    QList<QVariant> plain = all;
    QList<QVariant> indexed = all;
    QList<uint> plainFts{1, 2, 3, 4, 5, 6, 7, 8};
    QList<uint> indexedFts = plainFts;
    FilterIndex index;
    for (int i = 0; i < all.size(); ++i)
        index.append(all.at(i), true, indexedFts.at(i));
    const QList<QJsonObject> steps{
        json(R"({"MatchedIds":["a","d",9],"Counting":[1,1,1],"Count":3})"),
        json(R"({"MatchedIds":["a","x"],"Counting":[1,1],"Count":2})"),
        json(R"({"MatchedIds":[7],"Counting":[1],"Count":1})"),
        json(R"({"MatchedIds":[],"Counting":[],"Count":0})"),
    };
    for (const QJsonObject &step : steps) {
        const QVariant reference = plain.value(0);
        const FilterOutcome a = applyFilterReply(step, reference, plain, plainFts);
        const FilterOutcome b = applyFilterReply(step, reference, indexed, indexedFts, &index);
        EXPECT_EQ(a.visitors, b.visitors);
        ASSERT_EQ(plain, indexed);
        EXPECT_EQ(plainFts, indexedFts);
        QJsonArray expected;
        for (const QVariant &v : plain)
            expected.append(QJsonValue::fromVariant(v));
        EXPECT_EQ(index.uuids(), expected);
        EXPECT_EQ(index.features().size(), plainFts.size());
    }
    EXPECT_EQ(plain, (QList<QVariant>{"e"}));
}

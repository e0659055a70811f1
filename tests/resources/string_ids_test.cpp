// Every string id that product code shows has an English text: the scan of
// string_ids_check.py follows each argument of LoadStringFromID (literals,
// named constants, tables of ids and records, helpers that take an id) back
// to its ids over the whole product tree and checks them against the table.
#include "KvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Scan {
    int exitCode = -1;
    QString output;   // stdout and stderr, for the failure message
    QStringList lines; // the findings, one a line
};

// The product tree: the folder above the tests' own.
QString productRoot() { return QDir::cleanPath(kvtest::sourceDir() + QStringLiteral("/..")); }

Scan runScan(const QString &table, const QString &known, const QString &root = productRoot(),
             const QStringList &options = {})
{
    const QString src = productRoot();
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(qEnvironmentVariable("KV_PYTHON", QStringLiteral("python3")),
            QStringList{src + QStringLiteral("/tests/resources/string_ids_check.py"), QStringLiteral("--root"), root,
                        QStringLiteral("--table"), table, QStringLiteral("--known"), known} + options);
    Scan scan;
    if (!p.waitForStarted(kvtest::deadlineMs(10000)) || !p.waitForFinished(kvtest::deadlineMs(240000))) {
        p.kill();
        p.waitForFinished();
        scan.output = QStringLiteral("the scan did not finish");
        return scan;
    }
    scan.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    scan.lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    scan.output = out + QString::fromUtf8(p.readAllStandardError());
    return scan;
}

QString sourcePath(const char *rel) { return productRoot() + QLatin1Char('/') + QLatin1String(rel); }

TEST(StringIds, every_id_product_code_shows_has_an_english_text)
{
    const Scan scan = runScan(sourcePath("resources/language/strings_en.tsv"),
                              sourcePath("tests/resources/string_ids_known.txt"));
    EXPECT_EQ(scan.exitCode, 0) << scan.output.toStdString();
}

// The scan is not satisfied by an empty result: a table missing the texts of
// the tag playback page, of a helper-passed constant, of a spreadsheet's
// header row handed to its writer as a list and of the backup page's button
// records makes it name them.
TEST(StringIds, a_table_without_the_texts_in_use_names_each_missing_id)
{
    QFile in(sourcePath("resources/language/strings_en.tsv"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray kept;
    for (const QByteArray &line : in.readAll().split('\n')) {
        if (line.startsWith("1685\t") || line.startsWith("2831\t") || line.startsWith("2605\t") ||
            line.startsWith("7\t") || line.startsWith("1603\t") || line.startsWith("2860\t"))
            continue;
        kept += line + '\n';
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString table = dir.filePath(QStringLiteral("strings_en.tsv"));
    QFile out(table);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kept);
    out.close();

    const Scan scan = runScan(table, sourcePath("tests/resources/string_ids_known.txt"));
    EXPECT_EQ(scan.exitCode, 1);
    for (const char *id : {"id 1685 has", "id 2831 has", "id 2605 has", "id 7 has", "id 1603 has", "id 2860 has"})
        EXPECT_TRUE(scan.output.contains(QLatin1String(id))) << id << "\n" << scan.output.toStdString();
    EXPECT_TRUE(scan.output.contains(QLatin1String("widget_tag_playback.cpp"))) << scan.output.toStdString();
}

// Each form a text id takes on its way to the lookup, in a small tree: the ids
// without a text are named where they are used, an argument the scan cannot
// follow is named, and so is a listed use that no longer exists.
TEST(StringIds, every_form_of_use_is_followed_to_its_ids)
{
    const QString fixture = sourcePath("tests/resources/fixtures/string_ids");
    const Scan scan = runScan(fixture + QStringLiteral("/strings_en.tsv"), fixture + QStringLiteral("/known.txt"), fixture);
    EXPECT_EQ(scan.exitCode, 1);
    const QStringList expected{
        QStringLiteral("pages/Page.cpp: listed use 'gone()' is no longer one the scan cannot follow; drop it from the list"),
        QStringLiteral("pages/Page.cpp:42: function 'runtimeValue' not found: runtimeValue()"),
        // a namespace helper called from another file
        QStringLiteral("pages/Other.cpp:6: id 91 has no English text"),
        // a lambda's parameter
        QStringLiteral("pages/Page.cpp:40: id 100 has no English text"),
        // a macro's parameter
        QStringLiteral("pages/Other.cpp:11: id 110 has no English text"),
        // a lambda connected to a signal: what the signal is emitted with
        QStringLiteral("pages/Other.cpp:22: id 120 has no English text"),
        // a field of a record constant
        QStringLiteral("pages/More.cpp:34: id 130 has no English text"),
        // a lambda handed to a function: what that function calls it with
        QStringLiteral("pages/More.cpp:14: id 131 has no English text"),
        // a list filled at run time
        QStringLiteral("pages/More.cpp:38: id 132 has no English text"),
        // an iterator into a table
        QStringLiteral("pages/More.cpp:33: id 133 has no English text"),
        // a member function connected as a slot: what the signal is emitted with
        QStringLiteral("pages/Other.cpp:32: id 140 has no English text"),
        // a list of ids handed whole to a helper, beside another function's table of that name
        QStringLiteral("pages/Lists.cpp:12: id 150 has no English text"),
        // records declared in the function that reads them, beside another function's of that name
        QStringLiteral("pages/Lists.cpp:56: id 160 has no English text"),
        // a helper that the calling file declares itself, its header declaring none
        QStringLiteral("pages/Calendar.cpp:5: id 170 has no English text"),
    };
    EXPECT_EQ(scan.lines, expected) << scan.output.toStdString();
}

// The review table: one row per id and place that shows it, with the text,
// the kind of control the code there suggests and the code line, ids shown
// in more places first; the findings follow it.
TEST(StringIds, the_review_table_lists_every_use_with_its_text)
{
    const QString fixture = sourcePath("tests/resources/fixtures/string_ids");
    const Scan scan = runScan(fixture + QStringLiteral("/strings_en.tsv"), fixture + QStringLiteral("/known.txt"), fixture,
                              {QStringLiteral("--uses")});
    EXPECT_EQ(scan.exitCode, 1) << "the findings of the small tree still count";
    ASSERT_FALSE(scan.lines.isEmpty());
    EXPECT_EQ(scan.lines.first(), QStringLiteral("id\ttext\tfolders\tsites\tsite\tkind\tcode\tnotes"));
    const QStringList rows{
        QStringLiteral("81\tMessage elsewhere\t1\t2\tpages/Other.cpp:5\tmessage\tp.message(81);\t"),
        QStringLiteral("140\t<no text>\t1\t2\tpages/Other.cpp:32\ttooltip\t"
                       "void showText(int id, bool ok) { setToolTip(LoadStringFromID(id)); }\t"),
        QStringLiteral("140\t<no text>\t1\t2\tpages/Other.cpp:35\tother\t"
                       "void answerShown(Requests *r) { emit r->shown(140, false); }\t"),
        QStringLiteral("11\tShared title\t1\t1\tpages/Page.cpp:30\tother\tLoadStringFromID(kSharedTitle);\t"),
    };
    for (const QString &row : rows)
        EXPECT_TRUE(scan.lines.contains(row)) << row.toStdString() << "\n" << scan.output.toStdString();
    EXPECT_LT(scan.lines.indexOf(rows[1]), scan.lines.indexOf(rows[3])) << "an id shown twice comes first";
}

// Same-named member functions of unrelated classes keep their own ids: a
// call in the banner's members, on a banner object or in a class derived from
// it reaches the banner's helper alone, and a call on the banner's hint the
// hint's alone, so each id is shown in the one folder that shows it.
TEST(StringIds, same_named_functions_of_unrelated_classes_keep_their_own_ids)
{
    const QString fixture = sourcePath("tests/resources/fixtures/string_ids");
    const Scan scan = runScan(fixture + QStringLiteral("/strings_en.tsv"), fixture + QStringLiteral("/known.txt"), fixture,
                              {QStringLiteral("--uses")});
    QMap<QString, QStringList> sites;   // id -> the places that show it
    QMap<QString, QString> folders;     // id -> the number of folders
    for (const QString &line : scan.lines) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() < 5)
            continue;
        sites[cells.at(0)] << cells.at(4);
        folders[cells.at(0)] = cells.at(2);
    }
    struct Case {
        const char *id;
        const char *sites;
        const char *folders;
    };
    for (const Case &c : {Case{"180", "pages/Banner.cpp:3 pages/Banner.cpp:7", "1"},
                          Case{"181", "pages/Banner.cpp:3 pages/Banner.cpp:9", "1"},
                          Case{"182", "pages/Banner.cpp:10 panels/Hint.cpp:3", "2"},
                          Case{"183", "pages/Banner.cpp:3 pages/Banner.h:15", "1"}}) {
        const QString id = QLatin1String(c.id);
        EXPECT_EQ(sites.value(id).join(QLatin1Char(' ')).toStdString(), c.sites) << c.id;
        EXPECT_EQ(folders.value(id).toStdString(), c.folders) << c.id;
    }
}

} // namespace

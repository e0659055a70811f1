// Every string id that product code shows has an English text: the scan of
// string_ids_check.py follows each argument of LoadStringFromID (literals,
// named constants, tables of ids and records, helpers that take an id) back
// to its ids over the whole product tree and checks them against the table.
#include "KvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Scan {
    int exitCode = -1;
    QString output;
};

// The product tree: the folder above the tests' own.
QString productRoot() { return QDir::cleanPath(kvtest::sourceDir() + QStringLiteral("/..")); }

Scan runScan(const QString &table, const QString &known)
{
    const QString src = productRoot();
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(qEnvironmentVariable("KV_PYTHON", QStringLiteral("python3")),
            {src + QStringLiteral("/tests/resources/string_ids_check.py"), QStringLiteral("--root"), src,
             QStringLiteral("--table"), table, QStringLiteral("--known"), known});
    Scan scan;
    if (!p.waitForStarted(kvtest::deadlineMs(10000)) || !p.waitForFinished(kvtest::deadlineMs(240000))) {
        p.kill();
        p.waitForFinished();
        scan.output = QStringLiteral("the scan did not finish");
        return scan;
    }
    scan.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    scan.output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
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
// the tag playback page and of a helper-passed constant makes it name them.
TEST(StringIds, a_table_without_the_texts_in_use_names_each_missing_id)
{
    QFile in(sourcePath("resources/language/strings_en.tsv"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray kept;
    for (const QByteArray &line : in.readAll().split('\n')) {
        if (line.startsWith("1685\t") || line.startsWith("2831\t") || line.startsWith("2605\t") ||
            line.startsWith("7\t"))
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
    for (const char *id : {"id 1685 has", "id 2831 has", "id 2605 has", "id 7 has"})
        EXPECT_TRUE(scan.output.contains(QLatin1String(id))) << id << "\n" << scan.output.toStdString();
    EXPECT_TRUE(scan.output.contains(QLatin1String("widget_tag_playback.cpp"))) << scan.output.toStdString();
}

} // namespace

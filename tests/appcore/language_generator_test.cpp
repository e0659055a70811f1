// The build turns the team's string table into the English language file;
// a table that would give an empty, repeated or misplaced text must stop it.
#include "CXmlLanguage.h"
#include "KvTestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// exitCode starts at -1 so that a run that was never filled in does not look like success.
struct GeneratorRun {
    int exitCode = -1;
    QString errors;
};

// Writes the table into the temporary install, runs the script on it and returns its exit code and
// error text. count is the number of ids, so valid ids run from 0 to count - 1.
GeneratorRun generate(const kvtest::TempInstall &install, const QByteArray &table, int count)
{
    install.writeAppFile("table.tsv", table);
    QProcess p;
    p.start(kvtest::systemPython(),
            {kvtest::sourceDir() + "/../resources/language/make_language_xml.py", "--table",
             install.appDir() + "/table.tsv", "--count", QString::number(count), "--out",
             install.appDir() + "/Language/ENU.xml"});
    p.waitForFinished(kvtest::deadlineMs(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(LanguageGenerator, fills_every_id_in_order_and_escapes_xml)
{
    kvtest::TempInstall install;
    // The rows stand out of order and name only ids 2 and 0 of four. The texts must land by id,
    // and the gaps 1 and 3 get their number in brackets. The table holds a backslash and an n,
    // which the script turns into a line break.
    const GeneratorRun r = generate(install, "# comment\n2\tA & <B>\n0\tfirst\\nline\n", 4);
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    CXmlLanguage t;
    t.ReadXml(install.appDir() + "/Language/ENU.xml");
    ASSERT_EQ(t.count(), 4);
    EXPECT_EQ(t.LoadStringFromID(0), "first\nline");
    EXPECT_EQ(t.LoadStringFromID(1), "[1]");
    EXPECT_EQ(t.LoadStringFromID(2), "A & <B>");
    EXPECT_EQ(t.LoadStringFromID(3), "[3]");
}

TEST(LanguageGenerator, rejects_bad_tables)
{
    struct Row { const char *table; const char *error; };
    // Each row has one fault, run with count 5: id 7 lies outside 0 to 4, and the text [2] looks
    // like the filler for a missing id 2.
    const Row rows[] = {
        {"1\tone\n1\tagain\n", "appears twice"},
        {"1\t   \n", "empty text"},
        {"7\toutside\n", "outside"},
        {"x\tnot a number\n", "not a number"},
        {"no tab here\n", "expected"},
        {"1\t[2]\n", "collides"},
    };
    for (const Row &row : rows) {
        kvtest::TempInstall install;
        const GeneratorRun r = generate(install, row.table, 5);
        EXPECT_NE(r.exitCode, 0) << row.table;
        EXPECT_TRUE(r.errors.contains(row.error)) << row.table << " -> " << r.errors.toStdString();
        // A refused table must leave no language file behind. Each row has its own install, so no
        // earlier run can have left one.
        EXPECT_FALSE(QFile::exists(install.appDir() + "/Language/ENU.xml")) << row.table;
    }
}

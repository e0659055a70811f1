// The client database export file: header text, sealing (python3-cryptography
// opens what the client seals and seals what the client opens), export then
// import on a clean profile with the restart swap, and the refusals that
// must change nothing on disk.
#include "../database/DbTestSupport.h"
#include "KvDbExportFile.h"
#include "FileAids.h"
#include "KvTestSupport.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

using lctest::bytesOf;
using lctest::makeClientBase;
using lctest::picture;
using lctest::writeBytes;

using namespace kvdbexport;

// The tests export, seal and import with this one password. The wrong-password case uses another
// seven digits, so there only the value differs, not the length.
const char kPassword[] = "4711080";

QString refereeScript() { return kvtest::sourceDir() + QStringLiteral("/localconfig/export_referee.py"); }

// Runs the Python script with the given arguments and returns what it printed to standard output
// as UTF-8. Error output stays on its own channel, so a warning from Python cannot end up in the
// header text that a test compares.
QString runReferee(const QStringList &args, int *exitCode)
{
    QProcess p;
    // The arguments go over as a list with no shell between, so a path with spaces and the
    // trailing space of "base:3 " arrive unchanged.
    p.start(kvtest::systemPython(), QStringList{refereeScript()} + args);
    p.waitForFinished(kvtest::deadlineMs(30000));
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every file below a folder with its bytes (relative path → bytes).
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Two snapshots compare equal only if the same files exist with the same bytes, so one
    // comparison finds files added, removed or changed. Empty folders do not show up in it.
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, because a half-written copy may carry a name with a leading
    // dot, and a snapshot without it would miss that leftover.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative keys such as "sqldatabase/Alarm.db" let a test look up a file without knowing
        // the temporary folder.
        files.insert(QDir(root).relativeFilePath(path), bytesOf(path));
    }
    return files;
}

// A plain SQLite database holding one marker row.
bool makeDatabase(const QString &path, const QString &marker)
{
    // The connection name carries the marker, so databases made with different markers do not
    // share a connection in Qt's global list.
    const QString name = QStringLiteral("export-") + marker;
    bool ok = false;
    {
        // The inner block ends the lives of the query and the connection object before
        // removeDatabase below. Qt warns that the connection is still in use if a copy of it is
        // alive at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // The table is created only if absent and the row is added to whatever is there, so
            // this works on a new path and on a copied template alike. The marker goes straight
            // into the SQL text and must hold no single quote. If the file does not open, the
            // result stays false.
            ok = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS TMarker(Text TEXT)"))
                && q.exec(QStringLiteral("INSERT INTO TMarker VALUES('%1')").arg(marker));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}


// Fixture with three temporary folders: a profile that exports, a profile that imports, and a
// place outside both for the export file. A test fills the profiles it needs, writes an export and
// imports it into the target. Keeping the export file outside the profiles keeps it out of the
// snapshots taken of them.
class DbExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbtest::loadPlugins();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that could not be created.
        ASSERT_TRUE(m_source.isValid());
        ASSERT_TRUE(m_target.isValid());
        ASSERT_TRUE(m_out.isValid());
    }

    // The profile that exports: the client's real base template, alarm and
    // local databases with rows, layouts and three e-map pictures.
    void fillSource()
    {
        // A failed ASSERT in this helper returns from the helper only. The test is marked failed,
        // but its body goes on.
        const QString db = m_source.path() + QStringLiteral("/sqldatabase");
        ASSERT_TRUE(QDir().mkpath(db));
        ASSERT_FALSE(dbtest::copyTemplate(QStringLiteral("base.db"), db).isEmpty());
        ASSERT_FALSE(dbtest::copyTemplate(QStringLiteral("Alarm.db"), db).isEmpty());
        ASSERT_FALSE(dbtest::copyTemplate(QStringLiteral("Local.db"), db).isEmpty());
        // The marker row makes this copy differ from the template and from the target's database,
        // so a later byte comparison can tell which profile a file came from.
        ASSERT_TRUE(makeDatabase(db + QStringLiteral("/Alarm.db"), QStringLiteral("alarm-of-source")));
        ASSERT_TRUE(makeDatabase(db + QStringLiteral("/Local.db"), QStringLiteral("local-of-source")));
        ASSERT_TRUE(writeBytes(m_source.path() + QStringLiteral("/screen.xml"),
                               "<?xml version=\"1.0\"?>\n<screens><screen id=\"1\" rows=\"3\" cols=\"3\"/></screens>\n"));
        // The names are chosen for their edge cases: one has a space, one starts with a capital,
        // and the three extensions differ. The text file in the same folder must stay out of the
        // export.
        const QString emap = m_source.path() + QStringLiteral("/E-Map/");
        ASSERT_TRUE(writeBytes(emap + QStringLiteral("floor 1.png"), picture(Qt::red, "PNG")));
        ASSERT_TRUE(writeBytes(emap + QStringLiteral("Yard.jpg"), picture(Qt::green, "JPG")));
        ASSERT_TRUE(writeBytes(emap + QStringLiteral("gate.bmp"), picture(Qt::blue, "BMP")));
        ASSERT_TRUE(writeBytes(emap + QStringLiteral("notes.txt"), "not a picture"));
    }

    // Another profile: its own databases, layouts and pictures.
    void fillTarget()
    {
        const QString db = m_target.path() + QStringLiteral("/sqldatabase");
        ASSERT_TRUE(QDir().mkpath(db));
        ASSERT_TRUE(makeDatabase(db + QStringLiteral("/base.db"), QStringLiteral("base-of-target")));
        ASSERT_TRUE(makeDatabase(db + QStringLiteral("/Alarm.db"), QStringLiteral("alarm-of-target")));
        ASSERT_TRUE(makeDatabase(db + QStringLiteral("/Local.db"), QStringLiteral("local-of-target")));
        // The target's layout file and pictures are short texts unlike anything in the source, so
        // an overwritten file shows at once. Import does not need the old picture to be a real
        // image.
        ASSERT_TRUE(writeBytes(m_target.path() + QStringLiteral("/screen.xml"), "<screens/>\n"));
        // One picture the export brings again, one it does not hold.
        ASSERT_TRUE(writeBytes(m_target.path() + QStringLiteral("/E-Map/Yard.jpg"), "YARD-of-target"));
        ASSERT_TRUE(writeBytes(m_target.path() + QStringLiteral("/E-Map/own.png"), "OWN-of-target"));
    }

    // A second export in the same test goes to the same path, so a test that compares two exports
    // reads the first one before it writes the second.
    QString exportFile() const { return m_out.path() + QStringLiteral("/base.bin"); }

    bool exportSource()
    {
        // With true, collect brings in the local database as well. With false the header has no
        // "local:" entry even though the profile holds that file.
        return writeExport(exportFile(), collect(Installation(m_source.path()), true), QLatin1String(kPassword));
    }

    // GoogleTest builds a new fixture object for each test and QTemporaryDir deletes its folder
    // when destroyed, so no test sees files of another.
    QTemporaryDir m_source;
    QTemporaryDir m_target;
    QTemporaryDir m_out;
};

TEST(DbExportHeader, text_names_present_parts_then_pictures)
{
    Contents c;
    // A part is a flag for present plus its bytes. Alarm is present and empty, so it is written as
    // "alarm:0", while local is not set and has no entry whatever. The two must stay distinct,
    // since an absent part leaves the target's file alone.
    c.base = {true, QByteArray(40960, 'b')};
    c.alarm = {true, QByteArray()};
    c.screen = {true, QByteArray(7, 's')};
    EXPECT_EQ(headerText(c), QStringLiteral("base:40960 alarm:0 screen:7 "));
    // The pictures share one entry, with name, star, size and a bar for each. The space in "b
    // c.jpg" is kept as it is, although a space also ends an entry.
    c.pictures = {{QStringLiteral("a.png"), QByteArray(3, 'a')}, {QStringLiteral("b c.jpg"), QByteArray(5, 'b')}};
    EXPECT_EQ(headerText(c), QStringLiteral("base:40960 alarm:0 screen:7 Emap:a.png*3|b c.jpg*5| "));
}

TEST(DbExportHeader, parse_cases)
{
    // A missing entry and an unreadable size both come out as 0: "local" is 0 in the second row
    // because of "x" and in the third because it is absent. In the row with four picture items two
    // are accepted. Only their number is checked here, not which ones they are.
    struct Case {
        const char *text;
        qint64 base, alarm, local, screen;
        int pictures;
    } cases[] = {
        {"base:10 alarm:20 local:30 screen:40 ", 10, 20, 30, 40, 0},
        {"base:10 local:x ", 10, 0, 0, 0, 0},                 // not a number counts 0
        {"x:base:7 alarm:-5 ", 7, 0, 0, 0, 0},                // last field, negative is 0
        {"base:1 Emap:a.png*3|b.png*0|c*d*e|../x.png*4| ", 1, 0, 0, 0, 2},
        {"", 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const HeaderSizes s = parseHeader(QLatin1String(c.text));
        EXPECT_EQ(s.base, c.base) << c.text;
        EXPECT_EQ(s.alarm, c.alarm) << c.text;
        EXPECT_EQ(s.local, c.local) << c.text;
        EXPECT_EQ(s.screen, c.screen) << c.text;
        EXPECT_EQ(s.pictures.size(), c.pictures) << c.text;
    }
}

TEST(DbExportHeader, sizes_must_fit_the_file_without_overflow)
{
    const qint64 huge = std::numeric_limits<qint64>::max();
    // The rows sit on the limit: 10 + 5 fits in 15 but not in 14, and 1 + 3 does not fit in 3.
    // Picture sizes count towards the sum like the other parts.
    struct Case {
        const char *header;
        quint64 available;
        bool fits;
    } cases[] = {
        {"base:10 alarm:5 ", 15, true},
        {"base:10 alarm:5 ", 14, false},
        {"base:0 Emap:a.png*3| ", 3, true},
        {"base:1 Emap:a.png*3| ", 3, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fitsIn(parseHeader(QLatin1String(c.header)), c.available), c.fits) << c.header;
    // Sizes whose sum wraps a 64-bit counter still do not fit.
    HeaderSizes wrap;
    // Twice 2^63 - 1 plus 3 is 2^64 + 1, which a 64-bit counter holds as 1. A check that adds
    // first and compares afterwards would see 1 against 100 and accept the header.
    wrap.base = huge;
    wrap.alarm = huge;
    wrap.pictures = {{QStringLiteral("b.png"), 3}}; // the sum wraps to 1
    EXPECT_FALSE(fitsIn(wrap, 100));
}

TEST(DbExportHeader, random_strings_use_the_alphabet_and_differ)
{
    const QString a = getRandomString(kSaltLength);
    const QString b = getRandomString(kSaltLength);
    EXPECT_EQ(a.size(), kSaltLength);
    EXPECT_NE(a, b);
    // isLetterOrNumber alone also accepts letters outside ASCII. The limit of 128 makes sure that
    // toLatin1, used on such strings for the salt and IV, loses nothing.
    for (QChar ch : a)
        EXPECT_TRUE(ch.isLetterOrNumber() && ch.unicode() < 128) << a.toStdString();
    // The input is already sorted, so sorting the result must give it back. The repeated letters
    // show that duplicates are neither lost nor added. That the order changed is not checked,
    // because a random arrangement may equal its input.
    QByteArray shuffled = randomArrangement("aabbbcdefg");
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, QByteArray("aabbbcdefg"));
}

TEST_F(DbExport, referee_opens_the_sealed_header_and_finds_the_parts_behind_it)
{
    fillSource();
    ASSERT_TRUE(exportSource());
    // The source is read again after the export and serves as the expected content. This holds
    // only as long as nothing changes the profile in between.
    const Contents c = collect(Installation(m_source.path()), true);
    int code = 0;
    const QString header = runReferee({"open", exportFile(), kPassword}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(header, headerText(c));
    EXPECT_TRUE(header.contains(QStringLiteral("Emap:")));
    EXPECT_FALSE(header.contains(QStringLiteral("notes.txt")));
    // Behind the line: base, alarm, local, screen, then the pictures by name.
    const QByteArray file = bytesOf(exportFile());
    // The sealed header is one line of Base64, which holds no line feed, so the first one in the
    // file ends it. The parts follow with nothing between them, and the sizes in the header are
    // the only way to cut them apart.
    const QByteArray body = file.mid(file.indexOf('\n') + 1);
    QByteArray expected = c.base.bytes + c.alarm.bytes + c.local.bytes + c.screen.bytes;
    for (const Picture &p : c.pictures)
        expected += p.bytes;
    EXPECT_EQ(body, expected);
    // This one is an ASSERT because the lines below index into the list.
    ASSERT_EQ(c.pictures.size(), 3);
    EXPECT_EQ(c.pictures[0].name, QStringLiteral("floor 1.png"));
    // The order ignores case: compared by character code, "Yard.jpg" would come first, since a
    // capital Y sorts before a small f.
    EXPECT_EQ(c.pictures[2].name, QStringLiteral("Yard.jpg"));
}

TEST_F(DbExport, header_sealed_by_the_referee_opens)
{
    const QString path = m_out.path() + QStringLiteral("/foreign.bin");
    int code = 0;
    runReferee({"seal", path, kPassword, "base:3 "}, &code);
    ASSERT_EQ(code, 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString header;
    // readLine keeps the line feed, so it is trimmed off before decoding. openHeader gets the line
    // alone and does not look for the three bytes that "base:3 " announces.
    EXPECT_EQ(openHeader(f.readLine().trimmed(), QLatin1String(kPassword), &header), OpenResult::Ok);
    EXPECT_EQ(header, QStringLiteral("base:3 "));
}

TEST_F(DbExport, export_then_import_on_a_clean_profile_is_byte_equal_after_the_restart_swap)
{
    fillSource();
    fillTarget();
    ASSERT_TRUE(exportSource());
    const QMap<QString, QByteArray> before = snapshot(m_target.path());
    const Installation target(m_target.path());

    // Import only puts the new files beside the live ones. The later steps read what it staged, so
    // anything but Staged ends the test here.
    ASSERT_EQ(importExport(exportFile(), QLatin1String(kPassword), target), ImportResult::Staged);
    // Nothing live is touched while the connections are open.
    const QMap<QString, QByteArray> staged = snapshot(m_target.path());
    // The loop goes over the old files only, so new staged files are allowed. A live file that
    // vanished would read as empty bytes and fail the comparison.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(staged.value(it.key()), it.value()) << it.key().toStdString();

    // The restart: connections released, then everything staged goes in.
    EXPECT_TRUE(installStagedImport(m_target.path()));

    const QString src = m_source.path();
    const QString dst = m_target.path();
    for (const char *rel : {"/sqldatabase/base.db", "/sqldatabase/Alarm.db", "/sqldatabase/Local.db", "/screen.xml",
                            "/E-Map/floor 1.png", "/E-Map/Yard.jpg", "/E-Map/gate.bmp"})
        EXPECT_EQ(bytesOf(dst + QLatin1String(rel)), bytesOf(src + QLatin1String(rel))) << rel;
    // Every file the import replaced is kept beside the old base database.
    const std::pair<const char *, const char *> kept[] = {{"sqldatabase/oldbase.db", "sqldatabase/base.db"},
                                                          {"sqldatabase/oldAlarm.db", "sqldatabase/Alarm.db"},
                                                          {"sqldatabase/oldLocal.db", "sqldatabase/Local.db"},
                                                          {"sqldatabase/oldscreen.xml", "screen.xml"}};
    for (const auto &k : kept)
        EXPECT_EQ(bytesOf(dst + QLatin1Char('/') + QLatin1String(k.first)), before.value(QLatin1String(k.second)))
            << k.first;
    // Only pictures that the source also holds were replaced, so own.png is skipped and Yard.jpg
    // is checked. Its key "E-Map/Yard.jpg" behind "/sqldatabase/old" gives
    // "/sqldatabase/oldE-Map/Yard.jpg".
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.key().startsWith(QLatin1String("E-Map/")) && QFile::exists(src + QLatin1Char('/') + it.key()))
            EXPECT_EQ(bytesOf(dst + QStringLiteral("/sqldatabase/old") + it.key()), it.value()) << it.key().toStdString();
    // The path is spelled out once more, so that the check does not depend on the loop above
    // finding a match.
    EXPECT_EQ(bytesOf(dst + QStringLiteral("/sqldatabase/oldE-Map/Yard.jpg")), QByteArray("YARD-of-target"));
    // Pictures are merged into the folder: one the export does not hold stays, and since nothing
    // replaced it, no copy of it is kept.
    EXPECT_EQ(bytesOf(dst + QStringLiteral("/E-Map/own.png")), QByteArray("OWN-of-target"));
    EXPECT_EQ(QDir(dst + QStringLiteral("/sqldatabase/oldE-Map")).entryList(QDir::Files),
              QStringList{QStringLiteral("Yard.jpg")});
    // An install that is through leaves no staged file, journal or staged picture folder behind.
    // Anything left here could be taken for pending work at the next start.
    EXPECT_FALSE(QFile::exists(dst + QStringLiteral("/sqldatabase/newAlarm.db")));
    EXPECT_FALSE(QFile::exists(dst + QStringLiteral("/sqldatabase/install.journal")));
    // With nothing staged the call reports false and must not touch the kept copies, or the state
    // from before the import would be lost at the next plain restart.
    EXPECT_FALSE(QDir(dst + QStringLiteral("/E-Map.new")).exists());
    // A second restart has nothing left to install.
    EXPECT_FALSE(installStagedImport(m_target.path()));
    EXPECT_EQ(bytesOf(dst + QStringLiteral("/sqldatabase/oldAlarm.db")), before.value(QStringLiteral("sqldatabase/Alarm.db")));

    // A second import's install keeps its own copies; the first one's move
    // to their dated names, the pictures' folder with them.
    ASSERT_EQ(importExport(exportFile(), QLatin1String(kPassword), target), ImportResult::Staged);
    // The live files are now those of the first import, so the plain "old" names receive the
    // source's bytes and the target's first files are found under the dated names.
    EXPECT_TRUE(installStagedImport(m_target.path()));
    const QDir dbDir(dst + QStringLiteral("/sqldatabase"));
    const QStringList datedPictures = dbDir.entryList({QStringLiteral("oldE-Map-*")}, QDir::Dirs);
    ASSERT_EQ(datedPictures.size(), 1);
    EXPECT_EQ(bytesOf(dbDir.filePath(datedPictures.first() + QStringLiteral("/Yard.jpg"))), QByteArray("YARD-of-target"));
    EXPECT_EQ(bytesOf(dst + QStringLiteral("/sqldatabase/oldE-Map/Yard.jpg")), bytesOf(src + QStringLiteral("/E-Map/Yard.jpg")));
    // The hyphen in the pattern keeps the plain "oldAlarm.db" out of the match, so a count of one
    // means exactly one dated copy.
    const QStringList datedAlarm = dbDir.entryList({QStringLiteral("oldAlarm-*.db")}, QDir::Files);
    ASSERT_EQ(datedAlarm.size(), 1);
    EXPECT_EQ(bytesOf(dbDir.filePath(datedAlarm.first())), before.value(QStringLiteral("sqldatabase/Alarm.db")));
}

TEST_F(DbExport, refused_imports_change_nothing_on_disk)
{
    fillSource();
    fillTarget();
    ASSERT_TRUE(exportSource());
    const QByteArray good = bytesOf(exportFile());
    // Splits a good export into sealed line and body, so that a case can damage one and keep the
    // other as it was.
    const int lineEnd = good.indexOf('\n');
    // Forty bytes of 'A' are valid Base64 and get past the line check, so a sealed part that is
    // too short is answered like a wrong password, as is a damaged one. In the last case the sizes
    // add up to 1 in 64 bits and four bytes follow the header, so a wrapped sum would seem to fit.
    // Its header is properly sealed, which makes the size check the one that refuses.
    struct Case {
        const char *name;
        QByteArray file;
        const char *password;
        ImportResult result;
    } cases[] = {
        {"wrong password", good, "1234567", ImportResult::WrongPassword},
        {"line not Base64", QByteArray("@@@ not base64 @@@\n") + good.mid(lineEnd + 1), kPassword,
         ImportResult::BadLine},
        {"empty line", QByteArray("\n") + good.mid(lineEnd + 1), kPassword, ImportResult::BadLine},
        {"sealed part too short", QByteArray(QByteArray(40, 'A').toBase64() + "\n"), kPassword,
         ImportResult::WrongPassword},
        {"damaged tag", good.left(lineEnd - 4) + "AAAA" + good.mid(lineEnd), kPassword, ImportResult::WrongPassword},
        {"cut file", good.left(good.size() - 100), kPassword, ImportResult::Truncated},
        {"header only", good.left(lineEnd + 1), kPassword, ImportResult::Truncated},
        {"no line end in reach", QByteArray(17 << 20, 'A'), kPassword, ImportResult::BadLine},
        {"sizes that wrap", sealHeader(QStringLiteral("base:9223372036854775807 alarm:9223372036854775807 "
                                                      "Emap:b.png*3| "),
                                       QLatin1String(kPassword), getRandomString(kSaltLength).toLatin1(),
                                       getRandomString(kIvLength).toLatin1()) + "\nABCD",
         kPassword, ImportResult::Truncated},
    };
    for (const Case &c : cases) {
        const QString path = m_out.path() + QStringLiteral("/case.bin");
        ASSERT_TRUE(writeBytes(path, c.file));
        // Taken anew for each case, so a failure is reported for the case that caused it. The
        // comparison also fails on files that were added, which means a refused import may not
        // leave a staged file behind.
        const QMap<QString, QByteArray> before = snapshot(m_target.path());
        EXPECT_EQ(importExport(path, QLatin1String(c.password), Installation(m_target.path())), c.result) << c.name;
        EXPECT_EQ(snapshot(m_target.path()), before) << c.name;
    }
    EXPECT_EQ(importExport(m_out.path() + QStringLiteral("/missing.bin"), QLatin1String(kPassword),
                           Installation(m_target.path())),
              ImportResult::Unreadable);
}

TEST_F(DbExport, two_exports_with_one_password_differ)
{
    fillSource();
    ASSERT_TRUE(exportSource());
    const QByteArray first = bytesOf(exportFile());
    ASSERT_TRUE(exportSource());
    const QByteArray second = bytesOf(exportFile());
    // The sealed line differs although password and content are equal, because each export draws a
    // new salt and IV. The part behind it carries no random data and must stay the same.
    EXPECT_NE(first.left(first.indexOf('\n')), second.left(second.indexOf('\n')));
    EXPECT_EQ(first.mid(first.indexOf('\n')), second.mid(second.indexOf('\n')));
}

TEST_F(DbExport, picture_named_outside_emap_is_passed_over)
{
    fillTarget();
    Contents c;
    c.base = {true, dbtest::fileBytes(dbtest::templatePath(QStringLiteral("base.db")))};
    // Each picture has four bytes and ok.png comes last, twelve bytes after the first one starts.
    // If the reader dropped a refused name without stepping over its bytes, ok.png would receive
    // "EVIL". The names cover a path leading up, the parent folder itself and a backslash as
    // separator.
    c.pictures = {{QStringLiteral("../x.png"), QByteArray("EVIL")},
                  {QStringLiteral(".."), QByteArray("DOTS")},
                  {QStringLiteral("sub\\y.png"), QByteArray("BACK")},
                  {QStringLiteral("ok.png"), QByteArray("GOOD")}};
    // The export is written with these names in it; refusing them is up to the import.
    ASSERT_TRUE(writeExport(exportFile(), c, QLatin1String(kPassword)));
    ASSERT_EQ(importExport(exportFile(), QLatin1String(kPassword), Installation(m_target.path())),
              ImportResult::Staged);
    ASSERT_TRUE(installStagedImport(m_target.path()));
    // This is where "E-Map/../x.png" would land.
    EXPECT_FALSE(QFile::exists(m_target.path() + QStringLiteral("/x.png")));
    // Beside the target's own pictures.
    EXPECT_EQ(QDir(m_target.path() + QStringLiteral("/E-Map")).entryList(QDir::Files),
              (QStringList{QStringLiteral("ok.png"), QStringLiteral("own.png"), QStringLiteral("Yard.jpg")}));
    // The bytes of the skipped pictures were passed over, not written.
    EXPECT_EQ(bytesOf(m_target.path() + QStringLiteral("/E-Map/ok.png")), QByteArray("GOOD"));
}

TEST_F(DbExport, export_without_pictures_ends_after_the_last_database_entry)
{
    fillSource();
    // The folder is emptied but exists again, so the missing "Emap:" entry comes from there being
    // no pictures, not from a missing folder.
    QDir(m_source.path() + QStringLiteral("/E-Map")).removeRecursively();
    QDir().mkpath(m_source.path() + QStringLiteral("/E-Map"));
    const Contents c = collect(Installation(m_source.path()), false);
    const QString text = headerText(c);
    EXPECT_FALSE(text.contains(QStringLiteral("Emap:")));
    EXPECT_FALSE(text.contains(QStringLiteral("local:")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" ")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("base:")));
}

TEST_F(DbExport, header_without_local_leaves_the_local_database)
{
    fillTarget();
    Contents c;
    c.base = {true, dbtest::fileBytes(dbtest::templatePath(QStringLiteral("base.db")))};
    // One byte is no SQLite database, yet it is staged and installed as it stands: the alarm part
    // is taken over without a look at its content.
    c.alarm = {true, QByteArray("A")};
    ASSERT_TRUE(writeExport(exportFile(), c, QLatin1String(kPassword)));
    const QByteArray local = bytesOf(m_target.path() + QStringLiteral("/sqldatabase/Local.db"));
    // Left waiting by an import that never reached its restart.
    ASSERT_TRUE(writeBytes(m_target.path() + QStringLiteral("/sqldatabase/newLocal.db"), "STALE"));
    ASSERT_EQ(importExport(exportFile(), QLatin1String(kPassword), Installation(m_target.path())),
              ImportResult::Staged);
    EXPECT_TRUE(installStagedImport(m_target.path()));
    EXPECT_EQ(bytesOf(m_target.path() + QStringLiteral("/sqldatabase/Local.db")), local);
    EXPECT_EQ(bytesOf(m_target.path() + QStringLiteral("/sqldatabase/Alarm.db")), QByteArray("A"));
}

// A second import replaces the first whole (the first one's other parts
// included), where the staging copy used to refuse while a file waited and
// left the first import in place.
TEST_F(DbExport, a_second_import_replaces_the_first_whole)
{
    fillSource();
    fillTarget();
    ASSERT_TRUE(exportSource());
    const Installation target(m_target.path());
    // Read before anything is staged, to prove at the end that the alarm database of the dropped
    // first import did not go in.
    const QByteArray alarmBefore = bytesOf(target.alarmPath());
    ASSERT_EQ(importExport(exportFile(), QLatin1String(kPassword), target), ImportResult::Staged);
    ASSERT_TRUE(QFile::exists(target.stagedPath(target.alarmPath())));
    EXPECT_TRUE(importStagedThisRun());

    const QString plain = dbtest::copyTemplate(QStringLiteral("base.db"), m_out.path());
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(stagePlainDatabase(plain, target), ImportResult::Staged);
    EXPECT_EQ(bytesOf(target.stagedBasePath()), bytesOf(plain));
    const QString changed = m_out.path() + QStringLiteral("/changed.db");
    // A base with other content than the first plain one, so that the comparison below shows a
    // real replacement and not an earlier file left in place.
    ASSERT_TRUE(makeClientBase(changed, QStringLiteral("changed")));
    EXPECT_EQ(stagePlainDatabase(changed, target), ImportResult::Staged);
    EXPECT_EQ(bytesOf(target.stagedBasePath()), bytesOf(changed));
    // Only the last import goes in at the restart.
    EXPECT_TRUE(installStagedImport(m_target.path()));
    EXPECT_EQ(bytesOf(target.basePath()), bytesOf(changed));
    // The first import had staged an alarm database. Staging a plain base afterwards removed it,
    // so the live one is still the target's own.
    EXPECT_EQ(bytesOf(target.alarmPath()), alarmBefore);
    EXPECT_FALSE(QDir(target.stagedEmapFolder()).exists());
    EXPECT_EQ(stagePlainDatabase(m_out.path() + QStringLiteral("/none.db"), target), ImportResult::Unreadable);
    // The restart above used up the staged base, so a file here could only come from the refused
    // call.
    EXPECT_FALSE(QFile::exists(target.stagedBasePath()));
}

// What an earlier run staged and never installed: its base database kept
// aside under the day it was set aside, the rest removed, nothing installed.
TEST_F(DbExport, an_import_left_by_an_earlier_run_is_set_aside_not_installed)
{
    fillSource();
    fillTarget();
    ASSERT_TRUE(exportSource());
    const Installation target(m_target.path());
    ASSERT_EQ(importExport(exportFile(), QLatin1String(kPassword), target), ImportResult::Staged);
    const QByteArray staged = bytesOf(target.stagedBasePath());
    // What a staging killed while it copied leaves beside its file.
    const QString unfinished = target.stagedBasePath() + QStringLiteral(".Ab12Cd");
    ASSERT_TRUE(writeBytes(unfinished, "half a copy"));
    // Taken after staging, so it holds the staged files too. Only the three live databases are
    // looked up in it below.
    const QMap<QString, QByteArray> live = snapshot(m_target.path());

    // The time is passed in, which makes the name of the kept file predictable: 5 March 2024,
    // 08:00:00 becomes "20240305-080000".
    const QDateTime now(QDate(2024, 3, 5), QTime(8, 0, 0));
    const StaleImport stale = setStaleImportAside(target, now);
    EXPECT_TRUE(stale.found);
    EXPECT_TRUE(stale.stagedAt.isValid());
    EXPECT_EQ(stale.keptAs, target.databaseFolder() + QStringLiteral("/newbase-20240305-080000.db"));
    EXPECT_EQ(bytesOf(stale.keptAs), staged);
    for (const QString &name : {QStringLiteral("sqldatabase/newbase.db"), QStringLiteral("sqldatabase/newAlarm.db"),
                                QStringLiteral("sqldatabase/newLocal.db"), QStringLiteral("newscreen.xml")})
        EXPECT_FALSE(QFile::exists(m_target.path() + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_FALSE(QDir(target.stagedEmapFolder()).exists());
    EXPECT_FALSE(QFile::exists(unfinished));
    for (const char *rel : {"sqldatabase/base.db", "sqldatabase/Alarm.db", "sqldatabase/Local.db"})
        EXPECT_EQ(bytesOf(m_target.path() + QLatin1Char('/') + QLatin1String(rel)), live.value(QLatin1String(rel)))
            << rel;
    // The base kept under its dated name must not count as a waiting import, or it would be set
    // aside again at later starts.
    EXPECT_FALSE(setStaleImportAside(target, now).found);
}

} // namespace

namespace {

// A journal of an install naming a file outside the installation folder
// (an absolute name, or one that leads out with "../") as the file to
// replace, the staged file or the copy kept: none this client wrote. Its
// start neither copies onto nor moves nor removes such a file (nor the
// copies a kill would leave beside it): the install is stuck, and the
// stuck-install box reads no file of it.
TEST(InstallJournal, an_entry_naming_a_file_outside_the_installation_is_refused)
{
    QTemporaryDir root;
    // The folder lies beside the installation folders made below, so one "../" from an
    // installation leads to it.
    const QString outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString victim = outside + QStringLiteral("/victim.db");
    const QString leftover = victim + QStringLiteral(".Ab12Cd"); // the pattern of a copy cut by a kill
    struct Case {
        const char *name;
        const char *state;
        QString target;
        QString staged;
        QString kept;
    };
    const QString up = QStringLiteral("../outside/victim.db");
    // Starts with a folder that belongs to the installation and then climbs two levels, so a check
    // of the beginning of the name would let it pass.
    const QString deepUp = QStringLiteral("sqldatabase/../../outside/victim.db");
    // Each case has one name that leads out, and the other two are ordinary. Together they put it
    // in each of the three columns and cover the states "back", "forward" and "undone".
    const QList<Case> cases{
        {"undo onto an absolute target", "back", victim, QStringLiteral("sqldatabase/newbase.db"),
         QStringLiteral("sqldatabase/oldbase.db")},
        {"undo onto a target up and out", "back", up, QStringLiteral("sqldatabase/newbase.db"),
         QStringLiteral("sqldatabase/oldbase.db")},
        {"install keeping its copy out", "forward", QStringLiteral("sqldatabase/base.db"),
         QStringLiteral("sqldatabase/newbase.db"), deepUp},
        {"install taking a staged file from out", "forward", QStringLiteral("sqldatabase/base.db"), victim,
         QStringLiteral("sqldatabase/oldbase.db")},
        {"undone, cleaning up a copy out", "undone", QStringLiteral("sqldatabase/base.db"),
         QStringLiteral("sqldatabase/newbase.db"), up},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own installation folder, named after the case with hyphens for
        // spaces. The file outside is shared and therefore written again for each case.
        const QString folder = root.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        const Installation inst(folder);
        ASSERT_TRUE(QDir().mkpath(inst.databaseFolder()));
        ASSERT_TRUE(writeBytes(inst.basePath(), "BASE-in-use"));
        ASSERT_TRUE(writeBytes(inst.databaseFolder() + QStringLiteral("/oldbase.db"), "BASE-kept"));
        ASSERT_TRUE(writeBytes(victim, "VICTIM"));
        ASSERT_TRUE(writeBytes(leftover, "VICTIM-beside"));
        // The journal is plain text: a line with the format name and its number, a line with the
        // state, then a line per file. The fields of that line are split by tabs, with target,
        // staged file and kept copy in this order after the leading number.
        const QByteArray journal = QByteArray("kv-import-install 1\n") + c.state + "\n1\t" + c.target.toUtf8() + '\t'
            + c.staged.toUtf8() + '\t' + c.kept.toUtf8() + '\n';
        ASSERT_TRUE(writeBytes(inst.databaseFolder() + QStringLiteral("/install.journal"), journal));

        QList<InstallFile> files;
        EXPECT_FALSE(stuckInstallFiles(inst, &files));
        EXPECT_TRUE(files.isEmpty());
        EXPECT_EQ(recoverInterruptedInstall(inst), InstallRecovery::Stuck);
        EXPECT_EQ(bytesOf(victim), QByteArray("VICTIM"));
        EXPECT_EQ(bytesOf(leftover), QByteArray("VICTIM-beside"));
        EXPECT_EQ(bytesOf(inst.basePath()), QByteArray("BASE-in-use"));
        // The journal stays where it is, so the install is still known as stuck after the refusal.
        EXPECT_TRUE(QFile::exists(inst.databaseFolder() + QStringLiteral("/install.journal")));
    }
}

// The same journal naming files inside the folder, as the client writes it,
// is taken: an undo puts the kept copy back.
TEST(InstallJournal, an_entry_inside_the_installation_is_taken)
{
    QTemporaryDir root;
    const Installation inst(root.filePath(QStringLiteral("app")));
    ASSERT_TRUE(QDir().mkpath(inst.databaseFolder()));
    ASSERT_TRUE(writeBytes(inst.basePath(), "BASE-imported"));
    ASSERT_TRUE(writeBytes(inst.databaseFolder() + QStringLiteral("/oldbase.db"), "BASE-kept"));
    ASSERT_TRUE(writeBytes(inst.databaseFolder() + QStringLiteral("/install.journal"),
                           "kv-import-install 1\nback\n1\tsqldatabase/base.db\tsqldatabase/newbase.db\tsqldatabase/oldbase.db\n"));
    QList<InstallFile> files;
    // Asked before the recovery, while the journal still describes the unfinished undo. The
    // relative name in it comes back as the full path of the base database.
    ASSERT_TRUE(stuckInstallFiles(inst, &files));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().path, inst.basePath());
    // No newbase.db exists here. The undo needs only the kept copy and works without the staged
    // file.
    EXPECT_EQ(recoverInterruptedInstall(inst), InstallRecovery::Undone);
    EXPECT_EQ(bytesOf(inst.basePath()), QByteArray("BASE-kept"));
}

// The clean-up of an install (at an undo, as at every recovery) removes the
// copies a kill left beside the files it swaps, and nothing else there: an
// administrator's copies of a database beside it, whatever they are called,
// stay as they were.
TEST(InstallJournal, the_clean_up_removes_the_copies_a_kill_left_and_nothing_else_beside_the_files)
{
    QTemporaryDir root;
    const Installation inst(root.filePath(QStringLiteral("app")));
    ASSERT_TRUE(QDir().mkpath(inst.databaseFolder()));
    const QDir folder(inst.databaseFolder());
    ASSERT_TRUE(writeBytes(inst.basePath(), "BASE-imported"));
    ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("oldbase.db")), "BASE-kept"));
    ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("install.journal")),
                           "kv-import-install 1\nback\n1\tsqldatabase/base.db\tsqldatabase/newbase.db\tsqldatabase/oldbase.db\n"));
    const QString base = QFileInfo(inst.basePath()).fileName();
    // Near misses that must survive: the six random characters alone, as in "base.db.AbC123", are
    // not enough, and neither is the leading dot of ".base.db.swp".
    const QStringList kept{base + ".backup", base + ".before", base + ".v1.txt", base + ".AbC123",
                           "oldbase.db.Xy34Zw", "." + base + ".swp"};
    // What marks a copy cut short is the dot in front together with ".kvnew-" and the random
    // ending. One lies beside the file to replace and one beside the kept copy, since both places
    // are cleaned.
    const QStringList cut{"." + base + ".kvnew-AbC123", ".oldbase.db.kvnew-Xy34Zw"};
    // Each file holds its own name as content, so the check below finds a file that was
    // overwritten as well as one that was removed.
    for (const QString &name : kept + cut)
        ASSERT_TRUE(writeBytes(folder.filePath(name), name.toUtf8()));

    EXPECT_EQ(recoverInterruptedInstall(inst), InstallRecovery::Undone);
    EXPECT_EQ(bytesOf(inst.basePath()), QByteArray("BASE-kept"));
    for (const QString &name : kept)
        EXPECT_EQ(bytesOf(folder.filePath(name)), name.toUtf8()) << name.toStdString();
    for (const QString &name : cut)
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
}

} // namespace

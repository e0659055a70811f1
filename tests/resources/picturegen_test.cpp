// The picture generator: manifest parsing, symbol checks, the GIF encoder
// (read back by Qt's own GIF reader) and the command-line tool.
#include "GifWriter.h"
#include "PictureManifest.h"
#include "PictureOutput.h"
#include "PictureRenderer.h"

#include "KvTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The path climbs one level above kvtest::sourceDir(), so the resources directory must be its
// sibling. fixturePath stays below sourceDir() instead.
QString themeManifestPath()
{
    return kvtest::sourceDir() + QStringLiteral("/../resources/theme/pictures.manifest");
}

QString fixturePath(const QString &name)
{
    return kvtest::sourceDir() + QStringLiteral("/resources/fixtures/") + name;
}

// The exit code starts at -1 so that a run which never started, hung or crashed matches neither
// the 0 nor the 1 the tests expect.
struct ToolRun {
    int exitCode = -1;
    QString stderrText;
};

// Runs the generator once and blocks until it ends. KV_PICTUREGEN names the program; without it
// the test is marked failed here and the caller gets exit code -1, so its own check fails too.
ToolRun runTool(const QString &manifest, const QString &outDir)
{
    ToolRun run;
    const QString program = qEnvironmentVariable("KV_PICTUREGEN");
    if (program.isEmpty()) {
        run.stderrText = QStringLiteral("KV_PICTUREGEN is not set (run the test through ctest)");
        ADD_FAILURE() << run.stderrText.toStdString();
        return run;
    }
    QProcess p;
    p.setProgram(program);
    // Under a sanitizer build the tool's exit status must be its own, not a
    // leak report about fontconfig's caches.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // insert() replaces an ASAN_OPTIONS inherited from the caller's environment, while the rest of
    // that environment is passed on.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    // The qrc file is written inside the output directory, so filesBelow() picks it up and the
    // byte comparison of two runs covers it as well.
    p.setArguments({QStringLiteral("--out"), outDir, QStringLiteral("--qrc"),
                    outDir + QStringLiteral("/pictures.qrc"), manifest});
    p.start();
    if (!p.waitForFinished(kvtest::deadlineMs(60000))) {
        // The second wait lets the killed process end before QProcess is destroyed. This return
        // leaves exitCode at -1 and stderrText empty.
        p.kill();
        p.waitForFinished(kvtest::deadlineMs(30000));
        return run;
    }
    // exitCode() means something only after a normal exit, so a crash is reported as -1.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.stderrText = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// True only if every byte was accepted. The file is closed when f goes out of scope, so the text
// is on disk before the caller starts the tool.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Keys are paths relative to dir, which makes trees in two different temporary directories
// comparable. QMap sorts them, so the order in which the iterator finds the files does not matter.
QMap<QString, QByteArray> filesBelow(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(dir).relativeFilePath(path), f.readAll());
    }
    return files;
}

// Parses a line that must be a valid entry. It uses EXPECT rather than ASSERT because a gtest
// ASSERT can only return from a void function; after a failure the caller goes on with whatever
// the parser left in e.
kvpic::PictureEntry entryOf(const QString &line)
{
    kvpic::PictureEntry e;
    bool isEntry = false;
    QString error;
    EXPECT_TRUE(kvpic::parseManifestLine(line, 1, &e, &isEntry, &error)) << error.toStdString();
    EXPECT_TRUE(isEntry);
    return e;
}

} // namespace

// ------------------------------------------------------------ manifest lines

struct BadLineCase {
    const char *line;
    // A piece of the expected message, matched with contains(), so the wording around it may
    // change without breaking the case.
    const char *errorPart;
};

class ManifestRejects : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(ManifestRejects, malformed_line_with_a_reason)
{
    kvpic::PictureEntry e;
    // Starts as true so that the check below proves the parser itself clears the flag when it
    // refuses a line.
    bool isEntry = true;
    QString error;
    EXPECT_FALSE(kvpic::parseManifestLine(QString::fromUtf8(GetParam().line), 7, &e, &isEntry, &error));
    EXPECT_FALSE(isEntry);
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().errorPart))) << error.toStdString();
}

// The rows vary the valid line "a png 16 16 1 list-add". The 1024 row is refused for the width of
// the whole strip: four frames side by side make 4096 pixels. The frame count is limited by kind,
// with 5 too many for png and 65 too many for gif.
INSTANTIATE_TEST_SUITE_P(
    Lines, ManifestRejects,
    ::testing::Values(
        BadLineCase{"a png 16 16", "expected <name>"},
        BadLineCase{"a jpg 16 16 1 list-add", "unknown kind"},
        BadLineCase{"a PNG 16 16 1 list-add", "unknown kind"},
        BadLineCase{"a png 0 16 1 list-add", "bad width"},
        BadLineCase{"a png 16 x 1 list-add", "bad height"},
        BadLineCase{"a png 16 99999 1 list-add", "bad height"},
        BadLineCase{"a png 16 16 0 list-add", "bad frame count"},
        BadLineCase{"a png 16 16 5 list-add", "bad frame count"},
        BadLineCase{"a gif 16 16 65 list-add", "bad frame count"},
        BadLineCase{"a png 1024 16 4 list-add", "wider than"},
        BadLineCase{"../up png 16 16 1 list-add", "bad picture name"},
        BadLineCase{"a/../b png 16 16 1 list-add", "bad picture name"},
        BadLineCase{"/abs png 16 16 1 list-add", "bad picture name"},
        BadLineCase{"a//b png 16 16 1 list-add", "bad picture name"},
        BadLineCase{"a<b png 16 16 1 list-add", "bad picture name"},
        BadLineCase{"a png 16 16 1 list-add fg", "not key=value"},
        BadLineCase{"a png 16 16 1 list-add fg=", "not key=value"},
        BadLineCase{"a png 16 16 1 list-add wat=1", "unknown option"},
        BadLineCase{"a png 16 16 1 list-add fg=nocolour", "not a colour"},
        BadLineCase{"a png 16 16 1 list-add fg=#fff fg=#000", "given twice"}));

TEST(Manifest, blank_and_comment_lines_are_no_entries)
{
    for (const char *line : {"", "   ", "# a comment", "   # indented comment"}) {
        kvpic::PictureEntry e;
        bool isEntry = true;
        QString error;
        // The parser has three outcomes: false for an error, true with isEntry set for a picture,
        // and true with isEntry cleared for a line that holds nothing. A caller must look at
        // isEntry before using e.
        EXPECT_TRUE(kvpic::parseManifestLine(QString::fromUtf8(line), 1, &e, &isEntry, &error));
        EXPECT_FALSE(isEntry) << line;
    }
}

TEST(Manifest, reads_fields_options_and_a_trailing_comment)
{
    // The line uses # in two ways. Inside fg=#ffffff it belongs to the value, and after a space it
    // starts the comment, so the parser may not simply cut at the first #.
    const kvpic::PictureEntry e = entryOf(QStringLiteral(
        "home/Header/TabClose png 16 16 3 window-close fg=#ffffff badge=list-add # the tab's close button"));
    EXPECT_EQ(e.name, QStringLiteral("home/Header/TabClose"));
    EXPECT_EQ(e.kind, kvpic::PictureKind::Png);
    EXPECT_EQ(e.width, 16);
    EXPECT_EQ(e.height, 16);
    EXPECT_EQ(e.frames, 3);
    EXPECT_EQ(e.symbol, QStringLiteral("window-close"));
    EXPECT_EQ(e.options.value(QStringLiteral("fg")), QStringLiteral("#ffffff"));
    EXPECT_EQ(e.options.value(QStringLiteral("badge")), QStringLiteral("list-add"));
    // Exactly two options shows that no word of the trailing comment was taken for one.
    EXPECT_EQ(e.options.size(), 2);
    EXPECT_EQ(e.fileName(), QStringLiteral("home/Header/TabClose.png"));
}

TEST(Manifest, names_with_plus_and_dash_are_kept_as_written)
{
    EXPECT_EQ(entryOf(QStringLiteral("model/ch_online+play png 20 20 1 list-add")).fileName(),
              QStringLiteral("model/ch_online+play.png"));
    EXPECT_EQ(entryOf(QStringLiteral("cruise/Cruise_10-1 png 20 20 1 list-add")).fileName(),
              QStringLiteral("cruise/Cruise_10-1.png"));
}

TEST(Manifest, reports_every_bad_line_and_duplicates_by_line_number)
{
    const QString text = QStringLiteral("a png 16 16 1 list-add\n"
                                        "b png 16 -1 1 list-add\n"
                                        "# fine\n"
                                        "a png 20 20 1 go-home\n"
                                        "a svg 16 16 1 list-add\n");
    QList<kvpic::PictureEntry> entries;
    QStringList errors;
    EXPECT_FALSE(kvpic::parseManifest(text, &entries, &errors));
    // ASSERT, because the next checks index errors[0] and errors[1] and would read past the end of
    // a shorter list.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("2: bad height"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("4: picture \"a.png\" is listed twice")))
        << errors[1].toStdString();
    // The same name in another kind is another picture.
    EXPECT_EQ(entries.size(), 2);
}

// ----------------------------------------------------------- symbol checks

struct BadSymbolCase {
    const char *line;
    const char *errorPart;
};

class RendererRejects : public ::testing::TestWithParam<BadSymbolCase> {};

TEST_P(RendererRejects, unknown_symbol_or_bad_option)
{
    const kvpic::PictureRenderer renderer;
    QString error;
    // entryOf() expects the line to parse, so each case here must be sound manifest syntax that
    // only validate() refuses. A line the parser rejects belongs in the ManifestRejects cases.
    EXPECT_FALSE(renderer.validate(entryOf(QString::fromUtf8(GetParam().line)), &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().errorPart))) << error.toStdString();
}

// In grid:3x3/0,0,2/1,1,2 the first block covers cells 0 and 1 in both directions and the second
// covers 1 and 2, so they share cell 1,1. A block of 4 cannot fit a grid of 3. The last row is
// refused because its kind is png, not because of the value 100.
INSTANTIATE_TEST_SUITE_P(
    Symbols, RendererRejects,
    ::testing::Values(
        BadSymbolCase{"a png 16 16 1 no-such-icon-anywhere", "unknown symbol \"no-such-icon-anywhere\""},
        BadSymbolCase{"a png 16 16 1 wat:1", "unknown built-in symbol \"wat\""},
        BadSymbolCase{"a png 16 16 1 text:", "needs some text"},
        BadSymbolCase{"a png 16 16 1 arrow:sideways", "direction"},
        BadSymbolCase{"a png 16 16 1 chart:pie", "chart is bars or line"},
        BadSymbolCase{"a png 16 16 1 color:nocolour", "not a colour"},
        BadSymbolCase{"a png 16 16 1 fill:#fff,#000,#111", "one colour or two"},
        BadSymbolCase{"a png 16 16 1 grid:0x3", "outside"},
        BadSymbolCase{"a png 16 16 1 grid:3by3", "grid wants"},
        BadSymbolCase{"a png 16 16 1 grid:3x3/0,0,4", "does not fit"},
        BadSymbolCase{"a png 16 16 1 grid:3x3/0,0,2/1,1,2", "overlaps"},
        BadSymbolCase{"a png 16 16 1 logo:big", "takes no argument"},
        BadSymbolCase{"a png 16 16 1 list-add badge=no-such-icon-anywhere", "badge: unknown symbol"},
        BadSymbolCase{"a png 16 16 1 list-add look=shiny", "look is"},
        BadSymbolCase{"a png 16 16 1 list-add layout=wide", "layout is"},
        BadSymbolCase{"a png 16 16 1 list-add pad=8", "pad"},
        BadSymbolCase{"a png 16 16 1 list-add delay=100", "delay is for gif"}));

TEST(Renderer, accepts_icon_names_with_and_without_the_symbolic_suffix)
{
    const kvpic::PictureRenderer renderer;
    QString error;
    EXPECT_TRUE(renderer.validate(entryOf(QStringLiteral("a png 16 16 1 list-add")), &error));
    EXPECT_TRUE(renderer.validate(entryOf(QStringLiteral("a png 16 16 1 list-add-symbolic")), &error));
}

TEST(Renderer, look_follows_the_name_unless_an_option_says_otherwise)
{
    using kvpic::Look;
    EXPECT_EQ(kvpic::PictureRenderer::baseLook(entryOf(QStringLiteral("a/Tab png 8 8 1 list-add"))), Look::Normal);
    EXPECT_EQ(kvpic::PictureRenderer::baseLook(entryOf(QStringLiteral("a/Tab_on png 8 8 1 list-add"))), Look::On);
    EXPECT_EQ(kvpic::PictureRenderer::baseLook(entryOf(QStringLiteral("a/Tile_hover png 8 8 1 list-add"))), Look::Hover);
    // Only the end of the last path component decides the look; an _on in a directory name does
    // not count.
    EXPECT_EQ(kvpic::PictureRenderer::baseLook(entryOf(QStringLiteral("a_on/Tab png 8 8 1 list-add"))), Look::Normal);
    // An explicit look= wins over the _on suffix.
    EXPECT_EQ(kvpic::PictureRenderer::baseLook(entryOf(QStringLiteral("a/Tab_on png 8 8 1 list-add look=normal"))),
              Look::Normal);
}

TEST(Renderer, strip_frames_show_different_states)
{
    const kvpic::PictureRenderer renderer;
    const kvpic::PictureEntry e = entryOf(QStringLiteral("a png 24 24 4 window-close"));
    const QImage strip = renderer.renderStrip(e);
    // Frames stand side by side, so four of 24 pixels make a strip 96 wide. The size is asserted
    // first because the copies below rely on it to stay inside the image.
    ASSERT_EQ(strip.size(), QSize(96, 24));
    QList<QImage> frames;
    for (int i = 0; i < 4; ++i)
        frames << strip.copy(i * 24, 0, 24, 24);
    // Compares each of the six pairs, not just neighbours, so a state that returns later in the
    // strip is found too.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(frames[i], frames[j]) << "frames " << i << " and " << j;
}

// The light pixels of a picture: its symbols on the tile's dark plate.
int inkPixels(const QImage &image)
{
    int n = 0;
    // QColor built from a QRgb ignores alpha, so a see-through pixel is judged by its colour
    // channels alone. Lightness runs from 0 to 255.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += QColor(image.pixel(x, y)).lightness() > 180 ? 1 : 0;
    return n;
}

// A badge on a home tile stands at the corner of the symbol's square, sized
// by that square: the symbol stays visible beside it.
TEST(Renderer, a_badge_on_a_tile_leaves_its_symbol_visible)
{
    const kvpic::PictureRenderer renderer;
    const int plain = inkPixels(renderer.renderStrip(entryOf(QStringLiteral("t png 112 136 1 auth-face layout=tile"))));
    // An invisible badge shows what the badge and its ring leave of the symbol.
    const int left = inkPixels(renderer.renderStrip(
        entryOf(QStringLiteral("t png 112 136 1 auth-face badge=emblem-system badgefg=#00000000 layout=tile"))));
    // Makes the ratio below meaningful: with hardly any ink in the plain tile, half of it would
    // prove nothing.
    ASSERT_GT(plain, 100);
    EXPECT_GT(left, plain / 2) << "the badge covered the symbol: " << left << " of " << plain << " pixels left";
}

// ------------------------------------------------------------------- GIF

TEST(GifEncoder, many_colours_and_long_runs_read_back_exactly_by_qt)
{
    // Noise over 200 colours overflows the 4096-entry code table several
    // times; the flat band exercises long runs.
    QImage src(301, 157, QImage::Format_ARGB32);
    // The fixed seed gives the same picture on every run, so a failure can be repeated.
    QRandomGenerator rng(42);
    // 200 random colours plus the band's make at most 201, which stays within the 255 an encoded
    // picture can keep. The encoder has no need to reduce them, so an exact comparison is fair.
    QVector<QRgb> colours;
    for (int i = 0; i < 200; ++i)
        colours << qRgb(static_cast<int>(rng.bounded(256)), static_cast<int>(rng.bounded(256)),
                        static_cast<int>(rng.bounded(256)));
    // The flat band is 20 rows of 301, or 6020 equal pixels. The other 137 rows hold 41237 noise
    // pixels, which hardly compress.
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, y < 20 ? qRgb(10, 20, 30) : colours[static_cast<int>(rng.bounded(200))]);
    const QByteArray gif = kvpic::encodeGif({src}, 80);
    ASSERT_FALSE(gif.isEmpty());
    QBuffer buffer;
    buffer.setData(gif);
    // QImageReader opens the buffer itself for reading. It keeps only a pointer, so the buffer
    // must outlive it.
    QImageReader reader(&buffer, "gif");
    // Converting a null image gives a null image, so a failed read still reaches the check below.
    const QImage back = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(back.size(), src.size());
    // Wrong pixels are counted and checked once, because a failure per pixel could print up to
    // 47257 messages.
    int wrong = 0;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            wrong += back.pixel(x, y) != src.pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

TEST(GifEncoder, keeps_transparency_frames_and_delay)
{
    QList<QImage> frames;
    for (int i = 0; i < 3; ++i) {
        QImage f(10, 10, QImage::Format_ARGB32);
        f.fill(Qt::transparent);
        // The red pixel moves along the diagonal, which ties each decoded frame to its place in
        // the sequence.
        f.setPixel(i, i, qRgb(255, 0, 0));
        frames << f;
    }
    // GIF stores delays in hundredths of a second. 120 ms is exactly 12 units, so it can come back
    // without rounding.
    const QByteArray gif = kvpic::encodeGif(frames, 120);
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer, "gif");
    EXPECT_EQ(reader.imageCount(), 3);
    // Qt reports 0 for an animation that does not repeat and -1 for one that loops forever.
    EXPECT_NE(reader.loopCount(), 0);
    for (int i = 0; i < 3; ++i) {
        const QImage f = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(f.isNull());
        // The delay is asked for after read(), when it belongs to the frame just decoded.
        EXPECT_EQ(reader.nextImageDelay(), 120);
        EXPECT_EQ(f.pixel(i, i), qRgb(255, 0, 0));
        // Looks at columns 5, 6 and 7 of the top row, which no frame paints red.
        EXPECT_EQ(qAlpha(f.pixel((i + 5) % 10, 0)), 0);
    }
}

TEST(GifEncoder, more_than_255_colours_are_reduced_not_refused)
{
    QImage src(256, 256, QImage::Format_ARGB32);
    // Red is x and green is y, so all 65536 pixels have different colours and the encoder has to
    // merge many of them.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            src.setPixel(x, y, qRgb(x, y, (x + y) / 2));
    QBuffer buffer;
    buffer.setData(kvpic::encodeGif({src}, 80));
    QImageReader reader(&buffer, "gif");
    const QImage back = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(back.size(), src.size());
    // Samples 16 rows and 20 columns, 320 pixels in all, including the first and last row. The
    // steps differ so that the samples do not follow the diagonal.
    for (int y = 0; y < 256; y += 17)
        for (int x = 0; x < 256; x += 13) {
            // A channel may be off by up to 64, a quarter of its range, so the test bounds the
            // loss without fixing how colours are reduced.
            EXPECT_LE(std::abs(qRed(back.pixel(x, y)) - x), 64);
            EXPECT_LE(std::abs(qGreen(back.pixel(x, y)) - y), 64);
        }
}

TEST(GifEncoder, refuses_frames_of_different_sizes)
{
    // An empty result is how encodeGif() reports a refusal. Here the widths differ, 4 against 5,
    // and below there is no frame at all.
    EXPECT_TRUE(kvpic::encodeGif({QImage(4, 4, QImage::Format_ARGB32), QImage(5, 4, QImage::Format_ARGB32)}, 80)
                    .isEmpty());
    EXPECT_TRUE(kvpic::encodeGif({}, 80).isEmpty());
}

// ------------------------------------------------------------------ the tool

TEST(PictureTool, rejects_a_malformed_line_naming_it_and_writes_nothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString manifest = dir.filePath(QStringLiteral("bad.manifest"));
    ASSERT_TRUE(writeText(manifest, "ok png 16 16 1 list-add\n# comment\nbad png sixteen 16 1 list-add\n"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const ToolRun run = runTool(manifest, out);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.stderrText.contains(QStringLiteral("bad.manifest:3: bad width \"sixteen\"")))
        << run.stderrText.toStdString();
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/ok.png")));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/pictures.qrc")));
}

TEST(PictureTool, rejects_an_unknown_symbol_naming_it)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString manifest = dir.filePath(QStringLiteral("bad.manifest"));
    // Both lines parse, so the refusal comes from the symbol check. The message must still carry
    // the manifest's line number, 2, and the picture's file name.
    ASSERT_TRUE(writeText(manifest, "ok png 16 16 1 list-add\nx/y png 16 16 1 no-such-icon-anywhere\n"));
    const ToolRun run = runTool(manifest, dir.filePath(QStringLiteral("out")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.stderrText.contains(QStringLiteral("bad.manifest:2: x/y.png: unknown symbol \"no-such-icon-anywhere\"")))
        << run.stderrText.toStdString();
}

TEST(PictureTool, rejects_a_missing_manifest)
{
    QTemporaryDir dir;
    const ToolRun run = runTool(dir.filePath(QStringLiteral("absent.manifest")), dir.filePath(QStringLiteral("out")));
    // Exactly 1 means the tool itself refused the manifest; a crash or a timeout would give -1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.stderrText.contains(QStringLiteral("cannot read"))) << run.stderrText.toStdString();
}

TEST(PictureTool, output_is_byte_identical_across_runs)
{
    for (const QString &manifest : {themeManifestPath(), fixturePath(QStringLiteral("all_kinds.manifest"))}) {
        // New directories for each manifest keep files of the previous round out of the
        // comparison. Their paths differ as well, so a pictures.qrc that mentioned its output
        // directory would fail.
        QTemporaryDir first;
        QTemporaryDir second;
        ASSERT_TRUE(first.isValid() && second.isValid());
        ASSERT_EQ(runTool(manifest, first.path()).exitCode, 0) << manifest.toStdString();
        ASSERT_EQ(runTool(manifest, second.path()).exitCode, 0) << manifest.toStdString();
        const QMap<QString, QByteArray> a = filesBelow(first.path());
        const QMap<QString, QByteArray> b = filesBelow(second.path());
        // Two empty trees would also compare equal, so a minimum number of files is required.
        EXPECT_GT(a.size(), 10);
        // The loop below walks only a; comparing the keys is what finds a file that exists only in
        // b.
        EXPECT_EQ(a.keys(), b.keys());
        for (auto it = a.constBegin(); it != a.constEnd(); ++it)
            EXPECT_TRUE(it.value() == b.value(it.key())) << it.key().toStdString() << " differs";
    }
}

TEST(PictureTool, writes_every_kind_in_a_format_qt_reads_back)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString manifest = fixturePath(QStringLiteral("all_kinds.manifest"));
    ASSERT_EQ(runTool(manifest, dir.path()).exitCode, 0);
    QFile f(manifest);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<kvpic::PictureEntry> entries;
    QStringList errors;
    // The test parses the same manifest as the tool, so the expected names and sizes come from the
    // entries and are not repeated here.
    ASSERT_TRUE(kvpic::parseManifest(QString::fromUtf8(f.readAll()), &entries, &errors));
    // Adding a picture to the fixture or removing one means changing this count.
    ASSERT_EQ(entries.size(), 17);
    for (const kvpic::PictureEntry &e : entries) {
        const QString path = dir.filePath(e.fileName());
        QImageReader reader(path);
        // A GIF holds its frames in time, so its size is that of one frame. The other kinds lay
        // them out side by side, and their width is multiplied by the frame count below.
        if (e.kind == kvpic::PictureKind::Gif) {
            EXPECT_EQ(reader.imageCount(), e.frames) << path.toStdString();
            EXPECT_EQ(reader.size(), QSize(e.width, e.height)) << path.toStdString();
            continue;
        }
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(e.width * e.frames, e.height)) << path.toStdString();
        if (e.kind == kvpic::PictureKind::Svg) {
            // The image reader has only shown that the file can be drawn; this also checks the
            // size the SVG document declares for itself.
            QSvgRenderer svg(path);
            EXPECT_TRUE(svg.isValid());
            EXPECT_EQ(svg.defaultSize(), QSize(e.width * e.frames, e.height));
        }
    }
    QFile qrc(dir.filePath(QStringLiteral("pictures.qrc")));
    ASSERT_TRUE(qrc.open(QIODevice::ReadOnly));
    const QByteArray qrcText = qrc.readAll();
    EXPECT_TRUE(qrcText.contains("<qresource prefix=\"/png/res/darkgreen/png\">"));
    // The alias equals the path relative to the output directory, and the plus sign in the name is
    // kept as it is.
    EXPECT_TRUE(qrcText.contains("<file alias=\"kinds/dome+badge.png\">kinds/dome+badge.png</file>"));
    EXPECT_TRUE(qrcText.contains("<file alias=\"kinds/spinner.gif\">kinds/spinner.gif</file>"));
}

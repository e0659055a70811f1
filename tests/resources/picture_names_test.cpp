// Every picture the product code asks the theme for is in the picture
// manifest: a name the manifest lacks gives an empty picture, and the control
// falls back to text or to nothing. The check reads the product sources (every
// folder but tests/, bench/ and build folders) and finds
//   - picture names written as literals ("preview/Add", ":/png/res/darkgreen/png/x.svg"),
//   - names built at run time, whose every value is listed in composedNames()
//     below, derived from the code's own tables where it has them.
// A literal that builds a name (a "%1", a trailing "/", a state suffix such as
// "_on" appended to a name) without an entry there fails, so does an entry
// whose code is gone.
#include "KvProductSources.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// Named, not anonymous: the test program builds its sources in unity batches.
namespace picture_names_check {

using namespace kvtest;

const QString kThemePrefix = QStringLiteral(":/png/res/darkgreen/png/");

// Picture name -> kinds (png, svg, gif, bmp) the manifest draws it in.
QHash<QString, QSet<QString>> manifestPictures()
{
    QHash<QString, QSet<QString>> pictures;
    QFile f(productRoot() + QStringLiteral("/resources/theme/pictures.manifest"));
    if (!f.open(QIODevice::ReadOnly))
        return pictures;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = t.split(QRegularExpression(QStringLiteral("\\s+")));
        if (fields.size() >= 2)
            pictures[fields[0]].insert(fields[1]);
    }
    return pictures;
}

// ---- the code's own tables, read from its source ------------------------------------------

QString sourceOf(const QString &file) { return productSource(file).code; }

// The brace block that initialises `table` ("kTabs[...] = { ... }").
QString tableBlock(const QString &code, const QString &table)
{
    const QRegularExpression head(QRegularExpression::escape(table) + QStringLiteral("\\b[^=;{]*=\\s*\\{"));
    const QRegularExpressionMatch m = head.match(code);
    if (!m.hasMatch())
        return QString();
    int depth = 1;
    int i = m.capturedEnd();
    const int start = i;
    for (; i < code.size() && depth > 0; ++i) {
        if (code[i] == QLatin1Char('{'))
            ++depth;
        else if (code[i] == QLatin1Char('}'))
            --depth;
    }
    return code.mid(start, i - start);
}

// Capture 1 of every match of `row` inside the table's initialiser.
QStringList tableColumn(const QString &file, const QString &table, const QString &row)
{
    QStringList values;
    auto it = QRegularExpression(row).globalMatch(tableBlock(sourceOf(file), table));
    while (it.hasNext())
        values << it.next().captured(1);
    return values;
}

// The string literals of a function's body.
QStringList functionLiterals(const QString &file, const QString &signature)
{
    const QString code = sourceOf(file);
    const int at = code.indexOf(signature);
    const int open = at < 0 ? -1 : code.indexOf(QLatin1Char('{'), at);
    const int close = open < 0 ? -1 : code.indexOf(QStringLiteral("\n}"), open);
    QStringList values;
    if (close < 0)
        return values;
    auto it = QRegularExpression(QStringLiteral("\"([^\"]*)\"")).globalMatch(code.mid(open, close - open));
    while (it.hasNext())
        values << it.next().captured(1);
    return values;
}

int intConstant(const QString &file, const QString &name)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\b%1\\s*=\\s*(\\d+)").arg(name)).match(sourceOf(file));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList crossed(const QStringList &heads, const QStringList &tails)
{
    QStringList out;
    for (const QString &h : heads)
        for (const QString &t : tails)
            out << h + t;
    return out;
}

QStringList numbered(const QString &pattern, int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << pattern.arg(n);
    return out;
}

// A name with its kind ("Switch/b+.svg"), or without ("preview/Add") where
// the code may ask for any of the kinds.
struct AskedPicture {
    QString name;
    QString kind;
};

// A picture name the code builds at run time: the literal that builds it in
// `file`, every name it can take, and the literals of that file that are only
// parts of those names (not asked for themselves).
struct ComposedName {
    const char *file;
    const char *literal;
    std::function<QList<AskedPicture>()> names;
    std::function<QStringList()> parts;
};

QList<AskedPicture> ofKind(const QStringList &names, const QString &kind)
{
    QList<AskedPicture> out;
    for (const QString &n : names)
        out << AskedPicture{n, kind};
    return out;
}

const QString kLastLiteralOfRow = QStringLiteral("\"([^\"]+)\"\\s*\\}");

QStringList homeTiles()
{
    const QString file = QStringLiteral("app/KvHomepage.cpp");
    QStringList tiles = tableColumn(file, QStringLiteral("kOperation"), kLastLiteralOfRow)
                        + tableColumn(file, QStringLiteral("kConfig"), kLastLiteralOfRow);
    for (QString &t : tiles)
        t.prepend(QStringLiteral("home/controlPanel/"));
    return tiles;
}

QStringList fisheyeCombinations()
{
    QStringList names;
    for (const char *table : {"kCeiling", "kWall", "kDesktop", "kTilt"})
        names += tableColumn(QStringLiteral("preview/KvFisheyeModeWidget.cpp"), QLatin1String(table),
                             QStringLiteral("\\{\\s*\\d+\\s*,\\s*\"([^\"]+)\"\\s*\\}"));
    names.removeDuplicates();
    for (QString &n : names)
        n.prepend(QStringLiteral("fisheye/"));
    return names;
}

QStringList fisheyeMounts()
{
    return tableColumn(QStringLiteral("preview/KvFisheyeModeWidget.cpp"), QStringLiteral("kMountTable"),
                       QStringLiteral("\"(fisheye/[^\"]+)\""));
}

QStringList switchStateDots()
{
    QStringList names =
        functionLiterals(QStringLiteral("Switch/topology/kvRectItem.cpp"), QStringLiteral("QString stateLetter(int"));
    for (QString &n : names)
        n.prepend(QStringLiteral("Switch/"));
    return names;
}

QStringList checkboxIndicators()
{
    return {QStringLiteral("playback/Checkbox_unselected"), QStringLiteral("playback/Checkbox_selected"),
            QStringLiteral("playback/Checkbox_partialselected")};
}

QList<AskedPicture> checkboxIndicatorsInBothKinds()
{
    return ofKind(checkboxIndicators(), QStringLiteral("png")) + ofKind(checkboxIndicators(), QStringLiteral("svg"));
}

QStringList faceSearchTabBases()
{
    return tableColumn(QStringLiteral("ai/search/kvFaceSearch.cpp"), QStringLiteral("kTabs"), kLastLiteralOfRow);
}

QList<AskedPicture> faceSearchTabs()
{
    return ofKind(crossed(faceSearchTabBases(), {QStringLiteral("_on"), QStringLiteral("_off")}), QStringLiteral("png"));
}

QStringList recognitionButtonBases()
{
    return tableColumn(QStringLiteral("ai/recognition/kvRecognition.cpp"), QStringLiteral("kPageButtons"),
                       kLastLiteralOfRow);
}

QList<AskedPicture> recognitionButtons()
{
    return ofKind(crossed(recognitionButtonBases(), {QStringLiteral("_on"), QStringLiteral("_off")}),
                  QStringLiteral("png"));
}

const QList<ComposedName> &composedNames()
{
    static const QList<ComposedName> names = {
        // Topology nodes: the state dot and the expand button, by the state's letter.
        {"Switch/topology/kvRectItem.cpp", "Switch/",
         [] {
             return ofKind(switchStateDots(), QStringLiteral("svg"))
                    + ofKind(crossed(switchStateDots(), {QStringLiteral("+"), QStringLiteral("-")}),
                             QStringLiteral("svg"));
         },
         {}},
        // The scene channel panel: people or vehicles, available or not.
        {"ai/scene/kvSceneGroupChannel_panel.cpp", "faceID/%1_%2",
         [] {
             return ofKind(crossed({QStringLiteral("faceID/human_"), QStringLiteral("faceID/car_")},
                                   {QStringLiteral("red"), QStringLiteral("green")}),
                           QStringLiteral("png"));
         },
         {}},
        // The schedule categories' radio indicators (the page keeps the plain
        // indicator when they are missing, but the theme has them).
        {"ai/setup/kvSetupScheduleWidget.cpp", ":/png/res/darkgreen/png/faceID/%1",
         [] {
             QStringList images = tableColumn(QStringLiteral("ai/setup/kvSetupScheduleWidget.cpp"),
                                              QStringLiteral("kCategories"), kLastLiteralOfRow);
             for (QString &i : images)
                 i.prepend(QStringLiteral("faceID/"));
             return ofKind(crossed(images, {QStringLiteral("btn"), QStringLiteral("clicked")}), QStringLiteral("png"));
         },
         {}},
        {"alarm/page/kvAIAlarmGroup.cpp", ":/png/res/darkgreen/png/playback/Checkbox_unselected.",
         checkboxIndicatorsInBothKinds, {}},
        {"alarm/page/kvAIAlarmGroup.cpp", ":/png/res/darkgreen/png/playback/Checkbox_unselected.%1",
         checkboxIndicatorsInBothKinds, {}},
        {"alarm/page/kvAIAlarmGroup.cpp", ":/png/res/darkgreen/png/playback/Checkbox_selected.%1",
         checkboxIndicatorsInBothKinds, {}},
        {"alarm/page/kvAIAlarmGroup.cpp", ":/png/res/darkgreen/png/playback/Checkbox_partialselected.%1",
         checkboxIndicatorsInBothKinds, {}},
        {"ai/analysis/kvIntelligentWidget.cpp", ":/png/res/darkgreen/png/playback/Checkbox_unselected.%1",
         checkboxIndicatorsInBothKinds, {}},
        {"ai/analysis/kvIntelligentWidget.cpp", ":/png/res/darkgreen/png/playback/Checkbox_selected.%1",
         checkboxIndicatorsInBothKinds, {}},
        {"ai/analysis/kvIntelligentWidget.cpp", ":/png/res/darkgreen/png/playback/Checkbox_partialselected.%1",
         checkboxIndicatorsInBothKinds, {}},
        // Page tabs: the page table's icon, and "_on" while the tab is current.
        {"app/MainWindow.cpp", "_on",
         [] {
             const QStringList icons = tableColumn(QStringLiteral("app/MainWindow.cpp"), QStringLiteral("kPages"),
                                                   QStringLiteral("\"(home/Header/[^\"]+)\""));
             return ofKind(icons + crossed(icons, {QStringLiteral("_on")}), QStringLiteral("png"));
         },
         {}},
        // Home page tiles and their hover pictures.
        {"app/KvHomepage.cpp", "home/controlPanel/",
         [] { return ofKind(homeTiles(), QStringLiteral("png")); }, {}},
        {"app/KvHomepage.cpp", "_hover",
         [] { return ofKind(crossed(homeTiles(), {QStringLiteral("_hover")}), QStringLiteral("png")); }, {}},
        // The speakers' alarm audio rows, numbered 1 to kRows.
        {"alarm/speaker/kvAlarmSpkAudioConfig.cpp", "common/%1-b",
         [] {
             return ofKind(numbered(QStringLiteral("common/%1-b"), 1,
                                    intConstant(QStringLiteral("alarm/speaker/kvAlarmSpkAudioConfig.h"),
                                                QStringLiteral("kRows"))),
                           QStringLiteral("png"));
         },
         {}},
        // The external command page's user command buttons, numbered.
        {"devices/serial/Widget_KontrolnKommand.cpp", "common/%1-w",
         [] {
             return ofKind(numbered(QStringLiteral("common/%1-w"), 1,
                                    intConstant(QStringLiteral("devices/serial/Widget_KontrolnKommand.cpp"),
                                                QStringLiteral("kUserCommandCount"))),
                           QStringLiteral("png"));
         },
         {}},
        {"devices/serial/Widget_KontrolnKommand.cpp", "common/%1-b",
         [] {
             return ofKind(numbered(QStringLiteral("common/%1-b"), 1,
                                    intConstant(QStringLiteral("devices/serial/Widget_KontrolnKommand.cpp"),
                                                QStringLiteral("kUserCommandCount"))),
                           QStringLiteral("png"));
         },
         {}},
        // The download list's check boxes, dimmed while files download.
        {"playback/KvPBDownloadFileModel.cpp", "_disabled",
         [] {
             return ofKind(crossed({QStringLiteral("playback/Checkbox_selected"),
                                    QStringLiteral("playback/Checkbox_unselected")},
                                   {QString(), QStringLiteral("_disabled")}),
                           QStringLiteral("png"));
         },
         {}},
        // The fisheye picker: mounts, checked mounts, and every de-warping combination.
        {"preview/KvFisheyeModeWidget.cpp", "_on",
         [] {
             return ofKind(fisheyeMounts() + crossed(fisheyeMounts(), {QStringLiteral("_on")}), QStringLiteral("png"));
         },
         {}},
        {"preview/KvFisheyeModeWidget.cpp", "fisheye/",
         [] { return ofKind(fisheyeCombinations(), QStringLiteral("png")); }, {}},
        // The face search page's tabs and the face configuration page's
        // buttons, current ("_on") or not ("_off"); the table's names are parts.
        {"ai/search/kvFaceSearch.cpp", "_on", faceSearchTabs, faceSearchTabBases},
        {"ai/search/kvFaceSearch.cpp", "_off", faceSearchTabs, faceSearchTabBases},
        {"ai/recognition/kvRecognition.cpp", "_on", recognitionButtons, recognitionButtonBases},
        {"ai/recognition/kvRecognition.cpp", "_off", recognitionButtons, recognitionButtonBases},
    };
    return names;
}

// Controls that draw themselves when the theme has no picture of that name.
const QHash<QString, QString> &drawnWithoutPicture()
{
    static const QHash<QString, QString> names = {
    };
    return names;
}

// The function a literal is passed to ("makeButton" in
// `makeButton(this, QStringLiteral("preview/Add"))`), from the code before it.
QString calleeOf(const ProductSource &s, int offset)
{
    static const QRegularExpression wrapper(QStringLiteral("(?:QStringLiteral|QLatin1String|QString)\\s*\\(\\s*$"));
    static const QRegularExpression call(QStringLiteral("(\\w+)\\s*\\(\\s*(?:[^();\"]*,\\s*)?$"));
    QString before = codeBefore(s, offset, 160);
    before.remove(wrapper);
    const QRegularExpressionMatch m = call.match(before);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Calls that take other things than picture names even where a picture
// name may pass through them.
bool takesMoreThanPictures(const QString &callee)
{
    static const QSet<QString> general = {
        QStringLiteral("value"),      QStringLiteral("setValue"), QStringLiteral("contains"),
        QStringLiteral("remove"),     QStringLiteral("arg"),      QStringLiteral("LoadStringFromID"),
        QStringLiteral("setObjectName"), QStringLiteral("tr"),    QStringLiteral("append"),
        QStringLiteral("startsWith"), QStringLiteral("endsWith"), QStringLiteral("insert")};
    return general.contains(callee);
}

// What the product code asks for, as the check finds it.
struct Findings {
    QHash<QString, QStringList> asked;    // "name" or "name.kind" -> where
    QStringList unlistedComposed;         // building literals without an entry
    QSet<QString> composedSeen;           // "file|literal" of the entries met
};

QString key(const AskedPicture &p) { return p.kind.isEmpty() ? p.name : p.name + QLatin1Char('.') + p.kind; }

Findings scanSources(const QHash<QString, QSet<QString>> &manifest, const QList<ProductSource> &sources)
{
    QSet<QString> folders;
    QSet<QString> suffixes; // state suffixes the manifest's names end with ("_on", "_hover", ...)
    for (auto it = manifest.begin(); it != manifest.end(); ++it) {
        if (it.key().contains(QLatin1Char('/')))
            folders.insert(it.key().section(QLatin1Char('/'), 0, 0));
        const QString last = it.key().section(QLatin1Char('/'), -1);
        const int underscore = last.lastIndexOf(QLatin1Char('_'));
        if (underscore > 0)
            suffixes.insert(last.mid(underscore));
    }
    const QRegularExpression nameForm(QStringLiteral("^([A-Za-z]+)/[A-Za-z0-9_+\\-/%]*$"));
    const QRegularExpression themePath(QRegularExpression::escape(kThemePrefix)
                                       + QStringLiteral("([A-Za-z0-9_+\\-/.%]*)"));
    const QRegularExpression withKind(QStringLiteral("^([^%]+)\\.(png|svg|gif|bmp)$"));
    const QRegularExpression directCall(
        QStringLiteral("ResFun::Get(Png|Svg|Gif|Bmp)ResUrlByName\\(\\s*(QStringLiteral\\(|QLatin1String\\()?\\s*$"));
    // The branding pictures, named with their extension ("app.png").
    const QRegularExpression brandingCall(QStringLiteral(
        "ResFun::Get(ImageFromFile|WindowIcon)\\(\\s*(QStringLiteral\\(|QLatin1String\\()?\\s*$"));
    const QRegularExpression logStatement(QStringLiteral("\\bq(Debug|Info|Warning|Critical)\\s*\\("));
    const QRegularExpression settingsUse(QStringLiteral(
        "(m_registry\\s*,|\\b(value|setValue|contains|remove)\\s*\\(\\s*(QStringLiteral\\(|QLatin1String\\()?|"
        "\\bk\\w*Setting\\w*\\s*(\\[\\])?\\s*=)\\s*$"));

    // Settings keys share folder names with pictures ("file/video"): every key
    // the code reads or registers is no picture wherever it is written.
    QSet<QString> settingsKeys;
    for (const ProductSource &s : sources)
        for (const SourceLiteral &l : literalsOf(s))
            if (settingsUse.match(codeBefore(s, l.offset)).hasMatch())
                settingsKeys.insert(l.text);

    // The helpers that take picture names: every call that some literal of a
    // known picture folder is passed to. A name in a folder the manifest does
    // not know ("localconfig/Storage") is asked for when it goes to one of
    // them, or straight to the theme.
    const QRegularExpression anyFolderName(QStringLiteral("^([A-Za-z]+)/[A-Za-z0-9_+\\-/]*$"));
    QSet<QString> pictureCalls;
    for (const ProductSource &s : sources)
        for (const SourceLiteral &l : literalsOf(s)) {
            const QRegularExpressionMatch name = nameForm.match(l.text);
            if (!name.hasMatch() || !folders.contains(name.captured(1)) || settingsKeys.contains(l.text))
                continue;
            const QString callee = calleeOf(s, l.offset);
            if (!callee.isEmpty() && !takesMoreThanPictures(callee))
                pictureCalls.insert(callee);
        }

    QHash<QString, const ComposedName *> entries;
    for (const ComposedName &c : composedNames())
        entries.insert(QLatin1String(c.file) + QLatin1Char('|') + QLatin1String(c.literal), &c);

    Findings found;
    for (const ProductSource &s : sources) {
        const bool asksPictures = s.code.contains(QLatin1String("ResFun::")) || s.code.contains(kThemePrefix);
        QSet<QString> parts;
        for (const ComposedName &c : composedNames())
            if (s.file == QLatin1String(c.file) && c.parts)
                for (const QString &p : c.parts())
                    parts.insert(p);
        for (const SourceLiteral &l : literalsOf(s)) {
            const QString where = QStringLiteral("%1:%2").arg(s.file).arg(l.line);
            // `what`: the literal, or the theme path inside it.
            auto composed = [&](const QString &what) {
                const QString k = s.file + QLatin1Char('|') + what;
                if (entries.contains(k))
                    found.composedSeen.insert(k);
                else
                    found.unlistedComposed << where + QStringLiteral(": \"") + what + QLatin1Char('"');
            };
            bool sawPath = false;
            auto paths = themePath.globalMatch(l.text);
            while (paths.hasNext()) {
                sawPath = true;
                const QString path = paths.next().captured(1);
                const QRegularExpressionMatch m = withKind.match(path);
                if (m.hasMatch())
                    found.asked[key({m.captured(1), m.captured(2)})] << where;
                else
                    composed(kThemePrefix + path);
            }
            if (sawPath)
                continue;
            if (brandingCall.match(codeBefore(s, l.offset)).hasMatch()) {
                const QRegularExpressionMatch m = withKind.match(l.text);
                found.asked[m.hasMatch() ? key({m.captured(1), m.captured(2)}) : l.text] << where;
                continue;
            }
            const QRegularExpressionMatch name = nameForm.match(l.text);
            if (name.hasMatch() && folders.contains(name.captured(1))) {
                // ("Switch/Zoom-" is a whole name: a trailing '-' builds nothing.)
                if (l.text.contains(QLatin1Char('%')) || l.text.endsWith(QLatin1Char('/'))
                    || l.text.endsWith(QLatin1Char('_'))) {
                    composed(l.text);
                    continue;
                }
                if (settingsKeys.contains(l.text) || parts.contains(l.text)
                    || logStatement.match(statementAt(s, l.offset)).hasMatch())
                    continue;
                const QRegularExpressionMatch call = directCall.match(codeBefore(s, l.offset));
                const QString kind = call.hasMatch() ? call.captured(1).toLower() : QString();
                found.asked[key({l.text, kind})] << where;
                continue;
            }
            const QRegularExpressionMatch unknown = anyFolderName.match(l.text);
            if (unknown.hasMatch() && !folders.contains(unknown.captured(1))) {
                const bool toTheme = directCall.match(codeBefore(s, l.offset)).hasMatch();
                if (toTheme || pictureCalls.contains(calleeOf(s, l.offset))) {
                    const QRegularExpressionMatch call = directCall.match(codeBefore(s, l.offset));
                    found.asked[key({l.text, call.hasMatch() ? call.captured(1).toLower() : QString()})] << where;
                }
                continue;
            }
            if (asksPictures && suffixes.contains(l.text) && statementAt(s, l.offset).contains(QLatin1Char('+')))
                composed(l.text);
        }
    }
    for (const ComposedName &c : composedNames()) {
        for (const AskedPicture &p : c.names())
            found.asked[key(p)] << QStringLiteral("%1 (\"%2\")").arg(QLatin1String(c.file), QLatin1String(c.literal));
    }
    return found;
}

// One scan per test program run: the tree is large.
const Findings &scanProduct(const QHash<QString, QSet<QString>> &manifest)
{
    static const Findings found = scanSources(manifest, productSources());
    return found;
}

bool inManifest(const QHash<QString, QSet<QString>> &manifest, const QString &askedKey)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(.+)\\.(png|svg|gif|bmp)$")).match(askedKey);
    if (m.hasMatch())
        return manifest.value(m.captured(1)).contains(m.captured(2));
    return manifest.contains(askedKey);
}

} // namespace picture_names_check

using namespace picture_names_check;

TEST(PictureNames, every_picture_product_code_asks_for_is_in_the_manifest)
{
    // Run by hand outside ctest, KV_TEST_SOURCE_DIR must name the tree's tests/ folder.
    ASSERT_TRUE(productTreeFound());
    const QHash<QString, QSet<QString>> manifest = manifestPictures();
    ASSERT_GT(manifest.size(), 500);
    const Findings &found = scanProduct(manifest);
    ASSERT_GT(found.asked.size(), 500) << "the scan found too little: are the product sources beside tests/?";
    QStringList missing;
    for (auto it = found.asked.begin(); it != found.asked.end(); ++it) {
        const QString name = it.key().section(QLatin1Char('.'), 0, 0);
        if (inManifest(manifest, it.key()) || drawnWithoutPicture().contains(name))
            continue;
        missing << it.key() + QStringLiteral("  <- ") + it.value().mid(0, 3).join(QStringLiteral(", "));
    }
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " pictures missing from pictures.manifest:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(PictureNames, every_name_built_at_run_time_has_its_values_listed)
{
    ASSERT_TRUE(productTreeFound());
    const Findings &found = scanProduct(manifestPictures());
    EXPECT_TRUE(found.unlistedComposed.isEmpty())
        << "picture names built at run time, not in the check's list of their values:\n"
        << found.unlistedComposed.join(QLatin1Char('\n')).toStdString();
    for (const ComposedName &c : composedNames()) {
        const QString k = QLatin1String(c.file) + QLatin1Char('|') + QLatin1String(c.literal);
        EXPECT_TRUE(found.composedSeen.contains(k)) << "no longer in the code: " << k.toStdString();
        // A table the check reads must still be there.
        EXPECT_FALSE(c.names().isEmpty())
            << "no values found for " << k.toStdString();
    }
}

TEST(PictureNames, pictures_drawn_without_a_theme_picture_are_still_asked_for)
{
    // An entry of the list that no code asks for any more goes from the list.
    ASSERT_TRUE(productTreeFound());
    const Findings &found = scanProduct(manifestPictures());
    for (auto it = drawnWithoutPicture().begin(); it != drawnWithoutPicture().end(); ++it)
        EXPECT_TRUE(found.asked.contains(it.key()) || found.asked.contains(it.key() + QStringLiteral(".png")))
            << it.key().toStdString() << ": " << it.value().toStdString();
}

TEST(PictureNames, the_check_sees_the_shapes_it_looks_for)
{
    // The scanner itself, on a made-up source and manifest.
    const QHash<QString, QSet<QString>> manifest = {
        {QStringLiteral("preview/Add"), {QStringLiteral("png")}},
        {QStringLiteral("preview/Add_on"), {QStringLiteral("png")}},
    };
    const ProductSource sample = strippedSource(QStringLiteral("x/sample.cpp"), QStringLiteral(
        "QIcon a() { return QIcon(ResFun::GetPngResUrlByName(QStringLiteral(\"preview/Missing\"))); }\n"
        "QIcon b() { return icon(\"preview/Add\"); }\n"
        "QString c() { return ResFun::GetSvgResUrlByName(QStringLiteral(\"preview/Add\")); }\n"
        "QVariant d() { return settings.value(QStringLiteral(\"preview/SettingKey\")); }\n"
        "void e() { qDebug() << \"preview/logtext\" << 1; }\n"
        "// icon(\"preview/Commented\")\n"
        "QString f(int n) { return QStringLiteral(\"preview/%1\").arg(n); }\n"
        "QString g(const QString &name) { return name + QStringLiteral(\"_on\"); }\n"
        "const char kSheet[] = \"QLabel{image: url(:/png/res/darkgreen/png/preview/Other.svg);}\";\n"
        "#include \"preview/Header.h\"\n"
        "QIcon h() { return ResFun::GetWindowIcon(QStringLiteral(\"brand.png\")); }\n"
        "QString i() { return ResFun::GetPngResUrlByName(QStringLiteral(\"localconfig/Storage\")); }\n"
        "QIcon j() { return icon(\"newfolder/Disk\"); }\n"
        "QString k() { return date.toString(\"MM/dd/yyyy\"); }\n"
        "QVariant l() { return settings.value(QStringLiteral(\"gen/autologin\")); }\n"));
    const Findings found = scanSources(manifest, {sample});
    EXPECT_EQ(found.asked.value(QStringLiteral("preview/Missing.png")), QStringList{"x/sample.cpp:1"});
    EXPECT_EQ(found.asked.value(QStringLiteral("preview/Add")), QStringList{"x/sample.cpp:2"});
    EXPECT_EQ(found.asked.value(QStringLiteral("preview/Add.svg")), QStringList{"x/sample.cpp:3"});
    EXPECT_FALSE(inManifest(manifest, QStringLiteral("preview/Add.svg")));
    EXPECT_TRUE(inManifest(manifest, QStringLiteral("preview/Add")));
    EXPECT_EQ(found.asked.value(QStringLiteral("preview/Other.svg")), QStringList{"x/sample.cpp:9"});
    EXPECT_EQ(found.asked.value(QStringLiteral("brand.png")), QStringList{"x/sample.cpp:11"});
    // A folder the manifest does not know: asked for when it goes to the
    // theme or to a call that takes picture names, not as a date pattern or
    // a settings key.
    EXPECT_EQ(found.asked.value(QStringLiteral("localconfig/Storage.png")), QStringList{"x/sample.cpp:12"});
    EXPECT_EQ(found.asked.value(QStringLiteral("newfolder/Disk")), QStringList{"x/sample.cpp:13"});
    for (const char *notAsked : {"preview/SettingKey", "preview/logtext", "preview/Commented", "preview/Header",
                                 "MM/dd/yyyy", "gen/autologin"})
        EXPECT_FALSE(found.asked.contains(QLatin1String(notAsked))) << notAsked;
    EXPECT_EQ(found.unlistedComposed,
              (QStringList{"x/sample.cpp:7: \"preview/%1\"", "x/sample.cpp:8: \"_on\""}));
}

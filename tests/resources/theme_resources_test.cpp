// The embedded theme: every manifest picture at its resource path and size,
// the pictures the window code asks for, and the application style sheet.
#include "KvThemeResources.h"
#include "PictureManifest.h"

#include "KvTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// resourcePath() builds every lookup from this prefix, and the style sheet's url() values are
// checked against it, so the prefix, the embedded paths and the sheet have to change together.
const char *const kPicturePrefix = ":/png/res/darkgreen/png/";
const char *const kStyleSheet = ":/qss/res/darkgreen/Lumivest_gray1.qss";

// Reads the manifest from the source tree, not from the embedded resources, so the tests compare
// what was embedded with an independent list. ASSERT_ macros need a function returning void, so a
// failure here is only recorded and the caller still gets whatever was parsed, possibly an empty
// list.
QList<kvpic::PictureEntry> themeEntries()
{
    QFile f(kvtest::sourceDir() + QStringLiteral("/../resources/theme/pictures.manifest"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<kvpic::PictureEntry> entries;
    QStringList errors;
    EXPECT_TRUE(kvpic::parseManifest(QString::fromUtf8(f.readAll()), &entries, &errors))
        << errors.join(QLatin1Char('\n')).toStdString();
    return entries;
}

QString resourcePath(const kvpic::PictureEntry &e)
{
    return QString::fromLatin1(kPicturePrefix) + e.fileName();
}

// The picture as an image: the strip for png/bmp/svg, the first frame for gif.
QImage loadPicture(const kvpic::PictureEntry &e)
{
    // The renderer draws the vector picture at its own default size. An invalid svg gives a null
    // image, as a failed read does further down, so callers need one isNull() check for every
    // kind.
    if (e.kind == kvpic::PictureKind::Svg) {
        QSvgRenderer svg(resourcePath(e));
        if (!svg.isValid())
            return QImage();
        QImage img(svg.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels and the renderer paints only where the drawing
        // has shapes. Without this fill, leftover memory would count as drawn pixels in
        // every_picture_shows_something.
        img.fill(Qt::transparent);
        QPainter p(&img);
        svg.render(&p);
        return img;
    }
    QImageReader reader(resourcePath(e));
    return reader.read();
}

QString readStyleSheet()
{
    QFile f(QString::fromLatin1(kStyleSheet));
    // An unreadable sheet comes back as an empty string, not as a failure. Tests that scan the
    // text therefore need a check of their own that something was found.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Selectors only: comments and declaration blocks removed, so that colours
// such as #e6e8eb are not taken for object names.
QString selectorsOf(QString qss)
{
    // Comments go first, because a brace inside one would upset the block removal that follows.
    // The lazy match ends at the first closing mark, so selectors between two comments survive,
    // and the option lets a comment span lines.
    qss.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                  QRegularExpression::DotMatchesEverythingOption));
    // Each block runs from an opening brace to the next closing one, which suffices as long as
    // blocks are not nested. "#tip { color: #e6e8eb; }" leaves just "#tip ".
    qss.remove(QRegularExpression(QStringLiteral("\\{[^}]*\\}")));
    return qss;
}

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel is converted from sRGB to linear light and then weighted.
    // The weights add up to 1, so the result runs from 0 for black to 1 for white. Alpha is
    // ignored.
    auto lum = [](const QColor &c) {
        auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    // The lighter colour goes on top, so the order of the arguments does not matter and the ratio
    // is at least 1. White on black gives (1 + 0.05) / (0 + 0.05) = 21, the maximum.
    const double la = lum(a);
    const double lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A Qt message handler is a plain function pointer and cannot carry state, so the captured texts
// live in a global. The test that installs the handler has to clear the list first.
QStringList g_messages;

// Keeps messages of every severity and passes none on, so nothing reaches the usual output while
// this handler is installed.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

// SetUp() runs before each test body, so a test picked out with a filter finds the same resources
// as one in a full run.
class ThemeResources : public ::testing::Test {
protected:
    void SetUp() override { kvInitThemeResources(); }
};

} // namespace

TEST_F(ThemeResources, every_manifest_picture_is_embedded_with_its_size)
{
    const QList<kvpic::PictureEntry> entries = themeEntries();
    // Guards the loop below: with an empty or cut-off manifest it would check little or nothing
    // and still pass.
    ASSERT_GT(entries.size(), 150);
    for (const kvpic::PictureEntry &e : entries) {
        const QString path = resourcePath(e);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        // The frames of a gif follow each other in time, so its size is that of one frame and the
        // count is checked separately. The other kinds lay their frames side by side: four frames
        // of 24x24 must make a picture of 96x24.
        if (e.kind == kvpic::PictureKind::Gif) {
            QImageReader reader(path);
            EXPECT_EQ(reader.imageCount(), e.frames) << path.toStdString();
            EXPECT_EQ(reader.size(), QSize(e.width, e.height)) << path.toStdString();
            continue;
        }
        // There is no continue here: an svg is checked with the renderer and then once more
        // through QImageReader below, as both ways of loading it have to work and agree on the
        // size.
        if (e.kind == kvpic::PictureKind::Svg) {
            QSvgRenderer svg(path);
            EXPECT_TRUE(svg.isValid()) << path.toStdString();
            EXPECT_EQ(svg.defaultSize(), QSize(e.width * e.frames, e.height)) << path.toStdString();
        }
        QImageReader reader(path);
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(e.width * e.frames, e.height)) << path.toStdString();
    }
}

TEST_F(ThemeResources, every_picture_shows_something)
{
    for (const kvpic::PictureEntry &e : themeEntries()) {
        // Pictures load in different pixel formats. Converting them to one makes the alpha test
        // and the comparison with the corner mean the same for all. A null image stays null and is
        // caught on the next line.
        const QImage img = loadPicture(e).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(img.isNull()) << e.fileName().toStdString();
        // Something is drawn, and unless the picture is a plain fill, a
        // symbol stands out from its background (its corner).
        const int area = img.width() * img.height();
        const QRgb corner = img.pixel(0, 0);
        int drawn = 0;
        int differing = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                // Each comparison adds 0 or 1. An opaque background also counts as drawn, which is
                // why the pixels that differ from the corner are counted separately.
                drawn += qAlpha(img.pixel(x, y)) > 0;
                differing += img.pixel(x, y) != corner;
            }
        }
        // At least about 2% of the area must be visible. For a strip of 96x24 the area is 2304, so
        // more than 46 pixels have to be drawn.
        EXPECT_GT(drawn, area / 50) << e.fileName().toStdString();
        if (!e.symbol.startsWith(QLatin1String("fill:"))) {
            // The bound is 0.5% of the area but never below 4: a 96x24 strip needs more than 11
            // differing pixels, while for 16x16 the share would be 1, so the floor of 4 applies.
            EXPECT_GT(differing, std::max(4, area / 200)) << e.fileName().toStdString();
        }
    }
}

TEST_F(ThemeResources, pictures_the_window_code_asks_for_are_present)
{
    // Resource paths are case-sensitive, so these names must be spelled exactly as the code asks
    // for them, odd spellings included.
    QStringList names = {
        "app.png", "app.svg", "app_name.png", "app_name.svg",
        "home/Header/TabClose.png", "common/Add.png", "home/Header/TabBg_on.png",
        "home/Header/TabBg_hover.png", "home/Header/TitleBar_bk.png", "home/Header/tab_dropdown.png",
        "home/Header/Upgrade.png", "home/Header/Upgrade_on.png", "home/controlPanel/MenuInfo.png",
        "common/CustomDialog/info_player.png", "common/Loading.bmp", "common/normal.bmp",
    };
    for (const char *n : {"lock", "help", "about", "user", "shutdown", "view", "player", "mini", "max",
                          "close", "restore", "userSwitch"})
        names << QStringLiteral("home/Header/%1.png").arg(QLatin1String(n));
    // Page tabs: the icon and its "_on" variant for the current tab.
    for (const char *n : {"HomeTab", "MainViewTab", "RemotePBTab", "LocalPBTab", "LogTab", "FileTab",
                          "HumanTab", "DeviceTab", "AlarmConfigTab", "CruiseTab", "AccountTab", "RecordTab",
                          "SystemTab", "IntelligentTab", "MapTab", "AI_Search", "Attendance",
                          "Repeat_Visitors", "FaceTab", "Data_Analysis", "TopologyTab", "MapViewTab",
                          "AlarmTab"})
        names << QStringLiteral("home/Header/%1.png").arg(QLatin1String(n))
              << QStringLiteral("home/Header/%1_on.png").arg(QLatin1String(n));
    // Home page tiles and their hover pictures.
    for (const char *n : {"01_MainView", "02_RemotePB", "03_LocalPB", "04_Log", "05_File", "06_Face",
                          "07_Device", "08_AlarmConfig", "09_Cruise", "10_Account", "11_Record",
                          "12_Config", "13_Intelligent", "14_Map", "19_AI_Search", "17_Attendance",
                          "16_AISearch", "20_Data_Analysis", "21_Scene", "22_Topology", "23_MapView"})
        names << QStringLiteral("home/controlPanel/%1.png").arg(QLatin1String(n))
              << QStringLiteral("home/controlPanel/%1_hover.png").arg(QLatin1String(n));
    // Status icons of the device tree and the maps.
    for (const char *n : {"ch_online", "ch_offline", "ch_alarm", "ch_sleep", "ch_online+play",
                          "ch_offline+play", "ch_alarm+play", "localRec_ch_online", "localRec_ch_offline",
                          "ch_online+map", "ch_offline+map"})
        names << QStringLiteral("model/%1.png").arg(QLatin1String(n))
              << QStringLiteral("model/Ball_machine/%1.png").arg(QLatin1String(n));
    // Unlike the channel icons above, these are looked up directly under model/ only, with no
    // second picture under Ball_machine/.
    for (const char *n : {"grp_online", "grp_offline", "grp_online+alarm", "ch_speaker_online",
                          "ch_speaker_offline", "covered", "intelligent", "motion", "PIR", "recording",
                          "IO", "SubStream", "MainStream", "Green_Motion", "Red_Motion", "Green_IO",
                          "Red_IO", "Green_Pir", "Red_Pir", "Continous", "Red_Hdd", "Red_preson"})
        names << QStringLiteral("model/%1.png").arg(QLatin1String(n));
    for (const char *n : {"red", "green", "gray", "black", "yellow", "blue", "white"})
        names << QStringLiteral("emap/%1-color.png").arg(QLatin1String(n));
    for (const char *n : {"1_2", "4_2", "6", "8", "9", "10", "10_1", "13", "13_1", "14", "16", "17", "19",
                          "22", "25", "32", "64", "128"})
        names << QStringLiteral("view/layout%1.png").arg(QLatin1String(n));
    // The cruise pictures write their variants with a hyphen ("10-1") where the view layouts use
    // an underscore ("10_1"), and the two sets of numbers differ, so the lists cannot be merged.
    for (const char *n : {"1", "4", "6", "8", "9", "10", "10-1", "13", "13-1", "14", "16", "17", "19", "22",
                          "25", "32", "48", "64", "128"})
        names << QStringLiteral("cruise/Cruise_%1.png").arg(QLatin1String(n));

    // Only existence is checked here. EXPECT keeps the loop going, so one run reports every
    // missing name.
    for (const QString &n : names)
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(kPicturePrefix) + n)) << n.toStdString();
}

TEST_F(ThemeResources, button_strips_match_their_buttons_frame_sizes)
{
    // KvPushButton cuts three frames, the title bar's buttons four.
    const struct {
        // The expected sizes are those of the whole strip: TabClose.png is 48 wide for three
        // frames of 16, close.png 96 for four of 24. They are written out instead of taken from
        // the manifest, so a changed manifest entry cannot shift the expectation with it.
        const char *name;
        QSize size;
    } strips[] = {
        {"home/Header/TabClose.png", QSize(48, 16)},
        {"common/Add.png", QSize(60, 20)},
        {"home/Header/tab_dropdown.png", QSize(72, 56)},
        {"home/Header/close.png", QSize(96, 24)},
        {"home/Header/Upgrade_on.png", QSize(96, 24)},
        {"home/controlPanel/01_MainView.png", QSize(112, 136)},
        {"home/Header/TitleBar_bk.png", QSize(16, 56)},
    };
    for (const auto &s : strips) {
        const QImage img(QString::fromLatin1(kPicturePrefix) + QLatin1String(s.name));
        // A picture that is missing or does not decode loads as a null image of size 0x0, so it
        // fails here too.
        EXPECT_EQ(img.size(), s.size) << s.name;
    }
}

TEST_F(ThemeResources, style_sheet_is_embedded_and_names_only_client_objects)
{
    const QString qss = readStyleSheet();
    // Also catches a sheet that could not be opened, which readStyleSheet() returns as an empty
    // string.
    ASSERT_GT(qss.size(), 1000);
    // Object names the client's widgets carry, as the window and page code sets them.
    const QSet<QString> clientNames = {
        "BaseWindow", "TitleBar", "CloseButton", "dialog_titlebar", "Mydialogwidget", "KvHomepage",
        "HomepageOperationFrame", "HomepageTitleLabe", "HomepageBottomFrame", "HomepageMenuInfo",
        "HomepageBottomLabe", "LabelRedTip", "LabelGreenTip", "tablebtn", "tablebtnHighlight",
        "CruisePlanBtn", "LoginBtn", "tabbutton", "LBtnLogin", "tabbar", "aiscene", "LabLogin",
        "toolbutton", "compareOPBtn", "emapButton", "toolSlider", "HeadercheckBox", "ChkAlarm",
        "previewControlBar", "previewCtrBtn", "itemName", "toolboxWidget", "kvRectControlLabel",
        "Widget_LocalPlayback_Video", "window", "titlebar", "datetime", "m_pListAlarmGrp",
        "m_pFrameTitle", "m_pFrameBottom", "TableP2Pbtn", "MyIconNormal", "MyIconLate", "MyIconLeaveEarly",
        "MyIconAbsence", "tooltip", "m_BtnAlarmOut",
    };
    QSet<QString> used;
    // The name ends at the first character that cannot belong to it, so "#tablebtn:hover" yields
    // "tablebtn". Repeated selectors collapse in the set.
    const QRegularExpression idRe(QStringLiteral("#([A-Za-z_][A-Za-z0-9_]*)"));
    auto it = idRe.globalMatch(selectorsOf(qss));
    while (it.hasNext())
        used.insert(it.next().captured(1));
    // Counts distinct names. If stripping the blocks removed too much, the loop below would have
    // nothing to reject and would pass without checking.
    EXPECT_GE(used.size(), 20);
    for (const QString &name : used)
        EXPECT_TRUE(clientNames.contains(name)) << "#" << name.toStdString() << " is no object name of the client";
}

TEST_F(ThemeResources, style_sheet_pictures_are_theme_pictures)
{
    const QString qss = readStyleSheet();
    // Captures everything up to the closing bracket, quotation marks included, so a quoted path
    // would fail the prefix check. The search covers the raw sheet, so a url() inside a comment is
    // checked as well.
    const QRegularExpression urlRe(QStringLiteral("url\\(([^)]*)\\)"));
    auto it = urlRe.globalMatch(qss);
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next().captured(1).trimmed();
        ++count;
        EXPECT_TRUE(path.startsWith(QLatin1String(kPicturePrefix))) << path.toStdString();
        // Loading the picture proves that it decodes, not merely that the path exists.
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
    EXPECT_GT(count, 0);
}

TEST_F(ThemeResources, style_sheet_applies_cleanly_and_reads_light_on_dark)
{
    g_messages.clear();
    // The handler is in place before the sheet is set and stays until the page has been rendered,
    // so complaints raised while widgets are styled are captured too. Between here and the
    // restoring call, avoid ASSERT_ macros: an early return would leave the handler installed for
    // later tests.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    qApp->setStyleSheet(readStyleSheet());

    // A sample of the standard widgets and the named ones, saved for a
    // person to look at.
    QWidget page;
    // The widgets below are created without a parent. Adding them to this layout makes them
    // children of the page, which deletes them when it goes out of scope.
    auto *grid = new QGridLayout(&page);
    auto *plain = new QLabel(QStringLiteral("Plain label"));
    auto *tip = new QLabel(QStringLiteral("Red tip label"));
    tip->setObjectName(QStringLiteral("LabelRedTip"));
    auto *green = new QLabel(QStringLiteral("Green tip label"));
    green->setObjectName(QStringLiteral("LabelGreenTip"));
    auto *button = new QPushButton(QStringLiteral("tablebtn"));
    button->setObjectName(QStringLiteral("tablebtn"));
    auto *disabledTable = new QPushButton(QStringLiteral("tablebtn disabled"));
    disabledTable->setObjectName(QStringLiteral("tablebtn"));
    disabledTable->setEnabled(false);
    auto *normalButton = new QPushButton(QStringLiteral("Push button"));
    auto *checkedButton = new QPushButton(QStringLiteral("Checked"));
    checkedButton->setCheckable(true);
    checkedButton->setChecked(true);
    auto *tabButton = new QPushButton(QStringLiteral("tabbutton selected"));
    tabButton->setObjectName(QStringLiteral("tabbutton"));
    // Style sheet selectors can test a dynamic property, but Qt does not re-evaluate them when it
    // changes later. It is therefore set before the page is shown and styled.
    tabButton->setProperty("selected", true);
    auto *edit = new QLineEdit(QStringLiteral("Line edit"));
    auto *readOnly = new QLineEdit(QStringLiteral("Read-only"));
    readOnly->setReadOnly(true);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Combo box"), QStringLiteral("Second")});
    auto *spin = new QSpinBox;
    spin->setValue(42);
    auto *check = new QCheckBox(QStringLiteral("Checked"));
    check->setChecked(true);
    auto *partial = new QCheckBox(QStringLiteral("Partial"));
    partial->setTristate(true);
    partial->setCheckState(Qt::PartiallyChecked);
    auto *unchecked = new QCheckBox(QStringLiteral("Unchecked"));
    auto *radio = new QRadioButton(QStringLiteral("Radio"));
    radio->setChecked(true);
    auto *table = new QTableWidget(4, 3);
    table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("State")});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("cell %1,%2").arg(r).arg(c)));
    table->setAlternatingRowColors(true);
    table->selectRow(1);
    auto *tabs = new QTabWidget;
    tabs->addTab(new QLabel(QStringLiteral("Tab page")), QStringLiteral("First"));
    tabs->addTab(new QWidget, QStringLiteral("Second"));
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setValue(40);
    auto *progress = new QProgressBar;
    progress->setValue(65);
    auto *group = new QGroupBox(QStringLiteral("Group box"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QLabel(QStringLiteral("inside")));
    int row = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{plain, tip, green, normalButton, checkedButton, button,
                                                     disabledTable, tabButton})
        grid->addWidget(w, row++, 0);
    // Both lists hold eight widgets, filling rows 0 to 7 of the two columns, and row ends at 8 for
    // the table that spans both. Since row comes from the second list alone, a longer first list
    // would run into the table.
    row = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{edit, readOnly, combo, spin, check, partial, unchecked,
                                                     radio})
        grid->addWidget(w, row++, 1);
    grid->addWidget(table, row, 0, 1, 2);
    grid->addWidget(tabs, row + 1, 0);
    grid->addWidget(group, row + 1, 1);
    grid->addWidget(slider, row + 2, 0);
    grid->addWidget(progress, row + 2, 1);
    page.resize(520, 640);
    // Showing the page and processing events lays it out and applies the sheet to the widgets. The
    // palettes read further down carry the sheet's colours only after that.
    page.show();
    QApplication::processEvents();
    QImage shot(page.size(), QImage::Format_ARGB32);
    page.render(&shot);
    shot.save(kvtest::pictureDir() + QStringLiteral("/theme_widgets_sample.png"));

    qInstallMessageHandler(previous);

    // Only parse errors fail the test; other captured messages are ignored.
    for (const QString &m : g_messages)
        EXPECT_FALSE(m.contains(QLatin1String("Could not parse"))) << m.toStdString();
    const QColor window = page.palette().color(QPalette::Window);
    EXPECT_EQ(window, QColor(0x2b, 0x2e, 0x33));
    // The limits follow the WCAG levels: 7.0 for the strictest text level, 4.5 for normal text and
    // 3.0 for large text.
    EXPECT_GE(contrast(plain->palette().color(QPalette::WindowText), window), 7.0);
    EXPECT_EQ(tip->palette().color(QPalette::WindowText), QColor(0xe4, 0x33, 0x33));
    // The red has a luminance of about 0.191 and the window about 0.027, so the ratio is 0.241 /
    // 0.077, roughly 3.1. That leaves little room: a slightly darker red or lighter window drops
    // below the limit.
    EXPECT_GE(contrast(tip->palette().color(QPalette::WindowText), window), 3.0);
    EXPECT_GE(contrast(table->palette().color(QPalette::Text), table->palette().color(QPalette::Base)), 7.0);
    EXPECT_GE(contrast(edit->palette().color(QPalette::Text), edit->palette().color(QPalette::Base)), 7.0);
    // The background is a literal, not read from the button, so this check follows only the text
    // colour. Even pure white reaches just about 4.9 on this blue.
    EXPECT_GE(contrast(button->palette().color(QPalette::ButtonText), QColor(0x33, 0x6e, 0xd3)), 4.5);
    // The page really is drawn dark.
    EXPECT_LT(qGray(shot.pixel(2, 2)), 80);
    // The sheet belongs to the whole application, so it is taken off again for the tests that run
    // later in the same process.
    qApp->setStyleSheet(QString());
}

TEST_F(ThemeResources, contact_sheet_of_all_pictures_on_the_dark_background)
{
    // For a person to look at: every picture on the window colour, small
    // ones doubled, with its name.
    const QList<kvpic::PictureEntry> entries = themeEntries();
    constexpr int kSheetWidth = 1600;
    constexpr int kGap = 10;
    constexpr int kLabelHeight = 14;
    constexpr int kMinCellWidth = 90;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    const QFontMetrics fm(font);

    // Cells are placed first and painted later, because the height of the sheet is known only once
    // the last one has its position.
    struct Cell {
        QImage image;
        QString label;
        QRect rect;
    };
    QList<Cell> cells;
    int x = kGap;
    int y = kGap;
    int rowHeight = 0;
    for (const kvpic::PictureEntry &e : entries) {
        QImage img = loadPicture(e);
        // A picture that does not load is left out so that the sheet is still produced; the count
        // at the end then reports the gap.
        if (img.isNull())
            continue;
        // The size of one frame decides, not that of the strip: 96x24 with four frames is 24 wide
        // per frame, so it is doubled to 192x48. The division needs a frame count of at least 1.
        // The fast transformation repeats pixels instead of blurring them.
        if (std::max(img.width() / e.frames, img.height()) <= 32)
            img = img.scaled(img.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const int w = std::max(kMinCellWidth, img.width());
        const int h = img.height() + kLabelHeight;
        // Starts a new row when the cell would cross the right margin at 1590. The step down is
        // the height of the tallest cell in the finished row, so rows do not overlap.
        if (x + w > kSheetWidth - kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        cells.append({img, e.fileName(), QRect(x, y, w, h)});
        x += w + kGap;
        rowHeight = std::max(rowHeight, h);
    }
    // The last row has not been added to y yet, so its height is included here.
    QImage sheet(kSheetWidth, y + rowHeight + kGap, QImage::Format_RGB32);
    sheet.fill(QColor(0x2b, 0x2e, 0x33));
    QPainter p(&sheet);
    p.setFont(font);
    for (const Cell &c : cells) {
        p.drawImage(c.rect.x() + (c.rect.width() - c.image.width()) / 2, c.rect.y(), c.image);
        p.setPen(QColor(0xa9, 0xaf, 0xb7));
        // Cutting on the left keeps the end of the path, where the file name is. The metrics come
        // from the font the painter uses, so the measured width matches the drawn text.
        const QString label = fm.elidedText(c.label, Qt::ElideLeft, c.rect.width());
        // QRect::bottom() is y + height - 1, hence the + 1. A cell at y 10 with a height of 62 has
        // its bottom at 71, so the label starts at 58, right below a picture 48 high.
        p.drawText(QRect(c.rect.x(), c.rect.bottom() - kLabelHeight + 1, c.rect.width(), kLabelHeight),
                   Qt::AlignHCenter | Qt::AlignVCenter, label);
    }
    p.end();
    const QString path = kvtest::pictureDir() + QStringLiteral("/theme_contact_sheet.png");
    ASSERT_TRUE(sheet.save(path));
    // Checked after saving, so the sheet is there to look at even when some pictures failed to
    // load.
    EXPECT_EQ(cells.size(), entries.size());
}

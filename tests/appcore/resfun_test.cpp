#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "ResFun.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

} // namespace

TEST(ResFun, builds_theme_paths_by_kind)
{
    struct Row { const char *name; int kind; bool suffix; const char *path; };
    const Row rows[] = {
        {"home/Header/TabClose", ResFun::Png, true, ":/png/res/darkgreen/png/home/Header/TabClose.png"},
        {"home/Header/TabClose", ResFun::Png, false, ":/png/res/darkgreen/png/home/Header/TabClose"},
        {"x", ResFun::Qss, true, ":/qss/res/darkgreen/x.qss"},
        {"a", ResFun::Icon, true, ":/icon/res/darkgreen/icon/a.icon"},
        {"b", ResFun::Gif, true, ":/png/res/darkgreen/png/b.gif"},
        {"c", ResFun::Bmp, true, ":/png/res/darkgreen/png/c.bmp"},
        {"common/Add", ResFun::Svg, true, ":/png/res/darkgreen/png/common/Add.svg"},
        {"x", 9, true, ""},
        {"x", -1, true, ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ResFun::GetResUrlByName(r.name, r.kind, r.suffix), QString(r.path)) << r.name << r.kind;
    EXPECT_EQ(ResFun::GetPngResUrlByName("p", true, "svg"), ":/png/res/darkgreen/png/p.png");
    EXPECT_EQ(ResFun::GetQrcHtml("map", true), "qrc:/html/html/map.html");
    EXPECT_EQ(ResFun::GetHtmlImage("pin", true), ":/html/html/image/pin.png");
}

TEST(ResFun, any_theme_number_selects_the_one_theme)
{
    ResFun::SetCurTheme(7);
    EXPECT_EQ(ResFun::strTheme, "darkgreen");
}

TEST(ResFun, skin_file_beside_the_executable_wins_over_the_embedded_picture)
{
    kvtest::TempInstall install;
    EXPECT_EQ(ResFun::GetImageFromFile("app.png"), ":/png/res/darkgreen/png/app.png");
    ASSERT_TRUE(install.writeAppFile("skin/app.png", "png"));
    EXPECT_EQ(ResFun::GetImageFromFile("app.png"), install.appDir() + "/skin/app.png");
}

TEST(ResFun, a_picture_the_theme_lacks_is_logged_once_per_name)
{
    kvInitThemeResources();
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    for (int i = 0; i < 3; ++i) {
        ResFun::GetPngResUrlByName(QStringLiteral("test/NoSuchPicture"));
        ResFun::GetSvgResUrlByName(QStringLiteral("test/NoSuchPicture"));
        ResFun::GetGifResUrlByName(QStringLiteral("test/OtherMissing"));
        ResFun::GetPngResUrlByName(QStringLiteral("common/Add"));
        // Not whole picture paths: the caller adds the extension, or it is no picture.
        ResFun::GetPngResUrlByName(QStringLiteral("test/NoSuffix"), false);
        ResFun::GetResUrlByName(QStringLiteral("test/style"), ResFun::Qss, true);
    }
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_warnings.size(), 3) << g_warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(g_warnings[0].endsWith(QLatin1String(":/png/res/darkgreen/png/test/NoSuchPicture.png")));
    EXPECT_TRUE(g_warnings[1].endsWith(QLatin1String(":/png/res/darkgreen/png/test/NoSuchPicture.svg")));
    EXPECT_TRUE(g_warnings[2].endsWith(QLatin1String(":/png/res/darkgreen/png/test/OtherMissing.gif")));
    for (const QString &w : g_warnings)
        EXPECT_TRUE(w.startsWith(QLatin1String("theme picture missing:"))) << w.toStdString();
}

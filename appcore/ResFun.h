#pragma once
#include <QIcon>
#include <QString>

// Resource paths of the current theme, so that no page spells one out.
// A picture's short name ("home/Header/TabClose") becomes the path of that
// picture in the embedded theme.
class ResFun {
public:
    enum Kind { Png = 0, Icon = 1, Qss = 2, Gif = 3, Bmp = 4, Svg = 5 };

    static QString strTheme;

    static QString GetResUrlByName(const QString &name, int kind, bool withSuffix);
    // The third text (callers pass "png" or "svg") has no effect.
    static QString GetPngResUrlByName(const QString &name, bool withSuffix = true, const QString &unused = QString());
    static QString GetSvgResUrlByName(const QString &name, bool withSuffix = true);
    static QString GetGifResUrlByName(const QString &name, bool withSuffix = true);
    static QString GetBmpResUrlByName(const QString &name, bool withSuffix = true);
    static QString GetIconResUrlByName(const QString &name, bool withSuffix = true);
    static QString GetQrcHtml(const QString &name, bool withSuffix = true);
    static QString GetHtmlImage(const QString &name, bool withSuffix = true);
    // Branding pictures: a file of that name in the "skin" folder beside the
    // executable wins over the embedded picture.
    static QString GetImageFromFile(const QString &fileName);
    static QIcon GetWindowIcon(const QString &fileName);
    // There is one theme; any number selects it.
    static void SetCurTheme(int theme);
};

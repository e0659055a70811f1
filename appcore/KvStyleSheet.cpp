#include "KvStyleSheet.h"

#include "KvAppSettings.h"

#include <QWidget>

namespace {

const char *const kRed = "rgb(228, 51, 51)";

struct TitleBarColours {
    bool (*edition)(const KvAppSettings &);
    const char *index0;
    const char *index2;
    bool largeTitleInColour; // indices 1 and 3 in the edition's colour
};

// Editions are tested in this order; the first set flag decides.
const TitleBarColours kTitleBars[] = {
    {[](const KvAppSettings &s) { return s.isPellorin; }, "rgb(69,69,69)", "rgb(69,69,69)", true},
    {[](const KvAppSettings &s) { return s.isKemro; }, "rgb(242,110,44)", "rgb(242,110,44)", true},
    {[](const KvAppSettings &s) { return s.isCorvane || s.isTalmor; }, "rgb(23,23,23)", "rgb(23,23,23)", false},
    {[](const KvAppSettings &s) { return s.isBrelva || s.isRavolt; }, "rgb(0, 180, 80)", "rgb(0, 180, 80)", false},
    {[](const KvAppSettings &s) { return s.isHarlen; }, "rgb(27, 32, 38)", "rgb(27, 32, 38)", false},
    {[](const KvAppSettings &s) { return s.isFerrow; }, "rgb(0,0,0)", "rgb(0,0,0)", false},
    {[](const KvAppSettings &s) { return s.isDrimel; }, "rgb(74,74,74)", "rgb(74,74,74)", false},
    {[](const KvAppSettings &s) { return s.isSorvik; }, "rgb(51,51,51)", "rgb(51,51,51)", false},
    {[](const KvAppSettings &s) { return s.isKelvane; }, "rgb(255, 109, 0)", "rgb(255, 109, 0)", false},
    {[](const KvAppSettings &s) { return s.isQuarn; }, "rgb(15,76,178)", "rgb(15,76,178)", false},
    {[](const KvAppSettings &s) { return s.isEbrin; }, "rgb(174,36,36)", "rgb(174,36,36)", false},
    {[](const KvAppSettings &s) { return s.isQuoril; }, "rgb(211,161,102)", "rgb(211,161,102)", false},
    {[](const KvAppSettings &s) { return s.isHestal; }, "rgb(240,90,36)", "rgb(240,90,36)", false},
    {[](const KvAppSettings &s) { return s.isOlvest; }, "rgb(147,41,0)", "rgb(174,36,36)", false},
    {[](const KvAppSettings &s) { return s.isUlmark; }, "rgb(31, 67, 154)", "rgb(31, 67, 154)", false},
    {[](const KvAppSettings &s) { return s.isVardin; }, "rgb(73,73,73)", "rgb(73,73,73)", false},
    {[](const KvAppSettings &s) { return s.isZandor; }, "rgb(32, 46, 60)", "rgb(6,8,10)", false},
    {[](const KvAppSettings &s) { return s.isYelmar; }, "rgb(238,49,62)", "rgb(238,49,62)", false},
    {[](const KvAppSettings &s) { return s.isSondrel; }, "rgb(107,3,179)", "rgb(107,3,179)", false},
    {[](const KvAppSettings &s) { return s.isWembrant; }, "rgb(243, 108, 33)", "rgb(243, 108, 33)", false},
    {[](const KvAppSettings &s) { return s.isQuisk; }, "rgb(156,172,187)", "rgb(156,172,187)", false},
};
const TitleBarColours kTitleBarDefault = {nullptr, "rgb(15,76,178)", "rgb(15,76,178)", false};

struct HolidayColours {
    bool (*edition)(const KvAppSettings &);
    const char *background;
    const char *text;
    const char *currentDate;
    const char *border;
};

const HolidayColours kHolidays[] = {
    {[](const KvAppSettings &s) { return s.isZandor; }, "rgb(255,255,255)", "rgb(0,0,0)", "rgb(35,163,164)", "rgb(231,239,244)"},
    {[](const KvAppSettings &s) { return s.isFerrow; }, "rgb(255,255,255)", "rgb(0,0,0)", "rgb(222,31,38)", "rgb(231,239,244)"},
    {[](const KvAppSettings &s) { return s.isPellorin; }, "rgb(83,83,83)", "rgb(221,221,221)", "rgb(221,221,221)", "rgb(77,77,77)"},
    {[](const KvAppSettings &s) { return s.isSondrel; }, "rgb(255,255,255)", "rgb(0,0,0)", "rgb(146, 52, 213)", "rgb(241, 232, 248)"},
    {[](const KvAppSettings &s) { return s.isWembrant; }, "rgb(255,255,255)", "rgb(0,0,0)", "rgb(243, 108, 33)", "rgb(244, 236, 231)"},
};
const HolidayColours kHolidayDefault = {nullptr, "rgb(255,255,255)", "rgb(0,0,0)", "rgb(51,110,211)", "rgb(231,239,244)"};

template <typename Row, size_t N>
const Row &firstMatch(const Row (&rows)[N], const Row &fallback, const KvAppSettings &s)
{
    for (const Row &row : rows)
        if (row.edition(s))
            return row;
    return fallback;
}

} // namespace

KvStyleSheet::KvStyleSheet(QObject *parent) : QObject(parent) {}

QString KvStyleSheet::titleBarSheet(const KvAppSettings &editions, int styleIndex)
{
    const TitleBarColours &c = firstMatch(kTitleBars, kTitleBarDefault, editions);
    const QString large = QLatin1String(c.largeTitleInColour ? c.index0 : kRed);
    switch (styleIndex) {
    case 0:
        return QStringLiteral("background: %1;color: white;").arg(QLatin1String(c.index0));
    case 1:
        return QStringLiteral("background: %1;font-size:20px;color: white;").arg(large);
    case 2:
        return QStringLiteral("background: %1;color: white;").arg(QLatin1String(c.index2));
    case 3:
        return QStringLiteral("background: %1;color: white;").arg(large);
    default:
        return QString();
    }
}

QString KvStyleSheet::holidayButtonSheet(const KvAppSettings &editions, int dayStatus)
{
    const HolidayColours &c = firstMatch(kHolidays, kHolidayDefault, editions);
    switch (dayStatus) {
    case 0:
    case 1:
        return QStringLiteral("QPushButton{background-color: %1;border: 1px solid %2;border-radius:0px; color:%3;}"
                              "QPushButton:hover{border-color: rgb(255,85,0);}"
                              "QPushButton:pressed{margin: 0px;border-color: rgb(255,85,0);}")
            .arg(QLatin1String(c.background), QLatin1String(c.border), QLatin1String(c.text));
    case 2:
        return QStringLiteral("QPushButton{border: 0px;color:black;border-radius:0px;background-color: %1;}"
                              "QPushButton:pressed{margin: 0px;}")
            .arg(QLatin1String(c.currentDate));
    case 3:
        return QStringLiteral("QPushButton{background-color: %1;border: 1px solid %2;border-radius:0px; color:rgb(129,120,137);}"
                              "QPushButton:hover{border-color: rgb(255,85,0);}"
                              "QPushButton:pressed{margin: 0px;border-color: rgb(255,85,0);}")
            .arg(QLatin1String(c.background), QLatin1String(c.border));
    default:
        return QString();
    }
}

void KvStyleSheet::DialogTitleBar(const QString &command, QWidget *titleBar, int styleIndex)
{
    if (!titleBar || command != QLatin1String("SetStyle") || styleIndex < 0 || styleIndex > 3)
        return;
    titleBar->setStyleSheet(titleBarSheet(*KvAppSettings::instance(), styleIndex));
}

void KvStyleSheet::KvHolidayCalendarButton_(const QString &command, QWidget *button, int dayStatus)
{
    if (!button || command != QLatin1String("select_true"))
        return;
    // An unknown status gives an empty sheet, which clears the button's own.
    button->setStyleSheet(holidayButtonSheet(*KvAppSettings::instance(), dayStatus));
}

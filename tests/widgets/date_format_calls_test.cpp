// No product code formats a date or a time with the machine's locale: Qt 5's
// QDateTime/QDate/QTime::toString(format) writes the system locale's digits
// (Persian, Arabic), which devices read as zero, the stored login time can no
// longer be parsed and the rulers mix two scripts. Every such text goes through
// the fixed-locale helpers (KvDate::toString, KvDateTime::toString,
// KvTime::toString, KvDate::locale()). The check reads every product source
// (all folders but tests/, bench/ and build folders).
#include "KvProductSources.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

// Named, not anonymous: the test program builds its sources in unity batches.
namespace date_format_calls_check {

using namespace kvtest;

// Calls that must keep the machine's locale, by "file: code", each with its
// reason. No feature asks for it today.
const QHash<QString, QString> &systemLocaleAllowed()
{
    static const QHash<QString, QString> allowed;
    return allowed;
}

const QString kDateTokens = QStringLiteral("(yyyy|yy|MM|dd|hh|HH|mm|ss|zzz)");

// The argument list of the call whose '(' is at `open`, read from the code
// (literals kept), up to its matching ')'.
QString argumentsAt(const ProductSource &s, int open)
{
    int depth = 0;
    for (int i = open; i < s.bare.size(); ++i) {
        if (s.bare[i] == QLatin1Char('('))
            ++depth;
        else if (s.bare[i] == QLatin1Char(')') && --depth == 0)
            return s.code.mid(open + 1, i - open - 1);
    }
    return QString();
}

// Names the file gives to date or time patterns: "kTimeFormat" in
// `const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";`.
QSet<QString> patternNames(const ProductSource &s)
{
    QSet<QString> names;
    const QRegularExpression named(QStringLiteral("\\b(\\w+)\\s*(?:\\[\\])?\\s*(?:=|\\{|\\()\\s*"
                                                  "(?:QStringLiteral\\(|QLatin1String\\(|QString\\()?\"[^\"\\n]*")
                                   + kDateTokens + QStringLiteral("[^\"\\n]*\""));
    auto it = named.globalMatch(s.code);
    while (it.hasNext())
        names.insert(it.next().captured(1));
    return names;
}

// Whether the first argument of a toString call is a date or time pattern.
bool isDatePattern(const QString &argument, const QSet<QString> &names)
{
    const QString a = argument.trimmed();
    static const QRegularExpression literal(
        QStringLiteral("^(?:QStringLiteral\\(|QLatin1String\\(|QString\\()?\"([^\"]*)\"\\)?$"));
    const QRegularExpressionMatch m = literal.match(a);
    if (m.hasMatch())
        return m.captured(1).contains(QRegularExpression(kDateTokens));
    // The Qt formats that follow a locale.
    if (a.contains(QRegularExpression(QStringLiteral("Qt::(SystemLocale|LocaleDate|DefaultLocale|LocalDate)"))))
        return true;
    static const QRegularExpression identifier(QStringLiteral("^(?:QLatin1String\\(|QString::fromLatin1\\()?"
                                                              "([A-Za-z_][\\w:]*)\\)?$"));
    const QRegularExpressionMatch id = identifier.match(a);
    if (id.hasMatch()) {
        const QString name = id.captured(1).section(QStringLiteral("::"), -1);
        return names.contains(name) || name.contains(QRegularExpression(QStringLiteral("(?i)format|fmt|pattern")));
    }
    // The user's patterns.
    return a.contains(QRegularExpression(QStringLiteral("Display\\w*Format|s_\\w*Format")));
}

struct Finding {
    QString where;
    QString code;
};

QList<Finding> localeDependentCalls()
{
    QList<Finding> found;
    const QRegularExpression call(QStringLiteral("(\\.|->)\\s*toString\\s*\\("));
    const QRegularExpression systemLocale(QStringLiteral("\\bQLocale::system\\s*\\("));
    for (const ProductSource &s : productSources()) {
        const QSet<QString> names = patternNames(s);
        auto report = [&](int at) {
            const int lineStart = s.code.lastIndexOf(QLatin1Char('\n'), at) + 1;
            const int lineEnd = s.code.indexOf(QLatin1Char('\n'), at);
            const QString code = s.code.mid(lineStart, lineEnd - lineStart).trimmed();
            if (!systemLocaleAllowed().contains(s.file + QStringLiteral(": ") + code))
                found << Finding{QStringLiteral("%1:%2").arg(s.file).arg(lineAt(s, at)), code};
        };
        auto calls = call.globalMatch(s.bare);
        while (calls.hasNext()) {
            const QRegularExpressionMatch m = calls.next();
            const QString arguments = argumentsAt(s, m.capturedEnd() - 1);
            const QString first = arguments.section(QLatin1Char(','), 0, 0);
            // A QLocale's toString takes the date first: its locale decides, below.
            if (isDatePattern(first, names))
                report(m.capturedStart());
        }
        auto uses = systemLocale.globalMatch(s.bare);
        while (uses.hasNext())
            report(uses.next().capturedStart());
    }
    return found;
}

} // namespace date_format_calls_check

using namespace date_format_calls_check;

TEST(DateFormatCalls, no_product_code_formats_a_date_or_time_with_the_system_locale)
{
    // Run by hand outside ctest, KV_TEST_SOURCE_DIR must name the tree's tests/ folder.
    ASSERT_TRUE(productTreeFound());
    const QList<Finding> found = localeDependentCalls();
    QStringList lines;
    for (const Finding &f : found)
        lines << f.where + QStringLiteral("  ") + f.code;
    EXPECT_TRUE(found.isEmpty()) << found.size()
                                 << " calls format with the machine's locale; use KvDateTime::toString, "
                                    "KvDate::toString or KvTime::toString:\n"
                                 << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(DateFormatCalls, the_check_sees_the_shapes_it_looks_for)
{
    // The scanner itself, on a made-up source: the shapes the client uses and
    // the fixed-locale forms it must leave alone.
    const ProductSource s = strippedSource(QStringLiteral("x/sample.cpp"), QStringLiteral(
        "const char kTimeFormat[] = \"yyyy-MM-dd hh:mm:ss\";\n"
        "QString a() { return t.toString(QStringLiteral(\"hh:mm\")); }\n"
        "QString b() { return dt.toString(kTimeFormat); }\n"
        "QString c() { return d->toString(format); }\n"
        "QString d() { return KvDateTime::toString(t, kTimeFormat); }\n"
        "QString e() { return KvDate::locale().toString(t, QStringLiteral(\"hh:mm\")); }\n"
        "QString f() { return v.toString(); }\n"
        "QString g() { return t.toString(Qt::ISODate); }\n"
        "// t.toString(\"hh:mm\") in a comment\n"
        "QString h() { return t.toString(Qt::SystemLocaleShortDate); }\n"));
    const QSet<QString> names = patternNames(s);
    EXPECT_TRUE(names.contains(QStringLiteral("kTimeFormat")));
    QStringList flagged;
    const QRegularExpression call(QStringLiteral("(\\.|->)\\s*toString\\s*\\("));
    auto calls = call.globalMatch(s.bare);
    while (calls.hasNext()) {
        const QRegularExpressionMatch m = calls.next();
        if (isDatePattern(argumentsAt(s, m.capturedEnd() - 1).section(QLatin1Char(','), 0, 0), names))
            flagged << QString::number(lineAt(s, m.capturedStart()));
    }
    EXPECT_EQ(flagged, (QStringList{"2", "3", "4", "10"}));
}

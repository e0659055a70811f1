// No product code formats a date or a time with the machine's locale: Qt 5's
// QDateTime/QDate/QTime::toString(format) writes the system locale's digits
// (Persian, Arabic), which devices read as zero, the stored login time can no
// longer be parsed and the rulers mix two scripts. Every such text goes through
// the fixed-locale helpers (KvDate::toString, KvDateTime::toString,
// KvTime::toString, KvDate::locale()). The check reads every product source
// (all folders but tests/, bench/ and build folders) and takes every
// toString call given a pattern as formatting with the machine's locale
// unless it is made on a fixed locale: a pattern passed in as a parameter,
// kept in a member or built of parts is as much a pattern as a literal one,
// so the fixed-locale helpers are the only callers that format with one.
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

// The top-level arguments of an argument list.
QStringList splitArguments(const QString &arguments)
{
    QStringList out;
    int depth = 0;
    int start = 0;
    bool quoted = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QChar c = arguments[i];
        if (c == QLatin1Char('"') && (i == 0 || arguments[i - 1] != QLatin1Char('\\')))
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char('>'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            out << arguments.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    const QString last = arguments.mid(start).trimmed();
    if (!last.isEmpty() || !out.isEmpty())
        out << last;
    return out;
}

// The expression a call is made on: "QLocale::c()" in `QLocale::c().toString(`,
// read back from the '.' or "->" at `at` over names, "::" and bracketed lists.
QString receiverAt(const ProductSource &s, int at)
{
    int i = at;
    while (i > 0 && s.bare[i - 1].isSpace())
        --i;
    const int end = i;
    while (i > 0) {
        const QChar c = s.bare[i - 1];
        if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            const QChar open = c == QLatin1Char(')') ? QLatin1Char('(') : QLatin1Char('[');
            int depth = 0;
            int j = i - 1;
            for (; j >= 0; --j) {
                if (s.bare[j] == c)
                    ++depth;
                else if (s.bare[j] == open && --depth == 0)
                    break;
            }
            i = qMax(j, 0);
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':')) {
            --i;
        } else if (c == QLatin1Char('.') || (c == QLatin1Char('>') && i > 1 && s.bare[i - 2] == QLatin1Char('-'))) {
            i -= c == QLatin1Char('.') ? 1 : 2;
        } else {
            break;
        }
    }
    return s.code.mid(i, end - i).simplified();
}

// A locale that does not follow the machine's: QLocale::c(), an English or C
// QLocale, KvDate::locale(), or a variable or function of the file that is
// one of those ("const QLocale c = QLocale::c();", "QLocale english() { return
// QLocale(QLocale::English, ...); }").
bool isFixedLocale(const QString &receiver, const ProductSource &s, int depth = 0)
{
    static const QRegularExpression fixed(QStringLiteral("^(?:QLocale::c\\(\\)|KvDate::locale\\(\\)|"
                                                         "QLocale\\s*[({]\\s*QLocale::(?:English|C)\\b.*[)}])$"));
    if (fixed.match(receiver).hasMatch())
        return true;
    static const QRegularExpression name(QStringLiteral("^(\\w+)(\\(\\))?$"));
    const QRegularExpressionMatch n = name.match(receiver);
    if (!n.hasMatch() || depth > 1)
        return false;
    const QString id = QRegularExpression::escape(n.captured(1));
    // A variable: "QLocale c = <fixed>;", "const QLocale c(QLocale::C);"; a
    // function: "QLocale english() { return <fixed>; }".
    const QRegularExpression defined(
        n.captured(2).isEmpty()
            ? QStringLiteral("\\bQLocale\\s+%1\\s*=\\s*([^;]+);").arg(id)
            : QStringLiteral("\\bQLocale\\s+%1\\s*\\(\\s*\\)\\s*\\{\\s*return\\s+([^;]+);").arg(id));
    const QRegularExpressionMatch d = defined.match(s.code);
    if (d.hasMatch())
        return isFixedLocale(d.captured(1).simplified(), s, depth + 1);
    const QRegularExpression constructor(
        QStringLiteral("\\bQLocale\\s+%1\\s*([({]\\s*QLocale::(?:English|C)\\b[^;]*[)}])\\s*;").arg(id));
    const QRegularExpressionMatch constructed = constructor.match(s.code);
    return n.captured(2).isEmpty() && constructed.hasMatch();
}

// What the argument list of a toString call says about the locale: the
// machine's (a pattern: a date or time literal, or anything that may carry a
// pattern, a parameter, a member, a name or a text built of parts, or a Qt
// format that follows the locale), or none (no argument, a locale-free Qt
// format such as Qt::ISODate, another enum's flag, a literal without date or
// time letters). The fixed-locale helpers are the only place where a pattern
// that is passed in may reach toString.
bool formatsWithPattern(const QString &arguments)
{
    const QStringList args = splitArguments(arguments);
    if (args.isEmpty())
        return false;
    if (args.size() > 1)
        return true; // QLocale::toString(date, pattern) on a locale that is not fixed
    const QString a = args.first();
    if (a.contains(QRegularExpression(QStringLiteral("Qt::(SystemLocale|LocaleDate|DefaultLocale|LocalDate)"))))
        return true;
    // Flags of an enum: Qt::ISODate, QUuid::WithoutBraces, QUrl::RemoveUserInfo | QUrl::RemoveQuery.
    static const QRegularExpression flags(
        QStringLiteral("^[A-Z]\\w*::[A-Za-z]\\w*(?:\\s*\\|\\s*[A-Z]\\w*::[A-Za-z]\\w*)*$"));
    if (flags.match(a).hasMatch() || a == QLatin1String("QString()"))
        return false;
    static const QRegularExpression literal(
        QStringLiteral("^(?:QStringLiteral\\(|QLatin1String\\(|QString\\()?\"([^\"]*)\"\\)?$"));
    const QRegularExpressionMatch m = literal.match(a);
    if (m.hasMatch())
        return m.captured(1).contains(QRegularExpression(kDateTokens));
    return true;
}

struct Finding {
    QString where;
    QString code;
};

QList<Finding> localeDependentCalls(const QList<ProductSource> &sources)
{
    QList<Finding> found;
    const QRegularExpression call(QStringLiteral("(\\.|->)\\s*toString\\s*\\("));
    const QRegularExpression systemLocale(QStringLiteral("\\bQLocale::system\\s*\\("));
    for (const ProductSource &s : sources) {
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
            // Inside a class, "locale()" may be the class's own (KvDate::locale()).
            const QString receiver = receiverAt(s, m.capturedStart());
            const QString function = functionAt(s, m.capturedStart());
            const QString ownClass = function.contains(QStringLiteral("::"))
                                         ? function.left(function.lastIndexOf(QStringLiteral("::")) + 2)
                                         : QString();
            if (isFixedLocale(receiver, s) || (!ownClass.isEmpty() && isFixedLocale(ownClass + receiver, s)))
                continue;
            if (formatsWithPattern(argumentsAt(s, m.capturedEnd() - 1)))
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
    const QList<Finding> found = localeDependentCalls(productSources());
    QStringList lines;
    for (const Finding &f : found)
        lines << f.where + QStringLiteral("  ") + f.code;
    EXPECT_TRUE(found.isEmpty()) << found.size()
                                 << " calls format with the machine's locale; use KvDateTime::toString, "
                                    "KvDate::toString or KvTime::toString (a QLocale that is not fixed, or a "
                                    "toString given anything but a locale-free Qt format, formats with it):\n"
                                 << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(DateFormatCalls, the_check_sees_the_shapes_it_looks_for)
{
    // The scanner itself, on a made-up source: patterns written in the call,
    // named, passed in, kept in a member or built of parts, and the
    // fixed-locale forms and other toString calls it must leave alone.
    const ProductSource s = strippedSource(QStringLiteral("x/sample.cpp"), QStringLiteral(
        "const char kTimeFormat[] = \"yyyy-MM-dd hh:mm:ss\";\n"
        "QString a() { return t.toString(QStringLiteral(\"hh:mm\")); }\n"
        "QString b() { return dt.toString(kTimeFormat); }\n"
        "QString c(const QDateTime &d, const QString &mask) { return d.toString(mask); }\n"
        "QString d() { return KvDateTime::toString(t, kTimeFormat); }\n"
        "QString e() { return KvDate::locale().toString(t, QStringLiteral(\"hh:mm\")); }\n"
        "QString f() { return v.toString(); }\n"
        "QString g() { return t.toString(Qt::ISODate); }\n"
        "// t.toString(\"hh:mm\") in a comment\n"
        "QString h() { return t.toString(Qt::SystemLocaleShortDate); }\n"
        "QString i() { return m_when.toString(m_shown); }\n"
        "QString j() { return t.toString(QStringLiteral(\"yyyy-MM-dd\") + sep); }\n"
        "QString k() { return QLocale().toString(t, QStringLiteral(\"hh:mm\")); }\n"
        "QString l() { return QLocale::c().toString(t, QStringLiteral(\"hh:mm\")); }\n"
        "QLocale english() { return QLocale(QLocale::English, QLocale::UnitedStates); }\n"
        "QString m() { return english().toString(t, pattern); }\n"
        "QString n() { const QLocale c = QLocale::c(); return c.toString(t, pattern); }\n"
        "QString o() { return id.toString(QUuid::WithoutBraces); }\n"
        "QString p() { return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery); }\n"
        "QString q() { return json.value(k).toString(QString()); }\n"
        "QString r() { return locale().toString(t, kTimeFormat); }\n"
        "QString s() { return QLocale::system().name(); }\n"
        "QString KvDate::toString(const QDate &d, const QString &f) { return locale().toString(d, f); }\n"));
    QStringList flagged;
    for (const Finding &f : localeDependentCalls({s}))
        flagged << f.where.section(QLatin1Char(':'), 1);
    EXPECT_EQ(flagged, (QStringList{"2", "3", "4", "10", "11", "12", "13", "21", "22"}));
}

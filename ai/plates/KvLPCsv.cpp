/*
 * Turns plate objects from a device into CSV text and CSV text back into plate records. On the way
 * out, plateFields picks the texts of a plate, quoteField guards and quotes each, and fileText
 * joins them into lines for writeFile. On the way in, parse undoes the quoting, readPlateLines
 * drops the header and takes off the guard, and fillRecord stores the fields by position. The
 * field order of plateFields and fillRecord must therefore stay the same.
 */
#include "KvLPCsv.h"

#include "KvLicensePlateInfo.h"

#include <QFile>
#include <QJsonObject>

namespace kvlpcsv {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
constexpr int kOtherColor = 5;

QString textOf(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toString(); }

} // namespace

namespace {

// A text a spreadsheet takes for a formula: it starts with "=", "+", "-" or
// "@", or is such a text after apostrophes (so that the guard below comes
// off a field that had one of its own, and only there).
bool readAsFormula(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('\''))
        ++i;
    // A text that is empty or holds nothing but apostrophes runs off the end here and is no
    // formula.
    return i < text.size() && QStringLiteral("=+-@").contains(text.at(i));
}

} // namespace

QString guardedField(const QString &text)
{
    return readAsFormula(text) ? QLatin1Char('\'') + text : text;
}

QString unguardedField(const QString &field)
{
    // The rest after the first apostrophe decides: "'+86" gives "+86" and "''=x" gives "'=x",
    // while "'abc" keeps its apostrophe because guardedField would not have added one.
    return field.startsWith(QLatin1Char('\'')) && readAsFormula(field.mid(1)) ? field.mid(1) : field;
}

QString quoteField(const QString &text)
{
    // The guard goes on before the quoting, so it lands inside the quotes: =a,b is written as
    // "'=a,b".
    const QString out = guardedField(text);
    const bool needs = out.contains(QLatin1Char(',')) || out.contains(QLatin1Char('"'))
                       || out.contains(QLatin1Char('\n')) || out.contains(QLatin1Char('\r'));
    if (!needs)
        return out;
    QString quoted = out;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList plateFields(const QJsonObject &plate)
{
    QString remark = textOf(plate, "Remark");
    // Line feeds stay in the remark and make quoteField quote it; only the carriage returns go.
    remark.remove(QLatin1Char('\r'));
    return {textOf(plate, "Id"),
            kvplate::colorName(plate.value(QLatin1String("PlateColor")).toInt()),
            textOf(plate, "CarBrand"),
            textOf(plate, "CarType"),
            textOf(plate, "Owner"),
            kvplate::sexName(plate.value(QLatin1String("Sex")).toInt()),
            textOf(plate, "IdCode"),
            textOf(plate, "Phone"),
            textOf(plate, "Domicile"),
            textOf(plate, "Job"),
            remark};
}

QByteArray fileText(const QStringList &headerTitles, const QJsonArray &plates)
{
    QString out;
    if (!headerTitles.isEmpty()) {
        QStringList titles;
        for (const QString &title : headerTitles)
            titles << quoteField(title);
        out += titles.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    for (const QJsonValue &v : plates) {
        QStringList fields;
        for (const QString &f : plateFields(v.toObject()))
            fields << quoteField(f);
        out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

kvwritefolder::WholeFile writeFile(const QString &path, const QStringList &headerTitles, const QJsonArray &plates)
{
    return kvwritefolder::writeWhole(path, fileText(headerTitles, plates), kvwritefolder::Existing::Replace);
}

QList<QStringList> parse(const QByteArray &bytes)
{
    // A byte order mark left in place would become part of the first header title and keep a quote
    // after it from opening a quoted field.
    QString text = QString::fromUtf8(bytes.startsWith(kBom) ? bytes.mid(kBom.size()) : bytes);
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;   // inside a quoted field
    bool lineHasData = false;
    // Closes the current field and line. A line counts as data once it held a comma, an opening
    // quote or some other character, so a line of just "" is kept as one empty field.
    auto endLine = [&] {
        fields << field;
        if (lineHasData)
            lines << fields;
        fields.clear();
        field.clear();
        lineHasData = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Two quotes in a row stand for one quote in the text, and the second is skipped;
                // a single one closes the field.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at the field's start; later in an unquoted field, as
        // in 5"x, it is plain text.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            lineHasData = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
            lineHasData = true;
        } else if (c == QLatin1Char('\n')) {
            endLine();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            endLine();
            ++i;
        } else {
            field += c;
            lineHasData = true;
        }
    }
    // The last line may lack its line break.
    if (lineHasData || !field.isEmpty())
        endLine();
    return lines;
}

QList<QStringList> readPlateLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> lines = parse(f.readAll());
    // The first line with data is taken for the header, so a file of one line yields no plates.
    if (lines.size() < 2)
        return {};
    lines.removeFirst();
    for (QStringList &line : lines)
        for (QString &field : line)
            field = unguardedField(field);
    return lines;
}

int colorCode(const QString &name)
{
    // Codes 0 to 4 are matched by name without regard to case; an unknown or empty name becomes 5.
    for (int code = 0; code < kOtherColor; ++code)
        if (name.compare(kvplate::colorName(code), Qt::CaseInsensitive) == 0)
            return code;
    return kOtherColor;
}

int sexCode(const QString &name) { return name.compare(QLatin1String("Female"), Qt::CaseInsensitive) == 0 ? 1 : 0; }

void fillRecord(_LICENSEPLATEINFO &r, const QStringList &f)
{
    // Each field is stored only if the line reaches it: three fields set number, colour and brand.
    // Fields past the eleventh are ignored.
    const int n = f.size();
    if (n > 0)
        r.strPlate = f.at(0);
    if (n > 1)
        r.nColor = colorCode(f.at(1));
    if (n > 2)
        r.strCarBrand = f.at(2);
    if (n > 3)
        r.strCarType = f.at(3);
    if (n > 4)
        r.strOwner = f.at(4);
    if (n > 5)
        r.nSex = sexCode(f.at(5));
    if (n > 6)
        r.strIdCode = f.at(6);
    if (n > 7)
        r.strPhone = f.at(7);
    if (n > 8)
        r.strDomicile = f.at(8);
    if (n > 9)
        r.strJob = f.at(9);
    if (n > 10)
        r.strRemark = f.at(10);
}

} // namespace kvlpcsv

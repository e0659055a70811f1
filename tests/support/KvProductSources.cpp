/*
 * Reads the C++ sources beside the tests and tells, for an offset in one of them, which line,
 * statement, function or assignment it belongs to, by scanning text and matching patterns instead
 * of parsing the language. strippedSource overwrites comments and literals with spaces, so an
 * offset found in code also holds in bare, and the other functions rest on that. literalsOf
 * searches code for strings; functionAt follows the braces of bare and has blockHead classify the
 * blocks; callSiteAt builds on functionAt. Only the regular expressions are kept between calls, so
 * a repeated call reads or scans again.
 */
#include "KvProductSources.h"

#include "KvTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace kvtest {

namespace {

QString readText(const QString &path)
{
    // A file that cannot be opened reads as empty text, so productSource gives empty copies for a
    // wrong path and reports no error.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString productRoot() { return QDir(sourceDir() + QStringLiteral("/..")).canonicalPath(); }

bool productTreeFound()
{
    return QFile::exists(productRoot() + QStringLiteral("/appcore/ResFun.h"))
           && QFile::exists(productRoot() + QStringLiteral("/resources/theme/pictures.manifest"));
}

ProductSource strippedSource(const QString &file, const QString &text)
{
    // Both copies start as the whole text and are overwritten in place, never shortened, which
    // keeps offsets and line numbers equal in all of them.
    ProductSource s{file, text, text};
    const int n = text.size();
    // The bound on n matters: a backslash as the last character of the text can carry the end of a
    // literal past it.
    auto blank = [&](QString &into, int from, int to) {
        for (int i = from; i < to && i < n; ++i)
            if (into[i] != QLatin1Char('\n'))
                into[i] = QLatin1Char(' ');
    };
    int i = 0;
    // A comment or literal is consumed whole before the next test, so the slashes in "a//b" open
    // no comment and a quote in a comment opens no literal.
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            int end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            blank(s.code, i, end);
            blank(s.bare, i, end);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int end = text.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(s.code, i, end);
            blank(s.bare, i, end);
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            // A literal also ends with its line unless a backslash escapes the newline, so a lone
            // apostrophe, as in the text of an #error line, blanks just the rest of that line.
            while (j < n && text[j] != c && text[j] != QLatin1Char('\n')) {
                if (text[j] == QLatin1Char('\\'))
                    ++j;
                ++j;
            }
            // The two quotes stay in bare, and literalsOf tells a real literal by them. For "ab"
            // with its opening quote at 10, j is 13, 11 and 12 are blanked, and the scan goes on
            // at 14.
            blank(s.bare, i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return s;
}

ProductSource productSource(const QString &file)
{
    return strippedSource(file, readText(productRoot() + QLatin1Char('/') + file));
}

bool isBuildFolder(const QString &top)
{
    // A name that begins with build counts whatever the folder holds; the cache file is looked for
    // only under other names.
    return top.startsWith(QLatin1String("build"))
           || QFile::exists(productRoot() + QLatin1Char('/') + top + QStringLiteral("/CMakeCache.txt"));
}

QList<ProductSource> productSources()
{
    const QString root = productRoot();
    const QSet<QString> skipped = {QStringLiteral("tests"), QStringLiteral("bench")};
    QSet<QString> buildFolders;
    for (const QString &top : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (isBuildFolder(top))
            buildFolders << top;
    QList<ProductSource> sources;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = path.mid(root.size() + 1);
        const QString top = file.section(QLatin1Char('/'), 0, 0);
        // A file straight in the root has no slash in its relative path and is left out. Only the
        // first folder is tested: tests/support/a.h is skipped, core/tests/a.h is kept.
        if (!file.contains(QLatin1Char('/')) || skipped.contains(top) || buildFolders.contains(top)
            || top.startsWith(QLatin1Char('.')))
            continue;
        sources << strippedSource(file, readText(path));
    }
    return sources;
}

int lineAt(const ProductSource &s, int offset) { return int(s.code.leftRef(offset).count(QLatin1Char('\n'))) + 1; }

QList<SourceLiteral> literalsOf(const ProductSource &s)
{
    QList<SourceLiteral> out;
    // A backslash is taken together with the character after it, so "a\"b" is one literal.
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    auto it = quoted.globalMatch(s.code);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int at = m.capturedStart();
        // A quote inside a character literal or a blanked comment is no literal.
        if (s.bare[at] != QLatin1Char('"'))
            continue;
        const int lineStart = s.code.lastIndexOf(QLatin1Char('\n'), at) + 1;
        if (s.code.mid(lineStart, at - lineStart).trimmed().startsWith(QLatin1Char('#')))
            continue; // #include and other preprocessor lines
        out << SourceLiteral{m.captured(1), at, lineAt(s, at)};
    }
    return out;
}

QString statementAt(const ProductSource &s, int offset)
{
    // An opening brace does not end the search, so the first statement of a body comes with the
    // head of its function.
    int from = offset;
    while (from > 0 && s.bare[from - 1] != QLatin1Char(';') && s.bare[from - 1] != QLatin1Char('}'))
        --from;
    int to = s.bare.indexOf(QLatin1Char(';'), offset);
    to = to < 0 ? s.bare.size() : to;
    return s.bare.mid(from, to - from);
}

QString codeBefore(const ProductSource &s, int offset, int length)
{
    const int from = qMax(0, offset - length);
    return s.bare.mid(from, offset - from);
}

namespace {

// The kind of a braced block, read from the code before its '{'.
enum class Block { Transparent, Class, Function, Other };

struct BlockHead {
    Block kind = Block::Other;
    QString name;
};

// The order of the tests matters. The function test accepts nearly any name before a parenthesis,
// so control blocks, lambdas and initialisers are ruled out first, or "if (x)" would be a function
// named if. A class head may hold no parenthesis, which leaves "struct A *make(int)" to the
// function test.
BlockHead blockHead(const QString &head)
{
    static const QRegularExpression transparent(QStringLiteral(R"(^\s*(?:inline\s+)?(?:namespace\b|extern\s*$))"));
    static const QRegularExpression classHead(
        QStringLiteral(R"(^\s*(?:template\s*<[^{]*>\s*)?(?:class|struct|union)\s+(?:\w+_EXPORT\s+)?(\w+)[^(]*$)"));
    static const QRegularExpression control(QStringLiteral(R"(^\s*(?:if|for|while|switch|catch|do|else|try)\b)"));
    // An initialiser list starts after the parameters' ')' (and qualifiers).
    static const QRegularExpression initialisers(
        QStringLiteral(R"(\)\s*(?:const\s*|noexcept\s*|override\s*|final\s*)*:(?!:))"));
    BlockHead h;
    if (transparent.match(head).hasMatch()) {
        h.kind = Block::Transparent;
        return h;
    }
    const QRegularExpressionMatch c = classHead.match(head);
    if (c.hasMatch()) {
        h.kind = Block::Class;
        h.name = c.captured(1);
        return h;
    }
    if (control.match(head).hasMatch() || head.contains(QLatin1Char('=')) || head.contains(QLatin1Char('[')))
        return h; // a control block, a lambda or an initialiser
    QString signature = head;
    const QRegularExpressionMatch init = initialisers.match(signature);
    // The cut keeps the closing parenthesis: "A::A(int x) : m_x(x)" becomes "A::A(int x)". Uncut,
    // the last name found would be m_x.
    if (init.hasMatch())
        signature = signature.left(init.capturedStart() + 1);
    // The last name before a parameter list at depth 0: macros before the
    // definition come first.
    QString name;
    // In "MACRO(x) void A::run(int (*cb)(int))" MACRO is found first and A::run replaces it; the
    // parentheses inside the parameter list open at depth 1 and name nothing.
    int depth = 0;
    for (int i = 0; i < signature.size(); ++i) {
        const QChar ch = signature[i];
        if (ch == QLatin1Char('(')) {
            if (depth == 0) {
                int j = i;
                while (j > 0 && signature[j - 1].isSpace())
                    --j;
                int k = j;
                while (k > 0 && (signature[k - 1].isLetterOrNumber() || signature[k - 1] == QLatin1Char('_')
                                 || signature[k - 1] == QLatin1Char(':') || signature[k - 1] == QLatin1Char('~')))
                    --k;
                if (k < j)
                    name = signature.mid(k, j - k);
            }
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            --depth;
        }
    }
    if (name.isEmpty() || name == QLatin1String("Q_OBJECT"))
        return h;
    h.kind = Block::Function;
    h.name = name;
    return h;
}

} // namespace

QString functionAt(const ProductSource &s, int offset)
{
    struct Open {
        BlockHead head;
    };
    QList<Open> stack;
    int headStart = 0;
    const QString &t = s.bare;
    // The character at offset itself is not read, so an offset on a '{' is still outside that
    // block.
    const int end = qMin(offset, int(t.size()));
    for (int i = 0; i < end; ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('#') && (i == 0 || t[i - 1] == QLatin1Char('\n'))) {
            // A preprocessor line (continued with backslashes) is no code.
            while (i < end && !(t[i] == QLatin1Char('\n') && t[i - 1] != QLatin1Char('\\')))
                ++i;
            // A brace in a macro's body would otherwise unbalance the stack, and the line would
            // become part of the next head.
            headStart = i + 1;
            continue;
        }
        if (c == QLatin1Char('{')) {
            stack << Open{blockHead(t.mid(headStart, i - headStart))};
            headStart = i + 1;
        } else if (c == QLatin1Char('}')) {
            if (!stack.isEmpty())
                stack.removeLast();
            headStart = i + 1;
        } else if (c == QLatin1Char(';')) {
            // This also cuts a for header: "for (int i = 0; i < n; ++i) {" leaves "++i)" as the
            // head, which names nothing and so is Other.
            headStart = i + 1;
        } else if (c == QLatin1Char(':') && i > 0 && t[i - 1] != QLatin1Char(':') && i + 1 < t.size()
                   && t[i + 1] != QLatin1Char(':')) {
            // "public:", "signals:" and "case x:" end a head; a base list's or
            // an initialiser list's ':' does not.
            static const QRegularExpression label(
                QStringLiteral(R"(^\s*(?:(?:public|protected|private)(?:\s+(?:slots|Q_SLOTS))?|signals|Q_SIGNALS)"
                               R"(|default|case\b.*)\s*$)"));
            // The patterns of blockHead are anchored at the head's start, so "private: struct B"
            // would not be seen as a class with the label left on.
            if (label.match(t.mid(headStart, i - headStart)).hasMatch())
                headStart = i + 1;
        }
    }
    QString className;
    // The stack runs from the outermost block inwards, so the first function met wins over lambdas
    // and blocks inside it, and of nested classes the innermost one before it gives the name.
    for (const Open &o : stack) {
        if (o.head.kind == Block::Transparent)
            continue;
        if (o.head.kind == Block::Class) {
            className = o.head.name;
            continue;
        }
        if (o.head.kind == Block::Function) {
            if (!className.isEmpty() && !o.head.name.contains(QStringLiteral("::")))
                return className + QStringLiteral("::") + o.head.name;
            return o.head.name;
        }
        break; // an initialiser or a block outside any function
    }
    return QString();
}

QString callSiteAt(const ProductSource &s, int offset)
{
    // The statement up to the offset: "m_edit = new", "m_edit(new",
    // "auto *edit = new", "f.m_edit = kvform::field<", "ui->m_tree = named(new".
    int from = offset;
    while (from > 0 && s.bare[from - 1] != QLatin1Char(';') && s.bare[from - 1] != QLatin1Char('{')
           && s.bare[from - 1] != QLatin1Char('}'))
        --from;
    const QString before = s.bare.mid(from, offset - from);
    // (a type when the statement declares a local) (an object) (the name) =
    // (a helper, or a wrapping call)
    static const QRegularExpression assigned(
        QStringLiteral(R"((?:^|[^\w.>:])((?:[\w:<>]+\s*[*&]?\s+[*&]?)?)((?:\w+\s*(?:\.|->)\s*)*)(\w+)\s*=\s*)"
                       R"((?:[\w:]+\s*(?:<[^;=]*>)?\s*\(\s*|[\w:]+\s*)?$)"));
    static const QRegularExpression initialiser(QStringLiteral(R"((?:^|[,:(])\s*(\w+)\s*[({]\s*$)"));
    static const QRegularExpression declared(QStringLiteral(R"(^\s*[\w:<>]+\s+(\w+)\s*[;({=])"));
    // A member is named with the class whose function makes it.
    auto member = [&](const QString &name) {
        // Inside Page::build, m_edit becomes Page::m_edit; in a free function the name stays bare.
        const QString function = functionAt(s, offset);
        const int colons = function.lastIndexOf(QStringLiteral("::"));
        return colons < 0 ? name : function.left(colons + 2) + name;
    };
    const QRegularExpressionMatch a = assigned.match(before);
    if (a.hasMatch()) {
        // The pattern reads "return" as a type, so it is ruled out here.
        const bool local = !a.captured(1).trimmed().isEmpty()
                           && a.captured(1).trimmed() != QLatin1String("return");
        // A member: through an object ("f.tree", "ui->m_edit") or by its
        // name ("m_edit"); any other name is a variable of the function.
        const QString through = a.captured(2).remove(QRegularExpression(QStringLiteral("\\s")));
        const QString name = a.captured(3);
        // "ui->m_tree = new" inside Page::build gives Page::ui->m_tree, while "this->m_edit" goes
        // on to the prefix test and gives Page::m_edit.
        if (!local && !through.isEmpty() && through != QLatin1String("this->"))
            return member(through + name);
        if (!local && (name.startsWith(QLatin1String("m_")) || name.startsWith(QLatin1String("s_"))))
            return member(name);
    } else {
        const QRegularExpressionMatch i = initialiser.match(before);
        if (i.hasMatch() && i.captured(1).startsWith(QLatin1String("m_")) && functionAt(s, offset).isEmpty()) {
            // "m_edit(new QLineEdit(this))" in a constructor's initialiser
            // list (not a call such as "layout->addWidget(new ...)" in a
            // body): the constructor is the function of the body that follows.
            const int body = s.bare.indexOf(QLatin1Char('{'), offset);
            // One past the brace, so that functionAt reads the brace and counts the constructor as
            // open.
            const QString function = body < 0 ? QString() : functionAt(s, body + 1);
            const int colons = function.lastIndexOf(QStringLiteral("::"));
            return colons < 0 ? i.captured(1) : function.left(colons + 2) + i.captured(1);
        }
    }
    const QString function = functionAt(s, offset);
    if (!function.isEmpty())
        return function;
    // Held by value outside a function: "QLineEdit m_edit;" in a class.
    const QRegularExpressionMatch d = declared.match(s.bare.mid(offset, 200));
    // Without the test for new, "new QLineEdit(" would read as a declaration of something named
    // QLineEdit.
    if (d.hasMatch() && !s.bare.mid(offset).startsWith(QLatin1String("new")))
        return d.captured(1);
    return QString();
}

} // namespace kvtest

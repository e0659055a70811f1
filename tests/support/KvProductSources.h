#pragma once
// The product's own sources, read by the checks that run over the whole tree:
// every .cpp and .h file outside tests/, bench/, build folders and hidden
// folders, with comments blanked, and its string literals.
#include <QList>
#include <QString>

namespace kvtest {

// The tree above the tests/ folder (kvtest::sourceDir()).
QString productRoot();
// False when the tests run somewhere that is not beside the product sources.
bool productTreeFound();

// A source file as two copies of the same length (newlines kept): `code` with
// comments blanked, `bare` with the contents of string and character literals
// blanked as well, so that code around a literal reads without the literal.
struct ProductSource {
    QString file; // relative to productRoot()
    QString code;
    QString bare;
};

ProductSource strippedSource(const QString &file, const QString &text);
// Read and stripped: one relative path, or every product source.
ProductSource productSource(const QString &file);
QList<ProductSource> productSources();
// Whether the top-level folder `top` of the tree is a build folder (build/,
// a sanitizer's build-asan/, any folder holding a CMakeCache.txt): its
// generated sources are no product code.
bool isBuildFolder(const QString &top);

struct SourceLiteral {
    QString text; // between the quotes, escapes as written
    int offset;   // of the opening quote
    int line;     // 1-based
};

// The string literals outside comments and preprocessor lines.
QList<SourceLiteral> literalsOf(const ProductSource &s);
// The statement around an offset, literals blanked: from the last ';' or '}'
// before it to the next ';'.
QString statementAt(const ProductSource &s, int offset);
// Up to `length` characters of code (literals blanked) before an offset.
QString codeBefore(const ProductSource &s, int offset, int length = 80);
int lineAt(const ProductSource &s, int offset);

// The function whose body holds an offset, as its definition names it
// ("Class::name", a member defined in its class gets the class), or an empty
// text outside every function. A lambda belongs to the function around it.
QString functionAt(const ProductSource &s, int offset);
// Where the thing that starts at an offset is made: the member (or name) a
// statement assigns it to or declares with it ("m_pEdit"), or else the
// function around it. A local variable's site is its function.
QString callSiteAt(const ProductSource &s, int offset);

} // namespace kvtest

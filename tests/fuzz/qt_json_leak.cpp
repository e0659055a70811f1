// Qt 5.15's JSON parser loses the earlier value of a repeated key when that
// value is an object or an array, and leaks its container. The fuzz runs
// record allocation stacks with the fast unwinder, which stops at the
// parser's first frame (Qt's libraries have no frame pointers), so no
// suppression can name the parser there. This program's own fromJson stands
// in front of Qt's: what Qt's parser allocates is left out of the leak
// check, and nothing else is. A leak of the code under test, in a slot, a
// queued call or a timer, is still reported.
#include <QJsonDocument>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KV_LEAK_CHECKED 1
#endif

#ifdef KV_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

QJsonDocument QJsonDocument::fromJson(const QByteArray &json, QJsonParseError *error)
{
    using parse = QJsonDocument (*)(const QByteArray &, QJsonParseError *);
    static const parse qt = [] {
        auto *f = reinterpret_cast<parse>(dlsym(RTLD_NEXT, "_ZN13QJsonDocument8fromJsonERK10QByteArrayP15QJsonParseError"));
        if (!f) {
            std::fprintf(stderr, "QJsonDocument::fromJson of Qt not found\n");
            std::abort();
        }
        return f;
    }();
    __lsan::ScopedDisabler qt_parser_only;
    return qt(json, error);
}
#endif

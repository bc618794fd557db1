/*
 * Lets libpq split a connection string or URI into its options, and writes such options back as
 * one key=value string. Control passes through libpq's option arrays, which end at an entry with a
 * null keyword; values are copied into QStrings before the array is freed. Secrets are recognised
 * by libpq's display mark, not by a list kept here.
 */
#include "pg/ConnInfo.h"

#include <libpq-fe.h>
#include <memory>

namespace conninfo {

namespace {
struct OptionsFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
} // namespace

std::optional<std::vector<Option>> parse(const QString& conninfo, QString* error) {
    char* message = nullptr;
    const std::unique_ptr<PQconninfoOption, OptionsFree> options(
        PQconninfoParse(conninfo.toUtf8().constData(), &message));
    if (!options) {
        if (error)
            *error = message ? QString::fromUtf8(message).trimmed()
                             : QStringLiteral("не хватает памяти");
        PQfreemem(message);
        return std::nullopt;
    }
    std::vector<Option> out;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        // A null value means the string did not set this option; one set to empty is kept.
        if (!o->val)
            continue;
        out.push_back({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val),
                       o->dispchar && o->dispchar[0] == '*'});
    }
    return out;
}

QStringList secretKeywords() {
    static const QStringList keywords = [] {
        QStringList out;
        const std::unique_ptr<PQconninfoOption, OptionsFree> defaults(PQconndefaults());
        // PQconndefaults gives null when memory runs out; the list, built once, then holds just
        // "password".
        for (const PQconninfoOption* o = defaults.get(); o && o->keyword; ++o)
            if (o->dispchar && o->dispchar[0] == '*')
                out << QString::fromUtf8(o->keyword);
        if (!out.contains(QStringLiteral("password")))
            out << QStringLiteral("password");
        return out;
    }();
    return keywords;
}

QString keyValue(const std::vector<Option>& options) {
    QStringList parts;
    for (const Option& o : options) {
        QString value = o.value;
        // An empty value needs quotes: libpq skips blanks after "=", so "user= host=x" would make
        // "host=x" the user.
        const bool plain = !value.isEmpty() && !value.contains(u' ') && !value.contains(u'\'') &&
                           !value.contains(u'\\') && !value.contains(u'\t') &&
                           !value.contains(u'\n') && !value.contains(u'\r');
        if (!plain) {
            // Backslashes go first, or those added before quotes would be doubled: a'b\c becomes
            // 'a\'b\\c'.
            value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
            value = u'\'' + value + u'\'';
        }
        parts << o.keyword + u'=' + value;
    }
    return parts.join(u' ');
}

} // namespace conninfo

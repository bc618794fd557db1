#include "FoodMain/ServerSettings.h"

#include "pg/ConnInfo.h"
#include "settings/Settings.h"

#include <QUrl>
#include <algorithm>
#include <vector>

namespace serversettings {

namespace {

const QString key = QStringLiteral("server/connection");

// A keyword libpq keeps a secret under, as written (letter case ignored).
bool isSecret(const QString& keyword) {
    return conninfo::secretKeywords().contains(keyword.trimmed(), Qt::CaseInsensitive);
}

bool isUri(const QString& s) {
    const QString t = s.trimmed();
    return t.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

// A URI: the password of "user:password@" and a "password=" parameter of
// the query go; the rest is copied as written.
QString uriWithout(const QString& uri) {
    const qsizetype scheme = uri.indexOf(QStringLiteral("://")) + 3;
    qsizetype end = uri.size();
    for (QChar stop : {u'/', u'?'}) {
        const qsizetype at = uri.indexOf(stop, scheme);
        if (at >= 0 && at < end)
            end = at;
    }
    QString out = uri.left(scheme);
    const QString authority = uri.mid(scheme, end - scheme);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const QString user = authority.left(at).section(u':', 0, 0);
        out += user + authority.mid(at);
    } else {
        out += authority;
    }
    QString rest = uri.mid(end);
    const qsizetype query = rest.indexOf(u'?');
    if (query < 0)
        return out + rest;
    QString fragment;
    const qsizetype hash = rest.indexOf(u'#', query);
    if (hash >= 0) {
        fragment = rest.mid(hash);
        rest.truncate(hash);
    }
    QStringList kept;
    for (const QString& param : rest.mid(query + 1).split(u'&', Qt::SkipEmptyParts))
        if (!isSecret(param.section(u'=', 0, 0)))
            kept << param;
    out += rest.left(query);
    if (!kept.isEmpty())
        out += u'?' + kept.join(u'&');
    return out + fragment;
}

// One "keyword = value" of a key=value string, as libpq reads it: the value
// quoted with '...' (\' and \\ inside) or up to the next blank.
struct Pair {
    qsizetype begin = 0, end = 0; // the whole pair
    QString keyword;
};

std::vector<Pair> pairsOf(const QString& s) {
    std::vector<Pair> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && s[i].isSpace())
            ++i;
        if (i >= n)
            break;
        Pair p;
        p.begin = i;
        while (i < n && s[i] != u'=' && !s[i].isSpace())
            p.keyword += s[i++];
        while (i < n && s[i].isSpace())
            ++i;
        if (i < n && s[i] == u'=')
            ++i;
        while (i < n && s[i].isSpace())
            ++i;
        if (i < n && s[i] == u'\'') {
            ++i;
            while (i < n && s[i] != u'\'') {
                if (s[i] == u'\\' && i + 1 < n)
                    ++i;
                ++i;
            }
            if (i < n)
                ++i;
        } else {
            while (i < n && !s[i].isSpace()) {
                if (s[i] == u'\\' && i + 1 < n)
                    ++i;
                ++i;
            }
        }
        p.end = i;
        out.push_back(p);
    }
    return out;
}

bool passwordPair(const Pair& p) {
    return isSecret(p.keyword);
}

// The string with the secrets taken out where they are written plainly,
// the rest as written.
QString scrubbed(const QString& conninfo) {
    if (isUri(conninfo))
        return uriWithout(conninfo);
    QStringList kept;
    for (const Pair& p : pairsOf(conninfo))
        if (!passwordPair(p))
            kept << conninfo.mid(p.begin, p.end - p.begin);
    return kept.join(u' ');
}

std::vector<conninfo::Option> withoutSecrets(const std::vector<conninfo::Option>& options) {
    std::vector<conninfo::Option> out;
    for (const conninfo::Option& o : options)
        if (!o.secret)
            out.push_back(o);
    return out;
}

bool sameOptions(const std::vector<conninfo::Option>& a, const std::vector<conninfo::Option>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const conninfo::Option& x, const conninfo::Option& y) {
                          return x.keyword == y.keyword && x.value == y.value;
                      });
}

} // namespace

// Decided by libpq's own reading of the string: a string with no secret in
// it is kept as written; else as written without its secrets, when libpq
// reads that back to the same options less the secrets (a secret written in
// a way the plain scrub does not see, percent-encoded say, fails that), else
// as libpq's options less the secrets. A string libpq cannot read keeps
// nothing.
QString withoutPassword(const QString& conninfo) {
    const QString given = conninfo.trimmed();
    const auto options = conninfo::parse(given);
    if (!options)
        return {};
    const std::vector<conninfo::Option> open = withoutSecrets(*options);
    if (open.size() == options->size())
        return given;
    const QString plain = scrubbed(given);
    if (const auto again = conninfo::parse(plain); again && sameOptions(*again, open))
        return plain;
    return conninfo::keyValue(open);
}

bool hasPassword(const QString& conninfo) {
    const auto options = conninfo::parse(conninfo.trimmed());
    return options && withoutSecrets(*options).size() != options->size();
}

QString withPassword(const QString& conninfo, const QString& password) {
    // A string libpq cannot read is tried as it is, and refused as it is.
    const QString clean =
        conninfo::parse(conninfo.trimmed()) ? withoutPassword(conninfo) : conninfo.trimmed();
    if (isUri(clean)) {
        const qsizetype hash = clean.indexOf(u'#');
        const QString head = hash < 0 ? clean : clean.left(hash);
        const QString tail = hash < 0 ? QString() : clean.mid(hash);
        return head + (head.contains(u'?') ? u'&' : u'?') + QStringLiteral("password=") +
               QString::fromLatin1(QUrl::toPercentEncoding(password)) + tail;
    }
    QString quoted = password;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return clean + QStringLiteral(" password='") + quoted + u'\'';
}

QString stored() {
    return ProgramSettings().value(key).toString();
}

void store(const QString& conninfo) {
    ProgramSettings settings;
    const QString clean = withoutPassword(conninfo.trimmed());
    if (clean.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, clean);
}

} // namespace serversettings

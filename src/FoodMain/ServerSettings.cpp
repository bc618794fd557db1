#include "FoodMain/ServerSettings.h"

#include "filedialogs/Settings.h"

#include <QUrl>
#include <algorithm>
#include <vector>

namespace serversettings {

namespace {

const QString key = QStringLiteral("server/connection");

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
        if (param.section(u'=', 0, 0).compare(QStringLiteral("password"), Qt::CaseInsensitive))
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
    return p.keyword.compare(QStringLiteral("password"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString withoutPassword(const QString& conninfo) {
    if (isUri(conninfo))
        return uriWithout(conninfo.trimmed());
    QStringList kept;
    for (const Pair& p : pairsOf(conninfo))
        if (!passwordPair(p))
            kept << conninfo.mid(p.begin, p.end - p.begin);
    return kept.join(u' ');
}

bool hasPassword(const QString& conninfo) {
    if (isUri(conninfo))
        return uriWithout(conninfo.trimmed()) != conninfo.trimmed();
    const std::vector<Pair> pairs = pairsOf(conninfo);
    return std::any_of(pairs.begin(), pairs.end(), passwordPair);
}

QString withPassword(const QString& conninfo, const QString& password) {
    const QString clean = withoutPassword(conninfo);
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

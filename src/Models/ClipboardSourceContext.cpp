#include "Models/ClipboardSourceContext.h"

#include "Models/CompactJSONWriter.h"
#include "Models/JSONCoding.h"
#include "Models/TextRules.h"

#include <QTextBoundaryFinder>

namespace corvalo {

namespace {

const QString titleKey = QStringLiteral("title");
const QString urlKey = QStringLiteral("url");

// A small RFC 3986 reader: just enough to tell the components apart and to refuse
// text that is not a URI. QUrl cannot serve, because it lower-cases the host and
// re-encodes the path, and the address must keep both as given.
struct URIComponents {
    QString scheme;
    bool hasAuthority = false;
    bool hasUserInfo = false;
    QString host;
    std::optional<QString> port;
    QString path;
};

bool isAlpha(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isHexDigit(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isUnreserved(QChar c) {
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}
bool isSubDelimiter(QChar c) {
    return QStringView(u"!$&'()*+,;=").contains(c);
}

// Every character is one of `allowedBesidesUnreserved`, unreserved, a sub-delimiter or part
// of a percent-escape.
bool consistsOf(QStringView text, QStringView allowedBesidesUnreserved) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'%') {
            if (i + 2 >= text.size() || !isHexDigit(text.at(i + 1)) || !isHexDigit(text.at(i + 2))) {
                return false;
            }
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelimiter(c) && !allowedBesidesUnreserved.contains(c)) {
            return false;
        }
    }
    return true;
}

bool isScheme(QStringView text) {
    if (text.isEmpty() || !isAlpha(text.front())) {
        return false;
    }
    for (const QChar c : text) {
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.') {
            return false;
        }
    }
    return true;
}

bool parseHostAndPort(QStringView hostAndPort, URIComponents& components) {
    QStringView host = hostAndPort;
    QStringView rest;
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0 || !consistsOf(host.mid(1, close - 1), u":")) {
            return false;
        }
        rest = host.mid(close + 1);
        host = host.left(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':')) {
            return false;
        }
    } else {
        const qsizetype colon = host.indexOf(u':');
        if (colon >= 0) {
            rest = host.mid(colon);
            host = host.left(colon);
        }
        if (!consistsOf(host, u"")) {
            return false;
        }
    }
    if (!rest.isEmpty()) {
        const QStringView port = rest.mid(1);
        for (const QChar c : port) {
            if (!isDigit(c)) {
                return false;
            }
        }
        // An empty port ("host:") is no port.
        if (!port.isEmpty()) {
            components.port = port.toString();
        }
    }
    components.host = host.toString();
    return true;
}

std::optional<URIComponents> parseURI(const QString& text) {
    URIComponents components;
    QStringView rest(text);

    // scheme ":" — only when the colon comes before any "/", "?" or "#".
    const qsizetype firstDelimiter = [&] {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest.at(i) == u':' || rest.at(i) == u'/' || rest.at(i) == u'?' || rest.at(i) == u'#') {
                return i;
            }
        }
        return rest.size();
    }();
    if (firstDelimiter < rest.size() && rest.at(firstDelimiter) == u':') {
        if (!isScheme(rest.left(firstDelimiter))) {
            return std::nullopt;
        }
        components.scheme = rest.left(firstDelimiter).toString();
        rest = rest.mid(firstDelimiter + 1);
    }

    // Fragment and query are checked for validity and then dropped by the caller.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        if (!consistsOf(rest.mid(hash + 1), u":@/?[]")) {
            return std::nullopt;
        }
        rest = rest.left(hash);
    }
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        if (!consistsOf(rest.mid(question + 1), u":@/?[]")) {
            return std::nullopt;
        }
        rest = rest.left(question);
    }

    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        qsizetype authorityEnd = rest.indexOf(u'/');
        if (authorityEnd < 0) {
            authorityEnd = rest.size();
        }
        QStringView authority = rest.left(authorityEnd);
        rest = rest.mid(authorityEnd);
        components.hasAuthority = true;
        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
            if (!consistsOf(authority.left(at), u":")) {
                return std::nullopt;
            }
            components.hasUserInfo = true;
            authority = authority.mid(at + 1);
        }
        if (!parseHostAndPort(authority, components)) {
            return std::nullopt;
        }
    }

    if (!consistsOf(rest, u":@/")) {
        return std::nullopt;
    }
    components.path = rest.toString();
    return components;
}

} // namespace

std::optional<QString> ClipboardSourceContext::normalizedTitle(const std::optional<QString>& title) {
    if (!title) {
        return std::nullopt;
    }
    const QString trimmedTitle = text::trimmed(*title);
    if (trimmedTitle.isEmpty()) {
        return std::nullopt;
    }
    if (trimmedTitle.toUtf8().size() <= maximumTitleUTF8Bytes) {
        return trimmedTitle;
    }
    // Cut after the last whole grapheme cluster that still fits.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmedTitle);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        bytes += QStringView(trimmedTitle).mid(cut, next - cut).toUtf8().size();
        if (bytes > maximumTitleUTF8Bytes) {
            break;
        }
        cut = next;
    }
    if (cut == 0) {
        return std::nullopt;
    }
    return trimmedTitle.left(cut);
}

std::optional<QString> ClipboardSourceContext::normalizedURL(const std::optional<QString>& url) {
    if (!url) {
        return std::nullopt;
    }
    const QString trimmedURL = text::trimmed(*url);
    if (trimmedURL.toUtf8().size() > maximumURLUTF8Bytes) {
        return std::nullopt;
    }
    const auto components = parseURI(trimmedURL);
    if (!components || components->scheme.isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = components->scheme.toLower();
    if (scheme != u"http" && scheme != u"https") {
        return std::nullopt;
    }
    if (!components->hasAuthority || components->host.isEmpty() || components->hasUserInfo) {
        return std::nullopt;
    }
    QString rebuilt = scheme + QStringLiteral("://") + components->host;
    if (components->port) {
        rebuilt += u':' + *components->port;
    }
    rebuilt += components->path;
    if (rebuilt.toUtf8().size() > maximumURLUTF8Bytes) {
        return std::nullopt;
    }
    return rebuilt;
}

std::optional<ClipboardSourceContext> ClipboardSourceContext::normalized(const std::optional<QString>& title,
                                                                         const std::optional<QString>& url) {
    auto normalizedTitleValue = normalizedTitle(title);
    auto normalizedURLValue = normalizedURL(url);
    if (!normalizedTitleValue && !normalizedURLValue) {
        return std::nullopt;
    }
    return ClipboardSourceContext(std::move(normalizedTitleValue), std::move(normalizedURLValue));
}

std::optional<qint64> ClipboardSourceContext::encodedByteCount() const {
    return CompactJSONWriter::byteCount(toJson());
}

QJsonObject ClipboardSourceContext::toJson() const {
    QJsonObject object;
    if (m_title) {
        object.insert(titleKey, *m_title);
    }
    if (m_url) {
        object.insert(urlKey, *m_url);
    }
    return object;
}

Decoded<ClipboardSourceContext> ClipboardSourceContext::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a source context object"));
    }
    const QJsonObject object = value.toObject();
    auto title = json::optional(object, titleKey, json::decodeString);
    if (!title) {
        return title.error();
    }
    auto url = json::optional(object, urlKey, json::decodeString);
    if (!url) {
        return url.error();
    }
    if (auto context = normalized(*title, *url)) {
        return *std::move(context);
    }
    return decodeFailure(QStringLiteral("Clipboard source context has no valid fields.")).at(titleKey);
}

} // namespace corvalo

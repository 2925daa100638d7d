#include "Platform/DesktopEntryExec.h"

namespace corvalo {

namespace {

// Inside a quoted Exec argument these four are written with a backslash before them.
bool escapedInsideQuotes(QChar character) {
    return character == u'"' || character == u'`' || character == u'$' || character == u'\\';
}

// The string escapes every desktop-entry value uses.
QString escapeString(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (QChar character : text) {
        if (character == u'\\') {
            escaped += QStringLiteral("\\\\");
        } else if (character == u'\n') {
            escaped += QStringLiteral("\\n");
        } else if (character == u'\t') {
            escaped += QStringLiteral("\\t");
        } else if (character == u'\r') {
            escaped += QStringLiteral("\\r");
        } else {
            escaped += character;
        }
    }
    return escaped;
}

std::optional<QString> unescapeString(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\\') {
            plain += text.at(i);
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text.at(i).unicode()) {
        case u's':
            plain += u' ';
            break;
        case u'n':
            plain += u'\n';
            break;
        case u't':
            plain += u'\t';
            break;
        case u'r':
            plain += u'\r';
            break;
        case u'\\':
            plain += u'\\';
            break;
        default:
            // Exec quoting escapes ("\"", "\$") pass through to the next step.
            plain += u'\\';
            plain += text.at(i);
        }
    }
    return plain;
}

} // namespace

QString DesktopEntryExec::forProgram(const QString& program) {
    QString quoted = QStringLiteral("\"");
    for (QChar character : program) {
        if (escapedInsideQuotes(character)) {
            quoted += u'\\';
        }
        quoted += character;
        if (character == u'%') {
            quoted += u'%';
        }
    }
    quoted += u'"';
    return escapeString(quoted);
}

std::optional<QString> DesktopEntryExec::program(const QString& execValue) {
    const auto unescaped = unescapeString(execValue);
    if (!unescaped) {
        return std::nullopt;
    }
    const QString value = unescaped->trimmed();
    QString argument;
    bool quoted = false;
    qsizetype i = 0;
    if (value.startsWith(u'"')) {
        quoted = true;
        ++i;
    }
    for (; i < value.size(); ++i) {
        const QChar character = value.at(i);
        if (quoted && character == u'\\') {
            if (++i == value.size() || !escapedInsideQuotes(value.at(i))) {
                return std::nullopt;
            }
            argument += value.at(i);
        } else if (quoted && character == u'"') {
            quoted = false;
            break;
        } else if (!quoted && (character == u' ' || character == u'\t')) {
            break;
        } else if (character == u'%') {
            // "%%" is a percent sign; any other field code cannot be part of a program's path.
            if (++i == value.size() || value.at(i) != u'%') {
                return std::nullopt;
            }
            argument += u'%';
        } else {
            argument += character;
        }
    }
    if (quoted || argument.isEmpty()) {
        return std::nullopt;
    }
    return argument;
}

} // namespace corvalo

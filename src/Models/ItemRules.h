#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The one normal form of an item's name, tags and note, shared by clipboard
// entries, screenshots and snippets. Pure functions, safe on any thread.
// Lengths count UTF-16 code units and cuts fall between whole Unicode scalars.
namespace corvalo {

struct ItemName {
    static constexpr qsizetype maximumUTF16Length = 200;

    // One line (each line break becomes a space), trimmed, at most 200 units; empty is absent.
    static std::optional<QString> normalized(const QString& text);

    // Text within the limit is returned untouched; longer text is cut before the
    // first scalar that would pass the limit, then trimmed.
    static QString cappedTrimmed(const QString& text, qsizetype maximumUTF16Length);
};

struct ItemTags {
    static constexpr qsizetype maximumTagUTF16Length = 50;
    static constexpr qsizetype maximumCount = 20;

    // Splits at commas (",", "、", "，", "،") and line breaks, trims and caps each tag,
    // keeps the first spelling of tags equal without regard to case, at most 20.
    static std::optional<QStringList> normalized(const QStringList& inputs);

    // UTF-8 bytes of all tags, added to an item's storage size.
    static qint64 byteCount(const std::optional<QStringList>& tags);
};

struct ItemNote {
    static constexpr qsizetype maximumUTF16Length = 2000;

    // Trimmed at both ends (inner line breaks stay), at most 2000 units; empty is absent.
    static std::optional<QString> normalized(const QString& text);
};

} // namespace corvalo

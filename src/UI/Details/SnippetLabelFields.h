#pragma once

#include <QString>

namespace corvalo {

// The name and tag fields of a snippet in the inline editor. They take what is typed as it
// is; the editor applies the name and tag rules when it saves.
struct SnippetLabelFields {
    static constexpr qreal spacing = 8;
    static constexpr qreal hintSpacing = 4;

    static QString namePlaceholder();
    static QString tagsPlaceholder();
    // Under the tag field.
    static QString tagsHint();
};

} // namespace corvalo

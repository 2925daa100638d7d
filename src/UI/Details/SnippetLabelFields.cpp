#include "UI/Details/SnippetLabelFields.h"

#include "UI/L10n.h"

namespace corvalo {

QString SnippetLabelFields::namePlaceholder() {
    return L10n::string(QStringLiteral("snippet.name"), QStringLiteral("Name"));
}

QString SnippetLabelFields::tagsPlaceholder() {
    return L10n::string(QStringLiteral("tags.field"), QStringLiteral("Tags"));
}

QString SnippetLabelFields::tagsHint() {
    return L10n::string(QStringLiteral("tags.hint"), QStringLiteral("Separate multiple tags with commas."));
}

} // namespace corvalo

#include "UI/Palette/LibraryInstructionComposer.h"

#include "Models/TextRules.h"
#include "UI/L10n.h"

namespace corvalo {

QString LibraryInstructionComposer::instruction() const {
    return text::trimmed(m_text);
}

std::optional<TransformDefinition> LibraryInstructionComposer::definition() const {
    const QString trimmed = instruction();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return TransformDefinition::oneOff(trimmed);
}

ActionButtonLabel LibraryInstructionComposer::backButtonLabel() {
    return ActionButtonLabel{
        L10n::string(QStringLiteral("action.back_to_commands"), QStringLiteral("Commands")),
        QStringLiteral("chevron.left"), QStringLiteral("Esc"), false};
}

QString LibraryInstructionComposer::title() {
    return L10n::string(QStringLiteral("action.custom_instruction_title"),
                        QStringLiteral("What should Corvalo do with this text?"));
}

QString LibraryInstructionComposer::description() {
    return L10n::string(
        QStringLiteral("action.custom_instruction_description"),
        QStringLiteral("Describe the result you want. Corvalo will apply it to the selected text."));
}

QString LibraryInstructionComposer::placeholder() {
    return L10n::string(QStringLiteral("action.custom_instruction_example"),
                        QStringLiteral("For example: Make this warmer and half as long"));
}

ActionButtonLabel LibraryInstructionComposer::cancelButtonLabel() {
    return ActionButtonLabel{L10n::string(QStringLiteral("action.cancel"), QStringLiteral("Cancel")),
                             QStringLiteral("xmark"), QStringLiteral("Esc"), false};
}

ActionButtonLabel LibraryInstructionComposer::applyButtonLabel() {
    return ActionButtonLabel{
        L10n::string(QStringLiteral("action.run_instruction"), QStringLiteral("Apply to Text")),
        QStringLiteral("arrow.right"), QStringLiteral("⌃↩"), false};
}

} // namespace corvalo

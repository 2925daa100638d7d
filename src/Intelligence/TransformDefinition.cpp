#include "Intelligence/TransformDefinition.h"

#include "UI/L10n.h"

#include <QUuid>

namespace corvalo {

namespace {

using Engine = TransformDefinition::Engine;
using Policy = TransformDefinition::OutputLanguagePolicy;

TransformDefinition make(BuiltInTransform transform, const QString& name, const char* symbol,
                         const QString& instructions, Engine engine, Policy policy) {
    return TransformDefinition{
        rawValue(transform), name, QString::fromLatin1(symbol), instructions, engine, policy, true};
}

} // namespace

TransformDefinition TransformDefinition::builtIn(BuiltInTransform transform) {
    switch (transform) {
    case BuiltInTransform::translate:
        return make(transform, L10n::string(QStringLiteral("action.translate"), QStringLiteral("Translate")),
                    "translate", QString(), Engine::translation, Policy::preserveSource);
    case BuiltInTransform::summarize:
        return make(
            transform, L10n::string(QStringLiteral("action.summarize"), QStringLiteral("Summarize")),
            "text.alignleft",
            QStringLiteral("Summarize the source concisely. Keep the important decisions, facts, names, "
                           "numbers, and next actions."),
            Engine::foundationModel, Policy::summarySelection);
    case BuiltInTransform::businessEmail:
        return make(
            transform,
            L10n::string(QStringLiteral("action.business_email"), QStringLiteral("Business email")),
            "envelope",
            QStringLiteral("Rewrite the source as a clear, courteous business email in the requested "
                           "output language. Preserve the facts. Add a concise subject line only when "
                           "useful."),
            Engine::foundationModel, Policy::businessEmailSelection);
    case BuiltInTransform::bulletList:
        return make(
            transform, L10n::string(QStringLiteral("action.bullet_list"), QStringLiteral("Bullet list")),
            "list.bullet",
            QStringLiteral("Turn the source into a concise bullet list. Preserve the source language, "
                           "facts, names, and numbers."),
            Engine::foundationModel, Policy::preserveSource);
    case BuiltInTransform::structure:
        return make(transform, L10n::string(QStringLiteral("action.structure"), QStringLiteral("Structure")),
                    "curlybraces",
                    QStringLiteral("Organize the source into clear Markdown with short headings, paragraphs, "
                                   "and lists. Do not add information."),
                    Engine::foundationModel, Policy::preserveSource);
    }
    Q_UNREACHABLE();
    return {};
}

TransformDefinition TransformDefinition::oneOff(const QString& instructions) {
    return TransformDefinition{
        QStringLiteral("one-off-") + uuidString(QUuid::createUuid()),
        L10n::string(QStringLiteral("action.one_off"), QStringLiteral("Custom instruction")),
        QStringLiteral("text.bubble"),
        instructions,
        Engine::foundationModel,
        Policy::preserveSource,
        true,
    };
}

TransformDefinition TransformDefinition::custom(const CustomTransformAction& action) {
    return TransformDefinition{
        uuidString(action.id),         action.displayName(),    QStringLiteral("wand.and.stars"),
        action.resolvedInstructions(), Engine::foundationModel, Policy::preserveSource,
        action.autoCopiesResult,
    };
}

QString TransformDefinition::uuidString(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace corvalo

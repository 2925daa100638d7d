#pragma once

#include "Models/RawValue.h"
#include "Models/TransformActions.h"

#include <QString>

#include <array>
#include <utility>

namespace corvalo {

// Everything the transform panel needs to run one text transform: what it is called,
// the symbol it shows, what the model is told, which engine runs it, which language the
// result must be in and whether the result is copied as soon as it is ready. Built on
// demand from a built-in, a custom action or a typed instruction; never stored.
struct TransformDefinition {
    enum class Engine { translation, foundationModel };
    // Which language the model is asked to answer in: the source's own, or the one the
    // user chose for summaries or for business e-mails.
    enum class OutputLanguagePolicy { preserveSource, summarySelection, businessEmailSelection };

    QString id;
    QString name; // in the display language of the moment the definition was built
    QString symbolName;
    QString instructions; // empty for translation, which does not read them
    Engine engine = Engine::foundationModel;
    OutputLanguagePolicy outputLanguagePolicy = OutputLanguagePolicy::preserveSource;
    bool autoCopiesResult = true;

    friend bool operator==(const TransformDefinition&, const TransformDefinition&) = default;

    // The fixed definition of a built-in; its id is the transform's raw value.
    static TransformDefinition builtIn(BuiltInTransform transform);
    // A typed instruction, passed on as it is; every call gets an identifier of its own.
    static TransformDefinition oneOff(const QString& instructions);
    // A custom action with its display name and instructions as they read now.
    static TransformDefinition custom(const CustomTransformAction& action);

    // A UUID as the definitions name it: 36 upper-case characters, no braces.
    static QString uuidString(const QUuid& uuid);
};

template <> struct RawValues<TransformDefinition::Engine> {
    static constexpr std::array cases{
        std::pair{TransformDefinition::Engine::translation, "translation"},
        std::pair{TransformDefinition::Engine::foundationModel, "foundationModel"}};
};

template <> struct RawValues<TransformDefinition::OutputLanguagePolicy> {
    static constexpr std::array cases{
        std::pair{TransformDefinition::OutputLanguagePolicy::preserveSource, "preserveSource"},
        std::pair{TransformDefinition::OutputLanguagePolicy::summarySelection, "summarySelection"},
        std::pair{TransformDefinition::OutputLanguagePolicy::businessEmailSelection,
                  "businessEmailSelection"}};
};

} // namespace corvalo

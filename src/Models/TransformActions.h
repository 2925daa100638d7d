#pragma once

#include "Models/Decoded.h"
#include "Models/RawValue.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace corvalo {

// The transforms that ship with the program; their names, symbols and instructions
// belong to the transform definitions.
enum class BuiltInTransform {
    translate,
    summarize,
    businessEmail,
    bulletList,
    structure,
};

template <> struct RawValues<BuiltInTransform> {
    static constexpr std::array cases{
        std::pair{BuiltInTransform::translate, "translate"},
        std::pair{BuiltInTransform::summarize, "summarize"},
        std::pair{BuiltInTransform::businessEmail, "businessEmail"},
        std::pair{BuiltInTransform::bulletList, "bulletList"},
        std::pair{BuiltInTransform::structure, "structure"},
    };
};

// A transform the user keeps in the settings: a name and instructions for the model.
//
// The one action that ships ("Fix typos only") carries the marker `builtInDefaultID`
// "typos" while the user has not edited it; it then shows its texts in the current
// display language rather than the ones stored when it was made. The first real edit
// of either text turns it into an ordinary action that keeps the texts as shown.
struct CustomTransformAction {
    static const QString typosDefaultID; // "typos"

    QUuid id;
    QString name;
    QString instructions;
    std::optional<QString> keyEquivalent; // shown as "⌃" and the key in upper case
    bool isEnabled = true;
    bool autoCopiesResult = false;
    qint64 order = 0; // position among the custom actions, ascending
    std::optional<QString> builtInDefaultID;

    friend bool operator==(const CustomTransformAction&, const CustomTransformAction&) = default;

    bool isTyposDefault() const { return builtInDefaultID == typosDefaultID; }

    // What the editor, the palette and the transform panel show and run.
    QString displayName() const;
    QString resolvedInstructions() const;

    // Editing through these fixes the other text as it is shown at this moment and
    // drops the marker; setting the text already shown changes nothing.
    void setDisplayName(const QString& newName);
    void setInstructions(const QString& newInstructions);

    // The shipped default, with a fresh identifier and the texts of the display
    // language of this moment.
    static CustomTransformAction makeTyposDefault();

    // "keyEquivalent" and "builtInDefaultID" are left out when absent.
    QJsonObject toJSON() const;
    // Every other key is required; a missing or mistyped one refuses the action.
    static Decoded<CustomTransformAction> fromJSON(const QJsonValue& value);
};

size_t qHash(const CustomTransformAction& action, size_t seed = 0);

// The texts of the shipped default in every shipped localisation, normalised for
// comparison (NFC, trimmed), so that an action stored before it carried its marker,
// under any display language, can still be recognised. Computed at each call.
namespace DefaultTransformAction {
QSet<QString> comparableShippedNames();
QSet<QString> comparableShippedInstructions();
} // namespace DefaultTransformAction

} // namespace corvalo

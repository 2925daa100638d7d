#pragma once

#include "Models/AppSettings.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace corvalo {

// The changes the Custom actions tab makes to the list of custom actions, each on a
// copy of the settings. Actions are found by identifier; an unknown identifier changes
// nothing.
class CustomActionEditing {
public:
    CustomActionEditing() = delete;

    // Appends an enabled action with the name that copies its result and has no key;
    // its order comes after every order in the list (0 in an empty list), so no two
    // actions share one after a deletion. Answers the new action's identifier.
    static QUuid add(AppSettings& settings, const QString& name);
    static void remove(AppSettings& settings, const QUuid& id);

    // Through the shown texts: the shipped default becomes an ordinary action at the
    // first real change.
    static void setName(AppSettings& settings, const QUuid& id, const QString& name);
    static void setInstructions(AppSettings& settings, const QUuid& id, const QString& instructions);
    // Empty text: no key; any other text: its first character as typed (a whole
    // grapheme, so an accented letter or an emoji stays whole).
    static void setKey(AppSettings& settings, const QUuid& id, const QString& text);
    static void setEnabled(AppSettings& settings, const QUuid& id, bool enabled);
    static void setAutoCopiesResult(AppSettings& settings, const QUuid& id, bool copies);

    static std::optional<CustomTransformAction> find(const AppSettings& settings, const QUuid& id);
    // The key field's text: the stored key whole, or empty.
    static QString keyText(const CustomTransformAction& action);
};

} // namespace corvalo

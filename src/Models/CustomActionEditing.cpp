#include "Models/CustomActionEditing.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace corvalo {

namespace {

template <typename Change> void edit(AppSettings& settings, const QUuid& id, Change change) {
    for (CustomTransformAction& action : settings.customActions) {
        if (action.id == id) {
            change(action);
        }
    }
}

QString firstGrapheme(const QString& text) {
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = boundaries.toNextBoundary();
    return end > 0 ? text.left(end) : text;
}

} // namespace

QUuid CustomActionEditing::add(AppSettings& settings, const QString& name) {
    qint64 order = 0;
    for (const CustomTransformAction& action : settings.customActions) {
        order = std::max(order, action.order + 1);
    }
    CustomTransformAction action;
    action.id = QUuid::createUuid();
    action.name = name;
    action.isEnabled = true;
    action.autoCopiesResult = true;
    action.order = order;
    settings.customActions.append(action);
    return action.id;
}

void CustomActionEditing::remove(AppSettings& settings, const QUuid& id) {
    settings.customActions.removeIf([&](const CustomTransformAction& action) { return action.id == id; });
}

void CustomActionEditing::setName(AppSettings& settings, const QUuid& id, const QString& name) {
    edit(settings, id, [&](CustomTransformAction& action) { action.setDisplayName(name); });
}

void CustomActionEditing::setInstructions(AppSettings& settings, const QUuid& id,
                                          const QString& instructions) {
    edit(settings, id, [&](CustomTransformAction& action) { action.setInstructions(instructions); });
}

void CustomActionEditing::setKey(AppSettings& settings, const QUuid& id, const QString& text) {
    edit(settings, id, [&](CustomTransformAction& action) {
        action.keyEquivalent = text.isEmpty() ? std::nullopt : std::optional<QString>(firstGrapheme(text));
    });
}

void CustomActionEditing::setEnabled(AppSettings& settings, const QUuid& id, bool enabled) {
    edit(settings, id, [&](CustomTransformAction& action) { action.isEnabled = enabled; });
}

void CustomActionEditing::setAutoCopiesResult(AppSettings& settings, const QUuid& id, bool copies) {
    edit(settings, id, [&](CustomTransformAction& action) { action.autoCopiesResult = copies; });
}

std::optional<CustomTransformAction> CustomActionEditing::find(const AppSettings& settings, const QUuid& id) {
    for (const CustomTransformAction& action : settings.customActions) {
        if (action.id == id) {
            return action;
        }
    }
    return std::nullopt;
}

QString CustomActionEditing::keyText(const CustomTransformAction& action) {
    return action.keyEquivalent.value_or(QString());
}

} // namespace corvalo

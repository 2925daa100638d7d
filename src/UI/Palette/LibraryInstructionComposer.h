#pragma once

#include "Intelligence/TransformDefinition.h"
#include "UI/Library/ActionButtonLabel.h"

#include <QString>

#include <optional>

namespace corvalo {

// The palette's free-instruction composer: the typed text, whether it can be applied, and
// the one-off transform it becomes. Leaving the composer keeps the text.
class LibraryInstructionComposer {
public:
    static constexpr qreal width = 380;
    static constexpr qreal maximumHeight = 780;
    static constexpr qreal padding = 16;
    static constexpr qreal spacing = 12;
    static constexpr qreal minimumFieldHeight = 126;
    static constexpr int minimumFieldLines = 5;
    static constexpr int maximumFieldLines = 9;

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    // The text without white space and line breaks at either end.
    QString instruction() const;
    // Apply is offered only for an instruction that says something.
    bool canApply() const { return !instruction().isEmpty(); }
    // A fresh one-off transform of the trimmed instruction; absent while it is blank.
    std::optional<TransformDefinition> definition() const;

    // What the composer shows.
    static ActionButtonLabel backButtonLabel();
    static QString applyKeyHint() { return QStringLiteral("⌃↩"); }
    static QString title();
    static QString description();
    static QString placeholder();
    static ActionButtonLabel cancelButtonLabel();
    static ActionButtonLabel applyButtonLabel();

private:
    QString m_text;
};

} // namespace corvalo

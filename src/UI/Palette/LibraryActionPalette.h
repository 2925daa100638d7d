#pragma once

#include "Application/HistorySelectionMode.h"
#include "Intelligence/TransformDefinition.h"
#include "Models/TransformActions.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Palette/ActionPaletteInput.h"
#include "UI/Palette/LibraryActionCommands.h"
#include "UI/Palette/LibraryInstructionComposer.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace corvalo {

// What running a command asks of the library panel, one callback per command; the
// panel wires them to its item actions. An unset callback does nothing.
struct LibraryActionPaletteCallbacks {
    std::function<void()> onActivate;
    std::function<void()> onPlainPaste;
    std::function<void()> onEdit;
    std::function<void()> onSaveSnippet;
    std::function<void()> onNote;
    std::function<void()> onOCR;
    std::function<void()> onRetryOCR;
    std::function<void()> onParts;
    std::function<void()> onPin;
    std::function<void()> onSaveFile;
    std::function<void(const TransformDefinition&)> onTransform;
    std::function<void()> onNewSnippet;
    std::function<void()> onCapture;
    std::function<void()> onSettings;
    std::function<void()> onTutorial;
    std::function<void()> onDelete;
};

// What the palette's commands are computed from; the view hands in a new one whenever the
// item, the settings or the panel's mode change.
struct LibraryActionPaletteContext {
    LibraryItem item;
    QList<CustomTransformAction> storedCustomActions; // as the settings keep them
    HistorySelectionMode selectionMode = HistorySelectionMode::copy;
};

// The command palette over the selected item: its command selection (moved by the keys
// the panel forwards and by the pointer, never wrapping), the running of commands, the
// instruction composer that can take the list's place, and its size. It carries out no
// item action itself: every command ends in one of its callbacks. Main thread only.
class LibraryActionPalette : public QObject {
    Q_OBJECT

public:
    static constexpr qreal commandListWidth = 300;
    // The list's layout, which its height estimate assumes.
    static constexpr qreal listInset = 14;
    static constexpr qreal listSpacing = 7;
    static constexpr qreal headerBottomSpacing = 3;

    // `pendingEvent` is the panel's input at the moment the palette opens; an
    // openInstruction waiting there opens the composer when the palette is shown.
    LibraryActionPalette(LibraryActionPaletteContext context, LibraryActionPaletteCallbacks callbacks,
                         std::optional<ActionPaletteInputEvent> pendingEvent = std::nullopt,
                         QObject* parent = nullptr);

    // The list header.
    static QString title();
    static QString headerKeyHint() { return QStringLiteral("⌃N/P"); }

    // The same commands before and after keep the selection; otherwise it is repaired.
    void setContext(LibraryActionPaletteContext context);
    const LibraryItem& item() const { return m_context.item; }
    QList<CustomTransformAction> customActions() const;
    QList<LibraryActionCommand> availableCommands() const;
    QList<LibraryActionPaletteRow> rows() const;

    // The palette came on screen.
    void shown();
    // The panel's latest input; a new event (by id) is carried out.
    void setInputEvent(const std::optional<ActionPaletteInputEvent>& event);
    void handle(const ActionPaletteInput& input);

    std::optional<LibraryActionCommand> selectedCommand() const { return m_selectedCommand; }
    // Keeps a selection that is still listed, else selects the first command.
    void repairCommandSelection();
    // From the selected command (the first when none is listed), held to the list's ends.
    void moveCommandSelection(int step);
    // The selected command, or the first when none is selected.
    void activateSelectedCommand();
    // The pointer entered a row; leaving it changes nothing.
    void hover(const LibraryActionCommand& command);
    void click(const LibraryActionCommand& command);
    // Runs a command. Closing the palette and any message belong to the callbacks.
    void activate(const LibraryActionCommand& command);

    bool showsInstructionComposer() const { return m_showsInstructionComposer; }
    LibraryInstructionComposer& instructionComposer() { return m_composer; }
    const LibraryInstructionComposer& instructionComposer() const { return m_composer; }
    // Only for an item with text; the composer's field asks for the focus on the next
    // turn of the event loop, once it exists.
    void showInstructionComposer();
    // Back, Cancel or Escape: the list returns with its selection, the text is kept.
    void hideInstructionComposer();
    // The trimmed instruction as a one-off transform; nothing while it is blank.
    void runCustomInstruction();

    void setMeasuredCommandListHeight(qreal height) { m_measuredCommandListHeight = height; }
    qreal width() const;
    // The composer's 780, or the list's measured (else estimated) height fitted to the screen.
    qreal maximumHeight(std::optional<qreal> visibleScreenHeight) const;
    // The list's height before it has been measured.
    static qreal estimatedHeight(int rowCount, int dividerCount);

Q_SIGNALS:
    void selectedCommandChanged();
    void instructionComposerShownChanged(bool shows);
    void instructionFocusRequested();

private:
    void setSelectedCommand(const std::optional<LibraryActionCommand>& command);
    static void call(const std::function<void()>& callback);

    LibraryActionPaletteContext m_context;
    LibraryActionPaletteCallbacks m_callbacks;
    std::optional<ActionPaletteInputEvent> m_inputEvent;
    std::optional<LibraryActionCommand> m_selectedCommand;
    bool m_showsInstructionComposer = false;
    LibraryInstructionComposer m_composer;
    qreal m_measuredCommandListHeight = 0;
};

// The palette shown when nothing is selected: one command, the tutorial.
class LibraryEmptyActionPalette {
public:
    static constexpr qreal width = 300;
    static constexpr qreal padding = 14;
    static constexpr qreal spacing = 8;

    LibraryEmptyActionPalette(std::function<void()> onTutorial,
                              std::optional<ActionPaletteInputEvent> pendingEvent = std::nullopt);

    static QString headerKeyHint() { return QStringLiteral("↩"); }
    static ActionButtonLabel tutorialButtonLabel();

    // Return opens the tutorial; moves and the composer's key are ignored.
    void setInputEvent(const std::optional<ActionPaletteInputEvent>& event);
    void click();

private:
    std::function<void()> m_onTutorial;
    std::optional<ActionPaletteInputEvent> m_inputEvent;
};

} // namespace corvalo

#include "UI/Palette/LibraryActionPalette.h"

#include "UI/L10n.h"
#include "UI/Sheets/ScreenFittedHeight.h"

#include <QMetaObject>

#include <algorithm>

namespace corvalo {

namespace {

// Whether a new event arrived: every press carries a fresh id.
bool isNewEvent(const std::optional<ActionPaletteInputEvent>& previous,
                const std::optional<ActionPaletteInputEvent>& event) {
    return event && (!previous || !(*previous == *event));
}

} // namespace

LibraryActionPalette::LibraryActionPalette(LibraryActionPaletteContext context,
                                           LibraryActionPaletteCallbacks callbacks,
                                           std::optional<ActionPaletteInputEvent> pendingEvent,
                                           QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_callbacks(std::move(callbacks)),
      m_inputEvent(std::move(pendingEvent)) {}

QString LibraryActionPalette::title() {
    return L10n::string(QStringLiteral("library.actions"), QStringLiteral("Commands"));
}

void LibraryActionPalette::setContext(LibraryActionPaletteContext context) {
    const QList<LibraryActionCommand> before = availableCommands();
    m_context = std::move(context);
    if (availableCommands() != before) {
        repairCommandSelection();
    }
}

QList<CustomTransformAction> LibraryActionPalette::customActions() const {
    return LibraryActionCommands::paletteCustomActions(m_context.storedCustomActions);
}

QList<LibraryActionCommand> LibraryActionPalette::availableCommands() const {
    return LibraryActionCommands::availableCommands(m_context.item, customActions());
}

QList<LibraryActionPaletteRow> LibraryActionPalette::rows() const {
    return LibraryActionCommands::rows(m_context.item, customActions(), m_context.selectionMode);
}

void LibraryActionPalette::shown() {
    repairCommandSelection();
    if (m_inputEvent && m_inputEvent->input.kind == ActionPaletteInput::Kind::openInstruction) {
        showInstructionComposer();
    }
}

void LibraryActionPalette::setInputEvent(const std::optional<ActionPaletteInputEvent>& event) {
    const bool isNew = isNewEvent(m_inputEvent, event);
    m_inputEvent = event;
    if (isNew) {
        handle(event->input);
    }
}

void LibraryActionPalette::handle(const ActionPaletteInput& input) {
    switch (input.kind) {
    case ActionPaletteInput::Kind::move:
        if (!m_showsInstructionComposer) {
            moveCommandSelection(input.step);
        }
        return;
    case ActionPaletteInput::Kind::activate:
        if (m_showsInstructionComposer) {
            runCustomInstruction();
        } else {
            activateSelectedCommand();
        }
        return;
    case ActionPaletteInput::Kind::openInstruction:
        showInstructionComposer();
        return;
    }
}

void LibraryActionPalette::repairCommandSelection() {
    const QList<LibraryActionCommand> commands = availableCommands();
    if (m_selectedCommand && commands.contains(*m_selectedCommand)) {
        return;
    }
    setSelectedCommand(commands.isEmpty() ? std::nullopt : std::optional(commands.first()));
}

void LibraryActionPalette::moveCommandSelection(int step) {
    const QList<LibraryActionCommand> commands = availableCommands();
    if (commands.isEmpty()) {
        return;
    }
    const qsizetype current =
        m_selectedCommand ? std::max<qsizetype>(commands.indexOf(*m_selectedCommand), 0) : 0;
    const qsizetype target = std::clamp<qsizetype>(current + step, 0, commands.size() - 1);
    setSelectedCommand(commands.at(target));
}

void LibraryActionPalette::activateSelectedCommand() {
    if (m_selectedCommand) {
        activate(*m_selectedCommand);
        return;
    }
    const QList<LibraryActionCommand> commands = availableCommands();
    if (!commands.isEmpty()) {
        activate(commands.first());
    }
}

void LibraryActionPalette::hover(const LibraryActionCommand& command) {
    setSelectedCommand(command);
}

void LibraryActionPalette::click(const LibraryActionCommand& command) {
    setSelectedCommand(command);
    activate(command);
}

void LibraryActionPalette::activate(const LibraryActionCommand& command) {
    using Kind = LibraryActionCommand::Kind;
    switch (command.kind()) {
    case Kind::activate:
        return call(m_callbacks.onActivate);
    case Kind::plainPaste:
        return call(m_callbacks.onPlainPaste);
    case Kind::edit:
        return call(m_callbacks.onEdit);
    case Kind::saveSnippet:
        return call(m_callbacks.onSaveSnippet);
    case Kind::note:
        return call(m_callbacks.onNote);
    case Kind::ocr:
        return call(m_callbacks.onOCR);
    case Kind::parts:
        return call(m_callbacks.onParts);
    case Kind::retryOCR:
        return call(m_callbacks.onRetryOCR);
    case Kind::pin:
        return call(m_callbacks.onPin);
    case Kind::saveFile:
        return call(m_callbacks.onSaveFile);
    case Kind::builtIn:
    case Kind::custom:
        // A disabled or deleted action, or an unknown built-in, runs nothing.
        if (const auto definition = LibraryActionCommands::transformDefinition(command, customActions());
            definition && m_callbacks.onTransform) {
            m_callbacks.onTransform(*definition);
        }
        return;
    case Kind::customInstruction:
        return showInstructionComposer();
    case Kind::newSnippet:
        return call(m_callbacks.onNewSnippet);
    case Kind::capture:
        return call(m_callbacks.onCapture);
    case Kind::settings:
        return call(m_callbacks.onSettings);
    case Kind::tutorial:
        return call(m_callbacks.onTutorial);
    case Kind::deleteItem:
        return call(m_callbacks.onDelete);
    }
}

void LibraryActionPalette::showInstructionComposer() {
    if (!m_context.item.hasActionText()) {
        return;
    }
    if (!m_showsInstructionComposer) {
        m_showsInstructionComposer = true;
        Q_EMIT instructionComposerShownChanged(true);
    }
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT instructionFocusRequested(); }, Qt::QueuedConnection);
}

void LibraryActionPalette::hideInstructionComposer() {
    if (m_showsInstructionComposer) {
        m_showsInstructionComposer = false;
        Q_EMIT instructionComposerShownChanged(false);
    }
}

void LibraryActionPalette::runCustomInstruction() {
    if (const std::optional<TransformDefinition> definition = m_composer.definition();
        definition && m_callbacks.onTransform) {
        m_callbacks.onTransform(*definition);
    }
}

qreal LibraryActionPalette::width() const {
    return m_showsInstructionComposer ? LibraryInstructionComposer::width : commandListWidth;
}

qreal LibraryActionPalette::maximumHeight(std::optional<qreal> visibleScreenHeight) const {
    if (m_showsInstructionComposer) {
        return LibraryInstructionComposer::maximumHeight;
    }
    const qreal content = m_measuredCommandListHeight > 0
                              ? m_measuredCommandListHeight
                              : estimatedHeight(int(availableCommands().size()),
                                                LibraryActionCommands::dividerCount(m_context.item));
    return ScreenFittedHeight::fitted(content, visibleScreenHeight);
}

qreal LibraryActionPalette::estimatedHeight(int rowCount, int dividerCount) {
    // Rows of about 30 points, one-point dividers, the spacing between all of them, the
    // header and the list's insets.
    constexpr qreal rowHeight = 30;
    constexpr qreal dividerHeight = 1;
    constexpr qreal headerHeight = 25;
    const int rows = std::max(rowCount, 0);
    const int dividers = std::max(dividerCount, 0);
    return rowHeight * rows + dividerHeight * dividers + listSpacing * (rows + dividers) + headerHeight +
           2 * listInset;
}

void LibraryActionPalette::setSelectedCommand(const std::optional<LibraryActionCommand>& command) {
    if (m_selectedCommand != command) {
        m_selectedCommand = command;
        Q_EMIT selectedCommandChanged();
    }
}

void LibraryActionPalette::call(const std::function<void()>& callback) {
    if (callback) {
        callback();
    }
}

LibraryEmptyActionPalette::LibraryEmptyActionPalette(std::function<void()> onTutorial,
                                                     std::optional<ActionPaletteInputEvent> pendingEvent)
    : m_onTutorial(std::move(onTutorial)), m_inputEvent(std::move(pendingEvent)) {}

ActionButtonLabel LibraryEmptyActionPalette::tutorialButtonLabel() {
    return ActionButtonLabel{
        L10n::string(QStringLiteral("onboarding.command"), QStringLiteral("Open Tutorial")),
        QStringLiteral("graduationcap"), QStringLiteral("↩"), false};
}

void LibraryEmptyActionPalette::setInputEvent(const std::optional<ActionPaletteInputEvent>& event) {
    const bool isNew = isNewEvent(m_inputEvent, event);
    m_inputEvent = event;
    if (isNew && event->input.kind == ActionPaletteInput::Kind::activate) {
        click();
    }
}

void LibraryEmptyActionPalette::click() {
    if (m_onTutorial) {
        m_onTutorial();
    }
}

} // namespace corvalo

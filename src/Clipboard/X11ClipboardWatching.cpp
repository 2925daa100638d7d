#include "Clipboard/X11ClipboardWatching.h"

#include "Clipboard/ClipboardStore.h"
#include "Clipboard/RecordedLargeTexts.h"
#include "Persistence/SettingsStore.h"
#include "Platform/AtspiBus.h"
#include "Platform/AtspiSourceContextReader.h"
#include "Platform/X11Display.h"

namespace corvalo {

namespace {

// The reader keeps what it reads through alive for as long as a reading holds a copy.
ClipboardController::SourceContextReader
atspiReader(const std::shared_ptr<AtspiBus>& bus, const std::shared_ptr<X11ApplicationWorkspace>& workspace,
            const std::shared_ptr<X11AccessibilityTrust>& trust) {
    auto reader = std::make_shared<const AtspiSourceContextReader>(bus, *workspace, *trust);
    return [reader, workspace, trust](qint32 processIdentifier, const QString& copiedText) {
        return reader->read(processIdentifier, copiedText);
    };
}

} // namespace

X11ClipboardWatching::X11ClipboardWatching(ClipboardStore& store, const SettingsStore& settings,
                                           HotKeyGrabSuspending* grabs)
    : m_bus(std::make_shared<AtspiBus>(x11::displayName().value_or(QByteArray()))),
      m_workspace(std::make_shared<X11ApplicationWorkspace>()), m_keystrokes(*m_workspace, grabs),
      m_trust(std::make_shared<X11AccessibilityTrust>(m_bus, m_keystrokes.isAvailable())),
      m_clipboard(X11Selection::clipboard), m_primarySelection(X11Selection::primary), m_writer(m_clipboard),
      m_controller(store, settings,
                   ClipboardController::Platform{
                       .pasteboard = m_clipboard,
                       .writer = m_writer,
                       .workspace = *m_workspace,
                       .keystrokes = m_keystrokes,
                       .primarySelection = &m_primarySelection,
                       .primarySelectionWriter = &m_primarySelection,
                   },
                   atspiReader(m_bus, m_workspace, m_trust)) {
    // A copy larger than the history's budget is refused while it is read.
    const auto readableBytes = [](const AppSettings& settings) {
        return qsizetype(qMax<qint64>(0, settings.largestReadableItemBytes()));
    };
    m_clipboard.setMaximumBytes(readableBytes(settings.settings()));
    QObject::connect(&settings, &SettingsStore::settingsChanged, &m_clipboard,
                     [this, readableBytes](const AppSettings& changed) {
                         m_clipboard.setMaximumBytes(readableBytes(changed));
                     });
    // A large text copied again is taken from the history, not decoded into a second copy.
    auto recorded = std::make_shared<RecordedLargeTexts>();
    recorded->updateFromStore(store.entries());
    QObject::connect(&store, &ClipboardStore::entriesChanged, &m_clipboard,
                     [recorded](const ClipboardRecords& entries) { recorded->updateFromStore(entries); });
    m_clipboard.setKnownTexts([recorded](QByteArrayView utf8) { return recorded->find(utf8); },
                              [recorded] { return recorded->texts(); });
}

X11ClipboardWatching::~X11ClipboardWatching() = default;

std::unique_ptr<X11ClipboardWatching> makeX11ClipboardController(ClipboardStore& store,
                                                                 const SettingsStore& settings,
                                                                 HotKeyGrabSuspending* grabs) {
    return std::make_unique<X11ClipboardWatching>(store, settings, grabs);
}

} // namespace corvalo

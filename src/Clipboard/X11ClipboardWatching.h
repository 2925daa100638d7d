#pragma once

#include "Clipboard/ClipboardController.h"
#include "Clipboard/ClipboardPasteboardWriting.h"
#include "Platform/X11AccessibilityTrust.h"
#include "Platform/X11ApplicationWorkspace.h"
#include "Platform/X11KeystrokePoster.h"
#include "Platform/X11Pasteboard.h"

#include <memory>

namespace corvalo {

class HotKeyGrabSuspending;

// The clipboard controller over the real X11 layers: the CLIPBOARD selection watched and
// written, PRIMARY for the selection of a terminal, EWMH for the application a copy came
// from, XTest for the copy keystroke and AT-SPI for the source window's context. The
// layers it builds are there for the rest of the program to share. Main thread only.
class X11ClipboardWatching {
public:
    // `grabs` steps the program's own hot-key grab aside while a keystroke is posted
    // (absent: none is held).
    X11ClipboardWatching(ClipboardStore& store, const SettingsStore& settings,
                         HotKeyGrabSuspending* grabs = nullptr);
    ~X11ClipboardWatching();
    X11ClipboardWatching(const X11ClipboardWatching&) = delete;
    X11ClipboardWatching& operator=(const X11ClipboardWatching&) = delete;

    ClipboardController& controller() { return m_controller; }
    ApplicationWorkspace& workspace() { return *m_workspace; }
    KeystrokePosting& keystrokes() { return m_keystrokes; }
    const AccessibilityTrust& accessibilityTrust() const { return *m_trust; }

private:
    // Shared with the source-context readings, which may outlive this object on their
    // worker thread.
    std::shared_ptr<AtspiBus> m_bus;
    std::shared_ptr<X11ApplicationWorkspace> m_workspace;
    X11KeystrokePoster m_keystrokes;
    std::shared_ptr<X11AccessibilityTrust> m_trust;
    X11Pasteboard m_clipboard;
    X11Pasteboard m_primarySelection;
    PasteboardWritingAdapter m_writer;
    ClipboardController m_controller;
};

// The controller for the program, over the X11 layers it needs.
std::unique_ptr<X11ClipboardWatching> makeX11ClipboardController(ClipboardStore& store,
                                                                 const SettingsStore& settings,
                                                                 HotKeyGrabSuspending* grabs = nullptr);

} // namespace corvalo

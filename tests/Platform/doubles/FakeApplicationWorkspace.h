#pragma once

#include "Platform/ApplicationWorkspace.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace corvalo::testing {

// A desktop for the callers of ApplicationWorkspace: the test says which application is
// in front and which have quit; activations are recorded and, unless refused, bring the
// application to the front.
class FakeApplicationWorkspace final : public ApplicationWorkspace {
public:
    std::optional<RunningApplication> frontmost;
    // Other applications' windows, for frontWindowOfProcess.
    QList<RunningApplication> otherWindows;
    // Windows of applications that have quit.
    QSet<quint64> terminatedWindows;
    // When set, activate() is recorded but changes nothing (a window manager that ignores it).
    bool ignoresActivation = false;
    QList<RunningApplication> activations;
    // The window whose client holds PRIMARY, if any.
    std::optional<quint64> primarySelectionOwner;
    // Where windows are on the desktop, in the X server's pixels.
    QHash<quint64, QRect> windowFrames;
    bool compositing = true;
    // The window with the X input focus; unset, the keyboard is in the front window.
    std::optional<quint64> keyboardWindow;

    std::optional<RunningApplication> frontmostApplication() override { return frontmost; }

    std::optional<RunningApplication> frontWindowOfProcess(qint32 processIdentifier) override {
        if (frontmost && frontmost->processIdentifier == processIdentifier) {
            return frontmost;
        }
        for (const RunningApplication& application : otherWindows) {
            if (application.processIdentifier == processIdentifier) {
                return application;
            }
        }
        return std::nullopt;
    }

    bool holdsKeyboard(const RunningApplication& application) override {
        const std::optional<quint64> focused =
            keyboardWindow ? keyboardWindow : (frontmost ? std::optional(frontmost->window) : std::nullopt);
        return focused == application.window;
    }

    bool activate(const RunningApplication& application) override {
        activations.append(application);
        if (terminatedWindows.contains(application.window)) {
            return false;
        }
        if (!ignoresActivation) {
            frontmost = application;
        }
        return true;
    }

    bool isTerminated(const RunningApplication& application) override {
        return terminatedWindows.contains(application.window);
    }

    bool holdsPrimarySelection(const RunningApplication& application) override {
        return primarySelectionOwner == application.window;
    }

    std::optional<QRect> windowFrame(const RunningApplication& application) override {
        const auto frame = windowFrames.constFind(application.window);
        return frame != windowFrames.cend() ? std::optional(*frame) : std::nullopt;
    }

    bool hasCompositingManager() override { return compositing; }
};

// An application the tests can put in front.
inline RunningApplication testApplication(quint64 window, qint32 processIdentifier, const QString& name,
                                          bool isTerminal = false) {
    RunningApplication application;
    application.window = window;
    application.processIdentifier = processIdentifier;
    application.windowInstance = name.toLower();
    application.windowClass = name;
    application.windowTitle = name + QStringLiteral(" window");
    application.localizedName = name;
    application.bundleIdentifier = QStringLiteral("org.example.") + name;
    application.isTerminal = isTerminal;
    return application;
}

} // namespace corvalo::testing

#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <optional>

namespace corvalo {

// The "presence" log: how the program switches between living in the tray only and
// behaving like an ordinary windowed application.
Q_DECLARE_LOGGING_CATEGORY(presenceLog)

// How the program presents itself. As an accessory it lives in the tray only and its
// floating panels stay above other applications' windows; as a regular application (while
// one of its user-facing windows is visible) the panels drop to the normal level.
enum class ActivationPolicy { regular, accessory };

// What the presence rules need to know about one top-level window.
struct PresenceWindowFacts {
    // The window's identifier (its object name); absent when it has none.
    std::optional<QString> identifier;
    QString title;
    bool visible = false;
    // Has a title bar (a framed window or dialog, not a popup, tooltip or frameless panel).
    bool titled = false;
    // The application's modal window.
    bool isModalWindow = false;
    // A save or open file dialog.
    bool isFileDialog = false;
    // The window about to close, left out of the count.
    bool excluded = false;
};

// The rules shared by the presence controller and the panel coordinator.
class ForegroundPresence {
public:
    ForegroundPresence() = delete;

    // Window identifiers, set as the windows' object names.
    static constexpr QLatin1StringView transientIdentifier{"corvalo.transient"};
    static constexpr QLatin1StringView onboardingIdentifier{"corvalo.onboarding"};
    static constexpr QLatin1StringView aboutIdentifier{"corvalo.about"};

    // "org.corvalo.Corvalo.userFacingWindowDidHide": what the panel coordinator announces
    // when it puts one of its panels away without closing it.
    static QString windowDidHideNotificationName();

    // Whether the window makes the program a regular application while it is visible:
    // the excluded window never; the modal window and file dialogs when visible; hidden
    // windows never; windows without identifier when titled; the transient panels never;
    // the tutorial and About panels always; an identifier containing "Settings" always;
    // any other identifier when titled.
    static bool isUserFacing(const PresenceWindowFacts& window);
    static qsizetype userFacingCount(const QList<PresenceWindowFacts>& windows);

    // Accessory while no user-facing window is visible, regular otherwise.
    static ActivationPolicy policyFor(qsizetype userFacingWindows);
    static QString policyName(ActivationPolicy policy);

    // "visible windows: <identifier or ->[<title>] ...; user-facing: N; policy: accessory".
    static QString refreshLogLine(const QList<PresenceWindowFacts>& windows, qsizetype userFacingWindows,
                                  ActivationPolicy policy);
};

} // namespace corvalo

#pragma once

#include <QObject>
#include <QString>

namespace corvalo {

// The program's update switch and its "Check for Updates…" action. On Linux updates
// come from the package manager, so no update feed is configured: the automatic-check
// setting is kept in the user defaults for the settings window, and a check the user
// asks for reports that there is no feed. Main thread only.
class SoftwareUpdateController : public QObject {
    Q_OBJECT

public:
    // "CorvaloAutomaticallyChecksForUpdates" in the user defaults; off until the user
    // turns it on.
    static const QString automaticChecksKey;

    explicit SoftwareUpdateController(QObject* parent = nullptr);

    // Read from the user defaults at every call; anything but a stored true or false
    // reads as off.
    bool automaticChecksEnabled() const;
    void setAutomaticChecksEnabled(bool enabled);

    // Whether a check can reach an update feed: never on Linux.
    bool hasUpdateFeed() const { return false; }

    // Answers with updateCheckUnavailable(); the caller brings the program to the front
    // to show it.
    void checkForUpdates();

    // "No update feed is configured…" in the display language.
    static QString noUpdateFeedMessage();

Q_SIGNALS:
    void automaticChecksEnabledChanged(bool enabled);
    void updateCheckUnavailable(const QString& message);
};

} // namespace corvalo

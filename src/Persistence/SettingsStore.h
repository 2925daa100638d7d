#pragma once

#include "Models/AppSettings.h"
#include "Persistence/JSONFile.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace corvalo {

// Who made a change of the settings.
enum class SettingsChange {
    byProgram, // kept in memory only while settings.json is held
    byUser,    // written even over a held settings.json, which is whole again from then on
};

// Owns the settings for the whole run. Loads settings.json once at creation, brings
// it to the current schema and writes it back at once; after that every assignment
// publishes and saves. A file that exists but cannot be read or decoded in full is read
// key by key and held: it stays byte for byte as it is until the user changes a setting,
// and the keys it could not give are named in the record's unreadableKeys (the limits
// among them remove nothing meanwhile). Main thread only.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    explicit SettingsStore(QObject* parent = nullptr);

    const AppSettings& settings() const { return m_settings; }
    // Every change is a whole record: read settings(), change a copy, assign it back.
    // Observers are told even when nothing changed. A failed save is dropped; the
    // next change tries again.
    void setSettings(const AppSettings& settings, SettingsChange change = SettingsChange::byProgram);
    // The same for a change the user sees being made (the settings window): the file
    // is written first, and only a saved value is published. On a failed save the
    // settings stay as they were and the error is answered. Without a usable file the
    // value lives in memory for the run, as with setSettings(). Always a change by the user.
    Expected<void, FileError> saveSettings(const AppSettings& settings);

    // Renewed whenever captureSourceContext changes. Background reading of a source
    // window copies it when it starts and applies its result only while it is unchanged.
    QUuid sourceContextGeneration() const { return m_sourceContextGeneration; }

    // A copy brought to the current schema; retention days clamped, a stale tutorial
    // reset, missing hot keys added, old default actions removed or recognised.
    static AppSettings migrated(AppSettings settings);
    // The action marked as the shipped default when its texts, normalised, are the
    // default's texts in some shipped localisation; otherwise unchanged.
    static CustomTransformAction adoptingBuiltInDefault(CustomTransformAction action);

Q_SIGNALS:
    void settingsChanged(const corvalo::AppSettings& settings);

private:
    void save() const;
    void publish(const AppSettings& settings);
    // A change by the user: the whole record is written from now on.
    AppSettings releasingHeldFile(AppSettings settings);

    AppSettings m_settings;
    QUuid m_sourceContextGeneration;
    // Absent when there is no data folder.
    std::optional<JSONFile> m_file;
    // The file on disk could not be read in full: left untouched until the user changes a setting.
    bool m_fileHeld = false;
};

} // namespace corvalo

#pragma once

#include "Intelligence/ModelAvailability.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace corvalo {

// Where the on-device model is served and what it can do, from the environment:
// CORVALO_MODEL_URL (the base of an OpenAI-compatible API on this computer, for
// example http://127.0.0.1:8080/v1), CORVALO_MODEL (the model to use; the first one
// the server lists when unset) and CORVALO_MODEL_LANGUAGES (the languages the model
// writes well, comma- or space-separated BCP-47 codes).
struct ModelServerConfiguration {
    QString configuredUrl; // as set; empty when no server is configured
    QUrl baseUrl;          // valid only when the address is usable (on this computer)
    QString model;
    QStringList languages;

    static ModelServerConfiguration fromEnvironment();
    static ModelServerConfiguration make(const QString& url, const QString& model = {},
                                         const QString& languages = {});

    // Not enabled without an address, not eligible for one that is not on this
    // computer; else available as far as the address goes.
    FoundationModelAvailability addressAvailability() const;
    bool isUsable() const { return addressAvailability() == FoundationModelAvailability::available; }

    // Whether the model writes the language (its primary subtag is listed).
    bool supportsLanguage(const QString& code) const;

    // The address of an endpoint below the base ("models", "chat/completions").
    QUrl endpoint(const QString& path) const;

    // http or https to a loopback address (127.0.0.0/8, ::1) or localhost.
    static bool isLoopbackUrl(const QUrl& url);

    static const QStringList defaultLanguages;
};

} // namespace corvalo

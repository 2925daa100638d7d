#include "FuzzTargets.h"

#include "DamagedHistory.h"

namespace corvalo::fuzz {

const QList<NamedTarget>& targets() {
    static const QList<NamedTarget> all{
        {QStringLiteral("clipboard_history"), clipboardHistory},
        {QStringLiteral("screenshot_history"), screenshotHistory},
        {QStringLiteral("snippet_history"), snippetHistory},
        {QStringLiteral("damaged_history"), damagedHistoryKeepsIntactRecords},
        {QStringLiteral("settings_file"), settingsFile},
        {QStringLiteral("http_answer"), httpAnswer},
        {QStringLiteral("event_stream"), eventStream},
        {QStringLiteral("model_answer"), modelAnswer},
        {QStringLiteral("clipboard_image"), clipboardImage},
        {QStringLiteral("clipboard_targets"), clipboardTargets},
        {QStringLiteral("barcode_reader"), barcodeReader},
        {QStringLiteral("page_transcript"), pageTranscript},
        {QStringLiteral("sensitive_text_screen"), sensitiveTextScreen},
        {QStringLiteral("protected_text_codec"), protectedTextCodec},
    };
    return all;
}

const NamedTarget* targetNamed(const QString& name) {
    for (const NamedTarget& target : targets()) {
        if (target.name == name) {
            return &target;
        }
    }
    return nullptr;
}

} // namespace corvalo::fuzz

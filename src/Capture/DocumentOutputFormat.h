#pragma once

#include "Models/RawValue.h"

#include <QString>

#include <array>
#include <utility>

namespace corvalo {

// The forms a recognised table can be copied in, in the order the format menu lists them.
enum class DocumentOutputFormat { plainText, tsv, csv, markdown, json, html, xml };

template <> struct RawValues<DocumentOutputFormat> {
    static constexpr std::array cases{std::pair{DocumentOutputFormat::plainText, "plainText"},
                                      std::pair{DocumentOutputFormat::tsv, "tsv"},
                                      std::pair{DocumentOutputFormat::csv, "csv"},
                                      std::pair{DocumentOutputFormat::markdown, "markdown"},
                                      std::pair{DocumentOutputFormat::json, "json"},
                                      std::pair{DocumentOutputFormat::html, "html"},
                                      std::pair{DocumentOutputFormat::xml, "xml"}};
};

// The format's name as the menu shows it and the recorded copy is named after ("OCR · CSV").
// The same in every display language, so never looked up.
inline QString documentOutputFormatLabel(DocumentOutputFormat format) {
    switch (format) {
    case DocumentOutputFormat::plainText:
        return QStringLiteral("Text");
    case DocumentOutputFormat::tsv:
        return QStringLiteral("TSV");
    case DocumentOutputFormat::csv:
        return QStringLiteral("CSV");
    case DocumentOutputFormat::markdown:
        return QStringLiteral("Markdown");
    case DocumentOutputFormat::json:
        return QStringLiteral("JSON");
    case DocumentOutputFormat::html:
        return QStringLiteral("HTML");
    case DocumentOutputFormat::xml:
        return QStringLiteral("XML");
    }
    return {};
}

} // namespace corvalo

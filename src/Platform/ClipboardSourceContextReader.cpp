#include "Platform/ClipboardSourceContextReader.h"

#include "Models/TextRules.h"

#include <QStringView>

#include <algorithm>

#include <unicode/uchar.h>

namespace corvalo {

namespace {

// The text without line breaks and object replacement characters (U+FFFC), which
// applications put into a selection or a copy differently.
QList<char32_t> reducedScalars(const QString& text) {
    QList<char32_t> scalars;
    for (const char32_t scalar : QStringView(text).toUcs4()) {
        if (!text::isNewline(scalar) && scalar != 0xfffc) {
            scalars.append(scalar);
        }
    }
    return scalars;
}

bool fitsReadingLimit(const QString& text) {
    return text::fitsUTF8Bytes(text, ClipboardSourceContextReader::maximumTextUTF8Bytes);
}

std::optional<QString> titleOf(const std::optional<SourceWindow>& window) {
    return window ? window->title : std::nullopt;
}

} // namespace

bool ClipboardSourceContextReader::selectionMatches(const std::optional<QString>& selection,
                                                    const QString& copiedText) {
    if (!selection || !fitsReadingLimit(*selection) || !fitsReadingLimit(copiedText)) {
        return false;
    }
    const QList<char32_t> copied = reducedScalars(copiedText);
    const bool hasVisibleScalar = std::any_of(
        copied.begin(), copied.end(), [](char32_t scalar) { return !u_isUWhiteSpace(UChar32(scalar)); });
    if (!hasVisibleScalar) {
        return false;
    }
    return reducedScalars(*selection) == copied;
}

std::optional<ClipboardSourceContext>
ClipboardSourceContextReader::read(SourceAccessibility& application, const QString& copiedText,
                                   const std::function<bool()>& isWithinDeadline) {
    if (copiedText.isEmpty() || !fitsReadingLimit(copiedText) || !isWithinDeadline()) {
        return std::nullopt;
    }

    const auto focused = application.focusedElement();
    if (!focused || !selectionMatches(application.selectedText(*focused), copiedText)) {
        return std::nullopt;
    }
    const auto window = application.window();
    if (!window) {
        return std::nullopt;
    }
    const std::optional<QString> title = window->title;
    const std::optional<QString> address = application.documentAddress(*focused);

    // A second reading must agree: the focus, the selection, the title and the address
    // may all have moved while the first one was taken.
    const auto focusedAgain = application.focusedElement();
    if (!focusedAgain || *focusedAgain != *focused ||
        !selectionMatches(application.selectedText(*focusedAgain), copiedText)) {
        return std::nullopt;
    }
    if (titleOf(application.window()) != title || application.documentAddress(*focusedAgain) != address) {
        return std::nullopt;
    }
    if (!isWithinDeadline()) {
        return std::nullopt;
    }
    return ClipboardSourceContext::normalized(title, address);
}

} // namespace corvalo

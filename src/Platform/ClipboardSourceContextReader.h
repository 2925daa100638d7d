#pragma once

#include "Models/ClipboardSourceContext.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvalo {

// One element of an application's accessibility tree, as its service names it.
struct AccessibleElement {
    QString service;
    QString path;

    friend bool operator==(const AccessibleElement&, const AccessibleElement&) = default;
};

// The window a copy came from.
struct SourceWindow {
    std::optional<QString> title;

    friend bool operator==(const SourceWindow&, const SourceWindow&) = default;
};

// One application's accessibility, as far as the source-context reading needs it.
// Every question may go unanswered (nothing), which counts as an absent value.
class SourceAccessibility {
public:
    virtual ~SourceAccessibility() = default;

    // The element that has the keyboard focus.
    virtual std::optional<AccessibleElement> focusedElement() = 0;
    // The text selected in an element.
    virtual std::optional<QString> selectedText(const AccessibleElement& element) = 0;
    // The address of the document or web page an element belongs to.
    virtual std::optional<QString> documentAddress(const AccessibleElement& element) = 0;
    // The application's window.
    virtual std::optional<SourceWindow> window() = 0;
};

// Where a copied text came from: the title of its window and the address of its
// document, accepted only when the application's selection is the copied text and a
// second reading gives the same answer, within a deadline.
class ClipboardSourceContextReader {
public:
    ClipboardSourceContextReader() = delete;

    // Texts longer than this (in UTF-8) are never read or compared.
    static constexpr qsizetype maximumTextUTF8Bytes = 65536;

    // The context of `copiedText`, or nothing. `isWithinDeadline` is asked before and
    // after the readings.
    static std::optional<ClipboardSourceContext> read(SourceAccessibility& application,
                                                      const QString& copiedText,
                                                      const std::function<bool()>& isWithinDeadline);

    // Whether a selection is the copied text, line breaks and object replacement
    // characters aside; a copied text of only white space never matches.
    static bool selectionMatches(const std::optional<QString>& selection, const QString& copiedText);
};

} // namespace corvalo

#pragma once

#include "UI/Details/ScreenshotDetailPane.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QShortcut;

namespace corvalo {

class ActionButton;
class RecognizedTextBlockView;

// A screenshot's recognised text: under an "OCR" heading once there is text, with the
// format menu and the Copy button (⌃C) when a table was recognised; else the reading or
// nothing-read note. The chosen format is kept by the `ScreenshotTableFormatChoice` it
// is given, which outlives the pane.
class ScreenshotTextSectionView : public QWidget {
    Q_OBJECT

public:
    ScreenshotTextSectionView(ScreenshotTableFormatChoice* formatChoice, QWidget* parent = nullptr);

    void setSection(const ScreenshotTextSection& section);
    const ScreenshotTextSection& section() const { return m_section; }

    QWidget* heading() const { return m_heading; }
    QComboBox* formatMenu() const { return m_formats; }
    ActionButton* copyButton() const { return m_copy; }
    QShortcut* copyShortcut() const { return m_copyShortcut; }
    RecognizedTextBlockView* block() const { return m_block; }

    // What the Copy button and ⌃C do: asks for the table in the chosen format. False, and
    // nothing asked, without a table.
    bool requestCopy();

Q_SIGNALS:
    // Copy the recognised table in this format.
    void formattedCopyRequested(corvalo::DocumentOutputFormat format);

private:
    ScreenshotTableFormatChoice* m_choice;
    ScreenshotTextSection m_section;
    QWidget* m_heading;
    QComboBox* m_formats;
    ActionButton* m_copy;
    QShortcut* m_copyShortcut;
    RecognizedTextBlockView* m_block;
};

} // namespace corvalo

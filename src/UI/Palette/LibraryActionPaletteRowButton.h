#pragma once

#include "UI/Palette/LibraryActionCommands.h"

#include <QAbstractButton>

namespace corvalo {

class KeyHint;

// One command of the palette: its symbol and title at the leading end and its key badge at
// the trailing end, the whole width taking clicks. The highlight follows the palette's
// selection, which the pointer moves on entering the row. Only the pointer's own movement
// counts: a row that scrolls or appears under a resting pointer is not entered. Never
// takes the focus: the search field keeps typing while the palette is open.
class LibraryActionPaletteRowButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int horizontalInset = 8;
    static constexpr int verticalInset = 6;
    static constexpr qreal highlightRadius = 8;
    static constexpr qreal highlightOpacity = 0.18;
    static constexpr int labelSpacing = 7;

    // `row` is a command's row, never a divider.
    explicit LibraryActionPaletteRowButton(const LibraryActionPaletteRow& row, QWidget* parent = nullptr);

    const LibraryActionPaletteRow& row() const { return m_row; }
    const LibraryActionCommand& command() const { return *m_row.command; }
    // The badge of the row's key; none for a row without one.
    KeyHint* keyHint() const { return m_keyHint; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // The colour the symbol and title are drawn in: the destructive red for Delete.
    QColor contentColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void hovered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int iconExtent() const;

    LibraryActionPaletteRow m_row;
    bool m_highlighted = false;
    bool m_pointerInside = false;
    KeyHint* m_keyHint = nullptr;
};

// The thin line between groups of commands.
class LibraryActionPaletteDivider : public QWidget {
    Q_OBJECT

public:
    explicit LibraryActionPaletteDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace corvalo

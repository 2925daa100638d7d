#pragma once

#include "UI/Sheets/LibraryPartsPicker.h"

#include <QWidget>

namespace corvalo {

class KeyHint;

// One row of the parts picker: the kind's label in a fixed column, the value on one line
// shortened in its middle (whole in the tooltip), and on the selected row a highlight and
// the "↩" badge. Pointing at it selects it; clicking uses it.
class LibraryPartsPickerRowView : public QWidget {
    Q_OBJECT

public:
    LibraryPartsPickerRowView(int index, const LibraryPartsPickerRow& row, QWidget* parent = nullptr);

    int index() const { return m_index; }
    const LibraryPartsPickerRow& row() const { return m_row; }
    void setSelected(bool selected);
    bool isSelected() const { return m_row.isSelected; }
    // The value as drawn at the current width.
    QString shownValue() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void hovered(int index);
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFont valueFont() const;
    QRect valueRect() const;
    void placeBadge();

    int m_index;
    LibraryPartsPickerRow m_row;
    KeyHint* m_badge;
};

} // namespace corvalo

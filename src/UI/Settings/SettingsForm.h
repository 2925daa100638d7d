#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QVBoxLayout;

namespace corvalo {

// The pieces the settings tabs are built of: titled sections of rows, caption hints,
// labelled rows and coloured status labels. A tab's texts and values are set again by
// its refresh(), so the pieces keep no texts of their own.

// A titled group of rows in a grouped form.
class SettingsSection : public QGroupBox {
    Q_OBJECT

public:
    explicit SettingsSection(QWidget* parent = nullptr);
    // Adds a row; the section owns it.
    template <typename T> T* add(T* row) {
        addRow(row);
        return row;
    }
    void addRow(QWidget* row);
    void addLayout(QBoxLayout* layout);

private:
    QVBoxLayout* m_rows;
};

// A caption-sized text in the secondary colour that wraps.
class SettingsHint : public QLabel {
    Q_OBJECT

public:
    explicit SettingsHint(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
};

// A row with a label on the leading side and a value widget on the trailing side.
class SettingsLabelledRow : public QWidget {
    Q_OBJECT

public:
    SettingsLabelledRow(QWidget* value, QWidget* parent = nullptr);
    QLabel* label() const { return m_label; }
    QWidget* value() const { return m_value; }

private:
    QLabel* m_label;
    QWidget* m_value;
};

// A symbol and a text in one colour: a permission's status, a warning, an error line.
class SettingsStatusLabel : public QWidget {
    Q_OBJECT

public:
    explicit SettingsStatusLabel(QWidget* parent = nullptr);
    // An empty symbol shows the text alone.
    void setStatus(const QString& symbol, const QString& text, const QColor& color);
    // Long texts wrap unless the label sits beside another one.
    void setWrapping(bool wraps);
    QString text() const;
    QString symbol() const { return m_symbolName; }
    QColor color() const { return m_color; }

private:
    QLabel* m_symbol;
    QLabel* m_text;
    QString m_symbolName;
    QColor m_color;
};

// A tab's page: its content in a scroll area without a frame, so that a long form
// scrolls inside the fixed window.
QScrollArea* makeSettingsScrollPage(QWidget* content);

// The orange of warnings and missing permissions, the green of granted ones.
QColor settingsWarningColor();
QColor settingsGrantedColor();

} // namespace corvalo

#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace corvalo {

// One language pop-up of the transform panel with its key badge: pressing the badge (or
// its shortcut, which the panel carries out) opens the menu, so a language is chosen
// with the keyboard alone. Each option carries its language code.
class TransformLanguagePicker : public QWidget {
    Q_OBJECT

public:
    struct Option {
        QString code;
        QString title;
        friend bool operator==(const Option&, const Option&) = default;
    };

    // label: the visible name (empty: none); glyph: the badge text ("⌃L").
    TransformLanguagePicker(const QString& name, const QString& glyph, const QString& badgeHelp,
                            bool showsName, int popUpWidth, QWidget* parent = nullptr);

    // Rebuilds the menu only when the options differ; keeps the selection.
    void setOptions(const QList<Option>& options);
    // Selects the option with the code; an unknown code leaves the selection as it is.
    void setSelection(const QString& code);
    QString selection() const;
    // Opens the menu when the picker's window is visible.
    void openMenu();

    QComboBox* popUp() const { return m_popUp; }
    // The menu is open, or closed a moment ago (by the key that is being handled).
    bool menuIsOrWasJustOpen() const;

Q_SIGNALS:
    void selectionChosen(const QString& code);

private:
    QList<Option> m_options;
    QPushButton* m_badge;
    QComboBox* m_popUp;
};

} // namespace corvalo

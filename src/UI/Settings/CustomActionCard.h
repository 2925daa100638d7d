#pragma once

#include "Models/TransformActions.h"

#include <QFrame>
#include <QUuid>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace corvalo {

// One custom action as an editable card: name, key, "Enabled", delete, the
// instructions and the automatic copy of the result. The card is updated in place, and
// a field is written only when its text differs, so typing keeps its cursor. Every
// edit is reported at once.
class CustomActionCard : public QFrame {
    Q_OBJECT

public:
    explicit CustomActionCard(const CustomTransformAction& action, QWidget* parent = nullptr);

    const QUuid& actionID() const { return m_id; }
    // Shows the action as it is stored now (the shipped default in the display language).
    void setAction(const CustomTransformAction& action);
    void retranslate();

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* keyField() const { return m_key; }
    QCheckBox* enabledSwitch() const { return m_enabled; }
    QToolButton* deleteButton() const { return m_delete; }
    QPlainTextEdit* instructionsEditor() const { return m_instructions; }
    QCheckBox* autoCopySwitch() const { return m_autoCopy; }

Q_SIGNALS:
    void nameEdited(const QUuid& id, const QString& name);
    void keyEdited(const QUuid& id, const QString& text);
    void enabledChanged(const QUuid& id, bool enabled);
    void deleteRequested(const QUuid& id);
    void instructionsEdited(const QUuid& id, const QString& instructions);
    void autoCopyChanged(const QUuid& id, bool copies);

private:
    QUuid m_id;
    QLineEdit* m_name;
    QLineEdit* m_key;
    QCheckBox* m_enabled;
    QToolButton* m_delete;
    QPlainTextEdit* m_instructions;
    QLabel* m_resultTitle;
    QLabel* m_resultDescription;
    QCheckBox* m_autoCopy;
    bool m_updating = false;
};

} // namespace corvalo

#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;

namespace corvalo {

class KeyHint;

// The library's search field: a capsule on the glass holding a magnifying glass, the
// text field, a clear button while there is text, and a key hint at the end. Where the
// row it sits in is short of room the key hint gives way (the hint row under the header
// names the same keys); the text field keeps room for a few words.
class CorvaloGlassSearchField : public QWidget {
    Q_OBJECT

public:
    // Sees every key press (and its repeats) before the text field does; true when it
    // handled the key, which the text field then never sees. Releases are not passed on.
    using KeyPressHandler = std::function<bool(QKeyEvent* event)>;

    static constexpr int fixedHeight = 38;
    // The room the text field keeps, in average characters of its font.
    static constexpr int fewWordsCharacters = 16;

    // `prompt` and `keyHint` are shown as given (already in the display language).
    CorvaloGlassSearchField(const QString& prompt, const QString& keyHint, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setPrompt(const QString& prompt);
    void setKeyHint(const QString& keyHint);
    void setKeyPressHandler(KeyPressHandler handler);

    // Gives the text field the keyboard focus.
    void focusField();
    bool isFieldFocused() const;

    QLineEdit* lineEdit() const { return m_field; }
    QToolButton* clearButton() const { return m_clear; }
    KeyHint* keyHint() const { return m_keyHint; }

    // As narrow as the capsule gets: the key hint hidden, the text field a few words wide.
    QSize minimumSizeHint() const override;
    // Whether the key hint may show where there is room for it; a row that is short of
    // room for its other parts keeps it hidden, since it gives way first.
    void setKeyHintAllowed(bool allowed);

Q_SIGNALS:
    void textChanged(const QString& text);
    // Return or Enter in the field.
    void submitted();
    void fieldFocusChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    // Shows the key hint where the capsule has room for it beside a few words' field.
    void placeKeyHint();

    QLabel* m_magnifier;
    QLineEdit* m_field;
    QToolButton* m_clear;
    KeyHint* m_keyHint;
    KeyPressHandler m_onKeyPress;
    bool m_keyHintAllowed = true;
};

} // namespace corvalo

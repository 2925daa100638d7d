#pragma once

#include "UI/Library/LibraryKeyboard.h"

#include <QObject>

#include <functional>

namespace corvalo {

// Puts the panel's key table in front of the object it watches (the search field and the
// panel content): a press the table takes is carried out through `commandTriggered` and
// never reaches the watched object, so the field's own editing keys (⌃K, ⌃U, ⌃E...) and
// window shortcuts cannot take the panel's keys. Presses the table leaves alone go on
// untouched; held keys repeat their command.
class LibraryKeyEventFilter : public QObject {
    Q_OBJECT

public:
    using ContextProvider = std::function<LibraryKeyContext()>;

    explicit LibraryKeyEventFilter(ContextProvider context, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void commandTriggered(const corvalo::LibraryPanelCommand& command);

private:
    ContextProvider m_context;
};

} // namespace corvalo

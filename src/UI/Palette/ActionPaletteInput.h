#pragma once

#include <QUuid>

namespace corvalo {

// One key press the library panel forwards to its command palette: the palette has no key
// handler of its own for its command list.
struct ActionPaletteInput {
    enum class Kind {
        move,            // move the command selection by `step` rows
        activate,        // run the selected command, or the typed instruction
        openInstruction, // show the instruction composer
    };

    Kind kind = Kind::activate;
    int step = 0; // rows, for `move`

    static ActionPaletteInput move(int step) { return {Kind::move, step}; }
    static ActionPaletteInput activate() { return {Kind::activate, 0}; }
    static ActionPaletteInput openInstruction() { return {Kind::openInstruction, 0}; }

    friend bool operator==(const ActionPaletteInput&, const ActionPaletteInput&) = default;
};

// An input with an identifier of its own for every press, so that the same input twice in
// a row still reads as two presses. Events are equal exactly when their ids are.
struct ActionPaletteInputEvent {
    QUuid id;
    ActionPaletteInput input;

    static ActionPaletteInputEvent make(ActionPaletteInput input) { return {QUuid::createUuid(), input}; }

    friend bool operator==(const ActionPaletteInputEvent& lhs, const ActionPaletteInputEvent& rhs) {
        return lhs.id == rhs.id;
    }
};

} // namespace corvalo

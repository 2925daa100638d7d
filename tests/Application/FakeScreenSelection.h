#pragma once

#include "Capture/ScreenSelecting.h"

#include <QList>

#include <utility>

#include <gtest/gtest.h>

namespace corvalo::testing {

// The overlay as the model sees it: the test ends each selection itself.
class FakeScreenSelection final : public ScreenSelecting {
public:
    void begin(const ScreenSelectionPresentation& presentation, Completion completion) override {
        presentations.append(presentation);
        completions.append(completion);
        current = std::move(completion);
    }
    void tearDownSelection() override {
        ++teardowns;
        current = nullptr;
    }
    // The user chose an area, or pressed Escape, in the selection that is up.
    void end(const Outcome& outcome) {
        ASSERT_TRUE(current);
        Completion completion = std::exchange(current, nullptr);
        completion(outcome);
    }

    QList<ScreenSelectionPresentation> presentations;
    QList<Completion> completions;
    Completion current;
    int teardowns = 0;
};

} // namespace corvalo::testing

#pragma once

#include "Models/RawValue.h"

#include <array>
#include <utility>

namespace corvalo {

// Whether choosing a library item only copies it, or also pastes it into the
// application the user was working in.
enum class HistorySelectionMode { copy, paste };

template <> struct RawValues<HistorySelectionMode> {
    static constexpr std::array cases{std::pair{HistorySelectionMode::copy, "copy"},
                                      std::pair{HistorySelectionMode::paste, "paste"}};
};

} // namespace corvalo

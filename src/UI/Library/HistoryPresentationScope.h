#pragma once

#include "Models/RawValue.h"

#include <array>
#include <utility>

namespace corvalo {

// Which library the panel shows: everything, or the snippets only.
enum class HistoryPresentationScope { all, snippets };

template <> struct RawValues<HistoryPresentationScope> {
    static constexpr std::array cases{std::pair{HistoryPresentationScope::all, "all"},
                                      std::pair{HistoryPresentationScope::snippets, "snippets"}};
};

} // namespace corvalo

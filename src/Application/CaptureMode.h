#pragma once

#include "Models/RawValue.h"

#include <array>
#include <utility>

namespace corvalo {

// The two kinds of capture run: keep the dragged area as a screenshot, or copy its
// recognised text.
enum class CaptureMode { screenshot, ocr };

template <> struct RawValues<CaptureMode> {
    static constexpr std::array cases{std::pair{CaptureMode::screenshot, "screenshot"},
                                      std::pair{CaptureMode::ocr, "ocr"}};
};

} // namespace corvalo

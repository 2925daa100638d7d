#include "UI/Sheets/ScreenFittedHeight.h"

#include <algorithm>

namespace corvalo::ScreenFittedHeight {

qreal limit(std::optional<qreal> visibleScreenHeight) {
    if (!visibleScreenHeight) {
        return maximum;
    }
    return std::clamp(*visibleScreenHeight - screenMargin, minimum, maximum);
}

qreal fitted(qreal contentHeight, std::optional<qreal> visibleScreenHeight) {
    return std::min(limit(visibleScreenHeight), std::max(contentHeight, minimum));
}

} // namespace corvalo::ScreenFittedHeight

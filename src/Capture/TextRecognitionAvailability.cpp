#include "Capture/TextRecognitionAvailability.h"

namespace corvalo {

void TextRecognitionAvailability::record(const Expected<OCRResult, OCRError>& outcome) {
    // A failure inside the engine shows as well as a reading that the module has loaded.
    if (outcome || outcome.error().code == OCRError::Code::engineFailed) {
        if (m_unavailable) {
            m_unavailable.reset();
            Q_EMIT changed();
            Q_EMIT restored();
        }
        return;
    }
    if (outcome.error().code == OCRError::Code::engineUnavailable && m_unavailable != outcome.error()) {
        m_unavailable = outcome.error();
        Q_EMIT changed();
    }
}

} // namespace corvalo

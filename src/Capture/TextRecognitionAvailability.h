#pragma once

#include "Models/Expected.h"
#include "Models/OCRError.h"
#include "Models/OCRResult.h"

#include <QObject>

#include <optional>

namespace corvalo {

// Whether text recognition can run, as the last recognition that got as far as the
// engine found: not available once the engine could not be loaded (the error says where
// and why), available again after the next recognition that read an image. Nothing is
// known before the first recognition. Main thread.
class TextRecognitionAvailability : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Why recognition is not available, or none while it is (or nothing is known).
    const std::optional<OCRError>& unavailable() const { return m_unavailable; }

    // Takes in what one recognition ended with; other failures (a cancellation, an
    // unreadable image) say nothing about the engine and change nothing.
    void record(const Expected<OCRResult, OCRError>& outcome);

Q_SIGNALS:
    void changed();
    // Recognition works again after it was not available.
    void restored();

private:
    std::optional<OCRError> m_unavailable;
};

} // namespace corvalo

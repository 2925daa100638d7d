#pragma once

#include "Platform/TextRecognizing.h"

#include <QString>

namespace corvalo {

// The text recognition engine lives in a module of its own (corvalo_text_recognition.so):
// the engine and the thirty-odd libraries only it needs are mapped the first time an
// image is read, not at every start. This is all the program and the module share.

// What the program hands the module.
struct TextRecognitionModuleHost {
    QString dataPath; // the tessdata folder
    // Runs after engines were ended: hands the memory they left free back to the system.
    void (*enginesEnded)() = nullptr;
};

// The module's one exported function: a new engine the caller owns.
using CreateTextRecognizer = TextRecognizing* (*)(const TextRecognitionModuleHost& host);
// Its name carries the version of this interface, so that a module built for another
// one is not used.
inline constexpr char createTextRecognizerSymbol[] = "corvalo_create_text_recognizer_v1";
inline constexpr char textRecognitionModuleFileName[] = "corvalo_text_recognition.so";

} // namespace corvalo

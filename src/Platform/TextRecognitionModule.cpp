// The entry point of the text recognition module. Everything else in the module stays
// hidden: its copies of the program's helpers never meet the program's own.
#include "Platform/TextRecognitionModule.h"
#include "Platform/TesseractTextRecognizer.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT corvalo::TextRecognizing*
corvalo_create_text_recognizer_v1(const corvalo::TextRecognitionModuleHost& host) {
    return new corvalo::TesseractTextRecognizer(host.dataPath, &std::chrono::steady_clock::now,
                                                host.enginesEnded);
}

static_assert(std::is_same_v<decltype(&corvalo_create_text_recognizer_v1), corvalo::CreateTextRecognizer>);

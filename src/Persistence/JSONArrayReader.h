#pragma once

#include "Persistence/FileBytes.h"

#include <QJsonValue>

#include <functional>

namespace corvalo {

// Reads a JSON document that is one array, an element at a time: each element is parsed
// on its own and handed on, so the parsed form of the whole document is never held, and
// the bytes of the elements already handed on go back to the system as reading goes on.
// Accepts exactly the documents QJsonDocument accepts (a UTF-8 byte order mark, any
// whitespace), and parses each element with it.
class JSONArrayReader {
public:
    enum class Outcome {
        read,     // every element was handed on
        notJSON,  // not one JSON document; elements may have been handed on before this was found
        notArray, // a JSON object, not an array
        stopped,  // `take` asked to stop
    };

    // `take` answers whether to go on.
    static Outcome read(FileBytes& bytes, const std::function<bool(QJsonValue element)>& take);
};

} // namespace corvalo

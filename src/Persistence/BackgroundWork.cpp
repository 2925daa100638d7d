#include "Persistence/BackgroundWork.h"

#include <QLoggingCategory>

#include <cxxabi.h>

#include <cstdlib>

namespace corvalo::background_work {

namespace {

Q_LOGGING_CATEGORY(backgroundLog, "org.corvalo.Corvalo.background", QtWarningMsg)

} // namespace

void noteException(const std::type_info* type) {
    if (!type) {
        qCWarning(backgroundLog, "a background task ended in an exception of unknown type; its result "
                                 "counts as failed");
        return;
    }
    int status = 0;
    char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    qCWarning(backgroundLog, "a background task ended in an exception (%s); its result counts as failed",
              status == 0 && readable ? readable : type->name());
    std::free(readable);
}

} // namespace corvalo::background_work

// The libFuzzer entry of one target's binary (its name comes from the build): a core
// application object and a temporary home for the whole run, as the tests have, then
// every input the fuzzer makes goes to the target.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "support/TemporaryHome.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

corvalo::fuzz::Target target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Both live as long as the process: the application keeps a reference to argc.
    static corvalo::testing::TemporaryHome* home = new corvalo::testing::TemporaryHome();
    static QCoreApplication* application = new QCoreApplication(*argc, *argv);
    (void)home;
    (void)application;
    const corvalo::fuzz::NamedTarget* named = corvalo::fuzz::targetNamed(QStringLiteral(CORVALO_FUZZ_TARGET));
    corvalo::fuzz::require(named != nullptr, "the target of this binary exists");
    target = named->run;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}

#include "Platform/X11AccessibilityTrust.h"

#include "Platform/AtspiBus.h"

#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace corvalo {

namespace {

using Clock = std::chrono::steady_clock;

// The time a background probe may take.
constexpr std::chrono::milliseconds probeTimeout{500};

} // namespace

struct X11AccessibilityTrust::State {
    explicit State(std::shared_ptr<AtspiBus> bus) : bus(std::move(bus)) {}

    const std::shared_ptr<AtspiBus> bus;
    std::atomic<bool> busAnswers{false};
    std::atomic<bool> probing{false};
    std::atomic<Clock::rep> answeredAt{0};
    std::chrono::milliseconds maximumAge{0};

    bool probe(std::chrono::milliseconds timeout) {
        const bool answers = bus->answers(timeout);
        busAnswers = answers;
        answeredAt = Clock::now().time_since_epoch().count();
        return answers;
    }

    // Starts one background probe unless one is running; it holds the state alive.
    static void probeInBackground(const std::shared_ptr<State>& state) {
        if (state->probing.exchange(true)) {
            return;
        }
        (void)QtConcurrent::run([state] {
            state->probe(probeTimeout);
            state->probing = false;
        });
    }

    bool isStale() const {
        const auto age = Clock::now() - Clock::time_point(Clock::duration(answeredAt.load()));
        return answeredAt.load() == 0 || age > maximumAge;
    }
};

X11AccessibilityTrust::X11AccessibilityTrust(std::shared_ptr<AtspiBus> bus, bool keystrokesAvailable,
                                             std::chrono::milliseconds maximumAge)
    : m_state(std::make_shared<State>(std::move(bus))), m_keystrokesAvailable(keystrokesAvailable) {
    m_state->maximumAge = maximumAge;
    State::probeInBackground(m_state);
}

X11AccessibilityTrust::~X11AccessibilityTrust() = default;

bool X11AccessibilityTrust::isTrusted() const {
    return m_keystrokesAvailable;
}

bool X11AccessibilityTrust::readsAccessibleContent() const {
    if (m_state->isStale()) {
        State::probeInBackground(m_state);
    }
    return m_state->busAnswers;
}

bool X11AccessibilityTrust::refresh(std::chrono::milliseconds timeout) {
    return m_state->probe(timeout);
}

} // namespace corvalo

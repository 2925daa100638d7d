#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace corvalo {

// Started Tesseract engines, kept per language set ("jpn+eng") and handed to one thread
// at a time. Starting one costs a few hundred milliseconds, so a returned engine stays
// warm for the next call; an engine left unused for `keepWarm` is ended by
// `releaseIdle()`. After engines were ended `enginesEnded` runs (on the thread that ended
// them), to hand the tens of megabytes they leave free in the allocator back to the
// system. Thread-safe.
class TesseractEnginePool {
public:
    struct EngineDeleter {
        void operator()(tesseract::TessBaseAPI* engine) const;
    };
    using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::seconds keepWarm{20};

    explicit TesseractEnginePool(QString dataPath, Clock clock = &std::chrono::steady_clock::now,
                                 std::function<void()> enginesEnded = {});
    ~TesseractEnginePool();

    // An idle engine for the language set, or a new one; null when it cannot start.
    Engine take(const QString& languageSet);
    void give(const QString& languageSet, Engine engine);

    // Ends the engines unused for `keepWarm` or longer; the number ended.
    qsizetype releaseIdle();
    qsizetype idleCount() const;

private:
    struct Idle {
        Engine engine;
        std::chrono::steady_clock::time_point since;
    };

    // Ends engines taken out of the pool, outside its lock.
    void end(std::vector<Engine> engines) const;

    const QString m_dataPath;
    const Clock m_clock;
    const std::function<void()> m_enginesEnded;
    mutable std::mutex m_mutex;
    std::map<QString, std::vector<Idle>> m_idle; // guarded by m_mutex
    QList<QString> m_recentSets;                 // most recent last; guarded by m_mutex
};

} // namespace corvalo

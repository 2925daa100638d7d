#include "Platform/TesseractEnginePool.h"

#include <tesseract/baseapi.h>

#include <QFileInfo>

#include <algorithm>

namespace corvalo {

namespace {

constexpr std::size_t maximumIdleEnginesPerSet = 2;
constexpr std::size_t maximumLanguageSets = 4;

} // namespace

void TesseractEnginePool::EngineDeleter::operator()(tesseract::TessBaseAPI* engine) const {
    if (engine) {
        engine->End();
        delete engine;
    }
}

TesseractEnginePool::TesseractEnginePool(QString dataPath, Clock clock, std::function<void()> enginesEnded)
    : m_dataPath(std::move(dataPath)), m_clock(std::move(clock)), m_enginesEnded(std::move(enginesEnded)) {}

TesseractEnginePool::~TesseractEnginePool() = default;

TesseractEnginePool::Engine TesseractEnginePool::take(const QString& languageSet) {
    {
        std::lock_guard lock(m_mutex);
        m_recentSets.removeAll(languageSet);
        m_recentSets.append(languageSet);
        auto idle = m_idle.find(languageSet);
        if (idle != m_idle.end() && !idle->second.empty()) {
            Engine engine = std::move(idle->second.back().engine);
            idle->second.pop_back();
            if (idle->second.empty()) {
                m_idle.erase(idle);
            }
            return engine;
        }
    }
    Engine engine(new tesseract::TessBaseAPI);
    // The engine's own messages ("Estimating resolution…") are of no use to the user.
    engine->SetVariable("debug_file", "/dev/null");
    const QByteArray path = QFileInfo(m_dataPath).absoluteFilePath().toLocal8Bit();
    const QByteArray language = languageSet.toLatin1();
    const bool legacyOnly = languageSet == QStringLiteral("osd");
    if (engine->Init(path.constData(), language.constData(),
                     legacyOnly ? tesseract::OEM_TESSERACT_ONLY : tesseract::OEM_LSTM_ONLY) != 0 &&
        engine->Init(path.constData(), language.constData(), tesseract::OEM_DEFAULT) != 0) {
        return nullptr;
    }
    return engine;
}

void TesseractEnginePool::give(const QString& languageSet, Engine engine) {
    std::vector<Engine> released; // ended outside the lock
    {
        std::lock_guard lock(m_mutex);
        std::vector<Idle>& idle = m_idle[languageSet];
        if (idle.size() < maximumIdleEnginesPerSet) {
            idle.push_back(Idle{std::move(engine), m_clock()});
        } else {
            released.push_back(std::move(engine));
        }
        // Only the most recently used language sets keep engines loaded.
        while (m_idle.size() > maximumLanguageSets) {
            const auto oldest = std::find_if(m_recentSets.cbegin(), m_recentSets.cend(),
                                             [this](const QString& set) { return m_idle.count(set) > 0; });
            if (oldest == m_recentSets.cend()) {
                break;
            }
            const auto stale = m_idle.find(*oldest);
            for (Idle& entry : stale->second) {
                released.push_back(std::move(entry.engine));
            }
            m_idle.erase(stale);
        }
    }
    end(std::move(released));
}

qsizetype TesseractEnginePool::releaseIdle() {
    std::vector<Engine> released;
    {
        std::lock_guard lock(m_mutex);
        const auto now = m_clock();
        for (auto set = m_idle.begin(); set != m_idle.end();) {
            std::vector<Idle>& idle = set->second;
            for (auto entry = idle.begin(); entry != idle.end();) {
                if (now - entry->since >= keepWarm) {
                    released.push_back(std::move(entry->engine));
                    entry = idle.erase(entry);
                } else {
                    ++entry;
                }
            }
            set = idle.empty() ? m_idle.erase(set) : std::next(set);
        }
    }
    const qsizetype count = qsizetype(released.size());
    end(std::move(released));
    return count;
}

void TesseractEnginePool::end(std::vector<Engine> engines) const {
    if (engines.empty()) {
        return;
    }
    engines.clear();
    if (m_enginesEnded) {
        m_enginesEnded();
    }
}

qsizetype TesseractEnginePool::idleCount() const {
    std::lock_guard lock(m_mutex);
    qsizetype count = 0;
    for (const auto& [set, idle] : m_idle) {
        count += qsizetype(idle.size());
    }
    return count;
}

} // namespace corvalo

#include "Persistence/FileBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace corvalo {

namespace {

std::size_t pageSize() {
    static const std::size_t size = std::size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

constexpr qsizetype releaseStep = 1 << 20;

std::size_t roundUpToPages(std::size_t bytes) {
    const std::size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

} // namespace

FileBytes::FileBytes(FileBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, 0)), m_released(std::exchange(other.m_released, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this != &other) {
        unmap();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
        m_released = std::exchange(other.m_released, 0);
    }
    return *this;
}

FileBytes::~FileBytes() {
    unmap();
}

void FileBytes::unmap() {
    if (m_data) {
        ::munmap(m_data, m_mapped);
    }
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
    m_released = 0;
}

bool FileBytes::resize(qsizetype size) {
    if (size < 0) {
        return false;
    }
    const std::size_t needed = roundUpToPages(std::size_t(size) + std::size_t(padding));
    if (needed > m_mapped) {
        void* mapped =
            m_data ? ::mremap(m_data, m_mapped, needed, MREMAP_MAYMOVE)
                   : ::mmap(nullptr, needed, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            return false;
        }
        m_data = static_cast<char*>(mapped);
        m_mapped = needed;
    }
    m_size = size;
    return true;
}

void FileBytes::releaseBefore(qsizetype offset) {
    const qsizetype end =
        qsizetype(std::size_t(qBound<qsizetype>(0, offset, m_size)) / pageSize() * pageSize());
    // A call to the system for each page costs more than reading it: a megabyte at a time.
    if (end - m_released >= releaseStep) {
        ::madvise(m_data + m_released, std::size_t(end - m_released), MADV_DONTNEED);
        m_released = end;
    }
}

} // namespace corvalo

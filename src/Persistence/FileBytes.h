#pragma once

#include <QtGlobal>

#include <cstddef>

namespace corvalo {

// A file's bytes in a memory mapping of their own, followed by at least `padding`
// readable bytes that a reader may look past the end into. Pages already read through
// can be handed back to the system while the rest is still in use, so that a large file
// is not held whole until the last of it is read. Move-only.
class FileBytes {
public:
    static constexpr qsizetype padding = 64;

    FileBytes() = default;
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    const char* data() const { return m_data; }
    char* data() { return m_data; }
    qsizetype size() const { return m_size; }
    // Readable bytes from data(): the size and the padding, and more.
    qsizetype capacity() const { return qsizetype(m_mapped); }

    // Keeps the bytes below the new size; false when the memory cannot be had.
    bool resize(qsizetype size);
    // Hands back the whole pages below `offset`, a megabyte or more at a time: those handed
    // back read as zeros afterwards.
    void releaseBefore(qsizetype offset);

private:
    void unmap();

    char* m_data = nullptr;
    qsizetype m_size = 0;
    std::size_t m_mapped = 0;
    qsizetype m_released = 0;
};

} // namespace corvalo

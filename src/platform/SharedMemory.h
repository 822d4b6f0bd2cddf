#pragma once

#include "platform/PosixName.h"

#include <QString>
#include <memory>

// A named block of shared memory, mapped read-write. The creator owns the
// name: destroying its object unmaps the block and removes the name, so the
// next creator starts from a fresh block. Another process opens the block by
// name and only unmaps it when done.
class TSharedMemory {
public:
    // Creates the block under name with size bytes, all zero. A block left
    // under the same name by an earlier run is removed first. The block is
    // readable and writable by the current user only.
    static std::unique_ptr<TSharedMemory> Create(const QString& name, qsizetype size,
                                                 QString* error = nullptr);
    // Opens an existing block; its size is the size it was created with.
    static std::unique_ptr<TSharedMemory> Open(const QString& name, QString* error = nullptr);

    ~TSharedMemory();
    TSharedMemory(const TSharedMemory&) = delete;
    TSharedMemory& operator=(const TSharedMemory&) = delete;

    char* data() const { return m_data; }
    qsizetype size() const { return m_size; }
    const QByteArray& name() const { return m_name; }

private:
    TSharedMemory(QByteArray name, char* data, qsizetype size, bool owner)
        : m_name(std::move(name)), m_data(data), m_size(size), m_owner(owner) {}

    QByteArray m_name;
    char* m_data;
    qsizetype m_size;
    bool m_owner;
};

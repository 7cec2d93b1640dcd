#pragma once

// Internal to data/fb: owners of the client library's handles. Each one ends
// its handle when it goes (rolls back, frees, closes, detaches), ignoring a
// failure of that and then only releasing the interface, so no path leaks one.
// Members of public classes may be owners: the interfaces need to be complete
// only where an owner is ended, in the implementation files.

#include <utility>

namespace Firebird {
class IAttachment;
class IBlob;
class IResultSet;
class IStatement;
class ITransaction;
class IXpbBuilder;
} // namespace Firebird

namespace hv::fb::detail {

template <typename T, void (*End)(T *) noexcept>
class Owned
{
public:
    Owned() = default;
    explicit Owned(T *handle) : m_handle(handle) {}
    ~Owned() { reset(); }
    Owned(Owned &&other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Owned &operator=(Owned &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_handle, nullptr));
        return *this;
    }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;

    T *get() const { return m_handle; }
    T *operator->() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

    // Ends the handle held (if any) and takes another one.
    void reset(T *handle = nullptr) noexcept
    {
        if (T *old = std::exchange(m_handle, handle))
            End(old);
    }
    // For calls that release the interface when they succeed (commit, close,
    // free, detach): the handle is gone, nothing is left to end.
    void ended() noexcept { m_handle = nullptr; }
    // Lets go of the interface without asking the engine, for a handle whose
    // attachment is already gone.
    void drop() noexcept
    {
        if (T *old = std::exchange(m_handle, nullptr))
            old->release();
    }

private:
    T *m_handle = nullptr;
};

void detachQuietly(Firebird::IAttachment *attachment) noexcept;
void rollbackQuietly(Firebird::ITransaction *transaction) noexcept;
void freeQuietly(Firebird::IStatement *statement) noexcept;
void closeQuietly(Firebird::IResultSet *cursor) noexcept;
void cancelQuietly(Firebird::IBlob *blob) noexcept;
void disposeBuilder(Firebird::IXpbBuilder *builder) noexcept;

template <typename T>
void releaseInterface(T *object) noexcept
{
    object->release();
}

using AttachmentHandle = Owned<Firebird::IAttachment, &detachQuietly>;
using TransactionHandle = Owned<Firebird::ITransaction, &rollbackQuietly>;
using StatementHandle = Owned<Firebird::IStatement, &freeQuietly>;
using CursorHandle = Owned<Firebird::IResultSet, &closeQuietly>;
using BlobHandle = Owned<Firebird::IBlob, &cancelQuietly>;
using XpbBuilder = Owned<Firebird::IXpbBuilder, &disposeBuilder>;
// Reference-counted interfaces with nothing to end but the reference.
template <typename T>
using Ref = Owned<T, &releaseInterface<T>>;

} // namespace hv::fb::detail

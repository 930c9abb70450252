#pragma once

// Internal to the database layer: owning handles of the engine's interfaces, so that every
// interface is given back however the code that holds it is left (an exception included).

#include <memory>

namespace fb::detail {

// Gives up the reference held on an engine interface. release() reports nothing.
struct Release
{
    template <typename Interface>
    void operator()(Interface *p) const noexcept
    {
        p->release();
    }
};

// Builders are disposed of rather than released.
struct Dispose
{
    template <typename Interface>
    void operator()(Interface *p) const noexcept
    {
        p->dispose();
    }
};

template <typename Interface>
using Owned = std::unique_ptr<Interface, Release>;

template <typename Interface>
using Disposable = std::unique_ptr<Interface, Dispose>;

// Gives up the interface a handle holds without ending it (close, free, detach): for one whose
// connection or transaction is gone already, so that the engine is not asked in vain.
template <typename Interface, typename End>
void letGo(std::unique_ptr<Interface, End> &handle) noexcept
{
    if (Interface *p = handle.release())
        p->release();
}

} // namespace fb::detail

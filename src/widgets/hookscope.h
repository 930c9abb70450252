#pragma once

#include <utility>

// Sets a test hook for its lifetime and puts the one it replaced back afterwards. SetHook takes
// the new hook and returns the one it replaces.
template<typename Hook, Hook (*SetHook)(Hook)>
class ScopedHook
{
public:
    explicit ScopedHook(Hook hook) : m_previous(SetHook(std::move(hook))) {}
    ~ScopedHook() { SetHook(std::move(m_previous)); }
    ScopedHook(const ScopedHook &) = delete;
    ScopedHook &operator=(const ScopedHook &) = delete;

private:
    Hook m_previous;
};

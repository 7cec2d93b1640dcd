#pragma once

namespace hv {

// The window of a kind the rest of the program reaches as Window::instance():
// a window claims the place once it is ready to be reached and gives it up
// as it goes (the destructor here gives it up at the latest).
template <class Window>
class SingleInstance
{
public:
    static Window *instance() { return s_window ? static_cast<Window *>(s_window) : nullptr; }

protected:
    SingleInstance() = default;
    ~SingleInstance() { releaseInstance(); }
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // The first window made keeps the place; true when this one has it.
    bool claimInstance()
    {
        if (!s_window)
            s_window = this;
        return s_window == this;
    }
    // Each new window takes the place over.
    void takeOverInstance() { s_window = this; }
    // True when this window had the place.
    bool releaseInstance()
    {
        if (s_window != this)
            return false;
        s_window = nullptr;
        return true;
    }

private:
    // Kept as the base: the window is cast to only once it is complete.
    static inline SingleInstance *s_window = nullptr;
};

} // namespace hv

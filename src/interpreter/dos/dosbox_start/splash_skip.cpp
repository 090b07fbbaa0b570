// Preloaded into dosbox 0.74 by vorskcmd: its start-up splash is drawn and
// faded for 600 ms on a 640x400 surface that the headless video driver never
// shows. Refusing that one surface is how dosbox itself goes on without a
// splash; nothing else it asks for is touched. vorskcmd preloads this only
// into a dynamically linked dosbox of that version (dosbox_profile.cpp).
#include <dlfcn.h>

#include <atomic>
#include <cstdint>

namespace {

using CreateSurface = void* (*)(std::uint32_t, int, int, int, std::uint32_t, std::uint32_t,
                                std::uint32_t, std::uint32_t);

constexpr int kSplashWidth = 640;
constexpr int kSplashHeight = 400;
constexpr int kSplashDepth = 32;

// The splash is the first surface of its size; any later one is dosbox's
// to have.
std::atomic<bool> splashRefused{false};

// dlsym's word for a function, looked up once.
CreateSurface realCreate() {
    static std::atomic<CreateSurface> real{nullptr};
    CreateSurface found = real.load();
    if (found == nullptr) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
        found = reinterpret_cast<CreateSurface>(dlsym(RTLD_NEXT, "SDL_CreateRGBSurface"));
        real.store(found);
    }
    return found;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name the emulator calls
extern "C" __attribute__((visibility("default"))) void* SDL_CreateRGBSurface(
    std::uint32_t flags, int width, int height, int depth, std::uint32_t red, std::uint32_t green,
    std::uint32_t blue, std::uint32_t alpha) {
    if (width == kSplashWidth && height == kSplashHeight && depth == kSplashDepth &&
        !splashRefused.exchange(true))
        return nullptr;
    const CreateSurface real = realCreate();
    return real == nullptr ? nullptr : real(flags, width, height, depth, red, green, blue, alpha);
}

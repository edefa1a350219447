#pragma once
// What a screen is handed: the platform pieces it draws and listens with, the configuration and
// the app's services. The app owns everything the context refers to and keeps
// it alive while any scene exists; a screen test builds the same context over fakes where it
// wants them.
#include <functional>
#include <memory>
#include <string>

#include "platform/scenes.h"
#include "res/globals.h"
#include "services/appServices.h"

namespace platform {
class Audio;
class Files;
class HttpClient;
class KeyDispatcher;
class Runtime;
class TouchDispatcher;
struct NativeServices;
}  // namespace platform

namespace screens {

struct screenContext {
    platform::Runtime& runtime;
    platform::SceneManager& scenes;
    platform::TouchDispatcher& touch;
    platform::KeyDispatcher& keys;
    platform::Files& files;
    platform::HttpClient& http;
    platform::Audio& audio;
    platform::NativeServices& native;
    // The configuration, read-only once built.
    const res::Globals& globals;
    services::appServices& services;
};

// Makes a screen for a context.
using screenFactory = std::function<std::unique_ptr<platform::Scene>(const screenContext&)>;

// Registers `name` with the context's scene manager; each scene of that name is made by `factory`
// with this context. The context must outlive the scene manager's use of the factory.
void registerScreen(const screenContext& context, const std::string& name, screenFactory factory);

// The same for a screen class whose constructor takes the context.
template <class Screen>
void registerScreen(const screenContext& context, const std::string& name) {
    registerScreen(context, name, [](const screenContext& c) -> std::unique_ptr<platform::Scene> {
        return std::make_unique<Screen>(c);
    });
}

}  // namespace screens

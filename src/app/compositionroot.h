// SPDX-License-Identifier: MIT
#pragma once

#include "app/appcontroller.h"
#include "app/appoptions.h"
#include "app/petstage.h"
#include "assistant/llmassistantruntime.h"
#include "backend/backendclient.h"
#include "backend/backendsettingsholder.h"
#include "backend/backendsettingsstore.h"
#include "backend/backendstatus.h"
#include "charactermaking/addcharacterview.h"
#include "characters/characters.h"
#include "pet/sprites.h"
#include "platform/desktop/x11platform.h"
#include "platform/linux/dialogimagefilechooser.h"
#include "platform/linux/keychainsecretstore.h"
#include "platform/platform.h"

#include <memory>

class CursorReactor;
class LocalActionRunner;
class LocalActionExecuting;
class LocalIdentity;
class LocalPermissionChecking;
class MemoryStore;
class MoodSampler;
class PetPlacement;
class PetState;
class PetWindow;
class Rituals;
class Roamer;
class ScreenPerception;

// The one place that makes the real services and the objects the whole run shares (the
// character registry, the memory diary, the backend settings and the one backend client, the
// action runner, the pet and what moves it, perception and the check-ins) and hands them to
// whoever needs them.
// Created by the entry point after the application object.
class CompositionRoot {
public:
    explicit CompositionRoot(AppOptions options);
    ~CompositionRoot();

    const Platform& platform() const { return m_platform; }
    Characters& characters() { return m_characters; }
    Sprites& sprites() { return m_sprites; }
    // Loaded at start; whatever changes them later is seen by the next request.
    BackendSettingsHolder& backendSettings() { return m_backendSettings; }
    // The run's only backend client, lent to every feature that asks the backend something.
    BackendClient& backendClient() { return m_backendClient; }
    // Where the backend settings are kept (the keyring, backend.conf) and their writer.
    BackendSettingsStore& backendStore() { return m_backendStore; }
    BackendStatus& backendStatus() { return m_backendStatus; }
    // Made on first use: the diary is read from disk only when a feature wants it.
    MemoryStore& memoryStore();
    LocalActionRunner& localActionRunner();
    // What the controller works with.
    AppController::Parts appParts();
    // A backend planner for a new conversation, on the diary and the backend of this run.
    std::unique_ptr<LLMAssistantRuntime> makePlanner();

    // The pet panel with the pet view as its content, the roamer, the cursor reactor and the
    // placement, wired to the pet state and `controller`.
    PetStage makePetStage(AppController& controller);
    // The add-character window's content, with a generator of its own.
    AddCharacterView* makeAddCharacterView(AddCharacterView::DoneCallback onDone,
                                           AddCharacterView::CloseCallback onClose);
    // The settings window, working through `controller`.
    QWidget* makeSettingsWindow(AppController& controller, std::function<void()> close);

private:
    X11Platform m_x11;
    const Platform m_platform;
    const AppOptions m_options;
    BackendSettingsHolder m_backendSettings;
    BackendClient m_backendClient;
    // Made when the key and the secret are first read or written.
    std::unique_ptr<KeychainSecretStore> m_keyring;
    BackendSettingsStore m_backendStore;
    BackendStatus m_backendStatus;
    Characters m_characters;
    Sprites m_sprites;
    std::unique_ptr<MemoryStore> m_memoryStore;
    std::unique_ptr<LocalPermissionChecking> m_permissions;
    std::unique_ptr<LocalActionExecuting> m_executor;
    std::unique_ptr<LocalActionRunner> m_localActionRunner;
    DialogImageFileChooser m_imageFiles;
    std::unique_ptr<LocalIdentity> m_identity;
    std::unique_ptr<ScreenPerception> m_perception;
    std::unique_ptr<Rituals> m_rituals;
    std::unique_ptr<PetState> m_state;
    std::unique_ptr<MoodSampler> m_sampler;
    // Made by makePetStage; the movers go before the panel they move.
    std::unique_ptr<PetWindow> m_petPanel;
    std::unique_ptr<Roamer> m_roamer;
    std::unique_ptr<CursorReactor> m_reactor;
    std::unique_ptr<PetPlacement> m_placement;
};

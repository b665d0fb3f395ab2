// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendclient.h"
#include "backend/backendsettings.h"
#include "backend/backendsettingsholder.h"
#include "charactermaking/addcharacterview.h"
#include "characters/characters.h"
#include "pet/sprites.h"
#include "platform/desktop/x11platform.h"
#include "platform/linux/dialogimagefilechooser.h"
#include "platform/platform.h"

#include <memory>

class AppController;
class LocalActionRunner;
class LocalActionExecuting;
class LocalPermissionChecking;
class MemoryStore;
class PetWindow;

// The one place that makes the real services and the objects the whole run shares (the
// character registry, the memory diary, the backend settings and the one backend client, the
// action runner) and hands them to whoever needs them. Created by the entry point after the
// application object.
class CompositionRoot {
public:
    CompositionRoot();
    ~CompositionRoot();

    const Platform& platform() const { return m_platform; }
    Characters& characters() { return m_characters; }
    Sprites& sprites() { return m_sprites; }
    // Loaded at start; whatever changes them later is seen by the next request.
    BackendSettingsHolder& backendSettings() { return m_backendSettings; }
    // The run's only backend client, lent to every feature that asks the backend something.
    BackendClient& backendClient() { return m_backendClient; }
    // Made on first use: the diary is read from disk only when a feature wants it.
    MemoryStore& memoryStore();
    LocalActionRunner& localActionRunner();

    // The pet panel with the pet view as its content, wired to the pet state and `controller`.
    std::unique_ptr<PetWindow> makePetPanel(AppController& controller);
    // The add-character window's content, with a generator of its own.
    AddCharacterView* makeAddCharacterView(AddCharacterView::DoneCallback onDone,
                                           AddCharacterView::CloseCallback onClose);

private:
    X11Platform m_x11;
    const Platform m_platform;
    BackendSettingsHolder m_backendSettings;
    BackendClient m_backendClient;
    Characters m_characters;
    Sprites m_sprites;
    std::unique_ptr<MemoryStore> m_memoryStore;
    std::unique_ptr<LocalPermissionChecking> m_permissions;
    std::unique_ptr<LocalActionExecuting> m_executor;
    std::unique_ptr<LocalActionRunner> m_localActionRunner;
    DialogImageFileChooser m_imageFiles;
};

#pragma once
// The older audio and menu buttons: the sound toggle (its mute flag stops the volume ramp), the
// un-pause on start, the time-scale reset of a start menu, the instructions toggle, and a few
// components that carry fields or handlers without behaviour.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

namespace game {

class toggleAudio : public engine::Component {
public:
    /// Shared by every toggle and read by the volume ramp; not kept between runs.
    static bool& isMuted();
    engine::Ref<engine::ui::Text> label;

    /// Sound on (volume 1) when the volume is 0, else muted at volume 0.
    void OnClick();
    /// OnClick, then the label reads "SOUND OFF" or "SOUND ON".
    void OnAudioClick();
};

class AudioBackOn : public engine::Component {
public:
    void onStart() override;
};

class BackgroundAudio : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;
};

class instructionsButton : public engine::Component {
public:
    engine::Ref<engine::SceneObject> PlayButton;
    engine::Ref<engine::SceneObject> TitleDisplay;
    engine::Ref<engine::SceneObject> PlayMoreGamesButton;
    engine::Ref<engine::SceneObject> InstructionText;
    std::string onButton = "Instructions";
    bool titleOn = true;
    bool playOn = true;
    bool playMoreGamesOn = true;
    bool textOn = false;

    /// "Instructions" and "Back" swap; the four flags invert.
    void OnClick();
};

class StartMenu : public engine::Component {
public:
    void onCreate() override;
};

class Driver1 : public engine::Component {
public:
    void OnClick();
};

class goToURL : public engine::Component {
public:
    void OnClick();
};

class isOnURL : public engine::Component {
public:
    void OnClick();
};

class DontDestory : public engine::Component {};

}  // namespace game

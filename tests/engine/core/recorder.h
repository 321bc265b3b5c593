/*
 * Each Recorder hook appends its label, a dot and a short hook name to one list, which a test
 * fills by attaching recorders through addRecorder and running the engine.
 */
#pragma once
// A component that writes every hook call to a shared journal, so tests can assert call order.
#include <string>
#include <vector>

#include "engine/core/core.h"

namespace testsupport {

// The list lives as long as the process, so entries from an earlier test are still there until
// someone clears them.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
public:
    std::string label = "r";
    void onCreate() override { journal().push_back(label + ".create"); }
    void onEnable() override { journal().push_back(label + ".enable"); }
    void onStart() override { journal().push_back(label + ".start"); }
    void onFrame() override { journal().push_back(label + ".frame"); }
    void onLateFrame() override { journal().push_back(label + ".late"); }
    void onDisable() override { journal().push_back(label + ".disable"); }
    void onDestroy() override { journal().push_back(label + ".destroy"); }
};

inline Recorder* addRecorder(engine::SceneObject* o, std::string label) {
    auto c = engine::makeComponent<Recorder>();
    // Set before the add, so a hook that runs during addComponent already writes under the given
    // label.
    c->label = std::move(label);
    return static_cast<Recorder*>(o->addComponent(std::move(c)));
}

}  // namespace testsupport

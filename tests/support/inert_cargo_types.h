#pragma once
// The shipped truck templates carry the game's cargo components: the bed's cargo watch, the second
// bed volume, the crate-set chooser and the crates' knock sound. Programs that load those templates without the game (the
// vehicle package's tests, the physics benchmark) register these inert types under the same names
// and fields, so the templates build and the crate sets stay inactive as authored.
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace testsupport {

struct InertBedWatch : engine::Component {
    engine::Ref<engine::Component> failed;
    int alarm1 = 0;
};
struct InertBedVolume : engine::Component {};
struct InertCrateChooser : engine::Component {
    std::vector<engine::Ref<engine::SceneObject>> boxes;
};
struct InertCrateKnock : engine::Component {
    float minImpact = 0.f, quiet = 0.f, settle = 0.f;
};

/// Registers the inert types into `r`; does nothing where the game's own types are registered.
inline void registerInertCargoTypes(engine::ComponentRegistry& r) {
    if (r.find("smallInVolume")) return;
    r.add<InertBedWatch>("smallInVolume", +[](engine::FieldList<InertBedWatch>& f) {
        f.field("failed", &InertBedWatch::failed).field("alarm1", &InertBedWatch::alarm1);
    });
    r.add<InertBedVolume>("largeInVolume");
    r.add<InertCrateChooser>("BoxCrates",
                             +[](engine::FieldList<InertCrateChooser>& f) { f.field("boxes", &InertCrateChooser::boxes); });
    r.add<InertCrateKnock>("CrateKnock", +[](engine::FieldList<InertCrateKnock>& f) {
        f.field("minImpact", &InertCrateKnock::minImpact)
            .field("quiet", &InertCrateKnock::quiet)
            .field("settle", &InertCrateKnock::settle);
    });
}

}  // namespace testsupport

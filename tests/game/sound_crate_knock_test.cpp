// A crate's knock: a crate that lands hard thuds once, louder the harder; one set down gently, one
// still settling when its level starts, and a knock within the quiet time after the last stay silent.
#include <cmath>
#include <vector>

#include "engine/audio/mixer.h"
#include "game/sound/game_sounds.h"
#include "tests/game/level_fixture.h"

namespace {

using engine::audio::Sound;

class CrateKnockTest : public leveltest::LevelTest {
protected:
    /// A 0.6 m crate dropped from `height` metres (of its bottom) onto a wide floor.
    game::CrateKnock* drop(float height, float settle) {
        auto& w = engine.world();
        engine::SceneObject* floor = w.createObject("Floor");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<engine::physics::BoxCollider>()->size = {50, 1, 50};
        engine::SceneObject* crate = w.createObject("Crate");
        crate->transform().setPosition({0, height + 0.3f, 0});
        crate->addComponent<engine::physics::Rigidbody>()->mass = 25.f;
        crate->addComponent<engine::physics::BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
        auto* knock = crate->addComponent<game::CrateKnock>();
        knock->settle = settle;
        return knock;
    }
    std::uint32_t thuds() { return engine::audio::mixer(engine.host()).started(Sound::Thud); }
};

TEST_F(CrateKnockTest, OnlyAHardLandingAfterTheCrateHasSettledThuds) {
    struct Case {
        float height, settle;
        std::uint32_t thuds;
    };
    for (const Case c : {Case{0.02f, 0.f, 0u}, Case{0.2f, 0.f, 0u}, Case{2.f, 0.f, 1u}, Case{2.f, 2.f, 0u}}) {
        SCOPED_TRACE(::testing::Message() << "from " << c.height << " m, settling " << c.settle << " s");
        engine.world().destroyAll();
        frames(1);
        const std::uint32_t before = thuds();
        drop(c.height, c.settle);
        frames(180);
        EXPECT_EQ(thuds() - before, c.thuds);
    }
}

TEST_F(CrateKnockTest, AHarderKnockIsLouder) {
    std::vector<float> rms;
    auto& mixer = engine::audio::mixer(engine.host());
    for (float height : {1.f, 4.f}) {
        engine.world().destroyAll();
        frames(1);
        std::vector<float> rest(44100);
        mixer.render(rest.data(), static_cast<int>(rest.size()));  // whatever sounded before has ended
        const std::uint32_t before = mixer.started(Sound::Thud);
        drop(height, 0.f);
        for (int i = 0; i < 240 && mixer.started(Sound::Thud) == before; ++i) engine.frame();
        ASSERT_EQ(mixer.started(Sound::Thud), before + 1) << height;
        std::vector<float> out(2205);
        mixer.render(out.data(), static_cast<int>(out.size()));
        double sum = 0;
        for (float x : out) sum += static_cast<double>(x) * x;
        rms.push_back(static_cast<float>(std::sqrt(sum / static_cast<double>(out.size()))));
    }
    EXPECT_GT(rms[1], rms[0] * 1.3f);
}

}  // namespace

#pragma once
// The simulated networks behind the SDK stand-ins (primary ads, video ads, tracking consent), and
// the engine module that delivers their events. Deterministic for a seed: outcomes come from the
// networks' own generator or from scripted outcomes, and times from the engine's real-time clock.
//
// The program makes one, configures it and adds it to the engine:
//   sdk::AdNetworks ads;  ads.configureFile(contentFolder / "ads.json");  engine.addModule(&ads);
// Events reach the game at the platform-messages point of the frame: an event that falls due
// while that point is running waits for the next frame, so no handler ever runs inside the call
// that caused it. Every load, show and consent question is recorded for tests and automation, and
// the engine's event record gets "adRequested" and "adShown" {network, kind, id} and
// "consentAnswered" {answer}.
// A frame with nothing due costs a few comparisons and allocates nothing.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/rect.h"
#include "engine/core/random.h"
#include "sdk/config.h"

namespace sdk {

namespace primary::detail {
struct AdState;
}
namespace video {
class Listener;
}
}  // namespace sdk
namespace engine {
class Gui;
}
namespace sdk {

/// One entry of the record: a load asked for, its outcome, an advert put on screen.
struct AdRecord {
    std::int64_t frame = 0;
    double realtime = 0;
    std::string network;  ///< "primary" or "video"
    std::string kind;     ///< "banner", "interstitial", "rewarded", or the video placement id
    int id = 0;           ///< the primary ad object's number; 0 for video placements
    bool filled = false;  ///< loaded: an advert came; false for a failed load
    std::string ended;    ///< shown: how it left ("watched", "closed", "skipped", "failed"; a banner
                          ///< "hidden" or "destroyed"), "" while on screen
    std::uint64_t seq = 0;  ///< running number of the record
};

/// An SDK call the game made, in order: "initialize", "create", "load", "show", "hide", "destroy",
/// "addListener". Queries (is-loaded, is-ready) are not recorded.
struct AdCall {
    std::int64_t frame = 0;
    std::string network;
    std::string kind;
    int id = 0;
    std::string op;
};

/// An event delivered to the game: "initialized", "loaded", "failedToLoad", "opening",
/// "earnedReward", "closed", "ready", "error", "start", "finish" (with `detail` the result),
/// "consent" (with `detail` the answer).
struct AdDelivery {
    std::int64_t frame = 0;
    std::string network;  ///< "primary", "video" or "tracking"
    std::string kind;
    int id = 0;
    std::string event;
    std::string detail;
};

/// The full-screen advert on screen now.
struct OnScreen {
    std::string network;
    std::string kind;
    int id = 0;
    double shownAt = 0;   ///< real time it came on screen
    double endsAt = 0;    ///< real time the advert reaches its end (the countdown)
    double leavesAt = 0;  ///< real time the viewer ends it (infinite while waiting for automation)
    Viewer viewer = Viewer::Watch;
    [[nodiscard]] double remaining(double now) const { return endsAt > now ? endsAt - now : 0; }
};

/// How an advert on screen is ended by automation or the close button.
enum class EndAction {
    Finish,  ///< watched to the end: rewarded adverts pay, a video reports Finished
    Skip,    ///< a video reports Skipped; no reward
    Close,   ///< closed early; no reward (a video reports Skipped)
    Fail,    ///< it failed to play: a video reports Failed, a primary advert just closes
};

class AdNetworks : public engine::Module {
public:
    explicit AdNetworks(NetworkConfig config = {});
    ~AdNetworks() override;
    AdNetworks(const AdNetworks&) = delete;
    AdNetworks& operator=(const AdNetworks&) = delete;

    /// The networks the SDK calls reach: the current engine's module, found as the renderer is;
    /// null when there is no engine or it has none (SDK calls then do nothing and queries answer
    /// false). Costs a walk over the engine's few modules.
    [[nodiscard]] static AdNetworks* current();

    // Configuration. Changes apply to loads and shows that start afterwards.
    [[nodiscard]] const NetworkConfig& config() const { return config_; }
    void setConfig(NetworkConfig c);
    /// Applies a JSON configuration text (keys in sdk/config.h); false with `error` when invalid.
    bool configure(std::string_view jsonText, std::string& error);
    /// The same for a configuration object already parsed.
    bool configureParsed(const nlohmann::json& doc, std::string& error);
    /// Reads a configuration file; false with `error` naming the file when it cannot be read or is invalid.
    bool configureFile(const std::filesystem::path& file, std::string& error);
    /// In a window full-screen adverts wait for the player's close button and the consent question
    /// is the dialog's. Headless the configured viewer and answer act; what would be drawn is still
    /// drawn into the UI system's Gui record (when one runs), so tests can read it.
    void setWindowed(bool on) { windowed_ = on; }
    [[nodiscard]] bool windowed() const { return windowed_; }

    // Scripting, for exact tests: the next loads of `kind` fill (true) or fail (false) in this
    // order, before the fill rate is drawn again; the next full-screen adverts meet these viewers.
    void scriptLoads(std::string_view kind, std::vector<bool> outcomes);
    void scriptViewers(std::vector<Viewer> viewers);

    // The advert on screen now, and ending it.
    [[nodiscard]] const OnScreen* onScreen() const { return screen_ ? &*screen_ : nullptr; }
    /// Ends the advert on screen as `action` says; false when none is on screen.
    bool endAdvert(EndAction action);
    /// The number of the banner on screen (loaded, shown, not destroyed), or 0 when none is.
    [[nodiscard]] int bannerOnScreen() const;
    /// Gives the consent answer now, as the player would in the dialog (delivered at the next
    /// platform messages). False when no question is waiting for an answer.
    bool answerConsent(const std::string& answer);
    /// The consent question is waiting for the player (asked, not yet answered).
    [[nodiscard]] bool consentWaiting() const { return consentAsked_ && !consentAnswered_; }
    [[nodiscard]] bool consentAsked() const { return consentAsked_; }
    /// The last answer delivered ("" when none was).
    [[nodiscard]] const std::string& consentAnswer() const { return consentLast_; }

    // What happened, oldest first.
    [[nodiscard]] const std::vector<AdRecord>& requested() const { return requested_; }
    [[nodiscard]] const std::vector<AdRecord>& loaded() const { return loaded_; }
    [[nodiscard]] const std::vector<AdRecord>& shown() const { return shown_; }
    [[nodiscard]] const std::vector<AdCall>& calls() const { return calls_; }
    [[nodiscard]] const std::vector<AdDelivery>& delivered() const { return delivered_; }
    void clearRecords();
    /// Number of calls recorded with this network, kind and op ("" matches any kind).
    [[nodiscard]] std::size_t callCount(std::string_view network, std::string_view kind, std::string_view op) const;
    /// Events waiting for a later platform-messages point.
    [[nodiscard]] std::size_t pendingEvents() const { return pending_.size(); }

    // engine::Module. Add it before the renderer: its drawing runs the UI system's Gui pass first
    // (once a frame) and goes on top of that record.
    void platformMessages() override;
    void draw() override;

    /// Texts of the drawn adverts and dialog (for tests and the renderer's record).
    static constexpr const char* kCloseButton = "Close";
    static constexpr const char* kAllowButton = "Allow";
    static constexpr const char* kDenyButton = "Ask App Not to Track";

private:
    /// A configuration checked in full, and the outcomes its script queues.
    void adopt(NetworkConfig next, Script script);
    friend struct NetworksAccess;
    struct Pending {
        double due = 0;
        std::uint64_t seq = 0;
        std::function<void()> deliver;
    };
    struct Placement {
        std::string id;
        bool ready = false;
        bool loading = false;
    };

    // Shared machinery for the three SDKs (networks.cpp).
    void schedule(double delay, std::function<void()> deliver);
    [[nodiscard]] double now() const;
    [[nodiscard]] std::int64_t frame() const;
    [[nodiscard]] bool drawFill(std::string_view kind);
    void seedIfNeeded();
    [[nodiscard]] Viewer nextViewer();
    /// Puts a full-screen advert on screen; `end` runs (once) when it leaves, with how it left.
    void putOnScreen(OnScreen s, std::function<void(EndAction)> end);
    void updateScreen();
    /// Holds the engine's game time while a full-screen advert is on screen, and lets it go after.
    void holdGameTime() const;
    /// Appends a record and answers its running number.
    std::uint64_t record(std::vector<AdRecord>& list, std::string_view network, std::string_view kind, int id,
                         bool filled = false);
    /// Sets how a shown advert (record number `seq`) left the screen.
    void markEnded(std::uint64_t seq, std::string_view ended);
    void recordCall(std::string_view network, std::string_view kind, int id, std::string_view op);
    void recordDelivery(std::string_view network, std::string_view kind, int id, std::string_view event,
                        std::string_view detail = {});
    /// `keys`: this screen is the one on top, so the keyboard and controller reach its buttons.
    void drawConsentDialog(engine::Gui& gui, float scale);
    void drawAdverts(engine::Gui& gui, float scale, bool keys);
    /// The keyboard and controller on the modal screen on top, of `buttons` buttons: moves its
    /// focus and answers the button Enter (or the controller's A) pressed this frame, or -1.
    int modalKeys(int buttons);
    /// A button of the modal screen on top (`index` of its buttons, -1 for a button of a screen
    /// under it): a ring when focused; true when pressed by pointer or by `pressed`.
    bool modalButton(engine::Gui& gui, const engine::ui::Rect& rect, const char* text, int index, int pressed,
                     float scale);

    NetworkConfig config_;
    engine::Random rng_;
    bool seeded_ = false;
    bool windowed_ = false;
    std::vector<std::pair<std::string, std::deque<bool>>> scriptedLoads_;
    std::deque<Viewer> scriptedViewers_;
    std::vector<Pending> pending_;
    std::uint64_t nextSeq_ = 0;
    std::optional<OnScreen> screen_;
    std::function<void(EndAction)> screenEnd_;
    std::uint64_t screenRecord_ = 0;
    std::uint64_t nextRecord_ = 1;
    int nextId_ = 1;

    std::vector<AdRecord> requested_, loaded_, shown_;
    std::vector<AdCall> calls_;
    std::vector<AdDelivery> delivered_;

    // Primary SDK (primary_ads.cpp).
    std::vector<std::weak_ptr<primary::detail::AdState>> banners_;
    std::uint64_t seededWith_ = 0;
    // Video SDK (video_ads.cpp).
    bool videoInitialized_ = false;
    bool videoGameIdValid_ = false;
    std::vector<video::Listener*> listeners_;
    int notifying_ = 0;  // listener notifications running; removals only null the slot meanwhile
    std::vector<Placement> placements_;
    // Tracking consent (tracking_consent.cpp).
    bool consentAsked_ = false;
    bool consentAnswered_ = false;
    std::uint64_t consentTicket_ = 0;  // bumped when a scheduled answer is superseded
    int modalFocus_ = -1;              // the focused button of the advert or dialog; -1 until a key
    bool consentScheduled_ = false;    // an answer is on its way: no dialog meanwhile
    std::string consentLast_;
};

/// Applies a JSON configuration text (the --ads option, say) to the current networks. False with
/// `error` when it is invalid or no networks exist.
bool configure(std::string_view jsonText, std::string& error);

}  // namespace sdk

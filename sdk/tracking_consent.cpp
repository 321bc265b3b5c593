#include "sdk/tracking_consent.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/user_files.h"
#include "engine/os/data_folders.h"
#include "sdk/networks_access.h"

namespace sdk {

namespace {

constexpr const char* kTrackingNetwork = "tracking";

std::filesystem::path rememberedFile() { return engine::os::userDataFolder() / tracking::kRememberedAnswerFile; }

/// The answer given in an earlier run, or "" when there is none.
std::string readRemembered() {
    std::ifstream in(rememberedFile());
    if (!in) return {};
    std::string answer;
    std::getline(in, answer);
    return answer;
}

void remember(const std::string& answer) {
    const std::filesystem::path file = rememberedFile();
    std::ofstream out(file, std::ios::trunc);
    out << answer << '\n';
    out.close();
    if (!out) engine::logError("tracking consent: cannot remember the answer in " + file.string());
    else engine::userFilesWritten();
}

}  // namespace

void NetworksAccess::consentRequest(AdNetworks& n) {
    if (n.consentAsked_) return;
    n.consentAsked_ = true;
    n.recordCall(kTrackingNetwork, "", 0, "requestAuthorization");
    const NetworkConfig& c = n.config_;
    if (c.consent == ConsentMode::Error) throw tracking::Error("tracking consent: the platform cannot ask (simulated error)");
    // A device asks once: a remembered answer comes back at once, without a question.
    if (c.rememberConsent) {
        if (std::string answer = readRemembered(); !answer.empty()) {
            scheduleConsent(n, 0, std::move(answer), false);
            return;
        }
    }
    // In a window the player answers in the dialog; headless the configured answer comes after a delay.
    if (c.consent == ConsentMode::Answer && !n.windowed_) scheduleConsent(n, c.consentDelay, c.consentAnswer, true);
}

void NetworksAccess::scheduleConsent(AdNetworks& n, double delay, std::string answer, bool keep) {
    const std::uint64_t ticket = ++n.consentTicket_;
    n.consentScheduled_ = true;
    n.schedule(delay, [&n, ticket, answer = std::move(answer), keep] {
        if (ticket == n.consentTicket_) deliverConsent(n, answer, keep);
    });
}

void NetworksAccess::deliverConsent(AdNetworks& n, const std::string& answer, bool keep) {
    n.consentScheduled_ = false;
    // An empty answer is no answer: the question stays open.
    if (!answer.empty()) {
        n.consentAnswered_ = true;
        if (keep && n.config_.rememberConsent) remember(answer);
    }
    n.consentLast_ = answer;
    n.recordDelivery(kTrackingNetwork, "", 0, "consent", answer);
    if (engine::Engine* e = engine::Engine::tryCurrent()) {
        e->events().emit("consentAnswered", {{"answer", answer}});
        // As a message to the receiving object would: every receiver on an active object, in scene order.
        for (tracking::ConsentReceiver* r : e->world().findComponents<tracking::ConsentReceiver>()) r->SetResult(answer);
    }
}

bool AdNetworks::answerConsent(const std::string& answer) {
    if (!consentWaiting()) return false;
    NetworksAccess::scheduleConsent(*this, 0, answer, true);
    return true;
}

namespace tracking {

void requestAuthorization() {
    AdNetworks* n = AdNetworks::current();
    if (!n) throw Error("tracking consent: no platform binding is running");
    NetworksAccess::consentRequest(*n);
}

}  // namespace tracking

}  // namespace sdk

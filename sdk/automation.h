#pragma once
// The automation command `ads`: configures the simulated networks, lists what was requested, loaded
// and shown, and ends the advert on screen. The protocol hands over the request object as it parsed
// it and answers with the reply object filled here (adding "ok" and the request's "id"); nothing
// goes through text on the way.
//
// Request keys, all optional, applied in this order:
//   "configure": {...}       a configuration object as in sdk/config.h (incl. "script")
//   "action": "finish" | "skip" | "close"   ends the advert on screen (an error when none is)
//   "consent": "3"           answers a waiting consent question, as the player would
//   "since": N               list only records from frame N on
//   "clear": true            forget the records after this reply
// Reply: {"frame": F, "requested": [...], "loaded": [...], "shown": [...],
//         "onScreen": {network, kind, id, remaining, viewer} | null,
//         "banner": {id, visible} | null, "consent": {"asked", "waiting", "answer"}}
// with records {frame, network, kind, id, ...}: loaded adds "filled", shown adds "ended".
// On a bad request: false, with the error "ads: ..." (nothing is changed by the keys after the bad one).
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace sdk {

/// Runs one `ads` request. True with `reply` filled; false with `error` set on a bad request.
[[nodiscard]] bool automationAds(const nlohmann::ordered_json& request, nlohmann::ordered_json& reply,
                                 std::string& error);

}  // namespace sdk

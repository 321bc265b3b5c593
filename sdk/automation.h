#pragma once
// The automation command `ads`: configures the simulated networks, lists what was requested, loaded
// and shown, and ends the advert on screen. The program passes the request object's text and sends
// back the reply text (adding the request's "id").
//
// Request keys, all optional, applied in this order:
//   "configure": {...}       a configuration object as in sdk/config.h (incl. "script")
//   "action": "finish" | "skip" | "close"   ends the advert on screen (an error when none is)
//   "consent": "3"           answers a waiting consent question, as the player would
//   "since": N               list only records from frame N on
//   "clear": true            forget the records after this reply
// Reply: {"ok": true, "frame": F, "requested": [...], "loaded": [...], "shown": [...],
//         "onScreen": {network, kind, id, remaining, viewer} | null,
//         "banner": {id, visible} | null, "consent": {"asked", "waiting", "answer"}}
// with records {frame, network, kind, id, ...}: loaded adds "filled", shown adds "ended".
// On a bad request: {"ok": false, "error": "ads: ..."}.
#include <string>

namespace sdk {

[[nodiscard]] std::string automationAds(const std::string& requestJson);

}  // namespace sdk

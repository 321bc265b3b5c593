#include "sdk/tracking_consent.h"

namespace sdk::tracking {

void requestAuthorization() {}

}  // namespace sdk::tracking

#include "sdk/networks.h"

namespace sdk {

void AdNetworks::draw() {
    if (!windowed_) return;
    drawAdverts();
    drawConsentDialog();
}

void AdNetworks::drawAdverts() {}
void AdNetworks::drawConsentDialog() {}

}  // namespace sdk

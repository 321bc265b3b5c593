#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
/// Registers the platform-service components (toast, tracking consent, store links, store notices,
/// screenshot capture, video-network adapter) with their editor-set fields.
void registerServiceComponents(engine::ComponentRegistry& r);
}  // namespace game
